#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0
// Local stand-in of the hosted Tavrin service: desktop commands for the command-line tool, sync
// sockets, and dev controls that let tests and people drive every path. Loopback only.
//
//   node service/server.mjs [--port N] [--watch-stdin] [--verbose]
//
// On start it prints one JSON line on stdout: {"url":"http://127.0.0.1:PORT","port":PORT,"pid":PID}.
// With --watch-stdin it exits when its standard input ends (so a crashed test leaves nothing behind).

import http from 'node:http';
import crypto from 'node:crypto';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import { WebSocketServer } from 'ws';
import { ServiceState, ServiceError, PROVIDERS } from './state.mjs';

export const SYNC_PROTOCOL = 'tavrin.sync.v1';
export const TICKET_PREFIX = 'ticket.';
const HOST = '127.0.0.1';
const BODY_LIMIT = 1 << 20;
const CALL_LOG_LIMIT = 500;
const FAULT_MODES = ['exit', 'hang', 'print', 'non-json', 'non-utf8', 'large', 'stderr-noise'];
const COMMANDS = ['snapshot', 'read', 'focus', 'unfocus', 'reply', 'subscriptions'];

async function loadAgent() {
  // The agent endpoints (MCP, credential renewal) live in their own module when it is present.
  const file = new URL('./agent.mjs', import.meta.url);
  if (!fs.existsSync(fileURLToPath(file))) return null;
  return import(file.href);
}

