// The snapshot is the one large document (the whole inbox, on every refresh), so it goes through
// simdjson's validating DOM parser; the record rules are the same templates the general reader uses.

#include "LiveRecords.h"
#include "WireDecoding.h"

#include <cstring>
#include <simdjson.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <QHash>
#include <memory>
#include <vector>

using W = WireDecoding;

// UTF-8 to UTF-16 for strings the parser has already validated: ASCII sixteen bytes at a time, the
// rest decoded directly. Far faster than the general converter, which re-validates every byte.
static QString fromValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    QString out(qsizetype(text.size()), Qt::Uninitialized);
    auto* begin = reinterpret_cast<char16_t*>(out.data());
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
    const qsizetype written = d - begin;
    out.truncate(written);
    if (written < qsizetype(text.size()) * 3 / 4)
        out.squeeze();
    return out;
}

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
        thread_local QHash<QByteArray, QString> shared;
        const QByteArray key = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        if (const auto it = shared.constFind(key); it != shared.cend())
            return *it;
        if (shared.size() >= 4096)
            shared.clear();
        QString value = fromValidUtf8(text);
        shared.insert(QByteArray(text.data(), qsizetype(text.size())), value);
        return value;
    }
    static QString string(const Value& v) { return fromValidUtf8(v.get_string().value_unsafe()); }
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

// Records of the last decoded snapshot by message id, each with the exact field values it was
// decoded from. A message whose fields are byte-for-byte the same again is handed back without
// building its texts a second time, which is most of the cost of a refresh.
class LiveSnapshotMemo {
public:
    using MessageSlots = W::Slots<SimdJson, 17>;

    void begin() { m_current.reserve(m_previous.size()); }

    const LiveMessage* find(const MessageSlots& s) {
        m_valid = false;
        if (!s[0] || s[0]->type() != simdjson::dom::element_type::STRING)
            return nullptr;
        m_id = s[0]->get_string().value_unsafe();
        const QByteArray key = QByteArray::fromRawData(m_id.data(), qsizetype(m_id.size()));
        if (!m_current.contains(key)) {
            const auto known = m_previous.find(key);
            if (known != m_previous.end()) {
                // Compare in place first: an unchanged record costs no copy at all.
                m_compare = known->canonical.constData();
                m_compareEnd = m_compare + known->canonical.size();
                m_comparing = true;
                const bool same = canonical(s) && m_compare == m_compareEnd;
                m_comparing = false;
                if (same) {
                    // Moved, not copied: the entry's texts change hands without touching their counts.
                    const QByteArray storedKey = known.key();
                    Entry entry = std::move(known.value());
                    m_previous.erase(known);
                    auto inserted = m_current.insert(storedKey, std::move(entry));
                    return &inserted->message;
                }
            }
        }
        m_scratch.clear();
        m_valid = canonical(s);
        return nullptr;
    }

    void remember(const MessageSlots&, const LiveMessage& message) {
        if (m_valid)
            m_current.insert(QByteArray(m_id.data(), qsizetype(m_id.size())), Entry{m_scratch, message});
    }

    void finish(bool succeeded) {
        if (succeeded) {
            m_previous.swap(m_current);
        } else {
            for (auto it = m_current.begin(); it != m_current.end(); ++it)
                m_previous.insert(it.key(), it.value());
        }
        m_current.clear();
    }

private:
    struct Entry {
        QByteArray canonical;
        LiveMessage message;
    };

    // Either appends to the scratch form or compares against a stored one, byte run by byte run.
    void feed(const char* bytes, std::size_t size) {
        if (!m_comparing) {
            m_scratch.append(bytes, qsizetype(size));
            return;
        }
        if (m_compare == nullptr || std::size_t(m_compareEnd - m_compare) < size ||
            std::memcmp(m_compare, bytes, size) != 0) {
            m_compare = nullptr;
            m_compareEnd = reinterpret_cast<const char*>(1);
            return;
        }
        m_compare += size;
    }
    void feedTag(char tag) { feed(&tag, 1); }

    void put(char tag, std::string_view bytes) {
        const auto size = std::uint32_t(bytes.size());
        feedTag(tag);
        feed(reinterpret_cast<const char*>(&size), sizeof size);
        feed(bytes.data(), bytes.size());
    }
    template <class T> void putValue(char tag, T value) {
        feedTag(tag);
        feed(reinterpret_cast<const char*>(&value), sizeof value);
    }
    bool putString(const SimdJson::Value& v) {
        if (v.type() != simdjson::dom::element_type::STRING)
            return false;
        put('S', v.get_string().value_unsafe());
        return true;
    }
    bool putStringList(const SimdJson::Value& v) {
        if (v.type() != simdjson::dom::element_type::ARRAY)
            return false;
        const simdjson::dom::array array = v.get_array().value_unsafe();
        putValue('L', std::uint32_t(array.size()));
        for (simdjson::dom::element item : array)
            if (!putString(item))
                return false;
        return true;
    }
    bool putFiles(const SimdJson::Value& v) {
        static constexpr std::array<std::string_view, 3> keys{"name", "type", "data"};
        if (v.type() != simdjson::dom::element_type::ARRAY)
            return false;
        const simdjson::dom::array array = v.get_array().value_unsafe();
        putValue('L', std::uint32_t(array.size()));
        for (simdjson::dom::element item : array) {
            if (item.type() != simdjson::dom::element_type::OBJECT)
                return false;
            W::Slots<SimdJson, 3> fields;
            const simdjson::dom::object object = item.get_object().value_unsafe();
            for (simdjson::dom::key_value_pair field : object)
                for (std::size_t i = 0; i < keys.size(); ++i)
                    if (keys[i] == field.key) {
                        fields[i] = field.value;
                        break;
                    }
            for (const auto& f : fields)
                if (!f || !putString(*f))
                    return false;
        }
        return true;
    }

