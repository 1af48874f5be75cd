// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LiveRecords.h"
#include "NotchConfiguration.h"
#include "VisualizationFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QStringBuilder>
#include <QTest>
#include <array>
#include <functional>

// Checks that JSON records decode to the right values or fail with a message naming the offending
// key, and that decoded texts can be changed independently. Most snapshot tests start from one
// valid message and snapshot, apply a small change, and pass the resulting bytes to
// LiveSnapshot::decode(). Several also run decodeReference() on the same bytes and require the
// same outcome. The remaining tests cover the smaller records, the encoding of file lists, and
// finding and loading the configuration file.
static QJsonObject baseMessage() {
    return QJsonObject{{"id", "rec-1"},
                       {"messageId", "msg-1"},
                       {"scopeId", "personal"},
                       {"conversationId", "c-1"},
                       {"senderId", "12345"},
                       {"sender", "Mira Ostrova"},
                       {"subject", "Hello"},
                       {"body", "Some *body*"},
                       {"categories", QJsonArray{"needs-response"}},
                       {"kind", "direct"},
                       {"createdAt", 1712345678},
                       {"unread", true},
                       {"focused", false},
                       {"focusIndex", 0},
                       {"replyTo", "msg-0"},
                       {"conversationTitle", "Chat"}};
}

// Builds a valid snapshot, lets the callback alter it and its single message, and returns compact
// JSON. With an empty callback the result must decode, so a failing row can be blamed on its own
// change.
static QByteArray
snapshotWith(const std::function<void(QJsonObject& snapshot, QJsonObject& message)>& change) {
    QJsonObject message = baseMessage();
    QJsonObject snapshot{
        {"version", 1},
        {"account", QJsonObject{{"id", "acct"}, {"provider", "x"}, {"origin", "https://tavrin.test"}}},
        {"scopes", QJsonArray{QJsonObject{{"id", "personal"},
                                          {"name", "Personal inbox"},
                                          {"colors", QJsonObject{{"Needs response", "#ff8800"}}}}}},
        {"fetchedAt", 1712345679.5}};
    // Has to run before the message goes into the array: QJsonArray stores a value, so a later
    // edit of the local object would not reach the output.
    change(snapshot, message);
    // A callback that inserts its own "messages" replaces the usual list, and the message object
    // it was handed is then left out.
    if (!snapshot.contains("messages"))
        snapshot.insert("messages", QJsonArray{message});
    return QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
}

class WireRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void snapshotDecoding_data();
    void snapshotDecoding();
    void decodedSnapshotFields();
    void recordTexts();
    void recordTextsChangeOnTheirOwn();
    void otherRecords_data();
    void otherRecords();
    void fileListEncoding();
    void configurationPath();
    void configurationLoad();
};

using Change = std::function<void(QJsonObject&, QJsonObject&)>;
Q_DECLARE_METATYPE(Change)

