// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LiveMessageCache.h"

#include <QCryptographicHash>
#include <array>
#include <cstring>
#include <QTest>
#include <QUuid>

// Builds a record from its id and sender alone, so two calls with the same arguments give equal
// records, which the reuse tests depend on. Ids derived from it follow a pattern: live("r1") has
// messageId "m-r1" and conversationId "c-r1". `focused` and `files` keep their defaults, so a test
// that sets one of them makes the record differ.
static LiveMessage live(const QString& id, const QString& sender = "Mira Ostrova") {
    LiveMessage m;
    m.id = id;
    m.messageId = "m-" + id;
    m.scopeId = "team-7";
    m.conversationId = "c-" + id;
    m.senderId = "42";
    m.sender = sender;
    m.subject = "Launch plan";
    m.body = "Hello **there**";
    m.categories = {"design-review"};
    m.kind = "thread";
    m.createdAt = 1712345678123.5;
    m.unread = true;
    m.focusIndex = 2;
    m.replyTo = "m-root";
    // Differs from the subject on purpose: a converted thread must show "Launch plan" as its
    // conversation, and with equal texts the check could not tell which field was used.
    m.conversationTitle = "Plan";
    return m;
}

// The account id and provider are fixed, so `origin` is the only part of the account a caller can
// vary here. The list is taken by value and moved in, which leaves the caller's own copy
// untouched.
static LiveSnapshot snapshot(QList<LiveMessage> messages, const QString& origin = "https://tavrin.test") {
    LiveSnapshot s;
    s.version = 1;
    s.account = {"acct", "x", origin};
    s.messages = std::move(messages);
    return s;
}

// Caches are local to each test, so no conversion carries over from one to the next. The decode
// buffers and their waiting time, by contrast, are reached through static functions of
// LiveSnapshot; the two tests that change the waiting time set it to three seconds again at their
// end.
class LiveMessageCacheTest : public QObject {
    Q_OBJECT

private slots:
    void localID();
    void conversion();
    void kinds_data();
    void kinds();
    void initials_data();
    void initials();
    void categories_data();
    void categories();
    void conversionsOfRecurringTexts();
    void envelope();
    void reuse_data();
    void reuse();
    void unchangedSnapshotGivesTheSameList();
    void duplicateIdentifiers();
    void decodeReusesUnchangedRecords();
    void unchangedMessagesAreNotDecodedAgain();
    void documentsParsedWhereTheyAre();
    void largeBuffersGoOnceDecodingIdles();
};

// The identity is the first 16 bytes of the SHA-256 of the id, taken as a UUID just as they are.
// For "abc" the digest starts ba7816bf 8f01cfea, and the third group stays CFEA: no version or
// variant bits are written over it. Changing this rule would give every known message a new
// identity.
void LiveMessageCacheTest::localID() {
    LiveMessage m;
    m.id = "abc";
    QCOMPARE(m.localID(), QUuid("BA7816BF-8F01-CFEA-4141-40DE5DAE2223"));
    m.id = QString::fromUtf8("caf\u00e9");
    // SHA-256 of the UTF-8 bytes 63 61 66 c3 a9.
    QCOMPARE(m.localID(), QUuid::fromRfc4122(
                              QCryptographicHash::hash("caf\xc3\xa9", QCryptographicHash::Sha256).first(16)));
}

void LiveMessageCacheTest::conversion() {
    const Message m = live("r1").message();
    QCOMPARE(m.id, live("r1").localID());
    QCOMPARE(m.sender, "Mira Ostrova");
    QCOMPARE(m.initials, "MO");
    QCOMPARE(m.subject, "Launch plan");
    QCOMPARE(m.body, "Hello **there**");
    QCOMPARE(m.category, "Design Review");
    QCOMPARE(m.color, (SrgbColor{0.68, 0.75, 1.0}));
    QCOMPARE(m.unread, true);
    QCOMPARE(m.scope, InboxScope("team-7"));
    QCOMPARE(m.kind, ConversationKind::thread);
    QCOMPARE(m.conversation, "Launch plan");
    QCOMPARE(m.conversationID, "c-r1");
    QCOMPARE(m.senderAccountID, "42");
    QCOMPARE(m.released, true);
    QVERIFY(m.replies.isEmpty());
    QCOMPARE(m.remoteID, std::optional<QString>("r1"));
    QCOMPARE(m.serverMessageID, std::optional<QString>("m-r1"));
    QCOMPARE(m.replyTo, std::optional<QString>("m-root"));
    QCOMPARE(m.sentAt, 1712345678123.5);

    // An absent replyTo must stay absent in the conversion and not turn into an empty string,
    // which would read as a reply to a message without an id.
    LiveMessage root = live("r2");
    root.replyTo.reset();
    QCOMPARE(root.message().replyTo, std::nullopt);
}