    // The field values that decide the decoded record, in a fixed order; false for anything the
    // decoder would reject or treat specially, which then simply takes the ordinary path.
    bool canonical(const MessageSlots& s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto& slot = s[i];
            switch (i) {
            case 8: // files
                if (!slot)
                    feedTag('A');
                else if (slot->type() == simdjson::dom::element_type::NULL_VALUE)
                    feedTag('N');
                else if (!putFiles(*slot))
                    return false;
                break;
            case 9: // categories
                if (!slot || !putStringList(*slot))
                    return false;
                break;
            case 11: // createdAt
                if (!slot)
                    return false;
                if (slot->type() == simdjson::dom::element_type::INT64)
                    putValue('I', slot->get_int64().value_unsafe());
                else if (slot->type() == simdjson::dom::element_type::DOUBLE)
                    putValue('D', slot->get_double().value_unsafe());
                else
                    return false;
                break;
            case 12: // unread
            case 13: // focused
                if (!slot || slot->type() != simdjson::dom::element_type::BOOL)
                    return false;
                putValue('B', char(slot->get_bool().value_unsafe()));
                break;
            case 14: // focusIndex
                if (!slot || slot->type() != simdjson::dom::element_type::INT64)
                    return false;
                putValue('I', slot->get_int64().value_unsafe());
                break;
            case 15: // replyTo
            case 16: // conversationTitle
                if (!slot)
                    feedTag('A');
                else if (slot->type() == simdjson::dom::element_type::NULL_VALUE)
                    feedTag('N');
                else if (!putString(*slot))
                    return false;
                break;
            default:
                if (!slot || !putString(*slot))
                    return false;
            }
        }
        return true;
    }

    QHash<QByteArray, Entry> m_previous;
    QHash<QByteArray, Entry> m_current;
    QByteArray m_scratch;
    std::string_view m_id;
    const char* m_compare = nullptr;
    const char* m_compareEnd = nullptr;
    bool m_comparing = false;
    bool m_valid = false;
};

std::shared_ptr<LiveSnapshotMemo> makeLiveSnapshotMemo() {
    return std::make_shared<LiveSnapshotMemo>();
}

template <class Memo> static Result<LiveSnapshot> decodeSnapshotDocument(QByteArrayView json, Memo* memo) {
    W::Context ctx{QStringLiteral("the snapshot"), {}};
    // The fast parser stops at a NUL byte as the end of the text; the general reader refuses it.
    if (json.contains('\0'))
        return LiveSnapshot::decodeReference(json);
    // One parser and one padded copy of the input per thread, kept between refreshes.
    thread_local simdjson::dom::parser parser;
    thread_local std::vector<char> padded;
    const std::size_t size = std::size_t(json.size());
    if (padded.size() < size + simdjson::SIMDJSON_PADDING)
        padded.resize(size + size / 4 + simdjson::SIMDJSON_PADDING);
    if (size > 0)
        std::memcpy(padded.data(), json.data(), size);
    std::memset(padded.data() + size, 0, simdjson::SIMDJSON_PADDING);
    simdjson::dom::element root;
    const auto error = parser.parse(padded.data(), size, false).get(root);
    if (error) {
        // The fast parser also refuses valid documents the general reader takes (an integer beyond
        // 64 bits where any number is allowed or under an ignored key, a leading byte order mark):
        // the general reader has the last word, so both readers give one verdict.
        return LiveSnapshot::decodeReference(json);
    }
    LiveSnapshot snapshot = W::decodeSnapshot<SimdJson, Memo>(ctx, root, memo);
    if (ctx.failed())
        return Failure::tavrin(ctx.error);
    return snapshot;
}

Result<LiveSnapshot> LiveSnapshot::decode(QByteArrayView json) {
    return decodeSnapshotDocument<W::NoMemo>(json, nullptr);
}

Result<LiveSnapshot> LiveSnapshot::decode(QByteArrayView json, LiveSnapshotMemo& memo) {
    memo.begin();
    auto result = decodeSnapshotDocument<LiveSnapshotMemo>(json, &memo);
    memo.finish(result.ok());
    return result;
}
