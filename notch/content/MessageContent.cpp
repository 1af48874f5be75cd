// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "MessageContent.h"

#include "Utf8Length.h"

#include <QStringDecoder>

// Turns a raw message body into the blocks and attachments a reader shows. The constructor splits
// the body into text and files, parses the text into blocks and styles the inline markup of all
// but code blocks. Each file then passes through the size check, the Base64 decoder and the UTF-8
// decoder, and one that fails a step is left out without an error. Rich text is not stored but
// made from a block on each call.
QString MessageContentBlock::richText() const {
    if (kind != Kind::code)
        return text.richText();
    StyledText raw;
    raw.append(StyledRun::plain(code));
    return raw.richText();
}

static int base64Value(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

std::optional<QByteArray> MessageContent::decodeBase64(QStringView data) {
    if (data.size() % 4 != 0)
        return std::nullopt;
    // Only one or two "=" at the very end count as padding; one anywhere else has no digit value
    // and rejects the data. "QQ==" has a body of two digits, 12 bits, which give the single byte
    // 0x41.
    qsizetype padding = 0;
    if (!data.isEmpty() && data.back() == u'=')
        padding = data.size() >= 2 && data[data.size() - 2] == u'=' ? 2 : 1;
    QByteArray out;
    out.reserve(data.size() / 4 * 3);
    const char16_t* p = data.utf16();
    const qsizetype body = data.size() - padding;
    quint32 accumulator = 0;
    int bits = 0;
    for (qsizetype i = 0; i < body; ++i) {
        const int v = base64Value(p[i]);
        if (v < 0)
            return std::nullopt;
        // Old high bits fall off the unsigned accumulator harmlessly, since at most 6 unread bits
        // are pending when a digit arrives.
        accumulator = (accumulator << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((accumulator >> bits) & 0xFF));
        }
    }
    return out;
}

std::optional<QString> MessageContent::displayableHtml(const VisualizationFile& file) {
    if (file.type != u"text/html")
        return std::nullopt;
    // Decide on the size before decoding anything large.
    const qsizetype padding = file.data.endsWith(u"==") ? 2 : file.data.endsWith(u'=') ? 1 : 0;
    // For well-formed data this is the exact decoded size: 8 characters ending in "==" give 6 - 2
    // = 4 bytes.
    if (file.data.size() / 4 * 3 - padding > maximumAttachmentBytes)
        return std::nullopt;
    const auto bytes = decodeBase64(file.data);
    if (!bytes || bytes->size() > maximumAttachmentBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // The conversion runs on assignment to the QString, so hasError() has an answer only after
    // this line.
    QString html = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return html;
}

MessageContent::MessageContent(const QString& body) {
    const VisualizationFile::Split split = VisualizationFile::split(body);
    const QList<MessageMarkdown::Block> parsed = MessageMarkdown::blocks(split.text);
    m_blocks.reserve(parsed.size());
    for (const auto& b : parsed) {
        Block block;
        block.kind = b.kind;
        if (b.kind == Block::Kind::code)
            block.code = b.text;
        else
            block.text = MessageMarkdown::inlineText(b.text);
        block.marker = b.marker;
        m_blocks.append(std::move(block));
    }
    qint64 htmlBytes = 0;
    for (const auto& file : split.files) {
        if (auto html = displayableHtml(file)) {
            htmlBytes += utf8Length(*html);
            m_attachments.append(Attachment{file, std::move(*html)});
        }
    }
    m_cost = 4 * qint64(utf8Length(body)) + 2 * htmlBytes;
}
