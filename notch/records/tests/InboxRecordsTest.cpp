// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "InboxRecords.h"

#include <QMetaProperty>
#include <QTest>

// Checks the text forms, lookups and bounded display fields of the inbox records with Qt Test. A
// slot ending in _data fills a table, and the slot of the same name then runs once for each row,
// fetching the columns by name, so names and types must agree between the two. The remaining slots
// run once. Each test builds its own records, so none depends on the order in which they run.
class InboxRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void colourText_data() {
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::addColumn<QString>("hex");
        // 0.68 * 255 is 173.4, which rounds to 173 or "ad"; 0.75 * 255 is 191.25, which rounds to
        // 191 or "bf".
        QTest::newRow("live colour") << 0.68 << 0.75 << 1.0 << "#adbfff";
        QTest::newRow("black") << 0.0 << 0.0 << 0.0 << "#000000";
        // -0.5 becomes 0 and 1.7 becomes 1. 0.5 * 255 is 127.5, which rounds away from zero to
        // 128, hence "80".
        QTest::newRow("out of range is clamped") << -0.5 << 1.7 << 0.5 << "#00ff80";
        QTest::newRow("not a number reads as zero") << std::nan("") << 1.0 << 1.0 << "#00ffff";
    }
    void colourText() {
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        QFETCH(QString, hex);
        // The extra parentheses keep the macro from splitting its argument at the commas inside
        // the braces.
        QCOMPARE((SrgbColor{red, green, blue}.hex()), hex);
    }

    void enumerationTexts() {
        QStringList kinds;
        for (const ConversationKind kind : allConversationKinds())
            kinds << rawValue(kind);
        // The order is compared as well as the texts, because menus rely on it.
        QCOMPARE(kinds, (QStringList{"Shared inbox", "Thread", "Direct"}));
        QCOMPARE(conversationKindFromRaw("Direct"), std::optional(ConversationKind::direct));
        // Only the case differs from the accepted text, and the lookup must still refuse it.
        QCOMPARE(conversationKindFromRaw("direct"), std::nullopt);
        // Goes to text and back for each listed filter. If two shared a text, the later one would
        // come back as the earlier and fail.
        for (const InboxFilter filter : allInboxFilters())
            QCOMPARE(inboxFilterFromName(filterName(filter)), std::optional(filter));
        QCOMPARE(inboxFilterFromName("everything"), std::nullopt);
    }

    void scopesCompareByRawValue() {
        QCOMPARE(InboxScope("personal"), InboxScope::personal());
        QVERIFY(InboxScope("team-a") != InboxScope("team-b"));
        // Scopes that compare equal must hash equally, or a hash table would miss an entry stored
        // under an equal key.
        QCOMPARE(qHash(InboxScope("team-a")), qHash(InboxScope(QStringLiteral("team-a"))));
        QCOMPARE(InboxScope::allCases(),
                 (QList<InboxScope>{InboxScope("personal"), InboxScope("demo-team-launch")}));
    }

    void uuidTextIsUpperCaseWithoutBraces() {
        const QUuid id = QUuid::fromString(QStringLiteral("{ba7816bf-8f01-cfea-4141-40de5dae2223}"));
        QCOMPARE(uuidString(id), QStringLiteral("BA7816BF-8F01-CFEA-4141-40DE5DAE2223"));
        QCOMPARE(uuidFromString(uuidString(id)), id);
        // Unparsable text gives a null id, so callers have to test for that instead of expecting
        // an error.
        QVERIFY(uuidFromString("not an id").isNull());
    }

    // Views read records through the meta-object, as QML does.
    void fieldsReadableThroughMetaObject() {
        Message message;
        message.id = QUuid::createUuid();
        message.sender = QStringLiteral("Mira");
        message.kind = ConversationKind::thread;
        message.color = liveMessageColor;
        message.replyTo = QStringLiteral("m-1");
        const QMetaObject& meta = Message::staticMetaObject;
        // Captures the message by reference and looks the property up by its declared name, so the
        // getter named in Q_PROPERTY runs, not the C++ field of the same name.
        const auto read = [&](const char* name) {
            return meta.property(meta.indexOfProperty(name)).readOnGadget(&message);
        };
        QCOMPARE(read("sender").toString(), QStringLiteral("Mira"));
        QCOMPARE(read("kind").toString(), QStringLiteral("Thread"));
        QCOMPARE(read("id").toString(), uuidString(message.id));
        QCOMPARE(read("replyTo").toString(), QStringLiteral("m-1"));
        // remoteID was never set; its getter turns the absent value into empty text.
        QCOMPARE(read("remoteID").toString(), QString());
        // The colour travels as a gadget inside a QVariant and has to come out with its components
        // intact.
        QCOMPARE(read("color").value<SrgbColor>().hex(), QStringLiteral("#adbfff"));
    }

    // One-line fields reach views bounded; the record keeps every character.
    void oneLineFieldsAreBoundedForViews_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString limit(displayLineLimit, u'a');
        // Two UTF-16 units that form a single character on screen.
        const QString e = QStringLiteral("e\u0301"); // e and a combining acute accent
        // One code point outside the basic plane, stored as two UTF-16 units.
        const QString face = QStringLiteral("\U0001F600");
        QTest::newRow("short") << QStringLiteral("Mira Ostrova") << QStringLiteral("Mira Ostrova");
        QTest::newRow("exactly the limit") << limit << limit;
        // 1001 units go in: the last letter is dropped and the ellipsis takes its place.
        QTest::newRow("one over") << limit + u'b' << limit + QChar(0x2026);
        QTest::newRow("ten megabytes") << QString(10'000'000, u'x') << QString(displayLineLimit, u'x') + QChar(0x2026);
        // After 999 letters the pair fills units 1000 and 1001, so a plain cut at 1000 would leave
        // half of it. The whole face goes, and 999 letters remain.
        QTest::newRow("surrogate pair across the limit")
            << QString(displayLineLimit - 1, u'a') + face + u'z' << QString(displayLineLimit - 1, u'a') + QChar(0x2026);
        // A cut at 1000 would keep the "e" and lose its accent, showing a different character, so
        // both are dropped.
        QTest::newRow("combining mark across the limit")
            << QString(displayLineLimit - 1, u'a') + e + u'z' << QString(displayLineLimit - 1, u'a') + QChar(0x2026);
    }
    void oneLineFieldsAreBoundedForViews() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(displayLine(text), shown);
        Message message;
        message.sender = message.subject = message.category = text;
        const QMetaObject& meta = Message::staticMetaObject;
        // These three properties have separate getters, so each is read to show that it applies
        // the bound.
        for (const char* name : {"sender", "subject", "category"})
            QCOMPARE(meta.property(meta.indexOfProperty(name)).readOnGadget(&message).toString(), shown);
        // The field itself must still hold the full text; only the property is shortened.
        QCOMPARE(message.subject, text);
        // The reply types declare sender getters of their own, so the bound on Message proves
        // nothing for them.
        const DemoReply demo{QUuid(), text, QString()};
        QCOMPARE(DemoReply::staticMetaObject.property(DemoReply::staticMetaObject.indexOfProperty("sender"))
                     .readOnGadget(&demo)
                     .toString(),
                 shown);
        ConversationReply row;
        row.sender = text;
        QCOMPARE(ConversationReply::staticMetaObject
                     .property(ConversationReply::staticMetaObject.indexOfProperty("sender"))
                     .readOnGadget(&row)
                     .toString(),
                 shown);
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(InboxRecordsTest)
#include "InboxRecordsTest.moc"
