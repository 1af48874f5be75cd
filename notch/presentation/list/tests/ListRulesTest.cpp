// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LabelColors.h"
#include "ListTexts.h"

#include <QTest>

// Checks the label colour rules and the list texts against fixed expected values by calling the
// static functions of LabelColors and ListTexts directly, without a ListRules object or a QML
// engine. Qt Test pairs a slot with the one named like it plus `_data`: the data slot fills a
// table, and the test slot then runs once per row and reads the columns with QFETCH. Column names
// and types must agree between the two, or the fetch fails at run time. The slots share no state,
// so they can run singly or in any order.
class ListRulesTest : public QObject {
    Q_OBJECT

private slots:
    void colorKeys_data();
    void colorKeys();
    void fnv1aOverUtf16Units();
    void labelColor_data();
    void labelColor();
    void chipTextContrast_data();
    void chipTextContrast();
    void everyChipReadable();
    void emptyTitlePrecedence_data();
    void emptyTitlePrecedence();
    void countTexts();
    void summary_data();
    void summary();
};

void ListRulesTest::colorKeys_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::newRow("alias") << "Needs response"
                           << "needs-response";
    // The alias lookup is case-sensitive, so this label takes the general path: lowercasing and
    // the hyphen give the same text as the table entry. That is why both spellings share a colour.
    QTest::newRow("lower case misses the alias but lands on the same key") << "needs response"
                                                                           << "needs-response";
    QTest::newRow("alias with ampersand") << "Introductions & opportunities"
                                          << "introductions-opportunities";
    // Two spaces give two hyphens. Collapsing them would change the key, and with it the hash and
    // possibly the colour.
    QTest::newRow("unknown: every space becomes a hyphen") << "Q3  Road Map"
                                                           << "q3--road-map";
    QTest::newRow("ampersand kept outside the table") << "Feedback & Ideas"
                                                      << "feedback-&-ideas";
}

void ListRulesTest::colorKeys() {
    QFETCH(QString, label);
    QFETCH(QString, key);
    QCOMPARE(LabelColors::colorKey(label), key);
}

void ListRulesTest::fnv1aOverUtf16Units() {
    // Empty text never enters the loop, so the result is the starting value of the hash.
    QCOMPARE(LabelColors::fnv1a(QString()), 2166136261u);
    // The last digit of this value also explains the colour rows below: modulo 10 it selects
    // palette entry 8.
    QCOMPARE(LabelColors::fnv1a(QStringLiteral("needs-response")), 158502158u);
    // A character outside the BMP is two code units; hashing code points or UTF-8 bytes gives other values.
    QCOMPARE(LabelColors::fnv1a(QStringLiteral("caf\u00E9-\u2615-\U0001F600")), 4131759520u);
}

// Expected colours are in lower case because QColor::name() writes them that way, whatever the
// case of the input.
void ListRulesTest::labelColor_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QVariantMap>("scopeColors");
    QTest::addColumn<QString>("expected");
    const QVariantMap none;
    // Rows with an empty table test the palette alone. Here the key is "needs-response" and entry
    // 8 is 0xFFC09F.
    QTest::newRow("palette by alias key") << "Needs response" << none << "#ffc09f";
    QTest::newRow("same key, same colour") << "needs response" << none << "#ffc09f";
    // This colour stands in the palette twice, at entries 5 and 7, so the row fixes the visible
    // colour but not which entry was picked.
    QTest::newRow("Updates & context") << "Updates & context" << none << "#79addc";
    QTest::newRow("Launch") << "Launch" << none << "#ffc09f";
    QTest::newRow("Design") << "Design" << none << "#adf7b6";
    QTest::newRow("Release") << "Release" << none << "#d2c3f5";
    QTest::newRow("Feedback") << "Feedback" << none << "#f6adaf";
    // Mixed-case digits are accepted. The expected colour differs from the "Launch" palette
    // colour, so the row shows that the table was really used.
    QTest::newRow("service colour wins") << "Launch" << QVariantMap{{"Launch", "#1A2b3C"}} << "#1a2b3c";
    // The two spellings share a key but not a table entry, so the black meant for "Needs response"
    // is not applied and the palette colour remains.
    QTest::newRow("entry is looked up by the label text, not its key")
        << "needs response" << QVariantMap{{"Needs response", "#000000"}} << "#ffc09f";
    // The malformed entries from here on must all end at #ffc09f, the colour "Launch" gets without
    // a table.
    QTest::newRow("no number sign") << "Launch" << QVariantMap{{"Launch", "1a2b3c"}} << "#ffc09f";
    // QColor itself would read "#abc" as a colour, so this row guards the stricter length rule of
    // parseHex().
    QTest::newRow("three digits") << "Launch" << QVariantMap{{"Launch", "#abc"}} << "#ffc09f";
    // The trailing space makes eight characters, which the length test refuses.
    QTest::newRow("trailing text") << "Launch" << QVariantMap{{"Launch", "#1a2b3c "}} << "#ffc09f";
    QTest::newRow("not hex") << "Launch" << QVariantMap{{"Launch", "#12345g"}} << "#ffc09f";
    // Seven characters with a number sign in front pass the first test, and toUInt() would accept
    // the plus sign. Only the check of each digit refuses this text.
    QTest::newRow("signed digits") << "Launch" << QVariantMap{{"Launch", "#+12345"}} << "#ffc09f";
}

