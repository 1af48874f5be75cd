// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Inline styling of arbitrary text: only allowed links survive, and the rich text made from the
// runs carries no markup but our own tags.

#include "InlineMarkdown.h"
#include "MessageMarkdown.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const StyledText styled = MessageMarkdown::inlineText(text);
    for (const auto& run : styled.runs) {
        if (run.text.isEmpty())
            std::abort();
        if (run.link && !InlineMarkdown::isAllowedLink(*run.link))
            std::abort();
        if (run.link && (run.link->contains(u'"') || run.link->contains(u'<') || run.link->contains(u' ')))
            std::abort();
    }
    static const QRegularExpression ownTags(
        QStringLiteral("</?(b|i|s|code)>|<br>|<a href=\"[^\"<>]*\">|</a>"));
    QString rest = styled.richText();
    rest.remove(ownTags);
    if (rest.contains(u'<') || rest.contains(u'>') || rest.contains(u'"'))
        std::abort();
    return 0;
}
