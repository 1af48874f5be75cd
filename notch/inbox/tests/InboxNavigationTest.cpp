// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "Inbox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

// The scope menu as the views get it: the scope model's rows, in order.
static QStringList scopeMenuOrder(Inbox& inbox) {
    // Keeps just the scope of each row, as text, so a test can check the whole menu order in one
    // comparison.
    QStringList order;
    for (const ScopeRow& row : inbox.scopeModel()->rows())
        order.append(row.scope);
    return order;
}

// Checks what an Inbox does when it is driven from outside: scope switches, filters, outside
// clicks, selection, reader size, web addresses and catalogue texts. Each test builds its own
// Inbox, so nothing carries over between them. Inbox(false) has messages from the start, which is
// why tests can take messages().first(); Inbox(true) starts empty and is filled by the test. Qt
// Test runs a slot once for each row of the slot with the same name and the ending _data.
class InboxNavigationTest : public QObject {
    Q_OBJECT

private slots:
    void switchScopeResetsTheListState() {
        Inbox inbox(false);
        inbox.select(inbox.messages().first());
        inbox.filters().setFilterText("unread");
        inbox.filters().setQuery("coffee");
        inbox.filters().setLabel("Needs response");
        inbox.filters().setKindRaw("Thread");
        // Personal is already the scope shown, so the reset has to come from the call itself and
        // not from a change of scope. Selection, filter, query, label and kind all go back to
        // their defaults.
        inbox.switchScope(InboxScope::personal()); // the current scope
        QCOMPARE(inbox.selectedID(), std::nullopt);
        QCOMPARE(inbox.filters().filter(), InboxFilter::all);
        QCOMPARE(inbox.filters().query(), QString());
        QCOMPARE(inbox.filters().label(), QStringLiteral("All labels"));
        QCOMPARE(inbox.filters().kind(), std::nullopt);
    }

