// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The snapshot is the one large document (the whole inbox, on every refresh), so it goes through
// simdjson's validating DOM parser; the record rules are the same templates the general reader uses.

#include "LiveRecords.h"
#include "WireDecoding.h"

#include <cstring>
#include <simdjson.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <QAbstractEventDispatcher>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using W = WireDecoding;

// UTF-8 to UTF-16 for strings the parser has already validated: ASCII sixteen bytes at a time, the
// rest decoded directly. Far faster than the general converter, which re-validates every byte.
// Writes at most one unit per byte and returns how many it wrote.
static qsizetype convertValidUtf8(std::string_view text, char16_t* begin) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    char16_t* d = begin;
    while (p < end) {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(chunk))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(chunk, zero));
            p += 16;
            d += 16;
        }
        // Identifiers are mostly shorter than sixteen bytes: eight at a time too.
        if (end - p >= 8) {
            const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            if (!_mm_movemask_epi8(chunk)) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(chunk, zero));
                p += 8;
                d += 8;
                continue;
            }
        }
        if (p >= end)
            break;
#endif
        const unsigned c = *p;
        const std::ptrdiff_t left = end - p;
        if (c < 0x80) {
            *d++ = char16_t(c);
            p += 1;
        } else if (c >= 0xC2 && c < 0xE0 && left >= 2) {
            *d++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c < 0xF0 && left >= 3) {
            *d++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (c >= 0xF0 && c < 0xF5 && left >= 4) {
            const char32_t cp =
                ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *d++ = QChar::highSurrogate(cp);
            *d++ = QChar::lowSurrogate(cp);
            p += 4;
        } else {
            // Not reachable with validated input; stay safe anyway.
            *d++ = char16_t(0xFFFD);
            p += 1;
        }
    }
    return d - begin;
}

static QString fromValidUtf8(std::string_view text) {
    QString out(qsizetype(text.size()), Qt::Uninitialized);
    const qsizetype written = convertValidUtf8(text, reinterpret_cast<char16_t*>(out.data()));
    out.truncate(written);
    if (written < qsizetype(text.size()) * 3 / 4)
        out.squeeze();
    return out;
}

// Texts that recur from record to record (scopes, senders, kinds, labels and lists of them): one
// shared value for each distinct one, found by its bytes. Forgets everything once it holds `limit`
// values, so a stream of distinct ones cannot make it grow without end.
template <class T> class Repeated {
public:
    template <class Make> const T& get(std::string_view bytes, Make make) {
        if (m_slots.empty())
            m_slots.assign(2 * limit, empty);
        const std::size_t hash = std::hash<std::string_view>()(bytes);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash & mask;
        for (; m_slots[at] != empty; at = (at + 1) & mask) {
            const Entry& entry = m_entries[m_slots[at]];
            if (entry.hash == hash &&
                W::sameText(std::string_view(entry.key.constData(), std::size_t(entry.key.size())), bytes))
                return entry.value;
        }
        if (m_entries.size() >= limit) {
            m_slots.assign(m_slots.size(), empty);
            m_entries.clear();
            at = hash & mask;
        }
        m_slots[at] = std::uint32_t(m_entries.size());
        m_entries.push_back(Entry{hash, QByteArray(bytes.data(), qsizetype(bytes.size())), make()});
        return m_entries.back().value;
    }

private:
    static constexpr std::size_t limit = 4096; // half the slots, which are a power of two
    static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();
    struct Entry {
        std::size_t hash = 0;
        QByteArray key;
        T value;
    };
    std::vector<std::uint32_t> m_slots;
    std::vector<Entry> m_entries;
};

struct SimdJson {
    using Value = simdjson::dom::element;

