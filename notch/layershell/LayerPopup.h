// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "qwayland-xdg-shell.h"

#include <QPointer>
#include <QRect>
#include <QtWaylandClient/private/qwaylandshellsurface_p.h>

class LayerShellIntegration;
class QWindow;

// A menu or tooltip of the notch: an xdg popup whose parent is the layer surface (or another of these),
// placed where Qt put the window relative to its parent and slid back on screen by the compositor. A
// menu takes the pointer and keyboard grab, so a click anywhere else dismisses it as on any desktop.
class LayerPopup : public QtWaylandClient::QWaylandShellSurface, public QtWayland::xdg_surface {
    Q_OBJECT

public:
    LayerPopup(LayerShellIntegration* shell, QtWaylandClient::QWaylandWindow* window, QWindow* qwindow,
               QtWaylandClient::QWaylandShellSurface* parent, QWindow* parentWindow);
    ~LayerPopup() override;

    bool isExposed() const override { return m_configured; }
    void applyConfigure() override;
    void setWindowGeometry(const QRect& rect) override;
    struct ::xdg_surface* xdgSurface() { return QtWayland::xdg_surface::object(); }

protected:
    void xdg_surface_configure(uint32_t serial) override;

private:
    class Popup;
    LayerShellIntegration* m_shell;
    QPointer<QWindow> m_window;
    QWindow* m_key; // the window as the integration knows it, even once it is being destroyed
    Popup* m_popup = nullptr;
    QRect m_pending;
    bool m_configured = false;
};
