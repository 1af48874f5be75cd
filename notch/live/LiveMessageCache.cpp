// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LiveMessageCache.h"

#include <QTextBoundaryFinder>
#include <QUuid>
#include <array>

Result<LiveSnapshot> LiveMessageCache::decode(const QByteArray& json) {
    if (!decodeMemo)
        decodeMemo = makeLiveSnapshotMemo();
    return LiveSnapshot::decode(json, *decodeMemo);
}

QByteArray LiveMessage::attachmentEnvelope() const {
    if (!files || files->isEmpty())
        return {};
    const QByteArray json = VisualizationFile::encodeList(*files);
    static const QByteArray opening = VisualizationFile::envelopeOpening.toUtf8();
    static const QByteArray closing = VisualizationFile::envelopeClosing.toUtf8();
    QByteArray out;
    out.reserve(opening.size() + json.size() + closing.size());
    out.append(opening);
    out.append(json);
    out.append(closing);
    return out;
}

static QString firstCharacter(QStringView piece) {
    // Plain ASCII followed by ASCII is a whole user-perceived character, except a CR LF pair.
    if (piece.size() == 1 ||
        (piece[0].unicode() < 0x80 && piece[1].unicode() < 0x80 && !(piece[0] == u'\r' && piece[1] == u'\n')))
        return piece.first(1).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece.toString());
    const qsizetype end = finder.toNextBoundary();
    return piece.first(end > 0 ? end : piece.size()).toString();
}

QString LiveMessageCache::initials(const QString& sender) {
    // The common case, plain ASCII names, without a boundary finder or a case-mapping pass.
    {
        char16_t ascii[2];
        int taken = 0;
        bool plain = true;
        for (qsizetype i = 0, n = sender.size(); i < n && taken < 2 && plain; ++i) {
            const char16_t c = sender[i].unicode();
            if (c == u' ' || c == u'_')
                continue;
            const bool starts = i == 0 || sender[i - 1] == u' ' || sender[i - 1] == u'_';
            if (!starts)
                continue;
            const char16_t following = i + 1 < n ? sender[i + 1].unicode() : u' ';
            plain = c < 0x80 && c >= 0x20 && following < 0x80;
            if (plain)
                ascii[taken++] = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
        }
        if (plain)
            return QString(reinterpret_cast<const QChar*>(ascii), taken);
    }
    QString out;
    int taken = 0;
    qsizetype i = 0;
    const qsizetype n = sender.size();
    while (i < n && taken < 2) {
        while (i < n && (sender[i] == u' ' || sender[i] == u'_'))
            ++i;
        if (i == n)
            break;
        qsizetype end = i;
        while (end < n && sender[end] != u' ' && sender[end] != u'_')
            ++end;
        out += firstCharacter(QStringView(sender).sliced(i, end - i));
        ++taken;
        i = end;
    }
    return out.toUpper();
}

QString LiveMessageCache::category(const QList<QString>& categories) {
    if (categories.isEmpty())
        return {};
    const QString& slug = categories.first();
    if (slug == u"needs-response")
        return QStringLiteral("Needs response");
    if (slug == u"updates-context")
        return QStringLiteral("Updates & context");
    if (slug == u"feedback-ideas")
        return QStringLiteral("Feedback & ideas");
    if (slug == u"introductions-opportunities")
        return QStringLiteral("Introductions & opportunities");
    // Slugs repeat across messages; keep the few seen lately instead of rebuilding each one.
    thread_local QHash<QString, QString> seen;
    if (const auto it = seen.constFind(slug); it != seen.cend())
        return *it;
    if (seen.size() > 256)
        seen.clear();
    QString words = slug;
    words.replace(u'-', u' ');
    QString out;
    out.reserve(words.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString piece = words.mid(i, 1);
        if (words[i].isHighSurrogate() && i + 1 < words.size())
            piece = words.mid(i++, 2);
        if (piece.front().isSpace()) {
            wordStart = true;
            out += piece;
            continue;
        }
        out += wordStart ? piece.toUpper() : piece.toLower();
        wordStart = false;
    }
    seen.insert(slug, out);
    return out;
}