export async function startServer({ port = 0, log = () => {}, now, account } = {}) {
  const agent = await loadAgent();
  const token = crypto.randomBytes(24).toString('base64url');
  const defaults = { subscriptionCount: 1, ticketLifetimeMs: 5 * 60_000, latestToolVersion: '0.2.0' };
  const settings = { ...defaults };
  const faults = [];
  const calls = [];
  const tickets = new Map(); // ticket -> {path, expiresAt}
  const sockets = new Set();
  let config = null;
  let state = null;
  let ctx = null;

  const wss = new WebSocketServer({
    noServer: true,
    maxPayload: 64 * 1024,
    handleProtocols: () => SYNC_PROTOCOL,
  });

  const server = http.createServer((req, res) => {
    handle(req, res).catch((err) => {
      log(`error: ${err.stack ?? err}`);
      if (!res.headersSent) send(res, 500, { error: { message: 'Internal error of the local service.' } });
      else res.destroy();
    });
  });

  async function handle(req, res) {
    if (agent && (await agent.handleAgentRequest(req, res, ctx))) return;
    if (!hostIsLocal(req.headers.host, config.port)) return send(res, 403, { error: { message: 'Host not allowed.' } });
    const url = new URL(req.url, config.origin);
    const path = url.pathname;
    try {
      if (path === '/desktop/v1/latest-version' && req.method === 'GET') {
        return send(res, 200, { version: settings.latestToolVersion });
      }
      const desk = /^\/desktop\/v1\/([a-z]+)$/.exec(path);
      if (desk && req.method === 'POST') return await desktop(desk[1], req, res);
      if (path.startsWith('/dev/')) return await dev(path.slice(4), req, res, url);
      if (path === '/' && req.method === 'GET') {
        return send(res, 200, { service: 'tavrin-local', origin: config.origin, revision: state.revision });
      }
      return send(res, 404, { error: { message: `No route ${req.method} ${path}.` } });
    } catch (err) {
      if (err instanceof ServiceError) {
        return send(res, err.httpStatus, { error: { message: err.message, exitStatus: err.exitStatus } });
      }
      throw err;
    }
  }

  // ---- desktop commands (what the command-line tool calls) ------------------------------------

  async function desktop(command, req, res) {
    if (!COMMANDS.includes(command)) throw new ServiceError(`Unknown command "${command}".`, 2, 404);
    if (!bearerMatches(req.headers.authorization, token)) {
      throw new ServiceError('Not signed in to this Tavrin service. Run connect again.', 3, 401);
    }
    const params = await readJson(req);
    if (!PROVIDERS.includes(params.provider)) throw new ServiceError(`Unsupported provider "${params.provider}".`, 2);
    calls.push({ command, at: Date.now(), ...(params.invocation ?? {}) });
    if (calls.length > CALL_LOG_LIMIT) calls.splice(0, calls.length - CALL_LOG_LIMIT);

    const fault = takeFault(command);
    if (fault && !['large', 'stderr-noise'].includes(fault.mode)) return send(res, 200, { fault });
    let result;
    switch (command) {
      case 'snapshot':
        result = state.snapshot();
        break;
      case 'read':
      case 'focus':
      case 'unfocus':
        result = state.mutate(command, params.message);
        break;
      case 'reply':
        result = state.reply(params);
        break;
      case 'subscriptions':
        result = subscriptions();
        break;
    }
    return send(res, 200, fault ? { result, fault } : { result });
  }

  function subscriptions() {
    const expiresAt = Date.now() + settings.ticketLifetimeMs;
    const list = [];
    for (let i = 0; i < settings.subscriptionCount; i++) {
      const ticket = crypto.randomBytes(18).toString('base64url');
      const path = `/sync/v1/${i}`;
      tickets.set(ticket, { path, expiresAt });
      list.push({ url: `ws://${HOST}:${config.port}${path}`, ticket, expiresAt });
    }
    return { subscriptions: list };
  }

  function takeFault(command) {
    const i = faults.findIndex((f) => f.command === undefined || f.command === command);
    if (i < 0) return null;
    const f = faults[i];
    f.remaining -= 1;
    if (f.remaining <= 0) faults.splice(i, 1);
    const out = { ...f };
    delete out.remaining;
    return out;
  }

  // ---- dev controls ---------------------------------------------------------------------------

  async function dev(route, req, res, url) {
    const m = req.method;
    const body = m === 'POST' ? await readJson(req) : {};
    if (route === '/state' && m === 'GET') {
      return send(res, 200, {
        revision: state.revision,
        snapshot: state.snapshot(),
        quarantined: state.quarantined(),
        faults,
        settings,
        openSockets: openSockets().length,
      });
    }
    if (route === '/connect' && m === 'POST') {
      const provider = body.provider ?? state.account.provider;
      if (!PROVIDERS.includes(provider)) throw new ServiceError(`Unsupported provider "${provider}".`, 2);
      return send(res, 200, { origin: config.origin, provider, token });
    }
    if (route === '/messages' && m === 'POST') return send(res, 200, { message: state.inject(body) });
    if (route === '/messages/bulk' && m === 'POST') return send(res, 200, { added: state.injectMany(body.messages) });
    if (route === '/faults' && m === 'POST') return send(res, 200, { fault: addFault(body) });
    if (route === '/faults' && m === 'DELETE') {
      faults.length = 0;
      return send(res, 200, { faults });
    }
    if (route === '/review' && m === 'POST') return send(res, 200, { released: state.releaseReview(body) });
    if (route.startsWith('/scopes/') && m === 'DELETE') {
      state.removeScope(decodeURIComponent(route.slice('/scopes/'.length)));
      return send(res, 200, { scopes: state.snapshot().scopes });
    }
    if (route === '/account' && m === 'POST') return send(res, 200, { account: state.switchAccount(body) });
    if (route === '/reset' && m === 'POST') {
      faults.length = 0;
      calls.length = 0;
      Object.assign(settings, defaults);
      state.reset();
      return send(res, 200, { revision: state.revision });
    }
    if (route === '/settings' && m === 'POST') return send(res, 200, { settings: changeSettings(body) });
    if (route === '/calls' && m === 'GET') {
      const command = url.searchParams.get('command');
      return send(res, 200, { calls: command ? calls.filter((c) => c.command === command) : calls });
    }
    if (route === '/calls' && m === 'DELETE') {
      calls.length = 0;
      return send(res, 200, { calls });
    }
    if (route === '/sockets/send' && m === 'POST') return send(res, 200, { sent: socketSend(body) });
    if (route === '/sockets/close' && m === 'POST') return send(res, 200, { closed: socketClose(body) });
    throw new ServiceError(`No dev route ${m} ${route}.`, 2, 404);
  }

  function addFault(body) {
    const mode = body.mode;
    if (!FAULT_MODES.includes(mode)) throw new ServiceError(`Fault mode must be one of ${FAULT_MODES.join(', ')}.`, 2);
    if (body.command !== undefined && !COMMANDS.includes(body.command)) {
      throw new ServiceError(`Unknown command "${body.command}".`, 2);
    }
    const status = body.status ?? (mode === 'exit' || mode === 'non-utf8' ? 1 : 0);
    if (!Number.isInteger(status) || status < 0 || status > 255) throw new ServiceError('status must be 0..255.', 2);
    const count = body.count ?? 1;
    if (!Number.isInteger(count) || count < 1) throw new ServiceError('count must be a positive integer.', 2);
    const f = { mode, status, remaining: count };
    if (body.command !== undefined) f.command = body.command;
    if (body.text !== undefined) f.text = String(body.text);
    if (body.base64 !== undefined) f.base64 = String(body.base64);
    if (body.size !== undefined) {
      if (!Number.isInteger(body.size) || body.size < 0 || body.size > 512 * 1024 * 1024) {
        throw new ServiceError('size must be 0..512 MiB.', 2);
      }
      f.size = body.size;
    }
    faults.push(f);
    return f;
  }

  function changeSettings(body) {
    if (body.subscriptionCount !== undefined) {
      if (!Number.isInteger(body.subscriptionCount) || body.subscriptionCount < 0 || body.subscriptionCount > 1000) {
        throw new ServiceError('subscriptionCount must be 0..1000.', 2);
      }
      settings.subscriptionCount = body.subscriptionCount;
    }
    if (body.ticketLifetimeMs !== undefined) {
      if (!Number.isInteger(body.ticketLifetimeMs)) throw new ServiceError('ticketLifetimeMs must be an integer.', 2);
      settings.ticketLifetimeMs = body.ticketLifetimeMs;
    }
    if (body.latestToolVersion !== undefined) settings.latestToolVersion = String(body.latestToolVersion);
    return settings;
  }

  function openSockets(index) {
    const list = [...sockets].filter((ws) => ws.readyState === ws.OPEN);
    return index === undefined ? list : list.filter((_, i) => i === index);
  }

  function socketSend({ text, base64, hint, index }) {
    let payload;
    if (hint !== undefined) payload = JSON.stringify(hint);
    else if (text !== undefined) payload = String(text);
    else if (base64 !== undefined) payload = Buffer.from(String(base64), 'base64');
    else payload = JSON.stringify({ type: 'stateChange', version: 1 });
    const targets = openSockets(index);
    for (const ws of targets) ws.send(payload, { binary: Buffer.isBuffer(payload) });
    return targets.length;
  }

  function socketClose({ code = 1000, reason = '', index, abrupt = false }) {
    const targets = openSockets(index);
    for (const ws of targets) {
      if (abrupt) ws.terminate();
      else ws.close(code, reason);
    }
    return targets.length;
  }

  // ---- sync sockets ---------------------------------------------------------------------------

  server.on('upgrade', (req, socket, head) => {
    const refuse = (status, text) => {
      socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    };
    if (!hostIsLocal(req.headers.host, config.port)) return refuse(403, 'Forbidden');
    const path = new URL(req.url, config.origin).pathname;
    if (!/^\/sync\/v1\/\d+$/.test(path)) return refuse(404, 'Not Found');
    const offered = String(req.headers['sec-websocket-protocol'] ?? '')
      .split(',')
      .map((p) => p.trim())
      .filter((p) => p !== '');
    // The client offers exactly the sync protocol and then its ticket, in that order.
    if (offered.length !== 2 || offered[0] !== SYNC_PROTOCOL || !offered[1].startsWith(TICKET_PREFIX)) {
      return refuse(400, 'Bad Request');
    }
    const ticket = offered[1].slice(TICKET_PREFIX.length);
    const entry = tickets.get(ticket);
    if (entry) tickets.delete(ticket); // one use, whatever the outcome
    if (!entry || entry.path !== path || entry.expiresAt < Date.now()) return refuse(401, 'Unauthorized');
    wss.handleUpgrade(req, socket, head, (ws) => {
      sockets.add(ws);
      ws.on('close', () => sockets.delete(ws));
      ws.on('error', () => sockets.delete(ws));
    });
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => {
      server.off('error', reject);
      resolve();
    });
  });
  const bound = server.address().port;
  config = { origin: `http://${HOST}:${bound}`, host: HOST, port: bound };
  state = new ServiceState({ origin: config.origin, now, account });
  ctx = { state, config };

  const hint = JSON.stringify({ type: 'stateChange', version: 1 });
  state.on('change', () => {
    for (const ws of sockets) if (ws.readyState === ws.OPEN) ws.send(hint);
    // Tickets handed out before a change stay valid; expired ones are dropped here.
    const t = Date.now();
    for (const [k, v] of tickets) if (v.expiresAt < t) tickets.delete(k);
  });

  async function close() {
    for (const ws of sockets) ws.close(1001);
    wss.close();
    await new Promise((resolve) => {
      server.close(() => resolve());
      server.closeAllConnections();
    });
  }

  return { url: config.origin, port: bound, state, config, close };
}

