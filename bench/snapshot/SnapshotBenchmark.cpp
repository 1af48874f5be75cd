// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// A refresh decodes the whole inbox and converts it. Measured against simdjson merely parsing the
// same bytes, in the same run: (1) decode + LiveMessageCache.apply from an empty cache, with the
// parser's buffers in hand as they are after an earlier refresh, and once more as the first refresh of a
// run, which sets them up; (2) the
// same snapshot again, in a new buffer, with every record cached. What each pass allocates is freed
// outside the timing, as a refresh frees the previous snapshot only when the next one arrives.
//   bench-snapshot            10,000 messages: timings, their breakdown, floors and memory per stage
//   bench-snapshot --sweep    cost and memory from 100 to 100,000 messages, one line per size

#include "LiveMessageCache.h"
#include "LiveRecords.h"
#include "SyntheticSnapshot.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <optional>
#include <simdjson.h>
#include <vector>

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

// Heap in use, in bytes (small blocks and the large ones malloc maps on its own).
static double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// What a reader that builds each text must at least do beyond the parse: visit every string once.
template <class Visit> static void eachString(simdjson::dom::element e, Visit& visit) {
    switch (e.type()) {
    case simdjson::dom::element_type::STRING:
        visit(e.get_string().value_unsafe());
        break;
    case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array array = e.get_array().value_unsafe();
        for (simdjson::dom::element item : array)
            eachString(item, visit);
        break;
    }
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object object = e.get_object().value_unsafe();
        for (simdjson::dom::key_value_pair field : object)
            eachString(field.value, visit);
        break;
    }
    default:
        break;
    }
}

struct Timings {
    double reference = 0, cold = 0, first = 0, cached = 0;
};

// The reference parse and both refresh passes.
static Timings passes(const QByteArray& bytes, int repetitions, std::size_t& sink) {
    Timings t;
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes.constData(), std::size_t(bytes.size()));
    t.reference = measure(repetitions * 2 + 1, [&] {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) == simdjson::SUCCESS)
            sink += std::size_t(root.type() == simdjson::dom::element_type::OBJECT);
    });

    std::optional<LiveMessageCache> cache;
    std::optional<Result<LiveSnapshot>> snapshot;
    QList<Message> list;
    auto drop = [&] {
        snapshot.reset();
        list = {};
    };
    t.cold = measure(
        repetitions,
        [&] {
            snapshot.emplace(cache->decode(bytes));
            list = cache->apply(snapshot->value());
        },
        [&] { cache.emplace(); },
        [&] {
            drop();
            cache.reset();
        });

    // The first refresh of a run sets the parser's buffers up; later ones find them in hand.
    t.first = measure(
        repetitions,
        [&] {
            snapshot.emplace(cache->decode(bytes));
            list = cache->apply(snapshot->value());
        },
        [&] {
            cache.emplace();
            LiveSnapshot::releaseDecodeBuffers();
        },
        [&] {
            drop();
            cache.reset();
        });

    cache.emplace();
    list = cache->apply(cache->decode(bytes).value());
    // Each cached pass gets its own copy of the bytes, as each refresh reads a new buffer.
    QByteArray again;
    t.cached = measure(
        repetitions,
        [&] {
            snapshot.emplace(cache->decode(again));
            list = cache->apply(snapshot->value());
        },
        [&] {
            drop();
            again = QByteArray(bytes.constData(), bytes.size());
        },
        drop);
    sink += std::size_t(list.size());
    return t;
}

