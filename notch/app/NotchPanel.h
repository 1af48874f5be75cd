// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QPointF>
#include <QQuickView>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTimer>
#include <optional>
#include <utility>

// The window the notch surface is drawn in: 720 x 720, transparent, frameless, above other windows on
// every desktop, out of the taskbar and pager. Showing it never takes focus; `makeKey()` does (the inbox
// calls it when it opens, so search and the reply composer get typing). Outside the presented surface it
// lets clicks fall through, and without a compositing manager it is clipped to the surface.
class NotchPanel : public QQuickView {
    Q_OBJECT

public:
    static constexpr int side = 720;

    explicit NotchPanel(QQmlEngine* engine = nullptr);

    // Shows the panel without activating it and applies the desktop hints.
    void present();
    // Puts the panel's box (side x side, the surface hanging from its top centre) with its top-left
    // corner at `origin`, in screen coordinates.
    void placeAt(QPoint origin);
    // The box in screen coordinates. On XWayland the window itself covers only part of it (see
    // `fitsSurface`); everywhere else the window is the box.
    QRect box() const;
    // On XWayland the window shrinks to the surface and its hover margins once the surface settles, and
    // grows back to the whole box while the surface changes size or a popup of the views shows: GNOME
    // lets clicks through an X window only outside its bounds, whatever its input shape says.
    bool fitsSurface() const { return m_fitsSurface; }
    // Nothing is drawn while the window's left edge moves (see `applyWindowRect`).
    bool blank() const { return m_blank; }
    // The window's rectangle inside the box for a surface whose hover rectangle is `hover` (box
    // coordinates): `hover` grown to whole pixels, with an even margin on the sides so it stays centred,
    // or the whole box when `whole`.
    static QRect fittedWindow(const QRectF& hover, bool whole);
    void makeKey();
    void resignKey();

    // Clicks pass through to the windows below while this is on. In a Wayland session the input region
    // does that instead (see `followSurface`), and the window keeps its own pointer events.
    void setClickThrough(bool on);
    bool clickThrough() const { return m_clickThrough; }

    // Follows the presented surface: clips the window to it when nothing composes transparency. In a
    // Wayland session the window takes input only on the surface and its hover margins: the window
    // system's pointer position cannot be trusted there, so the window's own enter and leave events
    // must come from exactly that region.
    void followSurface(QSizeF presented, bool expanded, bool hasNotch);
    // The input region in window coordinates (empty: the whole window takes input).
    QRegion inputRegion() const { return m_inputRegion; }
    // Lets the panel take the keyboard (a layer surface cannot be handed it; it takes it once allowed);
    // off, it never takes it. A press into the panel allows it, as does `makeKey`.
    void setKeyboardWanted(bool wanted);
    // The panel gave the keyboard back itself while it held it: the focus it loses next was not taken by
    // a click elsewhere. Answers that once.
    bool takeKeyboardRelease() { return std::exchange(m_keyboardReleased, false); }
    void setCompositing(bool compositing);
    bool compositing() const { return m_compositing; }

    // The presented surface in screen coordinates.
    QRectF presentedRect(QSizeF presented) const;

    // Where the window's own pointer events last put the pointer (screen coordinates); none once it left.
    std::optional<QPointF> pointerInWindow() const { return m_pointerInWindow; }

    // A right click on the surface that no view took (the menu when there is no tray).
    void setContextMenuEnabled(bool enabled) { m_contextMenuEnabled = enabled; }

signals:
    // The pointer entered, left or moved over the window (covers warps, which make no raw events).
    void pointerActivity();
    void contextMenuRequested(QPoint globalPosition);
    // A press inside the window, for platforms where the global monitor is not available.
    void localPress(Qt::MouseButton button, QPointF globalPosition);


protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setInputRegion(const QRegion& region);
    // Applies the input region for the hover rectangle `hover` (box coordinates), moving the window to
    // fit it first when it fits the surface. `settled`: the surface stopped changing size.
    void fitHover(const QRectF& hover, bool settled);
    // Moves the window to `inBox` (box coordinates). When its left edge moves, the desktop may show the
    // last frame at the new place until the next one arrives: the window first presents an empty frame,
    // moves once that is out, and draws again.
    void applyWindowRect(const QRect& inBox);
    void setWindowRect(const QRect& inBox);
    void applyInputRegion();
    void unblank();
    // Where the window is or is about to be, in box coordinates.
    QRect windowTarget() const { return m_pendingRect.value_or(m_windowInBox); }
    // A popup of the views (a menu, a tooltip) shows in this window.
    bool popupShown() const;
    // A text field of the notch has the keyboard.
    bool typing() const;

    bool m_clickThrough = false;
    QRegion m_inputRegion;
    std::optional<QPointF> m_pointerInWindow;
    bool m_keyboardReleased = false;
    bool m_compositing = true;
    bool m_contextMenuEnabled = false;
    QSizeF m_lastPresented{-1, -1};
    bool m_lastExpanded = false;
    bool m_lastHasNotch = false;
    bool m_fitsSurface = false;
    QPoint m_origin;
    QRectF m_hover;
    // The window's rectangle in box coordinates.
    QRect m_windowInBox{0, 0, side, side};
    QTimer m_settle;
    bool m_popupShown = false;
    // A move of the left edge waiting for its empty frame to be presented.
    std::optional<QRect> m_pendingRect;
    bool m_blank = false;
    QTimer m_presentWait;
    QTimer m_blankLimit;
};