void WireRecordsTest::snapshotDecoding_data() {
    QTest::addColumn<QByteArray>("json");
    // Empty: must decode. Otherwise a fragment of the failure text.
    QTest::addColumn<QString>("failure");

    // The JSON is built while the table is being filled, so a row stores finished bytes and not
    // the callback. Leaving out the third argument means the row must decode.
    auto row = [](const char* name, Change change, const char* failure = "") {
        QTest::newRow(name) << snapshotWith(change) << QString::fromUtf8(failure);
    };
    row("complete", [](auto&, auto&) {});
    row("files absent", [](auto&, auto& m) { m.remove("files"); });
    // An optional key may be null as well as absent. Required keys get no such leave: see the
    // "required key null" row.
    row("files null", [](auto&, auto& m) { m.insert("files", QJsonValue::Null); });
    row("files empty", [](auto&, auto& m) { m.insert("files", QJsonArray{}); });
    row("files present", [](auto&, auto& m) {
        m.insert("files",
                 QJsonArray{QJsonObject{{"name", "a.html"}, {"type", "text/html"}, {"data", "PGI+"}}});
    });
    row("optional keys absent", [](auto&, auto& m) {
        m.remove("replyTo");
        m.remove("conversationTitle");
    });
    row("optional keys null", [](auto&, auto& m) {
        m.insert("replyTo", QJsonValue::Null);
        m.insert("conversationTitle", QJsonValue::Null);
    });
    row("extra keys", [](auto& s, auto& m) {
        s.insert("nextCursor", "abc");
        m.insert("reactions", QJsonArray{1, 2});
    });
    row("ten-digit createdAt", [](auto&, auto& m) { m.insert("createdAt", 1712345678); });
    row("fractional thirteen-digit createdAt",
        [](auto&, auto& m) { m.insert("createdAt", 1712345678123.25); });
    // Integers beyond 64 bits are still numbers: accepted where any number goes, ignored elsewhere.
    const auto beyond64Bits = [](Change change) {
        // QJsonValue cannot hold a 30-digit integer exactly and would write it out as a rounded
        // double. So the callback inserts 424242 as a marker, and the digits are swapped in
        // afterwards in the finished text. The marker must not occur anywhere else in the
        // snapshot.
        return snapshotWith(change).replace("424242", "123456789012345678901234567890");
    };
    QTest::newRow("createdAt beyond 64 bits")
        << beyond64Bits([](auto&, auto& m) { m.insert("createdAt", 424242); }) << QString();
    QTest::newRow("unknown key beyond 64 bits")
        << beyond64Bits([](auto& s, auto&) { s.insert("cursor", 424242); }) << QString();
    // Only the inner lists are emptied. The messages list must keep its one entry, because
    // snapshotDecoding() expects exactly one message in every row that decodes.
    row("empty lists", [](auto& s, auto& m) {
        m.insert("categories", QJsonArray{});
        s.insert("scopes", QJsonArray{});
    });

    row(
        "focusIndex missing", [](auto&, auto& m) { m.remove("focusIndex"); },
        "messages[0].focusIndex is missing");
    // There is no conversion between numbers and Booleans: 1 does not pass for true, and the
    // message names both the wanted and the found type.
    row(
        "unread as 1", [](auto&, auto& m) { m.insert("unread", 1); },
        "messages[0].unread must be a Boolean, not an integer");
    row(
        "focusIndex with a fraction", [](auto&, auto& m) { m.insert("focusIndex", 1.5); },
        "messages[0].focusIndex must be a whole number");
    row(
        "required key null", [](auto&, auto& m) { m.insert("body", QJsonValue::Null); },
        "messages[0].body must be a string, not null");
    row(
        "optional key mistyped", [](auto&, auto& m) { m.insert("replyTo", 7); },
        "messages[0].replyTo must be a string");
    // The index in the path counts from 0 and points at the bad element: "a" at 0 is fine, false
    // at 1 is reported as categories[1].
    row(
        "category not a string",
        [](auto&, auto& m) {
            m.insert("categories", QJsonArray{"a", false});
        },
        "messages[0].categories[1] must be a string");
    row(
        "file without data",
        [](auto&, auto& m) {
            m.insert("files", QJsonArray{QJsonObject{{"name", "a.html"}, {"type", "text/html"}}});
        },
        "messages[0].files[0].data is missing");
    row(
        "files not a list", [](auto&, auto& m) { m.insert("files", "a.html"); },
        "messages[0].files must be a list, not a string");
    // Here the last part of the path is a key taken from the data: the entry "x" in the colors map
    // gives scopes[0].colors.x.
    row(
        "colour not text",
        [](auto& s, auto&) {
            s.insert("scopes",
                     QJsonArray{QJsonObject{{"id", "t"}, {"name", "T"}, {"colors", QJsonObject{{"x", 3}}}}});
        },
        "scopes[0].colors.x must be a string");
    row(
        "account missing", [](auto& s, auto&) { s.remove("account"); }, "account is missing");
    row(
        "account origin missing",
        [](auto& s, auto&) {
            s.insert("account", QJsonObject{{"id", "a"}, {"provider", "x"}});
        },
        "account.origin is missing");
    row(
        "version as text", [](auto& s, auto&) { s.insert("version", "1"); },
        "version must be an integer, not a string");
    // The list holds an empty object and then 4. The expected text is about the first element,
    // which lacks its id, and not about the number after it.
    row(
        "message not an object",
        [](auto& s, auto&) {
            s.insert("messages", QJsonArray{QJsonObject{}, 4});
        },
        "messages[0].id is missing");

    QTest::newRow("not JSON") << QByteArray("{\"version\": 1,") << QStringLiteral("not valid JSON");
    QTest::newRow("trailing text") << snapshotWith([](auto&, auto&) {}) + "\nwarning: update available"
                                   << QStringLiteral("not valid JSON");
    // Exactly one document: white space may follow it, nothing else may.
    QTest::newRow("trailing white space") << snapshotWith([](auto&, auto&) {}) + " \t\r\n" << QString();
    // The count constructor is needed to get a real zero byte: a "\0" literal read as a C string
    // would add nothing, and the row would equal the valid snapshot.
    QTest::newRow("trailing NUL") << snapshotWith([](auto&, auto&) {}) + QByteArray(1, '\0')
                                  << QStringLiteral("not valid JSON");
    // The explicit length 2 keeps both bytes, since measuring the literal would stop at the zero.
    // White space after the NUL must not make the NUL acceptable.
    QTest::newRow("NUL then white space") << snapshotWith([](auto&, auto&) {}) + QByteArray("\0\n", 2)
                                          << QStringLiteral("not valid JSON");
    QTest::newRow("second document") << snapshotWith([](auto&, auto&) {}) + "{}"
                                     << QStringLiteral("not valid JSON");
    QTest::newRow("top level list") << QByteArray("[]") << QStringLiteral("must be an object, not a list");
    // The byte 0xff cannot occur in UTF-8, so the text is refused as JSON before the type of
    // version matters.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"version\":\"\xff\"}")
                                   << QStringLiteral("not valid JSON");
    // 1e30 has no fraction but does not fit an integer field, and it gets the same message as a
    // fraction would. A createdAt of about 1.2e29 is accepted above because that field takes any
    // number.
    QTest::newRow("huge integer") << snapshotWith([](auto& s, auto&) { s.insert("version", 1e30); })
                                  << QStringLiteral("version must be a whole number");
}

