// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "Inbox.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// The scope menu as the views get it: the scope model's rows, in order.
static QStringList scopeMenuOrder(Inbox& inbox) {
    QStringList order;
    for (const ScopeRow& row : inbox.scopeModel()->rows())
        order.append(row.scope);
    return order;
}

namespace {

// The list order is kept, so comparing the result with an expected QStringList checks the order of
// the messages as well as which ones are there.
QStringList subjects(const QList<Message>& messages) {
    QStringList result;
    for (const Message& message : messages)
        result << message.subject;
    return result;
}

// Scans for the first message with exactly this subject and returns it by value, so the caller
// holds a snapshot: after a call that changes the inbox it must be looked up again to see the
// effect. An unknown subject ends the whole test run through qFatal, which is why no return
// follows the loop.
Message bySubject(const Inbox& inbox, const QString& subject) {
    for (const Message& message : inbox.messages()) {
        if (message.subject == subject)
            return message;
    }
    qFatal("no message with that subject");
}

// These must equal the demo messages' subjects to the character, long dash included, since
// bySubject compares with ==. The letter does not give the scope in one case: T0 is expected in
// the personal scope, while T1 to T4 are expected in demo-team-launch.
const QString P0 = QStringLiteral("A little direction for the launch");
const QString P1 = QStringLiteral("Coffee next week?");
const QString P2 = QStringLiteral("The new build is ready to try");
const QString T0 = QStringLiteral("An introduction from the design community");
const QString T1 = QStringLiteral("Launch checklist — ready for review");
const QString T2 = QStringLiteral("A quieter first-run experience");
const QString T3 = QStringLiteral("Can you review the release notes?");
const QString T4 = QStringLiteral("Partner feedback on the launch");

} // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, if there is one. Tests that change an inbox build their own, so they do not depend
// on the order they run in.
class InboxDemoTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is one combination of scope and filters with the subjects it must leave visible, in
    // order. Values are streamed in the order of the addColumn calls, and the column names and
    // types must agree with the QFETCH lines in listRules.
    void listRules_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The label choice that stands for no narrowing by label; only the two label rows further
        // down replace it.
        const QString any = QStringLiteral("All labels");
        QTest::newRow("personal all: T0 awaits review") << "personal"
                                                        << "all" << any << ""
                                                        << "" << QStringList{P0, P1, P2};
        QTest::newRow("personal direct shows nothing") << "personal"
                                                       << "direct" << any << ""
                                                       << "" << QStringList{};
        // P2 drops out against the first row, so it starts as read. The same two subjects make up
        // the unread count of 2 in countsAndMenusAtStart.
        QTest::newRow("personal unread") << "personal"
                                         << "unread" << any << ""
                                         << "" << QStringList{P0, P1};
        // The review filter swaps the list rather than adding to it: T0, missing from the personal
        // rows above, is now the only entry.
        QTest::newRow("personal review") << "personal"
                                         << "review" << any << ""
                                         << "" << QStringList{T0};
        // The same three messages as with an empty kind. In the team scope a kind does narrow the
        // list: there "Thread" cuts T1 and T2 down to T2.
        QTest::newRow("personal ignores the kind filter") << "personal"
                                                          << "all" << any << "Direct"
                                                          << "" << QStringList{P0, P1, P2};
        // T3 and T4 are in this scope too, but show only under the direct and review filters of
        // the next two rows.
        QTest::newRow("team all leaves out direct and review") << "demo-team-launch"
                                                               << "all" << any << ""
                                                               << "" << QStringList{T1, T2};
        QTest::newRow("team direct") << "demo-team-launch"
                                     << "direct" << any << ""
                                     << "" << QStringList{T3};
        QTest::newRow("team review") << "demo-team-launch"
                                     << "review" << any << ""
                                     << "" << QStringList{T4};
        QTest::newRow("team unread") << "demo-team-launch"
                                     << "unread" << any << ""
                                     << "" << QStringList{T1, T2};
        QTest::newRow("team kind Thread") << "demo-team-launch"
                                          << "all" << any << "Thread"
                                          << "" << QStringList{T2};
        QTest::newRow("label matches exactly") << "demo-team-launch"
                                               << "all"
                                               << "Design"
                                               << ""
                                               << "" << QStringList{T2};
        // Differs from the row before only in the first letter of the label. Labels are compared
        // exactly, whereas the search query below ignores case.
        QTest::newRow("label is case-sensitive") << "demo-team-launch"
                                                 << "all"
                                                 << "design"
                                                 << ""
                                                 << "" << QStringList{};
        QTest::newRow("search ignores case") << "personal"
                                             << "all" << any << ""
                                             << "COFFEE" << QStringList{P1};
        // The phrase occurs in none of the subjects, so a search that read only subjects would
        // fail this row.
        QTest::newRow("search reads the body") << "personal"
                                               << "all" << any << ""
                                               << "fresh pair of eyes" << QStringList{P2};
        QTest::newRow("search reads the conversation") << "personal"
                                                       << "all" << any << ""
                                                       << "personal MESSAGE" << QStringList{P0, P1, P2};
        // Without its two leading blanks this query would find P1, as "COFFEE" does above; the
        // empty result shows that the blanks count as part of the query.
        QTest::newRow("search is not trimmed") << "personal"
                                               << "all" << any << ""
                                               << "  coffee" << QStringList{};
        QTest::newRow("unreleased never unread") << "personal"
                                                 << "unread" << any << ""
                                                 << "introduce" << QStringList{};
    }
    // Every row gets a fresh inbox, so no filter carries over from the row before. The scope is
    // set first and the four filters after it, then the visible list is compared as a whole.
    void listRules() {
        // QFETCH declares a local variable of this name and fills it from the column with the same
        // name, so renaming one means renaming the other.
        QFETCH(QString, scope);
        QFETCH(QString, filter);
        QFETCH(QString, label);
        QFETCH(QString, kind);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        Inbox inbox(false);
        inbox.switchScope(scope);
        inbox.filters().setFilterText(filter);
        inbox.filters().setLabel(label);
        inbox.filters().setKindRaw(kind);
        inbox.filters().setQuery(query);
        QCOMPARE(subjects(inbox.visible()), expected);
    }

    void countsAndMenusAtStart() {
        Inbox inbox(false);
        QCOMPARE(inbox.unreadCount(), 2);
        // Personal has P0 and P1 unread and the team T1 and T2, which makes 4; unlike unreadCount,
        // this does not stop at the current scope.
        QCOMPARE(inbox.totalUnreadCount(), 4);
        QCOMPARE(inbox.reviewCount(), 1);
        // The parentheses around the QStringList are needed: the preprocessor does not see braces
        // as grouping, so the commas inside would otherwise split the macro's arguments.
        QCOMPARE(inbox.labels(), (QStringList{"Feedback & ideas", "Introductions & opportunities",
                                              "Needs response", "Updates & context"}));
        // Equal unread counts sort by display name: "Launch crew" before "Personal inbox".
        QCOMPARE(scopeMenuOrder(inbox), (QStringList{"demo-team-launch", "personal"}));
        QVERIFY(!inbox.loading());

        // The same getters now answer for the team scope. Its two unread messages are T1 and T2,
        // and the direct count of 0 means that T3 starts as read.
        inbox.switchScope(InboxScope::demoTeam());
        QCOMPARE(inbox.unreadCount(), 2);
        QCOMPARE(inbox.directUnreadCount(), 0);
        QCOMPARE(inbox.reviewCount(), 1);
        QCOMPARE(inbox.labels(), (QStringList{"Design", "Feedback", "Launch", "Release"}));
        QCOMPARE(inbox.scopeName(), QStringLiteral("Launch crew"));
    }

    void focusedMessagesLeadTheList() {
        Inbox inbox(false);
        inbox.toggleFocus(bySubject(inbox, P1));
        inbox.toggleFocus(bySubject(inbox, P2));
        // The message focused last comes first: P1 and then P2 were focused, giving P2, P1, and
        // the unfocused P0 follows.
        QCOMPARE(subjects(inbox.visible()), (QStringList{P2, P1, P0}));
        // Focusing is also expected to open the view and keep it open, not just to reorder the
        // list.
        QVERIFY(inbox.view().pinned() && inbox.view().focusHoldsOpen() && inbox.view().expanded());
        QCOMPARE(subjects(inbox.focusedMessages()), (QStringList{P2, P1}));

        // A focused message outside the current scope stays out of the list.
        inbox.switchScope(InboxScope::demoTeam());
        inbox.toggleFocus(bySubject(inbox, T2));
        inbox.switchScope(InboxScope::personal());
        QCOMPARE(subjects(inbox.visible()), (QStringList{P2, P1, P0}));

        // Focusing again after unfocusing puts it back at the front.
        inbox.toggleFocus(bySubject(inbox, P1));
        // Once unfocused, P1 returns to its usual place after P0, while P2 stays in front as the
        // only personal message still focused.
        QCOMPARE(subjects(inbox.visible()), (QStringList{P2, P0, P1}));
        inbox.toggleFocus(bySubject(inbox, P1));
        QCOMPARE(subjects(inbox.visible()), (QStringList{P1, P2, P0}));

        // A message awaiting review cannot be focused.
        inbox.toggleFocus(bySubject(inbox, T0));
        // The focused IDs are checked instead of the visible list, because T0 is left out of the
        // personal list anyway and its absence there would prove nothing.
        QVERIFY(!inbox.focusedIDs().contains(bySubject(inbox, T0).id));
    }

    void selectMarksReadLocally() {
        Inbox inbox(false);
        const Message p0 = bySubject(inbox, P0);
        inbox.select(uuidString(p0.id)); // as a view calls it
        QCOMPARE(inbox.selectedID(), std::optional(p0.id));
        // Looked up again, since p0 was copied before the selection and still has the old state.
        QVERIFY(!bySubject(inbox, P0).unread);
        QVERIFY(inbox.view().pinned() && inbox.view().expanded());
        // Down from 2: P0 is now read and P1 remains.
        QCOMPARE(inbox.unreadCount(), 1);
        // Reading a message in the demo must leave nothing in changes().
        QVERIFY(inbox.changes().isEmpty());
    }

    void simulatedArrivals() {
        Inbox inbox(false);
        // An hour is far longer than the test runs, so the arrival cannot run out before the check
        // of inbox.arrival() below.
        inbox.setArrivalPeriod(std::chrono::hours(1));
        int arrivals = 0;
        connect(&inbox, &Inbox::arrived, this, [&] { ++arrivals; });
        std::optional<QUuid> newestWhenCounted;
        // Reads the latest arrival's ID at the moment the signal is emitted. This pins an order:
        // the ID must already be set when demoIndexChanged goes out, or a listener would see the
        // previous arrival.
        connect(&inbox, &Inbox::demoIndexChanged, this, [&] { newestWhenCounted = inbox.latestArrivalID(); });

        inbox.simulate(InboxScope::demoTeam());
        // A new arrival goes to the front of the messages, ahead of the samples.
        const Message first = inbox.messages().first();
        QCOMPARE(first.sender, QStringLiteral("Owen Hart"));
        QCOMPARE(first.body,
                 QStringLiteral("The updated launch checklist is ready for the team to review.\n\nThis is "
                                "a local demo arrival."));
        QCOMPARE(first.category, QStringLiteral("Launch"));
        QCOMPARE(first.conversation, QStringLiteral("Shared inbox"));
        // The number is the demo index before the call: 0 here and 1 for the second arrival, after
        // which demoIndex() is 2.
        QCOMPARE(first.conversationID, QStringLiteral("demo-arrival-0"));
        QCOMPARE(first.scope, InboxScope::demoTeam());
        QCOMPARE(inbox.latestArrivalID(), std::optional(first.id));
        QCOMPARE(newestWhenCounted, std::optional(first.id));
        QVERIFY(inbox.arrival());

        inbox.simulate(QString()); // the current scope, personal
        const Message second = inbox.messages().first();
        QCOMPARE(second.sender, QStringLiteral("Irene Vale"));
        QCOMPARE(second.subject, QStringLiteral("One more thing…"));
        // The second arrival takes its text from entry 1 of arrivals(), counting from 0.
        QCOMPARE(second.body, Inbox::arrivals().at(1).body);
        QCOMPARE(second.category, QStringLiteral("Updates & context"));
        QCOMPARE(second.conversationID, QStringLiteral("demo-arrival-1"));
        QCOMPARE(second.scope, InboxScope::personal());
        QCOMPARE(second.senderAccountID, QStringLiteral("demo-owen"));
        QCOMPARE(inbox.demoIndex(), 2);
        QCOMPARE(arrivals, 2);
        // The eight samples and the two arrivals.
        QCOMPARE(inbox.messages().size(), 10);
        QCOMPARE(subjects(inbox.visible()).first(), second.subject);

        // An inbox built with true holds no demo messages, and simulate must leave it alone: no
        // message is added and the index stays at 0.
        Inbox live(true);
        live.simulate();
        QVERIFY(live.messages().isEmpty());
        QCOMPARE(live.demoIndex(), 0);
    }

    // Only lower bounds on time: a loaded machine delays timers but never fires them early.
    void secondArrivalRestartsThePeriod() {
        using namespace std::chrono_literals;
        Inbox inbox(false);
        const auto period = 300ms;
        inbox.setArrivalPeriod(period);
        inbox.simulate();
        // Half of the period passes before the second arrival. If that arrival did not restart the
        // period, the first one's remaining 150 ms or so would end it, well short of the bound
        // checked below.
        QTest::qWait(150);
        // Started before the second call, so the measured time can only be longer than the time
        // since that arrival, never shorter.
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        inbox.simulate();
        QVERIFY(inbox.arrival());
        // Keeps the event loop running so that the timer can fire, and returns as soon as the
        // arrival is over; the 5000 ms only limit how long a failing run waits.
        QTRY_VERIFY_WITH_TIMEOUT(!inbox.arrival(), 5000);
        // The bound is 295 ms, the period less 5 ms of tolerance.
        QVERIFY2(sinceSecond.elapsed() >= period.count() - 5,
                 qPrintable(QString::number(sinceSecond.elapsed())));
    }

    // An empty value in the added column means that no reply may appear. Only the first row is
    // accepted, and its body is stored without the surrounding white space.
    void demoReplies_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("added");
        QTest::newRow("direct conversation, trimmed") << T3 << "  On it.\n"
                                                      << "On it.";
        // Trimming leaves nothing of this body, so it is refused although T3 does take replies.
        QTest::newRow("only white space") << T3 << " \n\t "
                                          << "";
        QTest::newRow("team message that is not direct") << T1 << "On it."
                                                         << "";
        QTest::newRow("personal message") << P1 << "On it."
                                          << "";
    }
    void demoReplies() {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, added);
        Inbox inbox(false);
        // The snapshot from before the call supplies the old number of replies to compare with.
        const Message target = bySubject(inbox, subject);
        inbox.addDemoReply(target.id, body);
        const Message after = bySubject(inbox, subject);
        if (added.isEmpty()) {
            QCOMPARE(after.replies.size(), target.replies.size());
        } else {
            QCOMPARE(after.replies.size(), target.replies.size() + 1);
            QCOMPARE(after.replies.last().sender, QStringLiteral("You"));
            QCOMPARE(after.replies.last().body, added);
        }
    }

    // The category column is what the message must have afterwards. In the two refused rows that
    // is its original category: "Launch" for T1 and "Needs response" for P1.
    void teamLabels_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("category");
        QTest::newRow("team label on a team message") << T1 << "Design"
                                                      << "Design";
        QTest::newRow("personal label on a team message") << T1 << "Needs response"
                                                          << "Launch";
        QTest::newRow("team label on a personal message") << P1 << "Design"
                                                          << "Needs response";
    }
    void teamLabels() {
        QFETCH(QString, subject);
        QFETCH(QString, label);
        QFETCH(QString, category);
        Inbox inbox(false);
        inbox.setTeamLabel(label, bySubject(inbox, subject).id);
        QCOMPARE(bySubject(inbox, subject).category, category);
    }

    void relabelledTeamLabelsStayOffered() {
        // The label menu offers every team label of the demo, also one no message carries any more.
        Inbox inbox(false);
        inbox.switchScope(InboxScope::demoTeam());
        for (const Message& message : inbox.messages()) {
            if (message.scope == InboxScope::demoTeam())
                inbox.setTeamLabel(QStringLiteral("Launch"), message.id);
        }
        for (const Message& message : inbox.messages()) {
            // Team messages without a category are passed over, so this makes no claim about
            // whether they take a label.
            if (message.scope == InboxScope::demoTeam() && !message.category.isEmpty())
                QCOMPARE(message.category, QStringLiteral("Launch"));
        }
        // The same four labels that countsAndMenusAtStart expects before any relabelling.
        QCOMPARE(inbox.labels(), (QStringList{"Design", "Feedback", "Launch", "Release"}));
    }

    // Builds the samples twice to tell fixed identities from fresh ones: the three personal
    // messages keep their IDs between calls, and the other five get new ones each time.
    void samplesKeepPersonalIdentities() {
        const QList<Message> first = Inbox::samples();
        const QList<Message> second = Inbox::samples();
        QCOMPARE(first.size(), 8);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(first[i].id, second[i].id);
            QCOMPARE(first[i].senderAccountID, QStringLiteral("demo-person-%1").arg(i));
            QCOMPARE(first[i].conversationID, QStringLiteral("demo-personal-%1").arg(i));
            // In personalSamples() the three share one conversation ID, whereas samples() gives
            // each its own numbered one.
            QCOMPARE(Inbox::personalSamples()[i].conversationID,
                     QStringLiteral("demo-personal-conversation"));
        }
        for (int i = 3; i < 8; ++i)
            QVERIFY(first[i].id != second[i].id);
        QCOMPARE(first[4].replies.size(), 2);
        QCOMPARE(first[4].replies[1].sender, QStringLiteral("You"));
        QCOMPARE(first[5].replies.size(), 1);
    }

    void longNoteShape() {
        const QString body = Inbox::personalSamples().first().body;
        QVERIFY2(body.size() >= 1000 && body.size() <= 1200, qPrintable(QString::number(body.size())));
        // Seven paragraphs, so six blank lines between them.
        QCOMPARE(body.split(QStringLiteral("\n\n")).size(), 7);
        // The multiline option lets ^ match at the start of every line; without it only a bullet
        // at the very start of the text would count.
        QCOMPARE(body.count(QRegularExpression(QStringLiteral("^• "), QRegularExpression::MultilineOption)),
                 4);
        QVERIFY(body.endsWith(QStringLiteral("Would love your take when you have a moment.")));
    }

    void visualizationAttachment() {
        const Message& sample = Inbox::visualizationSample();
        QCOMPARE(sample.subject, QStringLiteral("Team pulse · interactive demo"));
        QCOMPARE(sample.color, systemPink);
        // The body is this lead, then a JSON array of files, then a line break and three
        // backticks. The lead has to match exactly, because its length is used below to cut out
        // the JSON.
        const QString lead = QStringLiteral(
            "Explore a fictional team: Overview, Inbox, and Insights.\n\n```tavrin-files-v1\n");
        const QString body = sample.bodyText();
        QVERIFY(body.startsWith(lead));
        QVERIFY(body.endsWith(QStringLiteral("\n```")));
        // The 4 is the length of the closing line break and three backticks. The two checks above
        // stop the test first if either end differs, so the cut always falls on the JSON.
        const QString json = body.mid(lead.size(), body.size() - lead.size() - 4);
        QJsonParseError error;
        const QJsonDocument files = QJsonDocument::fromJson(json.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(files.array().size(), 1);
        const QJsonObject file = files.array().first().toObject();
        QCOMPARE(file.value("name").toString(), QStringLiteral("team-pulse.html"));
        QCOMPARE(file.value("type").toString(), QStringLiteral("text/html"));
        // By default Qt skips characters that are not valid Base64; with this option they make the
        // decoding fail, which the next check catches.
        const auto decoded = QByteArray::fromBase64Encoding(file.value("data").toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(decoded);
        QCOMPARE(*decoded, Inbox::teamPulsePage());

        const QString page = QString::fromUtf8(*decoded);
        // Looks for the texts and hooks the page must have; a failure prints the one that is
        // missing.
        for (const char* part :
             {"<title>Team pulse</title>", "Overview", "Inbox", "Insights", "Pause motion",
              "prefers-reduced-motion", "visibilitychange", "Teammate", "Agent", "color-scheme: dark"})
            QVERIFY2(page.contains(QLatin1String(part)), part);
        // Self-contained: nothing the page could fetch or load.
        static const QRegularExpression external(
            QStringLiteral(
                "://|url\\(|\\bsrc\\s*=|\\bhref\\s*=|@import|<link|<iframe|<object|<embed|fetch\\(|"
                "XMLHttpRequest|WebSocket|EventSource|import\\(|sendBeacon"),
            QRegularExpression::CaseInsensitiveOption);
        // One match anywhere fails the test, and the message shows the text that matched. The
        // pattern's "://" catches every address with a scheme, even one that is never fetched,
        // such as an XML namespace.
        const auto hit = external.match(page);
        QVERIFY2(!hit.hasMatch(), qPrintable(hit.captured()));
    }
};

// Runs the tests under a QCoreApplication, which gives the timers an event loop without needing a
// display. The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(InboxDemoTest)
#include "InboxDemoTest.moc"

