// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NamedReferences.h"

#include <algorithm>
#include <array>

namespace {

// One row of the lookup table. The value is a string rather than a character because some names
// stand for two code points.
struct NamedReference {
    std::string_view name;
    std::u16string_view value;
};

constexpr NamedReference references[] = {
#include "NamedReferences.inc"
};

// The comparison is strict, so a duplicate name stops the build just as a wrong order does.
constexpr bool sortedByName() {
    for (std::size_t i = 1; i < std::size(references); ++i) {
        if (!(references[i - 1].name < references[i].name))
            return false;
    }
    return true;
}
static_assert(sortedByName(), "the generated table must be sorted for the search below");

// The longest name of the list has 31 characters.
constexpr std::size_t longestName = 32;

} // namespace

std::optional<std::u16string_view> namedReference(QStringView name) {
    // The length limit also keeps the copy below inside its fixed buffer.
    if (name.isEmpty() || std::size_t(name.size()) > longestName)
        return std::nullopt;
    std::array<char, longestName> ascii{};
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // Narrowing would otherwise make false matches: U+0161 would turn into 0x61, the letter
        // "a".
        if (unit >= 0x80)
            return std::nullopt;
        ascii[std::size_t(i)] = char(unit);
    }
    const std::string_view key(ascii.data(), std::size_t(name.size()));
    const auto it =
        std::lower_bound(std::begin(references), std::end(references), key,
                         [](const NamedReference& entry, std::string_view k) { return entry.name < k; });
    // The search yields the first name not less than the key, which may be a different name or the
    // end.
    if (it == std::end(references) || it->name != key)
        return std::nullopt;
    return it->value;
}