// Runs both readers on the row's bytes. QCOMPARE and QVERIFY return from the method when they
// fail, so value() is reached only after ok() has been confirmed.
void WireRecordsTest::snapshotDecoding() {
    QFETCH(QByteArray, json);
    QFETCH(QString, failure);

    const auto fast = LiveSnapshot::decode(json);
    const auto reference = LiveSnapshot::decodeReference(json);
    // Both readers apply the same rules: same verdict, same record.
    QCOMPARE(fast.ok(), reference.ok());
    if (failure.isEmpty()) {
        QVERIFY2(fast.ok(), qPrintable(fast.message()));
        QCOMPARE(fast.value(), reference.value());
        QCOMPARE(fast->messages.size(), 1);
        const auto& files = fast->messages[0].files;
        // One check serves all the rows that decode: files may be absent, null or empty, but if
        // there is an entry, it must be the one called a.html.
        QVERIFY(!files || files->isEmpty() || files->at(0).name == "a.html");
    } else {
        QVERIFY(!fast.ok());
        // The full opening is required of the fast reader only. The reference reader must name the
        // same problem, but its message may differ in the rest.
        QVERIFY2(fast.message().startsWith("Could not read the snapshot: "), qPrintable(fast.message()));
        QVERIFY2(fast.message().contains(failure), qPrintable(fast.message()));
        QVERIFY2(reference.message().contains(failure), qPrintable(reference.message()));
    }
}

