// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Fills the local service with N messages (bench/app/live-memory).
const [url, n] = [process.argv[2], Number(process.argv[3])];
const words = 'launch plan review the team draft metrics we should ship on Friday customer feedback numbers look good can you check design onboarding flow deadline moved to next week thanks budget approved meeting notes'.split(' ');
// A 32-bit generator (mulberry32) in integer arithmetic, its high bits taken for the draw: the same
// inbox every run, with every word and a quarter of the messages unread as meant.
let seed = 7;
const rnd = (k) => {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), seed | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * k);
};
const para = () => Array.from({ length: 200 }, () => words[rnd(words.length)]).join(' ');
// Five hundred at a time through the bulk route (under the service's 1 MB request limit).
const batch = 500;
for (let i = 0; i < n; i += batch) {
  const messages = Array.from({ length: Math.min(batch, n - i) }, (_, k) =>
    ({ id: `fill-${i + k}`, subject: `Note ${i + k}`, body: para(), unread: rnd(4) === 0 }));
  const r = await fetch(`${url}/dev/messages/bulk`, { method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ messages }) });
  if (!r.ok) throw new Error(`HTTP ${r.status}: ${await r.text()}`);
}
console.log(`filled ${n}`);
