// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// A sync-socket endpoint on loopback for the memory soaks. Accepts the two subprotocols and then, in
// "flood" mode, sends valid hints as fast as the socket drains (about a megabyte always in flight); in
// "tick" mode one hint every 200 ms; in "quiet" mode nothing. Prints its port, then runs until killed.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../service/package.json'));
const { WebSocketServer } = require('ws');

const mode = process.argv[2] ?? 'quiet';
const hint = JSON.stringify({ type: 'stateChange', version: 1 });
const server = new WebSocketServer({
  host: '127.0.0.1',
  port: 0,
  handleProtocols: (protocols) => (protocols.has('tavrin.sync.v1') ? 'tavrin.sync.v1' : false),
});
let sent = 0;
server.on('connection', (socket) => {
  if (mode === 'flood') {
    const pump = () => {
      if (socket.readyState !== socket.OPEN) return;
      // At most a burst per turn, so that the loop still hears the end of the soak.
      for (let burst = 0; burst < 10000 && socket.bufferedAmount < 1 << 20; burst++) {
        socket.send(hint);
        sent++;
      }
      setImmediate(pump);
    };
    pump();
  } else if (mode === 'tick') {
    const timer = setInterval(() => { socket.send(hint); sent++; }, 200);
    socket.on('close', () => clearInterval(timer));
  }
});
server.on('listening', () => console.log(server.address().port));
process.on('SIGTERM', () => { console.error(`hints sent: ${sent}`); process.exit(0); });
