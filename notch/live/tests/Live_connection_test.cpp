// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "FakeTool.h"
#include "LiveInboxConnection.h"
#include "LiveRecords.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <QFileInfo>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Gone, or a zombie waiting for a parent that is not this test.
bool processGone(int pid) {
    // The line reads "pid (name) state ...", and the name may itself hold blanks or parentheses,
    // so the state is found from the last ")". In "812 (sh) Z 1" that is index 7, and index 9
    // holds the Z. An empty read, when the process ends between open and read, counts as not gone
    // yet; the callers poll, and the next look finds no file.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

// Runs the connection against real child processes. What a shell script in the temporary HOME
// receives is written to files there, and the tests read those back after the run.
class LiveConnectionTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. emplace() first destroys the previous FakeTool
    // along with its directories, then the new one points HOME and TMPDIR at fresh ones. This has
    // to come before a connection reads its configuration, so the tests create their connections
    // themselves.
    void init() {
        tool.emplace();
        tool->writeConfiguration(tool->configuration());
    }

    // The argument vector, the environment and the reply body file as the tool sees them.
    void passesArgumentsEnvironmentAndBodyFile() {
        // Both variables are set to values the tool must not see. The environment check further
        // down expects "1" and the configured origin, so inheriting either one would fail it.
        qputenv("TAVRIN_NO_UPDATE_CHECK", "0");
        qputenv("INBOX_URL", "http://inherited.invalid");
        // The arguments are written with NUL separators because one of them is empty and others
        // might hold blanks. The loop leaves the last argument, the body file, in $last.
        // Permissions and content are recorded while the script runs, as the directory is gone
        // once run() has returned.
        tool->writeScript(R"SH(printf '%s\0' "$0" "$@" > "$HOME/args"
printf '%s\n' "$INBOX_URL" "$INBOX_CONFIG_DIR" "$TAVRIN_NO_UPDATE_CHECK" > "$HOME/env"
for last; do :; done
stat -c '%a' "$(dirname "$last")" "$last" > "$HOME/perms"
basename "$(dirname "$last")" >> "$HOME/perms"
cat "$last" > "$HOME/body"
printf '{"id":"m-1","status":"released"}'
)SH");
        LiveInboxConnection connection;
        // Accents, a line break and shell syntax: the text has to reach the tool byte for byte,
        // with nothing expanded on the way.
        const QString body = QStringLiteral("Ça va? ✓\nline two; $(rm -rf /) `x`");
        auto result = connection.run(LiveCommand{
            QStringLiteral("reply"), QString(), body, {"--account-id", "acct", "--recipient-id", "x:12345"}});
        qunsetenv("TAVRIN_NO_UPDATE_CHECK");
        qunsetenv("INBOX_URL");
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QCOMPARE(*result, QByteArray(R"({"id":"m-1","status":"released"})"));

        QList<QByteArray> args = tool->read("args").split('\0');
        QCOMPARE(args.takeLast(), QByteArray()); // after the final separator
        // Script path, "desktop" and the command make 3, the provider and message options 4, the
        // extra arguments 4, and the body option with its path 2. The empty message id is still
        // passed, as an empty argument.
        QCOMPARE(args.size(), 13);
        const QList<QByteArray> expectedHead{tool->scriptPath().toUtf8(),
                                             "desktop",
                                             "reply",
                                             "--provider",
                                             "x",
                                             "--message",
                                             "",
                                             "--account-id",
                                             "acct",
                                             "--recipient-id",
                                             "x:12345",
                                             "--body-file"};
        QCOMPARE(args.mid(0, 12), expectedHead);
        const QString bodyFile = QString::fromUtf8(args.last());
        QVERIFY(bodyFile.startsWith(tool->temp.path() + "/tavrin-reply-"));
        QVERIFY(bodyFile.endsWith("/body.txt"));

        QCOMPARE(tool->read("env"),
                 QByteArray("http://127.0.0.1:9\n" + tool->path("tool-config").toUtf8() + "\n1\n"));
        const QList<QByteArray> perms = tool->read("perms").trimmed().split('\n');
        // The directory is open to its owner alone and the file can be read by its owner alone, so
        // other users of a shared temporary directory can't read the reply.
        QCOMPARE(perms.value(0), QByteArray("700"));
        QCOMPARE(perms.value(1), QByteArray("600"));
        const QByteArray directory = perms.value(2);
        // 13 characters for "tavrin-reply-" and 36 for a UUID without braces, in upper case. The
        // clean-up of stale directories accepts exactly this form, so a change to the naming here
        // would leave old directories lying around.
        QCOMPARE(directory.size(), 13 + 36);
        QCOMPARE(directory.mid(13), directory.mid(13).toUpper());
        QVERIFY(!QUuid::fromString(QString::fromLatin1(directory.mid(13))).isNull());
        QCOMPARE(QString::fromUtf8(tool->read("body")), body);
        QCOMPARE(tool->replyDirectories(), QStringList());
    }

    // An empty text and no text are different commands: the first still yields a --body-file
    // argument with a file of zero bytes, while the second adds no argument, which leaves the
    // message id "m" as the last one.
    void emptyBodyStillMakesAFileAndNoBodyMakesNone() {
        tool->writeScript(R"SH(for last; do :; done
if [ -f "$last" ]; then printf 'file:%s' "$(wc -c < "$last")"; else printf 'last:%s' "$last"; fi
)SH");
        LiveInboxConnection connection;
        auto withEmpty =
            connection.run(LiveCommand{QStringLiteral("reply"), QStringLiteral("m"), QString(""), {}});
        QCOMPARE(withEmpty.message(), QString());
        QCOMPARE(*withEmpty, QByteArray("file:0"));
        auto without =
            connection.run(LiveCommand{QStringLiteral("read"), QStringLiteral("m"), std::nullopt, {}});
        QCOMPARE(*without, QByteArray("last:m"));
        QCOMPARE(tool->replyDirectories(), QStringList());
    }

    // Exit status, output and the message the user reads.
    void failureStatusAndText_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Surrounding blanks, tabs and line breaks are removed from what the tool printed before
        // it becomes the message.
        QTest::newRow("trimmed text") << QByteArray("printf '  \\t Account locked. \\n'; exit 3") << 3
                                      << QStringLiteral("Account locked.");
        // A silent failure gives an empty message, not the general text, which is kept for output
        // that can't be read as UTF-8.
        QTest::newRow("no output") << QByteArray("exit 1") << 1 << QString();
        QTest::newRow("stderr text") << QByteArray("echo 'bad flag' >&2; exit 2") << 2
                                     << QStringLiteral("bad flag");
        // One invalid sequence discards the whole output, including the readable "oops", and the
        // general text takes its place.
        QTest::newRow("not UTF-8") << QByteArray("printf 'oops \\377\\376'; exit 4") << 4
                                   << QStringLiteral("Tavrin connection failed");
        // 499 ASCII bytes, then a two-byte character across the 500-byte limit.
        QTest::newRow("character cut at 500")
            << QByteArray("head -c 499 /dev/zero | tr '\\0' a; printf '\\303\\251 tail'; exit 5") << 5
            << QStringLiteral("Tavrin connection failed");
        // The counterpart to the row above: 498 bytes and a two-byte character come to exactly
        // 500, so the character survives whole and only the text after it is cut off.
        QTest::newRow("first 500 bytes")
            << QByteArray("head -c 498 /dev/zero | tr '\\0' b; printf '\\303\\251 more text'; exit 6") << 6
            << QString(498, u'b') + QStringLiteral("é");
        // When a signal ends the tool, its number takes the place of the exit status: 9 for
        // SIGKILL. Text printed before that still becomes the message.
        QTest::newRow("killed by a signal")
            << QByteArray("echo dying; kill -KILL $$") << 9 << QStringLiteral("dying");
    }
    void failureStatusAndText() {
        QFETCH(QByteArray, script);
        QFETCH(int, code);
        QFETCH(QString, message);
        tool->writeScript(script);
        LiveInboxConnection connection;
        auto result = connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}});
        QVERIFY(!result.ok());
        QCOMPARE(result.failure().domain, QStringLiteral("Tavrin"));
        QCOMPARE(result.failure().code, code);
        QCOMPARE(result.failure().message, message);
    }

    // Far more than a pipe holds: the pipe is drained while the tool runs, and all of it comes back.
    void readsLargeOutputWhole() {
        tool->writeScript("head -c 52428800 /dev/zero | tr '\\0' a; echo tail >&2");
        LiveInboxConnection connection;
        auto result = connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}});
        QVERIFY2(result.ok(), qPrintable(result.message()));
        // 50 MiB is 52428800 bytes; the other five are "tail" and its line break from standard
        // error. Waiting for the tool's exit before reading would stall here, because the tool
        // blocks as soon as the pipe is full.
        QCOMPARE(result->size(), qsizetype(52428800 + 5));
        QVERIFY(result->endsWith("aaatail\n"));
    }

    // Standard error shares the pipe, so noise on success is part of the output and spoils the record.
    void stderrNoiseOnSuccessSpoilsTheRecord() {
        tool->writeScript(
            R"SH(printf '{"saved":true,"id":"r1","account":{"id":"a","provider":"x","origin":"o"}}'
echo 'warning: something' >&2)SH");
        LiveInboxConnection connection;
        auto result = connection.run(LiveCommand{QStringLiteral("read"), QStringLiteral("r1"), {}, {}});
        QVERIFY(result.ok());
        QVERIFY(result->contains("warning: something"));
        // The run itself succeeds, since the exit status is 0. It is the decoder that refuses the
        // record, because text follows the JSON object.
        QVERIFY(!LiveMutationResult::decode(*result).ok());
    }

    void watchdogTerminatesAHungTool() {
        // `exec` so that the terminated process is the one holding the pipe.
        tool->writeScript("echo 'still working'; exec sleep 30");
        LiveInboxConnection connection;
        connection.setWatchdogInterval(200ms);
        QElapsedTimer clock;
        clock.start();
        auto result = connection.run(LiveCommand{
            QStringLiteral("snapshot"),
            {},
            {},
            {},
        });
        // The script would sleep for 30 seconds, so finishing in under 10 shows that the watchdog
        // ended it and the run didn't just wait for it.
        QVERIFY(clock.elapsed() < 10'000);
        QVERIFY(!result.ok());
        // 15 also shows the order of steps: the process reacted to the first signal, so the kill
        // that follows the grace period was not needed.
        QCOMPARE(result.failure().code, 15); // SIGTERM, not a kill
        QCOMPARE(result.failure().message, QStringLiteral("still working"));
    }

    void configurationFailures_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("message"); // empty: the reader's or decoder's own text
        QTest::newRow("missing") << "missing" << QString();
        QTest::newRow("four keys") << "four keys" << QString();
        QTest::newRow("not JSON") << "not JSON" << QString();
        QTest::newRow("provider case") << "Google" << QStringLiteral("Configure your Tavrin account first.");
        QTest::newRow("unsupported provider")
            << "github" << QStringLiteral("Configure your Tavrin account first.");
    }
    // The script leaves a file behind when it runs. Since read() gives an empty array for a file
    // that doesn't exist, the check at the end shows that the tool was never started. The command
    // carries a body, so the check for reply directories has something to catch.
    void configurationFailures() {
        QFETCH(QString, variant);
        QFETCH(QString, message);
        tool->writeScript("printf ran > \"$HOME/ran\"; printf '{}'");
        QJsonObject object = tool->configuration();
        if (variant == "missing") {
            tool->removeConfiguration();
        } else if (variant == "four keys") {
            object.remove("provider");
            tool->writeConfiguration(object);
        } else if (variant == "not JSON") {
            tool->writeConfiguration(QByteArray("{node:"));
        } else {
            // The remaining rows use their variant as the provider name itself, so the file is
            // complete and readable, and only the provider is refused.
            tool->writeConfiguration(tool->configuration(variant));
        }
        LiveInboxConnection connection;
        auto result = connection.run(
            LiveCommand{QStringLiteral("reply"), QStringLiteral("m"), QStringLiteral("hi"), {}});
        QVERIFY(!result.ok());
        QVERIFY(!result.failure().message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(result.failure().domain, QStringLiteral("Tavrin"));
            QCOMPARE(result.failure().code, 1);
            QCOMPARE(result.failure().message, message);
        }
        QCOMPARE(tool->read("ran"), QByteArray());
        QCOMPARE(tool->replyDirectories(), QStringList());
    }

    // A failed read is not remembered; a good one is kept for the life of the connection.
    void configurationIsReadOnceAfterSuccess() {
        tool->writeScript("printf ok");
        // init() has already written a good configuration, which must go before the first run so
        // that this run fails.
        tool->removeConfiguration();
        LiveInboxConnection connection;
        QVERIFY(!connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}}).ok());
        tool->writeConfiguration(tool->configuration());
        QCOMPARE(connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}}).message(), QString());
        // From here on the file names a provider that is refused. The same connection still
        // succeeds because it holds the earlier configuration, while a fresh one reads the file
        // and fails.
        tool->writeConfiguration(tool->configuration(QStringLiteral("other")));
        QCOMPARE(*connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}}), QByteArray("ok"));
        LiveInboxConnection fresh;
        QCOMPARE(fresh.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}}).message(),
                 QStringLiteral("Configure your Tavrin account first."));
    }

    void launchFailureRemovesTheReplyDirectory() {
        QJsonObject object = tool->configuration();
        object["node"] = tool->path(QStringLiteral("no-such-runtime"));
        tool->writeConfiguration(object);
        LiveInboxConnection connection;
        auto result = connection.run(
            LiveCommand{QStringLiteral("reply"), QStringLiteral("m"), QStringLiteral("hi"), {}});
        QVERIFY(!result.ok());
        // The failure comes from starting the process, not from the tool's own answer or the
        // configuration check, so it carries another domain, and its text names the program that
        // could not be started.
        QVERIFY(result.failure().domain != QStringLiteral("Tavrin"));
        QVERIFY(result.failure().message.contains(QStringLiteral("no-such-runtime")));
        QCOMPARE(tool->replyDirectories(), QStringList());
    }

    // Requests on one connection run one after another in call order, off the main thread, and their
    // results come back on the main thread; another connection is not held up meanwhile.
    void serialExecutorPerConnection() {
        // $1 is "desktop", so $2 is the command name. Each run writes its start and end to a
        // shared log, which shows how the processes themselves overlapped, separately from the
        // order in which the results arrived.
        tool->writeScript(
            R"SH(echo "start $2" >> "$HOME/log"; [ "$2" = slow ] && sleep 0.4; echo "end $2" >> "$HOME/log"; printf '%s' "$2")SH");
        LiveInboxConnection first;
        LiveInboxConnection second;
        QStringList delivered;
        QObject context;
        auto record = [&](Result<QByteArray> result) {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            delivered << QString::fromUtf8(result.ok() ? *result : result.message().toUtf8());
        };
        first.submit(LiveCommand{QStringLiteral("slow"), {}, {}, {}}, &context, record);
        first.submit(LiveCommand{QStringLiteral("after"), {}, {}, {}}, &context, record);
        // Gives "slow" time to start. It then sleeps for 0.4 s, during which "other" runs on the
        // second connection and should be delivered first; "after" has to wait for "slow" on the
        // first one.
        QTest::qWait(100);
        second.submit(LiveCommand{QStringLiteral("other"), {}, {}, {}}, &context, record);
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 3, 10'000);
        QCOMPARE(delivered, (QStringList{"other", "slow", "after"}));
        const QList<QByteArray> log = tool->read("log").trimmed().split('\n');
        // Delivery order alone could also come from sorting the results afterwards. The log shows
        // that the second process was not started before the first had ended.
        QCOMPARE(log.indexOf("end slow") < log.indexOf("start after"), true);
    }

    // Nothing is delivered to a context that is gone.
    void droppedContextGetsNothing() {
        tool->writeScript("printf ok");
        LiveInboxConnection connection;
        bool called = false;
        {
            // Destroyed at the end of this block, straight after submit(). `called` lives outside
            // the block, so the captured reference would still be valid if the callback did run.
            QObject context;
            connection.submit(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}}, &context,
                              [&](Result<QByteArray>) { called = true; });
        }
        QObject marker;
        bool markerDone = false;
        // Requests on one connection run in order, so once this result has arrived the earlier one
        // has been dealt with. That gives a definite moment to check `called`, without a fixed
        // wait.
        connection.submit(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}}, &marker,
                          [&](Result<QByteArray>) { markerDone = true; });
        QTRY_VERIFY(markerDone);
        QVERIFY(!called);
    }

    // Past the output limit the run ends at once and fails, also when the tool ignores the termination
    // signal and a broken pipe and keeps printing.
    void outputPastTheLimitEndsTheRun_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("endless") << QByteArray("exec cat /dev/zero");
        QTest::newRow("ignores the signals")
            << QByteArray("trap '' TERM PIPE; while :; do head -c 100000 /dev/zero; done");
        // One byte over 1 MiB (1048576 + 1). The tool ends by itself with status 0, yet the run
        // has to fail, because the limit outweighs the exit status.
        QTest::newRow("just over, then exits 0") << QByteArray("head -c 1048577 /dev/zero");
    }
    void outputPastTheLimitEndsTheRun() {
        QFETCH(QByteArray, script);
        tool->writeScript(script);
        LiveInboxConnection connection;
        connection.setOutputLimit(1 << 20);
        // Short, so that the row that ignores the termination signal is killed soon and the whole
        // run stays well within the time limit checked below.
        connection.setTerminationGrace(200ms);
        QElapsedTimer clock;
        clock.start();
        auto result = connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}});
        QVERIFY(clock.elapsed() < 10'000); // the watchdog (60 s) played no part
        QVERIFY(!result.ok());
        QCOMPARE(result.failure().domain, QStringLiteral("Tavrin"));
        // A stop at the limit is reported with code 1 and a text of its own, not with the number
        // of the signal that ended the tool or with the bytes it printed.
        QCOMPARE(result.failure().code, 1);
        QCOMPARE(result.failure().message,
                 QStringLiteral("The Tavrin tool printed more than 1 MiB, so the request was stopped."));
        // Exactly the limit is still an answer.
        tool->writeScript("head -c 1048576 /dev/zero");
        // The limit is inclusive: 1048576 bytes are still returned in full. Using the same
        // connection also shows that it works on after a stopped run.
        QCOMPARE(connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}})->size(), 1 << 20);
    }

    // Tools that hold the pipe or ignore the termination signal. The watchdog ends the tool's whole
    // process group, kills it after the grace, and stops reading once the kill is out; the next run
    // on the same connection is not held up.
    void watchdogEndsTheWholeGroup_data() {
        // `output` is the result when `ok` is true and the failure text otherwise; `code` is
        // compared only for failures. The scripts write their process ids to "pids" so that their
        // end can be checked.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        // A forked child keeps standard output open after the tool itself has exited with status 0.
        QTest::newRow("grandchild holds the pipe")
            << QByteArray("sleep 30 & echo $! > \"$HOME/pids\"; printf '{}'") << true << 0 << "{}";
        // The trap makes the shell outlive the first signal, so the reported code is 9, from the
        // kill sent after the grace period.
        QTest::newRow("ignores the termination signal")
            << QByteArray("echo $$ > \"$HOME/pids\"; trap '' TERM; echo stuck; while :; do sleep 0.1; done")
            << false << 9 << "stuck";
        // The code is 15 because the tool itself, now `sleep`, obeys the first signal; only its
        // child has to be killed. In a subshell $$ still gives the outer shell's id, so the child
        // finds its own by asking a new shell for its parent.
        QTest::newRow("grandchild ignores it too")
            << QByteArray("(trap '' TERM; echo $(exec sh -c 'echo $PPID') >> \"$HOME/pids\"; while :; do sleep 0.1; "
                          "done) & echo $$ >> \"$HOME/pids\"; exec sleep 30")
            << false << 15 << "";
        // A process that left the group still holds the pipe: the run stops waiting on it.
        QTest::newRow("escaped the group")
            << QByteArray("setsid sh -c 'echo $$ > \"$HOME/escaped\"; exec sleep 30' & printf left")
            << true << 0 << "left";
    }
    void watchdogEndsTheWholeGroup() {
        QFETCH(QByteArray, script);
        QFETCH(bool, ok);
        QFETCH(int, code);
        QFETCH(QString, output);
        tool->writeScript(script);
        LiveInboxConnection connection;
        connection.setWatchdogInterval(300ms);
        connection.setTerminationGrace(300ms);
        QElapsedTimer clock;
        clock.start();
        auto result = connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}});
        // The processes would run for 30 seconds or without end. Interval and grace add up to 0.6
        // s, so staying under 10 s shows that the run waited for none of them.
        QVERIFY2(clock.elapsed() < 10'000, "the run waited for the tool's processes");
        QCOMPARE(result.ok(), ok);
        if (ok) {
            QCOMPARE(QString::fromUtf8(*result), output);
        } else {
            QCOMPARE(result.failure().code, code);
            QCOMPARE(result.failure().message, output);
        }
        // Polled, because a killed process can still be listed for a moment after run() returns.
        // Rows that write no "pids" file give an empty array, and the loop then finds nothing to
        // check.
        for (const QByteArray& pid : tool->read("pids").split('\n'))
            if (!pid.trimmed().isEmpty())
                QTRY_VERIFY2(processGone(pid.trimmed().toInt()), pid.constData());
        // setsid moved this process into a group of its own, where a signal to the tool's group
        // does not reach it. The test ends it here so that it doesn't sleep on after the test.
        if (const QByteArray escaped = tool->read("escaped").trimmed(); !escaped.isEmpty())
            ::kill(escaped.toInt(), SIGKILL);

        tool->writeScript("printf next");
        QElapsedTimer next;
        next.start();
        QCOMPARE(*connection.run(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}}), QByteArray("next"));
        QVERIFY(next.elapsed() < 5'000);
    }

    // Closing the connection (the app quits) ends the tool it is running, with everything in its group,
    // even one that ignores the termination signal and leaves a child on the pipe.
    void destroyingEndsTheRunningTool_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("sleeps") << QByteArray("echo $$ > \"$HOME/pids\"; exec sleep 30");
        QTest::newRow("ignores the signal, child on the pipe")
            << QByteArray("trap '' TERM; sleep 30 & echo $! >> \"$HOME/pids\"; echo $$ >> \"$HOME/pids\"; "
                          "while :; do sleep 0.1; done");
    }
    void destroyingEndsTheRunningTool() {
        QFETCH(QByteArray, script);
        tool->writeScript(script);
        QElapsedTimer clock;
        {
            LiveInboxConnection connection;
            QObject context;
            connection.submit(LiveCommand{QStringLiteral("snapshot"), {}, {}, {}}, &context,
                              [](Result<QByteArray>) {});
            // Each "pids" in the script stands for one line written, so the counts, 1 and 2, match
            // once all ids are recorded. Closing the connection sooner could end the tool before
            // it had named its processes, leaving the loop below nothing to check.
            QTRY_COMPARE(tool->read("pids").count('\n'), script.count("pids"));
            // Started as the last step in the block, so the clock covers little besides the
            // destructors. `context` was declared after the connection and is therefore destroyed
            // first, so it is gone by the time the tool is ended.
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 2'000, "closing waited for the tool");
        for (const QByteArray& pid : tool->read("pids").split('\n'))
            if (!pid.trimmed().isEmpty())
                QTRY_VERIFY2(processGone(pid.trimmed().toInt()), pid.constData());
    }

    // Reply text left behind by a run that was killed while sending. Only this user's stale
    // directories, named exactly as runs name them and of mode 0700, are removed.
    void staleReplyDirectoriesAreRemoved_data() {
        // The first row meets every condition for removal, and the rows after it each break one:
        // age, mode, spelling of the name, type or owner. A condition dropped from the clean-up
        // shows up as its own failing row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("kind"); // directory, symlink, file, foreign
        QTest::addColumn<bool>("removed");
        const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        const QString ours = QStringLiteral("tavrin-reply-") + uuid;
        QTest::newRow("stale") << ours << 0700 << true << "directory" << true;
        QTest::newRow("recent: a run in progress") << ours << 0700 << false << "directory" << false;
        QTest::newRow("other mode") << ours << 0755 << true << "directory" << false;
        QTest::newRow("lower-case UUID") << QStringLiteral("tavrin-reply-") + uuid.toLower() << 0700 << true
                                         << "directory" << false;
        QTest::newRow("name goes on") << ours + "-x" << 0700 << true << "directory" << false;
        // 36 characters, the right length for a UUID but without its hyphens, so checking the
        // length alone would not be enough.
        QTest::newRow("not a UUID") << QStringLiteral("tavrin-reply-") + QString(36, u'A') << 0700 << true
                                    << "directory" << false;
        QTest::newRow("symlink to a directory") << ours << 0700 << true << "symlink" << false;
        QTest::newRow("plain file") << ours << 0600 << true << "file" << false;
        // Giving a directory to another user takes root rights, so this row exists only when the
        // tests run as root.
        if (::getuid() == 0)
            QTest::newRow("another user's") << ours << 0700 << true << "foreign" << false;
    }
    void staleReplyDirectoriesAreRemoved() {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(bool, old);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QDir temp(tool->temp.path());
        const QString path = temp.filePath(name);
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("kept.txt"));
        FakeTool::write(target, "keep me");
        if (kind == "symlink") {
            QVERIFY(QFile::link(elsewhere.path(), path));
        } else if (kind == "file") {
            FakeTool::write(path, "x");
        } else {
            QVERIFY(temp.mkdir(name));
            FakeTool::write(QDir(path).filePath(QStringLiteral("body.txt")), "half a reply");
            // A link inside the stale directory to a file elsewhere. Removing the directory has to
            // delete the link and leave the file it points to.
            QVERIFY(QFile::link(target, QDir(path).filePath(QStringLiteral("link"))));
            if (kind == "foreign")
                QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
        // Set explicitly because the mode mkdir() gives depends on the umask. Links are left out,
        // as chmod() would follow them and change the target directory.
        if (kind != "symlink")
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        // Comes after the contents are in place, since creating entries sets a directory's
        // modification time to now and would make it look recent again. For the symlink row the
        // flag sets the time of the link itself, not of its target.
        if (old) {
            const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
        }

        QCOMPARE(LiveInboxConnection::removeStaleReplyDirectories(temp.path()), removed ? 1 : 0);
        // exists() follows links, so a link whose target had been deleted would look removed;
        // isSymLink() covers that case.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me")); // a link inside is removed, never followed
    }

private:
    // Optional so that init() can replace it for each row; a plain member would live as long as
    // the test object and carry files from one row to the next.
    std::optional<FakeTool> tool;
};

QTEST_GUILESS_MAIN(LiveConnectionTest)
#include "Live_connection_test.moc"
