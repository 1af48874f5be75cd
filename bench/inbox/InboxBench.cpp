// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Times `visible` plus the four counts on a synthetic live inbox of 10,000 messages in 2,000 threads
// (reply chains up to 20 deep, three scopes), cold (right after a write of the messages, so every thread
// lookup is rebuilt) and warm (the same messages read again). Each figure is printed as a ratio to a bare
// pass that copies every message once, measured in the same run.

#include "Inbox.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Generates one message list, then gives each of two scopes its own inbox and runs rounds of three
// timed passes over it. Within a round the order matters: the bare pass supplies the divisor for
// both ratios, the cold pass stores the messages and reads them, and the warm pass reads again
// with no write in between. The generator's seed is fixed, so runs built with the same standard
// library measure the same inbox.
constexpr int messageCount = 10'000;
constexpr int threadCount = 2'000;
constexpr int deepestChain = 20;

QList<Message> syntheticInbox() {
    std::mt19937 random(20261230);
    // Every thread has one message; a hundred grow to the deepest chain; the rest is spread at random.
    std::vector<int> sizes(threadCount, 1);
    // 8,000 messages are left after one per thread. The hundred long threads take 19 more each,
    // 1,900 together, which leaves 6,100 for the random spread.
    int remaining = messageCount - threadCount;
    for (int t = 0; t < 100; ++t) {
        // Spaces the long threads evenly at every twentieth index: 0, 20, up to 1980. As 20 is no
        // multiple of 3, they fall in all three scopes.
        sizes[t * (threadCount / 100)] = deepestChain;
        remaining -= deepestChain - 1;
    }
    std::uniform_int_distribution<int> pick(0, threadCount - 1);
    while (remaining > 0) {
        const int t = pick(random);
        // A full thread is passed over without using up a message. The loop ends only because the
        // threads have room: messageCount must not exceed threadCount * deepestChain, here 40,000.
        if (sizes[t] < deepestChain) {
            ++sizes[t];
            --remaining;
        }
    }

    const QString scopes[] = {QStringLiteral("personal"), QStringLiteral("team-north"),
                              QStringLiteral("team-south")};
    QList<Message> messages;
    messages.reserve(messageCount);
    int serial = 0;
    for (int t = 0; t < threadCount; ++t) {
        const QString scope = scopes[t % 3];
        const bool personal = t % 3 == 0;
        ConversationKind kind = ConversationKind::inbox;
        // Only team threads get these kinds: thread 11 becomes a thread and 4 a direct one, while
        // 21 is personal and stays inbox.
        if (!personal && t % 10 == 1)
            kind = ConversationKind::thread;
        else if (!personal && t % 10 == 4)
            kind = ConversationKind::direct;
        // Personal threads share 97 conversations, so threads 0 and 291 both land in conv-0; a
        // team thread has a conversation to itself within its scope.
        const QString conversation = QStringLiteral("conv-%1").arg(personal ? t % 97 : t);
        // Long threads are straight chains (the deepest walks); shorter ones branch from any earlier message.
        const bool chain = sizes[t] == deepestChain;
        // Holds the ids of this thread's earlier messages, so a reply can only name a parent that
        // already exists and no cycle can form.
        std::vector<QString> serverIDs;
        for (int k = 0; k < sizes[t]; ++k, ++serial) {
            Message message;
            const QString remote = QStringLiteral("rec-%1").arg(serial);
            // A name-based UUID, so the same serial gets the same id on each run.
            message.id = QUuid::createUuidV5(QUuid(), remote);
            message.sender = QStringLiteral("Sender %1").arg(serial % 211);
            message.initials = QStringLiteral("S%1").arg(serial % 9);
            message.subject = QStringLiteral("Subject of thread %1").arg(t);
            message.body =
                QStringLiteral("Body of message %1 in thread %2, with a little text to search through.")
                    .arg(serial)
                    .arg(t);
            message.category = serial % 4 == 0 ? QString() : QStringLiteral("Label %1").arg(serial % 7);
            message.color = liveMessageColor;
            message.unread = serial % 3 == 0;
            message.scope = InboxScope(scope);
            message.kind = kind;
            message.conversation = QStringLiteral("Shared inbox");
            message.conversationID = conversation;
            message.senderAccountID = QStringLiteral("acct-%1").arg(serial % 53);
            message.remoteID = remote;
            message.serverMessageID = QStringLiteral("msg-%1").arg(serial);
            if (k > 0) {
                // For k = 3 a chain replies to message 2, while a shorter thread picks 0, 1 or 2.
                // The k > 0 guard also keeps the range valid, since k - 1 would be -1 for the
                // first message.
                const int parent = chain ? k - 1 : std::uniform_int_distribution<int>(0, k - 1)(random);
                message.replyTo = serverIDs[parent];
            }
            // Grows with the serial, so a reply is always later than its parent.
            message.sentAt = 1.7e9 + serial;
            serverIDs.push_back(*message.serverMessageID);
            messages.append(message);
        }
    }
    // A snapshot lists the newest first.
    std::shuffle(messages.begin(), messages.end(), random);
    return messages;
}

