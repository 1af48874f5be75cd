// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LayerShellIntegration.h"

#include <QtWaylandClient/private/qwaylandshellintegrationplugin_p.h>

class LayerShellPlugin : public QtWaylandClient::QWaylandShellIntegrationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandShellIntegrationFactoryInterface_iid FILE "layer-shell.json")

public:
    QtWaylandClient::QWaylandShellIntegration* create(const QString& key, const QStringList& params) override {
        Q_UNUSED(key);
        Q_UNUSED(params);
        // The private interfaces below are the ones of one Qt release; any other release may lay them
        // out differently. Declining makes Qt try the next shell in its list.
        if (qstrcmp(qVersion(), TAVRIN_LAYER_SHELL_QT_VERSION) != 0)
            return nullptr;
        return new LayerShellIntegration;
    }
};

#include "LayerShellPlugin.moc"
