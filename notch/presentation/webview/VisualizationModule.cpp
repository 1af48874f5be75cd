// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Entry points of the visualization library, resolved by name by the app once a visualization shows,
// so that the web engine is only loaded (and only costs memory) from then on.

#include "VisualizationSandbox.h"

extern "C" Q_DECL_EXPORT void tavrinRegisterVisualizationScheme() {
    VisualizationSandbox::registerScheme();
}

extern "C" Q_DECL_EXPORT QQuickItem* tavrinCreateVisualizationView(QQuickItem* parent, const QString& html) {
    return new VisualizationSandbox(html, parent);
}
