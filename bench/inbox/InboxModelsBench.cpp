// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// What a live update costs the main thread now that the lists are models that signal only the rows that
// changed: a snapshot with 600 scopes (first, unchanged, one message changed), an arrival, a focus change
// and a read mark in an inbox of 10,000 messages, and search keystrokes over 100,000. Each figure is the
// median over rounds and is printed next to a bare pass that copies every message of the inbox once,
// measured in the same round; the ratio is the median of the per-round ratios.

#include "BenchTiming.h"
#include "Inbox.h"
#include "LiveRecords.h"
#include "SearchFolding.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchtiming::median;
using benchtiming::millis;

volatile qsizetype sink = 0;

LiveMessage wire(int serial, const QString& scope, bool unread) {
    LiveMessage message;
    message.id = QStringLiteral("rec-%1").arg(serial);
    message.messageId = QStringLiteral("msg-%1").arg(serial);
    message.scopeId = scope;
    message.conversationId = QStringLiteral("conv-%1").arg(serial / 3);
    message.senderId = QStringLiteral("acct-%1").arg(serial % 53);
    message.sender = QStringLiteral("Sender %1").arg(serial % 211);
    message.subject = QStringLiteral("Subject of message %1").arg(serial);
    message.body = QStringLiteral("Body of message %1, with a little text to search through.").arg(serial);
    message.categories = {QStringLiteral("label-%1").arg(serial % 7)};
    message.kind = serial % 5 == 0 ? QStringLiteral("thread") : QStringLiteral("inbox");
    message.createdAt = 1.7e9 + serial;
    message.unread = unread;
    return message;
}

LiveSnapshot snapshotOf(int scopes, int messages) {
    LiveSnapshot snapshot;
    snapshot.account = LiveAccount{QStringLiteral("me"), QStringLiteral("x"), QStringLiteral("https://a.example")};
    snapshot.scopes.append(LiveScope{QStringLiteral("personal"), QStringLiteral("Personal inbox"), {}});
    for (int s = 1; s < scopes; ++s)
        snapshot.scopes.append(LiveScope{QStringLiteral("team-%1").arg(s), QStringLiteral("Team %1").arg(s),
                                         {{QStringLiteral("label-1"), QStringLiteral("#aabbcc")}}});
    for (int i = 0; i < messages; ++i)
        snapshot.messages.append(wire(i, snapshot.scopes[i % scopes].id, i % 3 == 0));
    return snapshot;
}

// The reference: one copy of every message the inbox holds.
double barePass(const Inbox& inbox) {
    return millis([&] {
        const MessageStore& store = inbox.store();
        QList<Message> copy;
        copy.reserve(store.size());
        for (qsizetype i = 0; i < store.size(); ++i)
            copy.append(store.at(i));
        sink = sink + copy.size();
    });
}

struct Figure {
    const char* name;
    std::vector<double> times;
    std::vector<double> ratios;
};

void print(const std::vector<Figure>& figures, double bare, const char* goal) {
    std::printf("    %-44s %9.3f ms   1.00x\n", "bare pass (copy every message)", bare);
    for (const Figure& figure : figures)
        std::printf("    %-44s %9.3f ms  %6.2fx\n", figure.name, median(figure.times), median(figure.ratios));
    std::printf("    goal: %s\n", goal);
}