    void filterWritesSignalOnlyRealChanges() {
        Inbox inbox(false);
        InboxFilters& filters = inbox.filters();
        QSignalSpy changed(&filters, &InboxFilters::changed);
        QSignalSpy query(&filters, &InboxFilters::queryChanged);
        QSignalSpy scope(&filters, &InboxFilters::scopeChanged);
        QSignalSpy lists(&inbox, &Inbox::listChanged);
        // The numbers stand for changed, queryChanged, scopeChanged and listChanged, in that
        // order. The spies are never cleared, so every expected list below is a running total from
        // the start of the test.
        const auto counts = [&] {
            return QList<qsizetype>{changed.size(), query.size(), scope.size(), lists.size()};
        };

        filters.setQuery("coffee");
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 0, 1}));
        // The same value again, and names that mean nothing, change nothing.
        filters.setQuery("coffee");
        // Neither text names a known value, so the earlier values stay: the filter is still all
        // and the kind still unset, and no signal is sent.
        filters.setFilterText("everything");
        filters.setKindRaw("Channel");
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 0, 1}));
        QCOMPARE(filters.filter(), InboxFilter::all);
        QCOMPARE(filters.kind(), std::nullopt);

        // The filter and the kind have no signal of their own among the spies. The two writes
        // raise changed and listChanged from 1 to 3, while queryChanged stays at 1.
        filters.setFilterText("unread");
        filters.setKindRaw("Thread");
        QCOMPARE(counts(), (QList<qsizetype>{3, 1, 0, 3}));
        // A switch resets four values and reaches the list once.
        inbox.switchScope(InboxScope::demoTeam());
        // Filter, query, kind and scope all move, yet changed and listChanged go up by one, from 3
        // to 4. queryChanged reaches 2 because "coffee" is emptied, and scopeChanged gets its
        // first count.
        QCOMPARE(counts(), (QList<qsizetype>{4, 2, 1, 4}));
        QCOMPARE(filters.scope(), InboxScope::demoTeam());
        // Checked before the loop, because a loop over an empty list would compare nothing and
        // still pass.
        QVERIFY(!inbox.visible().isEmpty());
        for (const Message& message : inbox.visible())
            QCOMPARE(message.scope, InboxScope::demoTeam());
        // Choosing the scope shown, with nothing narrowed, says nothing.
        inbox.switchScope(InboxScope::demoTeam());
        // The switch above already left every filter at its default, so this one finds nothing to
        // reset and all four totals stay as they were.
        QCOMPARE(counts(), (QList<qsizetype>{4, 2, 1, 4}));
    }

    void searchFoldsCaseInFull() {
        Inbox inbox(false);
        // This is a copy, so the new subject reaches the inbox through setMessages() and not by
        // the edit itself.
        QList<Message> messages = inbox.messages();
        messages[0].subject = QStringLiteral("Treffen in der Straße");
        inbox.setMessages(messages);
        // Full case folding turns "ß" into "ss", so "Straße" and "STRASSE" both become "strasse".
        // Lower-casing alone would keep the "ß" and find no match.
        inbox.filters().setQuery(QStringLiteral("STRASSE"));
        QCOMPARE(inbox.visible().size(), 1);
        QCOMPARE(inbox.visible().first().id, messages[0].id);
    }

    void outsideClicks_data() {
        // clicks, holdsOpen and selected set the scene; closes is the expected result. The names
        // and types must match the QFETCH lines in outsideClicks().
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("holdsOpen");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("closes");
        // In these rows a single click closes when nothing is selected and nothing holds the view
        // open. Two or more clicks close it in spite of either.
        QTest::newRow("single click on the list") << 1 << false << false << true;
        QTest::newRow("single click while a message is open") << 1 << false << true << false;
        QTest::newRow("single click while a view holds it open") << 1 << true << false << false;
        QTest::newRow("double click while a message is open") << 2 << false << true << true;
        QTest::newRow("triple click while held open") << 3 << true << true << true;
    }
    void outsideClicks() {
        QFETCH(int, clicks);
        QFETCH(bool, holdsOpen);
        QFETCH(bool, selected);
        QFETCH(bool, closes);
        Inbox inbox(false);
        if (selected)
            inbox.select(inbox.messages().first());
        inbox.open();
        // Pinned before the click, so the checks below can tell whether closing also unpins. The
        // row "single click on the list" shows that a pin alone does not stop a single click.
        inbox.view().setPinned(true);
        inbox.view().setFocusHoldsOpen(holdsOpen);
        // The return value says whether the click closed the view, and the state must agree with
        // it. A close clears expanded, pinned, the hold and the selection together; a refused
        // click leaves all of them as set.
        QCOMPARE(inbox.closeFromOutsideClick(clicks), closes);
        QCOMPARE(inbox.view().expanded(), !closes);
        QCOMPARE(inbox.view().pinned(), !closes);
        // The hold survives just where it was set and the click was refused. With 1 click and
        // holdsOpen true it stays true; with 3 clicks it must be gone.
        QCOMPARE(inbox.view().focusHoldsOpen(), holdsOpen && !closes);
        QCOMPARE(inbox.selectedID().has_value(), selected && !closes);
    }

    void changeHooksAndNotifications() {
        Inbox inbox(false);
        QSignalSpy expanded(&inbox.view(), &NotchViewState::expandedChanged);
        QSignalSpy opened(&inbox, &Inbox::opened);
        QSignalSpy selection(&inbox, &Inbox::selectedIDChanged);

        // Set to a value that open() does not choose, so the entrance profile found below must
        // have come from opening.
        inbox.view().setGeometryProfile(NotchMotionProfile::instant);
        inbox.open();
        inbox.open(); // no change: no change signal, but `opened` comes for every open
        QCOMPARE(expanded.count(), 1);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(inbox.view().geometryProfile(), NotchMotionProfile::entrance);

        // Tucking the reader switches the profile to morph, because the view is already expanded
        // and just changes shape.
        inbox.view().setReaderTucked(true);
        QCOMPARE(inbox.view().geometryProfile(), NotchMotionProfile::morph);
        // Choosing a message brings the reader out of its tucked state. The view is expanded, so
        // the motion stays morph and not entrance.
        inbox.setSelectedID(inbox.messages().at(1).id);
        QVERIFY(!inbox.view().readerTucked());
        QCOMPARE(inbox.view().geometryProfile(), NotchMotionProfile::morph);
        // The id goes out as text and comes back as the same id. That is no change, so
        // selectedIDChanged stays at one.
        inbox.setSelectedIDText(inbox.selectedIDText());
        QCOMPARE(selection.count(), 1);

        // Closing collapses the view and clears the selection, so both spies go from 1 to 2.
        inbox.close();
        QCOMPARE(inbox.view().geometryProfile(), NotchMotionProfile::entrance);
        QCOMPARE(expanded.count(), 2);
        QCOMPARE(selection.count(), 2);

        // Selecting while collapsed picks the entrance motion.
        inbox.view().setGeometryProfile(NotchMotionProfile::instant);
        inbox.setSelectedID(inbox.messages().at(2).id);
        QCOMPARE(inbox.view().geometryProfile(), NotchMotionProfile::entrance);
    }

    void readerResizeGoesThroughOneRule() {
        Inbox inbox(false);
        const Message message = inbox.messages().at(2);
        // Focused before it is selected, since the preview checked further down is for focused
        // messages.
        inbox.toggleFocus(message);
        inbox.select(message);
        // A message is selected but no resize rule has been set, so the answer is no and
        // toggleReaderSize() leaves the reader as it is.
        QVERIFY(!inbox.canResizeReader());
        inbox.toggleReaderSize();
        QVERIFY(!inbox.view().readerTucked());

        bool tall = true;
        // The lambda holds tall by reference, so the inbox gets its current value whenever it
        // asks. Changing the variable is enough to change the answer; the rule need not be set
        // again.
        inbox.setReaderResizeRule([&] { return tall; });
        QVERIFY(inbox.canResizeReader());
        // A focused message opens in the preview when the reader can resize.
        inbox.select(inbox.messages().at(0));
        // Another message was selected in between, so this is a real change of selection and the
        // reader picks its opening size anew.
        inbox.select(message);
        QVERIFY(inbox.view().readerTucked());
        inbox.toggleReaderSize();
        QVERIFY(!inbox.view().readerTucked());
        tall = false;
        // The rule now refuses, so the toggle must do nothing. Without that check the reader would
        // go back to being tucked.
        inbox.toggleReaderSize();
        QVERIFY(!inbox.view().readerTucked());
        inbox.close();
        // The rule allows resizing again, so the refusal below can come just from close() having
        // cleared the selection.
        tall = true;
        QVERIFY(!inbox.canResizeReader()); // nothing selected
    }

    void workspaceAddresses_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("opened"); // empty: nothing opened
        // The kinds pass through the table as plain ints and are cast back to ConversationKind in
        // workspaceAddresses().
        const int inboxKind = int(ConversationKind::inbox);
        const int threadKind = int(ConversationKind::thread);
        QTest::newRow("no origin") << ""
                                   << "" << inboxKind << "";
        // An empty scope column means that no message is passed at all, and the bare workspace
        // page opens.
        QTest::newRow("no message") << "https://tavrin.example"
                                    << "" << inboxKind << "https://tavrin.example/workspace";
        // Plain http is accepted too, and a personal message adds no fragment to the address.
        QTest::newRow("personal message") << "http://127.0.0.1:4100"
                                          << "personal" << inboxKind << "http://127.0.0.1:4100/workspace";
        // The space becomes %20 and the ampersand %26. Left bare, the ampersand would end the team
        // value after "team a" and start another parameter.
        QTest::newRow("team inbox") << "https://tavrin.example"
                                    << "team a&b" << inboxKind
                                    << "https://tavrin.example/workspace#team=team%20a%26b&view=inbox";
        // A thread names its conversation in place of view=inbox. The id "c#1=x" set by the test
        // becomes c%231%3Dx, so its own # and = cannot be read as part of the fragment's form.
        QTest::newRow("team thread") << "https://tavrin.example"
                                     << "t1" << threadKind
                                     << "https://tavrin.example/workspace#team=t1&conversation=c%231%3Dx";
        // Neither a script nor a file address may reach the opener. These rows expect a false
        // result and an empty list of opened addresses.
        QTest::newRow("script address") << "javascript:alert(1)//"
                                        << "" << inboxKind << "";
        QTest::newRow("file address") << "file:///etc"
                                      << "" << inboxKind << "";
        // The right scheme is not enough; an address without a host is refused as well.
        QTest::newRow("no host") << "https:"
                                 << "" << inboxKind << "";
    }
    void workspaceAddresses() {
        QFETCH(QString, origin);
        QFETCH(QString, scope);
        QFETCH(int, kind);
        QFETCH(QString, opened);
        Inbox inbox(true);
        QStringList seen;
        // Records the address in place of starting a program, and returns true to report success.
        // FullyEncoded matters because the default form of toString() decodes some escapes, such
        // as %20, and would hide what was really encoded.
        inbox.setUrlOpener([&](const QUrl& url) {
            seen << url.toString(QUrl::FullyEncoded);
            return true;
        });
        // In the "no origin" row the origin is never set, rather than set to an empty text.
        if (!origin.isEmpty())
            inbox.setServiceOrigin(origin);
        std::optional<Message> message;
        if (!scope.isEmpty()) {
            message = Message{};
            message->scope = InboxScope(scope);
            message->kind = ConversationKind(kind);
            message->conversationID = QStringLiteral("c#1=x");
        }
        QCOMPARE(inbox.openWorkspace(message), !opened.isEmpty());
        // Comparing the whole list also shows that the opener was called once at most, and not at
        // all for a refused address.
        QCOMPARE(seen, opened.isEmpty() ? QStringList{} : QStringList{opened});
    }

    void workspaceWithoutOpenerSaysSo() {
        Inbox inbox(true);
        inbox.setServiceOrigin(QStringLiteral("https://tavrin.example"));
        bool canOpen = false;
        // The opener's own result decides the outcome. While it returns false, openWorkspace()
        // fails and leaves an error text; once it returns true, the next success clears that text.
        inbox.setUrlOpener([&](const QUrl&) { return canOpen; });
        QVERIFY(!inbox.openWorkspace(std::nullopt));
        QCOMPARE(inbox.actionErrorText(), Inbox::noWebOpenerError);
        canOpen = true;
        QVERIFY(inbox.openWorkspace(std::nullopt));
        QCOMPARE(inbox.actionErrorText(), QString());

        // The desktop's own opener, on a PATH where no program opens web addresses.
        Inbox desktop(true);
        desktop.setServiceOrigin(QStringLiteral("https://tavrin.example"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(QDir::tempPath()) + "/no-such-directory");
        const bool opened = desktop.openWorkspace(std::nullopt);
        // PATH belongs to the whole process. It is put back before the checks because a failing
        // QVERIFY returns from the test at once and would leave the later tests with the broken
        // value.
        qputenv("PATH", path);
        QVERIFY(!opened);
        QCOMPARE(desktop.actionErrorText(), Inbox::noWebOpenerError);
    }

    void draftsAndSendingState_data() {
        QTest::addColumn<QString>("direct");
        QTest::addColumn<QString>("threadDraft");
        QTest::addColumn<bool>("unsent");
        QTest::newRow("nothing typed") << ""
                                       << "" << false;
        // Spaces, tabs and line breaks alone are no draft, in the direct field or in a thread.
        QTest::newRow("only white space") << " \n "
                                          << "\t\n"
                                          << false;
        QTest::newRow("direct draft") << " hi "
                                      << "" << true;
        QTest::newRow("thread draft") << ""
                                      << "\nsee you\n"
                                      << true;
    }
    void draftsAndSendingState() {
        QFETCH(QString, direct);
        QFETCH(QString, threadDraft);
        QFETCH(bool, unsent);
        Inbox inbox(false);
        inbox.replies().setDirectDraft(direct);
        inbox.replies().setReplyDraft(QStringLiteral("personal:c1:m1"), threadDraft);
        QCOMPARE(inbox.replies().hasUnsentDrafts(), unsent);
        // Text waiting in a draft is not a reply on its way, so this is false for every row.
        QVERIFY(!inbox.replies().hasSendingReplies());
    }

    void liveInboxStartsEmptyAndLoading() {
        Inbox inbox(true);
        QVERIFY(inbox.loading());
        QVERIFY(inbox.messages().isEmpty());
        // Before any snapshot the personal scope is the one on offer. The demo team's name is
        // known all the same, so having a name does not make a scope available.
        QCOMPARE(inbox.catalogue().availableScopeTexts(), QStringList{"personal"});
        QCOMPARE(inbox.catalogue().scopeNames().value(InboxScope::demoTeam()), QStringLiteral("Launch crew"));
        // A scope without a name.
        inbox.catalogue().setAvailableScopes({InboxScope::personal(), InboxScope("t-9")});
        inbox.switchScope(InboxScope("t-9"));
        // The title shown falls back to "Inbox", while the catalogue itself reports a missing name
        // as empty text.
        QCOMPARE(inbox.scopeName(), QStringLiteral("Inbox"));
        QCOMPARE(inbox.catalogue().scopeDisplayName("t-9"), QString());
        // Demo-only commands do nothing here.
        inbox.setTeamLabel(QStringLiteral("Launch"), QUuid::createUuid());
        inbox.addDemoReply(QUuid::createUuid(), QStringLiteral("hi"));
        QVERIFY(inbox.messages().isEmpty());
    }

    void scopesSortByUnreadThenName() {
        Inbox inbox(true);
        // Every message gets a fresh id, so two in the same scope stay two messages and are
        // counted separately.
        const auto unreadIn = [](const char* scope, bool released = true) {
            Message message;
            message.id = QUuid::createUuid();
            message.scope = InboxScope(QString::fromLatin1(scope));
            message.unread = true;
            message.released = released;
            return message;
        };
        inbox.setMessages(
            {unreadIn("a"), unreadIn("b"), unreadIn("b"), unreadIn("c", false), unreadIn("c", false)});
        // Beta has 2 unread and Alpha 1, so they come first. The scopes "c" and personal tie at 0,
        // and the missing name of "c" sorts before "Personal inbox", which gives b, a, c,
        // personal.
        inbox.catalogue().setScopeNames({{InboxScope::personal(), "Personal inbox"},
                                         {InboxScope("a"), "Alpha"},
                                         {InboxScope("b"), "Beta"}});
        inbox.catalogue().setAvailableScopes(
            {InboxScope::personal(), InboxScope("a"), InboxScope("b"), InboxScope("c")});
        // Unreleased messages count for nothing; a scope without a name sorts as the empty text.
        QCOMPARE(scopeMenuOrder(inbox), (QStringList{"b", "a", "c", "personal"}));
        // One in "a" and two in "b" make 3; the two unreleased messages in "c" are left out of the
        // total as well.
        QCOMPARE(inbox.totalUnreadCount(), 3);
        QCOMPARE(inbox.unreadCount(InboxScope("c")), 0);
    }

    void labelColoursOnlyInTheirForm() {
        Inbox inbox(true);
        // A valid colour is # and six hex digits, in either case. "#12345" is one digit short, and
        // "#a1b2c3\n" would slip through a pattern ending in a plain $, which also matches before
        // a last line break.
        inbox.catalogue().setLabelColors(
            {{InboxScope("t"),
              {{"Design", "#A1b2C3"}, {"Bad", "#12345"}, {"Worse", "red"}, {"Trailing", "#a1b2c3\n"}}}});
        QCOMPARE(inbox.catalogue().labelColor("t", "Design"), QStringLiteral("#A1b2C3"));
        QCOMPARE(inbox.catalogue().labelColor("t", "Bad"), QString());
        QCOMPARE(inbox.catalogue().labelColor("t", "Worse"), QString());
        QCOMPARE(inbox.catalogue().labelColor("t", "Trailing"), QString());
        // A scope without any colours gives the same empty text as a colour in the wrong form.
        QCOMPARE(inbox.catalogue().labelColor("u", "Design"), QString());
    }
};

// Makes a main() with a QCoreApplication, so the tests run without a display. The .moc file is
// included because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(InboxNavigationTest)
#include "InboxNavigationTest.moc"

