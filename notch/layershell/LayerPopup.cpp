// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LayerPopup.h"

#include "LayerShellIntegration.h"
#include "LayerSurface.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>
#include <wayland-client-protocol.h>

// Gives a popup window its two protocol objects: the xdg_surface, which is LayerPopup itself, and
// the xdg_popup wrapped here. The constructor places the popup, ties it to its parent and commits;
// the compositor answers with a rectangle, kept in m_pending, and then a surface configure that
// lets Qt apply its size. A dismissal travels back as a close event on the window.
class LayerPopup::Popup : public QtWayland::xdg_popup {
public:
    Popup(LayerPopup* owner, struct ::xdg_popup* popup) : QtWayland::xdg_popup(popup), m_owner(owner) {}
    ~Popup() override { destroy(); }

protected:
    // Only stored here: the state takes effect with the xdg_surface configure that follows.
    void xdg_popup_configure(int32_t x, int32_t y, int32_t width, int32_t height) override {
        m_owner->m_pending = QRect(x, y, width, height);
    }
    void xdg_popup_popup_done() override {
        // Dismissed by the compositor (a click elsewhere): the menu closes as if Escape was pressed.
        if (m_owner->m_window)
            QWindowSystemInterface::handleCloseEvent(m_owner->m_window);
    }

private:
    LayerPopup* m_owner;
};

LayerPopup::LayerPopup(LayerShellIntegration* shell, QtWaylandClient::QWaylandWindow* window, QWindow* qwindow,
                       QtWaylandClient::QWaylandShellSurface* parent, QWindow* parentWindow)
    : QtWaylandClient::QWaylandShellSurface(window), m_shell(shell), m_window(qwindow), m_key(qwindow) {
    init(shell->xdgBase()->get_xdg_surface(wlSurface()));

    // Where Qt put the popup, in the parent's coordinates; the compositor may slide or flip it to keep
    // it on screen.
    const QRect geometry = qwindow->geometry();
    // A popup at (500, 40) over a parent at (400, 0) gives the offset (100, 40).
    const QPoint offset = geometry.topLeft() - parentWindow->geometry().topLeft();
    QtWayland::xdg_positioner positioner(shell->xdgBase()->create_positioner());
    // The protocol rejects a size of zero, hence the minimum of 1.
    positioner.set_size(std::max(1, geometry.width()), std::max(1, geometry.height()));
    positioner.set_anchor_rect(offset.x(), offset.y(), 1, 1);
    positioner.set_anchor(QtWayland::xdg_positioner::anchor_top_left);
    positioner.set_gravity(QtWayland::xdg_positioner::gravity_bottom_right);
    positioner.set_constraint_adjustment(QtWayland::xdg_positioner::constraint_adjustment_slide_x |
                                         QtWayland::xdg_positioner::constraint_adjustment_slide_y |
                                         QtWayland::xdg_positioner::constraint_adjustment_flip_x |
                                         QtWayland::xdg_positioner::constraint_adjustment_flip_y);

    auto* parentPopup = qobject_cast<LayerPopup*>(parent);
    // A layer surface has no xdg_surface to pass, so the parent is null here and the layer surface
    // adopts the popup below, which must happen before the first commit.
    m_popup = new Popup(this, get_popup(parentPopup ? parentPopup->xdgSurface() : nullptr, positioner.object()));
    positioner.destroy();
    if (auto* layer = qobject_cast<LayerSurface*>(parent))
        layer->adoptPopup(m_popup->object());
    set_window_geometry(0, 0, std::max(1, geometry.width()), std::max(1, geometry.height()));

    // Tooltips take no grab. A grab needs the serial of a user's input and must be requested
    // before the popup is mapped.
    if (qwindow->type() == Qt::Popup) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* seat = static_cast<struct ::wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
        const auto serial = uint32_t(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")));
        if (seat && serial)
            m_popup->grab(seat, serial);
    }
    // Committing without a buffer asks for the first configure.
    wl_surface_commit(wlSurface());
}

// The xdg_popup must be destroyed before its xdg_surface; the reverse order is a protocol error.
LayerPopup::~LayerPopup() {
    m_shell->forget(m_key, this);
    delete m_popup;
    destroy();
}

void LayerPopup::xdg_surface_configure(uint32_t serial) {
    ack_configure(serial);
    m_configured = true;
    applyConfigureWhenPossible();
}

void LayerPopup::applyConfigure() {
    // Without a usable size from the compositor, the window keeps its own.
    if (m_pending.width() > 0 && m_pending.height() > 0)
        resizeFromApplyConfigure(m_pending.size());
}

void LayerPopup::setWindowGeometry(const QRect& rect) {
    if (!rect.isEmpty())
        set_window_geometry(0, 0, rect.width(), rect.height());
}