void holdChanges(Inbox& inbox) {
    inbox.saveLocalChange = [](const QString&, const QString&, std::function<void(InboxCommandOutcome)>) {};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // `bench-inbox-models [scopes|updates|search]` runs one part alone (for a profiler).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto runs = [&](const char* part) { return only.isEmpty() || only == QLatin1String(part); };
    const int rounds = 15;
    std::printf("bench-inbox-models: median of %d rounds; times include the list models' change signals\n"
                "  (no view attached) and, for snapshots, the conversion of the records that changed\n",
                rounds);

    if (runs("scopes")) {
        const LiveSnapshot first = snapshotOf(600, 6'000);
        LiveSnapshot changed = first;
        changed.messages[4'321].unread = !changed.messages[4'321].unread;
        std::vector<Figure> figures{{"first snapshot (600 scopes, 6,000 messages)", {}, {}},
                                    {"refresh, nothing changed", {}, {}},
                                    {"refresh, one message changed", {}, {}}};
        std::vector<double> bare;
        for (int round = 0; round < rounds; ++round) {
            Inbox inbox(true);
            const double cold = millis([&] { inbox.apply(first); });
            const double b = barePass(inbox);
            const double same = millis([&] { inbox.apply(first); });
            const double one = millis([&] { inbox.apply(round % 2 ? first : changed); });
            bare.push_back(b);
            for (const auto& [figure, t] : {std::pair{0, cold}, std::pair{1, same}, std::pair{2, one}}) {
                figures[figure].times.push_back(t);
                figures[figure].ratios.push_back(t / b);
            }
            sink = sink + inbox.scopeModel()->rowCount();
        }
        std::printf("  600 scopes\n");
        print(figures, median(bare), "first snapshot < 1000 ms, refresh < 50 ms");
    }

    if (runs("updates")) {
        LiveSnapshot base = snapshotOf(3, 10'000);
        std::vector<Figure> figures{{"arrival (snapshot with one new message)", {}, {}},
                                    {"focus change", {}, {}},
                                    {"read mark (opening a message)", {}, {}}};
        std::vector<double> bare;
        Inbox inbox(true);
        holdChanges(inbox);
        inbox.apply(base);
        for (int round = 0; round < rounds; ++round) {
            LiveMessage arrived = wire(100'000 + round, QStringLiteral("personal"), true);
            base.messages.prepend(arrived);
            const double b = barePass(inbox);
            const double arrival = millis([&] { inbox.apply(base); });
            const Message target = inbox.visibleModel()->at(40 + round);
            const double focus = millis([&] { inbox.toggleFocus(target); });
            const Message unread = inbox.visibleModel()->at(0);
            const double read = millis([&] { inbox.select(unread); });
            inbox.close();
            bare.push_back(b);
            for (const auto& [figure, t] : {std::pair{0, arrival}, std::pair{1, focus}, std::pair{2, read}}) {
                figures[figure].times.push_back(t);
                figures[figure].ratios.push_back(t / b);
            }
        }
        std::printf("  10,000 messages in 3 scopes (%d rows in the personal list)\n",
                    inbox.visibleModel()->rowCount());
        print(figures, median(bare), "each < 2 ms");
    }

    if (runs("search")) {
        const LiveSnapshot big = snapshotOf(1, 100'000);
        Inbox inbox(true);
        // Types `typed` key by key, five times over, and prints each keystroke's time.
        const auto typeAll = [&](const char* what, const QStringList& typed) {
            std::vector<Figure> figures{{"search keystroke (median over the typing)", {}, {}}};
            std::vector<std::vector<double>> perKey(size_t(typed.size()));
            std::vector<double> bare, indexes;
            const int typings = 5;
            for (int round = 0; round < typings; ++round) {
                // Each round types into a store that came with a refresh (one subject changed), prepared
                // as the snapshot connection's thread prepares it in the app (thread index, facts,
                // digests). No search was under way, so the store has no search index: the first
                // keystroke searches the records and has the index built aside.
                LiveSnapshot next = big;
                next.messages[round].subject += QStringLiteral(" (edited)");
                inbox.apply(next);
                inbox.store().prepare();
                const double b = barePass(inbox);
                for (qsizetype k = 0; k < typed.size(); ++k) {
                    // Typed at ten keys a second: the search index the first keystroke asks for is built
                    // on a worker thread meanwhile.
                    QThread::msleep(100);
                    const double t = millis([&] { inbox.filters().setQuery(typed[k]); });
                    figures[0].times.push_back(t);
                    figures[0].ratios.push_back(t / b);
                    perKey[size_t(k)].push_back(t);
                }
                bare.push_back(b);
                // What the worker spent on the index: built again, alone.
                MessageStore copy(MessageStore::Threads::replyChains);
                copy.replace(inbox.store().messages());
                indexes.push_back(
                    millis([&] { sink = sink + copy.searchIndex(SearchFolding::rulesFor(QLocale())).bytes(); }));
            }
            std::printf("  100,000 messages, %s (%d rows at the end)\n", what, inbox.visibleModel()->rowCount());
            std::printf("    building the search index (on a worker thread) %.1f ms, %.1f MB\n", median(indexes),
                        double(inbox.store().searchIndex(SearchFolding::rulesFor(QLocale())).bytes()) / 1e6);
            print(figures, median(bare), "each < 16 ms");
            std::printf("    each keystroke, median and highest of %d:", typings);
            for (qsizetype k = 0; k < typed.size(); ++k)
                std::printf(" \"%s\" %.1f/%.1f ms%s", qPrintable(typed[k]), median(perKey[size_t(k)]),
                            *std::max_element(perKey[size_t(k)].begin(), perKey[size_t(k)].end()),
                            k + 1 < typed.size() ? "," : "\n");
        };
        typeAll("typing \"subject of message 999\" and back",
                {QStringLiteral("s"), QStringLiteral("su"), QStringLiteral("sub"), QStringLiteral("subj"),
                 QStringLiteral("subject of message 9"), QStringLiteral("subject of message 99"),
                 QStringLiteral("subject of message 999"), QStringLiteral("subject of message 99"), QString()});
        // A search whose hits lie scattered over the whole list: 11 senders in every 211 ("Sender 7" and
        // "Sender 70" to "79"), so hundreds of separate stretches of rows leave and come back.
        typeAll("typing \"sender 77\" and back, hits scattered over the list",
                {QStringLiteral("s"), QStringLiteral("se"), QStringLiteral("sen"), QStringLiteral("send"),
                 QStringLiteral("sende"), QStringLiteral("sender"), QStringLiteral("sender "),
                 QStringLiteral("sender 7"), QStringLiteral("sender 77"), QStringLiteral("sender 7"), QString()});
    }
    return 0;
}
