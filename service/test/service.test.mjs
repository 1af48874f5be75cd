// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The tool's commands against a real service process, run the way the desktop app runs them.
import { describe, it, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';
import { startService, shapeProblems, SHAPES } from '../harness.mjs';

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

// A body file laid out as the desktop app lays it out.
function bodyFile(text) {
  const dir = path.join(os.tmpdir(), `tavrin-reply-${crypto.randomUUID().toUpperCase()}`);
  fs.mkdirSync(dir, { mode: 0o700 });
  const file = path.join(dir, 'body.txt');
  fs.writeFileSync(file, text, { mode: 0o600 });
  return { file, cleanup: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

async function reply(flags, body = 'Sounds good.') {
  const b = bodyFile(body);
  try {
    return await svc.tool(['desktop', 'reply', '--provider', 'x', ...flags, '--body-file', b.file]);
  } finally {
    b.cleanup();
  }
}

const snapshot = () => svc.desktop(['snapshot', '--provider', 'x']);

describe('snapshot', () => {
  it('prints exactly one snapshot record holding the seeded inbox', async () => {
    const r = await svc.tool(['desktop', 'snapshot', '--provider', 'x']);
    assert.equal(r.status, 0);
    assert.equal(r.stderr.length, 0);
    const snap = JSON.parse(r.stdout.toString('utf8'));
    assert.deepEqual(shapeProblems(snap, SHAPES.snapshot), []);
    assert.deepEqual(snap.account, { id: '731942508', provider: 'x', origin: svc.url });

    assert.deepEqual(snap.scopes.map((s) => s.id), ['personal', 'team-orbit', 'team-harbor']);
    assert.ok(snap.scopes.every((s) => Object.values(s.colors).some((c) => /^#[0-9A-Fa-f]{6}$/.test(c))));
    assert.deepEqual([...new Set(snap.messages.map((m) => m.kind))].sort(), ['direct', 'inbox', 'thread']);
    const thread = snap.messages.filter((m) => m.conversationId === 'c-orbit-checklist');
    assert.equal(thread.length, 3);
    assert.equal(thread.filter((m) => m.replyTo).length, 2);

    // Newest first; focus order is 0, 1, ... over the focused messages.
    const times = snap.messages.map((m) => m.createdAt);
    assert.deepEqual(times, [...times].sort((a, b) => b - a));
    const focused = snap.messages.filter((m) => m.focused).map((m) => m.focusIndex).sort();
    assert.deepEqual(focused, [0, 1]);
    assert.ok(snap.messages.filter((m) => !m.focused).every((m) => m.focusIndex === -1));
    const withFiles = snap.messages.find((m) => m.files);
    assert.match(Buffer.from(withFiles.files[0].data, 'base64').toString('utf8'), /<html>/);
  });
});

describe('argument vector', () => {
  const read = ['desktop', 'read', '--provider', 'x'];
  const cases = [
    { args: ['desktop', 'snapshot'], status: 2, error: /--provider/ },
    { args: ['desktop', 'snapshot', '--provider', 'github'], status: 2, error: /Unsupported provider "github"/ },
    { args: ['desktop', 'snapshot', '--provider', 'Google'], status: 2, error: /Unsupported provider/ },
    { args: ['desktop', 'snapshot', '--provider', 'x', '--verbose'], status: 2, error: /Unexpected argument "--verbose"/ },
    { args: ['desktop', 'open', '--provider', 'x'], status: 2, error: /Unknown command "open"/ },
    { args: read, status: 2, error: /Expected --message/ },
    { args: ['desktop', 'read', '--message', 'rec-101', '--provider', 'x'], status: 2, error: /--provider/ },
    { args: [...read, '--message', ''], status: 1, error: /No message with id ""/ },
    { args: [...read, '--message', 'rec-nope'], status: 1, error: /No message with id "rec-nope"/ },
    {
      args: ['desktop', 'reply', '--provider', 'x', '--message', 'rec-103', '--body-file', '/tmp/x', '--account-id', '731942508'],
      status: 2,
      error: /Expected --account-id/,
    },
    {
      args: ['desktop', 'reply', '--provider', 'x', '--message', 'rec-201', '--account-id', '731942508', '--reply-to', 'msg-201', '--conversation-id', 'c', '--body-file', '/tmp/x'],
      status: 2,
      error: /--recipient-id or --conversation-id/,
    },
  ];
  for (const c of cases) {
    it(`${c.args.slice(1).join(' ') || '(none)'} -> ${c.status}`, async () => {
      const r = await svc.tool(c.args);
      assert.equal(r.status, c.status);
      assert.equal(r.stdout.length, 0);
      assert.match(r.stderr.toString(), c.error);
    });
  }
});

describe('environment and configuration', () => {
  const cases = [
    { name: 'INBOX_URL unset uses the saved origin', env: { INBOX_URL: undefined }, status: 0 },
    { name: 'a config dir without credentials', env: { INBOX_CONFIG_DIR: os.tmpdir() }, status: 3, error: /Not signed in/ },
    { name: 'another service origin', env: { INBOX_URL: 'http://127.0.0.1:9' }, status: 3, error: /Signed in to http:\/\/127\.0\.0\.1:\d+, not/ },
    { name: 'an INBOX_URL that is no URL', env: { INBOX_URL: 'nowhere' }, status: 2, error: /not a URL/ },
    { name: 'another provider than signed in', args: ['--provider', 'google'], status: 3, error: /Signed in with x, not google/ },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const r = await svc.tool(['desktop', 'snapshot', ...(c.args ?? ['--provider', 'x'])], { env: c.env });
      assert.equal(r.status, c.status, r.stderr.toString());
      if (c.error) {
        assert.equal(r.stdout.length, 0);
        assert.match(r.stderr.toString(), c.error);
      } else assert.deepEqual(shapeProblems(JSON.parse(r.stdout), SHAPES.snapshot), []);
    });
  }

  it('without TAVRIN_NO_UPDATE_CHECK the tool adds an update notice on stderr', async () => {
    const r = await svc.tool(['desktop', 'snapshot', '--provider', 'x'], { env: { TAVRIN_NO_UPDATE_CHECK: undefined } });
    assert.equal(r.status, 0);
    assert.match(r.stderr.toString(), /newer Tavrin tool/);
    JSON.parse(r.stdout); // stdout alone is still the record
  });
});

describe('read, focus and unfocus', () => {
  it('save the change and report it for the signed-in account', async () => {
    const run = (op, id) => svc.desktop([op, '--provider', 'x', '--message', id]);
    const focus = await run('focus', 'rec-204');
    assert.deepEqual(shapeProblems(focus, SHAPES.mutation), []);
    assert.deepEqual(focus, { saved: true, id: 'rec-204', account: { id: '731942508', provider: 'x', origin: svc.url } });
    await run('read', 'rec-204');
    let snap = await snapshot();
    const byId = (s, id) => s.messages.find((m) => m.id === id);
    assert.deepEqual([byId(snap, 'rec-204').focusIndex, byId(snap, 'rec-105').focusIndex, byId(snap, 'rec-301').focusIndex], [0, 1, 2]);
    assert.equal(byId(snap, 'rec-204').unread, false);

    // Focusing again moves to the front; unfocus removes from the order.
    await run('focus', 'rec-301');
    await run('unfocus', 'rec-105');
    snap = await snapshot();
    assert.deepEqual(
      snap.messages.filter((m) => m.focused).sort((a, b) => a.focusIndex - b.focusIndex).map((m) => [m.id, m.focusIndex]),
      [['rec-301', 0], ['rec-204', 1]],
    );
  });
});

describe('reply', () => {
  const own = '731942508';
  it('to a personal message becomes a released message of the same conversation', async () => {
    const arabic = (await svc.dev('POST', '/messages', { senderId: '١٢٣', conversationId: 'dm-arabic' })).message;
    const cases = [
      { message: 'rec-103', recipient: 'x:1093847561', parent: 'msg-103', conversation: 'dm-1093847561' },
      { message: 'rec-104', recipient: 'u-7', parent: 'msg-104', conversation: 'dm-u-7' },
      { message: arabic.id, recipient: 'x:١٢٣', parent: arabic.messageId, conversation: 'dm-arabic' },
    ];
    for (const c of cases) {
      const r = await reply(['--message', c.message, '--account-id', own, '--recipient-id', c.recipient], 'See you at 8:30 ☕');
      assert.equal(r.status, 0, r.stderr.toString());
      const sent = JSON.parse(r.stdout);
      assert.deepEqual(shapeProblems(sent, SHAPES.send), []);
      assert.equal(sent.status, 'released');
      const m = (await snapshot()).messages.find((x) => x.messageId === sent.id);
      assert.deepEqual(
        [m.scopeId, m.conversationId, m.replyTo, m.senderId, m.unread, m.body],
        ['personal', c.conversation, c.parent, own, false, 'See you at 8:30 ☕'],
      );
    }
    const { calls } = await svc.dev('GET', '/calls?command=reply');
    assert.match(calls.at(-1).bodyFile.dirName, /^tavrin-reply-[0-9A-F-]{36}$/);
    assert.deepEqual([calls.at(-1).bodyFile.mode, calls.at(-1).bodyFile.dirMode], ['0600', '0700']);
  });

  it('in a team is released, or held for review where the team reviews replies', async () => {
    const team = ['--account-id', own, '--conversation-id'];
    const released = JSON.parse((await reply(['--message', 'rec-203', ...team, 'c-orbit-checklist', '--reply-to', 'msg-203'])).stdout);
    assert.equal(released.status, 'released');
    assert.ok((await snapshot()).messages.some((m) => m.messageId === released.id && m.replyTo === 'msg-203'));

    const held = JSON.parse((await reply(['--message', 'rec-301', ...team, 'c-harbor-survey', '--reply-to', 'msg-301'])).stdout);
    assert.equal(held.status, 'quarantined');
    assert.ok(!(await snapshot()).messages.some((m) => m.messageId === held.id));
    const r = await svc.tool(['dev', 'review', '--id', held.id]);
    assert.equal(r.status, 0, r.stderr.toString());
    const m = (await snapshot()).messages.find((x) => x.messageId === held.id);
    assert.deepEqual([m.scopeId, m.conversationId, m.kind], ['team-harbor', 'c-harbor-survey', 'thread']);
  });

  it('with an empty --reply-to starts no chain', async () => {
    const sent = JSON.parse((await reply(['--message', 'rec-205', '--account-id', own, '--conversation-id', 'c-orbit-inbox', '--reply-to', ''])).stdout);
    const m = (await snapshot()).messages.find((x) => x.messageId === sent.id);
    assert.equal(m.replyTo, undefined);
  });

  it('is refused when it does not fit the message, and nothing is added', async () => {
    const before = (await snapshot()).messages.length;
    const cases = [
      { flags: ['--message', 'rec-103', '--account-id', own, '--recipient-id', 'x:42'], error: /recipient is not the author/ },
      { flags: ['--message', 'rec-103', '--account-id', '999', '--recipient-id', 'x:1093847561'], error: /account that is not signed in/ },
      { flags: ['--message', 'rec-201', '--account-id', own, '--conversation-id', 'c-orbit-inbox', '--reply-to', 'msg-201'], error: /conversation does not hold/ },
      { flags: ['--message', 'rec-201', '--account-id', own, '--conversation-id', 'c-orbit-checklist', '--reply-to', 'msg-205'], error: /not in this conversation/ },
      { flags: ['--message', 'rec-201', '--account-id', own, '--recipient-id', 'u-lena'], error: /names its conversation/, status: 2 },
      { flags: ['--message', 'rec-103', '--account-id', own, '--recipient-id', 'x:1093847561'], body: ' \n\t', error: /reply is empty/ },
      { flags: ['--message', 'rec-103', '--account-id', own, '--recipient-id', 'x:1093847561'], body: Buffer.from([0x61, 0xff]), error: /not UTF-8/, status: 2 },
    ];
    for (const c of cases) {
      const r = await reply(c.flags, c.body);
      assert.equal(r.status, c.status ?? 1, `${c.flags.join(' ')}: ${r.stderr}`);
      assert.equal(r.stdout.length, 0);
      assert.match(r.stderr.toString(), c.error);
    }
    const missing = await svc.tool(['desktop', 'reply', '--provider', 'x', '--message', 'rec-103', '--account-id', own, '--recipient-id', 'x:1093847561', '--body-file', '/nonexistent/body.txt']);
    assert.equal(missing.status, 2);
    assert.equal((await snapshot()).messages.length, before);
    assert.equal((await svc.dev('GET', '/state')).quarantined.length, 0);
  });
});

describe('dev controls through the tool', () => {
  const dev = async (...args) => {
    const r = await svc.tool(['dev', ...args]);
    assert.equal(r.status, 0, r.stderr.toString());
    return JSON.parse(r.stdout);
  };

  it('inject adds an unread message from someone else, newest first, creating a new team', async () => {
    const html = path.join(svc.home, 'chart.html');
    fs.writeFileSync(html, '<p>chart</p>');
    const { message } = await dev('inject', '--scope', 'team-new', '--scope-name', 'New team', '--subject', 'Hello', '--attach', html);
    assert.deepEqual(shapeProblems(message, SHAPES.message), []);
    assert.deepEqual(message.files, [{ name: 'chart.html', type: 'text/html', data: Buffer.from('<p>chart</p>').toString('base64') }]);
    const snap = await snapshot();
    assert.equal(snap.messages[0].id, message.id);
    assert.deepEqual([message.unread, message.kind, message.subject], [true, 'inbox', 'Hello']);
    assert.notEqual(message.senderId, snap.account.id);
    assert.deepEqual(snap.scopes.at(-1), { id: 'team-new', name: 'New team', colors: {} });
  });

  it('inject refuses fields that would break the records, and changes nothing', async () => {
    const before = await snapshot();
    for (const bad of [
      { scope: 'team-z', unread: 'yes' },
      { scope: 'team-z', categories: 'needs-response' },
      { scope: 'team-z', files: [{ name: 'a.html' }] },
      { scope: 'team-z', createdAt: '1700000000' },
      { scope: 'team-z', sender: 42 },
      { scope: '' },
    ]) {
      await assert.rejects(svc.dev('POST', '/messages', bad), { status: 400 }, JSON.stringify(bad));
    }
    const after = await snapshot();
    assert.deepEqual([after.scopes, after.messages.length], [before.scopes, before.messages.length]);
  });

  it('a bulk inject adds every message at once, or none when one is refused', async () => {
    const before = await snapshot();
    const bulk = [{ id: 'bulk-1', subject: 'One' }, { id: 'bulk-2', unread: false }];
    assert.deepEqual(await svc.dev('POST', '/messages/bulk', { messages: bulk }), { added: 2 });
    const filled = await snapshot();
    assert.equal(filled.messages.length, before.messages.length + 2);
    assert.deepEqual(['bulk-1', 'bulk-2'].map((id) => filled.messages.find((m) => m.id === id)?.unread), [true, false]);
    for (const bad of [[{ id: 'bulk-3' }, { id: 'bulk-1' }], [{ id: 'bulk-4' }, { id: 'bulk-4' }], [{ id: 'bulk-5' }, { unread: 'no' }],
      [{ id: 'bulk-6', scope: 'team-bulk' }, { id: 'bulk-7', unread: 'no' }]]) {
      await assert.rejects(svc.dev('POST', '/messages/bulk', { messages: bad }), { status: 400 }, JSON.stringify(bad));
    }
    await assert.rejects(svc.dev('POST', '/messages/bulk', { messages: 'x' }), { status: 400 });
    const after = await snapshot();
    assert.deepEqual([after.messages.length, after.scopes], [filled.messages.length, filled.scopes]);
  });

  it('remove-scope drops a team and its messages; the personal inbox stays', async () => {
    await dev('remove-scope', 'team-orbit');
    const snap = await snapshot();
    assert.deepEqual(snap.scopes.map((s) => s.id), ['personal', 'team-harbor']);
    assert.ok(!snap.messages.some((m) => m.scopeId === 'team-orbit'));
    const r = await svc.tool(['dev', 'remove-scope', 'personal']);
    assert.equal(r.status, 2);
    assert.match(r.stderr.toString(), /cannot be removed/);
  });

  it('account switches the signed-in account, each keeping its own state', async () => {
    await svc.desktop(['read', '--provider', 'x', '--message', 'rec-103']);
    await dev('account', '--id', 'g-5521', '--name', 'Second Person', '--provider', 'google');
    let snap = await snapshot();
    assert.deepEqual(snap.account, { id: 'g-5521', provider: 'google', origin: svc.url });
    assert.equal(snap.messages.find((m) => m.id === 'rec-103').unread, true);
    assert.ok(snap.messages.filter((m) => m.id === 'rec-102').every((m) => m.senderId === 'g-5521'));
    await dev('account', '--id', '731942508');
    snap = await snapshot();
    assert.equal(snap.messages.find((m) => m.id === 'rec-103').unread, false);
  });
});
