// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchGeometry.h"

#include "Inbox.h"
#include "MessageContent.h"
#include "MessageContentCache.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>

namespace {

// The strip's message is set in the 10-point medium font, as the top row draws it.
const QFontMetricsF& stripMessageMetrics() {
    // A function-local static, so the font and its metrics are built on the first call, when a
    // strip message first has to be measured, and reused afterwards.
    static const QFontMetricsF metrics = [] {
        QFont font;
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        return QFontMetricsF(font);
    }();
    return metrics;
}

} // namespace

// The probe is set before anything can ask for a size, because compute() at the end may reach
// readerSize(), which calls it. That first compute() fills m_state directly, so construction emits
// no presentationChanged. The resize rule captures this, which is why the destructor has to take
// it out of the inbox again.
NotchGeometry::NotchGeometry(Inbox* inbox, QObject* parent) : QObject(parent), m_inbox(inbox) {
    // The reader shows what the content cache parsed; the same parse decides whether attachments show.
    m_hasAttachments = [inbox](const Message& message) {
        const SharedMessageContent content = inbox->contentCache().content(message.body);
        return content && !content->attachments().isEmpty();
    };
    inbox->setReaderResizeRule([this] { return canResizeReader(); });
    for (auto signal : {&Inbox::selectedIDChanged, &Inbox::listChanged, &Inbox::selectedChanged,
                        &Inbox::connectionErrorChanged})
        connect(inbox, signal, this, &NotchGeometry::recompute);
    const NotchViewState* view = &inbox->view();
    for (auto signal : {&NotchViewState::expandedChanged, &NotchViewState::readerTuckedChanged,
                        &NotchViewState::notchWidthChanged, &NotchViewState::topInsetChanged,
                        &NotchViewState::hasNotchChanged})
        connect(view, signal, this, &NotchGeometry::recompute);
    // New message data takes its own slot because the generation must rise before recomputing.
    // Connected straight to recompute(), the same selection would keep its old cached reader size.
    connect(inbox, &Inbox::messagesChanged, this, &NotchGeometry::messagesWritten);
    connect(view, &NotchViewState::geometryProfileChanged, this, &NotchGeometry::profileChanged);
    m_state = compute();
}

NotchGeometry::~NotchGeometry() {
    // The QPointer is null when the inbox was destroyed first; otherwise the rule would be left
    // holding a dangling pointer to this object.
    if (m_inbox)
        m_inbox->setReaderResizeRule({});
}

void NotchGeometry::setAttachmentProbe(AttachmentProbe probe) {
    m_hasAttachments = std::move(probe);
    // Another probe may answer differently for the same message, so the size measured with the old
    // one must not be reused.
    ++m_generation;
    recompute();
}

void NotchGeometry::setAvailableHeight(qreal height) {
    if (height == m_availableHeight)
        return;
    m_availableHeight = height;
    recompute();
}

void NotchGeometry::setKeepsStrip(bool keeps) {
    if (keeps == m_keepsStrip)
        return;
    m_keepsStrip = keeps;
    recompute();
}

void NotchGeometry::messagesWritten() {
    ++m_generation;
    recompute();
}

QString NotchGeometry::profile() const {
    return m_inbox ? m_inbox->view().geometryProfileName() : QStringLiteral("entrance");
}

// Without an inbox or a selection this is the list size. The cached size counts only if the inbox
// still holds one and both the message id and the generation match; otherwise the texts are
// collected, measured, and stored along with the new id and generation.
QSizeF NotchGeometry::readerSize() const {
    if (!m_inbox)
        return {NotchGeometryRules::listWidth, NotchGeometryRules::listHeight};
    const std::optional<Message> selected = m_inbox->selected();
    if (!selected)
        return {NotchGeometryRules::listWidth, NotchGeometryRules::listHeight};
    const auto& cached = m_inbox->cachedReaderSize();
    if (cached && m_measuredFor == selected->id && m_measuredGeneration == m_generation)
        return *cached;

    ReaderMeasure::Input input;
    input.live = m_inbox->live();
    input.subject = displayLine(selected->subject); // measured as the reader shows it
    input.hasAttachments = m_hasAttachments && m_hasAttachments(*selected);
    input.texts.append(selected->body);
    for (const Message& member : m_inbox->members(*selected)) {
        // The selected body was already added first, so its own entry is skipped and not measured
        // twice. Order matters: joinedText() stops at a character limit, so later texts are the
        // ones dropped.
        if (member.id != selected->id)
            input.texts.append(member.body);
    }
    for (const DemoReply& reply : selected->replies)
        input.texts.append(reply.body);
    const QSizeF size = ReaderMeasure::measure(input);
    m_inbox->setCachedReaderSize(size);
    m_measuredFor = selected->id;
    m_measuredGeneration = m_generation;
    return size;
}

// Works from the current selection instead of m_state, so the inbox's rule gets an up-to-date
// answer even before recompute() has run. The comparison is strict: a reader of exactly 352 cannot
// be resized, one of 380 can.
bool NotchGeometry::canResizeReader() const {
    if (!m_inbox || !m_inbox->selected())
        return false;
    return readerSize().height() > NotchGeometryRules::listHeight;
}

void NotchGeometry::toggleReaderSize() {
    if (m_inbox)
        m_inbox->toggleReaderSize();
}

NotchGeometry::State NotchGeometry::compute() const {
    State state;
    if (!m_inbox)
        return state;
    NotchGeometryInput& in = state.input;
    in.expanded = m_inbox->view().expanded();
    in.hasSelection = m_inbox->selected().has_value();
    in.readerTucked = m_inbox->view().readerTucked();
    in.hasNotch = m_inbox->view().hasNotch();
    in.notchWidth = m_inbox->view().notchWidth();
    in.topInset = m_inbox->view().topInset();
    in.totalUnreadCount = m_inbox->totalUnreadCount();
    in.availableHeight = m_availableHeight;
    in.keepsStrip = m_keepsStrip;
    // The error text is fetched only for a collapsed, kept strip with nothing unread. In every
    // other case the message stays empty and its width 0, which compactWidth() takes as no
    // message.
    if (m_keepsStrip && !in.expanded && in.totalUnreadCount == 0) {
        state.stripMessage = m_inbox->connectionErrorText();
        if (!state.stripMessage.isEmpty())
            in.stripMessageWidth = std::ceil(stripMessageMetrics().horizontalAdvance(state.stripMessage));
    }
    if (in.hasSelection)
        in.readerSize = readerSize();
    state.presentation = NotchGeometryRules::presentation(in);
    state.compactWidth = NotchGeometryRules::compactWidth(in);
    state.contentWidth = NotchGeometryRules::contentWidth(in);
    state.contentHeight = NotchGeometryRules::contentHeight(in);
    // Compares the measured height, not the one cut to the screen, so a 500 high reader stays
    // resizable on a screen that leaves it only 300.
    state.canResize = in.hasSelection && in.readerSize.height() > NotchGeometryRules::listHeight;
    return state;
}

void NotchGeometry::recompute() {
    State next = compute();
    // Equality leaves out inputs such as the unread count, so going from 1 to 2 unread emits
    // nothing, as the strip width is the same. m_state is replaced before either notification, so
    // handlers that read the getters see the new values.
    if (next == m_state)
        return;
    m_state = next;
    // Whether the reader can be resized is answered here; the inbox republishes it.
    if (m_inbox)
        m_inbox->readerResizeRuleChanged();
    emit presentationChanged();
}
