// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// A live inbox against the local service: real tool processes, real sync sockets, a temporary HOME.

#include "Inbox.h"
#include "LiveRecords.h"
#include "StandIn.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QMutex>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Sets nothing but the wire id and lets the record derive the local one, so the tests use the
// app's own mapping. The results match the inbox's ids only while localID() depends on the wire id
// alone.
QUuid localID(const QString& wireID) {
    LiveMessage message;
    message.id = wireID;
    return message.localID();
}

// Returns a copy, so a test can hold it across refreshes that replace the list, but its fields
// stay as they were at the lookup. Current state has to be read again through the inbox. A missing
// message gives nullopt, which lets QTRY_VERIFY poll until it turns up.
std::optional<Message> byRemoteID(const Inbox& inbox, const QString& remoteID) {
    for (const Message& message : inbox.messages()) {
        if (message.remoteID == remoteID)
            return message;
    }
    return std::nullopt;
}

// The value after `flag` in a recorded tool run.
QString flagValue(const QJsonValue& call, const QString& flag) {
    // A call that is no object, or has no argv array, yields an empty array here and so ends at
    // "<absent>".
    const QJsonArray argv = call.toObject().value("argv").toArray();
    // Stops one short of the end, because a flag in last place has no value to read: with two
    // entries only index 0 is tried. If a flag is repeated, its first value is returned.
    for (qsizetype i = 0; i + 1 < argv.size(); ++i) {
        if (argv[i].toString() == flag)
            return argv[i + 1].toString();
    }
    // Differs from an empty string, so a failed comparison tells a missing flag from one passed
    // with an empty value.
    return QStringLiteral("<absent>");
}

// Keeps the recorded order and gives one entry per call, so comparing with a full list checks the
// order and also that no other command ran.
QStringList commandsOf(const QJsonArray& calls) {
    QStringList out;
    for (const auto& call : calls)
        out << call.toObject().value("command").toString();
    return out;
}

// Every line the app's categories print while it lives, from any thread.
struct LogCapture {
    // The handler below is a plain function pointer and can capture nothing, so the lock and the
    // lines have to be static. That also means one capture at a time.
    static inline QMutex lock;
    static inline QStringList lines;
    QtMessageHandler previous;

    LogCapture() {
        // The list outlives each instance, so what an earlier capture left has to go first.
        lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("tavrin.*=true"));
        previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                // Qt calls the handler on whichever thread logs, so the append shares a lock with
                // text().
                const QMutexLocker locked(&lock);
                // The category goes in front, giving lines such as "tavrin.live: tool snapshot
                // exited 0", the form the log test searches for. Nothing is passed on to the
                // previous handler.
                lines << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
            });
    }
    ~LogCapture() {
        // Runs on early returns from a failed check too, so later tests get the earlier handler
        // back. The empty rules then drop the filter set in the constructor.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QString text() const {
        const QMutexLocker locked(&lock);
        return lines.join(QLatin1Char('\n'));
    }
};

} // namespace

