// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchPanel.h"

#include "HoverIntent.h"
#include "LayerShellProperties.h"
#include "NotchSurfacePath.h"
#include "platform/WaylandSession.h"
#include "platform/X11Desktop.h"

#include <QGuiApplication>
#include <algorithm>
#include <QMouseEvent>
#include <QQuickItem>
#include <QRegion>

NotchPanel::NotchPanel(QQmlEngine* engine) : QQuickView(engine, nullptr) {
    // A visible Qt Quick tooltip filters the window's presses and delivers them into the scene
    // itself, so they never reach event() below: a right click then opened no menu, and a click gave
    // the notch no keyboard. Presses are taken here first, before any filter on the window.
    qApp->installEventFilter(this);
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    // On XWayland a managed window is placed where the desktop likes, takes the keyboard when mapped and
    // keeps taking clicks outside its shape from the Wayland windows below; an unmanaged one sits where
    // it asks to, takes no focus and takes clicks only on its shape.
    m_fitsSurface = WaylandSession::backend() == WaylandSession::Backend::xwayland;
    if (m_fitsSurface)
        setFlag(Qt::X11BypassWindowManagerHint);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(side, side);
    setMinimumSize(m_fitsSurface ? QSize(1, 1) : QSize(side, side));
    setMaximumSize(QSize(side, side));
    if (m_fitsSurface) {
        // Long enough to outlast the gap between two frames of an animation, short enough that the
        // empty part of the window lets clicks through right after the surface settled.
        m_settle.setSingleShot(true);
        m_settle.setInterval(150);
        connect(&m_settle, &QTimer::timeout, this, [this] { fitHover(m_hover, true); });
        // The empty frame has left once it is swapped, but the desktop may still hold the one before
        // for a moment: moving right away still showed it at the new place now and then, a frame's time
        // later it did not.
        m_presentWait.setSingleShot(true);
        m_presentWait.setInterval(20);
        connect(this, &QQuickWindow::frameSwapped, this, [this] {
            if (m_blank && m_pendingRect && !m_presentWait.isActive())
                m_presentWait.start();
        });
        connect(&m_presentWait, &QTimer::timeout, this, [this] {
            if (!m_pendingRect)
                return;
            const QRect target = *m_pendingRect;
            m_pendingRect.reset();
            setWindowRect(target);
        });
        // Whatever the window system does or fails to do, the notch is not left undrawn.
        m_blankLimit.setSingleShot(true);
        m_blankLimit.setInterval(400);
        connect(&m_blankLimit, &QTimer::timeout, this, [this] {
            if (m_pendingRect) {
                const QRect target = *m_pendingRect;
                m_pendingRect.reset();
                setWindowRect(target);
            }
            unblank();
        });
        // Popups of the views are drawn in this window and may reach past the surface: the window
        // covers the whole box while one shows.
        connect(this, &QQuickWindow::afterAnimating, this, [this] {
            const bool shown = popupShown();
            if (shown != m_popupShown) {
                m_popupShown = shown;
                fitHover(m_hover, false);
            }
        });
    }
    // Mapping the panel must not take focus from the application the user is in.
    setProperty("_q_showWithoutActivating", true);
    setTitle(QStringLiteral("Tavrin Notch"));
    // On a Wayland compositor with layer shell this window is the layer surface, in the namespace below.
    setProperty(LayerShellProperties::layerSurface, QStringLiteral("tavrin-notch"));
    setKeyboardWanted(false);
}

bool NotchPanel::typing() const {
    QObject* focus = QGuiApplication::focusObject();
    return focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit")) &&
           focus->property("activeFocus").toBool();
}

void NotchPanel::setKeyboardWanted(bool wanted) {
    const QString now = property(LayerShellProperties::keyboard).toString();
    if (!wanted && now == QLatin1String(LayerShellProperties::keyboardOnDemand) && isActive())
        m_keyboardReleased = true;
    else if (wanted)
        m_keyboardReleased = false;
    setProperty(LayerShellProperties::keyboard,
                QLatin1String(wanted ? LayerShellProperties::keyboardOnDemand : LayerShellProperties::keyboardNone));
}