// Compares decoded fields with literals, which agreement between the two readers alone would not
// prove. focusIndex is set to 3 because the usual 0 could also be a field that was never filled,
// and createdAt has a fraction so that rounding would show.
void WireRecordsTest::decodedSnapshotFields() {
    const auto snap = LiveSnapshot::decode(snapshotWith([](auto&, auto& m) {
        m.insert("files",
                 QJsonArray{QJsonObject{{"name", "a.html"}, {"type", "text/html"}, {"data", "PGI+"}}});
        m.insert("createdAt", 1712345678123.25);
        m.insert("focusIndex", 3);
    }));
    QVERIFY2(snap.ok(), qPrintable(snap.message()));
    QCOMPARE(snap->version, 1);
    QCOMPARE(snap->fetchedAt, 1712345679.5);
    QCOMPARE(snap->account, (LiveAccount{"acct", "x", "https://tavrin.test"}));
    QCOMPARE(snap->scopes.at(0).colors.value("Needs response"), "#ff8800");
    const LiveMessage& m = snap->messages.at(0);
    QCOMPARE(m.id, "rec-1");
    QCOMPARE(m.messageId, "msg-1");
    QCOMPARE(m.senderId, "12345");
    QCOMPARE(m.categories, QList<QString>{"needs-response"});
    QCOMPARE(m.createdAt, 1712345678123.25);
    QCOMPARE(m.focusIndex, 3);
    QCOMPARE(m.replyTo, std::optional<QString>("msg-0"));
    QCOMPARE(m.files->size(), 1);
    QCOMPARE(m.files->at(0), (VisualizationFile{"a.html", "text/html", "PGI+"}));
}

// Texts of every shape, in records whose keys come in different orders: both readers give the
// same texts, and each text of a record stays whole and on its own when the others go or it changes.
void WireRecordsTest::recordTexts() {
    const QList<std::pair<QByteArray, QString>> texts{
        {"", ""},
        {"a", "a"},
        {"rec_12_00ab", "rec_12_00ab"},
        {"a sixteen-byte t", "a sixteen-byte t"},
        {"caf\xc3\xa9 na\xc3\xafve", QString::fromUtf8("caf\xc3\xa9 na\xc3\xafve")},
        {"\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97", QString::fromUtf8("\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97")},
        {"\xf0\x9f\x98\x80 and \\ud83d\\ude00", QString::fromUtf8("\xf0\x9f\x98\x80 and \xf0\x9f\x98\x80")},
        {"line\\nbreak \\\"quoted\\\" caf\\u00e9", QString::fromUtf8("line\nbreak \"quoted\" caf\xc3\xa9")},
    };
    QJsonArray messages;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QJsonObject m = baseMessage();
        // These keys are written by hand further down. Left in place, they would occur twice in
        // the same object.
        for (const char* key : {"id", "messageId", "conversationId", "subject", "replyTo", "conversationTitle"})
            m.remove(key);
        // The remainder picks the list: records 0, 3 and 6 get "a" and "b", records 1, 4 and 7 get
        // "ab", records 2 and 5 get none. The first two lists hold the same letters, so a lost
        // boundary between elements would show.
        m.insert("categories", i % 3 == 0   ? QJsonArray{"a", "b"}
                               : i % 3 == 1 ? QJsonArray{"ab"}
                                            : QJsonArray{});
        messages.append(m);
    }
    QByteArray json = QJsonDocument(QJsonObject{{"version", 1},
                                                {"account", QJsonObject{{"id", "a"}, {"provider", "x"}, {"origin", "o"}}},
                                                {"scopes", QJsonArray{}},
                                                {"messages", messages},
                                                {"fetchedAt", 1}})
                          .toJson(QJsonDocument::Compact);
    // Each record's own texts get the raw JSON text of its row, the id and the subject; every other
    // record has its keys in reverse order.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QByteArray raw = '"' + texts[i].first + '"';
        const QByteArray id = "\"rec-" + QByteArray::number(i) + '"';
        QByteArray fields = "\"id\":" + id + ",\"messageId\":" + raw + ",\"conversationId\":" + raw +
                            ",\"subject\":" + raw + ",\"replyTo\":" + raw + ",\"conversationTitle\":" + raw;
        if (i % 2)
            fields = "\"conversationTitle\":" + raw + ",\"replyTo\":" + raw + ",\"subject\":" + raw +
                     ",\"conversationId\":" + raw + ",\"messageId\":" + raw + ",\"id\":" + id;
        // QJsonObject writes its keys sorted, and with the six keys removed "body" comes first, so
        // {"body" marks the start of a message not yet filled in. For record 2 the search starts
        // at "rec-1" and finds the next such message.
        const qsizetype at = json.indexOf("{\"body\"", i == 0 ? 0 : json.indexOf("\"rec-" + QByteArray::number(i - 1) + '"'));
        // Inserts just behind the opening brace. The added comma separates the new fields from the
        // "body" key that follows them.
        json.insert(at + 1, fields + ',');
    }
    auto fast = LiveSnapshot::decode(json);
    const auto reference = LiveSnapshot::decodeReference(json);
    QVERIFY2(fast.ok(), qPrintable(fast.message()));
    QVERIFY2(reference.ok(), qPrintable(reference.message()));
    QCOMPARE(fast.value(), reference.value());
    QCOMPARE(fast->messages.size(), texts.size());

    QList<LiveMessage> records = fast->messages;
    // Drops the decoded snapshot so that records is the sole holder of its list. While the list
    // was shared, records[i] would first copy it, and the texts would have a second owner that
    // keeps Qt from changing them in place.
    fast = Result<LiveSnapshot>(LiveSnapshot{});
    for (qsizetype i = 0; i < texts.size(); ++i) {
        LiveMessage& m = records[i];
        const QString& text = texts[i].second;
        QCOMPARE(m.id, QStringLiteral("rec-%1").arg(i));
        QCOMPARE(m.messageId, text);
        QCOMPARE(m.conversationId, text);
        QCOMPARE(m.subject, text);
        QCOMPARE(m.replyTo, std::optional<QString>(text));
        QCOMPARE(m.conversationTitle, std::optional<QString>(text));
        const QList<QString> categories =
            i % 3 == 0 ? QList<QString>{"a", "b"} : i % 3 == 1 ? QList<QString>{"ab"} : QList<QString>{};
        QCOMPARE(m.categories, categories);
        // Changed in place where Qt can, and dropped one by one: the others keep their text.
        m.subject.append(u"!");
        m.subject.replace(0, 1, QStringLiteral("#"));
        m.conversationId.clear();
        m.replyTo.reset();
        // For "a" the steps give "a!" and then "#!", which is "#" plus nothing plus "!". For an
        // empty text the appended "!" is itself the first character and gets replaced, leaving "#"
        // alone.
        QCOMPARE(m.subject, text.isEmpty() ? QStringLiteral("#") : u'#' + text.mid(1) + u'!');
        QCOMPARE(m.messageId, text);
        QCOMPARE(m.conversationTitle, std::optional<QString>(text));
        m.messageId = QString();
        // Squeezing may move a text to a new allocation. It is done after the neighbours have been
        // changed or dropped, and the id must still read the same.
        m.id.squeeze();
        QCOMPARE(m.conversationTitle, std::optional<QString>(text));
        QCOMPARE(m.id, QStringLiteral("rec-%1").arg(i));
    }
}