// What was worked out lately from a few texts that recur (senders, labels). The decoder shares one
// text per distinct value, so a text is recognised by where its characters live: a copy held here
// keeps them there and unchanged. Texts that do not own their characters are not remembered.
template <QString (*work)(const QString&)> static QString recently(const QString& text) {
    struct Recent {
        QString text;
        QString result;
    };
    thread_local std::array<Recent, 64> recent;
    if (!const_cast<QString&>(text).data_ptr().d_ptr())
        return work(text);
    Recent& slot = recent[(quintptr(text.constData()) >> 4) % recent.size()];
    if (slot.text.constData() != text.constData() || slot.text.size() != text.size()) {
        slot.result = work(text);
        slot.text = text;
    }
    return slot.result;
}

static QString firstCategory(const QString& slug) {
    return LiveMessageCache::category({slug});
}

// The conversion, written into a message in place (apply builds its list with it).
static void convert(const LiveMessage& live, Message& m);

Message LiveMessage::message() const {
    Message m;
    convert(*this, m);
    return m;
}

static void convert(const LiveMessage& live, Message& m) {
    m.id = live.localID();
    m.sender = live.sender;
    m.initials = recently<&LiveMessageCache::initials>(live.sender);
    m.subject = live.subject;
    const QByteArray envelope = live.attachmentEnvelope();
    m.body = envelope.isEmpty() ? live.body : Utf8Text::fromUtf8(live.body.utf8() + envelope);
    m.category = live.categories.isEmpty() ? QString() : recently<&firstCategory>(live.categories.first());
    m.color = liveMessageColor;
    m.unread = live.unread;
    m.scope = InboxScope(live.scopeId);
    if (live.kind == u"direct") {
        m.kind = ConversationKind::direct;
        m.conversation = QStringLiteral("Direct message");
    } else if (live.kind == u"thread") {
        m.kind = ConversationKind::thread;
        m.conversation = live.subject;
    } else {
        m.kind = ConversationKind::inbox;
        m.conversation = QStringLiteral("Shared inbox");
    }
    m.conversationID = live.conversationId;
    m.senderAccountID = live.senderId;
    m.released = true;
    m.remoteID = live.id;
    m.serverMessageID = live.messageId;
    m.replyTo = live.replyTo;
    m.sentAt = live.createdAt;
}

// Records handed back by the decode memo share every text with the cached source, so most
// comparisons end at the first pointer check.
static bool sameRecord(const LiveMessage& a, const LiveMessage& b) {
    const bool shared =
        a.body.utf8().constData() == b.body.utf8().constData() && a.id.constData() == b.id.constData() &&
        a.messageId.constData() == b.messageId.constData() &&
        a.scopeId.constData() == b.scopeId.constData() &&
        a.conversationId.constData() == b.conversationId.constData() &&
        a.senderId.constData() == b.senderId.constData() && a.sender.constData() == b.sender.constData() &&
        a.subject.constData() == b.subject.constData() && a.kind.constData() == b.kind.constData() &&
        a.categories.constData() == b.categories.constData() && a.files.has_value() == b.files.has_value() &&
        (!a.files || a.files->constData() == b.files->constData()) &&
        a.replyTo.has_value() == b.replyTo.has_value() &&
        (!a.replyTo || a.replyTo->constData() == b.replyTo->constData()) &&
        a.conversationTitle.has_value() == b.conversationTitle.has_value() &&
        (!a.conversationTitle || a.conversationTitle->constData() == b.conversationTitle->constData());
    // Equal pointers with equal sizes are equal texts; anything else gets the full comparison.
    if (shared && a.body.utf8().size() == b.body.utf8().size() && a.id.size() == b.id.size() &&
        a.createdAt == b.createdAt && a.unread == b.unread && a.focused == b.focused &&
        a.focusIndex == b.focusIndex && a.messageId.size() == b.messageId.size() &&
        a.scopeId.size() == b.scopeId.size() && a.conversationId.size() == b.conversationId.size() &&
        a.senderId.size() == b.senderId.size() && a.sender.size() == b.sender.size() &&
        a.subject.size() == b.subject.size() && a.kind.size() == b.kind.size() &&
        a.categories.size() == b.categories.size() && (!a.files || a.files->size() == b.files->size()) &&
        (!a.replyTo || a.replyTo->size() == b.replyTo->size()) &&
        (!a.conversationTitle || a.conversationTitle->size() == b.conversationTitle->size()))
        return true;
    return a == b;
}