void NotchPanel::present() {
    show();
    raise();
    X11Desktop::applyPanelHints(this);
    // A mask set before the native window existed is not carried over: apply it again.
    const QSizeF presented = m_lastPresented;
    m_lastPresented = QSizeF(-1, -1);
    followSurface(presented, m_lastExpanded, m_lastHasNotch);
}

void NotchPanel::placeAt(QPoint origin) {
    m_origin = origin;
    setPosition(m_fitsSurface ? origin + m_windowInBox.topLeft() : origin);
}

QRect NotchPanel::box() const {
    return m_fitsSurface ? QRect(m_origin, QSize(side, side)) : QRect(position(), size());
}

QRect NotchPanel::fittedWindow(const QRectF& hover, bool whole) {
    const QRect all(0, 0, side, side);
    if (whole)
        return all;
    const QRect covered = hover.toAlignedRect().intersected(all);
    if (covered.isEmpty())
        return QRect(side / 2 - 1, 0, 2, 1);
    const int half = std::max(side / 2 - covered.left(), covered.right() + 1 - side / 2);
    return QRect(side / 2 - half, 0, 2 * half, covered.bottom() + 1).intersected(all);
}

bool NotchPanel::popupShown() const {
    const QQuickItem* root = contentItem();
    if (!root)
        return false;
    const QList<QQuickItem*> children = root->childItems();
    for (const QQuickItem* child : children) {
        if (!child->inherits("QQuickOverlay"))
            continue;
        const QList<QQuickItem*> popups = child->childItems();
        for (const QQuickItem* popup : popups) {
            if (popup->isVisible())
                return true;
        }
    }
    return false;
}

void NotchPanel::applyWindowRect(const QRect& inBox) {
    if (inBox.left() == m_windowInBox.left() || !isExposed() || !contentItem()) {
        // The left edge stays: the last frame stays where it was drawn, and the new part shows once
        // drawn. (A move still waiting for its empty frame is no longer wanted.)
        m_pendingRect.reset();
        m_presentWait.stop();
        setWindowRect(inBox);
        return;
    }
    m_pendingRect = inBox;
    if (!m_blank) {
        m_blank = true;
        contentItem()->setOpacity(0);
        update();
        m_blankLimit.start();
    }
}

void NotchPanel::setWindowRect(const QRect& inBox) {
    m_windowInBox = inBox;
    const QRect wanted(m_origin + inBox.topLeft(), inBox.size());
    setGeometry(wanted);
    applyInputRegion();
    // The window system takes the next frame after the new geometry, so it is drawn for it.
    unblank();
}

void NotchPanel::unblank() {
    if (!m_blank)
        return;
    m_blank = false;
    m_blankLimit.stop();
    if (contentItem())
        contentItem()->setOpacity(1);
    update();
}

void NotchPanel::fitHover(const QRectF& hover, bool settled) {
    m_hover = hover;
    if (m_fitsSurface) {
        const QRect wanted = fittedWindow(hover, m_popupShown);
        if (wanted == windowTarget()) {
            m_settle.stop();
        } else if (settled) {
            applyWindowRect(wanted);
        } else {
            // Growing as the surface grows would resize the window on every frame: it takes the whole
            // box at once and shrinks to the surface when that settles.
            if (!windowTarget().contains(wanted))
                applyWindowRect(fittedWindow(hover, true));
            if (wanted != windowTarget())
                m_settle.start();
        }
    }
    applyInputRegion();
}

void NotchPanel::applyInputRegion() {
    if (m_hover.isEmpty())
        setInputRegion(QRegion(0, 0, 1, 1));
    else
        setInputRegion(m_hover.translated(-m_windowInBox.topLeft()).toAlignedRect());
}

void NotchPanel::makeKey() {
    raise();
    setKeyboardWanted(true);
    if (WaylandSession::backend() != WaylandSession::Backend::xwayland)
        requestActivate();
    else if (m_pointerInWindow)
        // Only while the user works in the notch (a click, its menu): an arriving message that opens it
        // must not take the keyboard from the window the user types in.
        X11Desktop::takeInputFocus(this);
}

void NotchPanel::resignKey() {
    // There is no "resign" on X11: handing focus back happens when the user clicks elsewhere. Dropping the
    // focus item keeps typing from landing in the notch meanwhile.
    if (contentItem())
        contentItem()->setFocus(false);
}

