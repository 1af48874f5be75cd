// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LayerShellIntegration.h"

#include "LayerPopup.h"
#include "LayerSurface.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtCore/private/qfactoryloader_p.h>
#include <QtWaylandClient/private/qwaylandshellintegrationplugin_p.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

using QtWaylandClient::QWaylandShellIntegration;
using QtWaylandClient::QWaylandShellIntegrationPlugin;
using QtWaylandClient::QWaylandShellSurface;

Q_GLOBAL_STATIC_WITH_ARGS(QFactoryLoader, shellLoader,
                          (QWaylandShellIntegrationFactoryInterface_iid, QLatin1String("/wayland-shell-integration"),
                           Qt::CaseInsensitive))

namespace {
// Only to learn which QWindow a platform window belongs to before choosing its role: the base class
// keeps the platform window and answers it as a QPlatformWindow, which knows its QWindow.
class WindowOf : public QWaylandShellSurface {
public:
    using QWaylandShellSurface::QWaylandShellSurface;
};
} // namespace

LayerShellIntegration::XdgBase::~XdgBase() {
    if (QtWayland::xdg_wm_base::object())
        destroy();
}

bool LayerShellIntegration::XdgBase::bindNow() {
    initialize();
    return isActive();
}

LayerShellIntegration::LayerShellIntegration() : QWaylandShellIntegrationTemplate<LayerShellIntegration>(4) {}

LayerShellIntegration::~LayerShellIntegration() {
    delete m_others;
    if (QtWayland::zwlr_layer_shell_v1::object()) {
        if (QtWayland::zwlr_layer_shell_v1::version() >= 3)
            destroy();
        else
            zwlr_layer_shell_v1_destroy(QtWayland::zwlr_layer_shell_v1::object());
    }
}

bool LayerShellIntegration::initialize(QtWaylandClient::QWaylandDisplay* display) {
    if (!QWaylandShellIntegrationTemplate<LayerShellIntegration>::initialize(display))
        return false;
    m_xdgBase = std::make_unique<XdgBase>();
    if (!m_xdgBase->bindNow())
        return false;
    // Dialogs and every window that is not the notch's are ordinary xdg toplevels, done by Qt itself.
    m_others = qLoadPlugin<QWaylandShellIntegration, QWaylandShellIntegrationPlugin>(
        shellLoader(), QStringLiteral("xdg-shell"), QStringList());
    if (m_others && !m_others->initialize(display)) {
        delete m_others;
        m_others = nullptr;
    }
    return m_others != nullptr;
}

QWaylandShellSurface* LayerShellIntegration::popupParentFor(QWindow* window) const {
    const Qt::WindowType type = window->type();
    if (type != Qt::Popup && type != Qt::ToolTip)
        return nullptr;
    // A menu opened with no parent (the status menu shown at the pointer) belongs to the notch: it is the
    // only surface of ours a pointer can be on without a parent window.
    QWindow* parent = window->transientParent();
    if (!parent) {
        for (auto it = m_ours.cbegin(); it != m_ours.cend(); ++it) {
            if (qobject_cast<LayerSurface*>(it.value()))
                return it.value();
        }
        return nullptr;
    }
    return m_ours.value(parent);
}

QWaylandShellSurface* LayerShellIntegration::createShellSurface(QtWaylandClient::QWaylandWindow* window) {
    QWindow* qwindow = WindowOf(window).platformWindow()->window();
    const QVariant scope = qwindow->property(LayerShellProperties::layerSurface);
    QWaylandShellSurface* surface = nullptr;
    if (scope.isValid()) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* output = qwindow->screen()
                           ? static_cast<struct ::wl_output*>(native->nativeResourceForScreen("output", qwindow->screen()))
                           : nullptr;
        surface = new LayerSurface(this, window, qwindow, output, scope.toString());
    } else if (QWaylandShellSurface* parent = popupParentFor(qwindow)) {
        QWindow* parentWindow = qwindow->transientParent();
        if (!parentWindow)
            parentWindow = m_ours.key(parent);
        surface = new LayerPopup(this, window, qwindow, parent, parentWindow);
    } else {
        return m_others->createShellSurface(window);
    }
    m_ours.insert(qwindow, surface);
    return surface;
}

void LayerShellIntegration::forget(QWindow* window, QWaylandShellSurface* surface) {
    if (m_ours.value(window) == surface)
        m_ours.remove(window);
}

void* LayerShellIntegration::nativeResourceForWindow(const QByteArray& resource, QWindow* window) {
    return m_ours.contains(window) ? nullptr : m_others->nativeResourceForWindow(resource, window);
}
