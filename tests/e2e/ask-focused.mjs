// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// An agent asks for the user's focused messages the way an agent host does: it creates an agent
// connection (the credential goes to the secret store through `mcp-bridge store`), starts
// `mcp-bridge serve <id>` as a stdio MCP server and calls the tools with the MCP SDK client.
//   node ask-focused.mjs SERVICE_URL MCP_BRIDGE [READ_ID]
// Prints {"focused": [...list_focused_messages...], "read": {...read_focused_message of READ_ID...}}.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const serviceDir = path.join(here, '..', '..', 'service');
// The SDK is installed with the service; resolve it from there.
const sdk = (sub) => {
  const cjs = createRequire(path.join(serviceDir, 'package.json')).resolve(`@modelcontextprotocol/sdk/${sub}`);
  return import(pathToFileURL(cjs.replace(`${path.sep}dist${path.sep}cjs${path.sep}`, `${path.sep}dist${path.sep}esm${path.sep}`)).href);
};
const { Client } = await sdk('client/index.js');
const { StdioClientTransport } = await sdk('client/stdio.js');

const [url, bridge, readId] = process.argv.slice(2);
const connect = spawnSync(process.execPath, [path.join(serviceDir, 'agent.mjs'), 'connect', '--url', url, '--bridge', bridge], {
  encoding: 'utf8',
});
if (connect.status !== 0) {
  process.stderr.write(`agent connect failed (${connect.status}): ${connect.stderr}`);
  process.exit(1);
}
const entry = JSON.parse(connect.stdout);

// Only what an agent host passes by default, plus where the session bus lives.
const transport = new StdioClientTransport({
  command: entry.command,
  args: entry.args,
  env: { XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
  stderr: 'pipe',
});
let stderr = '';
transport.stderr.on('data', (c) => (stderr += c));
const client = new Client({ name: 'e2e-agent', version: '1.0.0' });
const json = (result) => {
  if (result.isError) throw new Error(`tool error: ${result.content?.[0]?.text}`);
  return JSON.parse(result.content[0].text);
};
try {
  await client.connect(transport);
  const focused = json(await client.callTool({ name: 'list_focused_messages', arguments: {} })).messages;
  const read = readId ? json(await client.callTool({ name: 'read_focused_message', arguments: { id: readId } })).message : null;
  process.stdout.write(`${JSON.stringify({ focused, read })}\n`);
} catch (err) {
  process.stderr.write(`${err.message}\n${stderr}`);
  process.exitCode = 1;
} finally {
  await client.close();
}
