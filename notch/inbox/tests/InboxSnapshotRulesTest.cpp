// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// What applying a snapshot, focusing and sending do to a live inbox, without a tool: snapshots are
// applied directly and local changes are answered by the test.

#include "Inbox.h"
#include "LiveFixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace fixtures;

namespace {

// Finds a message by the short name its wire() record was made with. Callers dereference the
// result at once, so the name must be in the snapshot applied last.
std::optional<Message> byWireID(const Inbox& inbox, const QString& wireID) {
    return inbox.message(localID(wireID));
}

} // namespace

// Each test fills a live Inbox through apply() and reads the state that results. A snapshot is the
// full list, so leaving a record out of the next one means that it has gone. Tests where selecting
// or focusing may save a change replace saveLocalChange first, either with a hook that stays
// silent or with one that answers at once.
class InboxSnapshotRulesTest : public QObject {
    Q_OBJECT

private slots:
    void selectionClearsWhenItsMessageLeaves() {
        Inbox inbox(true);
        // Never calls its callback, so no answer can alter the state and the snapshots alone
        // decide what happens to the selection.
        inbox.saveLocalChange = [](const QString&, const QString&, std::function<void(InboxCommandOutcome)>) {};
        inbox.apply(snapshot({wire("a"), wire("b")}));
        inbox.select(*byWireID(inbox, "a"));
        // The list grows but "a" is still in it under the same local id, so the selection must
        // survive the new snapshot.
        inbox.apply(snapshot({wire("a"), wire("b"), wire("c")}));
        QCOMPARE(inbox.selectedID(), std::optional<QUuid>(localID("a")));
        // Now "a" is missing. The selection goes, and the reader's rows must go with it or the
        // views would still show a message that has left.
        inbox.apply(snapshot({wire("b"), wire("c")}));
        QCOMPARE(inbox.selectedID(), std::nullopt);
        QCOMPARE(inbox.readerRowModel()->rowCount(), 0);
    }

    // The confirmed read state is what the latest snapshot says, so a later change on screen rebuilds the
    // projection from it and not from an older answer.
    void confirmedUnreadComesFromEachSnapshot() {
        Inbox inbox(true);
        std::function<void(InboxCommandOutcome)> pending;
        inbox.saveLocalChange = [&](const QString&, const QString& remoteID,
                                    std::function<void(InboxCommandOutcome)> done) {
            pending = std::move(done);
            // The answer repeats the id the inbox asked about, so it counts as confirming that
            // very message.
            const QString answer =
                QStringLiteral("{\"saved\":true,\"id\":\"%1\",\"account\":{\"id\":\"me\",\"provider\":\"x\","
                               "\"origin\":\"https://a.example\"}}")
                    .arg(remoteID);
            // Called before the hook returns, so the save is already confirmed when select() comes
            // back and the test needs no event loop.
            pending(InboxCommandOutcome{answer.toUtf8(), QString()});
        };
        inbox.apply(snapshot({wire("a", "personal", true), wire("b")}));
        inbox.select(*byWireID(inbox, "a"));
        // Selecting "a" marked it read, and the answer has confirmed it: the value went from true
        // to false.
        QCOMPARE(inbox.confirmedUnread().value(localID("a")), false);
        // Also clears the selection, so "a" is not the message being read when the next snapshot
        // calls it unread.
        inbox.close();
        // Someone marks it unread again elsewhere; the next snapshot says so.
        inbox.apply(snapshot({wire("a", "personal", true), wire("b")}));
        QCOMPARE(inbox.confirmedUnread().value(localID("a")), true);
        // A change to another message, which makes the inbox work out its list again. If it
        // started from the older answer, "a" would turn read here and the unread count would be 0
        // instead of 1.
        inbox.toggleFocus(*byWireID(inbox, "b"));
        QVERIFY(byWireID(inbox, "a")->unread);
        QCOMPARE(inbox.unreadCount(), 1);
    }

    void anotherAccountStartsTheRepliesOver() {
        Inbox inbox(true);
        inbox.apply(snapshot({wire("a")}));
        const QString thread = inbox.threadKey(*byWireID(inbox, "a"));
        inbox.replies().setReplyDraft(thread, QStringLiteral("half written"));
        // Puts a reply in the pending list directly, without sending one, and confirmReply() then
        // ties it to a server id. That gives the test a pending row and a reply identity to lose.
        inbox.replies().setPendingReplies(
            {PendingReply{QUuid::createUuid(), thread, QStringLiteral("sent"), std::nullopt, {}}});
        inbox.confirmReply(inbox.replies().pendingReplies().first().id, QStringLiteral("m-9"),
                           QStringLiteral("quarantined"));
        inbox.replies().setReplyStatus(QStringLiteral("Sent"));
        // Opened so that the last check, that the view is collapsed, tests a real change.
        inbox.open();
        QVERIFY(!inbox.replies().replyIdentities().isEmpty());

        inbox.apply(snapshot({wire("a")}));
        QCOMPARE(inbox.replies().pendingReplies().size(), 1); // the same account keeps them

        // The second argument is the account. With a new one, pending replies, identities, drafts
        // and status all go, since they belong to the account before it, and the view closes.
        inbox.apply(snapshot({wire("a")}, QStringLiteral("someone-else")));
        QVERIFY(inbox.replies().pendingReplies().isEmpty());
        QVERIFY(inbox.replies().replyIdentities().isEmpty());
        QVERIFY(inbox.replies().replyDrafts().isEmpty());
        QCOMPARE(inbox.replies().replyStatus(), std::nullopt);
        QVERIFY(!inbox.view().expanded());
    }

