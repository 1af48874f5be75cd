// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The list models: they stay consistent under the item model tester, always hold what the inbox's
// derived lists say, and signal only the rows that changed.

#include "Inbox.h"
#include "InboxListModels.h"
#include "MessageListModel.h"
#include "LiveFixtures.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace fixtures;

namespace {

// Every signal a view follows, counted.
struct Signals {
    explicit Signals(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved), changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset) {}

    // "inserted removed moved changed reset"
    QString summary() const {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(inserted.size())
            .arg(removed.size())
            .arg(moved.size())
            .arg(changed.size())
            .arg(reset.size());
    }
    void clear() {
        inserted.clear();
        removed.clear();
        moved.clear();
        changed.clear();
        reset.clear();
    }

    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy moved;
    QSignalSpy changed;
    QSignalSpy reset;
};

// Label rows written as "label" or "label=colour".
QList<LabelRow> labelRows(const QStringList& texts) {
    QList<LabelRow> rows;
    for (const QString& text : texts) {
        const QStringList parts = text.split(QLatin1Char('='));
        rows.append(LabelRow{parts.value(0), parts.value(1)});
    }
    return rows;
}

QStringList labelTexts(const LabelListModel& model) {
    QStringList texts;
    for (const LabelRow& row : model.rows())
        texts.append(row.color.isEmpty() ? row.label : row.label + QLatin1Char('=') + row.color);
    return texts;
}

QList<QUuid> ids(const QList<Message>& messages) {
    QList<QUuid> out;
    for (const Message& message : messages)
        out.append(message.id);
    return out;
}

QList<QUuid> ids(const MessageListModel& model) {
    QList<QUuid> out;
    for (const MessageRow& row : model.rows())
        out.append(row.message().id);
    return out;
}

// The models hold exactly what the inbox's derived lists say, in the same order.
void verifyModelsMatch(Inbox& inbox) {
    QCOMPARE(ids(*inbox.visibleModel()), ids(inbox.visible()));
    QCOMPARE(ids(*inbox.focusedModel()), ids(inbox.focusedMessages()));
    QStringList scopes;
    for (const ScopeRow& row : inbox.scopeModel()->rows()) {
        scopes.append(row.scope);
        QCOMPARE(row.unreadCount, inbox.unreadCount(InboxScope(row.scope)));
    }
    QStringList sorted;
    for (const InboxScope& scope : inbox.sortedScopes())
        sorted.append(scope.rawValue);
    QCOMPARE(scopes, sorted);
    QStringList labels;
    for (const LabelRow& row : inbox.labelModel()->rows())
        labels.append(row.label);
    QCOMPARE(labels, inbox.labels());
    for (int i = 0; i < inbox.visibleModel()->rowCount(); ++i) {
        const Message shown = inbox.visibleModel()->at(i);
        QCOMPARE(inbox.visibleModel()->rows()[i].cardFocused, inbox.cardIsFocused(shown));
        QCOMPARE(inbox.visibleModel()->rows()[i].focusTarget().id, inbox.cardFocusTarget(shown).id);
    }
}

// A local change waiting for the service's answer.
struct HeldChange {
    QString remoteID;
    std::function<void(InboxCommandOutcome)> done;
};

// Keeps every local change queued: the projection shows it, nothing is confirmed or dropped yet.
void holdChanges(Inbox& inbox, std::vector<HeldChange>& held) {
    inbox.saveLocalChange = [&held](const QString&, const QString& remoteID,
                                    std::function<void(InboxCommandOutcome)> done) {
        held.push_back(HeldChange{remoteID, std::move(done)});
    };
}

// Answers the held changes one by one, as the service confirming each for account "me".
void confirmHeld(std::vector<HeldChange>& held) {
    while (!held.empty()) {
        const HeldChange change = held.front();
        held.erase(held.begin());
        const QByteArray answer =
            QStringLiteral("{\"saved\":true,\"id\":\"%1\",\"account\":{\"id\":\"me\",\"provider\":\"x\","
                           "\"origin\":\"https://a.example\"}}")
                .arg(change.remoteID)
                .toUtf8();
        change.done(InboxCommandOutcome{answer, QString()});
    }
}


