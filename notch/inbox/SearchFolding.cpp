// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SearchFolding.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <type_traits>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Most characters fold to exactly one character (simple folding), and for those comparing folded
// characters one by one is the same as folding the whole text first. A few hundred fold to more
// (ß to "ss", ligatures, some Greek and Armenian letters, İ outside the Turkic rules); only a text
// that holds one of them is folded in full. Every other text is searched where it lies, through a
// table of simple foldings, with no allocation: one pass, cheaper than Qt's case-insensitive search.

namespace {

using SearchFolding::Rules;

uint32_t icuOptions(Rules rules) {
    return rules == Rules::turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
}

// Per BMP code unit: its simple folding, and whether its full folding is something else. Surrogate
// units stand for themselves; a pair is checked on its own (see `caseFreePair`).
class FoldTable {
public:
    explicit FoldTable(Rules rules) {
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            folded[c] = char16_t(c);
            if (QChar::isSurrogate(c))
                continue;
            const UChar32 simple = u_foldCase(UChar32(c), icuOptions(rules));
            folded[c] = char16_t(simple);
            const UChar unit = UChar(c);
            UChar full[4];
            UErrorCode error = U_ZERO_ERROR;
            const int32_t length = u_strFoldCase(full, 4, &unit, 1, icuOptions(rules), &error);
            if (U_FAILURE(error) || length != 1 || UChar32(full[0]) != simple)
                fullOnly.set(c);
        }
    }
    std::array<char16_t, 0x10000> folded;
    std::bitset<0x10000> fullOnly;
};

const FoldTable& foldTable(Rules rules) {
    // Never freed: a search index may still be folding on a worker thread while the program exits.
    static const FoldTable* const standard = new FoldTable(Rules::standard);
    static const FoldTable* const turkic = new FoldTable(Rules::turkic);
    return rules == Rules::turkic ? *turkic : *standard;
}

// A character outside the BMP that folds to itself (every emoji) can be compared unit by unit.
bool caseFreePair(char16_t high, char16_t low, Rules rules) {
    const UChar32 c = UChar32(QChar::surrogateToUcs4(high, low));
    return u_foldCase(c, icuOptions(rules)) == c;
}

enum class Match { found, absent, needsFullFold };

// The ASCII units that fold to `unit`, as a pair: itself and its capital, "I" for a Turkic dotless i.
// For any other unit outside ASCII the pair is the unit itself (the scan stops at those anyway).
struct AsciiPair {
    char16_t a, b;
};

AsciiPair asciiPairFor(char16_t unit, const FoldTable& table) {
    if (unit >= u'a' && unit <= u'z' && table.folded[unit - 0x20] == unit)
        return {unit, char16_t(unit - 0x20)};
    if (unit == 0x131 && table.folded[u'I'] == unit)
        return {u'I', u'I'};
    return {unit, unit};
}

// The first index from `i` on where the query may start or a unit outside ASCII stands; `n` when
// there is none. Plain ASCII is skipped eight units at a time, looking at the query's first two units.
qsizetype skipPlainAscii(const char16_t* p, qsizetype i, qsizetype n, AsciiPair first,
                         std::optional<AsciiPair> second) {
    auto candidate = [&](qsizetype k) {
        if (p[k] >= 0x80)
            return true;
        if (p[k] != first.a && p[k] != first.b)
            return false;
        return !second || k + 1 >= n || p[k + 1] >= 0x80 || p[k + 1] == second->a || p[k + 1] == second->b;
    };
#if defined(__SSE2__)
    const __m128i firstA = _mm_set1_epi16(short(first.a)), firstB = _mm_set1_epi16(short(first.b));
    const __m128i secondA = _mm_set1_epi16(short(second ? second->a : 0));
    const __m128i secondB = _mm_set1_epi16(short(second ? second->b : 0));
    const __m128i asciiBits = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(-1);
    const qsizetype reach = second ? 9 : 8;
    for (; i + reach <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i nonAscii =
            _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(units, asciiBits), zero), ones);
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(units, firstA), _mm_cmpeq_epi16(units, firstB));
        if (second) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i nextNonAscii =
                _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(next, asciiBits), zero), ones);
            const __m128i nextHit = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(next, secondA), _mm_cmpeq_epi16(next, secondB)), nextNonAscii);
            hit = _mm_and_si128(hit, nextHit);
        }
        const int mask = _mm_movemask_epi8(_mm_or_si128(hit, nonAscii));
        if (mask != 0)
            return i + qsizetype(__builtin_ctz(unsigned(mask)) / 2);
    }
