// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Shows one visualization page in a sandboxed browser. The browser lives in a separate library that is
// loaded the first time a visualization becomes visible, so the app does not pay for the web engine
// until then. The page is loaded once; later changes of `html` do not reload it.
class VisualizationWebView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    // False when the browser library could not be loaded; the view then stays empty.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)

public:
    explicit VisualizationWebView(QQuickItem* parent = nullptr);
    ~VisualizationWebView() override;

    QString html() const { return html_; }
    void setHtml(const QString& html);
    bool available() const { return available_; }

    // Optional, before the application object exists: lets the browser composite on the GPU, sharing
    // its GL resources with the scene graph, at the price of a shared GL context made at start (about
    // 58 MiB with Mesa on an idle notch). Without it the first visualization sets up sharing itself and
    // the browser composites in software. Safe to call more than once; does nothing once the
    // application exists. Loads nothing.
    static void prepareApplication();

    // The browser item inside this view, once made (tests look at the page through it).
    QQuickItem* browser() const;

signals:
    void htmlChanged();
    void availableChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void showWhenReady();

    QString html_;
    bool available_ = true;
    bool made_ = false;
    QPointer<QQuickItem> sandbox_;
};
