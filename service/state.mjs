// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// In-memory store of the local Tavrin service.
//
// One store holds every known account; exactly one account is signed in at a time. Each account
// owns its scopes (the personal inbox and its teams), its messages, the replies that wait for a
// team owner's review, and its focus order. Every visible change bumps `revision` and emits
// 'change', which the server turns into a sync hint.
//
// Public reading API (used by the server and by agent.mjs):
//   state.account                 -> LiveAccount {id, provider, origin} of the signed-in account
//   state.accountName             -> display name of the signed-in account
//   state.revision                -> integer, bumped on every visible change
//   state.snapshot()              -> LiveSnapshot, exactly as the tool prints it
//   state.focusedMessages()       -> LiveMessage[] of the signed-in account, most recently focused first
//   state.messageById(id)         -> LiveMessage (by record `id`, or by `messageId`) or null
//   state.scopeById(id)           -> LiveScope {id, name, colors} or null
//   state.on('change', fn)        -> fn({revision}) after every visible change
// Every returned record is a fresh copy; mutating it does not change the store.
//
// Failures of commands are thrown as ServiceError (message + tool exit status) and turned into
// the tool's error output in one place, the server's route layer.

import { EventEmitter } from 'node:events';

export const PROVIDERS = ['x', 'google'];
export const PERSONAL = 'personal';
export const KINDS = ['direct', 'thread', 'inbox'];

export class ServiceError extends Error {
  constructor(message, exitStatus = 1, httpStatus = 400) {
    super(message);
    this.exitStatus = exitStatus;
    this.httpStatus = httpStatus;
  }
}

// A recipient given as "x:" + numerals names the account whose identifier is those numerals
// (the desktop app prefixes purely numeric identifiers; Unicode numerals count).
export function recipientAccountId(recipient) {
  if (recipient.startsWith('x:') && /^\p{N}*$/u.test(recipient.slice(2))) return recipient.slice(2);
  return recipient;
}

const SAMPLE_VISUALIZATION = `<!doctype html>
<html><head><meta charset="utf-8"><title>Signups by week</title>
<style>body{font:14px sans-serif;background:#111;color:#eee;margin:16px}
.bar{height:18px;background:#7fb0ff;margin:4px 0}</style></head>
<body><h3>Signups by week</h3>
<div class="bar" style="width:40%"></div><div class="bar" style="width:55%"></div>
<div class="bar" style="width:72%"></div><div class="bar" style="width:90%"></div>
</body></html>
`;

