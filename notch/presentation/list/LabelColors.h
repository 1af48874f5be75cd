// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>

// One colour per label, everywhere a label is drawn (chips, swatches, the label filter).
// A colour the service sends for the label wins when it is well formed; otherwise the label's key
// picks a stable entry of the fallback palette, so the same label always looks the same.
class LabelColors {
public:
    static constexpr std::array<quint32, 10> palette = {0xD2C3F5, 0xF7BAD4, 0x9FE5DF, 0xB6C6F4, 0xF6ADAF,
                                                        0x79ADDC, 0xF6ADAF, 0x79ADDC, 0xFFC09F, 0xADF7B6};

    // The key a label is hashed by: known display labels have fixed keys, any other label is
    // lowercased with spaces turned into hyphens ("Needs response" and "needs response" agree).
    static QString colorKey(const QString& label);

    // 32-bit FNV-1a over the UTF-16 code units of the text.
    static quint32 fnv1a(const QString& text);

    // "#RRGGBB" exactly; anything else (no "#", 3 digits, trailing text) is not a colour.
    static std::optional<QColor> parseHex(const QString& text);

    static QColor paletteColor(const QString& label);

    // `scopeColors` is the service's label -> colour text table of the current scope.
    static QColor color(const QString& label, const QHash<QString, QString>& scopeColors);
    static QColor color(const QString& label, const QVariantMap& scopeColors);

    // Contrast ratio of two opaque colours as the web accessibility guidelines define it: from 1 (same
    // luminance) to 21 (black on white).
    static double contrast(const QColor& a, const QColor& b);

    // The text colour for a label drawn on `background`: black or white, whichever stands out more.
    // Black keeps the light palette as it was; a dark service colour such as #3E63DD gets white text.
    // One of the two always reaches 4.5:1.
    static QColor textColor(const QColor& background);
};
