// The snapshot is the one large document (the whole inbox, on every refresh), so it goes through
// simdjson's validating DOM parser; the record rules are the same templates the general reader uses.

#include "LiveRecords.h"
#include "WireDecoding.h"

#include <simdjson.h>

using W = WireDecoding;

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
    static QString string(const Value& v) {
        std::string_view s = v.get_string().value_unsafe();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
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

Result<LiveSnapshot> LiveSnapshot::decode(QByteArrayView json) {
    W::Context ctx{QStringLiteral("the snapshot"), {}};
    // One parser per thread keeps its buffers between refreshes.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    const auto error = parser.parse(json.data(), std::size_t(json.size()), true).get(root);
    if (error) {
        ctx.failDocument(QStringLiteral("it is not valid JSON (%1)")
                             .arg(QString::fromUtf8(simdjson::error_message(error))));
        return Failure::tavrin(ctx.error);
    }
    LiveSnapshot snapshot = W::decodeSnapshot<SimdJson>(ctx, root);
    if (ctx.failed())
        return Failure::tavrin(ctx.error);
    return snapshot;
}