    static W::Kind kind(const Value& v) {
        switch (v.type()) {
        case simdjson::dom::element_type::NULL_VALUE:
            return W::Kind::Null;
        case simdjson::dom::element_type::BOOL:
            return W::Kind::Boolean;
        case simdjson::dom::element_type::INT64:
            return W::Kind::Integer;
        // Only integers above the signed range arrive as unsigned.
        case simdjson::dom::element_type::UINT64:
            return W::Kind::Number;
        case simdjson::dom::element_type::DOUBLE:
            return W::Kind::Number;
        case simdjson::dom::element_type::STRING:
            return W::Kind::String;
        case simdjson::dom::element_type::ARRAY:
            return W::Kind::Array;
        case simdjson::dom::element_type::OBJECT:
            return W::Kind::Object;
        }
        return W::Kind::Null;
    }
    // Short texts that recur from message to message share one string instead of one each.
    static QString repeatedString(const Value& v) {
        const std::string_view text = v.get_string().value_unsafe();
        if (text.size() > 64)
            return fromValidUtf8(text);
        thread_local Repeated<QString> shared;
        return shared.get(text, [&] { return fromValidUtf8(text); });
    }
    // The same for whole lists of them, keyed by their texts, each prefixed with its length.
    static QList<QString> repeatedStrings(const Value& v) {
        const simdjson::dom::array array = v.get_array().value_unsafe();
        thread_local std::string key;
        key.clear();
        for (simdjson::dom::element item : array) {
            const std::string_view text = item.get_string().value_unsafe();
            if (text.size() > 64 || key.size() > 256)
                return strings(array);
            const auto length = char(text.size());
            key.push_back(length);
            key.append(text);
        }
        thread_local Repeated<QList<QString>> shared;
        return shared.get(key, [&] { return strings(array); });
    }
    static QList<QString> strings(const simdjson::dom::array& array) {
        QList<QString> out;
        out.reserve(qsizetype(array.size()));
        for (simdjson::dom::element item : array)
            out.append(repeatedString(item));
        return out;
    }
    // A record's own texts in one allocation: each is a QString over its part of one shared block,
    // ended by a 0 like any other, so that a record costs one allocation for all of them instead of
    // one each. Qt counts the block's users; it goes with the last of them.
    static void texts(const std::string_view* utf8, QString* const* out, std::size_t count) {
        qsizetype bytes = 0;
        for (std::size_t i = 0; i < count; ++i)
            bytes += qsizetype(utf8[i].size()) + 1;
        if (bytes == qsizetype(count)) {
            for (std::size_t i = 0; i < count; ++i)
                *out[i] = QString(qsizetype(0), Qt::Uninitialized);
            return;
        }
        // Sized by the bytes, which is exact for ASCII; a block that came out much smaller (mostly
        // characters beyond ASCII) is moved into one of its own size.
        auto [header, data] = QTypedArrayData<char16_t>::allocate(bytes);
        if (!header)
            qBadAlloc();
        std::array<qsizetype, 8> lengths{};
        Q_ASSERT(count <= lengths.size());
        char16_t* at = data;
        for (std::size_t i = 0; i < count; ++i) {
            lengths[i] = convertValidUtf8(utf8[i], at);
            at[lengths[i]] = u'\0';
            at += lengths[i] + 1;
        }
        const qsizetype units = at - data;
        if (units < bytes * 3 / 4) {
            auto [exact, exactData] = QTypedArrayData<char16_t>::allocate(units);
            if (!exact)
                qBadAlloc();
            std::memcpy(exactData, data, std::size_t(units) * sizeof(char16_t));
            QTypedArrayData<char16_t>::deallocate(header);
            header = exact;
            data = exactData;
        }
        at = data;
        for (std::size_t i = 0; i < count; ++i) {
            if (lengths[i] == 0) {
                *out[i] = QString(qsizetype(0), Qt::Uninitialized);
            } else {
                header->ref();
                *out[i] = QString(QString::DataPointer(header, at, lengths[i]));
            }
            at += lengths[i] + 1;
        }
        // Each text holds the block now; the allocation's own hold goes.
        if (!header->deref())
            QTypedArrayData<char16_t>::deallocate(header);
    }
    static QString string(const Value& v) { return fromValidUtf8(v.get_string().value_unsafe()); }
    static std::string_view utf8(const Value& v) { return v.get_string().value_unsafe(); }
    static bool boolean(const Value& v) { return v.get_bool().value_unsafe(); }
    static qint64 integer(const Value& v) { return v.get_int64().value_unsafe(); }
    static double number(const Value& v) {
        switch (v.type()) {
        case simdjson::dom::element_type::INT64:
            return double(v.get_int64().value_unsafe());
        case simdjson::dom::element_type::UINT64:
            return double(v.get_uint64().value_unsafe());
        default:
            return v.get_double().value_unsafe();
        }
    }
    static qsizetype size(const Value& v) {
        const simdjson::dom::array array = v.get_array().value_unsafe();
        return qsizetype(array.size());
    }
    template <class F> static void forEachElement(const Value& v, F f) {
        // Held in a local: the result wrapper the accessor returns dies at the end of the expression.
        const simdjson::dom::array array = v.get_array().value_unsafe();
        for (simdjson::dom::element item : array)
            f(item);
    }
    template <class F> static void forEachField(const Value& v, F f) {
        const simdjson::dom::object object = v.get_object().value_unsafe();
        for (simdjson::dom::key_value_pair field : object)
            f(field.key, field.value);
    }
};

