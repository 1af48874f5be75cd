// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// One search keystroke over 100,000 messages (sender, subject, body, conversation tried in that order,
// the first match decides), with the full case folding the search uses against the per-character
// case-insensitive comparison it used before, measured in the same run. The corpus is mostly plain
// ASCII, with curly quotes, accents and emoji in a quarter of the bodies and a sharp s or a ligature
// in one in twenty. Printed: milliseconds per keystroke (median of 9 passes) and their ratio.

#include "SearchFolding.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Fields {
    QString sender, subject, body, conversation;
};

std::vector<Fields> corpus(int count) {
    std::mt19937 random(20261230);
    const QStringList words = {"launch",  "review", "coffee",  "design",   "notes",   "budget", "Friday",
                               "meeting", "draft",  "release", "customer", "pricing", "agent",  "inbox"};
    const QStringList decorated = {"you’d", "café", "naïve", "“ready”", "🚀", "—", "Zoë", "…"};
    const QStringList folded = {"Straße", "GROẞ", "ﬁnal", "ﬂow"};
    std::uniform_int_distribution<int> word(0, int(words.size()) - 1);
    std::uniform_int_distribution<int> decoration(0, int(decorated.size()) - 1);
    std::uniform_int_distribution<int> fold(0, int(folded.size()) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<Fields> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Fields f;
        f.sender = QStringLiteral("Sender %1").arg(i % 211);
        f.subject =
            QStringLiteral("%1 %2 for thread %3").arg(words[word(random)], words[word(random)]).arg(i);
        const int kind = percent(random);
        QString body;
        while (body.size() < 200) {
            body += words[word(random)];
            body += u' ';
            if (kind < 25 && percent(random) < 15)
                body += decorated[decoration(random)] + u' ';
            if (kind < 5 && percent(random) < 10)
                body += folded[fold(random)] + u' ';
        }
        f.body = body;
        f.conversation = QStringLiteral("Shared inbox");
        out.push_back(std::move(f));
    }
    return out;
}

template <typename Matches>
double medianMs(const std::vector<Fields>& messages, Matches matches, qsizetype& found) {
    std::vector<double> times;
    for (int r = 0; r < 9; ++r) {
        const auto start = std::chrono::steady_clock::now();
        qsizetype hits = 0;
        for (const Fields& f : messages)
            hits += matches(f) ? 1 : 0;
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        found = hits;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    const auto messages = corpus(100'000);
    const auto rules = SearchFolding::Rules::standard;

    // The table of characters that need a full fold is built on the first search.
    QElapsedTimer first;
    first.start();
    const bool warm = SearchFolding::contains(QStringLiteral("é"), SearchFolding::fold(u"É", rules), rules);
    std::printf("first search sets up its table: %.2f ms (%s)\n", double(first.nsecsElapsed()) / 1e6,
                warm ? "ok" : "wrong");

    std::printf("%-12s %12s %12s %8s %10s %10s\n", "keystroke", "before ms", "folded ms", "ratio",
                "hits before", "hits now");
    const QStringList keystrokes = {"S",      "ST",      "STR",    "STRA",  "STRAS",
                                    "STRASS", "STRASSE", "coffee", "YOU’D", "zzz"};
    std::vector<double> ratios;
    for (const QString& query : keystrokes) {
        qsizetype before = 0, now = 0;
        const double plain = medianMs(
            messages,
            [&](const Fields& f) {
                return f.sender.contains(query, Qt::CaseInsensitive) ||
                       f.subject.contains(query, Qt::CaseInsensitive) ||
                       f.body.contains(query, Qt::CaseInsensitive) ||
                       f.conversation.contains(query, Qt::CaseInsensitive);
            },
            before);
        // The inbox folds the query once per pass over the list.
        const QString q = SearchFolding::fold(query, rules);
        const double folding = medianMs(
            messages,
            [&](const Fields& f) {
                return SearchFolding::contains(f.sender, q, rules) ||
                       SearchFolding::contains(f.subject, q, rules) ||
                       SearchFolding::contains(f.body, q, rules) ||
                       SearchFolding::contains(f.conversation, q, rules);
            },
            now);
        ratios.push_back(folding / plain);
        std::printf("%-12s %12.2f %12.2f %7.2fx %10lld %10lld\n", qPrintable(query), plain, folding,
                    folding / plain, static_cast<long long>(before), static_cast<long long>(now));
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio, folded / before: %.2fx (100,000 messages)\n", ratios[ratios.size() / 2]);
    return 0;
}
