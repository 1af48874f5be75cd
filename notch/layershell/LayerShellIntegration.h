// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "qwayland-wlr-layer-shell-unstable-v1.h"
#include "qwayland-xdg-shell.h"
#include "LayerShellProperties.h"

#include <QHash>
#include <QtWaylandClient/private/qwaylandshellintegration_p.h>
#include <QtWaylandClient/qwaylandclientextension.h>
#include <memory>

class LayerSurface;
class QWindow;

// Gives the window marked with `LayerShellProperties::layerSurface` a layer-shell surface on the overlay layer, its
// popups (menus, tooltips) xdg popups parented to that surface, and every other window (dialogs) to Qt's
// own xdg-shell integration. Without the layer-shell global it declines, so Qt moves on to the next
// shell of QT_WAYLAND_SHELL_INTEGRATION.
class LayerShellIntegration : public QtWaylandClient::QWaylandShellIntegrationTemplate<LayerShellIntegration>,
                              public QtWayland::zwlr_layer_shell_v1 {
public:
    LayerShellIntegration();
    ~LayerShellIntegration() override;

    bool initialize(QtWaylandClient::QWaylandDisplay* display) override;
    QtWaylandClient::QWaylandShellSurface* createShellSurface(QtWaylandClient::QWaylandWindow* window) override;
    void* nativeResourceForWindow(const QByteArray& resource, QWindow* window) override;

    QtWayland::xdg_wm_base* xdgBase() { return m_xdgBase.get(); }
    // The layer surface (or one of our popups) a popup of `window` hangs from; null when none.
    QtWaylandClient::QWaylandShellSurface* popupParentFor(QWindow* window) const;
    void forget(QWindow* window, QtWaylandClient::QWaylandShellSurface* surface);

    // Our own binding of xdg_wm_base, for the popups of the layer surface.
    class XdgBase : public QWaylandClientExtensionTemplate<XdgBase>, public QtWayland::xdg_wm_base {
    public:
        XdgBase() : QWaylandClientExtensionTemplate<XdgBase>(2) {}
        ~XdgBase() override;
        bool bindNow();

    protected:
        void xdg_wm_base_ping(uint32_t serial) override { pong(serial); }
    };

private:
    QtWaylandClient::QWaylandShellIntegration* m_others = nullptr;
    std::unique_ptr<XdgBase> m_xdgBase;
    QHash<QWindow*, QtWaylandClient::QWaylandShellSurface*> m_ours;
};
