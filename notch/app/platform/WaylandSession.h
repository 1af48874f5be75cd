// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// Which window system the notch runs on, decided once before the application object exists.
//
// X11 sessions stay on X11. In a Wayland session the notch needs a surface that hangs from the top edge
// above every window, takes no focus and lets clicks through outside its drawing; only the layer shell
// gives that to a native Wayland client, so where the compositor offers it (wlroots compositors, KDE)
// the notch runs natively with our layer-shell plugin, and elsewhere (GNOME) on XWayland. A platform
// chosen in QT_QPA_PLATFORM is always kept.
class WaylandSession {
public:
    enum class Backend {
        x11,          // an X11 session
        layerShell,   // native Wayland, the panel a layer surface
        xwayland,     // a Wayland session, the app on XWayland
        waylandWindow // native Wayland without layer shell (forced): an ordinary window
    };

    struct Environment {
        QString qpaPlatform;         // QT_QPA_PLATFORM
        QString shellIntegration;    // QT_WAYLAND_SHELL_INTEGRATION
        QString sessionType;         // XDG_SESSION_TYPE
        QString waylandDisplay;      // WAYLAND_DISPLAY
        QString x11Display;          // DISPLAY
        bool layerShellOffered = false; // the compositor advertises zwlr_layer_shell_v1
        bool pluginUsable = false;      // our plugin is installed and built for the running Qt
    };

    struct Choice {
        Backend backend = Backend::x11;
        QString qpaPlatform;      // to set, when not empty
        QString shellIntegration; // to set, when not empty
    };

    static constexpr const char* layerShellKey = "tavrin-layer-shell";

    // The rule, free of the process environment.
    static Choice choose(const Environment& environment);

    // Reads the environment, asks the compositor for its globals when it has to, sets QT_QPA_PLATFORM
    // and QT_WAYLAND_SHELL_INTEGRATION as chosen and adds `pluginDir` to Qt's plugin paths.
    static Backend setUp(const QString& pluginDir);

    // The backend of this run (x11 until setUp ran).
    static Backend backend();
    // Pointer positions from the window system go stale over Wayland windows and outside clicks on them
    // are never seen: the notch goes by its own window's events and by focus instead.
    static bool pointerLimited();

    // For tests.
    static void setBackend(Backend backend);
};
