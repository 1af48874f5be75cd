#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0
// The Tavrin command-line tool, local edition: one request per run against the service at
// INBOX_URL (or the origin saved by `connect`), one JSON document on stdout on success, a short
// message on stderr and a non-zero status on failure.
//
//   node cli.mjs desktop <command> --provider x|google [flags]     the desktop app's commands
//   node cli.mjs connect [--home DIR | --config-home DIR] [--url URL] [--provider x|google]
//   node cli.mjs dev <control> [flags]                              dev controls (see README.md)
//
// Exit statuses: 0 success, 1 the service refused or could not be reached, 2 wrong usage,
// 3 not signed in (run connect). A dev fault can make a command exit with any status.

import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import crypto from 'node:crypto';
import http from 'node:http';
import https from 'node:https';
import { fileURLToPath } from 'node:url';

export const TOOL_VERSION = '0.1.0';
const PROVIDERS = ['x', 'google'];
const COMMANDS = ['snapshot', 'read', 'focus', 'unfocus', 'reply', 'subscriptions'];
const CREDENTIALS = 'credentials.json';
const LARGE_DEFAULT = 50 * 1024 * 1024;

class Failure extends Error {
  constructor(message, status = 1) {
    super(message);
    this.status = status;
  }
}

// ---- desktop --------------------------------------------------------------------------------------

const usage = (text) => new Failure(`${text}\nusage: cli.mjs desktop <command> --provider x|google [flags]`, 2);

// The argument vector is checked against the exact order the desktop app uses, so a caller that
// deviates learns it at once instead of getting a half-understood request.
export function parseDesktop(args) {
  const [command, providerFlag, provider, ...rest] = args;
  if (!COMMANDS.includes(command)) throw usage(`Unknown command "${command ?? ''}".`);
  if (providerFlag !== '--provider' || provider === undefined) throw usage('Expected --provider after the command.');
  if (!PROVIDERS.includes(provider)) throw new Failure(`Unsupported provider "${provider}".`, 2);
  const params = { provider };
  const expectFlag = (i, flag) => {
    if (rest[i] !== flag) throw usage(`Expected ${flag}${rest[i] === undefined ? '' : `, got "${rest[i]}"`}.`);
    if (rest[i + 1] === undefined) throw usage(`${flag} needs a value.`);
    return rest[i + 1];
  };
  let used = 0;
  if (command === 'read' || command === 'focus' || command === 'unfocus') {
    params.message = expectFlag(0, '--message');
    used = 2;
  } else if (command === 'reply') {
    params.message = expectFlag(0, '--message');
    params.accountId = expectFlag(2, '--account-id');
    if (rest[4] === '--recipient-id') {
      params.recipientId = expectFlag(4, '--recipient-id');
      params.bodyFile = expectFlag(6, '--body-file');
      used = 8;
    } else if (rest[4] === '--conversation-id') {
      params.conversationId = expectFlag(4, '--conversation-id');
      params.replyTo = expectFlag(6, '--reply-to');
      params.bodyFile = expectFlag(8, '--body-file');
      used = 10;
    } else {
      throw usage('Expected --recipient-id or --conversation-id after --account-id.');
    }
  }
  if (rest.length > used) throw usage(`Unexpected argument "${rest[used]}".`);
  return { command, params };
}

function defaultConfigDir(env) {
  const base = env.XDG_CONFIG_HOME && path.isAbsolute(env.XDG_CONFIG_HOME) ? env.XDG_CONFIG_HOME : path.join(env.HOME || os.homedir(), '.config');
  return path.join(base, 'tavrin', 'cli');
}

function readCredentials(dir) {
  const file = path.join(dir, CREDENTIALS);
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    if (err.code === 'ENOENT') throw new Failure(`Not signed in (no credentials in ${dir}). Run connect first.`, 3);
    throw new Failure(`Could not read ${file}: ${err.message}`, 3);
  }
  try {
    const c = JSON.parse(text);
    if (typeof c.origin !== 'string' || typeof c.provider !== 'string' || typeof c.token !== 'string') throw new Error();
    return c;
  } catch {
    throw new Failure(`The credentials in ${dir} are damaged. Run connect again.`, 3);
  }
}