// Matching is exact and case-sensitive. "Direct" therefore falls through to the inbox kind, as
// does the empty string. The conversation text follows the kind: a thread shows its subject, the
// other two a fixed label.
void LiveMessageCacheTest::kinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ConversationKind>("expected");
    QTest::addColumn<QString>("conversation");
    QTest::newRow("direct") << "direct" << ConversationKind::direct << "Direct message";
    QTest::newRow("thread") << "thread" << ConversationKind::thread << "Launch plan";
    QTest::newRow("capital Direct") << "Direct" << ConversationKind::inbox << "Shared inbox";
    QTest::newRow("inbox") << "inbox" << ConversationKind::inbox << "Shared inbox";
    QTest::newRow("empty") << "" << ConversationKind::inbox << "Shared inbox";
}

void LiveMessageCacheTest::kinds() {
    QFETCH(QString, kind);
    QFETCH(ConversationKind, expected);
    QFETCH(QString, conversation);
    LiveMessage m = live("r1");
    m.kind = kind;
    QCOMPARE(m.message().kind, expected);
    QCOMPARE(m.message().conversation, conversation);
}

// Words are separated by blanks or underscores, and empty parts between separators don't count.
// The first character of at most the first two words is taken and upper-cased, so "Ana Lucia
// Moreno" gives "AL" and not "AM", and a text of separators alone gives an empty string.
void LiveMessageCacheTest::initials_data() {
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("initials");
    QTest::newRow("underscore") << "mira_ostrova"
                                << "MO";
    QTest::newRow("three words") << "Ana Lucia Moreno"
                                 << "AL";
    QTest::newRow("blanks around one word") << "  bo "
                                            << "B";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only separators") << " _ _"
                                     << "";
    QTest::newRow("accented") << QString::fromUtf8("\u00e9mile zola") << QString::fromUtf8("\u00c9Z");
    // Here the letter and its accent are two code points. Taking one code unit per word would drop
    // the accent, so the cut has to follow whole user-perceived characters.
    QTest::newRow("combining mark stays with its letter")
        << QString::fromUtf8("e\u0301mile zola") << QString::fromUtf8("E\u0301Z");
    QTest::newRow("flag emoji is one character")
        << QString::fromUtf8("\U0001F1EB\U0001F1F7 team") << QString::fromUtf8("\U0001F1EB\U0001F1F7T");
    // Three emoji held together by two zero-width joiners count as one character, though they take
    // eight UTF-16 units (3 × 2 + 2). Cutting inside the sequence would leave a different picture
    // or half a surrogate pair.
    QTest::newRow("family emoji is one character")
        << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467 x")
        << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467X");
}

void LiveMessageCacheTest::initials() {
    QFETCH(QString, sender);
    QFETCH(QString, initials);
    QCOMPARE(LiveMessageCache::initials(sender), initials);
}

