// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// mcp-bridge against a direct HTTP client (the floor) and against mcp-remote, in one run:
// 1,000 sequential tools/call round trips per client, against a minimal JSON-RPC server and
// against the local service's SDK server. Run through bench/bridge/run (it starts the private
// secret service this needs).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startService, runProcess } from '../../service/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const binDir = path.resolve(option('--bin', path.join(root, 'build', 'release', 'bin')));
const CALLS = Number(option('--calls', '1000'));
const BRIDGE = path.join(binDir, 'mcp-bridge');
const PROBE = path.join(binDir, 'bridge-bench-store-read');
const MCP_REMOTE = path.join(root, 'service', 'node_modules', 'mcp-remote', 'dist', 'proxy.js');
const AGENT = path.join(root, 'service', 'agent.mjs');
const VAULT_SERVICE = option('--vault-service', 'app.tavrin.mcp-connection');

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (ns) => Number(ns) / 1e6;

function peakRssKiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmHWM:\s+(\d+)/.exec(status)[1]);
}

// A JSON-RPC client over a child's stdio: one line out, the matching line back.
class StdioPeer {
  constructor(command, argv, env) {
    this.started = process.hrtime.bigint();
    this.child = spawn(command, argv, { stdio: ['pipe', 'pipe', 'pipe'], env });
    this.buffer = '';
    this.waiting = new Map();
    this.stderr = '';
    this.child.stderr.on('data', (c) => (this.stderr += c));
    this.child.stdout.on('data', (chunk) => {
      this.buffer += chunk;
      let nl;
      while ((nl = this.buffer.indexOf('\n')) >= 0) {
        const line = this.buffer.slice(0, nl);
        this.buffer = this.buffer.slice(nl + 1);
        let message;
        try {
          message = JSON.parse(line);
        } catch {
          continue;
        }
        const w = this.waiting.get(message.id);
        if (w) {
          this.waiting.delete(message.id);
          w(message);
        }
      }
    });
  }
  request(id, method, params = {}) {
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.child.stdin.write(`${JSON.stringify({ jsonrpc: '2.0', id, method, params })}\n`);
    });
  }
  notify(method) {
    this.child.stdin.write(`${JSON.stringify({ jsonrpc: '2.0', method })}\n`);
  }
  async close() {
    const gone = new Promise((resolve) => this.child.once('exit', resolve));
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await gone;
    clearTimeout(timer);
  }
}

// The floor: the same frames POSTed straight to the endpoint over one kept-alive connection.
class DirectPeer {
  constructor(url, authorization) {
    this.url = new URL(url);
    this.agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    this.headers = { Authorization: authorization, 'Content-Type': 'application/json', Accept: 'application/json, text/event-stream' };
    this.protocolVersion = null;
  }
  post(frame) {
    return new Promise((resolve, reject) => {
      const headers = { ...this.headers, 'Content-Length': Buffer.byteLength(frame) };
      if (this.protocolVersion) headers['MCP-Protocol-Version'] = this.protocolVersion;
      const req = http.request(this.url, { method: 'POST', agent: this.agent, headers }, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve(chunks.length ? JSON.parse(Buffer.concat(chunks).toString('utf8')) : null));
      });
      req.on('error', reject);
      req.end(frame);
    });
  }
  async request(id, method, params = {}) {
    const answer = await this.post(JSON.stringify({ jsonrpc: '2.0', id, method, params }));
    if (method === 'initialize') this.protocolVersion = answer.result.protocolVersion;
    return answer;
  }
  notify(method) {
    return this.post(JSON.stringify({ jsonrpc: '2.0', method }));
  }
  close() {
    this.agent.destroy();
  }
}

const INIT = { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'bench', version: '1.0.0' } };

async function measure(peer, toolName) {
  const first = await peer.request(0, 'initialize', INIT);
  if (!first.result) throw new Error(`initialize failed: ${JSON.stringify(first)}`);
  const startup = peer.started ? ms(process.hrtime.bigint() - peer.started) : null;
  await peer.notify('notifications/initialized');
  const latencies = [];
  for (let i = 1; i <= CALLS; i++) {
    const t = process.hrtime.bigint();
    const answer = await peer.request(i, 'tools/call', { name: toolName, arguments: {} });
    latencies.push(ms(process.hrtime.bigint() - t));
    if (!answer.result) throw new Error(`call ${i} failed: ${JSON.stringify(answer)}`);
  }
  latencies.sort((a, b) => a - b);
  const rss = peer.child ? peakRssKiB(peer.child.pid) : null;
  return { median: quantile(latencies, 0.5), p99: quantile(latencies, 0.99), startup, rss };
}

async function run(label, { url, token, account, toolName }) {
  const authorization = `Bearer ${token}`;
  const results = {};
  // Warm the server up first (a JIT-compiled server is slow for its first few hundred calls), so
  // the three clients meet the same server.
  const warm = new DirectPeer(url, authorization);
  await warm.request(0, 'initialize', INIT);
  for (let i = 1; i <= 300; i++) await warm.request(i, 'tools/call', { name: toolName, arguments: {} });
  warm.close();
  const direct = new DirectPeer(url, authorization);
  results.direct = await measure(direct, toolName);
  direct.close();

  const bridge = new StdioPeer(BRIDGE, ['serve', account], process.env);
  results.bridge = await measure(bridge, toolName);
  await bridge.close();
  if (bridge.stderr) throw new Error(`mcp-bridge wrote on stderr: ${bridge.stderr}`);

  const remote = new StdioPeer(process.execPath, [MCP_REMOTE, url, '--transport', 'http-only', '--no-oauth', '--silent', '--header', `Authorization: ${authorization}`], {
    ...process.env,
    HOME: fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'bench-mcp-remote-')),
  });
  results.mcpRemote = await measure(remote, toolName);
  await remote.close();
  return { label, ...results };
}

