// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Deterministic message bodies that look like what people send: paragraphs with some inline
// styling and links, lists, quotes, the odd heading and code block.

#include <QString>
#include <QStringList>
#include <cstdint>

// Builds Markdown text for benchmarks out of one 64-bit generator state. body() assembles blocks
// from sentence(), which takes its words from word(), and each random choice goes through below()
// to next(). Because all draws advance the same state, adding, removing or reordering one changes
// the text that follows it, so figures taken before and after such an edit cover different
// corpora.
class SyntheticBodies {
public:
    explicit SyntheticBodies(std::uint64_t seed = 0x7a17) : m_state(seed) {}

    // A linear congruential step; the unsigned product wraps modulo 2^64 by design. The shift
    // keeps the top 31 bits, because the low bits of such a generator repeat with short periods.
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(m_state >> 33);
    }
    // Gives 0 to n - 1, so below(14) ends at 13. n must be positive, as zero would divide by zero.
    int below(int n) { return int(next() % std::uint32_t(n)); }

    QString word() {
        static const char* words[] = {
            "launch", "plan",    "review", "the",      "a",        "team",     "draft",      "metrics",
            "we",     "should",  "ship",   "on",       "Friday",   "customer", "feedback",   "numbers",
            "look",   "good",    "can",    "you",      "check",    "design",   "onboarding", "flow",
            "é",      "naïve",   "über",   "🚀",        "deadline", "moved",    "to",         "next",
            "week",   "thanks",  "budget", "approved", "meeting",  "notes",    "follow-up",  "question",
            "about",  "pricing", "v2",     "API"};
        // The bound follows the array's size, so a new word needs no other edit, though it remaps
        // the draws.
        return QString::fromUtf8(words[below(int(sizeof words / sizeof *words))]);
    }

    QString sentence() {
        QString s;
        // 6 to 19 rounds; style 0 adds a second word to its round.
        const int n = 6 + below(14);
        for (int i = 0; i < n; ++i) {
            if (i)
                s += u' ';
            // Six of the 40 values add markup, so about 85% of the rounds stay plain words.
            const int style = below(40);
            const QString w = word();
            if (style == 0)
                s += QStringLiteral("**%1 %2**").arg(w, word());
            else if (style == 1)
                s += QStringLiteral("*%1*").arg(w);
            else if (style == 2)
                s += QStringLiteral("`%1()`").arg(w);
            else if (style == 3)
                s +=
                    QStringLiteral("[%1](https://tavrin.test/%2/%3)").arg(w).arg(below(1000)).arg(below(100));
            else if (style == 4)
                s += QStringLiteral("~~%1~~").arg(w);
            else if (style == 5)
                s += QStringLiteral("_%1_").arg(w);
            else
                s += w;
        }
        return s + (below(5) == 0 ? QStringLiteral("?") : QStringLiteral("."));
    }

    QString body() {
        QStringList parts;
        const int blocks = 1 + below(6);
        for (int b = 0; b < blocks; ++b) {
            // Kinds 0 to 3 come up once in twelve each; the other eight values make paragraphs.
            const int kind = below(12);
            if (kind == 0)
                parts << QStringLiteral("## ") + sentence();
            else if (kind == 1) {
                QStringList items;
                // Two to five items. The marker is drawn per item, so bullets and numbers can mix,
                // and a number follows the position: a third item gets "3. " even after two
                // bullets.
                for (int i = 0, n = 2 + below(4); i < n; ++i)
                    items << (below(2) ? QStringLiteral("- ") : QStringLiteral("%1. ").arg(i + 1)) +
                                 sentence();
                parts << items.join(u'\n');
            } else if (kind == 2)
                parts << QStringLiteral("> ") + sentence();
            else if (kind == 3)
                parts << QStringLiteral("```\nlet total = items.reduce(0, +)\nprint(total)\n```");
            else {
                QStringList lines;
                for (int i = 0, n = 1 + below(3); i < n; ++i)
                    lines << sentence() + u' ' + sentence();
                // A single newline keeps the lines in one paragraph.
                parts << lines.join(u'\n');
            }
        }
        // The blank line ends each block; without it a paragraph after a quote would be read as
        // part of the quote.
        return parts.join(QStringLiteral("\n\n"));
    }

private:
    std::uint64_t m_state;
};
