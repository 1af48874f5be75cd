// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "MessageMarkdown.h"

#include "InlineMarkdown.h"

// Cuts message text into a flat list of blocks in one pass over its lines. Each line either
// becomes a block of its own, joins the open paragraph or code block, or toggles a code fence. A
// line that starts another kind of block flushes the open paragraph first, which keeps the blocks
// in input order. Inline markup stays untouched in the block text until inlineText() is called on
// it.
static bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

static QStringView trimSpacesAndTabs(QStringView line) {
    qsizetype start = 0, end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.sliced(start, end - start);
}

// "^#{1,6} +": returns the length of the match, or 0.
static qsizetype headingMarker(QStringView t) {
    qsizetype hashes = 0;
    while (hashes < t.size() && t[hashes] == u'#')
        ++hashes;
    // The marker needs a space after it, so "#x" and a bare "##" stay paragraph text, as do seven
    // hashes. "##  Title" returns 4, which skips both spaces.
    if (hashes < 1 || hashes > 6 || hashes >= t.size() || t[hashes] != u' ')
        return 0;
    qsizetype end = hashes;
    while (end < t.size() && t[end] == u' ')
        ++end;
    return end;
}

// "^([-*+] |[0-9]+[.)] )": returns the length of the match, or 0.
static qsizetype itemMarker(QStringView t) {
    if (t.size() >= 2 && (t[0] == u'-' || t[0] == u'*' || t[0] == u'+') && t[1] == u' ')
        return 2;
    qsizetype digits = 0;
    while (digits < t.size() && t[digits] >= u'0' && t[digits] <= u'9')
        ++digits;
    // For "12) x" there are 2 digits and the result is 4. The size test comes first so that both
    // characters after the digits can be read.
    if (digits > 0 && digits + 1 < t.size() && (t[digits] == u'.' || t[digits] == u')') &&
        t[digits + 1] == u' ')
        return digits + 2;
    return 0;
}

QList<MessageMarkdown::Block> MessageMarkdown::blocks(QStringView text) {
    QList<Block> out;
    QStringList paragraph;
    QStringList code;
    bool inCode = false;

    auto flush = [&] {
        if (!paragraph.isEmpty()) {
            // Lines are rejoined with a newline, whichever break character separated them in the
            // input.
            out.append(Block{Block::Kind::paragraph, paragraph.join(u'\n'), {}});
            paragraph.clear();
        }
    };
    auto handle = [&](QStringView line) {
        const QStringView trimmed = trimSpacesAndTabs(line);
        // Tested before the code state, so the same test opens and closes a fence. Other text on
        // the fence line is dropped.
        if (trimmed.startsWith(u"```")) {
            flush();
            if (inCode) {
                out.append(Block{Block::Kind::code, code.join(u'\n'), {}});
                code.clear();
                inCode = false;
            } else
                inCode = true;
        } else if (inCode) {
            // The untrimmed line is stored, which keeps the indentation of code.
            code.append(line.toString());
        } else if (trimmed.isEmpty()) {
            flush();
        } else if (const qsizetype h = headingMarker(trimmed)) {
            flush();
            out.append(Block{Block::Kind::heading, trimmed.sliced(h).toString(), {}});
        } else if (const qsizetype m = itemMarker(trimmed)) {
            flush();
            // Without its space a bullet is one character long and is shown as a bullet sign,
            // while "1." has two and is kept.
            const QString marker = trimmed.first(m).trimmed().toString();
            out.append(Block{Block::Kind::item, trimmed.sliced(m).toString(),
                             marker.size() == 1 ? QStringLiteral("\u2022") : marker});
        } else if (trimmed.startsWith(u"> ")) {
            flush();
            out.append(Block{Block::Kind::quote, trimmed.sliced(2).toString(), {}});
        } else {
            paragraph.append(line.toString());
        }
    };

    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            handle(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    // The last line has no break after it, so the loop never handles it.
    handle(text.sliced(start));
    flush();
    // A fence left open still yields its lines, so no text is lost.
    if (inCode)
        out.append(Block{Block::Kind::code, code.join(u'\n'), {}});
    return out;
}

StyledText MessageMarkdown::inlineText(QStringView text) {
    return InlineMarkdown::parse(text);
}

QString MessageMarkdown::kindName(Block::Kind kind) {
    switch (kind) {
    case Block::Kind::paragraph:
        return QStringLiteral("paragraph");
    case Block::Kind::heading:
        return QStringLiteral("heading");
    case Block::Kind::item:
        return QStringLiteral("item");
    case Block::Kind::quote:
        return QStringLiteral("quote");
    case Block::Kind::code:
        return QStringLiteral("code");
    }
    return {};
}
