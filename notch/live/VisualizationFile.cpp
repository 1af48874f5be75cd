// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "VisualizationFile.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "Utf8Length.h"
#include "WireDecoding.h"

using W = WireDecoding;

static void appendJsonString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    out += '"';
    while (p < end) {
        // Copy the stretch that needs no escaping in one go.
        const char* run = p;
#ifdef __SSE2__
        // Sixteen bytes at a time: attachment data is long and almost never needs an escape.
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i control = _mm_set1_epi8(0x1F);
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // A byte below 0x20 is one whose unsigned minimum with 0x1F is itself.
            const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(chunk, control), chunk);
            const int hits = _mm_movemask_epi8(_mm_or_si128(
                low, _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash))));
            if (hits) {
                p += __builtin_ctz(unsigned(hits));
                break;
            }
            p += 16;
        }
#endif
        while (p < end && static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\')
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        const auto c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out += '"';
}

QByteArray VisualizationFile::encodeList(const QList<VisualizationFile>& files) {
    QByteArray out;
    qsizetype estimate = 2;
    for (const auto& f : files)
        estimate += f.name.size() + f.type.size() + f.data.size() + 32;
    out.reserve(estimate);
    out += '[';
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            out += ',';
        out += "{\"name\":";
        appendJsonString(out, files[i].name);
        out += ",\"type\":";
        appendJsonString(out, files[i].type);
        out += ",\"data\":";
        appendJsonString(out, files[i].data);
        out += '}';
    }
    out += ']';
    return out;
}

Result<QList<VisualizationFile>> VisualizationFile::decodeList(QByteArrayView json) {
    return W::decodeGeneral<QList<VisualizationFile>>(
        json, QStringLiteral("the attached files"), [](W::Context& ctx, W::Nlohmann::Value v) {
            return W::decodeFileList<W::Nlohmann>(ctx, v, W::Path{});
        });
}

VisualizationFile::Split VisualizationFile::split(const QString& body) {
    const qsizetype opening = body.indexOf(envelopeOpening);
    if (opening < 0 || !body.endsWith(envelopeClosing))
        return {body, {}};
    // UTF-8 is never shorter than UTF-16 code units and at most three bytes per unit.
    if (body.size() > maximumEnvelopeBodyBytes ||
        (body.size() * 3 > maximumEnvelopeBodyBytes && utf8Length(body) > maximumEnvelopeBodyBytes))
        return {body, {}};
    Split out{body.left(opening), {}};
    // The opening's own final line feed may double as the closing's: then there is no JSON at all.
    const qsizetype jsonStart = opening + envelopeOpening.size();
    const qsizetype jsonLength = body.size() - jsonStart - 4;
    if (jsonLength < 0)
        return out;
    auto files = decodeList(QStringView(body).mid(jsonStart, jsonLength).toUtf8());
    if (files.ok() && files->size() <= maximumFiles)
        out.files = std::move(files).value();
    return out;
}
