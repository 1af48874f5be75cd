// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// connect: the files the real tooling writes, and the tool run from them exactly as the app runs it.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import net from 'node:net';
import { startService, runProcess, CLI, shapeProblems, SHAPES } from '../harness.mjs';

let svc;
const temps = [];
const tempDir = () => {
  const d = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-connect-test-'));
  temps.push(d);
  return d;
};
before(async () => {
  svc = await startService();
});
after(async () => {
  await svc?.stop();
  for (const d of temps) fs.rmSync(d, { recursive: true, force: true });
});

const mode = (p) => (fs.statSync(p).mode & 0o777).toString(8);
const connect = (args, env = {}) => runProcess(process.execPath, [CLI, 'connect', ...args], { env: { PATH: process.env.PATH, ...env } });

// What the desktop app does with notch.json: run `node cli desktop <command> --provider p` with
// its own environment plus the three variables, from wherever it was started.
function runAsApp(notch, command, env) {
  return runProcess(notch.node, [notch.cli, 'desktop', command, '--provider', notch.provider], {
    cwd: '/',
    env: { ...env, INBOX_URL: notch.origin, INBOX_CONFIG_DIR: notch.config, TAVRIN_NO_UPDATE_CHECK: '1' },
  });
}

describe('connect', () => {
  it('writes notch.json where the app and the XDG convention expect it', async () => {
    const d = tempDir();
    const cases = [
      { args: ['--home', path.join(d, 'h1')], file: path.join(d, 'h1', '.config', 'tavrin', 'notch.json') },
      { args: ['--config-home', path.join(d, 'c2')], file: path.join(d, 'c2', 'tavrin', 'notch.json') },
      { args: [], env: { XDG_CONFIG_HOME: path.join(d, 'x3') }, file: path.join(d, 'x3', 'tavrin', 'notch.json') },
      { args: [], env: { HOME: path.join(d, 'h4') }, file: path.join(d, 'h4', '.config', 'tavrin', 'notch.json') },
    ];
    for (const c of cases) {
      const r = await connect([...c.args, '--url', svc.url, '--provider', 'google'], c.env);
      assert.equal(r.status, 0, r.stderr.toString());
      const notch = JSON.parse(fs.readFileSync(c.file, 'utf8'));
      assert.deepEqual(Object.keys(notch), ['node', 'cli', 'origin', 'config', 'provider']);
      assert.deepEqual(
        [notch.node, notch.cli, notch.origin, notch.provider],
        [process.execPath, CLI, svc.url, 'google'],
      );
      assert.equal(notch.config, path.join(path.dirname(c.file), 'cli'));
      assert.deepEqual([mode(notch.config), mode(path.join(notch.config, 'credentials.json'))], ['700', '600']);

      // Another HOME and cwd: the tool finds everything through the app's variables.
      const run = await runAsApp(notch, 'snapshot', { PATH: process.env.PATH, HOME: tempDir() });
      assert.equal(run.status, 0, run.stderr.toString());
      assert.equal(run.stderr.length, 0);
      assert.deepEqual(shapeProblems(JSON.parse(run.stdout), SHAPES.snapshot), []);
    }
  });

  it('reports what is missing or wrong', async () => {
    const d = tempDir();
    const closedPort = await new Promise((resolve) => {
      const s = net.createServer().listen(0, '127.0.0.1', () => {
        const { port } = s.address();
        s.close(() => resolve(port));
      });
    });
    const cases = [
      { args: ['--home', d], status: 2, error: /--url or INBOX_URL/ },
      { args: ['--home', d, '--url', svc.url, '--provider', 'mastodon'], status: 2, error: /Unsupported provider/ },
      { args: ['--home', d, '--config-home', d, '--url', svc.url], status: 2, error: /not both/ },
      { args: ['--home', d, '--url', `http://127.0.0.1:${closedPort}`], status: 1, error: /Could not reach/ },
    ];
    for (const c of cases) {
      const r = await connect(c.args);
      assert.equal(r.status, c.status, r.stderr.toString());
      assert.match(r.stderr.toString(), c.error);
    }
    assert.equal(fs.existsSync(path.join(d, '.config', 'tavrin', 'notch.json')), false);
  });
});

describe('the tool with saved credentials', () => {
  it('is refused with a token the service did not issue, and says when the service is gone', async () => {
    const notch = svc.notch;
    const dir = tempDir();
    const forged = { ...notch, config: dir };
    fs.writeFileSync(path.join(dir, 'credentials.json'), JSON.stringify({ origin: notch.origin, provider: 'x', token: 'forged' }));
    let r = await runAsApp(forged, 'snapshot', { PATH: process.env.PATH });
    assert.equal(r.status, 3);
    assert.match(r.stderr.toString(), /Not signed in to this Tavrin service/);

    const gone = await startService();
    await gone.stop();
    fs.writeFileSync(path.join(dir, 'credentials.json'), JSON.stringify({ origin: gone.url, provider: 'x', token: 't' }));
    r = await runAsApp({ ...forged, origin: gone.url }, 'subscriptions', { PATH: process.env.PATH });
    assert.equal(r.status, 1);
    assert.match(r.stderr.toString(), /Could not reach the Tavrin service at http:\/\/127\.0\.0\.1:\d+ \(ECONNREFUSED\)/);
    assert.equal(r.stdout.length, 0);
  });
});
