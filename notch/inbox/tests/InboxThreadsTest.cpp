// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "Inbox.h"
#include "MessageStore.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A live message; `server` is its serverMessageID, `parent` its replyTo (empty: none).
Message live(const QString& remote, const QString& server, const QString& parent, double sentAt,
             const QString& scope = QStringLiteral("personal"),
             ConversationKind kind = ConversationKind::inbox,
             const QString& conversation = QStringLiteral("c1")) {
    Message message;
    // Each call makes a new local id, so two messages built with the same remote name are still
    // different messages. Tests that compare ids therefore keep the object or read it back from
    // the inbox.
    message.id = QUuid::createUuid();
    message.sender = QStringLiteral("Sender ") + remote;
    message.subject = QStringLiteral("Subject ") + remote;
    message.body = QStringLiteral("Body ") + remote;
    message.color = liveMessageColor;
    message.unread = true;
    message.scope = InboxScope(scope);
    message.kind = kind;
    message.conversationID = conversation;
    message.senderAccountID = QStringLiteral("u-") + remote;
    message.remoteID = remote;
    if (!server.isEmpty())
        message.serverMessageID = server;
    if (!parent.isEmpty())
        message.replyTo = parent;
    message.sentAt = sentAt;
    return message;
}

QStringList remotes(const QList<Message>& messages) {
    QStringList result;
    for (const Message& message : messages)
        result << message.remoteIDText();
    return result;
}

// Hands back a reference into the inbox's store, not a copy, so tests that need the message after
// changing the inbox copy it first.
const Message& byRemote(const Inbox& inbox, const QString& remote) {
    for (qsizetype i = 0; i < inbox.store().size(); ++i) {
        if (inbox.store().at(i).remoteID == remote)
            return inbox.store().at(i);
    }
    // Ends the whole test program, so a mistyped name in a test stops the run instead of failing
    // one check.
    qFatal("no such message");
}


// The thread key by the rule, one message at a time: a personal or shared-inbox message follows its
// reply chain within its scope and conversation (the first message holding each server id is the
// parent) to a root, a parent that is not here, or the first repeat of a loop.
QString referenceKey(const QList<Message>& messages, const Message& start) {
    QString key = start.scope.rawValue + QLatin1Char(':') + start.conversationID + QLatin1Char(':');
    // Outside the personal scope, thread and direct conversations are one thread as a whole: the
    // key stops after the conversation, as in "team-1:conv:", and reply links are not looked at.
    if (!start.scope.isPersonal() && start.kind != ConversationKind::inbox)
        return key;
    // Scans in list order, so with a repeated server id the earliest entry is the parent. Held
    // messages count as well: `released` is not tested here, so a chain may pass through a message
    // that is not shown.
    const auto parentOf = [&](const QString& server) -> const Message* {
        for (const Message& candidate : messages) {
            if (candidate.serverMessageID == server && candidate.scope == start.scope &&
                candidate.conversationID == start.conversationID)
                return &candidate;
        }
        return nullptr;
    };
    const Message* current = &start;
    // Holds the server ids already followed, which is what ends the walk when replies form a loop.
    QSet<QString> visited;
    while (current->replyTo && !current->replyTo->isEmpty()) {
        const QString& replyTo = *current->replyTo;
        if (visited.contains(replyTo))
            break;
        visited.insert(replyTo);
        const Message* parent = parentOf(replyTo);
        // The missing id ends the key, so all replies to one absent parent in a conversation share
        // a thread. Should that parent turn up as a root, its own server id gives the same key and
        // the replies stay with it.
        if (!parent)
            return key + replyTo;
        current = parent;
    }
    // Reached at a root or where a loop closes. A message without a server id cannot be named by a
    // reply, so its local id serves and it gets a key of its own.
    return key + (current->serverMessageID && !current->serverMessageID->isEmpty()
                      ? *current->serverMessageID
                      : uuidString(current->id));
}