// The position cached under an id, or -1.
static qsizetype cachedAt(const LiveMessageCache& cache, const QString& id) {
    LiveMessage key;
    key.id = id;
    const auto it = cache.records.constFind(key.localID());
    return it == cache.records.cend() || cache.sources[it->at].id != id ? -1 : it->at;
}

const LiveMessage* LiveMessageCache::source(const QString& id) const {
    const qsizetype at = cachedAt(*this, id);
    return at < 0 ? nullptr : &sources[at];
}

const Message* LiveMessageCache::message(const QString& id) const {
    const qsizetype at = cachedAt(*this, id);
    return at < 0 ? nullptr : &lastResult[at];
}

QList<Message> LiveMessageCache::apply(const LiveSnapshot& snapshot) {
    const bool sameAccount =
        account && origin && *account == snapshot.account.id && *origin == snapshot.account.origin;
    if (!sameAccount) {
        records.clear();
        sources = {};
        lastResult = {};
    }
    if (records.isEmpty())
        records.reserve(snapshot.messages.size());
    account = snapshot.account.id;
    origin = snapshot.account.origin;

    // The lists of the last apply stay whole until this one ends; an entry seen in this apply
    // already (an id that repeats in the snapshot) points into this one's lists instead.
    const QList<LiveMessage> previousSources = sources;
    const QList<Message> previous = lastResult;
    const quint64 stamp = ++applied;
    qsizetype seen = 0;
    // While every message is the one at the same place last time, nothing is copied: an unchanged
    // snapshot hands back the very list of the last call.
    bool asLast = previous.size() == snapshot.messages.size();
    QList<Message> result;
    if (!asLast)
        result.reserve(snapshot.messages.size());
    auto diverge = [&](qsizetype at) {
        asLast = false;
        result.reserve(snapshot.messages.size());
        result.append(previous.constBegin(), previous.constBegin() + at);
    };
    for (qsizetype i = 0, n = snapshot.messages.size(); i < n; ++i) {
        const LiveMessage& live = snapshot.messages[i];
        // What the conversion reads next lives in blocks of its own, far apart: asking for them a
        // few records ahead hides most of the wait for them.
        if (i + 4 < n) {
            const LiveMessage& ahead = snapshot.messages[i + 4];
            __builtin_prefetch(ahead.id.constData());
            __builtin_prefetch(ahead.body.utf8().constData());
        }
        const QUuid identity = live.localID();
        auto cached = records.find(identity);
        if (cached != records.end()) {
            const bool earlier = cached->seenIn == stamp;
            const LiveMessage& source = earlier ? snapshot.messages[cached->at] : previousSources[cached->at];
            if (sameRecord(source, live)) {
                if (asLast && !earlier && cached->at == i) {
                    cached->seenIn = stamp;
                    ++seen;
                    continue;
                }
                if (earlier && !asLast) {
                    Message again = result[cached->at]; // appended to the list it comes from
                    result.append(std::move(again));
                } else {
                    if (asLast)
                        diverge(i);
                    result.append(previous[cached->at]);
                }
            } else {
                if (asLast)
                    diverge(i);
                convert(live, result.emplaceBack());
            }
            if (!earlier)
                ++seen;
            *cached = Entry{i, stamp};
            continue;
        }
        if (asLast)
            diverge(i);
        convert(live, result.emplaceBack());
        records.insert(identity, Entry{i, stamp});
        ++seen;
    }
    sources = snapshot.messages;
    // Records of messages that are no longer in the snapshot go.
    if (seen < records.size()) {
        for (auto it = records.begin(); it != records.end();) {
            if (it->seenIn == stamp)
                ++it;
            else
                it = records.erase(it);
        }
    }
    if (asLast)
        return lastResult;
    lastResult = result;
    return result;
}