// Runs each test, and each data row, against its own service and inbox. A test changes the service
// through dev(), lets the event loop run inside the QTRY macros until the inbox has caught up,
// then compares the inbox with the tool runs the service recorded. Checks placed straight after a
// call, with no wait between, see the state before any tool could answer.
class InboxLiveTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        service = std::make_unique<StandIn>();
        // A failure here returns before the inbox exists, and QTest then skips the test body, so
        // the tests can use both pointers unchecked.
        QVERIFY2(service->ok(), qPrintable(service->error));
        inbox = std::make_unique<Inbox>(true);
        // Short periods let an arrival end and a sync retry begin well inside the five seconds a
        // QTRY macro waits by default. The tool timeout is longer than that wait, so tests with a
        // hanging tool set a smaller one themselves.
        inbox->setArrivalPeriod(200ms);
        inbox->setSyncRetryDelay(300ms);
        inbox->setToolTimeout(20s);
    }

    void cleanup() {
        // The inbox goes first, so the service is still there while it shuts down.
        inbox.reset();
        service.reset();
    }

    // With every category on, a whole session (refreshes, sync sockets, a reply, a read mark) logs what
    // happened and never what was said or what opens the service.
    void logsHoldNoSecretOrMessageText() {
        // Installed before sync starts, so the first refresh and the socket's connection are
        // captured too.
        LogCapture capture;
        const QString replyBody = QStringLiteral("Reply text that stays between us");
        inbox->startSync();
        QTRY_VERIFY(!inbox->loading());
        // Waits for the socket before posting. Nothing below asks for a refresh directly, so the
        // new message has to come in through sync.
        QTRY_COMPARE(service->openSockets(), 1);
        service->dev("POST", "/messages",
                     {{"scope", "personal"},
                      {"id", "rec-log-1"},
                      {"subject", "Private subject line"},
                      {"body", "A private body that no log may hold"}});
        QTRY_VERIFY(byRemoteID(*inbox, "rec-log-1"));
        const std::optional<Message> message = byRemoteID(*inbox, "rec-log-1");
        // Opening the message adds the read mark to the session, and the reply below adds a body
        // written on this side.
        inbox->select(*message);
        inbox->replies().setReplyDraft(inbox->threadKey(*message), replyBody);
        inbox->sendReply(*message);
        QTRY_VERIFY(!inbox->replies().hasSendingReplies());
        QTRY_COMPARE(service->calls("reply").size(), 1);

        const QString log = capture.text();
        // Checked before the secrets, because an empty log would pass every "does not contain"
        // test below.
        for (const char* expected : {"tavrin.live: tool snapshot exited 0",
                                     "tavrin.live: sync socket 0 connected", "tavrin.inbox: refresh: "})
            QVERIFY2(log.contains(QLatin1String(expected)),
                     qPrintable(expected + QStringLiteral(" is not in:\n") + log));

        // The quoted key would show up if the raw JSON of a subscription answer were logged.
        QStringList secrets = {replyBody, QStringLiteral("\"ticket\""), QStringLiteral("ticket.")};
        for (const Message& each : inbox->messages()) {
            for (const QString& text : {each.subject, each.bodyText()}) {
                // Short texts are left out, since they could match ordinary log words by chance.
                // "Private subject line", at 20 characters, is in.
                if (text.size() >= 8)
                    secrets << text;
            }
        }
        // The tool's own credential, which the app never reads, must not reach a log either.
        QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // A file that is not a JSON object gives an undefined value here and is passed over.
            // Empty tokens must be skipped as well, because every string contains the empty string
            // and the check below would fail.
            const QJsonValue token = QJsonDocument::fromJson(file.readAll()).object().value("token");
            if (token.isString() && !token.toString().isEmpty())
                secrets << token.toString();
        }
        // Three entries are fixed, so at least three more must have come from the messages and
        // files. Otherwise the loops found too little for the check to mean much.
        QVERIFY(secrets.size() > 5);
        for (const QString& secret : secrets)
            QVERIFY2(!log.contains(secret), qPrintable(QStringLiteral("the log holds \"%1\"").arg(secret)));
    }

    void firstSnapshotHasNoArrivalThenAHintBringsOne() {
        // Attached before sync starts, so the count of 1 further down also proves that the first
        // snapshot emitted nothing.
        QSignalSpy arrivals(inbox.get(), &Inbox::arrived);
        inbox->startSync();
        QTRY_VERIFY(!inbox->loading());
        QVERIFY(!inbox->messages().isEmpty());
        // There is unread mail, yet no arrival: the first snapshot is the baseline that later ones
        // are measured against.
        QVERIFY(inbox->totalUnreadCount() > 0);
        QVERIFY(!inbox->latestArrivalID());
        QVERIFY(!inbox->arrival());
        QCOMPARE(inbox->connectionError(), std::nullopt);
        QTRY_COMPARE(service->openSockets(), 1);

        service->dev("POST", "/messages",
                     {{"scope", "personal"}, {"id", "rec-new-1"}, {"subject", "Lunch?"}});
        QTRY_COMPARE(inbox->latestArrivalID(), std::optional<QUuid>(localID("rec-new-1")));
        QVERIFY(inbox->arrival());
        QCOMPARE(arrivals.count(), 1);
        QVERIFY(byRemoteID(*inbox, "rec-new-1"));
        // The arrival ends by itself once the 200 ms period set in init() is over.
        QTRY_VERIFY(!inbox->arrival());

        // One from the user's own account is never an arrival.
        service->dev("POST", "/messages", {{"scope", "personal"}, {"id", "rec-own-1"}, {"own", true}});
        // The message has to be on screen before the count is read; an unchanged count would
        // otherwise only show that nothing had come in yet.
        QTRY_VERIFY(byRemoteID(*inbox, "rec-own-1"));
        QCOMPARE(arrivals.count(), 1);
    }

    void openingAThreadQueuesOneReadPerUnreadMember() {
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        inbox->switchScope(InboxScope(QStringLiteral("team-orbit")));
        const std::optional<Message> first = byRemoteID(*inbox, "rec-201");
        QVERIFY(first);
        const QList<Message> members = inbox->members(*first);
        QCOMPARE(members.size(), 3);
        // Forgets the calls made so far, so the reads counted below come from opening the thread.
        service->dev("DELETE", "/calls");

        inbox->select(*first);
        // No event loop has run since select(), so this sees the queue before any save is
        // answered. The members already show as read: the projection runs ahead of the service.
        QCOMPARE(inbox->changes().size(), 3);
        for (const Message& member : members)
            QCOMPARE(inbox->message(member.id)->unread, false);

        QTRY_VERIFY(!inbox->drainingChanges());
        QCOMPARE(inbox->actionError(), std::nullopt);
        const QJsonArray reads = service->calls("read");
        QCOMPARE(reads.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            // Saves go out in member order, one tool run per message.
            QCOMPARE(flagValue(reads[i], "--message"), *members[i].remoteID);
            // The default of true makes a missing entry fail, so this passes only if a confirmed
            // "read" was really stored.
            QCOMPARE(inbox->confirmedUnread().value(members[i].id, true), false);
            QCOMPARE(inbox->message(members[i].id)->unread, false);
        }
    }

    void focusThenUnfocusSavesBothInOrder() {
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        const std::optional<Message> message = byRemoteID(*inbox, "rec-104");
        QVERIFY(message);
        QVERIFY(!inbox->focusedIDs().contains(message->id));
        service->dev("DELETE", "/calls");

        inbox->toggleFocus(*message);
        // A newly focused message goes to the front. value(0) gives a null id on an empty list,
        // where indexing would assert.
        QCOMPARE(inbox->focusOrder().value(0), message->id);
        inbox->toggleFocus(*message);
        // The opposite changes do not cancel out in the queue, although the focus is already back
        // where it began.
        QCOMPARE(inbox->changes().size(), 2);
        QCOMPARE(inbox->changes()[0].operation, QStringLiteral("focus"));
        QCOMPARE(inbox->changes()[1].operation, QStringLiteral("unfocus"));
        QVERIFY(!inbox->focusedIDs().contains(message->id));

        QTRY_VERIFY(!inbox->drainingChanges());
        QCOMPARE(inbox->actionError(), std::nullopt);
        // Compares every recorded call, so a stray snapshot during the saves would fail this as
        // well.
        QCOMPARE(commandsOf(service->calls()), (QStringList{"focus", "unfocus"}));
        QVERIFY(!inbox->confirmedFocus().contains(message->id));
        QVERIFY(!inbox->focusedIDs().contains(message->id));
    }

    // The service's focus order, not the snapshot's message order, is the confirmed one; so are its read
    // states, after every refresh.
    void refreshConfirmsTheServicesFocusOrderAndReadStates() {
        // Counting the signal tells the second refresh from the first, so the later wait cannot
        // end on old data.
        QSignalSpy refreshed(inbox.get(), &Inbox::refreshFinished);
        inbox->refresh();
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(inbox->confirmedFocus(), (QList<QUuid>{localID("rec-105"), localID("rec-301")}));
        const std::optional<Message> first = byRemoteID(*inbox, "rec-104");
        const std::optional<Message> second = byRemoteID(*inbox, "rec-105");
        QVERIFY(first && second);
        // Focused again last, rec-105 goes first, ahead of rec-104, which comes first in the snapshot.
        inbox->toggleFocus(*first);
        // Starting from 105, 301, focusing 104 gives 104, 105, 301. Taking 105 out leaves 104,
        // 301, and focusing it again gives 105, 104, 301, the order expected after the refresh.
        inbox->toggleFocus(*second);
        inbox->toggleFocus(*second);
        QTRY_VERIFY(!inbox->drainingChanges());
        QCOMPARE(inbox->actionError(), std::nullopt);
        // Opens the message so that a read mark is saved and the next refresh has to bring that
        // state back. The drain must finish first, since a refresh does nothing while changes
        // wait.
        inbox->select(*first);
        QTRY_VERIFY(!inbox->drainingChanges());

        inbox->refresh();
        QTRY_COMPARE(refreshed.size(), 2);
        const QList<QUuid> expected{localID("rec-105"), localID("rec-104"), localID("rec-301")};
        QCOMPARE(inbox->confirmedFocus(), expected);
        QCOMPARE(inbox->focusOrder(), expected);
        QCOMPARE(inbox->confirmedUnread().value(first->id, true), false);
        // With equal sizes no message lacks an entry. Without this, the loop's default of false
        // would pass for a read message that was never confirmed.
        QCOMPARE(inbox->confirmedUnread().size(), inbox->messages().size());
        for (const Message& message : inbox->messages())
            QCOMPARE(inbox->confirmedUnread().value(message.id), message.unread);
    }

    // A refresh that brings a new message keeps the focused ones first, in the service's focus order.
    void refreshWithANewMessageKeepsTheFocusOrder() {
        QSignalSpy refreshed(inbox.get(), &Inbox::refreshFinished);
        inbox->refresh();
        QTRY_COMPARE(refreshed.size(), 1);
        service->dev("POST", "/messages", {{"scope", "personal"}, {"id", "rec-new-2"}, {"subject", "Later"}});
        inbox->refresh();
        QTRY_COMPARE(refreshed.size(), 2);
        QVERIFY(byRemoteID(*inbox, "rec-new-2"));
        const QList<QUuid> expected{localID("rec-105"), localID("rec-301")};
        QCOMPARE(inbox->focusOrder(), expected);
        // Read from the model row by row, to show that the list on screen follows the same order
        // as focusOrder().
        QList<QUuid> focusedRows;
        for (int i = 0; i < inbox->focusedModel()->rowCount(); ++i)
            focusedRows.append(inbox->focusedModel()->at(i).id);
        QCOMPARE(focusedRows, expected);
        QCOMPARE(inbox->visibleModel()->at(0).id, localID("rec-105"));
        QVERIFY(inbox->visibleModel()->rows()[0].cardFocused);
    }

    void unconfirmedChangeFallsBack_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message");
        // The %1 is the service's address. QTest builds the rows before init() runs, so it can
        // only be filled in by the test itself.
        const QString account = "\"account\":{\"id\":\"731942508\",\"provider\":\"x\",\"origin\":\"%1\"}";
        // Each of the first three rows spoils one field of an otherwise fitting confirmation for
        // rec-104: saved is false, the id is rec-105, or the account id is 1. The two after them
        // make the tool exit with status 1.
        QTest::newRow("not saved") << QJsonObject{{"mode", "print"},
                                                  {"text",
                                                   "{\"saved\":false,\"id\":\"rec-104\"," + account + "}"}}
                                   << "Could not confirm the saved change.";
        QTest::newRow("another id") << QJsonObject{{"mode", "print"},
                                                   {"text",
                                                    "{\"saved\":true,\"id\":\"rec-105\"," + account + "}"}}
                                    << "Could not confirm the saved change.";
        QTest::newRow("another account")
            << QJsonObject{{"mode", "print"},
                           {"text", "{\"saved\":true,\"id\":\"rec-104\",\"account\":{\"id\":\"1\","
                                    "\"provider\":\"x\",\"origin\":\"%1\"}}"}}
            << "Could not confirm the saved change.";
        QTest::newRow("tool fails") << QJsonObject{{"mode", "exit"},
                                                   {"status", 1},
                                                   {"text", "Refused by the service."}}
                                    << "Refused by the service.";
        // Failing without a word still says that it failed.
        QTest::newRow("fails silently") << QJsonObject{{"mode", "exit"}, {"status", 1}, {"text", ""}}
                                        << "Tavrin connection failed";
        // An empty expected message means that any text will do, as long as there is some.
        QTest::newRow("not a record") << QJsonObject{{"mode", "non-json"}} << "";
    }
    void unconfirmedChangeFallsBack() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        const std::optional<Message> target = byRemoteID(*inbox, "rec-104");
        QVERIFY(target);
        // Only texts with a placeholder go through arg(), which warns when it finds none to
        // replace.
        if (fault.value("text").toString().contains("%1"))
            fault["text"] = fault["text"].toString().arg(service->url);
        // Limits the fault to the focus command, so other tool runs answer as usual.
        fault["command"] = "focus";
        service->dev("POST", "/faults", fault);

        inbox->toggleFocus(*target);
        // The focus shows at once, before the tool has answered. After the drain it must be gone
        // from both the projection and the confirmed list.
        QVERIFY(inbox->focusedIDs().contains(target->id));
        QTRY_VERIFY(!inbox->drainingChanges());
        QVERIFY(!inbox->focusedIDs().contains(target->id));
        QVERIFY(!inbox->confirmedFocus().contains(target->id));
        // Checked first, because both branches below dereference the optional.
        QVERIFY(inbox->actionError());
        if (message.isEmpty())
            QVERIFY(!inbox->actionError()->isEmpty());
        else
            QCOMPARE(*inbox->actionError(), message);
    }

    // Held for review: the status shows under the conversation, and once the review passes the pending
    // row becomes the member row under the same identity.
    void quarantinedReplyBecomesTheMemberRow() {
        inbox->startSync();
        QTRY_VERIFY(!inbox->loading());
        QTRY_COMPARE(service->openSockets(), 1);
        inbox->switchScope(InboxScope(QStringLiteral("team-harbor")));
        const std::optional<Message> message = byRemoteID(*inbox, "rec-301");
        QVERIFY(message);
        const QString key = inbox->threadKey(*message);
        inbox->replies().setReplyDraft(key, QStringLiteral("Numbers look right."));
        inbox->sendReply(*message);
        QCOMPARE(inbox->replies().pendingReplies().size(), 1);
        QVERIFY(inbox->replies().hasSendingReplies());
        // Sending moves the text from the draft into the pending reply at once, without waiting
        // for the tool.
        QCOMPARE(inbox->replies().replyDraft(key), QString());
        // Kept to check that the row holds this identity through the review and after it, when a
        // real message stands behind it.
        const QUuid pendingID = inbox->replies().pendingReplies()[0].id;
        QCOMPARE(inbox->replyRows(*message, false).last().id, pendingID);

        // value(0) gives a default reply if the list is empty, so polling cannot assert. A reply
        // held for review no longer counts as sending.
        QTRY_COMPARE(inbox->replies().pendingReplies().value(0).status, ReplyOutbox::awaitingReviewStatus);
        QVERIFY(!inbox->replies().hasSendingReplies());
        const ConversationReply row = inbox->replyRows(*message, false).last();
        QCOMPARE(row.id, pendingID);
        QCOMPARE(row.status, ReplyOutbox::awaitingReviewStatus);
        QVERIFY(!row.message);

        service->dev("POST", "/review", {{"all", true}});
        QTRY_VERIFY(inbox->replies().pendingReplies().isEmpty());
        const QList<ConversationReply> rows = inbox->replyRows(*message, false);
        // Counts the rows with this text. Two would mean that the pending row and the member row
        // are both shown, none that the reply was lost in between.
        int matching = 0;
        for (const ConversationReply& each : rows) {
            if (each.body == QStringLiteral("Numbers look right.")) {
                ++matching;
                QCOMPARE(each.id, pendingID);
                QVERIFY(each.message);
                QCOMPARE(each.sender, QStringLiteral("You"));
                QCOMPARE(each.status, QString());
            }
        }
        QCOMPARE(matching, 1);
    }

    // The service accepts a personal reply only with the sender's account as recipient, "x:" first for a
    // numeric one.
    void personalReplyIsReleasedAndPruned() {
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        const std::optional<Message> message = byRemoteID(*inbox, "rec-101");
        QVERIFY(message);
        const QString key = inbox->threadKey(*message);
        inbox->replies().setReplyDraft(key, QStringLiteral("On my way."));
        inbox->sendReply(*message);
        // No sync is running here, so the pending reply has to go without a hint from a socket.
        QTRY_VERIFY(inbox->replies().pendingReplies().isEmpty());
        QCOMPARE(inbox->actionError(), std::nullopt);
        const QJsonArray replies = service->calls("reply");
        QCOMPARE(replies.size(), 1);
        QCOMPARE(flagValue(replies[0], "--recipient-id"), "x:" + message->senderAccountID);
        QCOMPARE(flagValue(replies[0], "--account-id"), QStringLiteral("731942508"));
    }

    void failedSendRestoresTheDraftAheadOfNewerText() {
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        const std::optional<Message> message = byRemoteID(*inbox, "rec-104");
        QVERIFY(message);
        service->dev(
            "POST", "/faults",
            {{"mode", "exit"}, {"command", "reply"}, {"status", 1}, {"text", "Service unavailable."}});
        const QString key = inbox->threadKey(*message);
        inbox->replies().setReplyDraft(key, QStringLiteral("First thoughts"));
        inbox->sendReply(*message);
        // Typed before the event loop runs, so the failure finds a newer draft in place. The
        // unsent text goes back in front of it, with a blank line between, and neither is lost.
        inbox->replies().setReplyDraft(key, QStringLiteral("typed since"));
        QTRY_VERIFY(inbox->replies().pendingReplies().isEmpty());
        QCOMPARE(inbox->replies().replyDraft(key), QStringLiteral("First thoughts\n\ntyped since"));
        // The error is a fixed warning followed by the tool's own text.
        QCOMPARE(
            inbox->actionError(),
            std::optional<QString>("Could not confirm sending. Check the conversation before trying again. "
                                   "Service unavailable."));

        // A draft of blanks is never sent.
        service->dev("DELETE", "/calls");
        inbox->replies().setReplyDraft(key, QStringLiteral(" \n\t "));
        inbox->sendReply(*message);
        QVERIFY(inbox->replies().pendingReplies().isEmpty());
        // The absence of a call cannot be polled for, so this gives a wrongly started tool time to
        // be recorded.
        QTest::qWait(100);
        QCOMPARE(service->calls("reply").size(), 0);
    }

    void scopeDisappearingSwitchesToPersonal() {
        inbox->startSync();
        QTRY_VERIFY(!inbox->loading());
        QTRY_COMPARE(service->openSockets(), 1);
        inbox->switchScope(InboxScope(QStringLiteral("team-orbit")));
        // Set so that the switch has something to clear: a search made in the lost scope must not
        // carry over to the personal one.
        inbox->filters().setQuery(QStringLiteral("launch"));
        service->dev("DELETE", "/scopes/team-orbit");
        QTRY_COMPARE(inbox->filters().scope(), InboxScope::personal());
        QCOMPARE(inbox->filters().query(), QString());
        QVERIFY(!inbox->catalogue().availableScopes().contains(InboxScope(QStringLiteral("team-orbit"))));
    }

    // Another account: the inbox closes, drafts and pending replies of the old one go, and its first
    // snapshot lights nothing.
    void accountSwitchStartsOver() {
        inbox->startSync();
        QTRY_VERIFY(!inbox->loading());
        QTRY_COMPARE(service->openSockets(), 1);
        const std::optional<Message> message = byRemoteID(*inbox, "rec-104");
        QVERIFY(message);
        inbox->select(*message);
        // Lets the read mark save before the account changes, because a waiting change would hold
        // refreshes back.
        QTRY_VERIFY(!inbox->drainingChanges());
        inbox->replies().setReplyDraft(inbox->threadKey(*message), QStringLiteral("half written"));
        QVERIFY(inbox->view().expanded());

        service->dev("POST", "/account", {{"id", "880011"}, {"name", "Sam Okafor"}});
        QTRY_COMPARE(inbox->accountID(), std::optional<QString>("880011"));
        QVERIFY(!inbox->view().expanded());
        QCOMPARE(inbox->selectedID(), std::nullopt);
        QVERIFY(inbox->replies().replyDrafts().isEmpty());
        QVERIFY(!inbox->latestArrivalID());
        QVERIFY(!inbox->messages().isEmpty());
    }

    // A failed snapshot empties the live state and shows why; the next good one clears it.
    void snapshotFaults_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message"); // empty: any text (a decode error)
        // The blanks and the newline around the tool's text are trimmed before it is shown.
        QTest::newRow("exit status") << QJsonObject{{"mode", "exit"},
                                                    {"status", 4},
                                                    {"text", "  Account suspended.\n"}}
                                     << "Account suspended.";
        QTest::newRow("not UTF-8") << QJsonObject{{"mode", "non-utf8"}} << "Tavrin connection failed";
        QTest::newRow("stderr noise") << QJsonObject{{"mode", "stderr-noise"}} << "";
        QTest::newRow("not JSON") << QJsonObject{{"mode", "non-json"}} << "";
        // What the tool printed before it was stopped becomes the error text. The last row hangs
        // without output and gets the general one.
        QTest::newRow("hang") << QJsonObject{{"mode", "hang"}, {"text", "still thinking"}}
                              << "still thinking";
        // Without an error row the emptied list would read "You're all caught up".
        QTest::newRow("fails silently") << QJsonObject{{"mode", "exit"}, {"status", 1}, {"text", ""}}
                                        << "Tavrin connection failed";
        QTest::newRow("hangs silently") << QJsonObject{{"mode", "hang"}} << "Tavrin connection failed";
    }
    void snapshotFaults() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        // Shorter than the ten-second wait below, so the rows that hang still end in time.
        inbox->setToolTimeout(1s);
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        const qsizetype count = inbox->messages().size();
        // Gives the failure a selection to clear. The read mark it may queue has to drain, or the
        // next refresh would do nothing and the fault would go untested.
        inbox->select(inbox->messages().first());
        QTRY_VERIFY(!inbox->drainingChanges());
        fault["command"] = "snapshot";
        service->dev("POST", "/faults", fault);

        inbox->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(inbox->connectionError(), 10'000);
        if (message.isEmpty())
            QVERIFY(!inbox->connectionError()->isEmpty());
        else
            QCOMPARE(*inbox->connectionError(), message);
        QVERIFY(inbox->messages().isEmpty());
        QVERIFY(inbox->focusOrder().isEmpty());
        QCOMPARE(inbox->selectedID(), std::nullopt);

        // The fault is spent on one run, so this snapshot succeeds without the fault being
        // removed. The same count as before shows that the list came back in full.
        inbox->refresh();
        QTRY_VERIFY(!inbox->connectionError());
        QCOMPARE(inbox->messages().size(), count);
    }

    // The first refresh failing still ends the loading state, so the views show why instead of waiting.
    void loadingEndsAfterAFailedRefresh() {
        service->dev("POST", "/faults", {{"mode", "exit"}, {"status", 4}, {"text", "Account suspended."},
                                         {"command", "snapshot"}});
        // Loading is already true before the first refresh is asked for.
        QVERIFY(inbox->loading());
        inbox->refresh();
        QTRY_VERIFY(inbox->connectionError());
        QVERIFY(!inbox->loading());
    }

    // A failure answered for a snapshot asked for before a change was queued is dropped like a success
    // would be: the inbox on screen stays, and no error shows.
    void failedSnapshotOlderThanAQueuedChangeIsDropped() {
        inbox->setToolTimeout(1s);
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        const qsizetype count = inbox->messages().size();
        service->dev("DELETE", "/calls");
        service->dev("POST", "/faults", {{"mode", "hang"}, {"command", "snapshot"}});
        inbox->refresh();
        // Makes sure the hanging snapshot has started before the change is queued, so it is
        // certainly the older of the two.
        QTRY_COMPARE(service->calls("snapshot").size(), 1);
        inbox->toggleFocus(*byRemoteID(*inbox, "rec-104"));
        QTRY_VERIFY(!inbox->drainingChanges());
        // Longer than the one-second tool timeout, so the failure has come in before the checks
        // below.
        QTest::qWait(1500); // the hung snapshot is stopped and answers with a failure
        QCOMPARE(inbox->connectionError(), std::nullopt);
        QCOMPARE(inbox->messages().size(), count);
        QVERIFY(inbox->focusedIDs().contains(localID("rec-104")));
    }

    // Fifty megabytes of snapshot are read whole and decode.
    void largeSnapshotIsReadWhole() {
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        // Posted after the first refresh, so its appearance proves that the large snapshot was
        // decoded and applied.
        service->dev("POST", "/messages", {{"scope", "personal"}, {"id", "rec-late"}});
        service->dev("POST", "/faults", {{"mode", "large"}, {"command", "snapshot"}});
        inbox->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(byRemoteID(*inbox, "rec-late"), 30'000);
        QCOMPARE(inbox->connectionError(), std::nullopt);
    }

    // However a sync stream ends, the loop refreshes, waits and subscribes again.
    void syncStreamFaultsRefreshAndRetry_data() {
        QTest::addColumn<QString>("variant");
        QTest::newRow("closed by the service") << "close";
        QTest::newRow("oversize message") << "oversize";
        QTest::newRow("unknown hint") << "unknown hint";
        QTest::newRow("wrong scheme") << "wrong scheme";
        QTest::newRow("refused") << "refused";
        QTest::newRow("subscriptions fail") << "subscriptions fail";
    }
    void syncStreamFaultsRefreshAndRetry() {
        QFETCH(QString, variant);
        inbox->startSync();
        QTRY_VERIFY(!inbox->loading());
        QTRY_COMPARE(service->openSockets(), 1);
        // Lets calls still under way be recorded before the list is cleared, so the counts below
        // start from zero.
        QTest::qWait(100);
        service->dev("DELETE", "/calls");

        // How many subscription fetches go wrong before one works. It stays 0 where only the open
        // socket is disturbed.
        int failedFetches = 0;
        if (variant == "close") {
            service->dev("POST", "/sockets/close", {{"code", 1000}});
        } else if (variant == "oversize") {
            service->dev("POST", "/sockets/send", {{"text", QString(5000, u'x')}});
        } else if (variant == "unknown hint") {
            service->dev("POST", "/sockets/send",
                         {{"hint", QJsonObject{{"type", "stateChange"}, {"version", 2}}}});
        } else {
            QString text;
            if (variant == "wrong scheme") {
                text = "{\"subscriptions\":[{\"url\":\"ws://example.org/"
                       "sync\",\"ticket\":\"t\",\"expiresAt\":1}]}";
            } else if (variant == "refused") {
                // Port 0 asks the system for a free port. The probe closes at the end of this
                // block, so nothing should be listening there when the inbox connects. The text is
                // built before that, because a closed server reports port 0.
                QTcpServer probe;
                probe.listen(QHostAddress::LocalHost, 0);
                text = QStringLiteral("{\"subscriptions\":[{\"url\":\"ws://127.0.0.1:%1/"
                                      "sync\",\"ticket\":\"t\",\"expiresAt\":1}]}")
                           .arg(probe.serverPort());
            }
            // Only the "subscriptions fail" row leaves the text empty. There the tool itself
            // fails, while the other two get a readable answer they cannot connect with.
            if (text.isEmpty())
                service->dev("POST", "/faults",
                             {{"mode", "exit"}, {"command", "subscriptions"}, {"text", "No sockets today."}});
            else
                service->dev("POST", "/faults",
                             {{"mode", "print"}, {"command", "subscriptions"}, {"text", text}});
            // Closed only after the fault is set; the other way round, the loop could fetch a good
            // subscription first.
            service->dev("POST", "/sockets/close", {{"code", 1000}});
            failedFetches = 1;
        }
        // Each failure: a refresh, the wait, then a refresh before subscribing again.
        QTRY_COMPARE_WITH_TIMEOUT(service->calls("subscriptions").size(), 1 + failedFetches, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(service->openSockets(), 1, 10'000);
        // With no failed fetch this means one subscription call and at least two snapshots; with
        // one failed fetch, two and at least four.
        QTRY_VERIFY(service->calls("snapshot").size() >= 2 * (1 + failedFetches));
        QCOMPARE(inbox->connectionError(), std::nullopt);
    }

    // Any number of hints while a refresh runs collapse into one follow-up, whether that refresh was
    // asked for directly or by the first hint of the burst.
    void hintStormDuringARefreshGivesOneFollowUp_data() {
        QTest::addColumn<bool>("startedByHint");
        QTest::newRow("refresh asked for directly") << false;
        QTest::newRow("refresh started by a hint") << true;
    }
    void hintStormDuringARefreshGivesOneFollowUp() {
        QFETCH(bool, startedByHint);
        // Long enough for the ten hints to be sent while the first snapshot hangs, short enough
        // for it to fail within the wait.
        inbox->setToolTimeout(1500ms);
        inbox->startSync();
        QTRY_VERIFY(!inbox->loading());
        QTRY_COMPARE(service->openSockets(), 1);
        QTest::qWait(200);
        service->dev("DELETE", "/calls");
        service->dev("POST", "/faults", {{"mode", "hang"}, {"command", "snapshot"}});
        if (startedByHint)
            service->dev("POST", "/sockets/send", {});
        else
            inbox->refresh();
        // The hanging refresh must be running before the storm, or the hints would not fall inside
        // it.
        QTRY_COMPARE(service->calls("snapshot").size(), 1);
        for (int i = 0; i < 10; ++i)
            service->dev("POST", "/sockets/send", {});
        // The error marks the end of the hanging snapshot, and its clearing marks the success of
        // the follow-up.
        QTRY_VERIFY_WITH_TIMEOUT(inbox->connectionError(), 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->connectionError(), 10'000);
        // Leaves time for a surplus refresh to show. Two snapshots are right, the hanging one and
        // one follow-up; without collapsing, ten hints would bring eleven.
        QTest::qWait(500);
        QCOMPARE(service->calls("snapshot").size(), 2);
    }

    // A snapshot asked for before a change was queued never overwrites the projection.
    void snapshotOlderThanAQueuedChangeIsDropped() {
        inbox->refresh();
        QTRY_VERIFY(!inbox->loading());
        // A marker: it can reach the inbox only through a later snapshot, so its absence below
        // proves that the one under way was dropped.
        service->dev("POST", "/messages", {{"scope", "personal"}, {"id", "rec-while-saving"}});
        service->dev("DELETE", "/calls");
        inbox->refresh();
        // Queued with no event loop in between, so the snapshot above was asked for first but
        // cannot have been applied yet.
        inbox->toggleFocus(*byRemoteID(*inbox, "rec-104"));
        QTRY_VERIFY(!inbox->drainingChanges());
        QTRY_COMPARE(service->calls("snapshot").size(), 1);
        QTest::qWait(300);
        QVERIFY(!byRemoteID(*inbox, "rec-while-saving"));
        QVERIFY(inbox->focusedIDs().contains(localID("rec-104")));

        // While changes wait, a refresh does nothing at all.
        inbox->toggleFocus(*byRemoteID(*inbox, "rec-104"));
        inbox->refresh();
        QTRY_VERIFY(!inbox->drainingChanges());
        QTest::qWait(300);
        // Still the one snapshot from before: the refresh was skipped, not put off until the queue
        // was empty.
        QCOMPARE(service->calls("snapshot").size(), 1);

        // With nothing queued, refreshing works again and brings in the marker.
        inbox->refresh();
        QTRY_VERIFY(byRemoteID(*inbox, "rec-while-saving"));
    }

private:
    // Declared before the inbox, so that it is destroyed after it even if cleanup() has not run.
    std::unique_ptr<StandIn> service;
    std::unique_ptr<Inbox> inbox;
};

// Runs on a core application: the event loop that the waits depend on is there, but no display is
// needed.
QTEST_GUILESS_MAIN(InboxLiveTest)
#include "Inbox_live_test.moc"