namespace {

// Where one element of the message list sits in the document's bytes, and the raw bytes of its "id"
// text (between the quotes, as written) when the scan saw one.
struct MessageSpan {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t idBegin = 0;
    std::uint32_t idEnd = 0;
};

// Finds the elements of the snapshot's message list by following only strings and brackets. It checks
// nothing else: what it finds is used only to compare bytes with a document that was decoded in full,
// and the document built from the result is validated again by the parser (LiveSnapshotMemo).
class MessageListScan {
public:
    // False unless the document is one object with exactly one top-level key spelled "messages" (and no
    // escapes in any top-level key, so that no other key can mean the same) whose value is a list.
    // `known.at` is asked first at each element: when it recognises the bytes there as a message it
    // has seen whole, it fills in the span and the scan steps over them instead of reading them.
    // Otherwise the element is scanned and `known.scanned` is told where it was found.
    struct Known {
        std::function<bool(std::size_t position, MessageSpan& span)> at;
        std::function<void(const MessageSpan& span)> scanned;
    };
    static bool run(std::string_view document, std::vector<MessageSpan>& spans, const Known& known) {
        spans.clear();
        if (document.size() >= std::numeric_limits<std::uint32_t>::max())
            return false;
        MessageListScan scan(document, known);
        return scan.object(spans);
    }

private:
    MessageListScan(std::string_view document, const Known& known)
        : d(document.data()), n(document.size()), known(known) {}

    const char* d;
    std::size_t n;
    const Known& known;
    std::size_t i = 0;

    bool blanks() {
        while (i < n && (d[i] == ' ' || d[i] == '\t' || d[i] == '\n' || d[i] == '\r'))
            ++i;
        return i < n;
    }

