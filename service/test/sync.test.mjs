// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Sync sockets: ticketed upgrade with both subprotocols, hints on every change, dev socket controls.
import { describe, it, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import WebSocket from 'ws';
import { startService } from '../harness.mjs';

const HINT = '{"type":"stateChange","version":1}';
let svc;
const open = [];
before(async () => {
  svc = await startService();
});
after(async () => {
  for (const ws of open) ws.terminate();
  await svc?.stop();
});
beforeEach(async () => {
  for (const ws of open.splice(0)) ws.terminate();
  await svc.dev('POST', '/sockets/close', { abrupt: true });
  await svc.dev('POST', '/reset', {});
  await svc.dev('POST', '/settings', { subscriptionCount: 1, ticketLifetimeMs: 300_000 });
});

const subscriptions = async () => (await svc.desktop(['subscriptions', '--provider', 'x'])).subscriptions;

// Resolves {ws} once open, or {status} when the upgrade is refused.
function connect(url, protocols) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url, protocols);
    open.push(ws);
    const messages = [];
    ws.on('message', (data, isBinary) => messages.push({ data, isBinary }));
    ws.once('open', () => resolve({ ws, messages }));
    ws.once('unexpected-response', (_req, res) => resolve({ status: res.statusCode }));
    ws.once('error', reject);
  });
}

async function nextMessage(sock) {
  while (sock.messages.length === 0) await once(sock.ws, 'message');
  return sock.messages.shift();
}

describe('sync socket upgrade', () => {
  it('needs the sync protocol then the ticket, and each ticket opens one socket', async () => {
    await svc.dev('POST', '/settings', { subscriptionCount: 2 });
    const [a, b] = await subscriptions();
    assert.match(a.url, /^ws:\/\/127\.0\.0\.1:\d+\/sync\/v1\/0$/);
    assert.notEqual(a.ticket, b.ticket);
    const cases = [
      { protocols: [`ticket.${a.ticket}`, 'tavrin.sync.v1'], status: 400 },
      { protocols: ['tavrin.sync.v1'], status: 400 },
      { protocols: ['tavrin.sync.v1', 'ticket.not-a-ticket'], status: 401 },
      { url: b.url, protocols: ['tavrin.sync.v1', `ticket.${a.ticket}`], status: 401 }, // ticket of another socket
      { protocols: ['tavrin.sync.v1', `ticket.${a.ticket}`], status: 401 }, // used above, refused anyway
    ];
    for (const c of cases) {
      const r = await connect(c.url ?? a.url, c.protocols);
      assert.equal(r.status, c.status, JSON.stringify(c.protocols));
    }
    const [fresh] = await subscriptions();
    const ok = await connect(fresh.url, ['tavrin.sync.v1', `ticket.${fresh.ticket}`]);
    assert.equal(ok.ws.protocol, 'tavrin.sync.v1');
    const again = await connect(fresh.url, ['tavrin.sync.v1', `ticket.${fresh.ticket}`]);
    assert.equal(again.status, 401);
  });

  it('refuses an expired ticket', async () => {
    await svc.dev('POST', '/settings', { ticketLifetimeMs: -1 });
    const [s] = await subscriptions();
    assert.equal((await connect(s.url, ['tavrin.sync.v1', `ticket.${s.ticket}`])).status, 401);
  });
});

describe('hints', () => {
  it('every change pushes the stateChange hint as a text message', async () => {
    const [s] = await subscriptions();
    const sock = await connect(s.url, ['tavrin.sync.v1', `ticket.${s.ticket}`]);
    const changes = [
      () => svc.dev('POST', '/messages', { scope: 'personal' }),
      () => svc.desktop(['focus', '--provider', 'x', '--message', 'rec-101']),
      () => svc.tool(['dev', 'remove-scope', 'team-orbit']),
    ];
    for (const change of changes) {
      await change();
      const m = await nextMessage(sock);
      assert.equal(m.isBinary, false);
      assert.equal(m.data.toString(), HINT);
    }
  });

  it('dev controls send any frame and close chosen sockets', async () => {
    await svc.dev('POST', '/settings', { subscriptionCount: 2 });
    const subs = await subscriptions();
    const socks = [];
    for (const s of subs) socks.push(await connect(s.url, ['tavrin.sync.v1', `ticket.${s.ticket}`]));

    await svc.tool(['dev', 'socket-send', '--base64', Buffer.from(HINT).toString('base64')]);
    await svc.tool(['dev', 'socket-send', '--hint', '{"type":"stateChange","version":2}']);
    for (const sock of socks) {
      const bin = await nextMessage(sock);
      assert.deepEqual([bin.isBinary, bin.data.toString()], [true, HINT]);
      assert.equal((await nextMessage(sock)).data.toString(), '{"type":"stateChange","version":2}');
    }

    const closed = once(socks[1].ws, 'close');
    const r = await svc.tool(['dev', 'socket-close', '--index', '1', '--code', '4000']);
    assert.equal(JSON.parse(r.stdout).closed, 1);
    assert.equal((await closed)[0], 4000);
    assert.equal(socks[0].ws.readyState, WebSocket.OPEN);
    assert.equal((await svc.dev('GET', '/state')).openSockets, 1);
  });

  it('the service going away closes its sockets with 1001', async () => {
    const own = await startService();
    try {
      const [s] = (await own.desktop(['subscriptions', '--provider', 'x'])).subscriptions;
      const sock = await connect(s.url, ['tavrin.sync.v1', `ticket.${s.ticket}`]);
      const closed = once(sock.ws, 'close');
      await own.stop();
      assert.equal((await closed)[0], 1001);
    } finally {
      await own.stop();
    }
  });
});
