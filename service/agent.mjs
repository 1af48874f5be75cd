#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0
// Agent endpoints of the local Tavrin service: what mcp-bridge talks to.
//
//   POST /mcp                          MCP over stateless Streamable HTTP (JSON answers), bearer access token
//   POST /agent-connections/refresh    a new short-lived access token for a refresh token
//   POST /dev/agent-connections        creates an agent connection and returns its credential (dev control)
//   POST /dev/agent-connections/revoke refuses a connection's refresh and access tokens from now on
//
// The MCP tools let an agent list and read the messages the user focused in the notch, and
// nothing else: focusing is what the agent sees.
//
// As a command, it creates an agent connection at a running service and hands its credential to
// `mcp-bridge store` on standard input (never on a command line or in a file):
//
//   node service/agent.mjs connect --url http://127.0.0.1:PORT --bridge build/debug/bin/mcp-bridge
//        [--id UUID] [--access-ttl-ms N]
//
// It prints one JSON line with the connection id and the stdio server entry for an agent host.

import crypto from 'node:crypto';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';
import { z } from 'zod';

export const DEFAULT_ACCESS_TTL_MS = 60 * 60_000;
const BODY_LIMIT = 64 * 1024;
const PREVIEW_LENGTH = 160;

// One registry of agent connections per running service (keyed by its store).
const registries = new WeakMap();

function registryFor(ctx) {
  let r = registries.get(ctx.state);
  if (!r) {
    r = { connections: new Map(), accessTokens: new Map(), refreshTokens: new Map() };
    registries.set(ctx.state, r);
  }
  return r;
}

function newToken() {
  return crypto.randomBytes(32).toString('base64url');
}

function issueAccess(registry, connection, now) {
  const token = newToken();
  const accessExpiresAt = now + connection.accessTtlMs;
  registry.accessTokens.set(token, { connectionId: connection.id, expiresAt: accessExpiresAt });
  // Expired tokens are dropped whenever a new one is issued, so the map stays small.
  for (const [t, a] of registry.accessTokens) if (a.expiresAt <= now) registry.accessTokens.delete(t);
  return { token, accessExpiresAt };
}

// Creates a connection; returns {id, credential} where credential is the renewable record the
// bridge stores.
export function createAgentConnection(ctx, { id, accessTtlMs = DEFAULT_ACCESS_TTL_MS } = {}) {
  const registry = registryFor(ctx);
  const connectionId = id ?? crypto.randomUUID();
  if (!/^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$/.test(connectionId)) {
    throw new AgentError(400, 'The connection id must be a UUID.');
  }
  if (registry.connections.has(connectionId)) throw new AgentError(409, 'That agent connection exists already.');
  if (!Number.isInteger(accessTtlMs) || accessTtlMs < 1) throw new AgentError(400, 'accessTtlMs must be a positive integer.');
  const connection = { id: connectionId, accessTtlMs, refreshToken: newToken(), revoked: false, refreshes: 0 };
  registry.connections.set(connectionId, connection);
  registry.refreshTokens.set(connection.refreshToken, connection);
  const access = issueAccess(registry, connection, ctx.state.now());
  return {
    id: connectionId,
    credential: { ...access, refreshToken: connection.refreshToken, origin: ctx.config.origin },
  };
}

class AgentError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function hostIsLocal(host, port) {
  return host === `127.0.0.1:${port}` || host === `localhost:${port}`;
}

function bearer(req) {
  const m = /^Bearer ([A-Za-z0-9._~-]{1,2048})$/.exec(req.headers.authorization ?? '');
  return m ? m[1] : null;
}

function sendJson(res, status, value, headers = {}) {
  const body = JSON.stringify(value);
  res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body), ...headers });
  res.end(body);
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > BODY_LIMIT) {
        reject(new AgentError(413, 'Request body too large.'));
        req.destroy();
      } else {
        chunks.push(c);
      }
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

async function readJsonObject(req) {
  const text = await readBody(req);
  if (text.trim() === '') return {};
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    throw new AgentError(400, 'The body is not JSON.');
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) throw new AgentError(400, 'The body must be a JSON object.');
  return value;
}