static int sweep() {
    std::printf(
        "# messages json_mb simdjson_parse_us cold_us cached_us cold_x cached_of_cold kept_mb kept_x_json "
        "first_us first_x buffers_mb\n");
    std::size_t sink = 0;
    for (const int count : {100, 1'000, 10'000, 100'000}) {
        const QByteArray bytes = syntheticSnapshot(count);
        const int repetitions = count >= 100'000 ? 3 : 11;
        const Timings t = passes(bytes, repetitions, sink);
        // What stays between refreshes: the cache, the message list the inbox holds and the memo,
        // which keeps the last snapshot's bytes (counted here although the benchmark owns them).
        LiveSnapshot::decode(bytes);
        const double buffers = double(LiveSnapshot::decodeBufferBytes());
        LiveSnapshot::releaseDecodeBuffers();
        malloc_trim(0);
        const double before = heapBytes();
        double kept = 0;
        {
            LiveMessageCache cache;
            QList<Message> list =
                cache.apply(cache.decode(QByteArray(bytes.constData(), bytes.size())).value());
            LiveSnapshot::releaseDecodeBuffers();
            malloc_trim(0);
            kept = heapBytes() - before;
            sink += std::size_t(list.size());
        }
        std::printf("%d %.2f %.0f %.0f %.0f %.2f %.2f %.1f %.2f %.0f %.2f %.1f\n", count, bytes.size() / 1e6,
                    t.reference, t.cold, t.cached, t.cold / t.reference, t.cached / t.cold, kept / 1e6,
                    kept / double(bytes.size()), t.first, t.first / t.reference, buffers / 1e6);
        std::fflush(stdout);
    }
    return sink == 0 ? 1 : 0;
}

int main(int argc, char** argv) {
    // An event loop on this thread, as on the snapshot connection's: the decoder then keeps its
    // buffers between refreshes (they would go once it idled, which it never does here).
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--sweep") == 0)
        return sweep();

    const QByteArray bytes = syntheticSnapshot(10'000);
    if (qEnvironmentVariableIsSet("TAVRIN_BENCH_WRITE")) {
        std::FILE* out = std::fopen(qgetenv("TAVRIN_BENCH_WRITE").constData(), "wb");
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out);
        std::fclose(out);
    }
    std::printf("snapshot: 10000 messages, %.1f MB; medians of thread CPU time\n", bytes.size() / 1e6);
    std::size_t sink = 0;
    const Timings t = passes(bytes, 11, sink);

    // The breakdown: each stage alone, with what it allocates freed outside the timing.
    std::optional<LiveMessageCache> cache;
    std::optional<Result<LiveSnapshot>> snapshot;
    QList<Message> list;
    const double decodeCold = measure(
        11, [&] { snapshot.emplace(cache->decode(bytes)); }, [&] { cache.emplace(); },
        [&] {
            snapshot.reset();
            cache.reset();
        });
    const LiveSnapshot decoded = LiveSnapshot::decode(bytes).value();
    const double applyCold = measure(
        11, [&] { list = cache->apply(decoded); }, [&] { cache.emplace(); },
        [&] {
            list = {};
            cache.reset();
        });
    cache.emplace();
    list = cache->apply(cache->decode(bytes).value());
    QByteArray again;
    const double decodeCached = measure(
        11, [&] { snapshot.emplace(cache->decode(again)); },
        [&] {
            snapshot.reset();
            again = QByteArray(bytes.constData(), bytes.size());
        },
        [&] { snapshot.reset(); });
    snapshot.emplace(cache->decode(QByteArray(bytes.constData(), bytes.size())));
    const double applyCached = measure(
        11, [&] { list = cache->apply(snapshot->value()); }, [&] { list = {}; });
    snapshot.reset();
    list = {};
    cache.reset();

    // Floors: the parse plus the least a reader must do with every string.
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes.constData(), std::size_t(bytes.size()));
    std::vector<char> buffer;
    const double copyFloor = measure(
        11,
        [&] {
            simdjson::dom::element root;
            if (parser.parse(padded).get(root) != simdjson::SUCCESS)
                return;
            auto copy = [&](std::string_view s) { buffer.insert(buffer.end(), s.begin(), s.end()); };
            eachString(root, copy);
        },
        [&] { buffer.clear(); });
    std::vector<QString> strings;
    const double qstringFloor = measure(
        11,
        [&] {
            simdjson::dom::element root;
            if (parser.parse(padded).get(root) != simdjson::SUCCESS)
                return;
            auto make = [&](std::string_view s) {
                strings.push_back(QString::fromUtf8(s.data(), qsizetype(s.size())));
            };
            eachString(root, make);
        },
        [&] { strings.clear(); }, [&] { strings = {}; });

    std::printf("  cold:   decode %.0f us, apply %.0f us\n", decodeCold, applyCold);
    std::printf("  cached: decode %.0f us, apply %.0f us\n", decodeCached, applyCached);
    std::printf("  floors: parse + one copy of every string %.0f us (%.2fx), parse + one QString per string "
                "%.0f us (%.2fx)\n",
                copyFloor, copyFloor / t.reference, qstringFloor, qstringFloor / t.reference);

    // Memory per stage, as heap in use beyond what was in use before the refresh. The parser's buffers
    // are set up beforehand and counted on their own: the heap counts them at their allocated size,
    // most of which is never touched.
    LiveSnapshot::releaseDecodeBuffers();
    malloc_trim(0);
    const double bare = heapBytes();
    LiveSnapshot::decode(bytes);
    malloc_trim(0);
    const double base = heapBytes();
    double afterDecode = 0, afterApply = 0, afterRefresh = 0;
    {
        LiveMessageCache memoryCache;
        QList<Message> held;
        {
            QByteArray output(bytes.constData(), bytes.size()); // the tool's output
            Result<LiveSnapshot> records = memoryCache.decode(output);
            afterDecode = heapBytes() - base;
            held = memoryCache.apply(records.value());
            afterApply = heapBytes() - base;
        }
        LiveSnapshot::releaseDecodeBuffers();
        malloc_trim(0);
        afterRefresh = heapBytes() - bare;
        sink += std::size_t(held.size());
    }
    const double json = double(bytes.size());
    std::printf(
        "memory (heap beyond the start, MB): output + records %.1f (%.2fx JSON); + cache and list %.1f "
        "(%.2fx); kept after the refresh (cache, list, last snapshot's bytes) %.1f (%.2fx); parser buffers "
        "while refreshes follow one another %.1f allocated\n",
        afterDecode / 1e6, afterDecode / json, afterApply / 1e6, afterApply / json, afterRefresh / 1e6,
        afterRefresh / json, (base - bare) / 1e6);

    std::printf("simdjson parse only        %9.0f us   (reference)\n", t.reference);
    std::printf("decode + apply, cold       %9.0f us   %.2fx reference (goal <= 3x, 5x at the very least)\n",
                t.cold, t.cold / t.reference);
    std::printf("  first refresh of a run (the parser's buffers set up) %9.0f us   %.2fx reference\n", t.first,
                t.first / t.reference);
    std::printf("decode + apply, all cached %9.0f us   %.2fx reference, %.2fx cold (goal <= 0.3x cold)\n",
                t.cached, t.cached / t.reference, t.cached / t.cold);
    return sink == 0 ? 1 : 0;
}
