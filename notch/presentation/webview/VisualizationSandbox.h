// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>

class QQuickWebEngineProfile;

// One visualization page in its own browser: a fresh off-the-record profile (no cookies, storage or
// cache outlive the view or are shared with another view), a scheme handler on that profile that serves
// the page from its own host, and the engine's view with the navigation, window, permission and
// download policy of VisualizationSandboxView.qml. The page is loaded once, when the sandbox is made.
class VisualizationSandbox : public QQuickItem {
    Q_OBJECT

public:
    // `parent` must belong to a QML engine. The sandbox fills it.
    VisualizationSandbox(const QString& html, QQuickItem* parent);
    ~VisualizationSandbox() override;

    // The engine's view item, or null when it could not be created.
    QQuickItem* view() const { return view_; }

    // Registers the scheme with the engine unless that was done before. Must run before the engine
    // makes its first profile; later calls do nothing.
    static void registerScheme();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void fillParent();

    QQuickWebEngineProfile* profile_ = nullptr;
    QPointer<QQuickItem> view_;
};
