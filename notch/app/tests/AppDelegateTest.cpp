// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "AppDelegate.h"

#include "Inbox.h"
#include "NotchGeometry.h"
#include "NotchPanel.h"
#include "StatusMenu.h"
#include "platform/ReduceMotionSetting.h"

#include <QAction>
#include <QApplication>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QMenu>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <qpa/qwindowsysteminterface.h>

Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

// The delegate on the demo inbox under the offscreen platform (one 800 x 600 screen), with a virtual
// clock and a placed pointer. The panel sits at x 40..760, so the surface is centred on x = 400.
class AppDelegateTest : public QObject {
    Q_OBJECT

    struct Fixture {
        double clock = 100;
        std::unique_ptr<AppDelegate> app;
        QStringList alerts;

        // The demo's launch arrival holds the notch open; most tests keep it far away.
        explicit Fixture(QStringList arguments = {QStringLiteral("--demo")},
                         std::chrono::milliseconds arrivalDelay = std::chrono::hours(1)) {
            AppDelegate::Options options = AppDelegate::optionsFromArguments(arguments);
            options.demoArrivalDelay = arrivalDelay;
            options.clock = [this] { return clock; };
            options.desktopIntegration = false;
            options.prompt = [this](const QuitRules::Alert& alert) {
                alerts << alert.message;
                return 0;
            };
            app = std::make_unique<AppDelegate>(options);
            app->setTestCursor(QPointF(5, 500)); // far from the notch
            app->launch();
        }
        Inbox& inbox() { return *app->inbox(); }
        // Collapses and waits until the surface reports its collapsed size.
        void collapse() {
            inbox().close();
            QTRY_COMPARE(app->presentedSize(), app->geometry()->presentedSize());
        }
        void pointer(QPointF at) {
            app->setTestCursor(at);
            app->updateHover();
        }
    };

private slots:
    void demoLaunch() {
        Fixture f({QStringLiteral("--demo")}, std::chrono::milliseconds(50));
        QVERIFY(f.inbox().view().expanded());
        QVERIFY(f.inbox().view().pinned());
        const QList<QAction*> items = f.app->statusMenu()->menu()->actions();
        QStringList titles;
        for (QAction* item : items)
            titles << StatusMenu::title(item);
        QCOMPARE(titles, (QStringList{QStringLiteral("Open inbox"),
                                      QStringLiteral("Simulate message in another inbox"),
                                      QStringLiteral("Quit Tavrin Notch")}));
        // The panel hangs from the top centre of the screen.
        QCOMPARE(f.app->panel()->position(), QPoint(40, 0));
        // The launch arrival lands in the demo team inbox.
        const int before = f.inbox().unreadCount(InboxScope::demoTeam());
        QTRY_VERIFY(f.inbox().arrival());
        QCOMPARE(f.inbox().unreadCount(InboxScope::demoTeam()), before + 1);
    }

    void argumentsAnywhere() {
        auto options = AppDelegate::optionsFromArguments({QStringLiteral("tavrin-notch"),
                                                          QStringLiteral("--visualization-demo"),
                                                          QStringLiteral("--demo")});
        QVERIFY(options.demo && options.visualizationDemo);
        options = AppDelegate::optionsFromArguments(
            {QStringLiteral("tavrin-notch"), QStringLiteral("--visualization-demo")});
        QVERIFY(!options.demo && !options.visualizationDemo);
        QCOMPARE(StatusMenu(false).menu()->actions().size(), 2);
    }

    void visualizationDemoOpensTheSample() {
        Fixture f({QStringLiteral("--demo"), QStringLiteral("--visualization-demo")});
        QCOMPARE(f.inbox().messages().first().id, Inbox::visualizationSample().id);
        QCOMPARE(f.inbox().selectedID(), std::optional<QUuid>(Inbox::visualizationSample().id));
        QVERIFY(f.inbox().view().expanded() && f.inbox().view().pinned());
        // The open surface may reach down to the end of the screen's free area.
        QCOMPARE(f.app->geometry()->availableHeight(),
                 qreal(QGuiApplication::primaryScreen()->availableGeometry().height()));
    }

