// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "StyledText.h"

#include <QStringView>

// Inline-only markup: emphasis, strong emphasis, code spans, strikethrough, links and autolinks,
// backslash escapes and character references, following CommonMark's inline rules (delimiter
// runs, the rule of three, link destinations and titles). Block syntax is not recognised and every
// white space character and line break is kept as written.
struct InlineMarkdown {
    // Links survive only for these schemes; others (and relative targets) keep their text, unlinked.
    static bool isAllowedLink(QStringView destination);
    static StyledText parse(QStringView text);
};