// Only the first category decides the label. A few slugs have fixed labels; another slug is split
// at its hyphens, and each word gets a capital first letter and lower-case rest, so "QA-pass"
// becomes "Qa Pass".
void LiveMessageCacheTest::categories_data() {
    QTest::addColumn<QList<QString>>("categories");
    QTest::addColumn<QString>("category");
    QTest::newRow("none") << QList<QString>{} << "";
    QTest::newRow("first of two fixed")
        << QList<QString>{"needs-response", "feedback-ideas"} << "Needs response";
    QTest::newRow("updates") << QList<QString>{"updates-context"} << "Updates & context";
    QTest::newRow("feedback") << QList<QString>{"feedback-ideas"} << "Feedback & ideas";
    QTest::newRow("introductions") << QList<QString>{"introductions-opportunities"}
                                   << "Introductions & opportunities";
    QTest::newRow("free slug") << QList<QString>{"design-review"} << "Design Review";
    QTest::newRow("upper-case slug") << QList<QString>{"QA-pass"} << "Qa Pass";
    // The fixed labels are looked up by exact case. This slug misses the lookup and takes the
    // general path, which shows in the capital R: "Needs Response" instead of the fixed "Needs
    // response".
    QTest::newRow("fixed slug in other case") << QList<QString>{"Needs-Response"} << "Needs Response";
    // An empty first slug gives an empty label. The search does not move on to the second entry,
    // although that one has a fixed label.
    QTest::newRow("empty slug") << QList<QString>{"", "needs-response"} << "";
}

void LiveMessageCacheTest::categories() {
    QFETCH(QList<QString>, categories);
    QFETCH(QString, category);
    QCOMPARE(LiveMessageCache::category(categories), category);
}

// Senders and labels recur, and the conversion remembers what it worked out for them lately; a
// text written again in the same memory is still read for what it says now.
void LiveMessageCacheTest::conversionsOfRecurringTexts() {
    // Columns are sender, expected initials, slug and expected label. All senders have six UTF-16
    // units and all slugs seven, which the in-place copy below requires. The literals with an
    // accented letter are split in two because a hex escape would otherwise swallow the following
    // "d" or "F" as further hex digits.
    const QList<std::array<const char*, 4>> rows{{"Ann Bo", "AB", "qa-pass", "Qa Pass"},
                                                 {"Cy Dee", "CD", "ux-note", "Ux Note"},
                                                 {"\xc3\x89" "d Fay", "\xc3\x89" "F", "go-live", "Go Live"}};
    QString sender = QString::fromUtf8(rows[0][0]);
    QString slug = QString::fromUtf8(rows[0][2]);
    // Six rounds over three rows bring up every row twice, so the second pass meets texts whose
    // results may still be remembered, now in a buffer that has held other texts since.
    for (int round = 0; round < 6; ++round) {
        const auto& row = rows[round % rows.size()];
        // Written in place (the same length each time) wherever nothing else holds the text.
        const QString nextSender = QString::fromUtf8(row[0]);
        const QString nextSlug = QString::fromUtf8(row[2]);
        // Overwrites the characters without resizing, so a row longer than the first one would
        // write past the end. data() detaches when the text is shared; otherwise the address stays
        // the same while the content changes, and a memo keyed on the address alone would return
        // the previous row's initials.
        std::copy(nextSender.begin(), nextSender.end(), sender.data());
        std::copy(nextSlug.begin(), nextSlug.end(), slug.data());
        LiveMessage m = live("r1", sender);
        m.categories = {slug};
        const Message converted = m.message();
        QCOMPARE(converted.initials, QString::fromUtf8(row[1]));
        QCOMPARE(converted.category, QString::fromUtf8(row[3]));
    }
}

void LiveMessageCacheTest::envelope() {
    LiveMessage m = live("r1");
    // An empty list and an absent one are both tried, since neither may add a block: the body has
    // to come out unchanged, without a trailing blank line or an empty fence.
    m.files = QList<VisualizationFile>{};
    QCOMPARE(m.attachmentEnvelope(), QString());
    QCOMPARE(m.message().body, m.body);
    m.files.reset();
    QCOMPARE(m.message().body, m.body);

    // With a file present, the body is followed by a blank line, the opening fence with its tag, a
    // compact JSON array with the keys in the order name, type, data, and the closing fence. The
    // comparison is on exact text, so another key order or added spacing fails it.
    m.files = QList<VisualizationFile>{{"chart.html", "text/html", "PGI+aGk8L2I+"}};
    const QString expected = "Hello **there**\n\n```tavrin-files-v1\n"
                             R"([{"name":"chart.html","type":"text/html","data":"PGI+aGk8L2I+"}])"
                             "\n```";
    QCOMPARE(m.message().body, expected);
    // The block the conversion writes is the block the content model reads back.
    const auto split = VisualizationFile::split(m.message().body);
    // The split must also take away the blank line put before the fence; otherwise the text would
    // gain two newlines on a trip through conversion and back.
    QCOMPARE(split.text, m.body);
    QCOMPARE(split.files, *m.files);
}