    void withoutTrayTheEmptyStripStaysFindable() {
        Fixture f; // no tray here: the menu is on the surface
        QVERIFY(f.app->geometry()->keepsStrip());
        // That menu looks like the notch's own and shows each item's key; its titles stay the same.
        QVERIFY(f.app->statusMenu()->onSurface());
        QStringList texts;
        for (QAction* item : f.app->statusMenu()->menu()->actions())
            texts << item->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("&Open inbox\tO"),
                                     QStringLiteral("Simulate message i&n another inbox\tN"),
                                     QStringLiteral("&Quit Tavrin Notch\tQ")}));
        QVERIFY(f.app->statusMenu()->menu()->styleSheet().contains(QStringLiteral("border-radius: 8px")));
        QList<Message> read = f.inbox().messages();
        for (Message& message : read)
            message.unread = false;
        f.inbox().setMessages(read);
        f.collapse();
        QCOMPARE(f.app->presentedSize(), QSizeF(140, 24)); // nothing unread, still there
        f.pointer(QPointF(400, 10));
        QVERIFY(f.inbox().view().expanded());
    }

    void hoverOpensAndClosesOnTheClock() {
        Fixture f;
        f.collapse();
        QCOMPARE(f.app->presentedSize(), QSizeF(180, 24)); // demo: unread, no notch
        // Surface x 310..490: 3 points of margin open it, no top margin.
        f.pointer(QPointF(307, 10));
        QVERIFY(f.inbox().view().expanded());
        QVERIFY(!f.inbox().view().pinned()); // hover opens without pinning
        QVERIFY(!f.app->panel()->clickThrough());
        QTRY_COMPARE(f.app->presentedSize(), QSizeF(440, 402));

        f.clock += 0.2;
        f.pointer(QPointF(5, 500));
        QVERIFY(f.inbox().view().expanded());
        QVERIFY(f.app->panel()->clickThrough());
        QVERIFY(f.app->hoverTimerActive());
        QVERIFY2(f.app->hoverTimerRemaining() <= 120,
                 qPrintable(QString::number(f.app->hoverTimerRemaining())));
        f.clock += 0.12;
        f.app->updateHover();
        QVERIFY(!f.inbox().view().expanded());
    }

    // An arrival holds the notch open only while it shows: when it ends, a pointer that left meanwhile
    // and rests outside lets the notch close, without having to move again.
    void arrivalEndingLetsTheNotchClose() {
        Fixture f;
        f.collapse();
        f.pointer(QPointF(400, 10));
        QVERIFY(f.inbox().view().expanded());
        f.inbox().setArrivalPeriod(std::chrono::milliseconds(300));
        f.app->simulate();
        QVERIFY(f.inbox().arrival());
        f.clock += 0.2;
        f.pointer(QPointF(5, 500));
        QVERIFY(f.inbox().view().expanded()); // held while the arrival shows
        QVERIFY(!f.app->hoverTimerActive());
        QTRY_VERIFY(!f.inbox().arrival());
        QTRY_VERIFY(f.app->hoverTimerActive());
        f.clock += 0.2; // past the short grace
        QTRY_VERIFY(!f.inbox().view().expanded());
    }

    void menusFreezeHover() {
        Fixture f;
        f.collapse();
        f.app->menuBegan();
        f.pointer(QPointF(400, 10));
        QVERIFY(!f.inbox().view().expanded());
        f.app->menuEnded(); // re-evaluates at once
        QVERIFY(f.inbox().view().expanded());
    }

    void outsideClicks() {
        Fixture f;
        f.inbox().view().setPinned(false);
        QTRY_COMPARE(f.app->presentedSize(), QSizeF(440, 402));
        // Inside the surface: ignored.
        f.app->setTestCursor(QPointF(400, 100));
        f.app->dismissOnOutsideClick(1);
        QVERIFY(f.inbox().view().expanded());
        // Outside with a message open: a single click is refused, a double click closes.
        f.inbox().select(f.inbox().messages().first());
        QTRY_VERIFY(f.app->presentedSize().width() >= 440);
        f.app->setTestCursor(QPointF(5, 500));
        f.clock += 1;
        f.app->dismissOnOutsideClick(3);
        QVERIFY(f.inbox().view().expanded());
        f.app->menuBegan();
        f.app->dismissOnOutsideClick(1);
        f.app->dismissOnOutsideClick(1);
        QVERIFY(f.inbox().view().expanded()); // menus ignore clicks
        f.app->menuEnded();
        f.clock += 1;
        f.app->dismissOnOutsideClick(1);
        f.clock += 0.1;
        f.app->dismissOnOutsideClick(1);
        QVERIFY(!f.inbox().view().expanded());

        // The list alone closes on a single click.
        f.inbox().open();
        f.clock += 1;
        f.app->dismissOnOutsideClick(1);
        QVERIFY(!f.inbox().view().expanded());
    }

    // Another application takes the focus.
    static void deactivate() {
        QWindowSystemInterface::handleWindowActivated(nullptr);
        QCoreApplication::processEvents();
        QVERIFY(!QGuiApplication::focusWindow());
    }

    // Where outside clicks cannot be seen, the panel losing focus to another application stands in for
    // one: the same rules close or keep the notch.
    void losingFocusActsAsAnOutsideClick() {
        Fixture f;
        struct Case {
            const char* what;
            bool selectMessage;
            bool menuOpen;
            bool expectOpen;
        };
        const Case cases[] = {
            {"the list, pinned", false, false, false},
            {"a message open", true, false, true},
            {"a menu of ours open", false, true, true},
        };
        for (const Case& c : cases) {
            f.inbox().close();
            f.inbox().view().setPinned(true);
            f.inbox().open();
            if (c.selectMessage)
                f.inbox().select(f.inbox().messages().first());
            if (c.menuOpen)
                f.app->menuBegan();
            deactivate();
            f.app->focusLost();
            QTest::qWait(20);
            QVERIFY2(f.inbox().view().expanded() == c.expectOpen, c.what);
            if (c.menuOpen)
                f.app->menuEnded();
        }
        // Focus the panel handed back itself (the pointer left it) is no click elsewhere; the next loss is.
        f.inbox().close();
        f.inbox().view().setPinned(true);
        f.inbox().open();
        QTRY_VERIFY(f.app->panel()->isActive());
        f.app->panel()->setKeyboardWanted(false);
        deactivate();
        f.app->focusLost();
        QTest::qWait(20);
        QVERIFY(f.inbox().view().expanded());
        f.app->focusLost();
        QTest::qWait(20);
        QVERIFY(!f.inbox().view().expanded());

        // Focus that went to another window of ours (an alert, the save dialog) is no click elsewhere.
        f.inbox().view().setPinned(true);
        f.inbox().open();
        QWindow dialog;
        dialog.show();
        dialog.requestActivate();
        QTRY_VERIFY(dialog.isActive());
        f.app->focusLost();
        QTest::qWait(20);
        QVERIFY(f.inbox().view().expanded());
    }

    void selectionClearsDraftAndReplyStatus() {
        Fixture f;
        f.inbox().select(f.inbox().messages().at(0));
        f.inbox().replies().setDirectDraft(QStringLiteral("for the first"));
        f.inbox().replies().setReplyStatus(QStringLiteral("Sent"));
        f.inbox().select(f.inbox().messages().at(1));
        QCOMPARE(f.inbox().replies().directDraft(), QString());
        QVERIFY(!f.inbox().replies().replyStatus());
    }

    void pressOutsideThePanelClosesViewMenus() {
        Fixture f;
        QTRY_COMPARE(f.app->presentedSize(), QSizeF(440, 402));
        QObject* menu = nullptr;
        const QList<QObject*> objects = f.app->panel()->rootObject()->findChildren<QObject*>();
        for (QObject* object : objects) {
            if (object->inherits("QQuickMenu")) {
                menu = object;
                break;
            }
        }
        if (!menu)
            QSKIP("the list views have no menu in this build");
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(f.app->menuTracking());
        f.inbox().view().setPinned(false);
        f.app->dismissOnOutsideClick(1, QPointF(5, 590)); // below the panel
        QTRY_VERIFY(!menu->property("visible").toBool());
        QTRY_VERIFY(!f.app->menuTracking());
        QVERIFY(f.inbox().view().expanded()); // the press only closed the menu
    }

    void simulateGoesToTheOtherInbox() {
        Fixture f;
        f.inbox().switchScope(InboxScope::demoTeam());
        const int personal = f.inbox().unreadCount(InboxScope::personal());
        f.app->simulate();
        QCOMPARE(f.inbox().unreadCount(InboxScope::personal()), personal + 1);
    }

    void keyboardOpenDoesNotAnimate() {
        Fixture f;
        f.collapse();
        QQuickItem* root = f.app->panel()->rootObject();
        f.app->openInbox(true);
        QCOMPARE(root->property("presentedSize").toSizeF(), QSizeF(440, 402));
        QVERIFY(f.inbox().view().pinned());
        f.collapse();
        f.app->openInbox(false);
        QVERIFY(root->property("presentedSize").toSizeF() != QSizeF(440, 402)); // animating
        QTRY_COMPARE(root->property("presentedSize").toSizeF(), QSizeF(440, 402));
    }

    void menuKeysAreKeyboardChanges() {
        StatusMenu menu(true);
        QSignalSpy opens(&menu, &StatusMenu::openInboxRequested);
        QSignalSpy simulates(&menu, &StatusMenu::simulateRequested);
        menu.popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(menu.menu()));
        QTest::keyClick(menu.menu(), Qt::Key_N);
        QCOMPARE(simulates.size(), 1);
        menu.popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(menu.menu()));
        QTest::keyClick(menu.menu(), Qt::Key_O);
        QCOMPARE(opens.size(), 1);
        QCOMPARE(opens.at(0).at(0).toBool(), true);
        menu.popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(menu.menu()));
        const QPoint item = menu.menu()->actionGeometry(menu.openAction()).center();
        QTest::mouseMove(menu.menu(), item);
        QTest::mouseClick(menu.menu(), Qt::LeftButton, {}, item);
        QCOMPARE(opens.size(), 2);
        QCOMPARE(opens.at(1).at(0).toBool(), false);
    }

    void reduceMotionValues_data() {
        QTest::addColumn<QString>("nameSpace");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("reduce"); // -1: says nothing
        const QString appearance = QStringLiteral("org.freedesktop.appearance");
        const QString gnome = QStringLiteral("org.gnome.desktop.interface");
        QTest::newRow("portal reduce") << appearance << QStringLiteral("reduced-motion") << QVariant(1u) << 1;
        QTest::newRow("portal no preference")
            << appearance << QStringLiteral("reduced-motion") << QVariant(0u) << 0;
        QTest::newRow("portal, wrapped twice")
            << appearance << QStringLiteral("reduced-motion")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u))))) << 1;
        QTest::newRow("gnome animations off")
            << gnome << QStringLiteral("enable-animations") << QVariant(false) << 1;
        QTest::newRow("gnome animations on")
            << gnome << QStringLiteral("enable-animations") << QVariant(true) << 0;
        QTest::newRow("other key") << appearance << QStringLiteral("color-scheme") << QVariant(1u) << -1;
    }

    void reduceMotionValues() {
        QFETCH(QString, nameSpace);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, reduce);
        const std::optional<bool> result = ReduceMotionSetting::fromPortal(nameSpace, key, value);
        QCOMPARE(result.has_value() ? int(*result) : -1, reduce);
    }

    void gnomeAnimationSettingIsFollowed() {
        // GSettings' key-file backend stands in for the desktop's settings store.
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QVERIFY(QDir(config.path()).mkpath(QStringLiteral("glib-2.0/settings")));
        const QString keyfile = config.filePath(QStringLiteral("glib-2.0/settings/keyfile"));
        auto write = [&](bool animations) {
            QFile file(keyfile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray("[org/gnome/desktop/interface]\nenable-animations=") +
                       (animations ? "true" : "false") + "\n");
        };
        write(false);
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // No portal: a desktop session's portal would answer first.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QFile::encodeName(config.filePath(QStringLiteral("no-bus"))).prepend("unix:path="));
        ReduceMotionSetting setting;
        QVERIFY(setting.reduceMotion());
        write(true);
        QTRY_VERIFY(!setting.reduceMotion());
    }

    // Quitting while tools hold their connections (one ignores the termination signal, a child of it
    // keeps the pipe open) still ends the app promptly and ends every tool with it.
    void quitEndsToolsThatHoldTheirConnection() {
        QTemporaryDir home;
        QTemporaryDir temp;
        const QByteArray savedHome = qgetenv("HOME"), savedTemp = qgetenv("TMPDIR"),
                         savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("TMPDIR", temp.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral(".config")).toUtf8());
        const QDir dir(home.path());
        dir.mkpath(QStringLiteral(".config/tavrin"));
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(dir.filePath(QStringLiteral("tool.sh")),
              "trap '' TERM; sleep 300 & echo $! >> \"$HOME/pids\"; echo $$ >> \"$HOME/pids\"; "
              "while :; do sleep 0.1; done");
        write(dir.filePath(QStringLiteral(".config/tavrin/notch.json")),
              QJsonDocument(QJsonObject{{"node", "/bin/sh"},
                                        {"cli", dir.filePath(QStringLiteral("tool.sh"))},
                                        {"origin", "http://127.0.0.1:9"},
                                        {"config", home.path()},
                                        {"provider", "x"}})
                  .toJson());
        auto pids = [&] {
            QFile file(dir.filePath(QStringLiteral("pids")));
            QList<int> out;
            if (file.open(QIODevice::ReadOnly))
                for (const QByteArray& line : file.readAll().split('\n'))
                    if (!line.isEmpty())
                        out << line.toInt();
            return out;
        };
        auto gone = [](int pid) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray line = stat.readAll();
            return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
        };

        Fixture f(QStringList{});
        QVERIFY(f.inbox().live());
        // The snapshot and the sync sockets' subscriptions both hang in the tool.
        QTRY_COMPARE_WITH_TIMEOUT(pids().size(), 4, 10'000);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.app->quit());
        f.app.reset(); // what the end of main does once the event loop has stopped
        QVERIFY2(clock.elapsed() < 2'000, qPrintable(QString::number(clock.elapsed())));
        for (int pid : pids())
            QTRY_VERIFY2(gone(pid), qPrintable(QString::number(pid)));
        qputenv("HOME", savedHome);
        qputenv("TMPDIR", savedTemp);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    void quitAsksWhileDraftsAreUnsent() {
        Fixture f;
        f.inbox().replies().setDirectDraft(QStringLiteral("half a thought"));
        QVERIFY(!f.app->quit()); // the prompt answers "Keep Editing"
        QCOMPARE(f.alerts, QStringList{QStringLiteral("Discard unsent drafts and quit?")});
        QCOMPARE(f.inbox().replies().directDraft(), QStringLiteral("half a thought"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    AppDelegateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AppDelegateTest.moc"
