// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Markup throughput: blocks + inline styling (and the rich text the reader gets) over a corpus of
// synthetic bodies, in MB of UTF-8 per second; then crafted text that aims at the inline parser's
// worst cases, at two sizes (both far beyond the processor's caches, which otherwise make the smaller
// one look cheap): linear work takes four times as long for four times the text.

#include "MessageMarkdown.h"
#include "SyntheticBodies.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main() {
    SyntheticBodies gen;
    std::vector<QString> bodies;
    qint64 bytes = 0;
    for (int i = 0; i < 5000; ++i) {
        bodies.push_back(gen.body());
        bytes += bodies.back().toUtf8().size();
    }

    auto pass = [&](bool withRichText) {
        const auto start = std::chrono::steady_clock::now();
        qsizetype sink = 0;
        for (const QString& body : bodies) {
            for (const auto& block : MessageMarkdown::blocks(body)) {
                if (block.kind == MessageMarkdown::Block::Kind::code)
                    continue;
                const StyledText styled = MessageMarkdown::inlineText(block.text);
                sink += withRichText ? styled.richText().size() : styled.runs.size();
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return std::make_pair(seconds, sink);
    };

    std::vector<double> plain, rich;
    qsizetype sink = 0;
    for (int r = 0; r < 7; ++r) {
        auto [s1, k1] = pass(false);
        auto [s2, k2] = pass(true);
        plain.push_back(s1);
        rich.push_back(s2);
        sink += k1 + k2;
    }
    std::sort(plain.begin(), plain.end());
    std::sort(rich.begin(), rich.end());
    std::printf("corpus: %zu bodies, %.2f MB\n", bodies.size(), bytes / 1e6);
    std::printf("blocks + inline              %7.1f MB/s\n", bytes / 1e6 / plain[plain.size() / 2]);
    std::printf("blocks + inline + rich text  %7.1f MB/s\n", bytes / 1e6 / rich[rich.size() / 2]);

    const double corpusRate = bytes / 1e6 / plain[plain.size() / 2];
    auto inlineSeconds = [&](const QString& text) {
        std::vector<double> times;
        for (int r = 0; r < 3; ++r) {
            const auto start = std::chrono::steady_clock::now();
            sink += MessageMarkdown::inlineText(text).runs.size();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return times[1];
    };
    const std::pair<const char*, QString> crafted[] = {
        {"![[]()", QStringLiteral("![[]()")},
        {"[", QStringLiteral("[")},
        {"![", QStringLiteral("![")},
        {"[](", QStringLiteral("[](")},
        {"*a", QStringLiteral("*a")},
        {"*a_", QStringLiteral("*a_")},
        {"**a*", QStringLiteral("**a*")},
        {"~a", QStringLiteral("~a")},
        {"`a``", QStringLiteral("`a``")},
        {"<a:", QStringLiteral("<a:")},
        {"[a](<", QStringLiteral("[a](<")},
        {"[a](b \"", QStringLiteral("[a](b \"")},
        {"&#", QStringLiteral("&#")},
    };
    std::printf("\ncrafted inline text: time at 960 KB / time at 240 KB (linear: 4), throughput at 240 KB\n");
    std::printf("against the corpus's blocks + inline (%.1f MB/s)\n", corpusRate);
    for (const auto& [name, unit] : crafted) {
        const QString small = unit.repeated(240'000 / unit.size());
        const QString large = unit.repeated(960'000 / unit.size());
        const double ts = inlineSeconds(small), tl = inlineSeconds(large);
        const double rate = small.toUtf8().size() / 1e6 / ts;
        std::printf("  %-10s %6.2f ms  %7.2f ms  growth %5.2f  %7.1f MB/s (%.2fx corpus)\n", name, ts * 1e3,
                    tl * 1e3, tl / ts, rate, rate / corpusRate);
    }
    return sink == 0 ? 1 : 0;
}