using Clock = std::chrono::steady_clock;

// Sorts its own copy, so the caller's round order survives. Needs at least one value; with 41
// rounds it returns index 20, the exact middle.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The second clock reading comes after the pass returns, so freeing the pass's local lists is part
// of its time.
template <typename Pass> double micros(Pass&& pass) {
    const auto start = Clock::now();
    pass();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Volatile, so the compiler must carry out the writes and cannot discard the results that feed
// them.
volatile qsizetype sink = 0;

void readListAndCounts(const Inbox& inbox) {
    const QList<Message> rows = inbox.visible();
    sink = sink + rows.size() + inbox.unreadCount() + inbox.totalUnreadCount() + inbox.directUnreadCount() +
           inbox.reviewCount();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<Message> messages = syntheticInbox();
    const int rounds = 41;
    const auto barePass = [&] {
        // Copies element by element because assigning a QList would only share its data. Reserving
        // first keeps regrowth out of the reference time.
        QList<Message> copy;
        copy.reserve(messages.size());
        for (const Message& message : messages)
            copy.append(message);
        sink = sink + copy.size();
    };

    std::printf("bench-inbox: %d messages, %d threads, chains up to %d deep, 3 scopes; median of %d rounds\n",
                int(messages.size()), threadCount, deepestChain, rounds);
    std::printf(
        "  (each round times the bare pass, then cold, then warm, so load on the machine hits all three;\n"
        "   ratios are the median of the per-round ratios)\n");
    for (const char* scope : {"personal", "team-north"}) {
        // A fresh inbox per scope, so the second scope inherits nothing from the first.
        Inbox inbox(true);
        inbox.catalogue().setAvailableScopes(
            {InboxScope::personal(), InboxScope("team-north"), InboxScope("team-south")});
        inbox.switchScope(InboxScope(QString::fromLatin1(scope)));
        std::vector<double> bare, cold, warm, coldRatio, warmRatio;
        for (int round = 0; round < rounds; ++round) {
            const double b = micros(barePass);
            // The write itself is timed too, so cold covers storing the messages as well as the
            // first read.
            const double c = micros([&] {
                inbox.setMessages(messages);
                readListAndCounts(inbox);
            });
            const double w = micros([&] { readListAndCounts(inbox); });
            bare.push_back(b);
            cold.push_back(c);
            warm.push_back(w);
            // Divides by the same round's bare time: 4,000 us over 1,000 us gives 4, and still 4
            // if load doubles both. The printed median ratio therefore need not equal the quotient
            // of the printed medians.
            coldRatio.push_back(c / b);
            warmRatio.push_back(w / b);
        }
        // Read outside the timed passes, just for the row count in the heading.
        const qsizetype rows = inbox.visible().size();
        std::printf("  scope %s (%lld rows)\n", scope, (long long)rows);
        std::printf("    %-32s %10.1f us   1.00x\n", "bare pass (copy every message)", median(bare));
        std::printf("    %-32s %10.1f us  %5.2fx\n", "cold (after a messages write)", median(cold),
                    median(coldRatio));
        std::printf("    %-32s %10.1f us  %5.2fx\n", "warm", median(warm), median(warmRatio));
    }
    // Printed for the reader to compare; the exit status is 0 whatever the ratios are.
    std::printf("  goal: cold <= 10x\n");
    return 0;
}