    // At an opening quote; ends after the closing one.
    bool string(bool& escaped) {
        ++i;
        for (;;) {
#ifdef __SSE2__
            const __m128i quote = _mm_set1_epi8('"');
            const __m128i backslash = _mm_set1_epi8('\\');
            while (n - i >= 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
                const int hits = _mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)));
                if (hits) {
                    i += std::size_t(__builtin_ctz(unsigned(hits)));
                    break;
                }
                i += 16;
            }
#endif
            if (i >= n)
                return false;
            if (d[i] == '"') {
                ++i;
                return true;
            }
            if (d[i] == '\\') {
                escaped = true;
                i += 2;
                if (i > n)
                    return false;
                continue;
            }
            ++i;
        }
    }

    bool value() {
        bool escaped = false;
        const char c = d[i];
        if (c == '"')
            return string(escaped);
        if (c == '{' || c == '[') {
            std::size_t depth = 0;
            while (i < n) {
                const char x = d[i];
                if (x == '"') {
                    if (!string(escaped))
                        return false;
                    continue;
                }
                if (x == '{' || x == '[') {
                    ++depth;
                } else if (x == '}' || x == ']') {
                    ++i;
                    if (--depth == 0)
                        return true;
                    continue;
                }
                ++i;
            }
            return false;
        }
        while (i < n && d[i] != ',' && d[i] != '}' && d[i] != ']' && d[i] != ' ' && d[i] != '\t' &&
               d[i] != '\n' && d[i] != '\r')
            ++i;
        return true;
    }

    // At a key's opening quote: reads the key and the colon after it, up to the value. `key` gets
    // the key's raw bytes and `escaped` whether they hold an escape.
    bool key(std::string_view& text, bool& escaped) {
        if (d[i] != '"')
            return false;
        const std::size_t begin = i + 1;
        if (!string(escaped))
            return false;
        text = std::string_view(d + begin, i - 1 - begin);
        if (!blanks() || d[i] != ':')
            return false;
        ++i;
        return blanks();
    }

    // After a member or an element: another one follows, the container ends with `close` (consumed),
    // or the text is not what the scan follows.
    enum class Next { another, closed, unknown };
    Next next(char close) {
        if (!blanks())
            return Next::unknown;
        if (d[i] == ',') {
            ++i;
            return blanks() ? Next::another : Next::unknown;
        }
        if (d[i] != close)
            return Next::unknown;
        ++i;
        return Next::closed;
    }

    // At the start of a container: true when it is empty (the closing character consumed).
    bool opensEmpty(char close, bool& ok) {
        ++i;
        ok = blanks();
        if (ok && d[i] == close) {
            ++i;
            return true;
        }
        return false;
    }

    bool message(MessageSpan& span) {
        span.begin = std::uint32_t(i);
        if (d[i] != '{') {
            if (!value())
                return false;
            span.end = std::uint32_t(i);
            return true;
        }
        bool ok = false;
        if (opensEmpty('}', ok) || !ok) {
            span.end = std::uint32_t(i);
            return ok;
        }
        for (;;) {
            std::string_view name;
            bool escaped = false;
            if (!key(name, escaped))
                return false;
            if (!escaped && name == "id" && d[i] == '"') {
                const std::size_t idBegin = i + 1;
                if (!string(escaped))
                    return false;
                span.idBegin = std::uint32_t(idBegin);
                span.idEnd = std::uint32_t(i - 1);
            } else if (!value()) {
                return false;
            }
            const Next after = next('}');
            if (after == Next::another)
                continue;
            span.end = std::uint32_t(i);
            return after == Next::closed;
        }
    }

    bool list(std::vector<MessageSpan>& spans) {
        bool ok = false;
        if (opensEmpty(']', ok) || !ok)
            return ok;
        for (;;) {
            MessageSpan span;
            if (known.at(i, span)) {
                i = span.end;
            } else {
                if (!message(span))
                    return false;
                known.scanned(span);
            }
            spans.push_back(span);
            const Next after = next(']');
            if (after != Next::another)
                return after == Next::closed;
        }
    }

    bool object(std::vector<MessageSpan>& spans) {
        if (!blanks() || d[i] != '{')
            return false;
        bool ok = false;
        if (opensEmpty('}', ok) || !ok)
            return false;
        bool found = false;
        for (;;) {
            std::string_view name;
            bool escaped = false;
            if (!key(name, escaped) || escaped)
                return false;
            if (name == "messages") {
                if (found || d[i] != '[' || !list(spans))
                    return false;
                found = true;
            } else if (!value()) {
                return false;
            }
            const Next after = next('}');
            if (after != Next::another)
                return after == Next::closed && found;
        }
    }
};

// The same layout as MessageListScan finds, read from the parser's index of structural characters
// once a whole document has been parsed: with nothing to compare against, this spares a second pass
// over every byte. The parser has validated the document, so only the top-level conditions are checked.
class StructuralLayout {
public:
    static bool run(std::string_view document, const simdjson::dom::parser& parser,
                    std::vector<MessageSpan>& spans) {
        spans.clear();
        if (!parser.implementation || document.size() >= std::numeric_limits<std::uint32_t>::max())
            return false;
        StructuralLayout layout(document, parser.implementation->structural_indexes.get(),
                                parser.implementation->n_structural_indexes);
        return layout.object(spans);
    }

private:
    StructuralLayout(std::string_view document, const std::uint32_t* indexes, std::size_t count)
        : d(document.data()), n(document.size()), at(indexes), count(count) {}

    const char* d;
    std::size_t n;
    const std::uint32_t* at;
    std::size_t count;
    std::size_t k = 0;

