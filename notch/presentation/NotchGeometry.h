// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "NotchPresentation.h"
#include "ReaderMeasure.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUuid>
#include <functional>
#include <optional>

class Inbox;
struct Message;

// The geometry of the notch surface, computed from inbox state: the phase and size of the presentation,
// the content area, and the measured reader size (cached in the inbox until the selection or the
// messages change). Installs the reader-resize rule into the inbox. Every property shares one NOTIFY
// signal that fires only when some value really changed, so a binding to the presented size sees one
// change per inbox change.
class NotchGeometry : public QObject {
    Q_OBJECT
    Q_PROPERTY(NotchPresentation presentation READ presentation NOTIFY presentationChanged)
    Q_PROPERTY(QString phase READ phaseName NOTIFY presentationChanged)
    Q_PROPERTY(QSizeF presentedSize READ presentedSize NOTIFY presentationChanged)
    Q_PROPERTY(qreal compactWidth READ compactWidth NOTIFY presentationChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY presentationChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY presentationChanged)
    Q_PROPERTY(qreal height READ height NOTIFY presentationChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY presentationChanged)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY presentationChanged)
    Q_PROPERTY(qreal topInset READ topInset NOTIFY presentationChanged)
    Q_PROPERTY(qreal notchWidth READ notchWidth NOTIFY presentationChanged)
    Q_PROPERTY(bool canResizeReader READ canResizeReader NOTIFY presentationChanged)
    Q_PROPERTY(bool keepsStrip READ keepsStrip NOTIFY presentationChanged)
    // What the collapsed strip says while it shows nothing else; empty when it shows no message.
    Q_PROPERTY(QString stripMessage READ stripMessage NOTIFY presentationChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY profileChanged)

public:
    // Whether a message's content has attachments; by default the inbox's content cache answers.
    using AttachmentProbe = std::function<bool(const Message&)>;

    explicit NotchGeometry(Inbox* inbox, QObject* parent = nullptr);
    ~NotchGeometry() override;

    NotchPresentation presentation() const { return m_state.presentation; }
    QString phaseName() const { return m_state.presentation.phaseName(); }
    QSizeF presentedSize() const { return m_state.presentation.size; }
    qreal compactWidth() const { return m_state.compactWidth; }
    qreal contentWidth() const { return m_state.contentWidth; }
    qreal contentHeight() const { return m_state.contentHeight; }
    qreal height() const { return m_state.presentation.size.height(); }
    bool expanded() const { return m_state.input.expanded; }
    bool hasNotch() const { return m_state.input.hasNotch; }
    qreal topInset() const { return m_state.input.topInset; }
    qreal notchWidth() const { return m_state.input.notchWidth; }
    bool canResizeReader() const;
    QString profile() const;
    bool keepsStrip() const { return m_keepsStrip; }
    QString stripMessage() const { return m_state.stripMessage; }

    // The reader size of the selected message: measured once per selection, then read from the cache.
    QSizeF readerSize() const;

    Q_INVOKABLE void toggleReaderSize();

    // The height the panel's screen can show below its top edge; an open surface is cut to it.
    void setAvailableHeight(qreal height);
    qreal availableHeight() const { return m_availableHeight; }

    // Set by the shell when nothing else of the app can be seen or clicked (no system tray): the
    // collapsed strip then stays visible with nothing unread and shows a refresh error in its place.
    void setKeepsStrip(bool keeps);

    void setAttachmentProbe(AttachmentProbe probe);

signals:
    void presentationChanged();
    void profileChanged();

private:
    struct State {
        NotchGeometryInput input;
        NotchPresentation presentation;
        qreal compactWidth = 0;
        qreal contentWidth = 0;
        qreal contentHeight = 0;
        bool canResize = false;
        QString stripMessage;
        friend bool operator==(const State& a, const State& b) {
            return a.presentation == b.presentation && a.compactWidth == b.compactWidth &&
                   a.stripMessage == b.stripMessage && a.input.keepsStrip == b.input.keepsStrip &&
                   a.contentWidth == b.contentWidth && a.contentHeight == b.contentHeight &&
                   a.canResize == b.canResize && a.input.expanded == b.input.expanded &&
                   a.input.hasNotch == b.input.hasNotch && a.input.topInset == b.input.topInset &&
                   a.input.notchWidth == b.input.notchWidth;
        }
    };

    State compute() const;
    void recompute();
    void messagesWritten();

    QPointer<Inbox> m_inbox;
    qreal m_availableHeight = NotchGeometryInput{}.availableHeight;
    bool m_keepsStrip = false;
    State m_state;
    AttachmentProbe m_hasAttachments;
    // Which selection and which generation of `messages` the inbox's cached reader size belongs to; a
    // cache left over from another selection is measured again.
    mutable std::optional<QUuid> m_measuredFor;
    mutable quint64 m_measuredGeneration = 0;
    quint64 m_generation = 1;
};
