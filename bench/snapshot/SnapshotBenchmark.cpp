// A refresh decodes the whole inbox and converts it. Measured against simdjson merely parsing the
// same bytes, in the same run: (1) decode + LiveMessageCache.apply from an empty cache, (2) the
// same snapshot again with every record cached.

#include "LiveMessageCache.h"
#include "LiveRecords.h"
#include "SyntheticBodies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <simdjson.h>
#include <vector>

static QByteArray syntheticSnapshot(int count) {
    SyntheticBodies gen;
    static const char* slugs[] = {"needs-response", "updates-context", "feedback-ideas", "design-review",
                                  "qa-pass"};
    static const char* kinds[] = {"direct", "thread", "inbox"};
    static const char* senders[] = {"Mira Ostrova", "ana_lucia", "Bo Berg", "Tavrin Bot", "Émile Zola"};
    QJsonArray messages;
    for (int i = 0; i < count; ++i) {
        QJsonObject m{{"id", QStringLiteral("rec_%1_%2").arg(i).arg(gen.next(), 8, 16, QLatin1Char('0'))},
                      {"messageId", QStringLiteral("msg_%1").arg(i)},
                      {"scopeId", gen.below(3) ? "personal" : QStringLiteral("team-%1").arg(gen.below(4))},
                      {"conversationId", QStringLiteral("conv_%1").arg(i / 3)},
                      {"senderId", QString::number(100000 + gen.below(50))},
                      {"sender", senders[gen.below(5)]},
                      {"subject", gen.sentence()},
                      {"body", gen.body()},
                      {"categories", QJsonArray{slugs[gen.below(5)]}},
                      {"kind", kinds[gen.below(3)]},
                      {"createdAt", 1712345678000.0 + i * 1000.5},
                      {"unread", gen.below(4) == 0},
                      {"focused", gen.below(10) == 0},
                      {"focusIndex", i},
                      {"conversationTitle", "Launch"}};
        if (i % 3)
            m.insert("replyTo", QStringLiteral("msg_%1").arg(i - 1));
        if (i % 50 == 7) {
            QByteArray html = "<!doctype html><html><body><h1>Chart</h1><svg width='400' height='200'>";
            for (int k = 0; k < 120; ++k)
                html += "<rect x='" + QByteArray::number(k * 3) + "' y='10' width='2' height='" +
                        QByteArray::number(gen.below(180)) + "'/>";
            html += "</svg></body></html>";
            m.insert("files", QJsonArray{QJsonObject{{"name", "chart.html"},
                                                     {"type", "text/html"},
                                                     {"data", QString::fromLatin1(html.toBase64())}}});
        }
        messages.append(m);
    }
    const QJsonObject snapshot{
        {"version", 1},
        {"account", QJsonObject{{"id", "100001"}, {"provider", "x"}, {"origin", "https://tavrin.test"}}},
        {"scopes", QJsonArray{QJsonObject{{"id", "personal"},
                                          {"name", "Personal inbox"},
                                          {"colors", QJsonObject{{"Needs response", "#ff8800"}}}}}},
        {"messages", messages},
        {"fetchedAt", 1712345679.25}};
    return QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
}

// CPU time of this thread: steadier than wall time on a busy machine, and it counts page faults.
static double cpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Median of repeated runs, in microseconds; `before` and `after` run outside the timing.
static double measure(int repetitions, const std::function<void()>& body,
                      const std::function<void()>& before = {}, const std::function<void()>& after = {}) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        if (before)
            before();
        const double start = cpuMicroseconds();
        body();
        times.push_back(cpuMicroseconds() - start);
        if (after)
            after();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int main() {
    const QByteArray bytes = syntheticSnapshot(10'000);
    if (qEnvironmentVariableIsSet("TAVRIN_BENCH_WRITE")) {
        std::FILE* out = std::fopen(qgetenv("TAVRIN_BENCH_WRITE").constData(), "wb");
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out);
        std::fclose(out);
    }
    std::printf("snapshot: 10000 messages, %.1f MB; medians of thread CPU time\n", bytes.size() / 1e6);

    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes.constData(), std::size_t(bytes.size()));
    std::size_t sink = 0;
    const double reference = measure(21, [&] {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) == simdjson::SUCCESS)
            sink += std::size_t(root.type() == simdjson::dom::element_type::OBJECT);
    });

    // A first refresh into an empty cache; tearing the cache down afterwards is not timed.
    std::optional<LiveMessageCache> fresh;
    const double cold = measure(
        11,
        [&] {
            const auto snapshot = fresh->decode(bytes);
            sink += std::size_t(fresh->apply(snapshot.value()).size());
        },
        [&] { fresh.emplace(); }, [&] { fresh.reset(); });

    LiveMessageCache warmCache;
    warmCache.apply(warmCache.decode(bytes).value());
    const double warm = measure(11, [&] {
        const auto snapshot = warmCache.decode(bytes);
        sink += std::size_t(warmCache.apply(snapshot.value()).size());
    });

    const double decodeOnly =
        measure(11, [&] { sink += std::size_t(LiveSnapshot::decode(bytes).value().messages.size()); });
    const LiveSnapshot decoded = LiveSnapshot::decode(bytes).value();
    const double applyCold = measure(
        11, [&] { sink += std::size_t(fresh->apply(decoded).size()); }, [&] { fresh.emplace(); },
        [&] { fresh.reset(); });
    const double applyWarm = measure(11, [&] { sink += std::size_t(warmCache.apply(decoded).size()); });
    std::printf("  of which: decode %.0f us, apply cold %.0f us, apply cached %.0f us\n", decodeOnly,
                applyCold, applyWarm);

    std::printf("simdjson parse only        %9.0f us   (reference)\n", reference);
    std::printf("decode + apply, cold       %9.0f us   %.2fx reference (goal <= 3x)\n", cold,
                cold / reference);
    std::printf("decode + apply, all cached %9.0f us   %.2fx reference, %.2fx cold (goal <= 0.5x cold)\n",
                warm, warm / reference, warm / cold);
    return sink == 0 ? 1 : 0;
}
