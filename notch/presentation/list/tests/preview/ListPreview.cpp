// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Shows the list views on the demo inbox in a plain window, for looking at them (screenshots under a
// private X server) without the app around them.
//   views_list_preview [--collapsed] [--team] [--filter NAME] [--query TEXT] [--focus N]

#include "Inbox.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption collapsed("collapsed", "Show the collapsed strip.");
    const QCommandLineOption team("team", "Open the team inbox.");
    const QCommandLineOption filter("filter", "List filter.", "name");
    const QCommandLineOption query("query", "Search text.", "text");
    const QCommandLineOption focus("focus", "Focus the Nth visible message.", "n");
    parser.addOptions({collapsed, team, filter, query, focus});
    parser.addHelpOption();
    parser.process(app);

    Inbox inbox(false);
    inbox.view().setTopInset(24);
    inbox.view().setNotchWidth(140);
    if (parser.isSet(team))
        inbox.switchScope(InboxScope::demoTeam());
    if (!parser.isSet(collapsed))
        inbox.open();
    if (parser.isSet(focus)) {
        const QList<Message> visible = inbox.visible();
        const int index = parser.value(focus).toInt();
        if (index >= 0 && index < visible.size())
            inbox.toggleFocus(visible.at(index));
    }
    if (parser.isSet(filter))
        inbox.filters().setFilterText(parser.value(filter));
    if (parser.isSet(query))
        inbox.filters().setQuery(parser.value(query));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.rootContext()->setContextProperty(QStringLiteral("demoInbox"), &inbox);
    view.setColor(QColor(0x3a, 0x4a, 0x5c));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(LIST_PREVIEW_QML)));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.resize(560, 480);
    view.show();
    return app.exec();
}
