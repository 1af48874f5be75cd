// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// A plain window that fills what the compositor gives it and prints every press it receives, with
// its position on the screen, and every change of its keyboard focus: the window below the notch.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRasterWindow>
#include <QPainter>
#include <cstdio>

class Recorder : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(255, 255, 255)); }
    void mousePressEvent(QMouseEvent* event) override {
        const QPointF at = event->position();
        std::printf("press %d %d\n", int(at.x()), int(at.y()));
        std::fflush(stdout);
    }
    void focusInEvent(QFocusEvent*) override { report("focus in"); }
    void focusOutEvent(QFocusEvent*) override { report("focus out"); }
    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !m_shown) {
            m_shown = true;
            report("shown");
        }
    }

private:
    static void report(const char* what) {
        std::printf("%s\n", what);
        std::fflush(stdout);
    }
    bool m_shown = false;
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Recorder window;
    window.setTitle(QStringLiteral("click-recorder"));
    // No title bar: its dark glyphs would read as part of the black notch in screenshots.
    window.setFlag(Qt::FramelessWindowHint);
    // The whole screen where nothing arranges windows (a bare X server); tiled compositors fill it anyway.
    window.resize(1920, 1080);
    window.show();
    return QGuiApplication::exec();
}
