// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "QuitRules.h"

#include <QTest>

// Checks when quitting is allowed while replies are unsent or still being sent, and what the user
// is told. The rules rows pass the two conditions to shouldTerminate with a callback in place of a
// real dialog, then compare the decision and the alerts shown. The texts test fixes the wording
// and the button order, which the row answers rely on because they are button positions.
class QuitRulesTest : public QObject {
    Q_OBJECT

private slots:
    void rules_data() {
        QTest::addColumn<bool>("drafts");
        QTest::addColumn<bool>("sending");
        // Position of the button the callback answers with. The -1 is never used, since no alert
        // is expected in that row.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("terminates");
        QTest::addColumn<QString>("shown"); // message of the alert shown, empty for none

        const QString sendingAlert = QStringLiteral("A reply is still sending");
        const QString draftsAlert = QStringLiteral("Discard unsent drafts and quit?");
        QTest::newRow("nothing pending") << false << false << -1 << true << QString();
        QTest::newRow("drafts, keep editing") << true << false << 0 << false << draftsAlert;
        QTest::newRow("drafts, discard") << true << false << 1 << true << draftsAlert;
        QTest::newRow("sending") << false << true << 0 << false << sendingAlert;
        // Answer 1 would discard the drafts in the other alert. Here it changes nothing: quitting
        // stays refused and the drafts alert is not shown.
        QTest::newRow("sending wins over drafts") << true << true << 1 << false << sendingAlert;
    }

    void rules() {
        QFETCH(bool, drafts);
        QFETCH(bool, sending);
        QFETCH(int, choice);
        QFETCH(bool, terminates);
        QFETCH(QString, shown);
        QStringList alerts;
        const bool result = QuitRules::shouldTerminate(drafts, sending, [&](const QuitRules::Alert& alert) {
            alerts << alert.message;
            return choice;
        });
        QCOMPARE(result, terminates);
        // Comparing whole lists catches a missing alert as well as a second one.
        QCOMPARE(alerts, shown.isEmpty() ? QStringList() : QStringList{shown});
    }

    void texts() {
        const auto sending = QuitRules::alert(QuitRules::Decision::refuseWhileSending);
        QCOMPARE(sending.informativeText,
                 QStringLiteral(
                     "Wait for sending to finish before turning off the Notch. Your reply will stay open."));
        QCOMPARE(sending.buttons, QStringList{QStringLiteral("Keep Notch Open")});
        const auto drafts = QuitRules::alert(QuitRules::Decision::confirmDiscardDrafts);
        QCOMPARE(
            drafts.informativeText,
            QStringLiteral("Your unsent Notch replies will be lost. Choose Keep Editing to leave the Notch "
                           "enabled."));
        // Position 0 keeps editing and position 1 quits, so swapping the buttons would reverse the
        // meaning of the answer.
        QCOMPARE(drafts.buttons,
                 (QStringList{QStringLiteral("Keep Editing"), QStringLiteral("Discard Drafts and Quit")}));
    }
};

QTEST_GUILESS_MAIN(QuitRulesTest)
#include "QuitRulesTest.moc"
