// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Test harness for the local service: starts a real server process on a free loopback port,
// connects a temporary HOME to it, and runs the command-line tool as a real child process, the
// way the desktop app does. Used by service/test/*.test.mjs.
//
//   const svc = await startService();
//   const r = await svc.tool(['desktop', 'snapshot', '--provider', 'x']);  // {status, signal, stdout, stderr}
//   await svc.dev('POST', '/messages', { scope: 'personal' });            // dev controls over HTTP
//   await svc.stop();

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SERVER = path.join(here, 'server.mjs');
export const CLI = path.join(here, 'cli.mjs');

// Runs a program to its end; resolves {status, signal, stdout, stderr} with Buffers.
export function runProcess(file, args, { env, cwd, timeoutMs = 30_000, onSpawn } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(file, args, { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    onSpawn?.(child);
    const out = [];
    const err = [];
    child.stdout.on('data', (c) => out.push(c));
    child.stderr.on('data', (c) => err.push(c));
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    child.on('error', (e) => {
      clearTimeout(timer);
      reject(e);
    });
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({ status, signal, stdout: Buffer.concat(out), stderr: Buffer.concat(err) });
    });
  });
}

export async function startService({ provider = 'x' } = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-service-test-'));
  const proc = spawn(process.execPath, [SERVER, '--port', '0', '--watch-stdin'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const started = await new Promise((resolve, reject) => {
    let text = '';
    proc.once('error', reject);
    proc.once('exit', (code) => reject(new Error(`service exited early (${code})`)));
    proc.stdout.on('data', (c) => {
      text += c;
      const nl = text.indexOf('\n');
      if (nl >= 0) resolve(JSON.parse(text.slice(0, nl)));
    });
  });
  proc.removeAllListeners('exit');
  const url = started.url;
  const connected = await runProcess(process.execPath, [CLI, 'connect', '--home', home, '--url', url, '--provider', provider]);
  if (connected.status !== 0) throw new Error(`connect failed: ${connected.stderr}`);
  const notchFile = path.join(home, '.config', 'tavrin', 'notch.json');
  const notch = JSON.parse(fs.readFileSync(notchFile, 'utf8'));

  // The environment the desktop app gives the tool (its own environment plus three variables).
  const toolEnv = {
    ...process.env,
    HOME: home,
    INBOX_URL: notch.origin,
    INBOX_CONFIG_DIR: notch.config,
    TAVRIN_NO_UPDATE_CHECK: '1',
  };

  return {
    url,
    port: started.port,
    pid: proc.pid,
    home,
    notch,
    notchFile,
    toolEnv,
    // Runs `node cli.mjs ...args` with the app's environment (plus `env` overrides; a value of
    // undefined removes the variable).
    tool(args, { env = {}, ...opts } = {}) {
      const e = { ...toolEnv, ...env };
      for (const k of Object.keys(e)) if (e[k] === undefined) delete e[k];
      return runProcess(notch.node, [notch.cli, ...args], { env: e, ...opts });
    },
    // Runs a desktop command and decodes its JSON; fails loudly when the tool did not succeed.
    async desktop(args) {
      const r = await this.tool(['desktop', ...args]);
      if (r.status !== 0 || r.stderr.length) throw new Error(`tool failed (${r.status}): ${r.stderr}`);
      return JSON.parse(r.stdout.toString('utf8'));
    },
    async dev(method, route, body) {
      const res = await fetch(`${url}/dev${route}`, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const value = await res.json();
      if (!res.ok) throw Object.assign(new Error(value.error?.message ?? `HTTP ${res.status}`), { status: res.status });
      return value;
    },
    async stop() {
      if (proc.exitCode === null && proc.signalCode === null) {
        const gone = new Promise((resolve) => proc.once('exit', resolve));
        proc.kill('SIGTERM');
        await gone;
      }
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

// ---- shapes of the tool's records ------------------------------------------------------------------
// A shape maps each key to [type, required]; types: 'string', 'integer', 'number', 'boolean',
// 'url', a nested shape, ['list', type] or ['map', 'string']. Returns the problems found (keys
// outside the shape included), so a test can assert an empty list and print what is wrong.

const ACCOUNT = { id: ['string', true], provider: ['string', true], origin: ['string', true] };
const FILE = { name: ['string', true], type: ['string', true], data: ['string', true] };
const MESSAGE = {
  id: ['string', true], messageId: ['string', true], scopeId: ['string', true], conversationId: ['string', true],
  senderId: ['string', true], sender: ['string', true], subject: ['string', true], body: ['string', true],
  files: [['list', FILE], false], categories: [['list', 'string'], true], kind: ['string', true],
  createdAt: ['number', true], unread: ['boolean', true], focused: ['boolean', true], focusIndex: ['integer', true],
  replyTo: ['string', false], conversationTitle: ['string', false],
};
export const SHAPES = {
  snapshot: {
    version: ['integer', true], account: [ACCOUNT, true],
    scopes: [['list', { id: ['string', true], name: ['string', true], colors: [['map', 'string'], true] }], true],
    messages: [['list', MESSAGE], true], fetchedAt: ['number', true],
  },
  mutation: { saved: ['boolean', true], id: ['string', true], account: [ACCOUNT, true] },
  send: { id: ['string', true], status: ['string', true] },
  subscriptions: {
    subscriptions: [['list', { url: ['url', true], ticket: ['string', true], expiresAt: ['number', true] }], true],
  },
  message: MESSAGE,
};

export function shapeProblems(value, shape, where = '$') {
  const problems = [];
  const check = (v, type, at) => {
    if (typeof type === 'string') {
      const ok =
        type === 'integer' ? Number.isInteger(v)
        : type === 'url' ? typeof v === 'string' && URL.canParse(v)
        : typeof v === type && v !== null;
      if (!ok) problems.push(`${at}: expected ${type}, got ${JSON.stringify(v)?.slice(0, 60)}`);
    } else if (Array.isArray(type)) {
      const [kind, inner] = type;
      if (kind === 'list') {
        if (!Array.isArray(v)) problems.push(`${at}: expected a list`);
        else v.forEach((x, i) => check(x, inner, `${at}[${i}]`));
      } else if (v === null || typeof v !== 'object' || Array.isArray(v)) problems.push(`${at}: expected an object`);
      else for (const [k, x] of Object.entries(v)) check(x, inner, `${at}.${k}`);
    } else problems.push(...shapeProblems(v, type, at));
  };
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return [`${where}: expected an object`];
  for (const k of Object.keys(value)) if (!(k in shape)) problems.push(`${where}.${k}: key outside the record`);
  for (const [k, [type, required]] of Object.entries(shape)) {
    if (!(k in value)) {
      if (required) problems.push(`${where}.${k}: missing`);
    } else check(value[k], type, `${where}.${k}`);
  }
  return problems;
}
