// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// A body with or without an attachment block: splitting and building the content never fail,
// the text is always the start of the body, and no more than six files come out.

#include "MessageContent.h"
#include "VisualizationFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto split = VisualizationFile::split(body);
    if (!body.startsWith(split.text) || split.files.size() > VisualizationFile::maximumFiles)
        std::abort();
    if (!split.files.isEmpty() && split.text.size() >= body.size())
        std::abort();

    const MessageContent content(body);
    if (content.attachments().size() > split.files.size() || content.cost() < 4 * qint64(size > 0 ? 1 : 0))
        std::abort();
    for (const auto& attachment : content.attachments())
        if (attachment.file.type != u"text/html")
            std::abort();
    return 0;
}
