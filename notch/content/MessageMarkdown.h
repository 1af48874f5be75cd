// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "StyledText.h"

#include <QList>
#include <QString>
#include <QStringView>

// The line-oriented markup of message bodies: paragraphs, headings, items, quotes and fenced code,
// flat (no nesting), with inline styling inside the text of each block.
struct MessageMarkdown {
    struct Block {
        enum class Kind { paragraph, heading, item, quote, code };
        Kind kind = Kind::paragraph;
        QString text;   // for an item, the text after the marker; for code, the raw lines
        QString marker; // items only: "•" for bullets, the number and its "." or ")" otherwise

        bool operator==(const Block&) const = default;
    };

    static QList<Block> blocks(QStringView text);
    // `inline` itself is a keyword.
    static StyledText inlineText(QStringView text);

    static QString kindName(Block::Kind kind);
};