    char c() const { return d[at[k]]; }
    bool more() const { return k < count && at[k] < n; }

    // The closing quote of the string that opens at structural `k`, found back from the next one.
    std::size_t closingQuote() const {
        std::size_t q = k + 1 < count ? at[k + 1] : n;
        while (q > at[k] + 1 && d[q - 1] != '"')
            --q;
        return q - 1;
    }

    // At a key: its raw text and whether it holds an escape; steps to its value.
    bool key(std::string_view& text, bool& escaped) {
        if (!more() || c() != '"' || k + 2 >= count)
            return false;
        const std::size_t begin = at[k] + 1;
        text = std::string_view(d + begin, closingQuote() - begin);
        escaped = text.find('\\') != std::string_view::npos;
        k += 2;
        return more();
    }

    bool skipValue() {
        if (c() != '{' && c() != '[') {
            ++k;
            return more();
        }
        std::size_t depth = 0;
        while (more()) {
            const char x = c();
            ++k;
            if (x == '{' || x == '[')
                ++depth;
            else if ((x == '}' || x == ']') && --depth == 0)
                return more();
        }
        return false;
    }

    bool message(MessageSpan& span) {
        span.begin = at[k];
        if (c() != '{')
            return false;
        ++k;
        if (!more())
            return false;
        if (c() == '}') {
            span.end = at[k++] + 1;
            return more();
        }
        for (;;) {
            // The document is long past the caches by now; the bytes of the keys ahead are asked
            // for early, or each of them would be waited for in turn.
            if (k + 64 < count)
                __builtin_prefetch(d + at[k + 64]);
            // A key is "id" exactly when its raw text is: no other spelling of it lacks a backslash,
            // and the first quote after the opening one ends it. These reads stay inside the key.
            if (!more() || c() != '"' || k + 2 >= count)
                return false;
            const char* name = d + at[k] + 1;
            const bool id = name[0] == 'i' && name[1] == 'd' && name[2] == '"';
            k += 2;
            if (!more())
                return false;
            if (id && c() == '"') {
                span.idBegin = at[k] + 1;
                span.idEnd = std::uint32_t(closingQuote());
                ++k;
            } else if (!skipValue()) {
                return false;
            }
            if (!more())
                return false;
            if (c() == ',') {
                ++k;
                continue;
            }
            if (c() != '}')
                return false;
            span.end = at[k++] + 1;
            return more();
        }
    }

    bool list(std::vector<MessageSpan>& spans) {
        ++k;
        if (!more())
            return false;
        if (c() == ']') {
            ++k;
            return more();
        }
        for (;;) {
            MessageSpan span;
            if (!message(span))
                return false;
            spans.push_back(span);
            if (c() == ',') {
                ++k;
                if (!more())
                    return false;
                continue;
            }
            if (c() != ']')
                return false;
            ++k;
            return more();
        }
    }

    bool object(std::vector<MessageSpan>& spans) {
        if (count == 0 || c() != '{')
            return false;
        ++k;
        if (!more() || c() == '}')
            return false;
        bool found = false;
        for (;;) {
            std::string_view name;
            bool escaped = false;
            if (!key(name, escaped) || escaped)
                return false;
            if (name == "messages") {
                if (found || c() != '[' || !list(spans))
                    return false;
                found = true;
            } else if (!skipValue()) {
                return false;
            }
            if (c() == ',') {
                ++k;
                continue;
            }
            // The root's closing brace is the last structural character.
            return c() == '}' && found;
        }
    }
};

// The parser and the padded copy of its input, one pair per thread, shared by every decode there.
// A large inbox needs large buffers, and setting them up again costs a page fault for every 4 KB of
// them; so they are kept while refreshes follow one another, and given back once the thread has
// decoded nothing for a while (at once on a thread without an event loop). Small ones always stay.
constexpr std::size_t keptBufferBytes = std::size_t(1) << 20;

struct ParserBuffers {
    simdjson::dom::parser parser;
    std::vector<char> padded;
    quint64 uses = 0;

