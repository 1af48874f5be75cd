// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QRegion>

class QWindow;

// The few X11 calls Qt does not make for us. Every function does nothing (or answers false) when the
// application does not run on xcb.
class X11Desktop {
public:
    static bool available();
    // A compositing manager owns the `_NET_WM_CM_S<screen>` selection; without one, transparent windows
    // show black and the panel has to be clipped with a mask.
    static bool compositingActive();
    // All desktops, no taskbar entry, no pager entry. Call after the window is shown.
    static void applyPanelHints(QWindow* window);
    // Gives the keyboard to a window no window manager looks after (an unmanaged window), now. Such a
    // window is never focused for it, and a focus request stamped with the time of our last event is
    // refused by XWayland once the desktop moved the focus to a Wayland window after it.
    static void takeInputFocus(QWindow* window);
};