// One secret-store read, timed back to back and under the serve loop's own spacing (a POST to the
// same endpoint and a line through a pipe between reads); see StoreReadProbe.cpp.
function storeRead(account, url, token, toolName) {
  return runProcess(PROBE, [VAULT_SERVICE, account, String(CALLS), url, token, toolName], { env: process.env }).then((r) => {
    if (r.status !== 0) throw new Error(`store read probe failed: ${r.stderr}`);
    return JSON.parse(r.stdout.toString());
  });
}

async function storeCredential(account, record) {
  const child = spawn(BRIDGE, ['store', account], { stdio: ['pipe', 'ignore', 'inherit'] });
  const done = new Promise((resolve) => child.on('exit', resolve));
  child.stdin.end(JSON.stringify(record));
  if ((await done) !== 0) throw new Error('mcp-bridge store failed');
}

// The goals: median and p99 against mcp-remote (the median goal differs per server), and the
// bridge's added cost over the direct client against one loop-spaced store read + 0.2 ms.
function report(r) {
  const f = (x, d = 3) => x.toFixed(d);
  const read = r.read;
  console.log(`\n${r.label} (${CALLS} sequential tools/call)`);
  console.log(
    `one secret-store read: median ${f(read.spacedMedianUs / 1000)} ms, p99 ${f(read.spacedP99Us / 1000)} ms under the loop's spacing ` +
      `(${f(read.betweenMedianUs / 1000)} ms between reads); back to back ${f(read.tightMedianUs / 1000)} ms, p99 ${f(read.tightP99Us / 1000)} ms`,
  );
  console.log('client        median ms   p99 ms   start-up ms   peak RSS MiB');
  for (const [name, m] of [['direct', r.direct], ['mcp-bridge', r.bridge], ['mcp-remote', r.mcpRemote]]) {
    console.log(
      `${name.padEnd(12)} ${f(m.median).padStart(9)} ${f(m.p99).padStart(8)} ${(m.startup === null ? '-' : f(m.startup, 1)).padStart(13)} ${(m.rss === null ? '-' : f(m.rss / 1024, 1)).padStart(14)}`,
    );
  }
  const added = r.bridge.median - r.direct.median;
  const budget = read.spacedMedianUs / 1000 + 0.2;
  console.log(`ratio median bridge/direct      ${f(r.bridge.median / r.direct.median, 2)}`);
  console.log(`ratio median bridge/mcp-remote  ${f(r.bridge.median / r.mcpRemote.median, 2)}  (goal <= ${r.medianGoal})`);
  console.log(`ratio p99    bridge/mcp-remote  ${f(r.bridge.p99 / r.mcpRemote.p99, 2)}  (goal <= 1)`);
  console.log(`ratio start-up bridge/mcp-remote ${f(r.bridge.startup / r.mcpRemote.startup, 3)}  (goal <= 0.1)`);
  console.log(`ratio peak RSS bridge/mcp-remote ${f(r.bridge.rss / r.mcpRemote.rss, 3)}  (goal <= 0.2)`);
  console.log(`bridge added cost ${f(added)} ms vs one loop-spaced store read + 0.2 ms = ${f(budget)} ms  (ratio ${f(added / budget, 2)}, goal <= 1)`);
}

async function main() {
  for (const file of [BRIDGE, PROBE, MCP_REMOTE]) {
    if (!fs.existsSync(file)) throw new Error(`missing ${file}`);
  }
  const runs = [];

  // 1. The minimal server.
  const minimal = spawn(process.execPath, [path.join(here, 'minimal-server.mjs')], { stdio: ['pipe', 'pipe', 'inherit'] });
  const { port } = await new Promise((resolve) => minimal.stdout.once('data', (c) => resolve(JSON.parse(c))));
  const minimalUrl = `http://127.0.0.1:${port}`;
  const account = '0b6f3a52-8c7e-4f1e-9a4e-5f0c2d7b9e11';
  await storeCredential(account, {
    token: 'bench-access-token',
    accessExpiresAt: Date.now() + 24 * 3600_000,
    refreshToken: 'bench-refresh-token',
    origin: minimalUrl,
  });
  const minimalRun = await run('minimal JSON-RPC server', { url: `${minimalUrl}/mcp`, token: 'bench-access-token', account, toolName: 'echo' });
  minimalRun.read = await storeRead(account, `${minimalUrl}/mcp`, 'bench-access-token', 'echo');
  minimalRun.medianGoal = 0.6;
  runs.push(minimalRun);
  minimal.stdin.end();

  // 2. The local service's SDK server, with a connection made the way a user makes one.
  const svc = await startService();
  try {
    const connected = await runProcess(process.execPath, [AGENT, 'connect', '--url', svc.url, '--bridge', BRIDGE], { env: process.env });
    if (connected.status !== 0) throw new Error(`agent connect failed: ${connected.stderr}`);
    const entry = JSON.parse(connected.stdout.toString());
    const headers = await runProcess(BRIDGE, ['headers', entry.id], { env: process.env });
    const token = JSON.parse(headers.stdout.toString()).Authorization.slice('Bearer '.length);
    const serviceRun = await run('local service (SDK server)', { url: `${svc.url}/mcp`, token, account: entry.id, toolName: 'list_focused_messages' });
    serviceRun.read = await storeRead(entry.id, `${svc.url}/mcp`, token, 'list_focused_messages');
    serviceRun.medianGoal = 1;
    runs.push(serviceRun);
  } finally {
    await svc.stop();
  }
  for (const r of runs) report(r);
}

main().catch((err) => {
  console.error(err.stack ?? String(err));
  process.exit(1);
});