// Released members by send time (unknown times last), ties by id text, else in list order.
bool referenceBefore(const Message& a, const Message& b) {
    // NaN differs from everything, itself included, so comparing it raw would break the strict
    // ordering that stable_sort requires. As infinity, unknown times sort last and tie with each
    // other.
    const auto rank = [](double t) { return std::isnan(t) ? std::numeric_limits<double>::infinity() : t; };
    if (rank(a.sentAt) != rank(b.sentAt))
        return rank(a.sentAt) < rank(b.sentAt);
    // Messages with equal ids come out as neither before the other, and the stable sort then
    // leaves them in list order.
    return a.id != b.id && uuidString(a.id) < uuidString(b.id);
}

// Random reply graphs over few server ids: shared and repeated ids, loops, missing parents, other
// conversations and scopes, held messages, equal and unknown send times, a repeated local id.
QList<Message> randomGraph(QRandomGenerator& random) {
    // The upper bound is exclusive, so a graph has 1 to 39 messages. With only twelve server ids
    // to share, repeated ids and loops are common.
    const int count = random.bounded(1, 40);
    QList<Message> messages;
    for (int i = 0; i < count; ++i) {
        // Gives 0 to n - 1. Each draw moves the generator on, so adding, removing or reordering
        // draws changes the graph that every seed stands for.
        const auto pick = [&](int n) { return int(random.bounded(n)); };
        const QString server = pick(6) == 0 ? QString() : QStringLiteral("m%1").arg(pick(12));
        // 0 to 11 name a parent m0 to m11, which may be the message itself or held by nobody; 12
        // gives "gone", an id no message carries; 13 gives no parent.
        const int parent = pick(14);
        const QString replyTo = parent >= 12 ? (parent == 12 ? QStringLiteral("gone") : QString())
                                             : QStringLiteral("m%1").arg(parent);
        // Inbox is listed twice so that half the messages follow the reply-chain rule whatever
        // their scope.
        static const ConversationKind kinds[] = {ConversationKind::inbox, ConversationKind::inbox,
                                                 ConversationKind::thread, ConversationKind::direct};
        // Send times are whole numbers from 0 to 4, or unknown one time in eight, which makes ties
        // frequent enough to exercise the id and list-order rules.
        Message message = live(QStringLiteral("r%1").arg(i), server, replyTo, pick(8) == 0 ? NAN : pick(5),
                               pick(3) == 0 ? QStringLiteral("team-1") : QStringLiteral("personal"), kinds[pick(4)],
                               pick(4) == 0 ? QStringLiteral("c2") : QStringLiteral("c1"));
        message.released = pick(6) != 0;
        // Copies the id of an earlier message, about one time in twenty. The check for i > 0 comes
        // first because there is nothing to pick from before the first message.
        if (i > 0 && pick(20) == 0)
            message.id = messages[pick(i)].id;
        messages.append(message);
    }
    return messages;
}