// ---- helpers ------------------------------------------------------------------------------------

function hostIsLocal(host, port) {
  return host === `${HOST}:${port}` || host === `localhost:${port}`;
}

function bearerMatches(header, token) {
  const m = /^Bearer (.+)$/.exec(header ?? '');
  if (!m) return false;
  const a = Buffer.from(m[1]);
  const b = Buffer.from(token);
  return a.length === b.length && crypto.timingSafeEqual(a, b);
}

function readJson(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > BODY_LIMIT) {
        reject(new ServiceError('Request body too large.', 2, 413));
        req.destroy();
      } else chunks.push(c);
    });
    req.on('end', () => {
      if (size === 0) return resolve({});
      try {
        const v = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        if (v === null || typeof v !== 'object' || Array.isArray(v)) throw new Error('not an object');
        resolve(v);
      } catch {
        reject(new ServiceError('Request body is not a JSON object.', 2));
      }
    });
    req.on('error', reject);
  });
}

function send(res, status, value) {
  const body = JSON.stringify(value);
  res.writeHead(status, { 'content-type': 'application/json; charset=utf-8', 'content-length': Buffer.byteLength(body) });
  res.end(body);
}

// ---- command line -------------------------------------------------------------------------------

async function main(argv) {
  let port = 0;
  let watchStdin = false;
  let verbose = false;
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--port') {
      port = Number(argv[++i]);
      if (!Number.isInteger(port) || port < 0 || port > 65535) {
        process.stderr.write('server: --port takes a number from 0 to 65535\n');
        return 2;
      }
    } else if (a === '--watch-stdin') watchStdin = true;
    else if (a === '--verbose') verbose = true;
    else {
      process.stderr.write(`server: unknown argument ${a}\nusage: node service/server.mjs [--port N] [--watch-stdin] [--verbose]\n`);
      return 2;
    }
  }
  let svc;
  try {
    svc = await startServer({ port, log: verbose ? (t) => process.stderr.write(`${t}\n`) : () => {} });
  } catch (err) {
    process.stderr.write(`server: could not listen on ${HOST}:${port}: ${err.message}\n`);
    return 1;
  }
  process.stdout.write(`${JSON.stringify({ url: svc.url, port: svc.port, pid: process.pid })}\n`);
  const stop = async () => {
    await svc.close();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  if (watchStdin) {
    process.stdin.on('end', stop);
    process.stdin.on('error', stop);
    process.stdin.resume();
  }
  return null;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === fs.realpathSync(process.argv[1])) {
  const code = await main(process.argv.slice(2));
  if (code !== null) process.exitCode = code;
}