    // A confirmed reply's pending row goes only when its message arrives in the same thread.
    void pruningMatchesTheThreadKey() {
        Inbox inbox(true);
        inbox.apply(snapshot({wire("a"), wire("other")}));
        const QString thread = inbox.threadKey(*byWireID(inbox, "a"));
        inbox.replies().setPendingReplies(
            {PendingReply{QUuid::createUuid(), thread, QStringLiteral("sent"), std::nullopt, {}}});
        // The confirmation gives the pending row the server id "m-reply", which is the id that the
        // records made by wire("reply") arrive with.
        inbox.confirmReply(inbox.replies().pendingReplies().first().id, QStringLiteral("m-reply"),
                           QStringLiteral("released"));

        LiveMessage elsewhere = wire("reply");
        elsewhere.conversationId = QStringLiteral("c-other"); // same server id, another thread
        inbox.apply(snapshot({wire("a"), wire("other"), elsewhere}));
        // The id matches but the conversation is "c-other", so the thread key differs and the row
        // stays. Matching by id alone would remove it here.
        QCOMPARE(inbox.replies().pendingReplies().size(), 1);

        // The same id again, now in the conversation of "a" and as a reply to its message. Both id
        // and thread key agree, so the pending row gives way to the real message.
        LiveMessage answer = wire("reply");
        answer.conversationId = QStringLiteral("c-a");
        answer.replyTo = QStringLiteral("m-a");
        inbox.apply(snapshot({wire("a"), wire("other"), answer}));
        QVERIFY(inbox.replies().pendingReplies().isEmpty());
    }

    // Colour keys are category slugs; they name the label the way message categories do.
    void colourKeysNameTheirLabels() {
        Inbox inbox(true);
        LiveMessage labelled = wire("a");
        labelled.categories = {QStringLiteral("needs-response")};
        LiveSnapshot shot = snapshot({labelled});
        // Two slugs, one with a proper colour and one whose colour ends in a line break, to tell
        // the stored colours from those handed to the views.
        shot.scopes.first().colors = {{QStringLiteral("needs-response"), QStringLiteral("#ff8800")},
                                      {QStringLiteral("updates-context"), QStringLiteral("#00ff00\n")}};
        inbox.apply(shot);
        // These are the colours as stored: keys are already turned into label names, but the texts
        // are not yet checked. That is why "Updates & context" is present here and missing from
        // scopeLabelColors() below.
        const QHash<QString, QString> colors = inbox.catalogue().labelColors().value(InboxScope::personal());
        QCOMPARE(colors.value(QStringLiteral("Needs response")), QStringLiteral("#ff8800"));
        QVERIFY(colors.contains(QStringLiteral("Updates & context")));
        QVERIFY(!colors.contains(QStringLiteral("needs-response")));
        // The views get only valid colour texts.
        QCOMPARE(inbox.catalogue().scopeLabelColors(),
                 (QVariantMap{{QStringLiteral("Needs response"), QStringLiteral("#ff8800")}}));
        // The label row takes its colour through the same label name, so slug and message category
        // must lead to the same text.
        QCOMPARE(inbox.labelModel()->rows().first().color, QStringLiteral("#ff8800"));
    }

    // A scope the service lists twice keeps its first name and colours; the views' colours follow the
    // scope shown.
    void scopesKeepTheirFirstEntryAndColoursFollowTheScope() {
        Inbox inbox(true);
        LiveSnapshot shot = snapshot({wire("a")}, QStringLiteral("me"), {QStringLiteral("personal")});
        // Two entries share the id "t" but differ in name and colour, so each check below shows
        // which of them was kept.
        shot.scopes.append(LiveScope{QStringLiteral("t"), QStringLiteral("Team"),
                                     {{QStringLiteral("needs-response"), QStringLiteral("#111111")}}});
        shot.scopes.append(LiveScope{QStringLiteral("t"), QStringLiteral("Other"),
                                     {{QStringLiteral("needs-response"), QStringLiteral("#222222")}}});
        inbox.apply(shot);
        const ScopeCatalogue& catalogue = inbox.catalogue();
        QCOMPARE(catalogue.availableScopeTexts(), (QStringList{"personal", "t"}));
        QCOMPARE(catalogue.scopeDisplayName("t"), QStringLiteral("Team"));
        QCOMPARE(catalogue.labelColor("t", "Needs response"), QStringLiteral("#111111"));
        // The personal scope is still shown and has no colours, so the map for the views is empty
        // although "t" has one.
        QVERIFY(catalogue.scopeLabelColors().isEmpty());

        QSignalSpy shown(&catalogue, &ScopeCatalogue::scopeLabelColorsChanged);
        // Switching to "t" fills the map and switching back empties it. Each switch sends one
        // signal, so the spy reads 1 and then 2.
        inbox.switchScope(InboxScope(QStringLiteral("t")));
        QCOMPARE(catalogue.scopeLabelColors(), (QVariantMap{{"Needs response", "#111111"}}));
        QCOMPARE(shown.size(), 1);
        inbox.switchScope(InboxScope::personal());
        QVERIFY(catalogue.scopeLabelColors().isEmpty());
        QCOMPARE(shown.size(), 2);
    }

