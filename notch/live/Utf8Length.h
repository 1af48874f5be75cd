// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QStringView>

// Length in bytes of the UTF-8 form of a text, without building it. A lone surrogate counts as
// the three bytes of the replacement character it becomes when encoded.
inline qsizetype utf8Length(QStringView text) {
    qsizetype bytes = 0;
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
            bytes += 4;
            ++p;
        } else
            bytes += 3;
    }
    return bytes;
}