// Checks every message's key, thread members and first position against the slow rule above. A
// failed QCOMPARE returns only from this helper, so callers must ask QTest::currentTestFailed()
// afterwards.
void compareWithReference(const MessageStore& store, const QList<Message>& messages) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString key = referenceKey(messages, messages[i]);
        QCOMPARE(store.threadKeyAt(i), key);
        std::vector<qsizetype> expected;
        // Held messages are left out of the expected members but still have their own key checked.
        // A thread made up only of held messages is expected to be empty.
        for (qsizetype j = 0; j < messages.size(); ++j) {
            if (messages[j].released && referenceKey(messages, messages[j]) == key)
                expected.push_back(j);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [&](qsizetype a, qsizetype b) { return referenceBefore(messages[a], messages[b]); });
        QCOMPARE(store.threadMembers(store.threadAt(i)), expected);
        // The search finds at least message i itself, so it cannot run off the end. Where a local
        // id is repeated, the store must answer with the earliest position, not with i.
        const auto first = std::find_if(messages.cbegin(), messages.cend(),
                                        [&](const Message& m) { return m.id == messages[i].id; });
        QCOMPARE(store.firstPosition(messages[i].id), qsizetype(first - messages.cbegin()));
    }
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row.
// Each test builds its own Inbox or MessageStore, so none depends on the order in which they run.
class InboxThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void threadKeys_data() {
        // The column names and types must match the QFETCH calls in threadKeys(), which looks them
        // up by name at run time.
        QTest::addColumn<QList<Message>>("messages");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("key");
        const QList<Message> chain = {live("a", "m1", "", 1), live("b", "m2", "m1", 2),
                                      live("c", "m3", "m2", 3)};
        QTest::newRow("root") << chain << "a"
                              << "personal:c1:m1";
        QTest::newRow("reply two deep") << chain << "c"
                                        << "personal:c1:m1";
        QTest::newRow("missing parent") << QList<Message>{live("a", "m5", "gone", 1)} << "a"
                                        << "personal:c1:gone";
        QTest::newRow("parent in another conversation is not found")
            << QList<Message>{live("a", "m1", "", 1, "personal", ConversationKind::inbox, "c2"),
                              live("b", "m2", "m1", 2)}
            << "b"
            << "personal:c1:m1";
        // From a the walk follows mB to b, then mA back to a, whose parent mB was already
        // followed, so it stops at a and the key ends in mA. Starting from b it ends in mB:
        // members of one loop have different keys.
        const QList<Message> loop = {live("a", "mA", "mB", 1), live("b", "mB", "mA", 2)};
        QTest::newRow("loop from a") << loop << "a"
                                     << "personal:c1:mA";
        QTest::newRow("loop from b") << loop << "b"
                                     << "personal:c1:mB";
        // x follows mA to a, then mB to b; b's parent mA was already followed, so the walk stops
        // at b and the key ends in mB, not in the id where the loop was entered.
        const QList<Message> tail = {live("x", "mX", "mA", 0), live("a", "mA", "mB", 1),
                                     live("b", "mB", "mA", 2)};
        QTest::newRow("chain running into a loop") << tail << "x"
                                                   << "personal:c1:mB";
        // The parent m0 is absent, yet it does not show in the key, because the whole conversation
        // is the thread.
        QTest::newRow("team thread is one conversation")
            << QList<Message>{live("t", "m1", "m0", 1, "team-1", ConversationKind::thread, "conv")} << "t"
            << "team-1:conv:";
        QTest::newRow("team direct is one conversation")
            << QList<Message>{live("d", "m1", "", 1, "team-1", ConversationKind::direct, "conv")} << "d"
            << "team-1:conv:";
        QTest::newRow("team inbox walks to its root")
            << QList<Message>{live("r", "m1", "", 1, "team-1"), live("s", "m2", "m1", 2, "team-1")} << "s"
            << "team-1:c1:m1";
    }
    void threadKeys() {
        QFETCH(QList<Message>, messages);
        QFETCH(QString, remote);
        QFETCH(QString, key);
        Inbox inbox(true);
        inbox.setMessages(messages);
        QCOMPARE(inbox.threadKey(byRemote(inbox, remote)), key);
    }

    void storeIndexAgreesWithTheRuleOnRandomGraphs() {
        // Fixed seeds, so that a failure repeats; the store is built both ways the inbox builds it.
        for (quint32 seed = 1; seed <= 300; ++seed) {
            QRandomGenerator random(seed);
            const QList<Message> messages = randomGraph(random);
            MessageStore store(MessageStore::Threads::replyChains);
            store.replace(messages);
            compareWithReference(store, messages);
            // Stops at the first failing seed and adds its number to the output, since the
            // helper's own failure does not say which graph it was.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("seed %1").arg(seed)));

            // The second way: one store is filled and prepared, then another takes over its
            // contents. The taker must pass the same checks as a store filled straight from the
            // list.
            MessageStore prepared(MessageStore::Threads::replyChains);
            prepared.replace(messages);
            prepared.prepare();
            MessageStore taken(MessageStore::Threads::replyChains);
            taken.replace(prepared);
            compareWithReference(taken, messages);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("seed %1, prepared").arg(seed)));
        }
    }

    void keyWithoutServerIDUsesTheLocalID() {
        Inbox inbox(true);
        inbox.setMessages({live("a", "", "", 1)});
        const Message message = inbox.messages().first();
        QCOMPARE(inbox.threadKey(message), "personal:c1:" + uuidString(message.id));
        // A changed copy is walked afresh rather than answered from the index.
        Message moved = message;
        // The copy keeps the stored message's id, so an answer looked up by id alone would still
        // give the old key.
        moved.replyTo = QStringLiteral("elsewhere");
        QCOMPARE(inbox.threadKey(moved), QStringLiteral("personal:c1:elsewhere"));

        // The demo inbox brings its own messages, and there a thread key is just the message's
        // local id, with no scope or conversation in front.
        Inbox demo(false);
        QCOMPARE(demo.threadKey(demo.messages().first()), uuidString(demo.messages().first().id));
    }

    void threadsListedOnceByEarliestMember() {
        Inbox inbox(true);
        // Sent at 0.5, before a, so if held messages counted, this one would head the m1 thread in
        // every list below.
        Message hidden = live("h", "m9", "m1", 0.5);
        hidden.released = false;
        // Newest first, as a snapshot orders them; b and c answer a parent that is not here.
        inbox.setMessages({live("c", "m4", "gone", 4), live("z", "m7", "", 3.5), live("a", "m1", "", 1),
                           live("b", "m3", "gone", 3), live("y", "m2", "m1", 2), hidden});
        // c (4) and b (3) share the "gone" thread. It stands before z (3.5) although its card
        // shows b, so the order does not follow the send time of the card shown.
        QCOMPARE(remotes(inbox.visible()), (QStringList{"b", "z", "a"}));
        QCOMPARE(remotes(inbox.members(byRemote(inbox, "y"))), (QStringList{"a", "y"}));
        // A held message can still be asked for its thread; the answer lists the released members
        // and leaves it out.
        QCOMPARE(remotes(inbox.members(byRemote(inbox, "h"))), (QStringList{"a", "y"}));

        // Focus pulls the whole thread to the top, still shown by its earliest member.
        inbox.toggleFocus(byRemote(inbox, "y"));
        QCOMPARE(remotes(inbox.visible()), (QStringList{"a", "b", "z"}));
        QVERIFY(inbox.cardIsFocused(byRemote(inbox, "a")));
        // The card shows a, but acting on it must reach y, the member that holds the focus. In b's
        // thread nothing is focused, and the target there is c, the latest sent.
        QCOMPARE(inbox.cardFocusTarget(byRemote(inbox, "a")).remoteIDText(), QStringLiteral("y"));
        QVERIFY(!inbox.cardIsFocused(byRemote(inbox, "z")));
        QCOMPARE(inbox.cardFocusTarget(byRemote(inbox, "b")).remoteIDText(), QStringLiteral("c"));

        // The caches follow every write of the messages.
        QList<Message> later = inbox.messages();
        // Replies to y's m2, which leads on to m1, so w joins that thread; sent at 0.1, it becomes
        // the earliest member and moves to the front.
        later.append(live("w", "m8", "m2", 0.1));
        inbox.setMessages(later);
        QCOMPARE(remotes(inbox.members(byRemote(inbox, "y"))), (QStringList{"w", "a", "y"}));
    }

    void membersBreakTiesByIDText() {
        Inbox inbox(true);
        Message first = live("a", "m1", "", 5);
        Message second = live("b", "m2", "m1", 5);
        // The message listed first gets the id that sorts last, so keeping list order would give
        // a, b and the test would notice.
        first.id = QUuid::fromString(QStringLiteral("ffffffff-0000-0000-0000-000000000000"));
        second.id = QUuid::fromString(QStringLiteral("0fffffff-0000-0000-0000-000000000000"));
        inbox.setMessages({first, second});
        QCOMPARE(remotes(inbox.members(first)), (QStringList{"b", "a"}));
    }

    void pendingReplyKeepsItsRowIdentity() {
        Inbox inbox(true);
        inbox.setAccountID(QStringLiteral("u-me"));
        Message root = live("a", "m1", "", 1);
        // Sent from the account set above, which is why its row is labelled "You" rather than with
        // the sender's name.
        Message mine = live("b", "m2", "m1", 2);
        mine.senderAccountID = QStringLiteral("u-me");
        inbox.setMessages({root, mine});
        const QString key = inbox.threadKey(root);
        const QUuid pendingID = QUuid::createUuid();
        // The second pending reply belongs to another thread key. It must not add a row here, but
        // it still counts as sending, even after the first one is confirmed.
        inbox.replies().setPendingReplies(
            {PendingReply{pendingID, key, QStringLiteral("Thanks!"), std::nullopt, QString()},
             PendingReply{QUuid::createUuid(), QStringLiteral("personal:c1:other"),
                          QStringLiteral("Elsewhere"), std::nullopt, QString()}});
        QVERIFY(inbox.replies().hasSendingReplies());

        // The root has no row of its own in this form: the two rows are b, which has a message
        // behind it, and the pending reply, which has none yet.
        QList<ConversationReply> rows = inbox.replyRows(root, true);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].sender, QStringLiteral("You"));
        QCOMPARE(rows[0].message->remoteIDText(), QStringLiteral("b"));
        QCOMPARE(rows[1].id, pendingID);
        QCOMPARE(rows[1].sender, QStringLiteral("You"));
        QVERIFY(!rows[1].message);

        // The server id m3 given here is what later ties the arriving message to this pending
        // reply.
        inbox.confirmReply(pendingID, QStringLiteral("m3"), QStringLiteral("quarantined"));
        rows = inbox.replyRows(root, true);
        QCOMPARE(rows.last().status, QStringLiteral("Sent · awaiting review"));
        QCOMPARE(rows.last().id, pendingID);
        QVERIFY(inbox.replies().hasSendingReplies()); // the other reply is still on its way

        // The confirmed message arrives: one row, the member, under the pending row's identity.
        inbox.setMessages({root, mine, live("c", "m3", "m2", 3)});
        rows = inbox.replyRows(root, true);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last().id, pendingID);
        QVERIFY(rows.last().message);
        QCOMPARE(rows.last().message->remoteIDText(), QStringLiteral("c"));
        // With false the count is 3, matching the thread's members a, b and c.
        QCOMPARE(inbox.replyRows(root, false).size(), 3);
    }

    void openingAThreadQueuesOneReadPerUnreadMember() {
        Inbox inbox(true);
        // Already read, so opening the thread must queue nothing for it: four members, three
        // changes.
        Message read = live("d", "m4", "m1", 4);
        read.unread = false;
        inbox.setMessages({live("a", "m1", "", 1), live("b", "m2", "m1", 2), live("c", "m3", "m2", 3), read});
        inbox.select(byRemote(inbox, "b"));
        QCOMPARE(inbox.changes().size(), 3);
        for (const LocalChange& change : inbox.changes())
            QCOMPARE(change.operation, QStringLiteral("read"));
        QCOMPARE(inbox.totalUnreadCount(), 0);
        // Opening the thread raises the revision once, not once per queued read; each of the two
        // focus toggles below then adds one more, ending at 3.
        QCOMPARE(inbox.revision(), 1);
        QVERIFY(inbox.drainingChanges());

        // Focus then unfocus: both queued in order, the screen shows the last word.
        const Message target = byRemote(inbox, "c");
        inbox.toggleFocus(target);
        inbox.toggleFocus(target);
        // The three reads are still queued because this test sets no saveLocalChange and never
        // runs the event loop, so no answer can arrive. The toggles therefore land at positions 3
        // and 4.
        QCOMPARE(inbox.changes().size(), 5);
        QCOMPARE(inbox.changes()[3].operation, QStringLiteral("focus"));
        QCOMPARE(inbox.changes()[4].operation, QStringLiteral("unfocus"));
        QVERIFY(!inbox.focusedIDs().contains(target.id));
        QCOMPARE(inbox.revision(), 3);
    }

    // A change counts as saved only for the account the inbox knows; an empty account id knows none.
    void changeConfirmedOnlyForTheKnownAccount_data() {
        QTest::addColumn<std::optional<QString>>("account");
        QTest::addColumn<QString>("answeredFor");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("no account known") << std::optional<QString>() << "" << false;
        QTest::newRow("empty account id") << std::optional<QString>("") << "" << false;
        QTest::newRow("another account") << std::optional<QString>("u-me") << "u-other" << false;
        QTest::newRow("the inbox's account") << std::optional<QString>("u-me") << "u-me" << true;
    }
    void changeConfirmedOnlyForTheKnownAccount() {
        QFETCH(std::optional<QString>, account);
        QFETCH(QString, answeredFor);
        QFETCH(bool, confirmed);
        Inbox inbox(true);
        inbox.setAccountID(account);
        // Plays the part of the server. The reply always says saved and repeats the requested
        // remote id, so the account id is the only thing that can decide whether the change is
        // confirmed.
        inbox.saveLocalChange = [&](const QString&, const QString& remoteID, auto done) {
            const QByteArray answer =
                QStringLiteral("{\"saved\":true,\"id\":\"%1\",\"account\":{\"id\":\"%2\","
                               "\"provider\":\"x\",\"origin\":\"http://127.0.0.1\"}}")
                    .arg(remoteID, answeredFor)
                    .toUtf8();
            // Answering from the event loop, after toggleFocus() has returned, lets the test see
            // the focus shown before it is confirmed. The callback and answer are captured by
            // value because they outlive this call.
            QTimer::singleShot(0, &inbox, [done, answer] { done(InboxCommandOutcome{answer, QString()}); });
        };
        inbox.setMessages({live("a", "m1", "", 1)});
        const Message target = byRemote(inbox, "a");
        inbox.toggleFocus(target);
        QVERIFY(inbox.focusedIDs().contains(target.id));
        // Runs the event loop until the queue is empty; without it the posted answer would never
        // be delivered.
        QTRY_VERIFY(!inbox.drainingChanges());
        // A refused answer takes the focus back off the screen as well as leaving it out of the
        // confirmed set, and sets the error.
        QCOMPARE(inbox.focusedIDs().contains(target.id), confirmed);
        QCOMPARE(inbox.confirmedFocus().contains(target.id), confirmed);
        QCOMPARE(inbox.actionError(),
                 confirmed ? std::nullopt : std::optional<QString>("Could not confirm the saved change."));
    }

    // Nothing is sent, and the draft stays, without an account or a remote id to answer.
    void replyNeedsAnAccountAndARemoteID_data() {
        QTest::addColumn<std::optional<QString>>("account");
        QTest::addColumn<std::optional<QString>>("remoteID");
        QTest::newRow("no account known") << std::optional<QString>() << std::optional<QString>("a");
        QTest::newRow("empty account id") << std::optional<QString>("") << std::optional<QString>("a");
        QTest::newRow("empty remote id") << std::optional<QString>("u-me") << std::optional<QString>("");
    }
    void replyNeedsAnAccountAndARemoteID() {
        QFETCH(std::optional<QString>, account);
        QFETCH(std::optional<QString>, remoteID);
        Inbox inbox(true);
        inbox.setAccountID(account);
        Message message = live("a", "m1", "", 1);
        // Overwrites the remote id that live() filled in. The thread key is built from the server
        // id m1, so the draft below is stored and read under the same key in every row.
        message.remoteID = remoteID;
        inbox.setMessages({message});
        const QString key = inbox.threadKey(message);
        inbox.replies().setReplyDraft(key, QStringLiteral("On it."));
        inbox.sendReply(message);
        // No pending reply means that sendReply() gave up before queuing anything, and the
        // unchanged draft shows that the text was not consumed.
        QVERIFY(inbox.replies().pendingReplies().isEmpty());
        QCOMPARE(inbox.replies().replyDraft(key), QStringLiteral("On it."));
    }
};

// Needs no display but still creates the application object whose event loop the timer and
// QTRY_VERIFY rely on. The moc file is included because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(InboxThreadsTest)
#include "InboxThreadsTest.moc"
