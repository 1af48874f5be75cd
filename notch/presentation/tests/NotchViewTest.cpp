// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "Inbox.h"
#include "NotchGeometry.h"
#include "NotchKeyboardKey.h"
#include "NotchViewEvents.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Loads the real QML root view on top of an Inbox and a NotchGeometry and checks what the user
// would see: sizes over time, fading, list cards, scrolling, the tip and the Escape key. Each test
// builds its own Fixture, changes the inbox or sends input, then reads properties from the QML
// items, which it finds by object name. The geometry holds the target size, while the root's
// presentedSize is the animated value on its way there, so the tests either wait for it or collect
// each reported step through record() and reports(). The macro references the QML module's plugin
// so that a static build links it in.
Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

// The root view over a real demo inbox, under the offscreen platform.
class NotchViewTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // The member order matters: the geometry takes the inbox's address, and the view, declared
        // last, is destroyed first, while the two objects its QML reads are still alive.
        Inbox inbox{false};
        NotchGeometry geometry{&inbox};
        QQuickView view;

        Fixture() {
            inbox.view().setTopInset(24);
            inbox.view().setNotchWidth(140);
            // The QML module is compiled into the resources under this path, and the engine has to
            // know it before the source is loaded.
            view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
            // These have to be set before setSource(), which creates the root object and hands
            // them over. They are passed as plain QObject pointers and stay members of the
            // fixture.
            view.setInitialProperties(
                {{QStringLiteral("inbox"), QVariant::fromValue<QObject*>(&inbox)},
                 {QStringLiteral("geometry"), QVariant::fromValue<QObject*>(&geometry)}});
            view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/TavrinNotch/qml/NotchView.qml")));
            view.resize(720, 720);
            view.show();
        }

        // Opens the list pinned and waits until the surface shows it at its full size.
        bool openPinned() {
            // Returns false if the window is not exposed or the size is not reached in time, so
            // callers wrap it in QVERIFY and stop there.
            inbox.view().setPinned(true);
            inbox.open();
            return QTest::qWaitForWindowExposed(&view) &&
                   QTest::qWaitFor([this] { return presented() == QSizeF(440, 402); });
        }

        QObject* root() const { return view.rootObject(); }
        QSizeF presented() const { return root()->property("presentedSize").toSizeF(); }
    };

    // Starts collecting sizes from this moment on, so call it after the starting state is reached
    // and before the change under test. The spy is a child of the root, which lets reports() find
    // it by name and deletes it with the view.
    static void record(Fixture& f) {
        // QML `size` arrives as QSizeF; collect every value the reporter publishes.
        auto* spy = new QSignalSpy(f.root()->findChild<NotchViewEvents*>(), &NotchViewEvents::presentedSizeReported);
        spy->setParent(f.root());
        spy->setObjectName(QStringLiteral("reports"));
    }
    // Needs an earlier record() on the same fixture, since the lookup by name finds nothing
    // otherwise. Gives the sizes in the order they were published, repeats included.
    static QList<QSizeF> reports(Fixture& f) {
        auto* spy = f.root()->findChild<QSignalSpy*>(QStringLiteral("reports"));
        QList<QSizeF> sizes;
        for (const QList<QVariant>& args : *spy)
            sizes.append(args.at(0).toSizeF());
        return sizes;
    }

