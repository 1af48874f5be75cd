#include "LiveMessageCache.h"

#include <QCryptographicHash>
#include <QTextBoundaryFinder>
#include <QUuid>

QUuid LiveMessage::localID() const {
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256);
    // The digest's first 16 bytes in order; version and variant bits stay as they are.
    return QUuid::fromRfc4122(QByteArrayView(digest).first(16));
}

QString LiveMessage::attachmentEnvelope() const {
    if (!files || files->isEmpty())
        return {};
    const QByteArray json = VisualizationFile::encodeList(*files);
    QString out;
    out.reserve(json.size() + 32);
    out.append(VisualizationFile::envelopeOpening);
    out.append(QString::fromUtf8(json));
    out.append(VisualizationFile::envelopeClosing);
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
    static const QHash<QString, QString> names{
        {QStringLiteral("needs-response"), QStringLiteral("Needs response")},
        {QStringLiteral("updates-context"), QStringLiteral("Updates & context")},
        {QStringLiteral("feedback-ideas"), QStringLiteral("Feedback & ideas")},
        {QStringLiteral("introductions-opportunities"), QStringLiteral("Introductions & opportunities")},
    };
    if (const auto it = names.constFind(slug); it != names.cend())
        return *it;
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
    return out;
}

Message LiveMessage::message() const {
    Message m;
    m.id = localID();
    m.sender = sender;
    m.initials = LiveMessageCache::initials(sender);
    m.subject = subject;
    m.body = body + attachmentEnvelope();
    m.category = LiveMessageCache::category(categories);
    m.color = liveMessageColor;
    m.unread = unread;
    m.scope = InboxScope(scopeId);
    if (kind == u"direct") {
        m.kind = ConversationKind::direct;
        m.conversation = QStringLiteral("Direct message");
    } else if (kind == u"thread") {
        m.kind = ConversationKind::thread;
        m.conversation = subject;
    } else {
        m.kind = ConversationKind::inbox;
        m.conversation = QStringLiteral("Shared inbox");
    }
    m.conversationID = conversationId;
    m.senderAccountID = senderId;
    m.released = true;
    m.remoteID = id;
    m.serverMessageID = messageId;
    m.replyTo = replyTo;
    m.sentAt = createdAt;
    return m;
}

QList<Message> LiveMessageCache::apply(const LiveSnapshot& snapshot) {
    const bool sameAccount =
        account && origin && *account == snapshot.account.id && *origin == snapshot.account.origin;
    if (!sameAccount)
        records.clear();
    account = snapshot.account.id;
    origin = snapshot.account.origin;

    QHash<QString, Record> fresh;
    fresh.reserve(snapshot.messages.size());
    QList<Message> result;
    result.reserve(snapshot.messages.size());
    for (const LiveMessage& live : snapshot.messages) {
        const auto cached = records.constFind(live.id);
        if (cached != records.cend() && cached->source == live) {
            result.append(cached->message);
            fresh.insert(live.id, *cached);
        } else {
            Message converted = live.message();
            result.append(converted);
            fresh.insert(live.id, Record{live, std::move(converted)});
        }
    }
    records = std::move(fresh);
    return result;
}
