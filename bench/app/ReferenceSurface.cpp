// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// A frameless, transparent 720 x 720 window at the top centre with a black 440 x 402 rounded surface:
// what the notch app shows at start, with nothing behind it.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Rectangle { width: 440; height: 402; radius: 30; color: 'black'; x: 140 }",
                      QUrl());
    QQuickWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setColor(Qt::transparent);
    auto* surface = qobject_cast<QQuickItem*>(component.create());
    if (!surface)
        return 1;
    surface->setParentItem(window.contentItem());
    window.resize(720, 720);
    const QRect screen = window.screen()->geometry();
    window.setPosition(screen.center().x() - 360, screen.top());
    window.show();
    return app.exec();
}
