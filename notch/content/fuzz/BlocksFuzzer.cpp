// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Block parsing of arbitrary text: one-line blocks never hold a line break, and every block's
// text comes from the input.

#include "MessageMarkdown.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& block : MessageMarkdown::blocks(text)) {
        using Kind = MessageMarkdown::Block::Kind;
        const bool oneLine =
            block.kind == Kind::heading || block.kind == Kind::item || block.kind == Kind::quote;
        if (oneLine && (block.text.contains(u'\n') || block.text.contains(u'\r')))
            std::abort();
        if (block.kind == Kind::item && block.marker.isEmpty())
            std::abort();
        if (block.text.size() > text.size())
            std::abort();
    }
    return 0;
}