// `change` names what is altered between two snapshots and `reused` says whether the first
// conversion of r1 may be handed out again. Any difference in the record counts, even absent files
// against an empty list, which convert to the same body. A change of account id or origin rules
// out reuse although the messages themselves are equal.
void LiveMessageCacheTest::reuse_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reused");
    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("conversationTitle differs") << "conversationTitle" << false;
    QTest::newRow("conversationTitle dropped") << "conversationTitle absent" << false;
    QTest::newRow("focusIndex differs") << "focusIndex" << false;
    QTest::newRow("focused differs") << "focused" << false;
    QTest::newRow("files absent to empty") << "files" << false;
    QTest::newRow("same account, other origin") << "origin" << false;
    QTest::newRow("other account") << "account" << false;
}

void LiveMessageCacheTest::reuse() {
    QFETCH(QString, change);
    QFETCH(bool, reused);

    LiveMessageCache cache;
    const QList<Message> first = cache.apply(snapshot({live("r1"), live("r2")}));
    QCOMPARE(first.size(), 2);
    QCOMPARE(cache.account, std::optional<QString>("acct"));
    // Mark the cached conversion (held once, in the list handed out last), so that reuse can be told
    // from a fresh conversion.
    cache.lastResult[0].sender = "cached";
    // Seeing the mark through message() confirms that it reads the same list apply() will draw on.
    // Without that, the comparison further down would say nothing about reuse.
    QCOMPARE(cache.message("r1")->sender, "cached");

    LiveMessage next = live("r1");
    LiveSnapshot s = snapshot({next, live("r2")});
    if (change == "conversationTitle")
        s.messages[0].conversationTitle = "Renamed";
    else if (change == "conversationTitle absent")
        s.messages[0].conversationTitle.reset();
    else if (change == "focusIndex")
        s.messages[0].focusIndex = 3;
    else if (change == "focused")
        s.messages[0].focused = true;
    else if (change == "files")
        s.messages[0].files = QList<VisualizationFile>{};
    else if (change == "origin")
        s.account.origin = "https://other.test";
    else if (change == "account")
        s.account.id = "someone-else";

    const QList<Message> second = cache.apply(s);
    QCOMPARE(second.size(), 2);
    // No row alters the sender, so the text tells the two paths apart: "cached" can only come from
    // the marked conversion, while a fresh one takes "Mira Ostrova" from the record again.
    QCOMPARE(second[0].sender, reused ? "cached" : "Mira Ostrova");
    QCOMPARE(second[0].id, first[0].id);
    // The stored source and origin must be those of the latest snapshot whether or not the
    // conversion was reused, since the next apply() compares against them.
    QCOMPARE(*cache.source("r1"), s.messages[0]);
    QCOMPARE(cache.origin, std::optional<QString>(s.account.origin));
}

void LiveMessageCacheTest::unchangedSnapshotGivesTheSameList() {
    LiveMessageCache cache;
    const QList<Message> first = cache.apply(snapshot({live("r1"), live("r2")}));
    const QList<Message> again = cache.apply(snapshot({live("r1"), live("r2")}));
    // Equal data pointers mean that both lists share one storage, so an unchanged snapshot costs
    // no new list. `first` is still alive here, hence its address cannot have been given to a
    // newly allocated list, and the inequality below is equally reliable.
    QVERIFY(again.constData() == first.constData());
    // Another order, or another message, is a new list with the same conversions.
    const QList<Message> swapped = cache.apply(snapshot({live("r2"), live("r1")}));
    QVERIFY(swapped.constData() != first.constData());
    QCOMPARE(swapped[0].remoteID, "r2");
    QCOMPARE(swapped[1].remoteID, "r1");
    const QList<Message> fewer = cache.apply(snapshot({live("r2")}));
    QCOMPARE(fewer.size(), 1);
    // Same id as in `fewer` but another sender: the record is found by its id and then compared by
    // content, so the list has to be a new one with the new name.
    const QList<Message> changed = cache.apply(snapshot({live("r2", "Bo Berg")}));
    QVERIFY(changed.constData() != fewer.constData());
    QCOMPARE(changed[0].sender, "Bo Berg");
}

