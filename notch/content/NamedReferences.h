// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QStringView>
#include <optional>
#include <string_view>

// HTML named character references ("hearts" for U+2665, "NotEqualTilde" for U+2242 U+0338): the
// whole list of the HTML standard, generated at build time. `name` is without "&" and ";".
// Empty when the name is not in the list (names are case-sensitive: "AMP" and "amp" are both there,
// "Amp" is not).
std::optional<std::u16string_view> namedReference(QStringView name);