    std::size_t bytes() const { return parser.capacity() + padded.capacity(); }
    bool large() const { return parser.capacity() > keptBufferBytes || padded.capacity() > keptBufferBytes; }
    void release() {
        if (parser.capacity() > keptBufferBytes)
            parser = simdjson::dom::parser();
        if (padded.capacity() > keptBufferBytes)
            std::vector<char>().swap(padded);
    }
};

ParserBuffers& threadBuffers() {
    thread_local ParserBuffers buffers;
    return buffers;
}

std::atomic<int> keepBuffersMilliseconds{3000};

void afterDecode(ParserBuffers& buffers) {
    const quint64 use = ++buffers.uses;
    if (!buffers.large())
        return;
    const int keep = keepBuffersMilliseconds.load();
    if (keep <= 0 || !QAbstractEventDispatcher::instance()) {
        buffers.release();
        return;
    }
    // Runs on this thread, so it sees this thread's buffers; any decode since then keeps them longer.
    QTimer::singleShot(keep, [use] {
        ParserBuffers& later = threadBuffers();
        if (later.uses == use)
            later.release();
    });
}

void makePadded(std::vector<char>& padded, std::size_t size) {
    if (padded.size() < size + simdjson::SIMDJSON_PADDING)
        padded.resize(size + simdjson::SIMDJSON_PADDING);
}

// Copies `size` bytes and tells whether one of them was a NUL: the parser's copy of the document
// is made anyway, and looking for the byte on the way spares a pass of its own over the input.
bool copyFindingNul(char* out, const char* in, std::size_t size) {
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    __m128i seen = _mm_setzero_si128();
    for (; size - i >= 64; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 48), d);
        const __m128i low = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
        seen = _mm_or_si128(seen, _mm_cmpeq_epi8(low, zero));
    }
    bool found = _mm_movemask_epi8(seen) != 0;
#else
    bool found = false;
#endif
    if (i < size) {
        std::memcpy(out + i, in + i, size - i);
        found = found || std::memchr(in + i, 0, size - i) != nullptr;
    }
    return found;
}

template <class Memo>
Result<LiveSnapshot> decodeParsed(simdjson::dom::parser& parser, const char* padded, std::size_t size,
                                  Memo* memo, bool& refused) {
    W::Context ctx{QStringLiteral("the snapshot"), {}};
    simdjson::dom::element root;
    refused = bool(parser.parse(padded, size, false).get(root));
    if (refused)
        return Failure::tavrin(QString());
    LiveSnapshot snapshot = W::decodeSnapshot<SimdJson, Memo>(ctx, root, memo);
    if (ctx.failed())
        return Failure::tavrin(ctx.error);
    return snapshot;
}

} // namespace

// The last snapshot decoded in full or in part, kept to recognise unchanged messages: its bytes
// (shared with the caller's buffer, not copied), where each message sits in them and the records
// decoded from them. A message whose bytes are the same again is not parsed or decoded: the document
// handed to the parser holds a placeholder in its place, and the earlier record takes that place.
class LiveSnapshotMemo {
public:
    Result<LiveSnapshot> decode(const QByteArray& json);

    // For the decoder: the record for a position of the message list, when its bytes were unchanged.
    const LiveMessage* reuse(qsizetype index) const {
        // Nothing is reused when the scan did not find the list (m_reuse is then empty).
        if (std::size_t(index) >= m_reuse.size() || m_reuse[std::size_t(index)] == none)
            return nullptr;
        return &m_messages[m_reuse[std::size_t(index)]];
    }
    void decoded(qsizetype, const LiveMessage&) {}

private:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    std::string_view idOf(const MessageSpan& span) const {
        return std::string_view(m_bytes.constData() + span.idBegin, span.idEnd - span.idBegin);
    }
    std::uint32_t previousWithId(std::string_view id);
    void forget() {
        m_bytes.clear();
        m_spans.clear();
        m_messages.clear();
        m_table.clear();
    }

    // The last document decoded successfully.
    QByteArray m_bytes;
    std::vector<MessageSpan> m_spans;
    QList<LiveMessage> m_messages;
    // Open-addressed positions of m_spans by raw id, built only when the order changed.
    std::vector<std::uint32_t> m_table;

