// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SearchFolding.h"

#include <QTest>
#include <random>

using SearchFolding::Rules;

class SearchFoldingTest : public QObject {
    Q_OBJECT

private slots:
    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("turkic");
        QTest::addColumn<bool>("found");
        QTest::newRow("ASCII without case") << "Coffee on Friday"
                                            << "COFFEE" << false << true;
        QTest::newRow("ASCII miss") << "Coffee on Friday"
                                    << "tea" << false << false;
        QTest::newRow("capitals find sharp s") << "Treffen in der Straße"
                                               << "STRASSE" << false << true;
        QTest::newRow("sharp s finds capitals") << "STRASSE 5"
                                                << "straße" << false << true;
        QTest::newRow("capital sharp s") << "GROẞE PLÄNE"
                                         << "große" << false << true;
        QTest::newRow("ligature in the text") << "a \uFB01ne day"
                                              << "FINE" << false << true;
        QTest::newRow("ligature in the query") << "Fine day"
                                               << "\uFB01ne" << false << true;
        QTest::newRow("accents fold, not strip") << "CAFÉ"
                                                 << "café" << false << true;
        QTest::newRow("accent is not its base letter") << "café"
                                                       << "cafe" << false << false;
        QTest::newRow("final sigma") << "ΟΔΟΣ"
                                     << "οδος" << false << true;
        QTest::newRow("Greek with three-part fold") << "\u0390"
                                                    << "\u03B9\u0308\u0301" << false << true;
        QTest::newRow("long s") << "Congreſs"
                                << "CONGRESS" << false << true;
        QTest::newRow("Kelvin sign") << "5 \u212A"
                                     << "k" << false << true;
        QTest::newRow("outside the BMP") << "\U00010400 Deseret"
                                         << "\U00010428" << false << true;
        QTest::newRow("emoji kept") << "Ship it \U0001F680 today"
                                    << "IT \U0001F680 TO" << false << true;
        QTest::newRow("curly apostrophe") << "Thought you’d like this"
                                          << "YOU’D" << false << true;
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
        QTest::newRow("query longer than text") << "ß"
                                                << "sss" << false << false;
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, turkic);
        QFETCH(bool, found);
        const Rules rules = turkic ? Rules::turkic : Rules::standard;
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
        std::mt19937 random(16);
        // Mostly ASCII (the first nine), so that whole eight-unit steps are taken too.
        std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1), pickAscii(0, 8), percent(0, 99);
        auto randomText = [&](int length) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += alphabet[percent(random) < 80 ? pickAscii(random) : pick(random)];
            return text;
        };
        for (const Rules rules : {Rules::standard, Rules::turkic}) {
            for (int round = 0; round < 20000; ++round) {
                const QString text = randomText(std::uniform_int_distribution<int>(0, 40)(random));
                const QString query = SearchFolding::fold(randomText(1 + round % 3), rules);
                const bool expected = SearchFolding::fold(text, rules).contains(query);
                if (SearchFolding::contains(text, query, rules) != expected)
                    QFAIL(qPrintable(QStringLiteral("\"%1\" in \"%2\"").arg(query, text)));
                if (SearchFolding::containsUtf8(text.toUtf8(), query, rules) != expected)
                    QFAIL(qPrintable(QStringLiteral("\"%1\" in UTF-8 \"%2\"").arg(query, text)));
            }
        }
    }

    void folds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("turkic");
        QTest::addColumn<QString>("folded");
        QTest::newRow("ASCII") << "Hello, World 42" << false << "hello, world 42";
        QTest::newRow("sharp s") << "Straße" << false << "strasse";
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

    void localeChoosesTheRules() {
        QCOMPARE(SearchFolding::rulesFor(QLocale(QLocale::Turkish)), Rules::turkic);
        QCOMPARE(SearchFolding::rulesFor(QLocale(QLocale::Azerbaijani)), Rules::turkic);
        QCOMPARE(SearchFolding::rulesFor(QLocale(QLocale::German)), Rules::standard);
        QCOMPARE(SearchFolding::rulesFor(QLocale::c()), Rules::standard);
    }
};

QTEST_GUILESS_MAIN(SearchFoldingTest)
#include "SearchFoldingTest.moc"
