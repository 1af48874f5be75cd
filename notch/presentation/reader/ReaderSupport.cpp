// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ReaderSupport.h"

#include "Inbox.h"
#include "MessageContentCache.h"
#include "MessageMarkdown.h"
#include "ReaderRules.h"
#include "VisualizationSaver.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickWindow>
#include <QUrl>

namespace {

// Rich text ignores a Text's link colour, so links carry the reader's tint themselves. The markup layer
// escapes every character of the message, so `<a href="` only ever starts one of its own links.
QString tintLinks(QString richText) {
    // This matches exact text: if the markup layer ever wrote another attribute before href, links
    // would silently lose their tint.
    return richText.replace(QLatin1String("<a href=\""), QLatin1String("<a style=\"color:#f0b3c4\" href=\""));
}

} // namespace

// Copies the parsed message into plain maps and lists, since QML reads those by key. Blocks and
// attachments keep the order they have in the parsed content.
QVariantMap ReaderSupport::content(QObject* inboxObject, const QString& body) const {
    auto* inbox = qobject_cast<Inbox*>(inboxObject);
    // Without an Inbox (null or another type) the body is parsed afresh on each call. The shared
    // pointer keeps the content alive through both loops, whatever the cache does meanwhile.
    const SharedMessageContent content =
        inbox ? inbox->contentCache().content(body) : std::make_shared<const MessageContent>(body);
    QVariantList blocks;
    blocks.reserve(content->blocks().size());
    for (const MessageContentBlock& block : content->blocks()) {
        blocks.append(QVariantMap{{QStringLiteral("kind"), block.kindName()},
                                  {QStringLiteral("marker"), block.marker},
                                  {QStringLiteral("richText"), tintLinks(block.richText())},
                                  {QStringLiteral("plainText"), block.plainText()}});
    }
    QVariantList attachments;
    for (const MessageContent::Attachment& attachment : content->attachments()) {
        attachments.append(QVariantMap{{QStringLiteral("name"), attachment.file.name},
                                       {QStringLiteral("type"), attachment.file.type},
                                       {QStringLiteral("data"), attachment.file.data},
                                       {QStringLiteral("html"), attachment.html}});
    }
    return {{QStringLiteral("blocks"), blocks}, {QStringLiteral("attachments"), attachments}};
}

QString ReaderSupport::body(bool tucked, const QVariant& message) const {
    // QML may pass undefined or null while no message is selected; that falls back to the detail
    // body, even when tucked.
    if (!message.canConvert<Message>())
        return ReaderRules::bodyName(ReaderRules::Body::detail);
    return ReaderRules::bodyName(ReaderRules::body(tucked, message.value<Message>()));
}

bool ReaderSupport::canSend(const QString& draft) const {
    return ReaderRules::canSend(draft);
}

// The excerpt is cut before parsing, so a huge body costs no more than its first 4096 characters.
QString ReaderSupport::excerptRichText(const QString& body) const {
    return tintLinks(MessageMarkdown::inlineText(ReaderRules::excerpt(body)).richText());
}

// Trimming also drops a line feed left at the end, such as the one excerpt appends to short text.
QString ReaderSupport::excerptPlainText(const QString& body) const {
    return MessageMarkdown::inlineText(ReaderRules::excerpt(body)).plainText().trimmed();
}

bool ReaderSupport::outgoing(const QString& sender) const {
    return ReaderRules::outgoing(sender);
}

void ReaderSupport::copyText(const QString& text) const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // A fresh object holding only text, so no other format from an earlier copy remains beside it.
    auto* data = new QMimeData; // the clipboard takes it
    data->setText(text);
    clipboard->setMimeData(data);
}

bool ReaderSupport::openLink(const QString& address) const {
    // Strict parsing makes a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl url(address, QUrl::StrictMode);
    // Message text supplies the address, so just these three schemes reach the desktop. A relative
    // address such as page.html has an empty scheme and returns false.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("mailto")))
        return false;
    return QDesktopServices::openUrl(url);
}

void ReaderSupport::saveVisualization(const QString& name, const QString& base64Data,
                                      QQuickItem* from) const {
    // With no item, or one not in a window, the dialog opens without a transient parent. The call
    // returns once the dialog has closed, and the result of the write is not passed on to QML.
    VisualizationSaver::save(name, base64Data, from ? from->window() : nullptr);
}
