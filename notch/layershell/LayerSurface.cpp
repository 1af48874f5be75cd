// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LayerSurface.h"

#include "LayerShellIntegration.h"

#include <QDynamicPropertyChangeEvent>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <wayland-client-protocol.h>

LayerSurface::LayerSurface(LayerShellIntegration* shell, QtWaylandClient::QWaylandWindow* window, QWindow* qwindow,
                           struct ::wl_output* output, const QString& scope)
    : QtWaylandClient::QWaylandShellSurface(window), m_shell(shell), m_window(qwindow), m_key(qwindow) {
    init(shell->get_layer_surface(wlSurface(), output, QtWayland::zwlr_layer_shell_v1::layer_overlay, scope));
    // Only the top edge: the compositor centres a surface that is not anchored to either side.
    set_anchor(anchor_top);
    // 0: placed below bars that reserve space (the notch must not cover a bar's clock) and reserving
    // none itself.
    set_exclusive_zone(0);
    m_size = qwindow->size();
    set_size(uint32_t(m_size.width()), uint32_t(m_size.height()));
    qwindow->installEventFilter(this);
    applyKeyboard();
    // The first commit, without a buffer, asks for the first configure; nothing is drawn before it.
    wl_surface_commit(wlSurface());
}

LayerSurface::~LayerSurface() {
    if (m_window)
        m_window->removeEventFilter(this);
    m_shell->forget(m_key, this);
    destroy();
}

void LayerSurface::zwlr_layer_surface_v1_configure(uint32_t serial, uint32_t width, uint32_t height) {
    ack_configure(serial);
    // 0 leaves the size to us.
    m_pending = QSize(width ? int(width) : m_size.width(), height ? int(height) : m_size.height());
    m_configured = true;
    applyConfigureWhenPossible();
}

void LayerSurface::applyConfigure() {
    resizeFromApplyConfigure(m_pending);
}

void LayerSurface::zwlr_layer_surface_v1_closed() {
    // The compositor took the surface away (its output went). The window closes like one whose close
    // button was pressed; the app decides what follows.
    if (m_window)
        QWindowSystemInterface::handleCloseEvent(m_window);
}

void LayerSurface::setWindowGeometry(const QRect& rect) {
    if (rect.size() == m_size || rect.isEmpty())
        return;
    m_size = rect.size();
    set_size(uint32_t(m_size.width()), uint32_t(m_size.height()));
    commitState();
}

bool LayerSurface::requestActivate() {
    // A layer surface cannot be given focus by a client; on-demand lets the next click give it.
    if (m_window)
        m_window->setProperty(LayerShellProperties::keyboard, QLatin1String(LayerShellProperties::keyboardOnDemand));
    return true;
}

bool LayerSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == LayerShellProperties::keyboard) {
        applyKeyboard();
        commitState();
    }
    return QObject::eventFilter(watched, event);
}

void LayerSurface::applyKeyboard() {
    const bool wanted = m_window && m_window->property(LayerShellProperties::keyboard).toString() ==
                                        QLatin1String(LayerShellProperties::keyboardOnDemand);
    // On-demand came with version 4; before it the only way to type is to take the keyboard outright.
    const uint32_t mode = !wanted                          ? uint32_t(keyboard_interactivity_none)
                          : zwlr_layer_surface_v1::version() >= 4 ? uint32_t(keyboard_interactivity_on_demand)
                                                                  : uint32_t(keyboard_interactivity_exclusive);
    if (mode == m_keyboard)
        return;
    if (mode == keyboard_interactivity_on_demand && m_keyboard == keyboard_interactivity_none) {
        // Allowed on demand, the surface gets the keyboard only with the next click into it; but this
        // comes of a click (or of opening the notch on purpose) already. Taking it outright once hands it
        // over now; on demand from then on lets a click elsewhere take it away again.
        set_keyboard_interactivity(keyboard_interactivity_exclusive);
        commitState();
        QTimer::singleShot(100, this, [this] {
            if (m_keyboard == keyboard_interactivity_on_demand) {
                set_keyboard_interactivity(keyboard_interactivity_on_demand);
                commitState();
            }
        });
    } else {
        set_keyboard_interactivity(mode);
    }
    m_keyboard = mode;
}

void LayerSurface::commitState() {
    // Layer state is double-buffered; an empty commit applies it without waiting for the next frame.
    if (m_configured)
        wl_surface_commit(wlSurface());
}
