// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SearchFolding.h"
#include "SearchIndex.h"

#include <QTest>
#include <array>
#include <random>

using SearchFolding::Rules;

// Checks case-insensitive search from two sides: tables of hand-written cases with known answers,
// and random texts on which the quick searches must agree with a slower, plainer one. The matcher
// is measured against folding both sides and calling QString::contains, and the index is then
// measured against the matcher. A wrong fold can therefore pass the random tests, and the tables
// are what pin it down. Queries are folded before a search, with the same rules as the search
// itself, while texts are handed over as written. The random generators have fixed seeds, so a
// failing run can be repeated.
class SearchFoldingTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs matches() once for each row here, pairing the two by name. The query column is
    // unfolded, as a user would type it.
    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("turkic");
        QTest::addColumn<bool>("found");
        QTest::newRow("ASCII without case") << "Coffee on Friday"
                                            << "COFFEE" << false << true;
        QTest::newRow("ASCII miss") << "Coffee on Friday"
                                    << "tea" << false << false;
        // ß folds to "ss", so the six-unit "Straße" has to match a seven-unit query.
        QTest::newRow("capitals find sharp s") << "Treffen in der Straße"
                                               << "STRASSE" << false << true;
        QTest::newRow("sharp s finds capitals") << "STRASSE 5"
                                                << "straße" << false << true;
        // Both sides fold to "grosse": ẞ and ß have the same two-letter fold.
        QTest::newRow("capital sharp s") << "GROẞE PLÄNE"
                                         << "große" << false << true;
        // U+FB01 folds to "fi", so one unit of text answers for two of the query.
        QTest::newRow("ligature in the text") << "a \uFB01ne day"
                                              << "FINE" << false << true;
        QTest::newRow("ligature in the query") << "Fine day"
                                               << "\uFB01ne" << false << true;
        QTest::newRow("accents fold, not strip") << "CAFÉ"
                                                 << "café" << false << true;
        // É folds to é and keeps its accent; the next row holds the other half of that rule.
        QTest::newRow("accent is not its base letter") << "café"
                                                       << "cafe" << false << false;
        // Σ, σ and the word-final ς all fold to σ, so the last letter matches although the two
        // sides write it differently.
        QTest::newRow("final sigma") << "ΟΔΟΣ"
                                     << "οδος" << false << true;
        // One character that folds to three, the longest expansion in Unicode case folding.
        QTest::newRow("Greek with three-part fold") << "\u0390"
                                                    << "\u03B9\u0308\u0301" << false << true;
        QTest::newRow("long s") << "Congreſs"
                                << "CONGRESS" << false << true;
        // The Kelvin sign folds to plain ASCII k, so a search for an ASCII letter cannot simply
        // pass over non-ASCII text.
        QTest::newRow("Kelvin sign") << "5 \u212A"
                                     << "k" << false << true;
        // Each side is a surrogate pair, D801 DC00 and D801 DC28. Only folding the whole code
        // point makes them equal; folding unit by unit would miss it.
        QTest::newRow("outside the BMP") << "\U00010400 Deseret"
                                         << "\U00010428" << false << true;
        QTest::newRow("emoji kept") << "Ship it \U0001F680 today"
                                    << "IT \U0001F680 TO" << false << true;
        QTest::newRow("curly apostrophe") << "Thought you’d like this"
                                          << "YOU’D" << false << true;
        // Under the standard rules İ folds to i followed by the combining dot U+0307, so the query
        // has to carry the dot as well.
        QTest::newRow("dotted capital I, standard") << "İstanbul"
                                                    << "i\u0307stanbul" << false << true;
        QTest::newRow("capital I is i, standard") << "ISTANBUL"
                                                  << "istanbul" << false << true;
        QTest::newRow("capital I is dotless, Turkic") << "ISPARTA"
                                                      << "ısparta" << true << true;
        QTest::newRow("capital I is not i, Turkic") << "ISPARTA"
                                                    << "isparta" << true << false;
        QTest::newRow("dotted capital I is i, Turkic") << "İstanbul"
                                                       << "istanbul" << true << true;
        QTest::newRow("Turkic query I") << "ılık"
                                        << "ILIK" << true << true;
        QTest::newRow("empty query") << "anything"
                                     << "" << false << true;
        // ß unfolds to two units and the query has three, so there is no match. Comparing raw
        // lengths would not be enough to decide this: "ss" is also longer than "ß" and does match.
        QTest::newRow("query longer than text") << "ß"
                                                << "sss" << false << false;
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, turkic);
        QFETCH(bool, found);
        const Rules rules = turkic ? Rules::turkic : Rules::standard;
        // The query is folded once up front and the text goes in raw; the matcher folds it while
        // searching.
        QCOMPARE(SearchFolding::contains(text, SearchFolding::fold(query, rules), rules), found);
        // The same text held as UTF-8 (message bodies) gives the same answer.
        QCOMPARE(SearchFolding::containsUtf8(text.toUtf8(), SearchFolding::fold(query, rules), rules), found);
        // Folding both sides and comparing exactly must agree with the matcher's shortcuts.
        QCOMPARE(SearchFolding::fold(text, rules).contains(SearchFolding::fold(query, rules)), found);
    }

    void shortcutsAgreeWithFoldingEverything() {
        // Random texts over characters that exercise every shortcut of the matcher: ASCII on both
        // sides of the eight-unit steps, capitals, characters with multi-character folds, the Turkic
        // letters, a ligature, emoji and a cased letter outside the BMP.
        const QList<QString> alphabet = {"a", "A", "s", "S",      "k",          "i",         "I",      " ",
                                         "x", "ß", "ẞ", "\u212A", "ı",          "İ",         "\u0307", "ﬁ",
                                         "f", "é", "É", "😀",      "\U00010400", "\U00010428"};
        // A fixed seed makes each run draw the same texts, so a failure can be reproduced.
        std::mt19937 random(16);
        // Mostly ASCII (the first nine), so that whole eight-unit steps are taken too.
        std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1), pickAscii(0, 8), percent(0, 99);
        // The length counts alphabet entries, not UTF-16 units: an emoji adds two units. Four
        // picks in five come from the ASCII entries, the rest from the whole list.
        auto randomText = [&](int length) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += alphabet[percent(random) < 80 ? pickAscii(random) : pick(random)];
            return text;
        };
        for (const Rules rules : {Rules::standard, Rules::turkic}) {
            for (int round = 0; round < 20000; ++round) {
                const QString text = randomText(std::uniform_int_distribution<int>(0, 40)(random));
                // One to three entries before folding, short enough that hits and misses both turn
                // up. Folding can lengthen the query, as ẞ becomes "ss".
                const QString query = SearchFolding::fold(randomText(1 + round % 3), rules);
                // The reference answer. It also settles that a match may begin or end inside one
                // character's fold: the text "ß" contains the query "s".
                const bool expected = SearchFolding::fold(text, rules).contains(query);
                if (SearchFolding::contains(text, query, rules) != expected)
                    QFAIL(qPrintable(QStringLiteral("\"%1\" in \"%2\"").arg(query, text)));
                if (SearchFolding::containsUtf8(text.toUtf8(), query, rules) != expected)
                    QFAIL(qPrintable(QStringLiteral("\"%1\" in UTF-8 \"%2\"").arg(query, text)));
            }
        }
    }

    void indexAgreesWithTheMatcher() {
        // Entries of three fields (the second held as UTF-8), some written twice, searched through
        // random runs of candidates: every answer is the matcher's, field by field. Texts hold what the
        // index's UTF-8 cannot tell apart (a zero, U+FFFD, halves of surrogate pairs); a query holding
        // one of those gets no answer, so that the caller searches the texts themselves.
        const QList<QString> alphabet = {"a", "A", "s", "S", "i", "I", " ", "ß", "ẞ", "ı", "İ", "ﬁ", "é", "😀",
                                         "\U00010400", QString(QChar(0)), QString(QChar(0xFFFD)),
                                         QString(QChar(0xD83D)), QString(QChar(0xDE00))};
        std::mt19937 random(12);
        std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1), pickAscii(0, 6), percent(0, 99);
        // Some texts are long stretches of ASCII, as most mail is, so that whole sixteen-unit steps are taken.
        const auto randomText = [&](int length, int asciiPercent = 70) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += alphabet[percent(random) < asciiPercent ? pickAscii(random) : pick(random)];
            return text;
        };
        // Tells whether the index must decline a query. A high surrogate directly followed by a
        // low one is a real character and is skipped as a pair, so D83D DE00 is clear even when
        // drawn as two entries, while DE00 D83D is two lone halves.
        const auto unclear = [](const QString& query) {
            for (qsizetype i = 0; i < query.size(); ++i) {
                const QChar c = query[i];
                if (c.unicode() == 0 || c == QChar::ReplacementCharacter)
                    return true;
                if (c.isHighSurrogate() && i + 1 < query.size() && query[i + 1].isLowSurrogate())
                    ++i;
                else if (c.isSurrogate())
                    return true;
            }
            return false;
        };
        for (const Rules rules : {Rules::standard, Rules::turkic}) {
            SearchIndex index(rules);
            std::vector<std::array<QString, 3>> entries;
            // Writes one entry to the index and the same fields to the mirror in `entries`, which
            // must stay in step for the comparison below. Fields belong to the entry last started,
            // so startEntry comes first.
            const auto write = [&](qsizetype at) {
                std::array<QString, 3> fields;
                const int asciiPercent = percent(random) < 50 ? 98 : 70;
                for (QString& field : fields)
                    field = randomText(std::uniform_int_distribution<int>(0, 48)(random), asciiPercent);
                index.startEntry(at);
                index.addField(fields[0]);
                index.addUtf8Field(fields[1].toUtf8());
                index.addField(fields[2]);
                if (at == qsizetype(entries.size()))
                    entries.push_back(fields);
                else
                    entries[size_t(at)] = fields;
            };
            // Ascending order matters: write() appends only when the number equals the mirror's
            // size, and otherwise overwrites an entry that must already exist.
            for (int i = 0; i < 300; ++i)
                write(i);
            // Rewrites existing entries, some perhaps more than once, so that searches also run
            // over an index with replaced text.
            for (int i = 0; i < 60; ++i)
                write(std::uniform_int_distribution<int>(0, 299)(random));
            QVERIFY(index.released() > 0);

            for (int round = 0; round < 2000; ++round) {
                const QString query = SearchFolding::fold(randomText(1 + round % 4), rules);
                std::vector<qsizetype> candidates;
                for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
                    // Even rounds offer all entries; odd rounds keep about 60 in 100, leaving gaps
                    // between candidates. The list is ascending either way.
                    if (round % 2 == 0 || percent(random) < 60)
                        candidates.push_back(i);
                }
                // An empty optional means the index cannot answer; an empty vector means it
                // searched and found nothing. The two are checked separately.
                const std::optional<std::vector<qsizetype>> found = index.find(candidates, query);
                if (unclear(query)) {
                    QVERIFY2(!found, qPrintable(query));
                    continue;
                }
                QVERIFY2(found, qPrintable(query));
                std::vector<qsizetype> expected;
                for (const qsizetype i : candidates) {
                    const auto& f = entries[size_t(i)];
                    // The UTF-8 field is what a message body is: what it reads back as is searched.
                    if (SearchFolding::contains(f[0], query, rules) ||
                        SearchFolding::contains(QString::fromUtf8(f[1].toUtf8()), query, rules) ||
                        SearchFolding::contains(f[2], query, rules))
                        expected.push_back(i);
                }
                // Vectors compare in order, so the hits must come back in the order of the
                // candidates, without duplicates.
                if (*found != expected)
                    QFAIL(qPrintable(QStringLiteral("\"%1\": %2 entries found, %3 expected")
                                         .arg(query)
                                         .arg(found->size())
                                         .arg(expected.size())));
            }
        }
    }

    // Joined end to end, "Friday la" and "unch notes" would contain "launch". Only entry 1, which
    // holds the word within one field, may be found.
    void indexKeepsFieldsApart() {
        SearchIndex index;
        index.startEntry(0);
        index.addField(u"Friday la");
        index.addUtf8Field("unch notes");
        index.startEntry(1);
        index.addField(u"launch");
        using Hits = std::vector<qsizetype>;
        QCOMPARE(index.find({0, 1}, u"launch"), std::optional<Hits>(Hits{1}));
        // Nor from one entry into the next.
        QCOMPARE(index.find({0, 1}, u"noteslaunch"), std::optional<Hits>(Hits{}));
        // An empty query matches, but only among the candidates given: entry 0 is not returned.
        QCOMPARE(index.find({1}, u""), std::optional<Hits>(Hits{1}));
    }

    // Pins the output of fold() itself, on which the expected answers of the random tests rest.
    void folds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("turkic");
        QTest::addColumn<QString>("folded");
        QTest::newRow("ASCII") << "Hello, World 42" << false << "hello, world 42";
        QTest::newRow("sharp s") << "Straße" << false << "strasse";
        // The title-case form is neither upper nor lower case and still has to fold to the
        // lower-case digraph.
        QTest::newRow("title-case digraph") << "\u01C5" << false << "\u01C6";
        QTest::newRow("Armenian ligature") << "\u0587" << false << "\u0565\u0582";
        QTest::newRow("Turkic I") << "DİYARBAKIR" << true << "diyarbakır";
    }
    void folds() {
        QFETCH(QString, text);
        QFETCH(bool, turkic);
        QFETCH(QString, folded);
        QCOMPARE(SearchFolding::fold(text, turkic ? Rules::turkic : Rules::standard), folded);
    }

    // Turkish and Azerbaijani distinguish dotted and dotless i; German and the C locale stand for
    // the rest.
    void localeChoosesTheRules() {
        QCOMPARE(SearchFolding::rulesFor(QLocale(QLocale::Turkish)), Rules::turkic);
        QCOMPARE(SearchFolding::rulesFor(QLocale(QLocale::Azerbaijani)), Rules::turkic);
        QCOMPARE(SearchFolding::rulesFor(QLocale(QLocale::German)), Rules::standard);
        QCOMPARE(SearchFolding::rulesFor(QLocale::c()), Rules::standard);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include below is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(SearchFoldingTest)
#include "SearchFoldingTest.moc"
