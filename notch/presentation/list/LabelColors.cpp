// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LabelColors.h"

#include <algorithm>
#include <cmath>

namespace {

// Unpacks 0xRRGGBB into an opaque colour: 0x79ADDC gives red 0x79, green 0xAD and blue 0xDC. Bits
// above the low 24 are ignored.
QColor fromRgb(quint32 rgb) {
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
}

// Accepts ASCII digits and letters only. A "+" or the "x" of "0x" fails here, although toUInt()
// with base 16 would take both.
bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Undoes the sRGB transfer curve for one channel in 0..1, so that luminance() can add channels as
// linear light.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Converts to RGB first, as the argument may use another colour model. The weights add up to 1, so
// black gives 0 and white gives 1.
double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

QString LabelColors::colorKey(const QString& label) {
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("Needs response"), QStringLiteral("needs-response")},
        {QStringLiteral("Updates & context"), QStringLiteral("updates-context")},
        {QStringLiteral("Feedback & ideas"), QStringLiteral("feedback-ideas")},
        {QStringLiteral("Introductions & opportunities"), QStringLiteral("introductions-opportunities")},
    };
    // The match is exact and case-sensitive. Labels with "&" depend on this table: the general
    // rule would turn "Updates & context" into "updates-&-context", which hashes differently.
    if (const auto it = aliases.constFind(label); it != aliases.constEnd())
        return it.value();
    QString key = label.toLower();
    key.replace(u' ', u'-');
    return key;
}

quint32 LabelColors::fnv1a(const QString& text) {
    quint32 hash = 2166136261u;
    // XOR comes before the multiplication, as the 1a variant requires, and the unsigned product
    // wraps modulo 2^32 by design.
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

std::optional<QColor> LabelColors::parseHex(const QString& text) {
    if (text.size() != 7 || text.front() != u'#')
        return std::nullopt;
    for (qsizetype i = 1; i < 7; ++i) {
        if (!isHexDigit(text.at(i)))
            return std::nullopt;
    }
    bool ok = false;
    const quint32 rgb = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return fromRgb(rgb);
}

QColor LabelColors::paletteColor(const QString& label) {
    // "needs-response" hashes to 158502158, and modulo 10 that picks entry 8, 0xFFC09F. Reordering
    // or resizing the palette therefore recolours existing labels.
    return fromRgb(palette[fnv1a(colorKey(label)) % palette.size()]);
}

QColor LabelColors::color(const QString& label, const QHash<QString, QString>& scopeColors) {
    // Looked up by the label text itself, not by its key. A malformed entry falls through to the
    // palette just like a missing one.
    if (const auto it = scopeColors.constFind(label); it != scopeColors.constEnd()) {
        if (const auto parsed = parseHex(it.value()))
            return *parsed;
    }
    return paletteColor(label);
}

QColor LabelColors::color(const QString& label, const QVariantMap& scopeColors) {
    if (const auto it = scopeColors.constFind(label); it != scopeColors.constEnd()) {
        if (const auto parsed = parseHex(it.value().toString()))
            return *parsed;
    }
    return paletteColor(label);
}

double LabelColors::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter. Black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LabelColors::textColor(const QColor& background) {
    const QColor black(Qt::black), white(Qt::white);
    // The two ratios always multiply to 21, so the larger is at least the square root of 21, about
    // 4.58. A tie goes to black.
    return contrast(background, black) >= contrast(background, white) ? black : white;
}