    void focusedMessagesSortByFocusIndex() {
        Inbox inbox(true);
        QList<LiveMessage> messages{wire("a"), wire("b"), wire("c"), wire("d")};
        // Each pair is a position in the list and a focus index: "a" gets 7, "b" 2 and "d" 5,
        // while "c" stays unfocused. Sorted by index that gives b, d, a, which differs from the
        // order in the snapshot.
        const QList<std::pair<int, qint64>> focus{{0, 7}, {1, 2}, {3, 5}};
        for (const auto& [at, index] : focus) {
            messages[at].focused = true;
            messages[at].focusIndex = index;
        }
        inbox.apply(snapshot(messages));
        const QList<QUuid> expected{localID("b"), localID("d"), localID("a")};
        QCOMPARE(inbox.focusOrder(), expected);
        QCOMPARE(inbox.confirmedFocus(), expected);
        // Focused messages lead the visible list in focus order, so "b" comes before "a" although
        // the snapshot has them the other way round.
        QCOMPARE(inbox.visibleModel()->at(0).id, localID("b"));
        QCOMPARE(inbox.focusedModel()->at(2).id, localID("a"));
    }

    // A record the snapshot lists twice, focused both times: its card comes once, at the first place
    // its id takes in the focus order.
    void focusedTwiceShowsOnceAtItsFirstPlace() {
        Inbox inbox(true);
        QList<LiveMessage> messages{wire("b"), wire("a"), wire("c"), wire("a")};
        // "b" gets 5, the first "a" 1 and the second "a" 9, so the sorted order is a, b, a.
        const QList<std::pair<int, qint64>> focus{{0, 5}, {1, 1}, {3, 9}};
        for (const auto& [at, index] : focus) {
            messages[at].focused = true;
            messages[at].focusIndex = index;
        }
        inbox.apply(snapshot(messages));
        // The focus order keeps the repeated id; it is the visible list that drops the second
        // card. The unfocused "c" follows the focused ones.
        QCOMPARE(inbox.focusOrder(), (QList<QUuid>{localID("a"), localID("b"), localID("a")}));
        QStringList shown;
        for (int i = 0; i < inbox.visibleModel()->rowCount(); ++i)
            shown.append(inbox.visibleModel()->at(i).remoteIDText());
        QCOMPARE(shown, (QStringList{"a", "b", "c"}));
    }

    void liveFocusPinsAndOpens() {
        Inbox inbox(true);
        // The save is never answered, so expanding, pinning and holding open must happen as soon
        // as the focus is toggled, without waiting for a confirmation.
        inbox.saveLocalChange = [](const QString&, const QString&, std::function<void(InboxCommandOutcome)>) {};
        inbox.apply(snapshot({wire("a")}));
        QVERIFY(!inbox.view().expanded());
        inbox.toggleFocus(*byWireID(inbox, "a"));
        QVERIFY(inbox.view().expanded());
        QVERIFY(inbox.view().pinned());
        QVERIFY(inbox.view().focusHoldsOpen());
    }

    void startingASendClearsTheLastError() {
        Inbox inbox(true);
        inbox.setToolTimeout(std::chrono::milliseconds(1));
        inbox.apply(snapshot({wire("a")}));
        const Message message = *byWireID(inbox, "a");
        // Both texts are set beforehand, so finding them empty afterwards shows that sendReply()
        // cleared them.
        inbox.setActionError(QStringLiteral("Could not confirm the saved change."));
        inbox.replies().setReplyStatus(QStringLiteral("earlier"));
        // sendReply() is given the message and no text, so the draft has to be stored under that
        // message's thread key.
        inbox.replies().setReplyDraft(inbox.threadKey(message), QStringLiteral("On it"));
        inbox.sendReply(message);
        // The checks follow the call directly, without running the event loop in between, so they
        // see the state at the start of the send and not its outcome.
        QCOMPARE(inbox.replies().pendingReplies().size(), 1);
        QCOMPARE(inbox.actionError(), std::nullopt);
        QCOMPARE(inbox.replies().replyStatus(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(InboxSnapshotRulesTest)
#include "InboxSnapshotRulesTest.moc"
