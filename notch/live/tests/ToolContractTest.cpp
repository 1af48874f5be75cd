// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "TavrinToolContract.h"

#include <QTest>

// Pins down the command line, recipient form, provider names and environment that
// TavrinToolContract produces, by comparing them with literal values. Qt Test runs each _data()
// function first to fill a table, then runs the method of the same name without the suffix once
// per row. The argument and environment checks start from one fixed configuration, so its literals
// reappear in the expected results. Nothing here launches a process.
class ToolContractTest : public QObject {
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void recipient_data();
    void recipient();
    void providers();
    void environment();
};

// A value changed here must also change in the expected results. The node path is the exception:
// the argument lists begin with the script path, so it appears in none of them.
static const NotchConfiguration configuration{"/usr/bin/node", "/opt/tavrin/cli.mjs", "https://tavrin.test",
                                              "/home/u/.tavrin", "x"};

void ToolContractTest::arguments_data() {
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QStringList>("expected");

    const QStringList prefix{"/opt/tavrin/cli.mjs", "desktop"};
    QTest::newRow("snapshot") << TavrinToolContract::arguments(configuration, TavrinToolContract::snapshot)
                              << prefix + QStringList{"snapshot", "--provider", "x"};
    QTest::newRow("read") << TavrinToolContract::arguments(configuration, TavrinToolContract::read,
                                                           QString("r1"))
                          << prefix + QStringList{"read", "--provider", "x", "--message", "r1"};
    // A null id is not the same as no id: the snapshot row passes none and gets no --message,
    // while this one still gets --message with an empty value.
    QTest::newRow("empty message id")
        << TavrinToolContract::arguments(configuration, TavrinToolContract::unfocus, QString())
        << prefix + QStringList{"unfocus", "--provider", "x", "--message", ""};
    // With true as the second argument the reply is addressed by recipient: "12345" becomes
    // "x:12345", and "conv" and "m1" appear nowhere in the result.
    QTest::newRow("personal reply") << TavrinToolContract::arguments(
                                           configuration, TavrinToolContract::reply, QString("r1"),
                                           TavrinToolContract::replyArguments("me", true, "12345", "conv",
                                                                              QString("m1")),
                                           QString("/tmp/b/body.txt"))
                                    << prefix + QStringList{"reply",
                                                            "--provider",
                                                            "x",
                                                            "--message",
                                                            "r1",
                                                            "--account-id",
                                                            "me",
                                                            "--recipient-id",
                                                            "x:12345",
                                                            "--body-file",
                                                            "/tmp/b/body.txt"};
    // With false the conversation is used instead and "u" is dropped. The absent parent still
    // yields --reply-to with an empty value, so the option is present either way.
    QTest::newRow("team reply without parent")
        << TavrinToolContract::arguments(
               configuration, TavrinToolContract::reply, QString("r1"),
               TavrinToolContract::replyArguments("me", false, "u", "conv", std::nullopt),
               QString("/tmp/b/body.txt"))
        << prefix + QStringList{"reply",
                                "--provider",
                                "x",
                                "--message",
                                "r1",
                                "--account-id",
                                "me",
                                "--conversation-id",
                                "conv",
                                "--reply-to",
                                "",
                                "--body-file",
                                "/tmp/b/body.txt"};
}

void ToolContractTest::arguments() {
    QFETCH(QStringList, actual);
    QFETCH(QStringList, expected);
    // Compares whole lists, so the order of the options counts as well as their values.
    QCOMPARE(actual, expected);
}

void ToolContractTest::recipient_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("recipient");
    QTest::newRow("ascii digits") << "12345"
                                  << "x:12345";
    // Digits outside ASCII count as digits too, and they are kept as written, not converted.
    QTest::newRow("arabic-indic digits")
        << QString::fromUtf8("\u0661\u0662") << QString::fromUtf8("x:\u0661\u0662");
    // An empty account contains no non-digit, so it gets the prefix like a numeric one.
    QTest::newRow("empty") << ""
                           << "x:";
    QTest::newRow("mixed") << "123abc"
                           << "123abc";
    QTest::newRow("google id") << "google:abc"
                               << "google:abc";
    // A sign is not a digit, so the account passes through unchanged, as "123abc" does.
    QTest::newRow("sign") << "-12"
                          << "-12";
}

void ToolContractTest::recipient() {
    QFETCH(QString, account);
    QFETCH(QString, recipient);
    QCOMPARE(TavrinToolContract::recipient(account), recipient);
}

void ToolContractTest::providers() {
    QVERIFY(TavrinToolContract::acceptsProvider(u"x"));
    QVERIFY(TavrinToolContract::acceptsProvider(u"google"));
    // Names must match exactly: a different case is refused, and so is an empty name.
    QVERIFY(!TavrinToolContract::acceptsProvider(u"Google"));
    QVERIFY(!TavrinToolContract::acceptsProvider(u"X"));
    QVERIFY(!TavrinToolContract::acceptsProvider(u""));
}

void ToolContractTest::environment() {
    const auto env = TavrinToolContract::environment(configuration);
    // The pairs are compared as a list, so their order is part of the check.
    QCOMPARE(env, (QList<std::pair<QString, QString>>{{"INBOX_URL", "https://tavrin.test"},
                                                      {"INBOX_CONFIG_DIR", "/home/u/.tavrin"},
                                                      {"TAVRIN_NO_UPDATE_CHECK", "1"}}));
}

QTEST_GUILESS_MAIN(ToolContractTest)
#include "ToolContractTest.moc"