void NotchPanel::setClickThrough(bool on) {
    if (on == m_clickThrough || WaylandSession::pointerLimited())
        return;
    m_clickThrough = on;
    setFlag(Qt::WindowTransparentForInput, on);
}

QRectF NotchPanel::presentedRect(QSizeF presented) const {
    const QRectF panel(box());
    return QRectF(panel.center().x() - presented.width() / 2, panel.top(), presented.width(),
                  presented.height());
}

void NotchPanel::setCompositing(bool compositing) {
    if (compositing == m_compositing)
        return;
    m_compositing = compositing;
    m_lastPresented = QSizeF(-1, -1);
    if (compositing && !WaylandSession::pointerLimited())
        setInputRegion(QRegion());
    followSurface(m_lastPresented, m_lastExpanded, m_lastHasNotch);
}

void NotchPanel::followSurface(QSizeF presented, bool expanded, bool hasNotch) {
    if (presented == m_lastPresented && expanded == m_lastExpanded && hasNotch == m_lastHasNotch)
        return;
    m_lastPresented = presented;
    m_lastExpanded = expanded;
    m_lastHasNotch = hasNotch;
    if (presented.width() < 0)
        return;
    const qreal w = std::max(presented.width(), qreal(0));
    const qreal h = std::max(presented.height(), qreal(0));
    if (WaylandSession::pointerLimited()) {
        // The hover rectangle: where the pointer counts as inside, and so where the panel takes clicks.
        const qreal m = expanded ? HoverIntent::expandedMargin : HoverIntent::collapsedMargin;
        fitHover(w <= 0 || h <= 0 ? QRectF() : QRectF((side - w) / 2 - m, 0, w + 2 * m, h + m), false);
        return;
    }
    if (m_compositing)
        return;
    if (w <= 0 || h <= 0) {
        // An empty mask would mean "no mask"; one transparent-for-input pixel off the surface stands in.
        setInputRegion(QRegion(0, 0, 1, 1));
        return;
    }
    QPainterPath path = NotchSurfacePath::path(QSizeF(w, h), NotchSurfacePath::topRadius(hasNotch),
                                               NotchSurfacePath::bottomRadius(expanded));
    path.translate((width() - w) / 2, 0);
    setInputRegion(QRegion(path.toFillPolygon().toPolygon()));
}

void NotchPanel::setInputRegion(const QRegion& region) {
    m_inputRegion = region;
    setMask(region);
}

bool NotchPanel::eventFilter(QObject* watched, QEvent* event) {
    // Handled in full here: letting it go on would deliver the same press to event() a second time.
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        NotchPanel::event(event);
        return true;
    }
    return QQuickView::eventFilter(watched, event);
}

bool NotchPanel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        m_pointerInWindow = static_cast<QSinglePointEvent*>(event)->globalPosition();
        emit pointerActivity();
        break;
    case QEvent::Leave:
        m_pointerInWindow.reset();
        // Some compositors leave the keyboard with a layer surface until it gives it up, even when the
        // user clicks another window: the notch lets it go when the pointer leaves, unless the user is
        // typing in it.
        if (WaylandSession::backend() == WaylandSession::Backend::layerShell && !typing())
            setKeyboardWanted(false);
        emit pointerActivity();
        break;
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        m_pointerInWindow = press->globalPosition();
        // The user clicked into the notch: from now on it may take typing (search, replies). Nothing
        // focuses an unmanaged window on a click: it takes the keyboard itself.
        setKeyboardWanted(true);
        if (WaylandSession::backend() == WaylandSession::Backend::xwayland && !isActive())
            X11Desktop::takeInputFocus(this);
        const Qt::MouseButton button = press->button();
        const QPointF at = press->globalPosition();
        press->setAccepted(false);
        const bool handled = QQuickView::event(event);
        // Qt Quick does not always leave the press accepted when an item took it; an exclusive grab
        // of the point is the reliable sign that a view (a context menu of its own) wants it.
        const bool taken = press->isAccepted() || press->exclusivePointGrabber() != nullptr;
        emit localPress(button, at);
        if (m_contextMenuEnabled && button == Qt::RightButton && !taken)
            emit contextMenuRequested(at.toPoint());
        return handled;
    }
    default:
        break;
    }
    return QQuickView::event(event);
}