// A record's own texts share one allocation; every change Qt can make to one of them, made while
// the others are alive or after they are gone, gives what it gives on a text of its own and leaves
// the others whole, ends included. (A change that wrote into a neighbour stays inside the one
// allocation, where a memory checker cannot see it: only the neighbours' texts show it.)
void WireRecordsTest::recordTextsChangeOnTheirOwn() {
    // The texts differ from each other, so one that spilled into another is noticed. The subject
    // has outer and double spaces to give the trimming change something to do. Each of the six
    // texts has at least five characters, which the changes at positions 0 and 2 rely on.
    const QByteArray json = snapshotWith([](QJsonObject&, QJsonObject& m) {
        m["messageId"] = "msg-0001";
        m["conversationId"] = "conversation-0001";
        m["subject"] = "  A  subject  ";
        m["conversationTitle"] = "Thread title";
    });
    using Text = QString& (*)(LiveMessage&);
    // Each entry returns a reference, so the test can move a text out of its record as well as
    // read it. The last two dereference optionals, so the JSON must contain both keys.
    const std::array<Text, 6> texts{
        [](LiveMessage& m) -> QString& { return m.id; },
        [](LiveMessage& m) -> QString& { return m.messageId; },
        [](LiveMessage& m) -> QString& { return m.conversationId; },
        [](LiveMessage& m) -> QString& { return m.subject; },
        [](LiveMessage& m) -> QString& { return *m.replyTo; },
        [](LiveMessage& m) -> QString& { return *m.conversationTitle; },
    };
    // At 40 characters this is longer than any single text here. The concatenation further down
    // uses it twice and adds 40 + 1 + 40 = 81 characters in one step.
    const QString wide(40, u'w');
    // Every change is applied to a plain string and to a decoded one, so it must depend on nothing
    // but its argument. The entries that call through std::move use the overloads for temporaries,
    // which may reuse the string's own buffer and so write where neighbours could be.
    const QList<std::pair<const char*, std::function<void(QString&)>>> changes{
        {"append", [](QString& s) { s.append(u'!'); }},
        {"append past the block", [&](QString& s) { s.append(wide); }},
        {"prepend", [](QString& s) { s.prepend(QStringLiteral("<<")); }},
        {"insert", [](QString& s) { s.insert(2, QStringLiteral("in")); }},
        {"replace", [](QString& s) { s.replace(QStringLiteral("t"), QStringLiteral("TTT")); }},
        {"remove the front", [](QString& s) { s.remove(0, 2); }},
        {"resize", [](QString& s) { s.resize(s.size() + 30, u'z'); }},
        {"truncate", [](QString& s) { s.truncate(2); }},
        {"reserve, then append", [](QString& s) {
             s.reserve(100);
             s.append(u'r');
         }},
        {"squeeze", [](QString& s) { s.squeeze(); }},
        {"clear", [](QString& s) { s.clear(); }},
        {"write through data()", [](QString& s) { s.data()[0] = u'#'; }},
        {"fill", [](QString& s) { s.fill(u'f', s.size() + 8); }},
        {"assign Latin-1", [](QString& s) { s = QLatin1String("abcdefghijklmnopqrstuvwxyz0123"); }},
        {"append a concatenation", [&](QString& s) { s += wide % u'-' % wide; }},
        {"to Latin-1 in place", [](QString& s) { s = QString::fromLatin1(std::move(s).toLatin1()); }},
        {"trimmed in place", [](QString& s) { s = std::move(s).simplified().trimmed(); }},
        {"upper case in place", [](QString& s) { s = std::move(s).toUpper(); }},
    };
    // Returns a copy of the record while the decoded snapshot ends with the call, so the texts are
    // then held by the returned record alone. Each case gets a fresh one and cannot inherit damage
    // from the case before.
    const auto decodedRecord = [&] {
        auto decoded = LiveSnapshot::decode(json);
        return decoded.ok() ? decoded->messages.value(0) : LiveMessage{};
    };
    LiveMessage first = decodedRecord();
    QList<QString> originals;
    // Building from pointer and size makes a real copy of the characters. An ordinary QString copy
    // would share the block under test, and a bad write would then alter the expected text too.
    for (Text text : texts)
        originals.append(QString(text(first).constData(), text(first).size()));
    // The case this is about: the six texts over one block.
    for (Text text : texts)
        QVERIFY(text(first).data_ptr().d_ptr() == texts[0](first).data_ptr().d_ptr());

    for (const auto& [name, change] : changes) {
        for (std::size_t k = 0; k < texts.size(); ++k) {
            // Both states matter because Qt decides by the reference count whether it may write in
            // place or must copy first, and the other texts can hold references to the same block.
            for (const bool othersKept : {true, false}) {
                LiveMessage m = decodedRecord();
                // Moved and not copied: a copy would leave a second QString on the same text and
                // push Qt towards copying before each change.
                QString text = std::move(texts[k](m));
                if (!othersKept)
                    m = LiveMessage{};
                // This copy shares its data with the stored original, but the change detaches it
                // first, so the originals remain usable for later cases.
                QString expected = originals[qsizetype(k)];
                change(expected);
                change(text);
                const QByteArray where = QByteArray(name) + ", text " + QByteArray::number(k) +
                                         (othersKept ? ", others kept" : ", others gone");
                QVERIFY2(text == expected, where.constData());
                // The position size() is one past the last character and must hold the terminating
                // zero, even after the text has been shortened or cleared. Comparing the strings
                // does not look there.
                QVERIFY2(text.utf16()[text.size()] == 0, where.constData());
                QVERIFY2(QStringView(text) == expected && text.toUtf8() == expected.toUtf8(), where.constData());
                if (!othersKept)
                    continue;
                for (std::size_t j = 0; j < texts.size(); ++j) {
                    // Text k was moved out of the record, so its slot no longer holds the
                    // original.
                    if (j == k)
                        continue;
                    const QString& other = texts[j](m);
                    QVERIFY2(other == originals[qsizetype(j)], where.constData());
                    // The neighbour's end is checked as well, since a write just past its last
                    // character would leave its visible text equal.
                    QVERIFY2(other.utf16()[other.size()] == 0, where.constData());
                }
            }
        }
    }
}

