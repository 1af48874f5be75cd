// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchPanel.h"
#include "platform/WaylandSession.h"

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// Sees a window's moves before the window itself handles them.
class MoveWatch : public QObject {
public:
    explicit MoveWatch(std::function<void()> moved) : m_moved(std::move(moved)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move)
            m_moved();
        return false;
    }

private:
    std::function<void()> m_moved;
};

// The window of the notch on XWayland: it covers only the surface and its hover margins once the surface
// settles, because GNOME lets clicks through an X window only outside its bounds.
class NotchPanelTest : public QObject {
    Q_OBJECT

    static constexpr QPoint origin{600, 32};
    static QRect whole() { return QRect(origin, QSize(NotchPanel::side, NotchPanel::side)); }

    // Shows `root` (a Qt Quick Controls item) in the panel.
    static bool load(NotchPanel& panel, const char* root) {
        QTemporaryDir dir;
        QFile qml(dir.filePath(QStringLiteral("Panel.qml")));
        if (!qml.open(QIODevice::WriteOnly))
            return false;
        qml.write("import QtQuick\nimport QtQuick.Controls.Basic\n");
        qml.write(root);
        qml.close();
        panel.setSource(QUrl::fromLocalFile(qml.fileName()));
        return panel.rootObject() != nullptr;
    }

private slots:
    void initTestCase() { WaylandSession::setBackend(WaylandSession::Backend::xwayland); }
    void cleanupTestCase() { WaylandSession::setBackend(WaylandSession::Backend::x11); }

    void fittedWindow_data() {
        QTest::addColumn<QRectF>("hover");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QRect>("window");
        QTest::newRow("open surface") << QRectF(134, 0, 452, 408) << false << QRect(134, 0, 452, 408);
        // Half-pixel edges grow outwards and the window stays centred on the box.
        QTest::newRow("odd width") << QRectF(265.5, 0, 189, 32) << false << QRect(265, 0, 190, 32);
        QTest::newRow("off centre") << QRectF(300, 0, 100, 20) << false << QRect(300, 0, 120, 20);
        QTest::newRow("wider than the box") << QRectF(-10, 0, 740, 800) << false << QRect(0, 0, 720, 720);
        QTest::newRow("no surface") << QRectF() << false << QRect(359, 0, 2, 1);
        QTest::newRow("a popup shows") << QRectF(134, 0, 452, 408) << true << QRect(0, 0, 720, 720);
    }
    void fittedWindow() {
        QFETCH(QRectF, hover);
        QFETCH(bool, whole);
        QFETCH(QRect, window);
        QCOMPARE(NotchPanel::fittedWindow(hover, whole), window);
    }