#endif
    while (i < n && !candidate(i))
        ++i;
    return i;
}

Match simpleMatch(QStringView text, QStringView foldedQuery, Rules rules) {
    const FoldTable& table = foldTable(rules);
    const char16_t* const p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const q = reinterpret_cast<const char16_t*>(foldedQuery.utf16());
    const qsizetype n = text.size();
    const qsizetype m = foldedQuery.size();
    const char16_t first = q[0];
    const AsciiPair firstPair = asciiPairFor(first, table);
    const std::optional<AsciiPair> secondPair =
        m > 1 ? std::optional<AsciiPair>(asciiPairFor(q[1], table)) : std::nullopt;
    for (qsizetype i = 0;; ++i) {
        i = skipPlainAscii(p, i, n, firstPair, secondPair);
        if (i >= n)
            break;
        const char16_t c = p[i];
        if (c >= 0x80) {
            if (table.fullOnly[c])
                return Match::needsFullFold;
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]) &&
                !caseFreePair(c, p[i + 1], rules))
                return Match::needsFullFold;
        }
        if (table.folded[c] != first || n - i < m)
            continue;
        // A character met here that needs a full fold only makes this candidate fail; the scan
        // reaches it later and hands the whole text to the full fold.
        qsizetype j = 1;
        while (j < m && table.folded[p[i + j]] == q[j])
            ++j;
        if (j == m)
            return Match::found;
    }
    return Match::absent;
}

// The search over UTF-8 bytes that are all ASCII so far, for a query that is all ASCII: every ASCII
// character folds to one character, so comparing folded bytes one by one is the whole rule. Stops with
// `needsFullFold` at the first byte outside ASCII.
Match asciiMatch(QByteArrayView text, QStringView foldedQuery, Rules rules) {
    const FoldTable& table = foldTable(rules);
    const unsigned char* const p = reinterpret_cast<const unsigned char*>(text.data());
    const char16_t* const q = reinterpret_cast<const char16_t*>(foldedQuery.utf16());
    const qsizetype n = text.size();
    const qsizetype m = foldedQuery.size();
    const AsciiPair first = asciiPairFor(q[0], table);
    const auto matchesAt = [&](qsizetype i) {
        if (n - i < m)
            return false;
        qsizetype j = 0;
        while (j < m && p[i + j] < 0x80 && table.folded[p[i + j]] == q[j])
            ++j;
        return j == m;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i firstA = _mm_set1_epi8(char(first.a)), firstB = _mm_set1_epi8(char(first.b));
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned outside = unsigned(_mm_movemask_epi8(bytes));
        unsigned hits = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, firstA), _mm_cmpeq_epi8(bytes, firstB))));
        // Candidates before the first byte outside ASCII are checked; then the full fold takes over.
        if (outside != 0)
            hits &= (outside & (~outside + 1)) - 1;
        while (hits != 0) {
            if (matchesAt(i + __builtin_ctz(hits)))
                return Match::found;
            hits &= hits - 1;
        }
        if (outside != 0)
            return Match::needsFullFold;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] >= 0x80)
            return Match::needsFullFold;
        if ((p[i] == first.a || p[i] == first.b) && matchesAt(i))
            return Match::found;
    }
    return Match::absent;
}

} // namespace

SearchFolding::Rules SearchFolding::rulesFor(const QLocale& locale) {
    const QLocale::Language language = locale.language();
    return language == QLocale::Turkish || language == QLocale::Azerbaijani ? Rules::turkic : Rules::standard;
}

void SearchFolding::prepare(Rules rules) {
    foldTable(rules);
}

QString SearchFolding::fold(QStringView text, Rules rules) {
    // A full folding is at most three code units per code unit (U+0390 becomes three characters).
    QString out(text.size() * 3, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                         reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()),
                                         icuOptions(rules), &error);
    if (U_FAILURE(error))
        return text.toString().toCaseFolded(); // not reached: the buffer always suffices
    out.truncate(length);
    return out;
}

bool SearchFolding::contains(QStringView text, QStringView foldedQuery, Rules rules) {
    if (foldedQuery.isEmpty())
        return true;
    switch (simpleMatch(text, foldedQuery, rules)) {
    case Match::found:
        return true;
    case Match::absent:
        return false;
    case Match::needsFullFold:
        break;
    }
    return QStringView(fold(text, rules)).contains(foldedQuery);
}

