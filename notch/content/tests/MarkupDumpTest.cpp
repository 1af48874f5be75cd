// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// Runs the dump tool as a separate process, sends it one message body on standard input and
// compares the JSON it prints with an array built by hand. MARKUP_DUMP has to be defined by the
// build as the program to start.
class MarkupDumpTest : public QObject {
    Q_OBJECT

private slots:
    void printsBlocksAndRuns();
};

void MarkupDumpTest::printsBlocksAndRuns() {
    QProcess tool;
    tool.start(QStringLiteral(MARKUP_DUMP), {});
    QVERIFY(tool.waitForStarted());
    // The body ends in an attachment block, which must leave no trace in the output. The
    // javascript link must lose its target but keep its text.
    tool.write("Hi **you**, see [the plan](https://tavrin.test/p)\n"
               "2) [no](javascript:x)\n"
               "```\n<raw>\n```\n\n```tavrin-files-v1\n[]\n```");
    // The tool reads until end of input, so without this close it would keep waiting and
    // waitForFinished would time out.
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);

    // Emphasis, code and strike are fixed at false, even for the fenced block: there the block's
    // kind says it is code, not the run.
    auto run = [](const char* text, bool strong, const QJsonValue& link = QJsonValue::Null) {
        return QJsonObject{{"text", text},  {"strong", strong}, {"emphasis", false},
                           {"code", false}, {"strike", false},  {"link", link}};
    };
    const QJsonArray expected{
        QJsonObject{{"kind", "paragraph"},
                    {"marker", QJsonValue::Null},
                    {"runs", QJsonArray{run("Hi ", false), run("you", true), run(", see ", false),
                                        run("the plan", false, "https://tavrin.test/p")}}},
        QJsonObject{{"kind", "item"}, {"marker", "2)"}, {"runs", QJsonArray{run("no", false)}}},
        QJsonObject{
            {"kind", "code"}, {"marker", QJsonValue::Null}, {"runs", QJsonArray{run("<raw>", false)}}},
    };
    QJsonParseError error;
    const QJsonDocument printed = QJsonDocument::fromJson(tool.readAllStandardOutput(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(printed.array(), expected);
}

QTEST_GUILESS_MAIN(MarkupDumpTest)
#include "MarkupDumpTest.moc"