function seedFor(account, base) {
  // Times are milliseconds; the seed sits a little before `base` so injected messages sort newest.
  const at = (minutesAgo) => base - minutesAgo * 60_000;
  const own = { senderId: account.id, sender: account.name };
  const scopes = [
    {
      id: PERSONAL,
      name: 'Personal inbox',
      colors: {
        'needs-response': '#E5484D',
        'updates-context': '#3E63DD',
        'feedback-ideas': '#F76B15',
        'introductions-opportunities': 'teal', // not a colour text; carried, ignored by views
      },
      reviewsReplies: false,
    },
    {
      id: 'team-orbit',
      name: 'Orbit launch crew',
      colors: { 'design-review': '#8E4EC6', 'needs-response': '#E5484D', 'QA-pass': '#30A46C' },
      reviewsReplies: false,
    },
    {
      id: 'team-harbor',
      name: 'Harbor research',
      colors: { 'feedback-ideas': '#F76B15', 'updates-context': '#3E63DD' },
      reviewsReplies: true,
    },
  ];
  const m = (n, fields) => ({
    id: `rec-${n}`,
    messageId: `msg-${n}`,
    categories: [],
    unread: false,
    ...fields,
  });
  const messages = [
    // Personal: a direct conversation with a numeric (x) account and one of our replies in it.
    m(101, {
      scopeId: PERSONAL, conversationId: 'dm-1093847561', senderId: '1093847561', sender: 'Mira Ostrova',
      subject: 'Coffee on Thursday?', kind: 'direct', createdAt: at(300), unread: false,
      body: 'Are you around on **Thursday**? The place on Dock Street opens at 8.',
      categories: ['needs-response'],
    }),
    m(102, {
      scopeId: PERSONAL, conversationId: 'dm-1093847561', ...own,
      subject: 'Coffee on Thursday?', kind: 'direct', createdAt: at(290),
      body: 'Thursday works. 8:30?', replyTo: 'msg-101',
    }),
    m(103, {
      scopeId: PERSONAL, conversationId: 'dm-1093847561', senderId: '1093847561', sender: 'Mira Ostrova',
      subject: 'Coffee on Thursday?', kind: 'direct', createdAt: at(40), unread: true,
      body: 'Perfect, see you there.', replyTo: 'msg-102',
    }),
    m(104, {
      scopeId: PERSONAL, conversationId: 'dm-u-7', senderId: 'u-7', sender: 'jules_park',
      subject: 'Intro: Dana from the tooling group', kind: 'direct', createdAt: at(120), unread: true,
      body: 'Dana is building the build-cache service; you two should talk.\n\n- her notes: https://example.org/notes',
      categories: ['introductions-opportunities'],
    }),
    m(105, {
      scopeId: PERSONAL, conversationId: 'inbox-personal', senderId: 'svc-digest', sender: 'Weekly digest',
      subject: 'Your week in numbers', kind: 'inbox', createdAt: at(600),
      body: 'Signups grew four weeks in a row. The chart is attached.',
      categories: ['updates-context'],
      files: [{ name: 'signups.html', type: 'text/html', data: Buffer.from(SAMPLE_VISUALIZATION).toString('base64') }],
    }),
    // Team with open replies: a thread with replies, a direct message and a shared-inbox message.
    m(201, {
      scopeId: 'team-orbit', conversationId: 'c-orbit-checklist', senderId: 'u-lena', sender: 'Lena Voss',
      subject: 'Launch checklist', kind: 'thread', createdAt: at(500), unread: true,
      body: 'Checklist for Friday:\n\n1. Freeze the branch\n2. Smoke test\n3. Announce',
      categories: ['needs-response'], conversationTitle: 'Launch checklist',
    }),
    m(202, {
      scopeId: 'team-orbit', conversationId: 'c-orbit-checklist', senderId: 'u-rafa', sender: 'Rafa Quint',
      subject: 'Launch checklist', kind: 'thread', createdAt: at(480), unread: true,
      body: 'Smoke test owner: me.', replyTo: 'msg-201', conversationTitle: 'Launch checklist',
    }),
    m(203, {
      scopeId: 'team-orbit', conversationId: 'c-orbit-checklist', senderId: 'u-lena', sender: 'Lena Voss',
      subject: 'Launch checklist', kind: 'thread', createdAt: at(470), unread: true,
      body: 'Thanks. Announcement draft is in the doc.', replyTo: 'msg-202', conversationTitle: 'Launch checklist',
    }),
    m(204, {
      scopeId: 'team-orbit', conversationId: 'c-orbit-dm-lena', senderId: 'u-lena', sender: 'Lena Voss',
      subject: 'Quick one', kind: 'direct', createdAt: at(60), unread: true,
      body: 'Can you review the banner copy before noon?', categories: ['design-review'],
    }),
    m(205, {
      scopeId: 'team-orbit', conversationId: 'c-orbit-inbox', senderId: 'u-ext-17', sender: 'Partner desk',
      subject: 'Press kit request', kind: 'inbox', createdAt: at(200),
      body: 'A journalist asked for the press kit. Who owns it?', categories: ['QA-pass'],
    }),
    // Team whose owner reviews replies.
    m(301, {
      scopeId: 'team-harbor', conversationId: 'c-harbor-survey', senderId: 'u-oki', sender: 'Oki Brandt',
      subject: 'Survey results', kind: 'thread', createdAt: at(700),
      body: 'Raw results are in. Top request: offline mode.', categories: ['feedback-ideas'],
      conversationTitle: 'Survey results',
    }),
    m(302, {
      scopeId: 'team-harbor', conversationId: 'c-harbor-inbox', senderId: 'u-ext-40', sender: 'Field notes',
      subject: 'Interview notes from Tuesday', kind: 'inbox', createdAt: at(90), unread: true,
      body: 'Three of five interviewees use the product on the train.', categories: ['updates-context'],
    }),
  ];
  return { scopes, messages, quarantined: [], focus: ['rec-105', 'rec-301'] };
}

const MESSAGE_KEYS = [
  'id', 'messageId', 'scopeId', 'conversationId', 'senderId', 'sender', 'subject', 'body', 'files',
  'categories', 'kind', 'createdAt', 'unread', 'focused', 'focusIndex', 'replyTo', 'conversationTitle',
];

