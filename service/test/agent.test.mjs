// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The agent endpoints (MCP and token renewal) of the local service, spoken to directly over HTTP
// by the MCP SDK's own client, the way a host without the bridge would.
import { describe, it, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { startService } from '../harness.mjs';

let svc;
before(async () => {
  svc = await startService();
});
after(async () => {
  await svc?.stop();
});
beforeEach(async () => {
  await svc.dev('POST', '/reset', {});
});

const createConnection = (body = {}) => svc.dev('POST', '/agent-connections', body);

async function post(route, { token, body = '{}', headers = {} } = {}) {
  const res = await fetch(`${svc.url}${route}`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/json',
      Accept: 'application/json, text/event-stream',
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
      ...headers,
    },
    body,
  });
  return { status: res.status, type: res.headers.get('content-type'), body: await res.text() };
}

async function mcpClient(token) {
  const client = new Client({ name: 'agent-test', version: '1.0.0' });
  const transport = new StreamableHTTPClientTransport(new URL(`${svc.url}/mcp`), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  await client.connect(transport);
  return client;
}

const toolJson = (result) => JSON.parse(result.content[0].text);

describe('agent connections and renewal', () => {
  it('issues a renewable credential for the service origin', async () => {
    const { id, credential } = await createConnection();
    assert.match(id, /^[0-9a-f-]{36}$/);
    assert.deepEqual(Object.keys(credential).sort(), ['accessExpiresAt', 'origin', 'refreshToken', 'token']);
    assert.equal(credential.origin, svc.url);
    for (const t of [credential.token, credential.refreshToken]) assert.match(t, /^[A-Za-z0-9._~-]{1,2048}$/);
    assert.notEqual(credential.token, credential.refreshToken);
    assert.ok(credential.accessExpiresAt > Date.now());
  });

  it('renews with the refresh token and refuses unknown or revoked ones', async () => {
    const { id, credential } = await createConnection({ accessTtlMs: 120_000 });
    const renewed = await post('/agent-connections/refresh', { token: credential.refreshToken });
    assert.equal(renewed.status, 200);
    const access = JSON.parse(renewed.body);
    assert.notEqual(access.token, credential.token);
    assert.ok(access.accessExpiresAt > Date.now() + 60_000);
    assert.equal((await post('/mcp', { token: access.token, body: '{"jsonrpc":"2.0","id":1,"method":"ping"}' })).status, 200);

    assert.equal((await post('/agent-connections/refresh', { token: credential.token })).status, 401, 'an access token is no refresh token');
    assert.equal((await post('/agent-connections/refresh')).status, 401);
    await svc.dev('POST', '/agent-connections/revoke', { id });
    assert.equal((await post('/agent-connections/refresh', { token: credential.refreshToken })).status, 401);
    assert.equal((await post('/mcp', { token: access.token, body: '{"jsonrpc":"2.0","id":1,"method":"ping"}' })).status, 401);
  });

  it('refuses the MCP endpoint without a current access token, from another host, and for GET', async () => {
    const { credential } = await createConnection({ accessTtlMs: 1 });
    const ping = '{"jsonrpc":"2.0","id":1,"method":"ping"}';
    await new Promise((r) => setTimeout(r, 5));
    const cases = [
      [{ body: ping }, 401],
      [{ token: 'not-issued', body: ping }, 401],
      [{ token: credential.token, body: ping }, 401],
      [{ token: credential.refreshToken, body: ping }, 401],
    ];
    for (const [opts, status] of cases) assert.equal((await post('/mcp', opts)).status, status, JSON.stringify(opts));

    const fresh = (await createConnection()).credential.token;
    // fetch cannot set Host; a DNS-rebound page would arrive with its own name there.
    const rebinding = await new Promise((resolve, reject) => {
      const req = http.request(`${svc.url}/mcp`, {
        method: 'POST',
        headers: {
          Host: 'evil.example',
          Authorization: `Bearer ${fresh}`,
          'Content-Type': 'application/json',
          Accept: 'application/json, text/event-stream',
        },
      });
      req.on('response', (res) => {
        res.resume();
        resolve(res.statusCode);
      });
      req.on('error', reject);
      req.end(ping);
    });
    assert.equal(rebinding, 403);
    const get = await fetch(`${svc.url}/mcp`, { headers: { Authorization: `Bearer ${fresh}` } });
    assert.equal(get.status, 405);
  });
});

describe('MCP tools', () => {
  it('lists and reads exactly the focused messages', async () => {
    const { credential } = await createConnection();
    const client = await mcpClient(credential.token);
    try {
      const { tools } = await client.listTools();
      assert.deepEqual(tools.map((t) => t.name).sort(), ['list_focused_messages', 'read_focused_message']);

      await svc.desktop(['focus', '--provider', 'x', '--message', 'rec-101']);
      const listed = toolJson(await client.callTool({ name: 'list_focused_messages', arguments: {} }));
      const focused = (await svc.desktop(['snapshot', '--provider', 'x'])).messages
        .filter((m) => m.focused)
        .sort((a, b) => a.focusIndex - b.focusIndex);
      assert.deepEqual(listed.messages.map((m) => m.id), focused.map((m) => m.id));
      assert.equal(listed.messages[0].id, 'rec-101');

      const read = toolJson(await client.callTool({ name: 'read_focused_message', arguments: { id: 'rec-101' } }));
      assert.equal(read.message.body, focused[0].body);
      assert.equal(read.message.sender, focused[0].sender);

      await svc.desktop(['unfocus', '--provider', 'x', '--message', 'rec-101']);
      const hidden = await client.callTool({ name: 'read_focused_message', arguments: { id: 'rec-101' } });
      assert.equal(hidden.isError, true, 'an unfocused message is not readable');
    } finally {
      await client.close();
    }
  });
});