// A snapshot may carry an id twice. Both entries stay in the resulting list with the same
// identity, while the lookup by id keeps one record, the last. Ids that the new snapshot no longer
// has are forgotten.
void LiveMessageCacheTest::duplicateIdentifiers() {
    LiveMessageCache cache;
    cache.apply(snapshot({live("gone"), live("r1")}));
    LiveMessage later = live("r1", "Bo Berg");
    const QList<Message> result = cache.apply(snapshot({live("r1"), later}));
    QCOMPARE(result.size(), 2);
    QCOMPARE(result[0].id, result[1].id);
    QCOMPARE(result[1].sender, "Bo Berg");
    // Down from two ids to one: "gone" has been dropped and the two r1 entries share a single
    // slot.
    QCOMPARE(cache.records.size(), 1);
    QCOMPARE(cache.source("r1")->sender, "Bo Berg");
    QCOMPARE(cache.message("r1")->sender, "Bo Berg");
    QVERIFY(!cache.source("gone"));
    // A repeat of a record met earlier in the same snapshot takes that conversion.
    cache.lastResult[1].sender = "cached";
    // Entry 1 of the previous result is the conversion remembered for r1, and it now bears the
    // mark. Both copies of `later` equal the remembered record, so both must come out as "cached";
    // the new r2 is converted normally and brings the number of records to two.
    const QList<Message> twice = cache.apply(snapshot({later, later, live("r2")}));
    QCOMPARE(twice.size(), 3);
    QCOMPARE(twice[0].sender, "cached");
    QCOMPARE(twice[1].sender, "cached");
    QCOMPARE(twice[2].remoteID, "r2");
    QCOMPARE(cache.records.size(), 2);
}

// Flattens the converted messages into plain texts, so that lists from two different caches can be
// compared by value and a mismatch prints readably. The kind is reduced to "d" for direct and "o"
// for anything else.
static QStringList summary(const QList<Message>& messages) {
    QStringList out;
    for (const Message& m : messages)
        out << QStringList{m.idText(),
                           m.sender,
                           m.initials,
                           m.subject,
                           m.body,
                           m.category,
                           m.kind == ConversationKind::direct ? "d" : "o",
                           m.unread ? "u" : "r",
                           m.replyToText(),
                           QString::number(m.sentAt)}
                   .join(u'|');
    return out;
}

// Joins the message texts as they are, without parsing them, so a caller can pass a broken or
// foreign element such as "0" and get a document that is damaged at just that place.
static QByteArray document(const QList<QByteArray>& messages) {
    return R"({"version":1,"account":{"id":"acct","provider":"x","origin":"https://o"},"scopes":[],"messages":[)" +
           messages.toList().join(',') + R"(],"fetchedAt":1})";
}

// `body` is pasted in raw and must already be escaped for JSON. `extra` goes after the last field,
// so R"(,"focusIndex":2)" gives the object a second focusIndex key after the 0. As the parameters
// are C strings, a NUL byte can't be passed in; the cases that need one insert it with replace()
// afterwards.
static QByteArray message(const char* id, const char* body, const char* extra = "") {
    return QByteArray(R"({"id":")") + id + R"(","messageId":"m","scopeId":"personal","conversationId":"c",)" +
           R"("senderId":"1","sender":"S","subject":"s","body":")" + body +
           R"(","categories":["a"],"kind":"direct","createdAt":1,"unread":true,"focused":false,"focusIndex":0)" +
           extra + "}";
}