    // This decode.
    std::vector<MessageSpan> m_next;
    std::vector<std::uint32_t> m_reuse;
};

std::uint32_t LiveSnapshotMemo::previousWithId(std::string_view id) {
    const auto hash = [](std::string_view text) { return std::hash<std::string_view>()(text); };
    if (m_table.empty()) {
        std::size_t size = 16;
        while (size < m_spans.size() * 2)
            size *= 2;
        m_table.assign(size, none);
        for (std::uint32_t k = 0; k < m_spans.size(); ++k) {
            if (m_spans[k].idEnd == 0)
                continue;
            std::size_t slot = hash(idOf(m_spans[k])) & (size - 1);
            while (m_table[slot] != none)
                slot = (slot + 1) & (size - 1);
            m_table[slot] = k;
        }
    }
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = hash(id) & mask; m_table[slot] != none; slot = (slot + 1) & mask) {
        if (idOf(m_spans[m_table[slot]]) == id)
            return m_table[slot];
    }
    return none;
}

Result<LiveSnapshot> LiveSnapshotMemo::decode(const QByteArray& json) {
    const std::string_view document(json.constData(), std::size_t(json.size()));
    ParserBuffers& buffers = threadBuffers();
    std::vector<char>& padded = buffers.padded;

    // Which messages are byte for byte those of the last document. Messages usually keep their order,
    // so the one after the last match is tried first, right where the scan stands: when its bytes are
    // there, they are that message whole and need no reading. Anything else is scanned and then looked
    // up by its id.
    m_reuse.clear();
    std::size_t unchanged = 0;
    std::uint32_t cursor = 0;
    const auto same = [&](const MessageSpan& before, std::size_t position) {
        const std::size_t length = before.end - before.begin;
        return document.size() - position >= length &&
               std::memcmp(m_bytes.constData() + before.begin, document.data() + position, length) == 0;
    };
    MessageListScan::Known known;
    known.at = [&](std::size_t position, MessageSpan& span) {
        m_reuse.push_back(none);
        if (cursor >= m_spans.size() || !same(m_spans[cursor], position))
            return false;
        const MessageSpan& before = m_spans[cursor];
        const std::uint32_t shift = std::uint32_t(position) - before.begin;
        span = MessageSpan{before.begin + shift, before.end + shift, before.idBegin + shift,
                           before.idEnd + shift};
        m_reuse.back() = cursor++;
        ++unchanged;
        return true;
    };
    known.scanned = [&](const MessageSpan& span) {
        if (m_spans.empty() || span.idEnd == 0)
            return;
        const std::uint32_t from = previousWithId(document.substr(span.idBegin, span.idEnd - span.idBegin));
        if (from == none)
            return;
        cursor = from + 1;
        if (m_spans[from].end - m_spans[from].begin == span.end - span.begin &&
            same(m_spans[from], span.begin)) {
            m_reuse.back() = from;
            ++unchanged;
        }
    };
    // With no earlier document there is nothing to recognise: the layout is then read from the parse.
    const bool fresh = m_spans.empty();
    bool laidOut = !fresh && MessageListScan::run(document, m_next, known);
    if (!laidOut) {
        m_reuse.clear();
        unchanged = 0;
    }

    // The document the parser sees: the bytes as they are, or with a 0 in place of each unchanged
    // message. Replacing a complete value by another one keeps the document valid or invalid alike.
    // A document with a NUL byte is refused whatever it holds (see LiveSnapshot::decode), and the
    // last good document stays. The bytes left out of the copy are those of unchanged messages,
    // which were part of a document that had none.
    bool nul = false;
    std::size_t size = document.size();
    // (data_ptr() only reads here; Qt offers no const form of it.)
    const bool owned = const_cast<QByteArray&>(json).data_ptr().d_ptr() != nullptr;
    // The tool's output is read into a buffer that keeps room after its end: a document read whole
    // is parsed where it is, since the parser only needs those bytes to be there, whatever they hold.
    // Only the room after the end counts: a buffer's capacity also takes in any room before its start.
    const bool inPlace = unchanged == 0 && owned &&
                         std::size_t(const_cast<QByteArray&>(json).data_ptr().freeSpaceAtEnd()) >=
                             simdjson::SIMDJSON_PADDING;
    if (inPlace) {
        nul = std::memchr(document.data(), 0, size) != nullptr;
    } else if (unchanged == 0) {
        makePadded(padded, size);
        nul = copyFindingNul(padded.data(), document.data(), size);
    } else {
        std::size_t reduced = document.size();
        for (std::size_t k = 0; k < m_next.size(); ++k)
            if (m_reuse[k] != none)
                reduced -= m_next[k].end - m_next[k].begin - 1;
        makePadded(padded, reduced);
        char* out = padded.data();
        std::size_t from = 0;
        for (std::size_t k = 0; k < m_next.size(); ++k) {
            if (m_reuse[k] == none)
                continue;
            nul = copyFindingNul(out, document.data() + from, m_next[k].begin - from) || nul;
            out += m_next[k].begin - from;
            *out++ = '0';
            from = m_next[k].end;
        }
        nul = copyFindingNul(out, document.data() + from, document.size() - from) || nul;
        size = reduced;
    }
    if (nul) {
        afterDecode(buffers);
        return LiveSnapshot::decodeReference(json);
    }
    if (!inPlace)
        std::memset(padded.data() + size, 0, simdjson::SIMDJSON_PADDING);

    bool refused = false;
    Result<LiveSnapshot> result =
        decodeParsed(buffers.parser, inPlace ? document.data() : padded.data(), size, this, refused);
    if (fresh && !refused && result)
        laidOut = StructuralLayout::run(document, buffers.parser, m_next);
    afterDecode(buffers);
    if (refused) {
        // The general reader has the last word on documents the fast one refuses; this is rare, so
        // it simply starts over without reuse.
        forget();
        return LiveSnapshot::decode(json);
    }
    if (!result)
        return result; // the last good document stays the one to compare with
    if (!laidOut) {
        forget();
        return result;
    }
    // Kept as it is when the caller's buffer is its own (the usual case); data it merely points at
    // is copied, since it may not outlive this call.
    m_bytes = owned ? json : QByteArray(json.constData(), json.size());
    m_spans.swap(m_next);
    m_messages = result.value().messages;
    m_table.clear();
    return result;
}