function serviceOrigin(text, source) {
  let u;
  try {
    u = new URL(text);
  } catch {
    throw new Failure(`${source} is not a URL: "${text}".`, 2);
  }
  if (u.protocol !== 'http:' && u.protocol !== 'https:') throw new Failure(`${source} must be an http or https URL.`, 2);
  return u.origin;
}

function describeMode(mode) {
  return `0${(mode & 0o777).toString(8)}`;
}

function readBody(file) {
  let bytes;
  let st;
  let dirSt;
  try {
    bytes = fs.readFileSync(file);
    st = fs.statSync(file);
    dirSt = fs.statSync(path.dirname(file));
  } catch (err) {
    throw new Failure(`Could not read the reply body file: ${err.message}`, 2);
  }
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Failure('The reply body file is not UTF-8 text.', 2);
  }
  const info = {
    path: file,
    mode: describeMode(st.mode),
    size: st.size,
    dir: path.dirname(file),
    dirName: path.basename(path.dirname(file)),
    dirMode: describeMode(dirSt.mode),
  };
  return { text, info };
}

// Plain node:http, one connection per request: the tool is short-lived, and a pooled keep-alive
// connection would hold its exit back.
function exchange(url, { method, headers, body }) {
  const u = new URL(url);
  const client = u.protocol === 'https:' ? https : http;
  return new Promise((resolve, reject) => {
    const req = client.request(u, { method, headers: { ...headers, connection: 'close' }, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString('utf8') }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end(body);
  });
}

async function request(url, { method = 'GET', body, token } = {}) {
  const headers = { accept: 'application/json' };
  if (body !== undefined) headers['content-type'] = 'application/json';
  if (token) headers.authorization = `Bearer ${token}`;
  let res;
  try {
    res = await exchange(url, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  } catch (err) {
    throw new Failure(`Could not reach the Tavrin service at ${new URL(url).origin} (${err.code ?? err.message}).`, 1);
  }
  let value;
  try {
    value = JSON.parse(res.text);
  } catch {
    throw new Failure(`The Tavrin service answered HTTP ${res.status} with something that is not JSON.`, 1);
  }
  const ok = res.status >= 200 && res.status < 300;
  if (!ok || value.error) {
    const message = value.error?.message ?? `The Tavrin service answered HTTP ${res.status}.`;
    const status = value.error?.exitStatus;
    throw new Failure(String(message), Number.isInteger(status) && status > 0 && status < 256 ? status : 1);
  }
  return value;
}

async function updateCheck(origin, out) {
  try {
    const { version } = await request(`${origin}/desktop/v1/latest-version`);
    if (typeof version === 'string' && version !== TOOL_VERSION) {
      out.err(`A newer Tavrin tool (${version}) is available; this is ${TOOL_VERSION}.\n`);
    }
  } catch {
    // An update check that fails says nothing; the command itself reports reachability.
  }
}

async function desktop(args, env, out) {
  const { command, params } = parseDesktop(args);
  const configDir = env.INBOX_CONFIG_DIR || defaultConfigDir(env);
  const creds = readCredentials(configDir);
  const origin = env.INBOX_URL ? serviceOrigin(env.INBOX_URL, 'INBOX_URL') : serviceOrigin(creds.origin, 'The saved origin');
  // The token belongs to the service it was issued by; never hand it to another origin.
  if (origin !== serviceOrigin(creds.origin, 'The saved origin')) {
    throw new Failure(`Signed in to ${creds.origin}, not ${origin}. Run connect again.`, 3);
  }
  if (creds.provider !== params.provider) {
    throw new Failure(`Signed in with ${creds.provider}, not ${params.provider}. Run connect again.`, 3);
  }
  const invocation = {
    argv: args,
    cwd: process.cwd(),
    env: {
      INBOX_URL: env.INBOX_URL ?? null,
      INBOX_CONFIG_DIR: env.INBOX_CONFIG_DIR ?? null,
      TAVRIN_NO_UPDATE_CHECK: env.TAVRIN_NO_UPDATE_CHECK ?? null,
    },
  };
  if (params.bodyFile !== undefined) {
    const { text, info } = readBody(params.bodyFile);
    params.body = text;
    invocation.bodyFile = info;
    delete params.bodyFile;
  }
  if (env.TAVRIN_NO_UPDATE_CHECK !== '1') await updateCheck(origin, out);
  const answer = await request(`${origin}/desktop/v1/${command}`, {
    method: 'POST',
    body: { ...params, invocation },
    token: creds.token,
  });
  if (answer.fault) return performFault(answer.fault, answer.result, out);
  out.json(answer.result);
  return 0;
}

// A fault the service asked this run to show: how a misbehaving tool looks from the outside.
function performFault(f, result, out) {
  const bytes = (fallback) => (f.base64 !== undefined ? Buffer.from(f.base64, 'base64') : Buffer.from(f.text ?? fallback));
  switch (f.mode) {
    case 'exit':
      out.err(f.text ?? 'Simulated failure of the Tavrin tool.\n');
      return f.status;
    case 'hang':
      if (f.text !== undefined) out.out(f.text);
      setInterval(() => {}, 1 << 30); // never answers; ends only by a signal
      return null;
    case 'print':
      out.out(bytes(''));
      return f.status;
    case 'non-json':
      out.out(bytes('this is not JSON\n'));
      return f.status;
    case 'non-utf8':
      out.out(f.base64 !== undefined ? bytes('') : Buffer.from([0x45, 0x72, 0x72, 0x3a, 0x20, 0xff, 0xfe, 0xc3, 0x28, 0x0a]));
      return f.status;
    case 'large': {
      // The real answer, padded with an ignored key to the requested size: readable only whole.
      const size = f.size ?? LARGE_DEFAULT;
      const base = JSON.stringify(result);
      const frame = base.length > 2 ? ',"padding":""' : '"padding":""';
      const fill = Math.max(0, size - Buffer.byteLength(base) - frame.length - 1);
      out.out(Buffer.concat([Buffer.from(base.slice(0, -1)), Buffer.from(frame.slice(0, -1)), Buffer.alloc(fill, 'x'), Buffer.from('"}\n')]));
      return f.status;
    }
    case 'stderr-noise':
      out.err(f.text ?? 'warning: the local service is slow today\n');
      out.json(result);
      return f.status;
    default:
      throw new Failure(`The service asked for an unknown fault "${f.mode}".`, 1);
  }
}

// ---- connect ------------------------------------------------------------------------------------

function takeFlags(args, spec) {
  // spec: flag -> 'value' | 'bool'
  const out = {};
  const positional = [];
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (a.startsWith('--')) {
      const kind = spec[a];
      if (!kind) throw new Failure(`Unknown option ${a}.`, 2);
      if (kind === 'bool') out[a] = true;
      else {
        if (args[i + 1] === undefined) throw new Failure(`${a} needs a value.`, 2);
        out[a] = args[++i];
      }
    } else positional.push(a);
  }
  return { flags: out, positional };
}

function writeAtomic(file, text, mode) {
  const tmp = path.join(path.dirname(file), `.${path.basename(file)}.${crypto.randomBytes(6).toString('hex')}`);
  fs.writeFileSync(tmp, text, { mode, flag: 'wx' });
  fs.chmodSync(tmp, mode);
  fs.renameSync(tmp, file);
}

async function connect(args, env, out) {
  const { flags, positional } = takeFlags(args, { '--home': 'value', '--config-home': 'value', '--url': 'value', '--provider': 'value' });
  if (positional.length) throw new Failure(`Unexpected argument "${positional[0]}".`, 2);
  if (flags['--home'] && flags['--config-home']) throw new Failure('Give --home or --config-home, not both.', 2);
  const provider = flags['--provider'] ?? 'x';
  if (!PROVIDERS.includes(provider)) throw new Failure(`Unsupported provider "${provider}".`, 2);
  const urlText = flags['--url'] ?? env.INBOX_URL;
  if (!urlText) throw new Failure('Give the service with --url or INBOX_URL.', 2);
  const origin = serviceOrigin(urlText, '--url');
  let configHome;
  if (flags['--config-home']) configHome = path.resolve(flags['--config-home']);
  else if (flags['--home']) configHome = path.join(path.resolve(flags['--home']), '.config');
  else configHome = path.dirname(path.dirname(defaultConfigDir(env)));

  const session = await request(`${origin}/dev/connect`, { method: 'POST', body: { provider } });
  const tavrinDir = path.join(configHome, 'tavrin');
  const cliDir = path.join(tavrinDir, 'cli');
  fs.mkdirSync(cliDir, { recursive: true, mode: 0o700 });
  fs.chmodSync(cliDir, 0o700);
  writeAtomic(path.join(cliDir, CREDENTIALS), `${JSON.stringify({ origin: session.origin, provider, token: session.token }, null, 2)}\n`, 0o600);
  const notch = {
    node: process.execPath,
    cli: fileURLToPath(import.meta.url),
    origin: session.origin,
    config: cliDir,
    provider,
  };
  const notchFile = path.join(tavrinDir, 'notch.json');
  writeAtomic(notchFile, `${JSON.stringify(notch, null, 2)}\n`, 0o644);
  out.json({ notch: notchFile, config: cliDir, origin: session.origin, provider });
  return 0;
}

// ---- dev controls -------------------------------------------------------------------------------

const int = (flag, v) => {
  const n = Number(v);
  if (!Number.isInteger(n)) throw new Failure(`${flag} takes an integer.`, 2);
  return n;
};

// --attach FILE: the file as a message attachment (HTML files become viewable visualizations).
function attachment(flag, file) {
  let data;
  try {
    data = fs.readFileSync(file);
  } catch (err) {
    throw new Failure(`${flag}: ${err.message}`, 2);
  }
  const type = /\.html?$/i.test(file) ? 'text/html' : 'application/octet-stream';
  return [{ name: path.basename(file), type, data: data.toString('base64') }];
}

const DEV = {
  state: { method: 'GET', route: '/state', flags: {} },
  inject: {
    method: 'POST', route: '/messages',
    flags: {
      '--scope': 'scope', '--scope-name': 'scopeName', '--kind': 'kind', '--sender': 'sender', '--sender-id': 'senderId',
      '--subject': 'subject', '--body': 'body', '--conversation-id': 'conversationId', '--reply-to': 'replyTo',
      '--category': 'category', '--id': 'id', '--message-id': 'messageId', '--attach': ['files', attachment],
      '--read': ['unread', false], '--own': ['own', true], '--reviews': ['reviews', true],
    },
  },
  fail: { method: 'POST', route: '/faults', fixed: { mode: 'exit' }, flags: { '--command': 'command', '--status': ['status', int], '--message': 'text', '--count': ['count', int] } },
  hang: { method: 'POST', route: '/faults', fixed: { mode: 'hang' }, flags: { '--command': 'command', '--text': 'text', '--count': ['count', int] } },
  garbage: {
    method: 'POST', route: '/faults',
    flags: { '--kind': 'mode', '--command': 'command', '--status': ['status', int], '--size': ['size', int], '--text': 'text', '--count': ['count', int] },
  },
  print: {
    method: 'POST', route: '/faults', fixed: { mode: 'print' },
    flags: { '--text': 'text', '--base64': 'base64', '--status': ['status', int], '--command': 'command', '--count': ['count', int] },
  },
  'clear-faults': { method: 'DELETE', route: '/faults', flags: {} },
  review: { method: 'POST', route: '/review', flags: { '--id': 'id', '--all': ['all', true] } },
  'remove-scope': { method: 'DELETE', route: (p) => `/scopes/${encodeURIComponent(p[0] ?? '')}`, positional: 1, flags: {} },
  account: { method: 'POST', route: '/account', flags: { '--id': 'id', '--name': 'name', '--provider': 'provider' } },
  subscriptions: { method: 'POST', route: '/settings', flags: { '--count': ['subscriptionCount', int] } },
  settings: {
    method: 'POST', route: '/settings',
    flags: { '--subscription-count': ['subscriptionCount', int], '--ticket-lifetime-ms': ['ticketLifetimeMs', int], '--latest-tool-version': 'latestToolVersion' },
  },
  'socket-send': { method: 'POST', route: '/sockets/send', flags: { '--text': 'text', '--base64': 'base64', '--hint': ['hint', 'json'], '--index': ['index', int] } },
  'socket-close': { method: 'POST', route: '/sockets/close', flags: { '--code': ['code', int], '--reason': 'reason', '--index': ['index', int], '--abrupt': ['abrupt', true] } },
  calls: { method: 'GET', route: '/calls', query: { '--command': 'command' }, flags: {} },
  'clear-calls': { method: 'DELETE', route: '/calls', flags: {} },
  reset: { method: 'POST', route: '/reset', flags: {} },
};

async function dev(args, env, out) {
  const [name, ...rest] = args;
  const spec = DEV[name];
  if (!spec) throw new Failure(`Unknown dev control "${name ?? ''}". One of: ${Object.keys(DEV).join(', ')}.`, 2);
  const body = { ...(spec.fixed ?? {}) };
  const query = new URLSearchParams();
  const positional = [];
  let urlText = env.INBOX_URL;
  for (let i = 0; i < rest.length; i++) {
    const a = rest[i];
    if (a === '--url') {
      urlText = rest[++i];
      continue;
    }
    if (spec.query?.[a]) {
      query.set(spec.query[a], rest[++i] ?? '');
      continue;
    }
    const f = spec.flags[a];
    if (f === undefined) {
      if (a.startsWith('--')) throw new Failure(`Unknown option ${a} for dev ${name}.`, 2);
      positional.push(a);
      continue;
    }
    if (Array.isArray(f) && typeof f[1] === 'boolean') {
      body[f[0]] = f[1];
      continue;
    }
    const v = rest[++i];
    if (v === undefined) throw new Failure(`${a} needs a value.`, 2);
    if (Array.isArray(f)) {
      if (f[1] === 'json') {
        try {
          body[f[0]] = JSON.parse(v);
        } catch {
          throw new Failure(`${a} takes JSON.`, 2);
        }
      } else body[f[0]] = f[1](a, v);
    } else body[f] = v;
  }
  if (positional.length !== (spec.positional ?? 0)) throw new Failure(`dev ${name}: unexpected arguments.`, 2);
  if (!urlText) {
    try {
      urlText = readCredentials(env.INBOX_CONFIG_DIR || defaultConfigDir(env)).origin;
    } catch {
      throw new Failure('Give the service with --url or INBOX_URL (or run connect first).', 2);
    }
  }
  const origin = serviceOrigin(urlText, 'The service URL');
  const route = typeof spec.route === 'function' ? spec.route(positional) : spec.route;
  const qs = query.toString();
  const answer = await request(`${origin}/dev${route}${qs ? `?${qs}` : ''}`, {
    method: spec.method,
    body: spec.method === 'POST' ? body : undefined,
  });
  out.json(answer);
  return 0;
}

// ---- entry ----------------------------------------------------------------------------------------

export async function run(argv, env, out) {
  const [group, ...rest] = argv;
  try {
    if (group === 'desktop') return await desktop(rest, env, out);
    if (group === 'connect') return await connect(rest, env, out);
    if (group === 'dev') return await dev(rest, env, out);
    throw new Failure('usage: cli.mjs desktop <command> --provider x|google [flags] | connect [...] | dev <control> [...]', 2);
  } catch (err) {
    if (!(err instanceof Failure)) throw err;
    out.err(`${err.message}\n`);
    return err.status;
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === fs.realpathSync(process.argv[1])) {
  const out = {
    out: (data) => process.stdout.write(data),
    err: (data) => process.stderr.write(data),
    json: (value) => process.stdout.write(`${JSON.stringify(value)}\n`),
  };
  const code = await run(process.argv.slice(2), process.env, out);
  if (code !== null) process.exitCode = code;
}