void LiveMessageCacheTest::decodeReusesUnchangedRecords() {
    // The order matters, because a document is compared with the last one that decoded. Repeated
    // neighbours check a document with nothing changed. Replacing "}]," touches only the end of
    // the message list, as the bracket text in the bodies has a blank between brace and bracket;
    // it adds a second messages key, once spelled with an escape. QByteArray gets explicit lengths
    // where a NUL byte is included, since it would otherwise stop there.
    const QList<QByteArray> documents{
        document({message("a", "one"), message("b", "two"), message("c", "three")}),
        // b changed, c gone, d new, a unchanged but with other key order and blanks.
        document(
            {R"( { "body":"one", "id":"a","messageId":"m","scopeId":"personal","conversationId":"c","senderId":"1","sender":"S","subject":"s","categories":["a"],"kind":"direct","createdAt":1,"unread":true,"focused":false,"focusIndex":0 } )",
             message("b", "two!"),
             message("d", "four", R"(,"files":[{"name":"f","type":"text/html","data":"YQ=="}])")}),
        document({message("a", "one"), message("b", "two!", R"(,"focusIndex":2)")}),
        QByteArray(R"({"version":1,"messages":[)") + message("a", "one") + "]}",
        document({message("a", "one", R"(,"createdAt":1.0)"), message("a", "one"), message("b", "two!")}),
        document({message("a", "one", R"(,"replyTo":null)"), message("b", "two!", R"(,"files":null)")}),
        document({message("a", "one", R"(,"replyTo":"x")"), message("b", "two!", R"(,"files":[])")}),
        // Quotes, backslashes and brackets inside texts do not end a message early.
        document({message("a", R"(say \"hi\" } ] \\)"), message("caf\\u00e9", "x")}),
        document({message("a", R"(say \"hi\" } ] \\)"), message("caf\\u00e9", "x")}),
        // Unchanged messages inside documents that must fail, or be read differently, exactly as a
        // plain decode fails or reads them.
        document({message("a", R"(say \"hi\" } ] \\)"), message("caf\\u00e9", "x")}) + " trailing",
        document({message("a", R"(say \"hi\" } ] \\)"), message("caf\\u00e9", "x") + ","}),
        document({message("a", R"(say \"hi\" } ] \\)"), "0"}),
        document({message("a", R"(say \"hi\" } ] \\)")}).replace("}],", R"(}],"m\u0065ssages":[],)"),
        document({message("a", R"(say \"hi\" } ] \\)")}).replace("}],", R"(}],"messages":[],)"),
        QByteArray(R"({"messages":[)") + message("a", R"(say \"hi\" } ] \\)") + R"(],"version":1.5})",
        document({message("a", R"(say \"hi\" } ] \\)"), message("a", R"(say \"hi\" } ] \\)")}),
        // A NUL byte refuses the document even where every message but one is unchanged, in the
        // changed one or after the document; the last good one stays the one to compare with.
        document({message("a", R"(say \"hi\" } ] \\)"), message("a", R"(say \"hi\" } ] \\)")}) +
            QByteArray("\0\n", 2),
        document({message("a", R"(say \"hi\" } ] \\)"), message("n", "x").replace("\"x\"", QByteArray("\"x\0y\"", 5))}),
        document({message("a", R"(say \"hi\" } ] \\)"), message("a", R"(say \"hi\" } ] \\)")}),
    };
    // Declared outside the loop so that its memory runs through the whole sequence; a cache per
    // document would never have anything to reuse.
    LiveMessageCache cache;
    for (const QByteArray& json : documents) {
        const auto plain = LiveSnapshot::decode(json);
        const auto reused = cache.decode(json);
        QCOMPARE(reused.ok(), plain.ok());
        if (!plain.ok()) {
            // A failure has to match down to its text. Nothing is applied in that case, and the
            // cache goes into the next document with what it remembered before.
            QCOMPARE(reused.message(), plain.message());
            continue;
        }
        QCOMPARE(reused.value(), plain.value());
        // The long-lived cache may reuse conversions from earlier documents, while the temporary
        // one converts everything afresh. Equal summaries show that the reuse does not alter what
        // is displayed.
        QCOMPARE(summary(cache.apply(reused.value())), summary(LiveMessageCache().apply(plain.value())));
        // The identity the decoder hashed from the UTF-8 it read is the one the rule gives for `id`.
        for (const LiveMessage& decoded : reused.value().messages) {
            // `bare` has nothing but the id, so its identity must be worked out from that text,
            // independent of anything the decoder stored with the record.
            LiveMessage bare;
            bare.id = decoded.id;
            QCOMPARE(decoded.localID(), bare.localID());
        }
    }
}

