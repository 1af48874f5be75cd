// Markup throughput: blocks + inline styling (and the rich text the reader gets) over a corpus of
// synthetic bodies, in MB of UTF-8 per second.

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
    return sink == 0 ? 1 : 0;
}