void ListRulesTest::labelColor() {
    QFETCH(QString, label);
    QFETCH(QVariantMap, scopeColors);
    QFETCH(QString, expected);
    // The QVariantMap argument selects the overload that ListRules uses for tables coming from
    // QML.
    const QColor color = LabelColors::color(label, scopeColors);
    QCOMPARE(color.name(), expected);
    // Checked separately because name() leaves out the alpha channel.
    QCOMPARE(color.alpha(), 255);
}

void ListRulesTest::chipTextContrast_data() {
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("ratio");
    // The ratios are rounded to two decimals, and each belongs to the text colour named in the
    // same row, not to the rejected one.
    QTest::newRow("service blue takes white") << "#3e63dd"
                                              << "#ffffff" << 5.21;
    QTest::newRow("palette lavender keeps black") << "#d2c3f5"
                                                  << "#000000" << 12.87;
    // With the lowest luminance in the palette, this entry has the smallest contrast to black; the
    // other palette colours do better.
    QTest::newRow("darkest palette entry keeps black") << "#79addc"
                                                       << "#000000" << 8.82;
    QTest::newRow("black") << "#000000"
                           << "#ffffff" << 21.0;
    QTest::newRow("white") << "#ffffff"
                           << "#000000" << 21.0;
    // Near the crossover black and white are both about 4.6:1; the better one wins.
    QTest::newRow("crossover, dark side") << "#757575"
                                          << "#ffffff" << 4.61;
    // Only two steps lighter than the row above, yet the choice flips: black reaches 4.69, so
    // white gets 21 / 4.69, about 4.48.
    QTest::newRow("crossover, light side") << "#777777"
                                           << "#000000" << 4.69;
}

void ListRulesTest::chipTextContrast() {
    QFETCH(QString, background);
    QFETCH(QString, text);
    QFETCH(double, ratio);
    const QColor chosen = LabelColors::textColor(QColor(background));
    QCOMPARE(chosen.name(), text);
    // The tolerance of 0.01 absorbs the rounding of the expected ratios. On failure the message
    // prints the ratio actually computed.
    QVERIFY2(qAbs(LabelColors::contrast(QColor(background), chosen) - ratio) < 0.01,
             qPrintable(QString::number(LabelColors::contrast(QColor(background), chosen))));
}

void ListRulesTest::everyChipReadable() {
    // Any colour the service may send: every step of 15 per channel, plus the whole palette.
    QList<QColor> backgrounds;
    // 255 is a multiple of 15, so each channel takes 18 values including both ends. That gives 18
    // x 18 x 18 = 5832 colours, with pure black and pure white among them.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                backgrounds.append(QColor(r, g, b));
    for (const quint32 rgb : LabelColors::palette)
        backgrounds.append(QColor::fromRgb(rgb));
    for (const QColor& background : backgrounds) {
        const double ratio = LabelColors::contrast(background, LabelColors::textColor(background));
        // The colour name goes into the message because the loop has no data rows that would
        // identify the failing background.
        QVERIFY2(ratio >= 4.5, qPrintable(background.name() + u' ' + QString::number(ratio)));
    }
}

