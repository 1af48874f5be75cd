// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "AppDelegate.h"
#include "CommandLine.h"
#include "QuietStart.h"
#include "TavrinVersion.h"
#include "platform/WaylandSession.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTextStream>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

// Dark scheme with white as the default foreground, for the notch and for the menus and alerts.
static QPalette darkPalette() {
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

// Without a GPU, OpenGL is emulated on the CPU; for a flat surface like the notch Qt Quick's raster scene
// graph draws the same for about 40 MB less memory and less CPU per frame. A backend chosen in the
// environment is left alone.
static void chooseSceneGraph() {
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return;
    const bool gpu =
        !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    if (!gpu)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// Our Qt plugins, at the same place relative to the executable in the build tree and when installed.
static QString pluginDir() {
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(executable).path() + QStringLiteral("/" TAVRIN_PLUGIN_RELATIVE_DIR));
}

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = CommandLine::parse(arguments);
    switch (command.action) {
    case CommandLine::Action::help:
        QTextStream(stdout) << CommandLine::usage();
        return 0;
    case CommandLine::Action::version:
        QTextStream(stdout) << CommandLine::version();
        return 0;
    case CommandLine::Action::refuse:
        QTextStream(stderr) << "tavrin-notch: unknown argument '" << command.refused << "'\n\n"
                            << CommandLine::usage();
        return 2;
    case CommandLine::Action::run:
        break;
    }

    installQuietStart();
    chooseSceneGraph();
    WaylandSession::setUp(pluginDir());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrin-notch"));
    QApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrin Notch"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrin-notch"));
    // The panel is never closed, and closing an alert must not end the app.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setPalette(darkPalette());

    AppDelegate delegate(AppDelegate::optionsFromArguments(QApplication::arguments()));
    delegate.launch();
    return QApplication::exec();
}