function summary(message) {
  const body = message.body ?? '';
  return {
    id: message.id,
    sender: message.sender,
    subject: message.subject ?? null,
    scopeId: message.scopeId,
    kind: message.kind,
    createdAt: message.createdAt,
    focusIndex: message.focusIndex,
    preview: body.length > PREVIEW_LENGTH ? `${body.slice(0, PREVIEW_LENGTH)}…` : body,
  };
}

function textResult(value) {
  return { content: [{ type: 'text', text: JSON.stringify(value) }], structuredContent: value };
}

function mcpServerFor(ctx) {
  const server = new McpServer({ name: 'tavrin-local', version: '0.1.0' });
  server.registerTool(
    'list_focused_messages',
    {
      description: 'Lists the messages the user focused in Tavrin, most recently focused first.',
      inputSchema: {},
    },
    async () => textResult({ messages: ctx.state.focusedMessages().map(summary) }),
  );
  server.registerTool(
    'read_focused_message',
    {
      description: 'Reads one focused message in full: sender, subject, body, scope and conversation.',
      inputSchema: { id: z.string().min(1).describe('The id from list_focused_messages') },
    },
    async ({ id }) => {
      // Only what the user focused is visible to the agent, whatever id it asks for.
      const focused = ctx.state.focusedMessages().find((m) => m.id === id);
      if (!focused) return { content: [{ type: 'text', text: 'No focused message has that id.' }], isError: true };
      const { files, ...message } = focused;
      const scope = ctx.state.scopeById(message.scopeId);
      const attachments = (files ?? []).map((f) => ({ name: f.name, type: f.type }));
      return textResult({ message: { ...message, scopeName: scope?.name ?? null, attachments } });
    },
  );
  return server;
}

async function handleMcp(req, res, ctx) {
  if (req.method !== 'POST') {
    // Stateless: no server-initiated stream (GET) and no session to end (DELETE).
    return sendJson(res, 405, { jsonrpc: '2.0', error: { code: -32000, message: 'Method not allowed.' }, id: null }, { Allow: 'POST' });
  }
  const token = bearer(req);
  const now = ctx.state.now();
  const registry = registryFor(ctx);
  const access = token ? registry.accessTokens.get(token) : undefined;
  const connection = access ? registry.connections.get(access.connectionId) : undefined;
  if (!access || access.expiresAt <= now || !connection || connection.revoked) {
    return sendJson(
      res,
      401,
      { jsonrpc: '2.0', error: { code: -32001, message: 'Invalid or expired access token.' }, id: null },
      { 'WWW-Authenticate': 'Bearer error="invalid_token"' },
    );
  }
  // A new server and transport per request: the stateless transport cannot be reused.
  const server = mcpServerFor(ctx);
  const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: true });
  res.on('close', () => {
    transport.close().catch(() => {});
    server.close().catch(() => {});
  });
  await server.connect(transport);
  await transport.handleRequest(req, res);
}

async function handleRefresh(req, res, ctx) {
  if (req.method !== 'POST') return sendJson(res, 405, { error: { message: 'Method not allowed.' } }, { Allow: 'POST' });
  await readBody(req);
  const registry = registryFor(ctx);
  const token = bearer(req);
  const connection = token ? registry.refreshTokens.get(token) : undefined;
  if (!connection || connection.revoked) {
    return sendJson(res, 401, { error: { message: 'Unknown or revoked refresh token.' } }, { 'WWW-Authenticate': 'Bearer error="invalid_token"' });
  }
  connection.refreshes += 1;
  return sendJson(res, 200, issueAccess(registry, connection, ctx.state.now()));
}