void ListRulesTest::emptyTitlePrecedence_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("label");
    QTest::addColumn<InboxFilter>("filter");
    QTest::addColumn<QString>("title");
    // Rows that should not be narrowed by a label use `everyLabel`, the same constant emptyTitle()
    // compares with.
    const QString all = QString(everyLabel);
    // Loading, error, search, label and filter are all set at once, so only the order of the tests
    // can produce this title. The next rows drop the leading conditions one after another.
    QTest::newRow("loading beats everything")
        << true << true << "x"
        << "Launch" << InboxFilter::focused << QString("Connecting to Tavrin\u2026");
    QTest::newRow("error beats search")
        << false << true << "x" << all << InboxFilter::all << "Inbox unavailable";
    QTest::newRow("search beats filter")
        << false << false << "x" << all << InboxFilter::focused << "No matching messages";
    // The search is empty here, so the label alone must bring up the title for no matches.
    QTest::newRow("label beats filter") << false << false << ""
                                        << "Launch" << InboxFilter::direct << "No matching messages";
    QTest::newRow("focused") << false << false << "" << all << InboxFilter::focused << "No focused messages";
    QTest::newRow("direct") << false << false << "" << all << InboxFilter::direct << "No direct messages";
    // Review has no title of its own and reaches the default branch.
    QTest::newRow("review") << false << false << "" << all << InboxFilter::review << "You're all caught up";
}

void ListRulesTest::emptyTitlePrecedence() {
    QFETCH(bool, loading);
    QFETCH(bool, error);
    QFETCH(QString, query);
    QFETCH(QString, label);
    QFETCH(InboxFilter, filter);
    QFETCH(QString, title);
    QCOMPARE(ListTexts::emptyTitle(loading, error, query, label, filter), title);
}

void ListRulesTest::countTexts() {
    // One and two lie on either side of the switch from singular to plural.
    QCOMPARE(ListTexts::replyCountText(1), "1 reply");
    QCOMPARE(ListTexts::replyCountText(2), "2 replies");
    QCOMPARE(ListTexts::indicatorAccessibleName(2, "Personal inbox", 5),
             "2 unread Personal inbox, 3 in other inboxes");
    // The scope counts 4 and the total only 3, so the difference of -1 must be raised to 0.
    QCOMPARE(ListTexts::indicatorAccessibleName(4, "Launch crew", 3),
             "4 unread Launch crew, 0 in other inboxes");
    // Together with the next check this fixes the difference between the menus: the indicator menu
    // writes "0 unread", the title menu drops the count.
    QCOMPARE(ListTexts::scopeMenuTitle("Inbox", 0, true), QString("Inbox \u00B7 0 unread \u2713"));
    QCOMPARE(ListTexts::titleMenuTitle("Launch crew", 0), "Launch crew");
    QCOMPARE(ListTexts::titleMenuTitle("Launch crew", 2), QString("Launch crew \u00B7 2 unread"));
    QCOMPARE(ListTexts::directTabTitle(0), "DMs");
    QCOMPARE(ListTexts::directTabTitle(1), "DMs 1");
    // Unlike the direct tab two checks above, the focused tab must show its zero.
    QCOMPARE(ListTexts::focusedTabTitle(0), "Focused 0");
}

// The kind is kept as text, so each row also runs conversationKindFromRaw(), the conversion
// ListRules applies to names from QML.
void ListRulesTest::summary_data() {
    QTest::addColumn<InboxFilter>("filter");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("personal");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing narrows") << InboxFilter::all << "" << false << "";
    // Focused is a tab of its own, so it must leave the summary as empty as filter `all` does.
    QTest::newRow("focused tab is not a summary") << InboxFilter::focused << "" << false << "";
    QTest::newRow("unread and kind") << InboxFilter::unread << "Thread" << false
                                     << QString("Unread \u00B7 Thread");
    // The same filter is named "Spam" in a personal scope and "Needs review" in a team scope; the
    // next row covers the second case.
    QTest::newRow("review, personal") << InboxFilter::review << "" << true << "Spam";
    QTest::newRow("review, team") << InboxFilter::review << "Shared inbox" << false
                                  << QString("Needs review \u00B7 Shared inbox");
    QTest::newRow("direct kind") << InboxFilter::all << "Direct" << false << "Direct";
}

void ListRulesTest::summary() {
    QFETCH(InboxFilter, filter);
    QFETCH(QString, kind);
    QFETCH(bool, personal);
    QFETCH(QString, text);
    QCOMPARE(ListTexts::summary(filter, conversationKindFromRaw(kind), personal), text);
}

// Runs the slots under a QCoreApplication, so no display is needed; QColor is a plain value and
// works without a GUI application.
QTEST_GUILESS_MAIN(ListRulesTest)
#include "ListRulesTest.moc"
