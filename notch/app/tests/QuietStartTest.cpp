// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "QuietStart.h"

#include <QLoggingCategory>
#include <QTest>

namespace {

// Lives at file level because a Qt message handler is a plain function and cannot capture a test's
// own list. Each test clears it first.
QStringList received;

// Stores "category|text", so the tests also see which category a message came from.
void collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
    received << QString::fromLatin1(context.category ? context.category : "default") + u'|' + message;
}

// The filter goes by category name, so this one must match the engine's exactly. The second is a
// neighbour that has to stay untouched.
Q_LOGGING_CATEGORY(engineContext, "qt.webenginecontext")
Q_LOGGING_CATEGORY(otherQt, "qt.webengine.other")

} // namespace

// Each test installs collect before installQuietStart, so that messages the filter lets through
// end up in received. In the other order collect would replace the filter.
class QuietStartTest : public QObject {
    Q_OBJECT

private slots:
    void dropsOnlyTheEngineNoise() {
        // Rules inherited from the caller's environment could bring the engine report back, as the
        // second test shows.
        qunsetenv("QT_LOGGING_RULES");
        received.clear();
        qInstallMessageHandler(collect);
        installQuietStart();
        // What Qt 6.4's web engine prints on its first use, word for word.
        qWarning("QWebEngineCertificateError is neither a QObject, nor default- and copy-constructible. "
                 "You should not use it as a QML type.");
        qWarning("QWebEngineLoadingInfo is neither a QObject, nor default- and copy-constructible. "
                 "You should not use it as a QML type.");
        qCInfo(engineContext, "\n\nGL Type: disabled\nSurface Type: OpenGL");
        // Everything else goes through.
        qWarning("MyType is neither a QObject, nor default- and copy-constructible. "
                 "You should not use it as a QML type.");
        // A known type name is not enough: without the second sentence the warning goes through.
        qWarning("QWebEngineLoadingInfo is neither a QObject, nor default- and copy-constructible.");
        // Same category as the dropped report, but a warning rather than info.
        qCWarning(engineContext, "context lost");
        qCInfo(otherQt, "other info");
        qCritical("a real problem");
        // Done before comparing, because a failing QCOMPARE returns at once and would leave the
        // handler in place for the next test.
        qInstallMessageHandler(nullptr);
        QCOMPARE(received, (QStringList{
                               "default|MyType is neither a QObject, nor default- and copy-constructible. "
                               "You should not use it as a QML type.",
                               "default|QWebEngineLoadingInfo is neither a QObject, nor default- and "
                               "copy-constructible.",
                               "qt.webenginecontext|context lost",
                               "qt.webengine.other|other info",
                               "default|a real problem",
                           }));
    }

    void keepsTheEngineReportWhenLogsAreAskedFor() {
        // Set before installQuietStart runs. With this rule present, the info report reaches the
        // handler.
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=true");
        received.clear();
        qInstallMessageHandler(collect);
        installQuietStart();
        qCInfo(engineContext, "GL Type: disabled");
        qInstallMessageHandler(nullptr);
        qunsetenv("QT_LOGGING_RULES");
        QCOMPARE(received, QStringList{"qt.webenginecontext|GL Type: disabled"});
    }
};

QTEST_GUILESS_MAIN(QuietStartTest)
#include "QuietStartTest.moc"