private slots:
    void slotsGetTheViewProperties() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // Every loaded slot item carries the five properties the root hands out.
        int bound = 0;
        for (const char* name : {"topRowSlot", "listSlot", "readerSlot"}) {
            auto* slot = f.root()->findChild<QQuickItem*>(QLatin1String(name));
            QVERIFY(slot);
            auto* item = slot->property("item").value<QQuickItem*>();
            if (!item)
                continue; // that view is not part of this build
            QCOMPARE(item->property("inbox").value<QObject*>(), &f.inbox);
            QCOMPARE(item->property("geometry").value<QObject*>(), &f.geometry);
            QCOMPARE(item->property("focusPink").value<QColor>(),
                     QColor::fromRgbF(237 / 255.f, 181 / 255.f, 194 / 255.f));
            QCOMPARE(item->property("reduceMotion").toBool(), false);
            // Changing the value on the root after loading shows that the item is bound to it and
            // did not just receive a copy at creation. It is set back because the next slot is
            // expected to start with false.
            f.root()->setProperty("reduceMotion", true);
            QCOMPARE(item->property("reduceMotion").toBool(), true);
            f.root()->setProperty("reduceMotion", false);
            ++bound;
        }
        // Without this the test would pass with every slot empty, having compared nothing.
        QVERIFY(bound >= 1);
    }

    void morphPublishesIntermediateSizes() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        record(f);
        // The collapsed strip, read before opening, so that the starting size is not counted as an
        // animation step.
        const QSizeF start = f.presented();
        f.inbox.open();
        const QSizeF end(440, 402);
        QTRY_COMPARE(f.presented(), end);
        const QList<QSizeF> sizes = reports(f);
        QCOMPARE(sizes.last(), end);
        int between = 0;
        for (const QSizeF& size : sizes) {
            if (size != start && size != end) {
                // Intermediate widths must lie strictly between start and end, so an animation
                // that overshoots fails here. At least two such sizes are needed, because a jump
                // straight to the end reports none.
                QVERIFY(size.width() > start.width() && size.width() < end.width());
                ++between;
            }
        }
        QVERIFY2(between >= 2, "the entrance animation reports its frames");
    }

    void contentFadesOutWhenClosing() {
        Fixture f;
        f.inbox.open();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QTRY_COMPARE(f.presented(), QSizeF(440, 402));
        auto* list = f.root()->findChild<QQuickItem*>(QStringLiteral("listSlot"));
        QVERIFY(list && list->isVisible());
        f.inbox.close();
        // The list stays on the shrinking surface while it fades, then the content area is gone.
        QVERIFY(list->isVisible());
        QVERIFY(list->parentItem()->opacity() > 0);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(list->parentItem()->opacity(), 0.0);
        // No waiting here: by the time the list is hidden, the surface must already have shrunk to
        // the strip, 140 + 40 wide for the unread demo messages.
        QCOMPARE(f.presented(), QSizeF(180, 24));
    }

    // Closed, the list builds no card for an arrival; opening shows it on top at once, beside the cards
    // the list already had.
    void closedListTakesArrivalsWhenItOpens() {
        Fixture f;
        QVERIFY(f.openPinned());
        auto* list = f.root()->findChild<QQuickItem*>(QStringLiteral("messageList"));
        if (!list)
            QSKIP("the list views are not part of this build");
        const int before = list->property("count").toInt();
        // Asks the list view for its topmost card. The result is null until the view has built
        // that card, hence the waiting checks around it.
        const auto first = [list] {
            QQuickItem* card = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, 0));
            return card;
        };
        QTRY_VERIFY(first());
        // A QPointer turns null if the card is deleted, so the check near the end can tell a kept
        // card from a rebuilt one.
        QPointer<QQuickItem> kept = first();
        f.inbox.view().setPinned(false);
        f.inbox.close();
        QTRY_VERIFY(!list->isVisible());

        f.inbox.simulate(InboxScope::personal());
        const QString arrived = f.inbox.visibleModel()->at(0).subject;
        // The model takes the arrival at once, at row 0. The view's own count, compared next, has
        // to stay behind while the list is closed.
        QCOMPARE(f.inbox.visibleModel()->rowCount(), before + 1);
        QTest::qWait(50); // room for the view to build a card, were it told
        QCOMPARE(list->property("count").toInt(), before);
        QCOMPARE(first(), kept.data());

        f.inbox.open();
        // The count is compared without waiting, because the view has to learn of the new row
        // during open(). Building the card may take another moment, so the next line waits.
        QCOMPARE(list->property("count").toInt(), before + 1);
        QTRY_VERIFY(first() && first() != kept.data());
        QCOMPARE(first()->property("message").value<Message>().subject, arrived);
        // The card the list had is the same card, one row down.
        QVERIFY(kept);
        // Index 1 means the arrival was inserted above the old card. A reset of the whole list
        // would have rebuilt the cards and left kept null.
        QCOMPARE(kept->property("index").toInt(), 1);
    }

    void noIntermediateSizes_data() {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("reduce motion") << true << false;
        QTest::newRow("keyboard change") << false << true;
    }

    void noIntermediateSizes() {
        QFETCH(bool, reduceMotion);
        QFETCH(bool, keyboard);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.root()->setProperty("reduceMotion", reduceMotion);
        record(f);
        if (keyboard) {
            // Marks changes made during its lifetime as coming from the keyboard. It ends with
            // this block, so the choice not to animate has to be made inside open().
            NotchKeyboardKey::Scope scope;
            f.inbox.open();
        } else {
            f.inbox.open();
        }
        // Compared without waiting, since the final size must be there as soon as open() returns.
        QCOMPARE(f.presented(), QSizeF(440, 402));
        QTest::qWait(400); // longer than any animation
        // Exactly one report: neither a step in between nor a second report of the same size
        // during the wait.
        QCOMPARE(reports(f), QList<QSizeF>{QSizeF(440, 402)});
    }

    // 1080p at scale 2 leaves 540 points: the long reader (570) is cut to the screen, and its body, still
    // inside the surface above the bottom margin, scrolls to the end of the thread instead.
    void shortScreenKeepsTheReaderInsideAndScrolls() {
        Fixture f;
        Message longMessage;
        longMessage.id = QUuid::createUuid();
        longMessage.sender = QStringLiteral("Ada");
        longMessage.subject = QStringLiteral("Launch plan");
        longMessage.body =
            QStringList(40, QStringLiteral("Would love your take when you have a moment, the launch "
                                           "plan has a few open questions about pricing."))
                .join(QLatin1Char('\n'));
        f.inbox.setMessages({longMessage});
        // The screen height is set before anything opens, so the surface goes straight to its cut
        // size and never to the full 570.
        f.geometry.setAvailableHeight(540);
        f.inbox.view().setPinned(true);
        f.inbox.open();
        f.inbox.select(longMessage);
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // 620 is the widest text reader, 580 + 40, and 540 is the whole screen height.
        QTRY_COMPARE(f.presented(), QSizeF(620, 540));

        auto* body = f.root()->findChild<QQuickItem*>(QStringLiteral("readerBody"));
        auto* scroll = f.root()->findChild<QQuickItem*>(QStringLiteral("detailScroll"));
        auto* end = f.root()->findChild<QQuickItem*>(QStringLiteral("thread-end"));
        QVERIFY(body && scroll && end);
        // The 490 of content left on this screen, less 95 for the parts of the reader around the
        // body, makes a body of 395.
        QTRY_COMPARE(body->height(), 540.0 - 50 - 95);
        // The lower edge of the body, in root coordinates, has to stay at least 16 above the
        // bottom of the surface, so at 524 or higher up.
        QVERIFY(body->mapToItem(f.view.rootObject(), QPointF(0, body->height())).y() <= 540 - 16);
        const qreal overflow = scroll->property("contentHeight").toReal() - scroll->height();
        QVERIFY2(overflow > 0, "the thread is taller than the cut body");
        // The overflow is the furthest scroll position. Once there, the marker at the end of the
        // thread must lie within the body's 395 visible points.
        scroll->setProperty("contentY", overflow);
        const qreal endY = end->mapToItem(body, QPointF(0, 0)).y();
        QVERIFY(endY >= 0 && endY <= body->height());
    }

    // The unread counts' tip opens inside the open surface and over none of the other controls (the
    // search and collapse buttons lie right below the counts).
    void indicatorTipCoversNoOtherControl() {
        Fixture f;
        QVERIFY(f.openPinned());
        auto* indicator = f.root()->findChild<QQuickItem*>(QStringLiteral("unreadIndicator"));
        auto* tip = f.root()->findChild<QObject*>(QStringLiteral("indicatorTip"));
        if (!indicator || !tip)
            QSKIP("the list views are not part of this build");
        // Points near the right end of the counts, 4 inside the edge and halfway down the 24 high
        // top row, and waits for the tip to open from hovering alone.
        QTest::mouseMove(&f.view, indicator->mapToScene(QPointF(indicator->width() - 4, 12)).toPoint());
        QTRY_VERIFY(tip->property("opened").toBool());

        auto* root = f.view.rootObject();
        // The tip is a popup and not an item itself. The parent of its content item also covers
        // padding and background, so that is the rectangle to test.
        auto* tipItem = tip->property("contentItem").value<QQuickItem*>()->parentItem();
        const QRectF tipRect =
            tipItem->mapRectToItem(root, QRectF(0, 0, tipItem->width(), tipItem->height()));
        // The surface sits at the top, centred in the root item: with a root 720 wide it spans x
        // from 140 to 580.
        const QRectF surface((root->width() - 440) / 2, 0, 440, 402);
        QVERIFY2(surface.contains(tipRect), qPrintable(QStringLiteral("tip at %1,%2 %3 x %4")
                                                           .arg(tipRect.x())
                                                           .arg(tipRect.y())
                                                           .arg(tipRect.width())
                                                           .arg(tipRect.height())));
        int controls = 0;
        const QList<QQuickItem*> items = root->findChildren<QQuickItem*>();
        for (QQuickItem* item : items) {
            // Keeps only visible buttons and text inputs that have a width. The classes are
            // matched by name because their C++ headers are private to Qt, and subclasses match as
            // well.
            if (item == indicator || !item->isVisible() || item->width() <= 0 ||
                !(item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")))
                continue;
            const QRectF rect = item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(!rect.intersects(tipRect),
                     qPrintable(item->objectName() + QLatin1String(" is covered")));
            ++controls;
        }
        // Guards against a filter that matches nothing, which would let the overlap check pass
        // without comparing anything.
        QVERIFY(controls >= 3); // at least the title menu, search and collapse were looked at
    }

    void escapeClosesWithoutAnimation() {
        Fixture f;
        QVERIFY(f.openPinned());
        // Key events need an active window, so the test asks for activation and waits before it
        // sends Escape.
        f.view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        // Recording starts with the list fully open, so the list's own sizes are not in the
        // reports and the collapse has to appear as one single entry.
        record(f);
        QTest::keyClick(&f.view, Qt::Key_Escape);
        QVERIFY(!f.inbox.view().expanded());
        // One Escape also clears the pin, so a pinned list closes just like an unpinned one.
        QVERIFY(!f.inbox.view().pinned());
        // Collapsed with unread demo messages and no notch: 140 + 40 wide, topInset high.
        QCOMPARE(reports(f), QList<QSizeF>{QSizeF(180, 24)});
    }

    void escapeClosesAnOpenMenuFirst() {
        Fixture f;
        f.inbox.view().setPinned(true);
        f.inbox.open();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&f.view));
        QObject* menu = nullptr;
        const QList<QObject*> objects = f.root()->findChildren<QObject*>();
        // Takes the first menu found under the root. Any menu will do, as the test is only about
        // the order in which Escape closes things.
        for (QObject* object : objects) {
            if (object->inherits("QQuickMenu")) {
                menu = object;
                break;
            }
        }
        if (!menu)
            QSKIP("the list views have no menu in this build");
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::keyClick(&f.view, Qt::Key_Escape);
        // The menu may still be playing its closing transition, so this waits. The inbox is
        // checked afterwards and must still be open: the first Escape belongs to the menu alone.
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(f.inbox.view().expanded());
        QTest::keyClick(&f.view, Qt::Key_Escape);
        QVERIFY(!f.inbox.view().expanded());
    }
};

// Nothing here picks a platform, so the offscreen one has to come from the environment or from the
// -platform option. QGuiApplication removes that option from argv before the test runner reads the
// rest.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    NotchViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotchViewTest.moc"
