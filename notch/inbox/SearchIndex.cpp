// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SearchIndex.h"

#include <QChar>
#include <algorithm>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first place in [p, end) where `needle` (two bytes or more) starts, or `end`. Sixteen places are
// tried at once on the needle's first and last bytes; only where both agree are the bytes between compared.
const char* findNeedle(const char* p, const char* end, std::string_view needle) {
    const size_t m = needle.size();
    if (size_t(end - p) < m)
        return end;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; size_t(end - p) >= m - 1 + 16; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(p + bit + 1, needle.data() + 1, m - 2) == 0)
                return p + bit;
            mask &= mask - 1;
        }
    }
#endif
    const std::string_view rest(p, size_t(end - p));
    const size_t at = rest.find(needle);
    return at == std::string_view::npos ? end : p + at;
}

const char* findByte(const char* p, const char* end, char byte) {
    const void* at = std::memchr(p, byte, size_t(end - p));
    return at ? static_cast<const char*>(at) : end;
}

// Whether the folded query can be compared as UTF-8 with the index: the index writes a lone surrogate as
// U+FFFD and ends every field with a zero, so a query holding either cannot be told apart there.
bool comparableAsUtf8(QStringView query) {
    const qsizetype n = query.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = query[i].unicode();
        if (c == 0 || c == QChar::ReplacementCharacter)
            return false;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(query[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return false;
    }
    return true;
}

} // namespace

void SearchIndex::reserve(qsizetype entries, qsizetype bytes) {
    spans_.reserve(size_t(entries));
    text_.reserve(size_t(bytes));
}

void SearchIndex::startEntry(qsizetype entry) {
    const Span fresh{text_.size(), text_.size()};
    if (entry == size()) {
        spans_.push_back(fresh);
    } else {
        Span& old = spans_[size_t(entry)];
        released_ += qsizetype(old.end - old.begin);
        old = fresh;
    }
    current_ = entry;
}

void SearchIndex::addField(QStringView text) {
    SearchFolding::appendFoldedUtf8(text_, text, rules_);
    text_ += '\0';
    spans_[size_t(current_)].end = text_.size();
}

void SearchIndex::addUtf8Field(QByteArrayView utf8) {
    SearchFolding::appendFoldedUtf8(text_, utf8, rules_);
    text_ += '\0';
    spans_[size_t(current_)].end = text_.size();
}

void SearchIndex::append(const SearchIndex& more) {
    const size_t offset = text_.size();
    text_ += more.text_;
    spans_.reserve(spans_.size() + more.spans_.size());
    for (const Span& span : more.spans_)
        spans_.push_back(Span{span.begin + offset, span.end + offset});
    released_ += more.released_;
    current_ = -1;
}

std::optional<std::vector<qsizetype>> SearchIndex::find(const std::vector<qsizetype>& candidates,
                                                        QStringView foldedQuery) const {
    if (foldedQuery.isEmpty())
        return candidates;
    if (!comparableAsUtf8(foldedQuery))
        return std::nullopt;
    std::string needle;
    SearchFolding::appendFoldedUtf8(needle, foldedQuery, rules_); // already folded: this only encodes
    const std::string_view wanted(needle);

    std::vector<qsizetype> hits;
    const char* const base = text_.data();
    const size_t count = candidates.size();
    for (size_t k = 0; k < count;) {
        // Candidates whose texts follow one another are scanned as one stretch.
        size_t r = k + 1;
        size_t stretchEnd = spans_[size_t(candidates[k])].end;
        while (r < count && spans_[size_t(candidates[r])].begin == stretchEnd) {
            stretchEnd = spans_[size_t(candidates[r])].end;
            ++r;
        }
        const char* p = base + spans_[size_t(candidates[k])].begin;
        const char* const end = base + stretchEnd;
        size_t j = k;
        while (p < end) {
            const char* const found = wanted.size() == 1 ? findByte(p, end, wanted.front()) : findNeedle(p, end, wanted);
            if (found == end)
                break;
            // The candidate whose text holds the match; the scan goes on after that candidate's text.
            const size_t at = size_t(found - base);
            while (spans_[size_t(candidates[j])].end <= at)
                ++j;
            hits.push_back(candidates[j]);
            p = base + spans_[size_t(candidates[j])].end;
            ++j;
        }
        k = r;
    }
    return hits;
}
