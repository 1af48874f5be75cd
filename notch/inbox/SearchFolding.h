// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <string>

// Case-insensitive matching for the inbox search, by full Unicode case folding: "STRASSE" finds
// "Straße", "ǅ" finds "dž", "ﬁ" finds "fi". Pure functions of their arguments; the locale only
// decides whether the Turkic rules for dotted and dotless i apply (in Turkish and Azerbaijani, "I"
// folds to "ı" and "İ" to "i").
namespace SearchFolding {

enum class Rules { standard, turkic };

Rules rulesFor(const QLocale& locale);

// Builds the table of foldings the matcher uses under `rules` now (about 4 ms, once per process), rather
// than in the first search.
void prepare(Rules rules);

// The text with every character replaced by its full case folding under the rules.
QString fold(QStringView text, Rules rules);

// Whether `text`, folded, contains `foldedQuery` (a query already passed through `fold` with the
// same rules). An empty query is contained in every text.
bool contains(QStringView text, QStringView foldedQuery, Rules rules);

// The same for a text held as UTF-8. Plain ASCII is searched where it lies; any other text is
// converted first, so the answer is always the one `contains` gives for the converted text.
bool containsUtf8(QByteArrayView utf8, QStringView foldedQuery, Rules rules);

// Appends `fold(text, rules)` to `out` as UTF-8; a lone surrogate becomes U+FFFD. Plain ASCII is folded
// through a table, and only a text holding a character with a longer folding is folded in full.
void appendFoldedUtf8(std::string& out, QStringView text, Rules rules);
// The same for a text held as UTF-8: the answer is that for `QString::fromUtf8(utf8)`.
void appendFoldedUtf8(std::string& out, QByteArrayView utf8, Rules rules);

} // namespace SearchFolding