// Message rows written as "key" or "key=subject", for the keyed updates of MessageListModel.
QUuid rowID(const QString& key) {
    return QUuid::createUuidV5(QUuid(), key);
}

MessageRow messageRow(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('='));
    Message message;
    message.id = rowID(parts.value(0));
    message.subject = parts.value(1);
    message.sender = parts.value(0); // the key, for rowTexts
    MessageRow row;
    row.id = message.id;
    row.record = std::make_shared<const Message>(std::move(message));
    return row;
}

QStringList rowTexts(const MessageListModel& model) {
    QStringList texts;
    for (const MessageRow& row : model.rows()) {
        const QString key = row.message().sender;
        texts.append(row.message().subject.isEmpty() ? key : key + QLatin1Char('=') + row.message().subject);
    }
    return texts;
}

// Brings `model` to `next` through `update`, building rows from their texts; answers how many rows were
// built.
int updateRows(MessageListModel& model, const QStringList& next, bool checkKept = true) {
    std::vector<QUuid> ids;
    for (const QString& text : next)
        ids.push_back(rowID(text.section(QLatin1Char('='), 0, 0)));
    int built = 0;
    const auto make = [&](qsizetype i) {
        ++built;
        return messageRow(next[i]);
    };
    MessageListModel::RowMatches matches;
    if (checkKept)
        matches = [&](MessageRow& row, qsizetype i) {
            return row.message().subject == next[i].section(QLatin1Char('='), 1);
        };
    model.update(ids, make, matches);
    return built;
}
} // namespace