export class ServiceState extends EventEmitter {
  // origin: the service origin reported in every account record.
  // now: clock in milliseconds (injectable for tests).
  constructor({ origin, now = () => Date.now(), account } = {}) {
    super();
    this.origin = origin;
    this.now = now;
    this.revision = 1;
    this.nextNumber = 1000;
    this.lastCreatedAt = 0;
    this.accounts = new Map();
    this.seedBase = now();
    this.signIn(account ?? { id: '731942508', name: 'Ana Lucia Moreno', provider: 'x' });
  }

  get current() {
    return this.accounts.get(this.currentId);
  }

  get account() {
    const a = this.current.account;
    return { id: a.id, provider: a.provider, origin: this.origin };
  }

  get accountName() {
    return this.current.account.name;
  }

  // ---- reading ------------------------------------------------------------------------------

  snapshot() {
    return {
      version: 1,
      account: this.account,
      scopes: this.current.scopes.map(publicScope),
      messages: this.orderedRecords().map((r) => this.live(r)),
      fetchedAt: this.now(),
    };
  }

  focusedMessages() {
    const byId = new Map(this.current.messages.map((r) => [r.id, r]));
    return this.current.focus.filter((id) => byId.has(id)).map((id) => this.live(byId.get(id)));
  }

  messageById(id) {
    const r = this.current.messages.find((x) => x.id === id) ?? this.current.messages.find((x) => x.messageId === id);
    return r ? this.live(r) : null;
  }

  scopeById(id) {
    const s = this.current.scopes.find((x) => x.id === id);
    return s ? publicScope(s) : null;
  }

  quarantined() {
    return this.current.quarantined.map((r) => this.live(r));
  }

  // ---- desktop commands ---------------------------------------------------------------------

  // operation: "read", "focus" or "unfocus"; id: a LiveMessage id. Returns a LiveMutationResult.
  mutate(operation, id) {
    const rec = this.record(id);
    const acc = this.current;
    let changed = false;
    if (operation === 'read') {
      changed = rec.unread;
      rec.unread = false;
    } else if (operation === 'focus' || operation === 'unfocus') {
      const before = acc.focus.join('\n');
      acc.focus = acc.focus.filter((x) => x !== id);
      if (operation === 'focus') acc.focus.unshift(id);
      changed = before !== acc.focus.join('\n');
    } else {
      throw new ServiceError(`Unknown change "${operation}".`, 2);
    }
    if (changed) this.changed();
    return { saved: true, id, account: this.account };
  }

  // Returns a LiveSendResult. A reply in a team that reviews replies is held ("quarantined") and
  // becomes visible only once its review passes (releaseReview).
  reply({ message, accountId, recipientId, conversationId, replyTo, body }) {
    const target = this.record(message);
    const acc = this.current;
    if (accountId !== acc.account.id) throw new ServiceError('The reply names an account that is not signed in.');
    const scope = acc.scopes.find((s) => s.id === target.scopeId);
    if (typeof body !== 'string' || body.trim() === '') throw new ServiceError('The reply is empty.');
    let parent;
    if (target.scopeId === PERSONAL) {
      if (recipientId === undefined || conversationId !== undefined) {
        throw new ServiceError('A reply in the personal inbox names its recipient (--recipient-id).', 2);
      }
      if (recipientAccountId(recipientId) !== target.senderId) {
        throw new ServiceError('The recipient is not the author of the message replied to.');
      }
      parent = target.messageId;
    } else {
      if (conversationId === undefined || replyTo === undefined || recipientId !== undefined) {
        throw new ServiceError('A team reply names its conversation (--conversation-id, --reply-to).', 2);
      }
      if (conversationId !== target.conversationId) {
        throw new ServiceError('The conversation does not hold the message replied to.');
      }
      if (replyTo !== '') {
        const p = acc.messages.find((r) => r.messageId === replyTo);
        if (!p || p.scopeId !== target.scopeId || p.conversationId !== conversationId) {
          throw new ServiceError('The message replied to is not in this conversation.');
        }
        parent = replyTo;
      }
    }
    const n = this.number();
    const rec = {
      id: `rec-${n}`,
      messageId: `msg-${n}`,
      scopeId: target.scopeId,
      conversationId: target.conversationId,
      senderId: acc.account.id,
      sender: acc.account.name,
      subject: target.subject,
      body,
      categories: [],
      kind: target.kind,
      createdAt: this.createdAt(),
      unread: false,
      ...(parent !== undefined ? { replyTo: parent } : {}),
      ...(target.conversationTitle !== undefined ? { conversationTitle: target.conversationTitle } : {}),
    };
    if (scope?.reviewsReplies) {
      acc.quarantined.push(rec);
      return { id: rec.messageId, status: 'quarantined' };
    }
    acc.messages.push(rec);
    this.changed();
    return { id: rec.messageId, status: 'released' };
  }

