// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "qwayland-wlr-layer-shell-unstable-v1.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QtWaylandClient/private/qwaylandshellsurface_p.h>

class LayerShellIntegration;
class QWindow;

// The notch's window as a layer surface: overlay layer, anchored to the top edge and centred (no side
// anchors), the window's own size, never pushing other surfaces aside. The keyboard follows the window's
// keyboard property; the input region is the window's mask, as Qt sets it for every Wayland window.
class LayerSurface : public QtWaylandClient::QWaylandShellSurface, public QtWayland::zwlr_layer_surface_v1 {
    Q_OBJECT

public:
    LayerSurface(LayerShellIntegration* shell, QtWaylandClient::QWaylandWindow* window, QWindow* qwindow,
                 struct ::wl_output* output, const QString& scope);
    ~LayerSurface() override;

    bool isExposed() const override { return m_configured; }
    void applyConfigure() override;
    void setWindowGeometry(const QRect& rect) override;
    bool requestActivate() override;

    // Hands a new xdg popup to this surface as its parent (before the popup's first commit).
    void adoptPopup(struct ::xdg_popup* popup) { get_popup(popup); }

protected:
    void zwlr_layer_surface_v1_configure(uint32_t serial, uint32_t width, uint32_t height) override;
    void zwlr_layer_surface_v1_closed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyKeyboard();
    void commitState();

    LayerShellIntegration* m_shell;
    QPointer<QWindow> m_window;
    QWindow* m_key; // the window as the integration knows it, even once it is being destroyed
    QSize m_size;
    QSize m_pending;
    bool m_configured = false;
    uint32_t m_keyboard = keyboard_interactivity_none;
};