async function handleDev(route, req, res, ctx) {
  if (req.method !== 'POST') return sendJson(res, 405, { error: { message: 'Method not allowed.' } }, { Allow: 'POST' });
  const body = await readJsonObject(req);
  if (route === '') return sendJson(res, 200, createAgentConnection(ctx, { id: body.id, accessTtlMs: body.accessTtlMs }));
  if (route === '/revoke') {
    const connection = registryFor(ctx).connections.get(body.id);
    if (!connection) throw new AgentError(404, 'No such agent connection.');
    connection.revoked = true;
    return sendJson(res, 200, { id: connection.id, revoked: true });
  }
  if (route === '/stats') {
    const connection = registryFor(ctx).connections.get(body.id);
    if (!connection) throw new AgentError(404, 'No such agent connection.');
    return sendJson(res, 200, { id: connection.id, refreshes: connection.refreshes, revoked: connection.revoked });
  }
  throw new AgentError(404, 'No such agent route.');
}

// Called by the service for every HTTP request before its own routes; true when answered here.
export async function handleAgentRequest(req, res, ctx) {
  const url = new URL(req.url, ctx.config.origin);
  const p = url.pathname;
  const dev = p === '/dev/agent-connections' || p.startsWith('/dev/agent-connections/');
  if (p !== '/mcp' && p !== '/agent-connections/refresh' && !dev) return false;
  if (!hostIsLocal(req.headers.host, ctx.config.port)) {
    sendJson(res, 403, { error: { message: 'Host not allowed.' } });
    return true;
  }
  try {
    if (p === '/mcp') await handleMcp(req, res, ctx);
    else if (p === '/agent-connections/refresh') await handleRefresh(req, res, ctx);
    else await handleDev(p.slice('/dev/agent-connections'.length), req, res, ctx);
  } catch (err) {
    if (!(err instanceof AgentError)) throw err;
    if (!res.headersSent) sendJson(res, err.status, { error: { message: err.message } });
  }
  return true;
}

// ---- command line --------------------------------------------------------------------------------

function parseArgs(argv) {
  const [command, ...rest] = argv;
  const options = {};
  for (let i = 0; i < rest.length; i += 2) {
    const key = rest[i];
    const value = rest[i + 1];
    if (!['--url', '--bridge', '--id', '--access-ttl-ms'].includes(key) || value === undefined) return null;
    options[key.slice(2)] = value;
  }
  if (command !== 'connect' || !options.bridge) return null;
  return options;
}

export async function connectCommand(argv, { env = process.env } = {}) {
  const options = parseArgs(argv);
  if (!options) {
    return { status: 2, stderr: 'usage: agent.mjs connect --url URL --bridge PATH [--id UUID] [--access-ttl-ms N]\n' };
  }
  const origin = options.url ?? env.INBOX_URL;
  if (!origin) return { status: 2, stderr: 'agent.mjs: give --url or set INBOX_URL.\n' };
  const request = { id: options.id };
  if (options['access-ttl-ms'] !== undefined) request.accessTtlMs = Number(options['access-ttl-ms']);
  let created;
  try {
    const response = await fetch(new URL('/dev/agent-connections', origin), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(request),
      redirect: 'error',
    });
    const body = await response.json();
    if (!response.ok) return { status: 1, stderr: `agent.mjs: ${body?.error?.message ?? `HTTP ${response.status}`}\n` };
    created = body;
  } catch (err) {
    return { status: 1, stderr: `agent.mjs: the service at ${origin} could not be reached (${err.message}).\n` };
  }
  const bridge = path.resolve(options.bridge);
  const stored = await new Promise((resolve) => {
    const child = spawn(bridge, ['store', created.id], { stdio: ['pipe', 'ignore', 'pipe'], env });
    let stderr = '';
    child.stderr.on('data', (c) => (stderr += c));
    child.on('error', (err) => resolve({ status: 1, stderr: err.message }));
    child.on('close', (status) => resolve({ status, stderr }));
    child.stdin.end(JSON.stringify(created.credential));
  });
  if (stored.status !== 0) {
    return { status: 1, stderr: `agent.mjs: mcp-bridge store failed (${stored.status}): ${stored.stderr.trim()}\n` };
  }
  const entry = { id: created.id, origin, command: bridge, args: ['serve', created.id] };
  return { status: 0, stdout: `${JSON.stringify(entry)}\n` };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const result = await connectCommand(process.argv.slice(2));
  if (result.stdout) process.stdout.write(result.stdout);
  if (result.stderr) process.stderr.write(result.stderr);
  process.exitCode = result.status;
}
