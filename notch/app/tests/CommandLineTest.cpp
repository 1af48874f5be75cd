// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "CommandLine.h"
#include "TavrinVersion.h"

#include <QProcess>
#include <QTest>

// Checks how command-line arguments turn into an action, first by calling the parser directly and
// then by running the built program. The parse rows fix the action and the refused argument; the
// program rows fix the exit status and both output streams. Qt Test runs each _data slot first and
// then calls the slot of the same name once per row, so column names and types must match the
// QFETCH lines. This declaration lets Action be used as a column type.
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        // Names the argument that caused the refusal. Accepting rows leave it null, which QCOMPARE
        // treats as equal to an empty string.
        QTest::addColumn<QString>("refused");

        using A = CommandLine::Action;
        QTest::newRow("nothing: live mode") << QStringList{} << A::run << QString();
        QTest::newRow("demo options anywhere")
            << QStringList{"--visualization-demo", "--demo"} << A::run << QString();
        QTest::newRow("help") << QStringList{"--help"} << A::help << QString();
        QTest::newRow("short help") << QStringList{"-h"} << A::help << QString();
        QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << A::help << QString();
        QTest::newRow("version with demo") << QStringList{"--demo", "--version"} << A::version << QString();
        // "offscreen" and "Fusion" are values of the options before them, so they must not be
        // refused as stray words the way "demo" is below.
        QTest::newRow("Qt's own options pass")
            << QStringList{"-platform", "offscreen", "--style", "Fusion", "-reverse", "-qmljsdebugger=port:1"}
            << A::run << QString();
        QTest::newRow("unknown option") << QStringList{"--demo", "--bogus"} << A::refuse << "--bogus";
        QTest::newRow("options compare exactly") << QStringList{"--Demo"} << A::refuse << "--Demo";
        QTest::newRow("a stray word") << QStringList{"demo"} << A::refuse << "demo";
        QTest::newRow("a Qt option without its value") << QStringList{"-platform"} << A::refuse << "-platform";
        // The refused argument comes last here, so the parser cannot settle on help before it has
        // looked at the whole list.
        QTest::newRow("refusal wins over help") << QStringList{"--help", "-x"} << A::refuse << "-x";
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, refused);
        // The rows hold only real arguments. The program name goes in front because parse skips
        // the first entry, which would otherwise be refused as a stray word.
        const CommandLine command = CommandLine::parse(QStringList{"tavrin-notch"} + arguments);
        QCOMPARE(command.action, action);
        QCOMPARE(command.refused, refused);
    }

    // The built program: prints and exits before it needs a display, so no X server is set here.
    void program_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        const QString usage = CommandLine::usage();
        QTest::newRow("help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("version") << QStringList{"--version"} << 0 << "tavrin-notch " TAVRIN_VERSION "\n"
                                 << QString();
        // A refusal puts the usage text on standard error and leaves standard output empty, the
        // reverse of --help.
        QTest::newRow("unknown")
            << QStringList{"--bogus"} << 2 << QString() << "tavrin-notch: unknown argument '--bogus'\n\n" + usage;
    }

    void program() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString path = qEnvironmentVariable("TAVRIN_NOTCH");
        if (path.isEmpty())
            QSKIP("TAVRIN_NOTCH is not set");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is inherited. A leftover QT_QPA_PLATFORM such as "offscreen"
        // would let the program start without a display and hide an exit that comes too late.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(path, arguments);
        // Also false when the program could not be started, so a wrong path fails here.
        QVERIFY(process.waitForFinished(30000));
        // The exit code means something only after a normal exit, so this comes first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), out);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