bool SearchFolding::containsUtf8(QByteArrayView utf8, QStringView foldedQuery, Rules rules) {
    if (foldedQuery.isEmpty())
        return true;
    // A folded query is ASCII exactly when it can be compared with ASCII bytes one by one; an ASCII
    // character that folds outside ASCII (the Turkic capital I) simply never equals an ASCII query unit.
    const bool asciiQuery = std::all_of(foldedQuery.begin(), foldedQuery.end(),
                                        [](QChar c) { return c.unicode() < 0x80; });
    if (asciiQuery) {
        switch (asciiMatch(utf8, foldedQuery, rules)) {
        case Match::found:
            return true;
        case Match::absent:
            return false;
        case Match::needsFullFold:
            break;
        }
    }
    return contains(QString::fromUtf8(utf8), foldedQuery, rules);
}

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 to UTF-8, a unit that is half of no pair as U+FFFD.
void appendUtf16AsUtf8(std::string& out, QStringView text) {
    const char16_t* const p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (!QChar::isSurrogate(c)) {
            appendUtf8(out, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(c, p[i + 1]));
            ++i;
        } else {
            appendUtf8(out, QChar::ReplacementCharacter);
        }
    }
}

// Folds the leading run of ASCII that stays ASCII when folded (all of ASCII but the Turkic "I") straight
// into `out`; answers how many units it took.
template <class Unit>
qsizetype appendFoldedAscii(std::string& out, const Unit* p, qsizetype n, Rules rules) {
    const size_t start = out.size();
    out.resize(start + size_t(n));
    char* const w = out.data() + start;
    const bool turkic = rules == Rules::turkic;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen units at a time while all of them are ASCII (and, under the Turkic rules, none is "I").
    const __m128i capitalA = _mm_set1_epi8(char(u'A' - 1)), capitalZ = _mm_set1_epi8(char(u'Z' + 1));
    const __m128i capitalI = _mm_set1_epi8(turkic ? char(u'I') : char(0x80));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 16 <= n; i += 16) {
        __m128i bytes;
        if constexpr (sizeof(Unit) == 1) {
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        } else {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            // Units of 0x80 and more would pack to bytes with the top bit set (or saturate to 0xFF).
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(low, _mm_set1_epi16(0x7F)),
                                               _mm_cmplt_epi16(low, _mm_setzero_si128()))) != 0 ||
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(high, _mm_set1_epi16(0x7F)),
                                               _mm_cmplt_epi16(high, _mm_setzero_si128()))) != 0)
                break;
            bytes = _mm_packus_epi16(low, high);
        }
        if (_mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, capitalI))) != 0)
            break;
        const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(bytes, capitalA), _mm_cmplt_epi8(bytes, capitalZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i), _mm_or_si128(bytes, _mm_and_si128(capital, caseBit)));
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Unit>>(p[i]);
        if (c >= 0x80 || (turkic && c == u'I'))
            break;
        w[i] = char(c >= u'A' && c <= u'Z' ? c + 0x20 : c);
    }
    out.resize(start + size_t(i));
    return i;
}

} // namespace

void SearchFolding::appendFoldedUtf8(std::string& out, QStringView text, Rules rules) {
    const FoldTable& table = foldTable(rules);
    const char16_t* const p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = appendFoldedAscii(out, p, n, rules); i < n; ++i) {
        const char16_t c = p[i];
        if (QChar::isSurrogate(c) || table.fullOnly[c]) {
            // Folding goes character by character, so the rest can be folded on its own.
            appendUtf16AsUtf8(out, fold(text.sliced(i), rules));
            return;
        }
        appendUtf8(out, table.folded[c]);
    }
}

void SearchFolding::appendFoldedUtf8(std::string& out, QByteArrayView utf8, Rules rules) {
    const FoldTable& table = foldTable(rules);
    const unsigned char* const p = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    for (qsizetype i = appendFoldedAscii(out, utf8.data(), n, rules); i < n; ++i) {
        if (p[i] >= 0x80) {
            // An ASCII byte always ends a sequence: the rest decodes as it would within the whole.
            appendFoldedUtf8(out, QString::fromUtf8(utf8.sliced(i)), rules);
            return;
        }
        appendUtf8(out, table.folded[p[i]]);
    }
}