  // ---- dev controls -------------------------------------------------------------------------

  // Adds a message from someone else (unread unless told otherwise). A team scope that does not
  // exist yet is created. Returns the new LiveMessage.
  inject(opts = {}, bulk = null) {
    const acc = this.current;
    const bad = (what) => new ServiceError(`inject: ${what}.`, 2);
    const text = (key, fallback) => {
      const v = opts[key] ?? fallback;
      if (typeof v !== 'string') throw bad(`${key} must be text`);
      return v;
    };
    const scopeId = text('scope', PERSONAL);
    if (scopeId === '') throw bad('scope must not be empty');
    const kind = text('kind', scopeId === PERSONAL ? 'direct' : 'inbox');
    const own = opts.own === true;
    const senderId = own ? acc.account.id : text('senderId', '5550123');
    const n = this.number();
    const rec = {
      id: text('id', `rec-${n}`),
      messageId: text('messageId', `msg-${n}`),
      scopeId,
      conversationId: text('conversationId', kind === 'direct' && scopeId === PERSONAL ? `dm-${senderId}` : `c-${n}`),
      senderId,
      sender: own ? acc.account.name : text('sender', 'Noor Haddad'),
      subject: text('subject', 'A new message'),
      body: text('body', 'Sent from the local service.'),
      categories: opts.categories ?? (opts.category !== undefined ? [opts.category] : []),
      kind,
      createdAt: opts.createdAt ?? this.createdAt(bulk),
      unread: opts.unread ?? !own,
    };
    if (!Array.isArray(rec.categories) || !rec.categories.every((c) => typeof c === 'string')) {
      throw bad('categories must be a list of texts');
    }
    if (typeof rec.createdAt !== 'number' || !Number.isFinite(rec.createdAt)) throw bad('createdAt must be a number');
    if (typeof rec.unread !== 'boolean') throw bad('unread must be true or false');
    if (opts.files !== undefined) {
      const ok = Array.isArray(opts.files) && opts.files.every((f) => f && ['name', 'type', 'data'].every((k) => typeof f[k] === 'string'));
      if (!ok) throw bad('files must be a list of {name, type, data} texts');
      rec.files = opts.files.map((f) => ({ name: f.name, type: f.type, data: f.data }));
    }
    if (opts.replyTo !== undefined) rec.replyTo = text('replyTo');
    const title = opts.conversationTitle ?? (kind === 'thread' ? rec.subject : undefined);
    if (title !== undefined) rec.conversationTitle = text('conversationTitle', title);
    if (bulk ? bulk.ids.has(rec.id) : acc.messages.some((r) => r.id === rec.id)) {
      throw bad(`a message with id ${rec.id} exists`);
    }
    if (!acc.scopes.some((s) => s.id === scopeId)) {
      acc.scopes.push({ id: scopeId, name: text('scopeName', scopeId), colors: {}, reviewsReplies: opts.reviews === true });
    }
    if (bulk) {
      bulk.newest = Math.max(bulk.newest, rec.createdAt);
      bulk.ids.add(rec.id);
      bulk.records.push(rec);
      return rec;
    }
    acc.messages.push(rec);
    this.changed();
    return this.live(rec);
  }

  // Many messages in one call, for filling a large inbox: each as inject makes it, all or none, and
  // one change. Returns how many were added.
  injectMany(list) {
    if (!Array.isArray(list)) throw new ServiceError('inject: messages must be a list.', 2);
    const acc = this.current;
    const bulk = {
      ids: new Set(acc.messages.map((r) => r.id)),
      newest: acc.messages.reduce((m, r) => Math.max(m, r.createdAt), -Infinity),
      records: [],
    };
    // A refused entry undoes the team scopes that earlier entries created, as well as their messages.
    const scopeCount = acc.scopes.length;
    try {
      for (const opts of list) this.inject(opts ?? {}, bulk);
    } catch (error) {
      acc.scopes.length = scopeCount;
      throw error;
    }
    acc.messages.push(...bulk.records);
    if (bulk.records.length) this.changed();
    return bulk.records.length;
  }