class InboxModelsTest : public QObject {
    Q_OBJECT

private slots:
    void keyedRowsSignalOnlyWhatChanged_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("expected"); // inserted removed moved changed reset
        const QStringList abcde{"a", "b", "c", "d", "e"};
        QTest::newRow("nothing changed") << abcde << abcde << "0 0 0 0 0";
        QTest::newRow("one arrives in front") << abcde << QStringList{"n", "a", "b", "c", "d", "e"} << "1 0 0 0 0";
        QTest::newRow("two arrive together") << abcde << QStringList{"a", "b", "x", "y", "c", "d", "e"} << "1 0 0 0 0";
        QTest::newRow("one leaves") << abcde << QStringList{"a", "b", "d", "e"} << "0 1 0 0 0";
        QTest::newRow("one changes") << abcde << QStringList{"a", "b", "c=#ff0000", "d", "e"} << "0 0 0 1 0";
        QTest::newRow("one moves to the top") << abcde << QStringList{"d", "a", "b", "c", "e"} << "0 0 1 0 0";
        QTest::newRow("the top one moves back") << QStringList{"d", "a", "b", "c", "e"} << abcde << "0 0 1 0 0";
        QTest::newRow("moves, leaves, arrives and changes")
            << abcde << QStringList{"e", "n", "a=#00ff00", "c", "b"} << "1 1 2 1 0";
        QTest::newRow("from nothing") << QStringList{} << abcde << "1 0 0 0 0";
        QTest::newRow("to nothing") << abcde << QStringList{} << "0 1 0 0 0";
        QTest::newRow("a key given twice starts over") << abcde << QStringList{"a", "a"} << "0 0 0 0 1";
    }
    void keyedRowsSignalOnlyWhatChanged() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, expected);
        LabelListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(labelRows(before));
        Signals seen(&model);
        model.setRows(labelRows(after));
        QCOMPARE(labelTexts(model), after);
        QCOMPARE(seen.summary(), expected);
    }

    // Any reordering, with rows coming and going, ends in exactly the new list; the tester checks every
    // step on the way.
    void randomChangesEndInTheNewList() {
        LabelListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QRandomGenerator random(12);
        QStringList current;
        for (int round = 0; round < 300; ++round) {
            QStringList next;
            for (int key = 0; key < 40; ++key) {
                if (random.bounded(3) != 0)
                    next.append(QStringLiteral("k%1").arg(key) +
                                (random.bounded(5) == 0 ? QStringLiteral("=#%1").arg(round, 6, 10, QLatin1Char('0'))
                                                        : QString()));
            }
            for (qsizetype i = next.size() - 1; i > 0; --i) {
                if (random.bounded(4) == 0)
                    next.swapItemsAt(i, random.bounded(int(i)));
            }
            model.setRows(labelRows(next));
            QCOMPARE(labelTexts(model), next);
            current = next;
        }
    }

    // The keyed update of the message list: the same signals as a full list would give, and rows are
    // built only for what came or changed, whichever way the keys moved.
    void keyedIdsSignalOnlyWhatChanged_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("expected"); // inserted removed moved changed reset
        QTest::addColumn<int>("built");
        const QStringList abcde{"a", "b", "c", "d", "e"};
        QTest::newRow("nothing changed") << abcde << abcde << "0 0 0 0 0" << 0;
        QTest::newRow("one arrives in front") << abcde << QStringList{"n", "a", "b", "c", "d", "e"} << "1 0 0 0 0" << 1;
        QTest::newRow("one arrives last") << abcde << QStringList{"a", "b", "c", "d", "e", "n"} << "1 0 0 0 0" << 1;
        QTest::newRow("arrivals apart") << QStringList{"a", "c", "e"} << abcde << "2 0 0 0 0" << 2;
        QTest::newRow("one leaves") << abcde << QStringList{"a", "b", "d", "e"} << "0 1 0 0 0" << 0;
        QTest::newRow("leaving apart") << abcde << QStringList{"a", "c", "e"} << "0 2 0 0 0" << 0;
        QTest::newRow("one changes") << abcde << QStringList{"a", "b", "c=new", "d", "e"} << "0 0 0 1 0" << 1;
        QTest::newRow("one moves to the top") << abcde << QStringList{"d", "a", "b", "c", "e"} << "0 0 1 0 0" << 0;
        QTest::newRow("the top one moves back") << QStringList{"d", "a", "b", "c", "e"} << abcde << "0 0 1 0 0" << 0;
        QTest::newRow("first and last swap") << abcde << QStringList{"e", "b", "c", "d", "a"} << "0 0 2 0 0" << 0;
        QTest::newRow("moves, leaves, arrives and changes")
            << abcde << QStringList{"e", "n", "a=new", "c", "b"} << "1 1 2 1 0" << 2;
        QTest::newRow("from nothing") << QStringList{} << abcde << "1 0 0 0 0" << 5;
        QTest::newRow("to nothing") << abcde << QStringList{} << "0 1 0 0 0" << 0;
    }
    void keyedIdsSignalOnlyWhatChanged() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, expected);
        QFETCH(int, built);
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        updateRows(model, before);
        Signals seen(&model);
        QCOMPARE(updateRows(model, after), built);
        QCOMPARE(rowTexts(model), after);
        QCOMPARE(seen.summary(), expected);
    }

    // A change scattered over a long list reaches the view as one reset, with the rows that stay handed
    // over rather than built again; a change in a few places of the same list still comes run by run.
    void scatteredChangesOfALongListStartOver_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("expected"); // inserted removed moved changed reset
        QTest::addColumn<int>("built");
        QStringList all, even, swapped, fewGone;
        for (int i = 0; i < 20000; ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            all.append(key);
            if (i % 2 == 0)
                even.append(i == 0 ? key + QStringLiteral("=new") : key);
            swapped.append(i % 2 == 0 ? key : QStringLiteral("n%1").arg(i));
            if (i % 2000 != 1)
                fewGone.append(key);
        }
        QTest::newRow("every other row leaves, one changes") << all << even << "0 0 0 1 1" << 1;
        QTest::newRow("every other row comes back") << QStringList(even.mid(1)) << all << "0 0 0 0 1" << 10001;
        QTest::newRow("every other row is another") << all << swapped << "0 0 0 0 1" << 10000;
        QTest::newRow("ten rows leave") << all << fewGone << "0 10 0 0 0" << 0;
    }
    void scatteredChangesOfALongListStartOver() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, expected);
        QFETCH(int, built);
        MessageListModel model;
        updateRows(model, before);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Signals seen(&model);
        QCOMPARE(updateRows(model, after), built);
        QCOMPARE(rowTexts(model), after);
        QCOMPARE(seen.summary(), expected);
    }

    // Rows handed over whole (as when ids repeat) are followed by the keyed update that comes next.
    void keyedUpdateFollowsRowsSetWhole() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        updateRows(model, {"a", "b"});
        model.setRows({messageRow("c"), messageRow("b"), messageRow("c")});
        Signals seen(&model);
        QCOMPARE(updateRows(model, {"b", "d"}), 1);
        QCOMPARE(rowTexts(model), QStringList({"b", "d"}));
        // Both c rows leave, apart; d comes.
        QCOMPARE(seen.summary(), QStringLiteral("1 2 0 0 0"));
    }

    // Any reordering through the keyed update ends in exactly the new list, rows that changed included;
    // without the check, rows that stay keep what they showed.
    void randomKeyedChangesEndInTheNewList() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QRandomGenerator random(7);
        for (int round = 0; round < 300; ++round) {
            QStringList next;
            for (int key = 0; key < 40; ++key) {
                if (random.bounded(3) != 0)
                    next.append(QStringLiteral("k%1").arg(key) +
                                (random.bounded(5) == 0 ? QStringLiteral("=s%1").arg(round) : QString()));
            }
            // Mostly local edits, now and then a shuffle: both the narrow and the general paths run.
            const int swaps = random.bounded(4) == 0 ? int(next.size()) : random.bounded(3);
            for (int i = 0; i < swaps && next.size() > 1; ++i)
                next.swapItemsAt(random.bounded(int(next.size())), random.bounded(int(next.size())));
            updateRows(model, next);
            QCOMPARE(rowTexts(model), next);
        }
        const QStringList kept = rowTexts(model);
        QStringList renamed;
        for (const QString& text : kept)
            renamed.append(text.section(QLatin1Char('='), 0, 0) + QStringLiteral("=other"));
        QCOMPARE(updateRows(model, renamed, false), 0);
        QCOMPARE(rowTexts(model), kept);
    }

    // However a live inbox got to its state (arrivals, leaving and changed messages, read marks, focus
    // changes, search edits, filters and scopes, in random order), its lists are what a new inbox shows
    // for the same state.
    void incrementalListsEqualAFreshDerivation() {
        QRandomGenerator random(2026);
        // Texts the search edits run into: plain ASCII, a sharp s that folds to "ss", a dotless i.
        const QStringList words{"Strasse", "straße", "STRASSE", "launch", "Lunch", "Iris", "ıris", "plan"};
        const QStringList scopes{"personal", "team"};
        QList<LiveMessage> messages;
        int serial = 0;
        const auto newMessage = [&] {
            const int n = serial++;
            LiveMessage m = wire(QStringLiteral("m%1").arg(n), scopes[random.bounded(2)], random.bounded(2) == 0);
            m.subject = words[random.bounded(int(words.size()))] + QStringLiteral(" %1").arg(n);
            m.body = words[random.bounded(int(words.size()))];
            m.kind = random.bounded(3) == 0 ? QStringLiteral("direct") : QStringLiteral("inbox");
            m.createdAt = 1.7e12 + n;
            m.categories = {QStringLiteral("label-%1").arg(random.bounded(3))};
            // Some reply to an earlier message of the same scope and conversation, making threads.
            if (n > 0 && random.bounded(3) == 0) {
                const LiveMessage& parent = messages[random.bounded(int(messages.size()))];
                m.scopeId = parent.scopeId;
                m.conversationId = parent.conversationId;
                m.replyTo = parent.messageId;
            }
            return m;
        };
        for (int i = 0; i < 40; ++i)
            messages.append(newMessage());

        Inbox inbox(true);
        std::vector<HeldChange> held;
        holdChanges(inbox, held);
        QAbstractItemModelTester tester(inbox.visibleModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        inbox.apply(snapshot(messages, QStringLiteral("me"), scopes));

        // The snapshot a new inbox would need to show what `inbox` shows now.
        const auto sameState = [&] {
            QList<LiveMessage> now = messages;
            const QList<QUuid>& order = inbox.focusOrder();
            for (LiveMessage& m : now) {
                const QUuid id = m.localID();
                if (const auto stored = inbox.message(id))
                    m.unread = stored->unread;
                m.focused = order.contains(id);
                m.focusIndex = order.indexOf(id);
            }
            return snapshot(now, QStringLiteral("me"), scopes);
        };
        const auto rowsOf = [](const MessageListModel& model) { return model.rows(); };

        // A message of a card's conversation, most often; any message otherwise.
        const auto nearACard = [&] {
            qsizetype at = random.bounded(int(messages.size()));
            if (inbox.visibleModel()->rowCount() > 0 && random.bounded(4) != 0) {
                const Message shown = inbox.visibleModel()->at(random.bounded(inbox.visibleModel()->rowCount()));
                std::vector<qsizetype> sameConversation;
                for (qsizetype i = 0; i < messages.size(); ++i) {
                    if (messages[i].conversationId == shown.conversationID &&
                        messages[i].scopeId == shown.scope.rawValue)
                        sameConversation.push_back(i);
                }
                if (!sameConversation.empty())
                    at = sameConversation[size_t(random.bounded(int(sameConversation.size())))];
            }
            return at;
        };

        QString query;
        for (int step = 0; step < 400; ++step) {
            const int op = random.bounded(11);
            QString what;
            if (op == 10) {
                // Focused elsewhere: the service's next snapshot focuses a message the user did not,
                // often a later member of a thread, so that the card acts on a message it does not show.
                LiveSnapshot next = sameState();
                LiveMessage& m = next.messages[nearACard()];
                if (!m.focused) {
                    m.focused = true;
                    m.focusIndex = inbox.focusOrder().size();
                }
                inbox.apply(next);
                what = QStringLiteral("focused elsewhere");
            } else if (op == 0 || (op == 1 && messages.size() < 5)) {
                messages.insert(random.bounded(int(messages.size()) + 1), newMessage());
                inbox.apply(sameState());
                what = QStringLiteral("arrival");
            } else if (op == 1) {
                messages.removeAt(random.bounded(int(messages.size())));
                inbox.apply(sameState());
                what = QStringLiteral("leaving");
            } else if (op == 2) {
                // A record changes under the cards: most often one a card shows, or another message of
                // that card's conversation (its thread's latest member or focus target, say).
                const qsizetype at = nearACard();
                LiveMessage& m = messages[at];
                const QString word = words[random.bounded(int(words.size()))];
                switch (random.bounded(4)) {
                case 0:
                    m.subject = word;
                    what = QStringLiteral("changed subject");
                    break;
                case 1:
                    m.body = word + QStringLiteral(" (edited)");
                    what = QStringLiteral("changed body");
                    break;
                case 2: {
                    // Same initials, so that only the name itself tells the new record from the old.
                    const QStringList senders{"Tomas Reed", "Tessa Rowe", "Theo Ruiz"};
                    m.sender = senders[random.bounded(int(senders.size()))];
                    what = QStringLiteral("changed sender");
                    break;
                }
                default:
                    m.categories = {QStringLiteral("label-%1").arg(random.bounded(3))};
                    what = QStringLiteral("changed label");
                    break;
                }
                inbox.apply(sameState());
            } else if (op == 3 && inbox.visibleModel()->rowCount() > 0) {
                inbox.select(inbox.visibleModel()->at(random.bounded(inbox.visibleModel()->rowCount())));
                what = QStringLiteral("read mark");
            } else if (op == 4 && inbox.visibleModel()->rowCount() > 0) {
                inbox.toggleFocus(inbox.visibleModel()->at(random.bounded(inbox.visibleModel()->rowCount())));
                what = QStringLiteral("focus change");
            } else if (op <= 7) {
                // Typing on, deleting, or starting another search.
                const int edit = random.bounded(4);
                const QString word = words[random.bounded(int(words.size()))];
                if (edit == 0 && !query.isEmpty())
                    query.chop(1);
                else if (edit == 1)
                    query = word.left(random.bounded(1, int(word.size()) + 1));
                else if (edit == 2 && !query.isEmpty() && word.startsWith(query, Qt::CaseInsensitive))
                    query = word.left(int(query.size()) + 1);
                else
                    query += word.at(random.bounded(int(word.size())));
                // Half the searches read the store's search index, made now; the others read the records,
                // or the index once the worker has built it. The fresh inbox below reads the records.
                if (step % 2 == 0)
                    inbox.store().prepareSearch();
                inbox.filters().setQuery(query);
                what = QStringLiteral("search \"%1\"").arg(query);
            } else if (op == 8) {
                const InboxFilter filters[] = {InboxFilter::all, InboxFilter::unread, InboxFilter::focused,
                                               InboxFilter::direct};
                inbox.filters().setFilter(filters[random.bounded(4)]);
                what = QStringLiteral("filter");
            } else {
                inbox.switchScope(InboxScope(scopes[random.bounded(2)]));
                query.clear();
                what = QStringLiteral("scope");
            }

            Inbox fresh(true);
            fresh.apply(sameState());
            fresh.switchScope(inbox.filters().scope());
            fresh.filters().setFilter(inbox.filters().filter());
            fresh.filters().setQuery(inbox.filters().query());
            if (rowsOf(*inbox.visibleModel()) != rowsOf(*fresh.visibleModel())) {
                QCOMPARE(ids(*inbox.visibleModel()), ids(*fresh.visibleModel()));
                QFAIL(qPrintable(QStringLiteral("step %1 (%2): a row shows stale content").arg(step).arg(what)));
            }
            QCOMPARE(ids(inbox.visible()), ids(fresh.visible()));
            QCOMPARE(ids(*inbox.focusedModel()), ids(*fresh.focusedModel()));
            QCOMPARE(inbox.unreadCount(), fresh.unreadCount());
            QCOMPARE(inbox.scopeModel()->rows(), fresh.scopeModel()->rows());
            QCOMPARE(inbox.labelModel()->rows(), fresh.labelModel()->rows());
        }
    }

    // Menus filled by an Instantiator do not follow moves: a scope that changes place is taken out and put
    // back in, alone.
    void scopeRowsMoveAsRemoveAndInsert() {
        ScopeListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows({{"a", "A", "A", 0}, {"b", "B", "B", 0}, {"c", "C", "C", 0}});
        Signals seen(&model);
        model.setRows({{"c", "C", "C", 3}, {"a", "A", "A", 0}, {"b", "B", "B", 0}});
        QCOMPARE(seen.summary(), QStringLiteral("1 1 0 0 0"));
        QCOMPARE(model.scopeAt(0), QStringLiteral("c"));
        QCOMPARE(model.rows().first().unreadCount, 3);
    }

    // A demo inbox driven through every list input keeps all its models equal to the derived lists.
    void demoModelsFollowEveryInput() {
        Inbox inbox(false);
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel* model :
             std::initializer_list<QAbstractItemModel*>{inbox.visibleModel(), inbox.focusedModel(), inbox.scopeModel(),
                                                        inbox.labelModel()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        verifyModelsMatch(inbox);
        const QList<std::function<void()>> steps{
            [&] { inbox.toggleFocus(inbox.visible().last()); },
            [&] { inbox.select(inbox.visible().first()); },
            [&] { inbox.simulate(InboxScope::personal()); },
            [&] { inbox.filters().setFilter(InboxFilter::unread); },
            [&] { inbox.filters().setFilter(InboxFilter::focused); },
            [&] { inbox.filters().setFilter(InboxFilter::all); },
            [&] { inbox.filters().setQuery(QStringLiteral("launch")); },
            [&] { inbox.filters().setQuery(QString()); },
            [&] { inbox.filters().setLabel(QStringLiteral("Needs response")); },
            [&] { inbox.switchScope(InboxScope::demoTeam()); },
            [&] { inbox.simulate(InboxScope::demoTeam()); },
            [&] { inbox.setTeamLabel(QStringLiteral("Design"), inbox.visible().first().id); },
            [&] { inbox.filters().setKind(ConversationKind::thread); },
            [&] { inbox.toggleFocus(inbox.visible().first()); },
            [&] { inbox.switchScope(InboxScope::personal()); },
            [&] { inbox.toggleFocus(inbox.focusedMessages().first()); },
        };
        for (qsizetype i = 0; i < steps.size(); ++i) {
            steps[i]();
            verifyModelsMatch(inbox);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after step %1").arg(i)));
        }
    }

    // A giant one-line field reaches the cards bounded, through every role a card shows, direct
    // threads' latest subject included; the record keeps the whole text.
    void cardTextsReachViewsBounded() {
        Inbox inbox(false);
        inbox.switchScope(InboxScope::demoTeam());
        const QString giant(displayLineLimit * 3, u'x');
        QList<Message> messages = inbox.messages();
        for (Message& message : messages) {
            message.sender = giant;
            message.subject = giant;
            message.category = giant;
        }
        inbox.setMessages(messages);
        MessageListModel& model = *inbox.visibleModel();
        QVERIFY(model.rowCount() > 0);
        const QHash<int, QByteArray> names = model.roleNames();
        for (int row = 0; row < model.rowCount(); ++row) {
            for (const QByteArray role : {"sender", "subject", "category", "latestSubject"}) {
                const QString shown = model.data(model.index(row), names.key(role)).toString();
                QVERIFY2(shown.size() <= displayLineLimit + 1, role.constData());
            }
        }
        QCOMPARE(inbox.messages().first().subject.size(), giant.size());
    }

    // A write puts a new record in the store: whoever shares the one it replaces keeps it as it was.
    void writesLeaveSharedRecordsAsTheyWere() {
        QList<Message> list;
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            Message message;
            message.id = rowID(key);
            message.subject = key;
            message.unread = true;
            list.append(message);
        }
        MessageStore store(MessageStore::Threads::eachMessage);
        QVERIFY(store.replace(list));
        QVERIFY(!store.replace(list));
        const SharedMessage shared = store.record(1);
        QCOMPARE(shared.get(), &store.at(1));

        QVERIFY(store.applyUnread({{rowID(QStringLiteral("b")), false}}));
        QVERIFY(shared->unread);
        QVERIFY(!store.at(1).unread);
        QVERIFY(!store.messages()[1].unread);
        QVERIFY(store.at(0).unread);
        QVERIFY(store.update(2, [](Message& message) {
            message.subject = QStringLiteral("changed");
            return true;
        }));
        QCOMPARE(store.at(2).subject, QStringLiteral("changed"));
        QCOMPARE(list[2].subject, QStringLiteral("c"));
        // The list it was given is no longer what it holds.
        QVERIFY(store.replace(list));
        QVERIFY(store.at(1).unread);
    }

    // Rows show the store's records themselves, and a snapshot that brings new records for the same
    // messages leaves no row holding on to the ones it replaced.
    void rowsShareTheStoredRecords() {
        Inbox inbox(true);
        QList<LiveMessage> messages = manyMessages(40);
        for (int i : {5, 6, 7}) {
            messages[i].focused = true;
            messages[i].focusIndex = i;
        }
        inbox.apply(snapshot(messages));
        QCOMPARE(inbox.focusedModel()->rowCount(), 3);
        const auto storedAt = [&](const MessageRow& row) {
            return &inbox.store().at(inbox.store().firstPosition(row.message().id));
        };
        for (const MessageListModel* model : {inbox.visibleModel(), inbox.focusedModel()}) {
            for (const MessageRow& row : model->rows())
                QCOMPARE(row.record.get(), storedAt(row));
        }
        const std::weak_ptr<const Message> replaced = inbox.store().record(0);

        messages.append(wire(QStringLiteral("later")));
        inbox.apply(snapshot(messages));
        QCOMPARE(inbox.visibleModel()->rowCount(), 41);
        QVERIFY(replaced.expired());
        for (const MessageListModel* model : {inbox.visibleModel(), inbox.focusedModel()}) {
            for (const MessageRow& row : model->rows())
                QCOMPARE(row.record.get(), storedAt(row));
        }
        verifyModelsMatch(inbox);
    }

    // What a view over the live list is told: one row per arrival, read mark, focus change or leaving
    // message, and nothing at all for a refresh that brings the same inbox.
    // The search index is built aside on first use and taken over once done; a store written meanwhile,
    // or replaced, does not take over an index of records it no longer holds.
    void searchIndexIsBuiltAside() {
        const auto rules = SearchFolding::Rules::standard;
        QList<Message> messages;
        for (int i = 0; i < 50; ++i) {
            Message m;
            m.id = QUuid::createUuidV5(QUuid(), QString::number(i));
            m.subject = QStringLiteral("Launch notes %1").arg(i);
            messages.append(m);
        }
        MessageStore store(MessageStore::Threads::eachMessage);
        store.replace(messages);
        QVERIFY(!store.readySearchIndex(rules));
        QTRY_VERIFY(store.readySearchIndex(rules));
        QCOMPARE(store.readySearchIndex(rules)->size(), 50);
        QCOMPARE(store.readySearchIndex(rules)->find({0, 7, 49}, u"notes 7"),
                 std::optional<std::vector<qsizetype>>(std::vector<qsizetype>{7}));

        // Asked for, then the store is written before the worker is done: that index is not taken.
        messages[7].subject = QStringLiteral("Budget");
        store.replace(messages);
        QVERIFY(!store.readySearchIndex(rules));
        QVERIFY(store.update(3, [](Message& m) {
            m.subject = QStringLiteral("Budget review");
            return true;
        }));
        QTRY_VERIFY(store.readySearchIndex(rules));
        QCOMPARE(store.readySearchIndex(rules)->find({0, 3, 7}, u"budget"),
                 std::optional<std::vector<qsizetype>>(std::vector<qsizetype>{3, 7}));
    }

    void liveListSignalsOneRowPerChange() {
        Inbox inbox(true);
        std::vector<HeldChange> held;
        holdChanges(inbox, held);
        QList<LiveMessage> messages = manyMessages(200);
        messages[10].unread = true;
        inbox.apply(snapshot(messages));
        QCOMPARE(inbox.visibleModel()->rowCount(), 200);
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 inbox.visibleModel(), inbox.focusedModel(), inbox.scopeModel(), inbox.labelModel(),
                 inbox.readerRowModel(), inbox.conversationRowModel()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        Signals list(inbox.visibleModel());
        QSignalSpy listChanged(&inbox, &Inbox::listChanged);
        QSignalSpy counts(&inbox, &Inbox::countsChanged);
        QSignalSpy written(&inbox, &Inbox::messagesChanged);

        inbox.apply(snapshot(messages));
        QCOMPARE(list.summary(), QStringLiteral("0 0 0 0 0"));
        QCOMPARE(written.size(), 0);
        QCOMPARE(counts.size(), 0);
        QCOMPARE(listChanged.size(), 0);

        messages.prepend(wire(QStringLiteral("new"), QStringLiteral("personal"), true));
        inbox.apply(snapshot(messages));
        QCOMPARE(list.summary(), QStringLiteral("1 0 0 0 0"));
        QCOMPARE(list.inserted.first().at(1).toInt(), 0);
        QCOMPARE(listChanged.size(), 1); // once per snapshot, not once per field it sets
        verifyModelsMatch(inbox);

        list.clear();
        const Message unread = inbox.visibleModel()->at(11);
        QVERIFY(unread.unread);
        inbox.select(unread);
        QCOMPARE(list.summary(), QStringLiteral("0 0 0 1 0"));
        QCOMPARE(list.changed.first().at(0).toModelIndex().row(), 11);
        QVERIFY(!inbox.visibleModel()->rows()[11].message().unread);

        list.clear();
        inbox.toggleFocus(inbox.visibleModel()->at(50));
        QCOMPARE(list.summary(), QStringLiteral("0 0 1 1 0"));
        QCOMPARE(inbox.visibleModel()->at(0).id, fixtures::localID(QStringLiteral("r49")));
        QVERIFY(inbox.visibleModel()->rows()[0].cardFocused);
        verifyModelsMatch(inbox);

        // The changes are confirmed, and the service's next snapshot agrees with them.
        confirmHeld(held);
        QCOMPARE(inbox.actionError(), std::nullopt);
        QVERIFY(inbox.changes().isEmpty());
        messages[50].focused = true;
        messages[11].unread = false;
        list.clear();
        written.clear();
        inbox.apply(snapshot(messages));
        QCOMPARE(written.size(), 0);
        QCOMPARE(list.summary(), QStringLiteral("0 0 0 0 0"));

        const QString leaving = messages[120].id;
        messages.removeAt(120);
        inbox.apply(snapshot(messages));
        QCOMPARE(list.summary(), QStringLiteral("0 1 0 0 0"));
        QCOMPARE(inbox.visibleModel()->indexOf(uuidString(fixtures::localID(leaving))), -1);
        verifyModelsMatch(inbox);
    }
};

QTEST_GUILESS_MAIN(InboxModelsTest)
#include "InboxModelsTest.moc"
