// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "StyledText.h"

// Holds styled text as a list of runs and writes it out as plain or rich text. append() keeps the
// list in its shortest form, with no empty runs and no two neighbours of the same style.
// richText() wraps each run in its own tags and passes its text and link target through
// appendEntity(), so characters of the message cannot act as markup.
QString StyledText::plainText() const {
    QString out;
    for (const auto& run : runs)
        out += run.text;
    return out;
}

void StyledText::append(const StyledRun& run) {
    if (run.text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().sameStyle(run))
        runs.last().text += run.text;
    else
        runs.append(run);
}

// The five characters that markup gives a meaning to, as entities. False for every other character.
static bool appendEntity(QString& out, QChar c) {
    switch (c.unicode()) {
    case u'&':
        out += QLatin1String("&amp;");
        return true;
    case u'<':
        out += QLatin1String("&lt;");
        return true;
    case u'>':
        out += QLatin1String("&gt;");
        return true;
    case u'"':
        out += QLatin1String("&quot;");
        return true;
    case u'\'':
        out += QLatin1String("&#39;");
        return true;
    default:
        return false;
    }
}

// Escapes text for the rich text engine. Spaces that HTML would collapse (at the start of a line or
// after another space) and tabs become no-break spaces, line breaks become <br>.
static void appendEscaped(QString& out, QStringView text, bool& atLineStart, bool& afterSpace) {
    // The two flags belong to the caller and describe the output so far. In "a  b" the first space
    // stays plain and sets afterSpace, so the second becomes a no-break space.
    for (const QChar c : text) {
        if (appendEntity(out, c)) {
            atLineStart = false;
            afterSpace = false;
            continue;
        }
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case 0x2028:
        case 0x2029:
            out += QLatin1String("<br>");
            atLineStart = true;
            afterSpace = false;
            // This continues the character loop, which skips the flag updates after the switch;
            // those would clear atLineStart again.
            continue;
        case u' ':
            out += (atLineStart || afterSpace) ? QLatin1String("&nbsp;") : QLatin1String(" ");
            atLineStart = false;
            afterSpace = true;
            continue;
        case u'\t':
            out += QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;");
            break;
        case 0:
            // A null character is shown as the replacement character.
            out += QChar(0xFFFD);
            break;
        default:
            out += c;
            break;
        }
        atLineStart = false;
        // A space right after a tab is treated like one after another space and becomes a no-break
        // space.
        afterSpace = c == u'\t';
    }
}

static void appendAttribute(QString& out, QStringView text) {
    for (const QChar c : text) {
        // Quotes become entities here too, so a target cannot end the attribute it is written
        // into.
        if (appendEntity(out, c))
            continue;
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("%%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
}

QString StyledText::richText() const {
    QString out;
    // Both flags live across runs, so a space that ends one run and a space that starts the next
    // still count as neighbours.
    bool atLineStart = true;
    bool afterSpace = false;
    for (const auto& run : runs) {
        if (run.link) {
            out += QLatin1String("<a href=\"");
            appendAttribute(out, *run.link);
            out += QLatin1String("\">");
        }
        if (run.strong)
            out += QLatin1String("<b>");
        if (run.emphasis)
            out += QLatin1String("<i>");
        if (run.strike)
            out += QLatin1String("<s>");
        if (run.code)
            out += QLatin1String("<code>");
        appendEscaped(out, run.text, atLineStart, afterSpace);
        // Tags close in the reverse order of opening and within the same run, so they nest
        // properly whatever styles are combined.
        if (run.code)
            out += QLatin1String("</code>");
        if (run.strike)
            out += QLatin1String("</s>");
        if (run.emphasis)
            out += QLatin1String("</i>");
        if (run.strong)
            out += QLatin1String("</b>");
        if (run.link)
            out += QLatin1String("</a>");
    }
    return out;
}
