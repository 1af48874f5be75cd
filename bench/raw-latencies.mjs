// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Keeps the per-call latencies of the bridge benchmark (bench/bridge/bench.mjs prints only their
// median and p99), so the charts show the whole distribution of the very run that was reported.
//
// As a preload (NODE_OPTIONS="--import=<this file>", BENCH_LATENCY_SAMPLES=<file>): every sorted list
// of latencies the benchmark computes is appended to that file as one JSON line, in the order the
// benchmark measures them (per server: direct, mcp-bridge, mcp-remote).
//
// As a command: node bench/raw-latencies.mjs <samples.jsonl> <bridge output> <out dir>
// writes bridge-latency-<server>.dat (columns: cumulative fraction, direct, mcp-bridge, mcp-remote,
// in ms) after checking each list against the median the benchmark printed.
import fs from 'node:fs';
import path from 'node:path';
import { isMainThread } from 'node:worker_threads';
import { fileURLToPath, pathToFileURL } from 'node:url';

const SORT = 'latencies.sort((a, b) => a - b);';
const CLIENTS = ['direct', 'mcp-bridge', 'mcp-remote'];
const SERVERS = [
  { key: 'minimal', title: 'minimal JSON-RPC server' },
  { key: 'service', title: 'local service (SDK server)' },
];

// Loader hook (runs on the loader thread): adds the hand-off right after the benchmark sorts.
export async function load(url, context, nextLoad) {
  const result = await nextLoad(url, context);
  if (!url.endsWith('/bench/bridge/bench.mjs')) return result;
  const source = String(result.source);
  if (!source.includes(SORT)) {
    throw new Error(`bench/raw-latencies: bench/bridge/bench.mjs no longer sorts with "${SORT}"; update the adapter`);
  }
  return { ...result, source: source.replace(SORT, `${SORT} globalThis.__benchLatencies(latencies);`) };
}

const cli = process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href;

if (isMainThread && !cli) {
  const file = process.env.BENCH_LATENCY_SAMPLES;
  if (!file) throw new Error('bench/raw-latencies: BENCH_LATENCY_SAMPLES is not set');
  // Children the benchmark starts (servers, mcp-remote) must run exactly as without the adapter.
  delete process.env.NODE_OPTIONS;
  delete process.env.BENCH_LATENCY_SAMPLES;
  globalThis.__benchLatencies = (list) => fs.appendFileSync(file, `${JSON.stringify(list)}\n`);
  const { register } = await import('node:module');
  register(import.meta.url);
}

if (cli) {
  const [samplesFile, outputFile, outDir] = process.argv.slice(2);
  if (!outDir) {
    console.error('usage: node bench/raw-latencies.mjs <samples.jsonl> <bridge output> <out dir>');
    process.exit(64);
  }
  const lists = fs.readFileSync(samplesFile, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  const output = fs.readFileSync(outputFile, 'utf8');
  if (lists.length !== SERVERS.length * CLIENTS.length) {
    throw new Error(`expected ${SERVERS.length * CLIENTS.length} latency lists, found ${lists.length}`);
  }
  SERVERS.forEach((server, s) => {
    const section = output.split(`\n${server.title} (`)[1];
    if (!section) throw new Error(`no "${server.title}" section in ${outputFile}`);
    const columns = CLIENTS.map((client, c) => {
      const list = lists[s * CLIENTS.length + c];
      const printed = Number(new RegExp(`^${client}\\s+([0-9.]+)`, 'm').exec(section)?.[1]);
      const median = list[Math.min(list.length - 1, Math.floor(0.5 * list.length))];
      if (!(Math.abs(median - printed) < 0.0015)) {
        throw new Error(`${server.key}/${client}: samples give median ${median}, the benchmark printed ${printed}`);
      }
      return list;
    });
    const n = Math.min(...columns.map((c) => c.length));
    const rows = [`# ${server.title}: sorted per-call latency in ms; column 1 is the cumulative fraction`,
      `# fraction ${CLIENTS.join(' ')}`];
    for (let i = 0; i < n; i++) rows.push([((i + 1) / n).toFixed(4), ...columns.map((c) => c[i].toFixed(4))].join(' '));
    fs.writeFileSync(path.join(outDir, `bridge-latency-${server.key}.dat`), `${rows.join('\n')}\n`);
  });
}

export const adapterFile = fileURLToPath(import.meta.url);
