// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/WaylandSession.h"

#include <QTest>

using Backend = WaylandSession::Backend;
// Makes the enum known to Qt's meta-type system, through which the data table stores and fetches
// the backend column.
Q_DECLARE_METATYPE(WaylandSession::Backend)

// Which window system the notch picks, from what the session offers and what the user forced.
class WaylandSessionTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs choose() once for each row built here, pairing the two by the _data suffix. The
    // first seven columns are the input and the last three the expected choice, and each row must
    // stream its values in that same order.
    void choose_data() {
        QTest::addColumn<QString>("qpa");
        QTest::addColumn<QString>("shells");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("x11");
        QTest::addColumn<bool>("layerShell");
        QTest::addColumn<bool>("plugin");
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("setsQpa");
        QTest::addColumn<QString>("setsShells");

        // Expected wherever the result is a native Wayland backend and the user named no shells of
        // their own.
        const QString ours = QStringLiteral("tavrin-layer-shell;xdg-shell");
        // clang-format off
        QTest::newRow("X11 session")                 << "" << "" << "x11" << "" << ":0" << false << true << Backend::x11 << "" << "";
        QTest::newRow("wlroots or KDE: layer shell") << "" << "" << "wayland" << "wayland-1" << ":1" << true << true << Backend::layerShell << "wayland" << ours;
        QTest::newRow("GNOME: XWayland")             << "" << "" << "wayland" << "wayland-0" << ":0" << false << true << Backend::xwayland << "xcb" << "";
        // Differs from the layer shell row in the plugin flag alone: a compositor that offers
        // layer shell is not enough without a usable plugin.
        QTest::newRow("plugin for another Qt")       << "" << "" << "wayland" << "wayland-1" << ":1" << true << false << Backend::xwayland << "xcb" << "";
        QTest::newRow("no session type, a socket")   << "" << "" << "" << "wayland-1" << ":1" << true << true << Backend::layerShell << "wayland" << ours;
        // The empty X11 display rules out the XWayland fallback, so an ordinary Wayland window is
        // expected.
        QTest::newRow("no XWayland, no layer shell") << "" << "" << "wayland" << "wayland-0" << "" << false << true << Backend::waylandWindow << "wayland" << ours;
        QTest::newRow("forced xcb")                  << "xcb" << "" << "wayland" << "wayland-1" << ":1" << true << true << Backend::xwayland << "" << "";
        // A forced platform wins over the XWayland fallback and is not set again, but the shell
        // list still has to be supplied.
        QTest::newRow("forced wayland on GNOME")     << "wayland" << "" << "wayland" << "wayland-0" << ":0" << false << true << Backend::waylandWindow << "" << ours;
        QTest::newRow("forced wayland, own shells")  << "wayland" << "xdg-shell" << "wayland" << "wayland-1" << ":1" << true << true << Backend::waylandWindow << "" << "";
        QTest::newRow("forced offscreen")            << "offscreen" << "" << "wayland" << "wayland-1" << ":1" << true << true << Backend::x11 << "" << "";
        // clang-format on
    }

    void choose() {
        QFETCH(QString, qpa);
        QFETCH(QString, shells);
        QFETCH(QString, session);
        QFETCH(QString, wayland);
        QFETCH(QString, x11);
        QFETCH(bool, layerShell);
        QFETCH(bool, plugin);
        QFETCH(Backend, backend);
        QFETCH(QString, setsQpa);
        QFETCH(QString, setsShells);
        // Filled by position: five neighbouring strings would swap without a compile error, so
        // keep this order in step with Environment.
        WaylandSession::Environment environment{qpa, shells, session, wayland, x11, layerShell, plugin};
        const WaylandSession::Choice choice = WaylandSession::choose(environment);
        QCOMPARE(choice.backend, backend);
        QCOMPARE(choice.qpaPlatform, setsQpa);
        QCOMPARE(choice.shellIntegration, setsShells);
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(WaylandSessionTest)
#include "WaylandSessionTest.moc"