std::shared_ptr<LiveSnapshotMemo> makeLiveSnapshotMemo() {
    return std::make_shared<LiveSnapshotMemo>();
}

Result<LiveSnapshot> LiveSnapshot::decode(QByteArrayView json) {
    // One parser and one padded copy of the input per thread; large ones are given back afterwards.
    ParserBuffers& buffers = threadBuffers();
    simdjson::dom::parser& parser = buffers.parser;
    std::vector<char>& padded = buffers.padded;
    const std::size_t size = std::size_t(json.size());
    makePadded(padded, size);
    // The fast parser stops at a NUL byte as the end of the text; the general reader refuses it.
    if (copyFindingNul(padded.data(), json.data(), size)) {
        afterDecode(buffers);
        return LiveSnapshot::decodeReference(json);
    }
    std::memset(padded.data() + size, 0, simdjson::SIMDJSON_PADDING);
    bool refused = false;
    Result<LiveSnapshot> result = decodeParsed<W::NoMemo>(parser, padded.data(), size, nullptr, refused);
    afterDecode(buffers);
    if (refused) {
        // The fast parser also refuses valid documents the general reader takes (an integer beyond
        // 64 bits where any number is allowed or under an ignored key, a leading byte order mark):
        // the general reader has the last word, so both readers give one verdict.
        return LiveSnapshot::decodeReference(json);
    }
    return result;
}

Result<LiveSnapshot> LiveSnapshot::decode(const QByteArray& json, LiveSnapshotMemo& memo) {
    return memo.decode(json);
}

void LiveSnapshot::keepDecodeBuffersFor(std::chrono::milliseconds idle) {
    keepBuffersMilliseconds.store(int(idle.count()));
}

std::size_t LiveSnapshot::decodeBufferBytes() {
    return threadBuffers().bytes();
}

void LiveSnapshot::releaseDecodeBuffers() {
    threadBuffers().release();
}
