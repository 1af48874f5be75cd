// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Dev faults: how a failing, hanging or garbage-printing tool looks to the process that runs it.
import { describe, it, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as delay } from 'node:timers/promises';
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

const snapshotArgs = ['desktop', 'snapshot', '--provider', 'x'];
const utf8 = (buf) => new TextDecoder('utf-8', { fatal: true }).decode(buf);

describe('faults of the next run', () => {
  const cases = [
    {
      name: 'exit with a status and a message kept as given',
      fault: { mode: 'exit', status: 3, text: '  The service is down.  \n' },
      check: (r) => {
        assert.deepEqual([r.status, r.stdout.length, r.stderr.toString()], [3, 0, '  The service is down.  \n']);
      },
    },
    {
      name: 'print exact bytes with exit 0',
      fault: { mode: 'print', text: '{"saved":false,"id":"rec-101","account":{"id":"731942508","provider":"x","origin":"o"}}' },
      check: (r) => {
        assert.equal(r.status, 0);
        assert.equal(JSON.parse(r.stdout).saved, false);
      },
    },
    {
      name: 'non-JSON output on success',
      fault: { mode: 'non-json' },
      check: (r) => {
        assert.equal(r.status, 0);
        assert.throws(() => JSON.parse(r.stdout));
      },
    },
    {
      name: 'non-UTF-8 output on failure',
      fault: { mode: 'non-utf8' },
      check: (r) => {
        assert.equal(r.status, 1);
        assert.throws(() => utf8(Buffer.concat([r.stdout, r.stderr])));
      },
    },
    {
      name: 'stderr noise beside a good answer',
      fault: { mode: 'stderr-noise' },
      check: (r) => {
        assert.equal(r.status, 0);
        assert.deepEqual(shapeProblems(JSON.parse(r.stdout), SHAPES.snapshot), []);
        assert.ok(r.stderr.length > 0);
      },
    },
    {
      name: '50 MiB answer, valid only when read whole',
      fault: { mode: 'large' },
      check: (r) => {
        assert.equal(r.status, 0);
        assert.ok(r.stdout.length >= 50 * 1024 * 1024, `${r.stdout.length} bytes`);
        const { padding, ...snap } = JSON.parse(r.stdout);
        assert.ok(padding.length > 49 * 1024 * 1024);
        assert.deepEqual(shapeProblems(snap, SHAPES.snapshot), []);
        assert.throws(() => JSON.parse(r.stdout.subarray(0, 65536)));
      },
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      await svc.dev('POST', '/faults', c.fault);
      c.check(await svc.tool(snapshotArgs));
      const after = await svc.tool(snapshotArgs); // one-shot: the next run is healthy again
      assert.equal(after.status, 0);
      assert.equal(after.stderr.length, 0);
    });
  }

  it('applies to the named command only, as many times as asked', async () => {
    const r = await svc.tool(['dev', 'fail', '--command', 'read', '--status', '7', '--message', 'no reads today', '--count', '2']);
    assert.equal(r.status, 0, r.stderr.toString());
    assert.equal((await svc.tool(snapshotArgs)).status, 0);
    const read = ['desktop', 'read', '--provider', 'x', '--message', 'rec-101'];
    for (let i = 0; i < 2; i++) {
      const failed = await svc.tool(read);
      assert.deepEqual([failed.status, failed.stderr.toString()], [7, 'no reads today']);
    }
    assert.equal((await svc.tool(read)).status, 0);
  });

  it('hang prints its text and never exits until terminated', async () => {
    await svc.dev('POST', '/faults', { mode: 'hang', command: 'snapshot', text: 'partial' });
    let child;
    const run = svc.tool(snapshotArgs, { onSpawn: (c) => (child = c) });
    while ((await svc.dev('GET', '/calls?command=snapshot')).calls.length === 0) await delay(20);
    await delay(300);
    assert.equal(child.exitCode, null);
    child.kill('SIGTERM');
    const r = await run;
    assert.deepEqual([r.status, r.signal, r.stdout.toString()], [null, 'SIGTERM', 'partial']);
  });

  it('refuses a fault it cannot perform', async () => {
    for (const bad of [{ mode: 'explode' }, { mode: 'exit', status: 300 }, { mode: 'exit', command: 'open' }]) {
      await assert.rejects(svc.dev('POST', '/faults', bad), { status: 400 });
    }
    assert.deepEqual((await svc.dev('GET', '/state')).faults, []);
  });
});
