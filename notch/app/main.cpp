#include "AppDelegate.h"

#include <QApplication>
#include <QPalette>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

// Dark scheme with white as the default foreground, for the notch and for the menus and alerts.
static QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x24, 0x24, 0x26);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x1c, 0x1c, 0x1e));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 110));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 90));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 90));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 90));
    return palette;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrin-notch"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrin Notch"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrin-notch"));
    // The panel is never closed, and closing an alert must not end the app.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setPalette(darkPalette());

    AppDelegate delegate(AppDelegate::optionsFromArguments(QApplication::arguments()));
    delegate.launch();
    return QApplication::exec();
}
