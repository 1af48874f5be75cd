// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "WaylandSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <cstring>
#include <wayland-client.h>

// Works out which window system the app will run on and records the answer in this variable, which
// backend() and pointerLimited() read later. setUp() collects the environment, tests the plugin,
// probes the compositor when the answer can matter, and hands the result to choose(), which
// touches no process state. The chosen values go back into the environment for Qt to read, so
// setUp() has to run before the application object is created.
static WaylandSession::Backend currentBackend = WaylandSession::Backend::x11;

// An empty string in the result means the variable is left as it is. With WAYLAND_DISPLAY and
// DISPLAY set, nothing forced and no layer shell offered, the platform becomes xcb and the backend
// xwayland; with DISPLAY empty they would be wayland and waylandWindow.
WaylandSession::Choice WaylandSession::choose(const Environment& environment) {
    Choice choice;
    const bool waylandSession =
        !environment.waylandDisplay.isEmpty() || environment.sessionType == QLatin1String("wayland");
    // Our shell first when it can work, then Qt's own: a forced Wayland run on a compositor without
    // layer shell still gets a window.
    const QString shells = environment.pluginUsable ? QStringLiteral("tavrin-layer-shell;xdg-shell") : QString();

    // Qt allows parameters after a colon, so "xcb:name=value" is compared as plain xcb.
    QString platform = environment.qpaPlatform.section(QLatin1Char(':'), 0, 0);
    if (platform.isEmpty() && waylandSession) {
        if (environment.layerShellOffered && environment.pluginUsable)
            platform = QStringLiteral("wayland");
        else if (!environment.x11Display.isEmpty())
            platform = QStringLiteral("xcb");
        else
            platform = QStringLiteral("wayland"); // no XWayland: a plain window is better than nothing
        choice.qpaPlatform = platform;
    }

    if (platform.startsWith(QLatin1String("wayland"))) {
        if (environment.shellIntegration.isEmpty())
            choice.shellIntegration = shells;
        // The backend is judged by the list that will really apply: if the user set "xdg-shell",
        // our key is missing and the result is waylandWindow even where layer shell is offered.
        const QString used = environment.shellIntegration.isEmpty() ? shells : environment.shellIntegration;
        const bool ours = used.split(QLatin1Char(';')).contains(QLatin1String(layerShellKey));
        choice.backend = ours && environment.layerShellOffered && environment.pluginUsable ? Backend::layerShell
                                                                                            : Backend::waylandWindow;
    } else if (waylandSession && (platform == QLatin1String("xcb") || platform.isEmpty())) {
        choice.backend = Backend::xwayland;
    } else {
        choice.backend = Backend::x11;
    }
    return choice;
}

static void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
        *static_cast<bool*>(data) = true;
}
// libwayland aborts on an event whose listener entry is null, so removals need a handler although
// they change nothing here.
static void onGlobalRemove(void*, wl_registry*, uint32_t) {}

// One short connection of our own: the answer is needed before Qt's platform is chosen.
static bool compositorOffersLayerShell() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    // onGlobal writes here through the listener's data pointer, which stays valid because the
    // connection is closed before this function returns.
    bool offered = false;
    static const wl_registry_listener listener{onGlobal, onGlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    // Blocks until the compositor has answered, running onGlobal for the globals it announces; the
    // listener has to be attached before this.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

static QString env(const char* name) {
    return qEnvironmentVariable(name);
}

WaylandSession::Backend WaylandSession::setUp(const QString& pluginDir) {
    Environment environment;
    environment.qpaPlatform = env("QT_QPA_PLATFORM");
    environment.shellIntegration = env("QT_WAYLAND_SHELL_INTEGRATION");
    environment.sessionType = env("XDG_SESSION_TYPE");
    environment.waylandDisplay = env("WAYLAND_DISPLAY");
    environment.x11Display = env("DISPLAY");
#ifdef TAVRIN_LAYER_SHELL_QT_VERSION
    // The plugin uses Qt's private interfaces of exactly one release, and needs Qt's Wayland platform.
    environment.pluginUsable =
        qstrcmp(qVersion(), TAVRIN_LAYER_SHELL_QT_VERSION) == 0 &&
        QFileInfo::exists(pluginDir + QStringLiteral("/wayland-shell-integration/libtavrin-layer-shell.so")) &&
        QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                          QStringLiteral("/platforms/libqwayland-generic.so"));
#endif
    // With another platform forced, such as xcb, or an unusable plugin, the probe could not change
    // the choice, so it is skipped and layerShellOffered stays false.
    const bool wantsWayland = environment.qpaPlatform.isEmpty() || environment.qpaPlatform.startsWith(QLatin1String("wayland"));
    if (environment.pluginUsable && wantsWayland &&
        (!environment.waylandDisplay.isEmpty() || environment.sessionType == QLatin1String("wayland")))
        environment.layerShellOffered = compositorOffersLayerShell();

    const Choice choice = choose(environment);
    if (!choice.qpaPlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.qpaPlatform.toLocal8Bit());
    if (!choice.shellIntegration.isEmpty())
        qputenv("QT_WAYLAND_SHELL_INTEGRATION", choice.shellIntegration.toLocal8Bit());
    // Qt searches subdirectories of its library paths for plugins, here wayland-shell-integration
    // under pluginDir.
    if (environment.pluginUsable)
        QCoreApplication::addLibraryPath(pluginDir);
    currentBackend = choice.backend;
    return choice.backend;
}

WaylandSession::Backend WaylandSession::backend() {
    return currentBackend;
}

bool WaylandSession::pointerLimited() {
    return currentBackend != Backend::x11;
}

void WaylandSession::setBackend(Backend backend) {
    currentBackend = backend;
}