void WireRecordsTest::otherRecords_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("failure");

    // A bare key and value without outer braces, so that rows can append it to an opened object
    // and close that themselves.
    const QByteArray account = R"("account":{"id":"acct","provider":"x","origin":"https://o"})";
    QTest::newRow("mutation") << "mutation"
                              << R"({"saved":true,"id":"r1",)" + account + "}"
                              << "";
    QTest::newRow("mutation saved as text") << "mutation"
                                            << R"({"saved":"yes","id":"r1",)" + account + "}"
                                            << "saved must be a Boolean, not a string";
    QTest::newRow("mutation without account")
        << "mutation" << QByteArray(R"({"saved":true,"id":"r1"})") << "account is missing";
    QTest::newRow("send") << "send" << QByteArray(R"({"id":"m9","status":"released","extra":1})") << "";
    QTest::newRow("send without status") << "send" << QByteArray(R"({"id":"m9"})") << "status is missing";
    QTest::newRow("subscriptions")
        << "subscriptions"
        << QByteArray(R"({"subscriptions":[{"url":"ws://127.0.0.1:5/sync","ticket":"t","expiresAt":1.5}]})")
        << "";
    // The space in the host makes the address invalid although it is a proper JSON string, so the
    // error is about the URL and not about the type.
    QTest::newRow("subscription url not a URL")
        << "subscriptions"
        << QByteArray(R"({"subscriptions":[{"url":"wss://exa mple/","ticket":"t","expiresAt":1}]})")
        << "subscriptions[0].url is not a valid URL";
    QTest::newRow("subscription url empty")
        << "subscriptions" << QByteArray(R"({"subscriptions":[{"url":"","ticket":"t","expiresAt":1}]})")
        << "subscriptions[0].url is not a valid URL";
    QTest::newRow("hint") << "hint" << QByteArray(R"({"type":"stateChange","version":1})") << "";
    QTest::newRow("hint version as number") << "hint" << QByteArray(R"({"type":"stateChange","version":1.5})")
                                            << "version must be a whole number";
    QTest::newRow("configuration")
        << "configuration"
        << QByteArray(R"({"node":"/n","cli":"/c","origin":"https://o","config":"/d","provider":"x"})") << "";
    // The fragment is the complete message here, which also fixes the opening sentence and the
    // final full stop for this record.
    QTest::newRow("configuration with four keys")
        << "configuration" << QByteArray(R"({"node":"/n","cli":"/c","origin":"https://o","config":"/d"})")
        << "Could not read the Tavrin configuration file: provider is missing.";
    QTest::newRow("file list") << "files" << QByteArray(R"([{"name":"a","type":"t","data":"d"}])") << "";
    QTest::newRow("file list not a list")
        << "files" << QByteArray(R"({"name":"a"})") << "must be a list, not an object";
}

// The record column picks the decoder, and any name without a branch of its own goes to the file
// list. Each branch compares against one fixed value, so a further row that decodes must carry the
// same data as the existing one or bring its own comparison.
void WireRecordsTest::otherRecords() {
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    QFETCH(QString, failure);

    QString message;
    bool ok = false;
    if (record == "mutation") {
        const auto r = LiveMutationResult::decode(json);
        ok = r.ok();
        message = r.message();
        if (ok)
            QCOMPARE(r.value(), (LiveMutationResult{true, "r1", {"acct", "x", "https://o"}}));
    } else if (record == "send") {
        const auto r = LiveSendResult::decode(json);
        ok = r.ok();
        message = r.message();
        if (ok)
            QCOMPARE(r.value(), (LiveSendResult{"m9", "released"}));
    } else if (record == "subscriptions") {
        const auto r = LiveSubscriptions::decode(json);
        ok = r.ok();
        message = r.message();
        if (ok)
            QCOMPARE(r->subscriptions, (QList<LiveSubscription>{
                                           {QUrl("ws://127.0.0.1:5/sync"), "t", 1.5, "ws://127.0.0.1:5/sync"}}));
    } else if (record == "hint") {
        const auto r = LiveStateHint::decode(json);
        ok = r.ok();
        message = r.message();
        if (ok)
            QCOMPARE(r.value(), (LiveStateHint{"stateChange", 1}));
    } else if (record == "configuration") {
        const auto r = NotchConfiguration::decode(json);
        ok = r.ok();
        message = r.message();
        if (ok)
            QCOMPARE(r.value(), (NotchConfiguration{"/n", "/c", "https://o", "/d", "x"}));
    } else {
        const auto r = VisualizationFile::decodeList(json);
        ok = r.ok();
        message = r.message();
        if (ok)
            QCOMPARE(r.value(), (QList<VisualizationFile>{{"a", "t", "d"}}));
    }
    // Comes after the branches, so one line covers both mistakes: a row that should decode but
    // fails, and one that should fail but decodes.
    QCOMPARE(ok, failure.isEmpty());
    if (!ok)
        QVERIFY2(message.contains(failure), qPrintable(message));
}

void WireRecordsTest::fileListEncoding() {
    // The names contain what needs escaping, a quote, a line break and a backslash, along with an
    // é that must stay as its two UTF-8 bytes. The second file has empty data, which must be
    // written as "" and not left out.
    const QList<VisualizationFile> files{{"chart \"q1\".html", "text/html", "PGI+"},
                                         {"t\u00e9st\n\\.html", "text/plain", ""}};
    const QByteArray json = VisualizationFile::encodeList(files);
    // Compares bytes, so the key order name, type, data and the absence of spaces are fixed too.
    QCOMPARE(json,
             QByteArray(R"([{"name":"chart \"q1\".html","type":"text/html","data":"PGI+"},)"
                        "{\"name\":\"t\xc3\xa9st\\n\\\\.html\",\"type\":\"text/plain\",\"data\":\"\"}]"));
    QCOMPARE(VisualizationFile::decodeList(json).value(), files);
    QCOMPARE(VisualizationFile::encodeList({}), QByteArray("[]"));
}

// The three calls give different answers within one process, so path() must read the environment
// anew each time. Both variables belong to the whole process and are put back at the end for
// whatever runs later.
void WireRecordsTest::configurationPath() {
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_CONFIG_HOME", "/srv/conf");
    QCOMPARE(NotchConfiguration::path(), "/srv/conf/tavrin/notch.json");
    // A relative XDG_CONFIG_HOME counts as not set: the result is the same .config folder under
    // HOME as with the variable removed.
    qputenv("XDG_CONFIG_HOME", "relative/conf");
    QCOMPARE(NotchConfiguration::path(), "/home/someone/.config/tavrin/notch.json");
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(NotchConfiguration::path(), "/home/someone/.config/tavrin/notch.json");
    qputenv("HOME", savedHome);
    // qgetenv() returns a null array for an unset variable and an empty one for a variable set to
    // nothing. Testing isNull() restores the first case by unsetting and the second by setting.
    if (savedXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedXdg);
}

void WireRecordsTest::configurationLoad() {
    QTemporaryDir dir;
    const QString path = dir.filePath("notch.json");
    // The directory is new and empty, so this load has to fail, and the message must name the path
    // that was tried.
    const auto missing = NotchConfiguration::load(path);
    QVERIFY(!missing.ok());
    QVERIFY2(missing.message().contains(path), qPrintable(missing.message()));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"node":"/usr/bin/node","cli":"/opt/t/cli.mjs","origin":"http://127.0.0.1:9","config":"/tmp/c","provider":"google"})");
    // Closing flushes the buffered text to disk. Without it, load() opens the file separately and
    // could find it empty or cut short.
    file.close();
    const auto loaded = NotchConfiguration::load(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.message()));
    QCOMPARE(loaded->provider, "google");
    QCOMPARE(loaded->node, "/usr/bin/node");
}

// Supplies main() with a QCoreApplication, so the tests need no display. The .moc include that
// follows is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(WireRecordsTest)
#include "WireRecordsTest.moc"