  // Passes the review of held replies: by messageId or record id, or all when `all` is true.
  // Returns the released LiveMessages.
  releaseReview({ id, all } = {}) {
    const acc = this.current;
    const picked = acc.quarantined.filter((r) => all || r.id === id || r.messageId === id);
    if (picked.length === 0) throw new ServiceError(all ? 'No reply waits for review.' : `No reply ${id} waits for review.`, 1, 404);
    acc.quarantined = acc.quarantined.filter((r) => !picked.includes(r));
    acc.messages.push(...picked);
    this.changed();
    return picked.map((r) => this.live(r));
  }

  removeScope(id) {
    const acc = this.current;
    if (id === PERSONAL) throw new ServiceError('The personal inbox cannot be removed.', 2);
    if (!acc.scopes.some((s) => s.id === id)) throw new ServiceError(`No scope ${id}.`, 1, 404);
    acc.scopes = acc.scopes.filter((s) => s.id !== id);
    const gone = new Set(acc.messages.filter((r) => r.scopeId === id).map((r) => r.id));
    acc.messages = acc.messages.filter((r) => !gone.has(r.id));
    acc.quarantined = acc.quarantined.filter((r) => r.scopeId !== id);
    acc.focus = acc.focus.filter((x) => !gone.has(x));
    this.changed();
  }

  // Signs another account in (created with the seed data when new). Returns its LiveAccount.
  switchAccount({ id, name, provider } = {}) {
    if (typeof id !== 'string' || id === '') throw new ServiceError('An account id is required.', 2);
    const existing = this.accounts.get(id);
    const p = provider ?? existing?.account.provider ?? 'x';
    if (!PROVIDERS.includes(p)) throw new ServiceError(`Unsupported provider "${p}".`, 2);
    this.signIn({ id, name: name ?? existing?.account.name ?? id, provider: p });
    this.changed();
    return this.account;
  }

  // Back to the seed data, signed in as the first account.
  reset() {
    const first = [...this.accounts.values()][0].account;
    this.accounts.clear();
    this.signIn(first);
    this.changed();
  }

  // ---- internals ----------------------------------------------------------------------------

  signIn(account) {
    const existing = this.accounts.get(account.id);
    if (existing) {
      existing.account = { ...existing.account, ...account };
    } else {
      this.accounts.set(account.id, { account: { ...account }, ...seedFor(account, this.seedBase) });
    }
    this.currentId = account.id;
  }

  record(id) {
    if (typeof id !== 'string') throw new ServiceError('A message id is required.', 2);
    const rec = this.current.messages.find((r) => r.id === id);
    if (!rec) throw new ServiceError(`No message with id "${id}".`, 1, 404);
    return rec;
  }

  orderedRecords() {
    // Newest first, as an inbox lists them; ties by record id so the order is stable.
    return [...this.current.messages].sort((a, b) => b.createdAt - a.createdAt || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  }

  live(rec) {
    const index = this.current.focus.indexOf(rec.id);
    const out = {};
    for (const key of MESSAGE_KEYS) {
      if (key === 'focused') out.focused = index >= 0;
      else if (key === 'focusIndex') out.focusIndex = index;
      else if (key === 'files') {
        if (rec.files) out.files = rec.files.map((f) => ({ name: f.name, type: f.type, data: f.data }));
      } else if (key === 'categories') out.categories = [...rec.categories];
      else if (rec[key] !== undefined) out[key] = rec[key];
    }
    return out;
  }

  number() {
    this.nextNumber += 1;
    return this.nextNumber;
  }

  // Strictly increasing creation times, so a new message always sorts after every earlier one.
  // A bulk inject keeps the newest time of its own (`bulk.newest`) instead of looking at every
  // message for each one it adds.
  createdAt(bulk = null) {
    const newest = bulk
      ? Math.max(this.lastCreatedAt, bulk.newest)
      : this.current.messages.reduce((m, r) => Math.max(m, r.createdAt), this.lastCreatedAt);
    this.lastCreatedAt = Math.max(this.now(), newest + 1);
    return this.lastCreatedAt;
  }

  changed() {
    this.revision += 1;
    this.emit('change', { revision: this.revision });
  }
}

function publicScope(s) {
  return { id: s.id, name: s.name, colors: { ...s.colors } };
}
