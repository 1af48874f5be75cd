// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "SearchFolding.h"

#include <QByteArrayView>
#include <QStringView>
#include <optional>
#include <string>
#include <vector>

// The searched texts of a list of entries (the inbox's messages), folded once and laid side by side as
// UTF-8, so that a keystroke scans contiguous bytes rather than records spread over the heap, and folds
// nothing but the query. An entry holds a few fields; it holds a query when one of its fields does, with
// the answer `SearchFolding::contains` gives for that field. Fields end in a zero byte, so that no match
// runs from one field into the next.
class SearchIndex {
public:
    explicit SearchIndex(SearchFolding::Rules rules = SearchFolding::Rules::standard) : rules_(rules) {}

    SearchFolding::Rules rules() const { return rules_; }
    qsizetype size() const { return qsizetype(spans_.size()); }
    // Bytes held, and how many of them belong to entries written again since (no longer searched).
    qsizetype bytes() const { return qsizetype(text_.size()); }
    qsizetype released() const { return released_; }

    void reserve(qsizetype entries, qsizetype bytes);
    // Starts entry `entry`: the next one (`entry == size()`), or one written before, whose old text is
    // then let go of. The fields added until the next `startEntry` are its fields.
    void startEntry(qsizetype entry);
    void addField(QStringView text);
    void addUtf8Field(QByteArrayView utf8);
    // Puts the entries of `more`, built with the same rules, after these (they are numbered on from here).
    void append(const SearchIndex& more);

    // The entries among `candidates` that hold `foldedQuery` (a query passed through
    // `SearchFolding::fold` with this index's rules), in the order of `candidates`. No answer when the
    // query holds what the index's UTF-8 cannot tell apart (a zero, U+FFFD, half of a surrogate pair):
    // then the texts themselves must be searched.
    std::optional<std::vector<qsizetype>> find(const std::vector<qsizetype>& candidates,
                                               QStringView foldedQuery) const;

private:
    struct Span {
        size_t begin = 0;
        size_t end = 0;
    };
    SearchFolding::Rules rules_;
    std::string text_;
    std::vector<Span> spans_;
    qsizetype current_ = -1;
    qsizetype released_ = 0;
};