    void followsTheSurface() {
        NotchPanel panel;
        QVERIFY(panel.fitsSurface());
        QVERIFY(load(panel, "Item { property alias popup: popup\n"
                            "  Popup { id: popup; x: 20; y: 500; width: 100; height: 40 } }\n"));
        panel.placeAt(origin);
        panel.present();
        const QRect open(origin.x() + 134, origin.y(), 452, 408);
        // Whenever the left edge moves, the last frame the window presented is an empty one: the
        // desktop shows the last frame at the new place until the next.
        bool lastFrameEmpty = false;
        QList<bool> movedAfterEmptyFrame;
        connect(&panel, &QQuickWindow::frameSwapped, this,
                [&] { lastFrameEmpty = panel.contentItem()->opacity() == 0; });
        int lastX = panel.x();
        MoveWatch watch([&] {
            if (panel.x() != lastX)
                movedAfterEmptyFrame.append(lastFrameEmpty);
            lastX = panel.x();
        });
        panel.installEventFilter(&watch);

        // Open and settled: the surface plus 6 px on the sides and below; the input region is all of it.
        panel.followSurface(QSizeF(440, 402), true, false);
        QTRY_COMPARE(panel.geometry(), open);
        QCOMPARE(panel.inputRegion(), QRegion(0, 0, 452, 408));
        QCOMPARE(panel.presentedRect(QSizeF(440, 402)), QRectF(740, 32, 440, 402));

        // Collapsing: the window waits for the surface to settle, then shrinks to it.
        panel.followSurface(QSizeF(300, 200), false, false);
        QCOMPARE(panel.geometry(), open);
        QCOMPARE(panel.inputRegion(), QRegion(73, 0, 306, 203));
        QTRY_COMPARE(panel.geometry(), QRect(origin.x() + 207, origin.y(), 306, 203));
        QCOMPARE(panel.inputRegion(), QRegion(0, 0, 306, 203));

        // Growing past the window: the whole box at once, so no frame is cut off; it stays where it
        // is, drawing nothing, until the empty frame is out.
        const QRect collapsed(origin.x() + 207, origin.y(), 306, 203);
        panel.followSurface(QSizeF(400, 300), true, false);
        QVERIFY(panel.blank());
        QCOMPARE(panel.geometry(), collapsed);
        // Meanwhile the pointer counts as inside wherever the grown surface already reaches.
        QCOMPARE(panel.inputRegion(), QRegion(154 - 207, 0, 412, 306));
        QTRY_COMPARE(panel.geometry(), whole());
        QCOMPARE(panel.inputRegion(), QRegion(154, 0, 412, 306));
        QTRY_VERIFY(!panel.blank());
        QCOMPARE(panel.contentItem()->opacity(), 1.0);
        QTRY_COMPARE(panel.geometry(), QRect(origin.x() + 154, origin.y(), 412, 306));
        QTRY_VERIFY(!panel.blank());

        // A popup of the views reaching below the surface: the whole box while it shows.
        QObject* popup = panel.rootObject()->property("popup").value<QObject*>();
        QVERIFY(popup);
        QMetaObject::invokeMethod(popup, "open");
        QTRY_COMPARE(panel.geometry(), whole());
        QCOMPARE(panel.inputRegion(), QRegion(154, 0, 412, 306));
        QMetaObject::invokeMethod(popup, "close");
        QTRY_COMPARE(panel.geometry(), QRect(origin.x() + 154, origin.y(), 412, 306));
        QTRY_VERIFY(!panel.blank());
        QCOMPARE(panel.contentItem()->opacity(), 1.0);

        // Six moves of the left edge, each after an empty frame.
        QCOMPARE(movedAfterEmptyFrame, QList<bool>(6, true));
    }

    // A tooltip of the views filters the window's presses while it shows: a right click on the notch
    // still asks for the menu, and any press still reports where it landed.
    void pressesReachThePanelUnderATooltip_data() {
        QTest::addColumn<bool>("tooltip");
        QTest::newRow("no tooltip") << false;
        QTest::newRow("tooltip showing") << true;
    }
    void pressesReachThePanelUnderATooltip() {
        QFETCH(bool, tooltip);
        NotchPanel panel;
        QVERIFY(load(panel, "Item { width: 720; height: 720; property alias tip: tip\n"
                            "  ToolTip { id: tip; x: 300; y: 40; text: \"Click to keep open.\"; delay: 0 } }\n"));
        panel.setContextMenuEnabled(true);
        panel.placeAt(origin);
        panel.present();
        panel.followSurface(QSizeF(440, 402), true, false);
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QObject* tip = panel.rootObject()->property("tip").value<QObject*>();
        QVERIFY(tip);
        if (tooltip) {
            QMetaObject::invokeMethod(tip, "open");
            QTRY_VERIFY(tip->property("opened").toBool());
        }
        QSignalSpy menus(&panel, &NotchPanel::contextMenuRequested);
        QSignalSpy presses(&panel, &NotchPanel::localPress);
        const QPoint inside(panel.width() / 2, 12);
        QTest::mouseClick(&panel, Qt::RightButton, {}, inside);
        QTRY_COMPARE(menus.count(), 1);
        QCOMPARE(presses.count(), 1);
        QCOMPARE(presses.first().at(0).value<Qt::MouseButton>(), Qt::RightButton);
    }
};

QTEST_MAIN(NotchPanelTest)
#include "NotchPanelTest.moc"
