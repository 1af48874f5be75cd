// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "MessageMarkdown.h"
#include "StyledText.h"
#include "VisualizationFile.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <memory>

// One block of a message as the reader shows it; QML reads its fields.
struct MessageContentBlock {
    Q_GADGET
    Q_PROPERTY(QString kind READ kindName)
    Q_PROPERTY(QString marker MEMBER marker)
    Q_PROPERTY(QString richText READ richText)
    Q_PROPERTY(QString plainText READ plainText)

public:
    using Kind = MessageMarkdown::Block::Kind;
    Kind kind = Kind::paragraph;
    StyledText text; // paragraph, heading, item text, quote
    QString marker;  // item only
    QString code;    // code only, raw

    QString kindName() const { return MessageMarkdown::kindName(kind); }
    // Rich text for a QML Text (textFormat: Text.RichText); a code block's raw text is escaped too.
    QString richText() const;
    QString plainText() const { return kind == Kind::code ? code : text.plainText(); }
    bool operator==(const MessageContentBlock&) const = default;
};

// A body as the reader shows it: styled blocks, then the attachments that can be displayed.
// Immutable once made; the cache and every view that shows it share one instance.
class MessageContent {
public:
    using Block = MessageContentBlock;

    struct Attachment {
        VisualizationFile file;
        QString html; // the file's decoded content
    };

    static constexpr qsizetype maximumAttachmentBytes = 5'242'880;

    explicit MessageContent(const QString& body);

    const QList<Block>& blocks() const { return m_blocks; }
    const QList<Attachment>& attachments() const { return m_attachments; }
    // 4 x UTF-8 bytes of the whole body + 2 x UTF-8 bytes of every attachment's html.
    qint64 cost() const { return m_cost; }

    // The file's content when it is displayable: type exactly "text/html", data in strict standard
    // Base64 (padded, nothing outside the alphabet), at most 5 MiB decoded, valid UTF-8.
    static std::optional<QString> displayableHtml(const VisualizationFile& file);
    // Strict standard Base64, as files carry it; nothing when it is not.
    static std::optional<QByteArray> decodeBase64(QStringView data);

private:
    QList<Block> m_blocks;
    QList<Attachment> m_attachments;
    qint64 m_cost = 0;
};

using SharedMessageContent = std::shared_ptr<const MessageContent>;

Q_DECLARE_METATYPE(MessageContentBlock)
