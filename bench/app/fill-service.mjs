// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Fills the local service with N messages (bench/app/live-memory).
const [url, n] = [process.argv[2], Number(process.argv[3])];
const words = 'launch plan review the team draft metrics we should ship on Friday customer feedback numbers look good can you check design onboarding flow deadline moved to next week thanks budget approved meeting notes'.split(' ');
let seed = 7;
const rnd = (k) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % k; };
const para = () => Array.from({ length: 200 }, () => words[rnd(words.length)]).join(' ');
const batch = 50;
for (let i = 0; i < n; i += batch) {
  await Promise.all(Array.from({ length: Math.min(batch, n - i) }, (_, k) =>
    fetch(`${url}/dev/messages`, { method: 'POST', headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ id: `fill-${i + k}`, subject: `Note ${i + k}`, body: para(), unread: rnd(4) === 0 }) })
      .then((r) => { if (!r.ok) throw new Error(`HTTP ${r.status}`); return r.text(); })));
}
console.log(`filled ${n}`);