void LiveMessageCacheTest::unchangedMessagesAreNotDecodedAgain() {
    LiveMessageCache cache;
    const QByteArray a = message("a", R"(say \"hi\" } ] \\)");
    // `first` is kept to the end of the test. That holds its body texts in memory, so an equal
    // address later on means shared storage and not a recycled allocation.
    const auto first = cache.decode(document({a, message("b", "two")}));
    QVERIFY(first.ok());
    // A new buffer with the same message a (moved one place down) and a changed message b.
    const auto second = cache.decode(document({message("n", "new"), a, message("b", "two!")}));
    QVERIFY(second.ok());
    // Message a moved from place 0 to place 1 and still shares its body, so unchanged messages are
    // recognised by their content and not by their index. The changed b must have storage of its
    // own.
    QVERIFY(second.value().messages[1].body.utf8().constData() == first.value().messages[0].body.utf8().constData());
    QVERIFY(second.value().messages[2].body.utf8().constData() != first.value().messages[1].body.utf8().constData());
    QCOMPARE(second.value().messages[2].body, "two!");
    // A failed document leaves the last good one as the one to compare with; so does one refused
    // for a NUL byte, after it or inside a changed message.
    const QList<QByteArray> failing{
        document({a, "[]"}),
        document({a}) + QByteArray("\0\n", 2),
        document({a, message("n", "x").replace("\"x\"", QByteArray("\"x\0y\"", 5))}),
    };
    // Message a is unchanged in each failing document, so a decoder that replaced its memory too
    // early would lose or swap the stored text. The good document decoded after each failure must
    // still share the body that came from the very first decode.
    for (const QByteArray& json : failing) {
        QVERIFY(!cache.decode(json).ok());
        const auto third = cache.decode(document({a}));
        QVERIFY(third.ok());
        QVERIFY(third.value().messages[0].body.utf8().constData() == first.value().messages[0].body.utf8().constData());
    }
}

