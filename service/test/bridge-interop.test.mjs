// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// mcp-bridge as an agent host runs it: the MCP SDK's stdio client spawns `mcp-bridge serve <id>`
// with its default (minimal) environment, and the bridge forwards to this service's /mcp.
// Needs the built bridge (MCP_BRIDGE) and a private secret service (scripts/with-secret-service).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { startService, runProcess } from '../harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const AGENT = path.join(here, '..', 'agent.mjs');
const bridge = process.env.MCP_BRIDGE;
const skip = !bridge
  ? 'MCP_BRIDGE is not set (path of the built mcp-bridge)'
  : !process.env.TAVRIN_TEST_KEYRING_PID
    ? 'needs a private secret service: run under scripts/with-secret-service'
    : false;

let svc;
before(async () => {
  if (!skip) svc = await startService();
});
after(async () => {
  await svc?.stop();
});

async function connectAgent(extra = []) {
  const r = await runProcess(process.execPath, [AGENT, 'connect', '--url', svc.url, '--bridge', bridge, ...extra], {
    env: process.env,
  });
  assert.equal(r.status, 0, r.stderr.toString());
  assert.equal(r.stderr.length, 0);
  const entry = JSON.parse(r.stdout.toString());
  assert.deepEqual(entry.args, ['serve', entry.id]);
  assert.ok(!r.stdout.toString().includes('refreshToken'), 'the credential goes to the store, not to the output');
  return entry;
}

async function stdioClient(entry) {
  // Only what an agent host passes by default, plus where the session bus lives: no
  // DBUS_SESSION_BUS_ADDRESS, so the bridge has to find the bus itself.
  const transport = new StdioClientTransport({
    command: entry.command,
    args: entry.args,
    env: { XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
    stderr: 'pipe',
  });
  let stderr = '';
  transport.stderr.on('data', (c) => (stderr += c));
  const client = new Client({ name: 'interop-test', version: '1.0.0' });
  await client.connect(transport);
  return { client, stderr: () => stderr };
}

const toolJson = (result) => JSON.parse(result.content[0].text);

describe('mcp-bridge with the SDK stdio client', { skip }, () => {
  it('initializes, pings, lists and calls tools; focusing in the inbox is what the agent sees', async () => {
    const entry = await connectAgent();
    const { client, stderr } = await stdioClient(entry);
    try {
      assert.equal(client.getServerVersion().name, 'tavrin-local');
      assert.deepEqual(await client.ping(), {});
      const { tools } = await client.listTools();
      assert.deepEqual(tools.map((t) => t.name).sort(), ['list_focused_messages', 'read_focused_message']);

      // Focus through the command-line tool, exactly as the notch does.
      await svc.desktop(['focus', '--provider', 'x', '--message', 'rec-102']);
      const listed = toolJson(await client.callTool({ name: 'list_focused_messages', arguments: {} }));
      assert.equal(listed.messages[0].id, 'rec-102');
      const snapshot = await svc.desktop(['snapshot', '--provider', 'x']);
      const focusedIds = snapshot.messages.filter((m) => m.focused).sort((a, b) => a.focusIndex - b.focusIndex).map((m) => m.id);
      assert.deepEqual(listed.messages.map((m) => m.id), focusedIds);

      const read = toolJson(await client.callTool({ name: 'read_focused_message', arguments: { id: 'rec-102' } }));
      assert.equal(read.message.body, snapshot.messages.find((m) => m.id === 'rec-102').body);
    } finally {
      await client.close();
    }
    assert.equal(stderr(), '', 'the bridge writes nothing on stderr');
  });

  it('renews short-lived access tokens on the way and reports a revoked connection', async () => {
    // Access tokens that live less than the renewal margin are renewed before every use.
    const entry = await connectAgent(['--access-ttl-ms', '120000']);
    const { client, stderr } = await stdioClient(entry);
    try {
      await client.ping();
      await client.ping();
      const stats = await svc.dev('POST', '/agent-connections/stats', { id: entry.id });
      assert.ok(stats.refreshes >= 2, `renewed ${stats.refreshes} times`);

      await svc.dev('POST', '/agent-connections/revoke', { id: entry.id });
      await assert.rejects(client.ping(), (err) => {
        assert.equal(err.code, -32603);
        assert.match(err.message, /Reconnect this agent in Tavrin Personal Connections/);
        return true;
      });
      assert.deepEqual(await client.listTools().catch(() => 'still answering'), 'still answering');
    } finally {
      await client.close();
    }
    assert.equal(stderr(), '');
    const r = await runProcess(bridge, ['delete', entry.id], { env: process.env });
    assert.equal(r.status, 0);
  });
});