// A document read whole is parsed in its own buffer when that keeps room after its end: whatever
// the room holds is not part of the document.
void LiveMessageCacheTest::documentsParsedWhereTheyAre() {
    const QByteArray whole = document({message("a", "one"), message("b", "two")});
    // Pairs of a document and the bytes placed behind it. In several of them those bytes would
    // complete or alter the text if read: a lost closing brace is supplied, the number 1 would go
    // on as 12, and an open string would be closed.
    const QList<std::pair<QByteArray, QByteArray>> cases{
        {whole, R"(,"messages":[]} trailing)"},
        {document({message("a", "one"), message("b", "owt")}), QByteArray(64, ' ')},
        {whole.chopped(1), "}"},
        {R"({"version":1,"messages":[],"fetchedAt":1)", "2}"},
        {"1", "23"},
        {R"({"version":1,"account":{"id":"a","provider":"x","origin":"o"},"scopes":[],"messages":[],"fetchedAt":"x)",
         R"("})"},
    };
    for (const auto& [text, after] : cases) {
        QByteArray json = text + after + QByteArray(128, 'x');
        // Shortens the size but keeps the allocation, so the rest of `after` and the filler remain
        // behind the end. The check below makes sure that at least 128 bytes of room are really
        // there.
        json.truncate(text.size());
        QVERIFY(json.capacity() - json.size() >= 128);
        const auto inPlace = LiveMessageCache().decode(json);
        // Decodes a deep copy of exactly the document's bytes, which gives a reference that the
        // surplus behind `json` cannot influence.
        const auto plain = LiveSnapshot::decode(QByteArray(text.constData(), text.size()));
        QCOMPARE(inPlace.ok(), plain.ok());
        if (plain.ok())
            QCOMPARE(inPlace.value(), plain.value());
        else
            QCOMPARE(inPlace.message(), plain.message());
    }

    // Room before the start of the data (left by taking bytes off its front) is no room after its
    // end: such a buffer is parsed from a copy, whose size shows in the decoder's buffers.
    LiveSnapshot::keepDecodeBuffersFor(std::chrono::seconds(60));
    const QByteArray large = document({message("a", QByteArray(2 << 20, 'x').constData())});
    QByteArray roomAfter = large + QByteArray(128, ' ');
    roomAfter.truncate(large.size());
    LiveSnapshot::releaseDecodeBuffers();
    QVERIFY(LiveMessageCache().decode(roomAfter).ok());
    // The baseline: what the decoder holds for this document of a little over 2 MiB when no copy
    // of it was needed. The buffers are released before both decodes so that the two sizes start
    // from the same state.
    const std::size_t parsedWhereItIs = LiveSnapshot::decodeBufferBytes();
    QByteArray roomBefore(256 + large.size(), Qt::Uninitialized);
    std::memcpy(roomBefore.data() + 256, large.constData(), std::size_t(large.size()));
    // Removing bytes at the front moves the start of the data forward instead of moving the
    // content, so the 256 free bytes now lie before it. Capacity minus size still counts them,
    // which is why that difference alone can't show whether there is room behind the end.
    roomBefore.remove(0, 256);
    QVERIFY(roomBefore.capacity() - roomBefore.size() >= 256);
    QVERIFY(roomBefore.data_ptr().freeSpaceAtEnd() < 64);
    LiveSnapshot::releaseDecodeBuffers();
    const auto copied = LiveMessageCache().decode(roomBefore);
    QVERIFY(copied.ok());
    QCOMPARE(copied->messages.size(), 1);
    // (A copy buffer kept from earlier, small decodes is under 1 MB, well under half of this one.)
    QCOMPARE_GE(LiveSnapshot::decodeBufferBytes(), parsedWhereItIs + std::size_t(large.size()) / 2);
    LiveSnapshot::releaseDecodeBuffers();
    LiveSnapshot::keepDecodeBuffersFor(std::chrono::seconds(3));
}

void LiveMessageCacheTest::largeBuffersGoOnceDecodingIdles() {
    const QByteArray body(3 << 20, 'x');
    const QByteArray large = document({message("a", body.constData())});
    const QByteArray small = document({message("a", "one")});
    const auto bufferBytes = [] { return LiveSnapshot::decodeBufferBytes(); };

    // Without a wait they go at once; small ones stay.
    LiveSnapshot::keepDecodeBuffersFor(std::chrono::milliseconds(0));
    QVERIFY(LiveSnapshot::decode(large).ok());
    QVERIFY(bufferBytes() < (1u << 21));

    // Kept while decodes follow one another, whichever reader asks, then given back once the
    // thread's event loop has idled for the interval.
    LiveSnapshot::keepDecodeBuffersFor(std::chrono::milliseconds(100));
    LiveMessageCache cache;
    QVERIFY(cache.decode(large).ok());
    QVERIFY(bufferBytes() > (3u << 20));
    // A small document through the other reader must neither shrink nor release what the large one
    // left behind, as more large ones may follow.
    QVERIFY(LiveSnapshot::decode(small).ok());
    QVERIFY(bufferBytes() > (3u << 20));
    // Waits by running the event loop, which the release depends on; a blocking sleep would keep
    // the buffers in place however long it lasted.
    QTRY_VERIFY(bufferBytes() < (1u << 21));
    // What the memo remembers is not the parser's: reuse still works after the buffers went.
    const auto again = cache.decode(QByteArray(large.constData(), large.size()));
    QVERIFY(again.ok());
    QCOMPARE(again.value().messages.first().body, body.constData());
    LiveSnapshot::keepDecodeBuffersFor(std::chrono::seconds(3));
}

QTEST_GUILESS_MAIN(LiveMessageCacheTest)
#include "LiveMessageCacheTest.moc"
