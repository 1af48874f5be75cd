// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "HoverIntent.h"

#include "ClickCounter.h"
#include "PanelPlacement.h"

#include <QTest>
#include <vector>

// Drives HoverIntent the way the delegate does, on a virtual clock: every check performs the actions,
// re-reads the flags and re-arms the single timer, which fires when the clock passes it.
struct HoverSim {
    HoverIntent intent;
    // Carried from check to check. A script sets pinned and arrival up front, and expanded starts
    // from the default.
    HoverIntent::Flags flags;
    // Absolute time on the virtual clock, empty while no timer is armed.
    std::optional<double> timerAt;
    // The last known pointer state, which a check made by the timer uses again.
    bool inside = false;

    // The actions are applied before nextTimer is asked, so the new timer belongs to the state
    // after opening or closing, not the one before.
    void check(double t) {
        const HoverIntent::Actions actions = intent.step(inside, flags, t);
        if (actions.expand)
            flags.expanded = true;
        if (actions.close) {
            flags.expanded = false;
            flags.pinned = false;
        }
        const auto delay = intent.nextTimer(flags, t);
        // nextTimer gives a delay from now. A delay of 0.12 s asked for at 0.3 is stored as 0.42.
        timerAt = delay ? std::optional<double>(t + *delay) : std::nullopt;
    }
    // Runs each due timer at its own time rather than at t. Since check arms the timer again,
    // several can fire in one call; a delay of zero would keep this loop from ending.
    void advanceTo(double t) {
        while (timerAt && *timerAt <= t)
            check(*timerAt);
    }
};

// One step of a script: 'i' pointer checked inside, 'o' checked outside, 'x' the inbox closed by
// something else (a click), 'O' expect open, 'C' expect closed.
struct Step {
    // Seconds on the virtual clock. Steps in a row must not go backwards, because advanceTo can
    // only move forward.
    double t;
    char op;
};
Q_DECLARE_METATYPE(std::vector<Step>)

class HoverIntentTest : public QObject {
    Q_OBJECT

private slots:
    void script_data() {
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("arrival");
        QTest::addColumn<std::vector<Step>>("steps");

        // Leaving at 0.3 makes the close due at 0.42, so the row looks just before it, at 0.41,
        // and just after, at 0.425.
        QTest::newRow("short visit closes 0.12 s after leaving")
            << false << false << std::vector<Step>{{0, 'i'}, {0, 'O'}, {0.3, 'o'}, {0.41, 'O'}, {0.425, 'C'}};
        // Leaving at 0.8 after an engaged stay makes the close due at 1.3.
        QTest::newRow("engaged visit closes 0.5 s after leaving")
            << false << false
            << std::vector<Step>{{0, 'i'}, {0.7, 'i'}, {0.8, 'o'}, {1.29, 'O'}, {1.305, 'C'}};
        // The script has no check between entering and leaving, so the stay of 0.7 s has to be
        // counted when the pointer leaves. The close is then due at 1.2.
        QTest::newRow("engagement is measured at the leaving check")
            << false << false << std::vector<Step>{{0, 'i'}, {0.7, 'o'}, {1.19, 'O'}, {1.205, 'C'}};
        // With the short grace the close is due at 0.76. The engaged grace would hold it open
        // until 1.14 and fail the row.
        QTest::newRow("not engaged just under the threshold")
            << false << false << std::vector<Step>{{0, 'i'}, {0.64, 'o'}, {0.765, 'C'}};
        // The close due at 0.42 is dropped by the return at 0.35.
        QTest::newRow("returning within the grace keeps it open")
            << false << false << std::vector<Step>{{0, 'i'}, {0.3, 'o'}, {0.35, 'i'}, {2, 'O'}};
        // The second stay lasts only 0.05 s, yet leaving at 0.95 still gets the long grace: the
        // close is due at 1.45, not 1.07.
        QTest::newRow("returning keeps the engaged grace")
            << false << false << std::vector<Step>{{0, 'i'},    {0.7, 'i'},  {0.8, 'o'},  {0.9, 'i'},
                                                   {0.95, 'o'}, {1.44, 'O'}, {1.455, 'C'}};
        QTest::newRow("pinned never closes by hover")
            << true << false << std::vector<Step>{{0, 'i'}, {0.3, 'o'}, {5, 'O'}, {6, 'o'}, {7, 'O'}};
        QTest::newRow("an arrival holds it open")
            << false << true << std::vector<Step>{{0, 'i'}, {0.3, 'o'}, {5, 'O'}};
        // The check at 0.6 finds the pointer still inside and must not reopen. Only the outside
        // check at 0.8 lets the entry at 0.9 open it again.
        QTest::newRow("closed under a resting pointer stays closed until it leaves and returns")
            << false << false << std::vector<Step>{{0, 'i'},   {0.5, 'x'}, {0.6, 'i'}, {0.7, 'C'},
                                                   {0.8, 'o'}, {0.9, 'i'}, {0.9, 'O'}};
    }

    void script() {
        QFETCH(bool, pinned);
        QFETCH(bool, arrival);
        QFETCH(std::vector<Step>, steps);
        HoverSim sim;
        sim.flags.pinned = pinned;
        sim.flags.arrival = arrival;
        for (const Step& step : steps) {
            // Timers due up to and including this moment fire first, so an expectation sees their
            // effect.
            sim.advanceTo(step.t);
            switch (step.op) {
            case 'i':
            case 'o':
                sim.inside = step.op == 'i';
                sim.check(step.t);
                break;
            case 'x':
                // Only the flags change here, with no check, so the intent finds out at the next
                // check, and an armed timer stays armed.
                sim.flags.expanded = false;
                sim.flags.pinned = false;
                break;
            case 'O':
                QVERIFY2(sim.flags.expanded, qPrintable(QStringLiteral("open at %1").arg(step.t)));
                break;
            case 'C':
                QVERIFY2(!sim.flags.expanded, qPrintable(QStringLiteral("closed at %1").arg(step.t)));
                break;
            }
        }
    }

    void shortestTimer() {
        HoverIntent intent;
        intent.step(true, {false, false, false}, 0);
        intent.step(false, {true, false, false}, 1.0);
        // Engaged (1 s inside): the close is due at 1.5; a check just before it asks for the shortest timer.
        QCOMPARE(*intent.nextTimer({true, false, false}, 1.2), 0.3);
        // Only 0.00005 s is left, so the lower limit is returned instead of the true remainder.
        QCOMPARE(*intent.nextTimer({true, false, false}, 1.49995), HoverIntent::shortestTimer);
    }

    void margins_data() {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        // Surface: x 800..980, y 0..24 (collapsed) — 3 points of margin left, right and below, none above.
        QTest::newRow("left margin") << false << QPointF(797, 10) << true;
        // The margin's edge itself counts as inside: 800 - 3 = 797 is a hit, while 796.5 is not.
        QTest::newRow("beyond left margin") << false << QPointF(796.5, 10) << false;
        QTest::newRow("right margin") << false << QPointF(983, 10) << true;
        QTest::newRow("beyond right margin") << false << QPointF(983.5, 10) << false;
        QTest::newRow("bottom margin") << false << QPointF(850, 27) << true;
        QTest::newRow("beyond bottom margin") << false << QPointF(850, 27.5) << false;
        QTest::newRow("no top margin") << false << QPointF(850, -0.5) << false;
        QTest::newRow("top edge") << false << QPointF(850, 0) << true;
        // The margin doubles to 6 points when expanded: the left limit is 800 - 6 = 794 and the
        // bottom limit 24 + 6 = 30.
        QTest::newRow("expanded left margin") << true << QPointF(794, 10) << true;
        QTest::newRow("expanded bottom margin") << true << QPointF(850, 30) << true;
        QTest::newRow("expanded beyond margin") << true << QPointF(793.5, 10) << false;
    }

    void margins() {
        QFETCH(bool, expanded);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        QCOMPARE(HoverIntent::pointerInside(point, QRectF(800, 0, 180, 24), expanded), inside);
    }

    void emptySurfaceIsNeverHit() {
        // Both points would fall within the margins of these rectangles, so an empty surface has
        // to be ruled out apart from the margin test. The second one has a width but no height.
        QVERIFY(!HoverIntent::pointerInside(QPointF(0, 0), QRectF(0, 0, 0, 0), false));
        QVERIFY(!HoverIntent::pointerInside(QPointF(5, 0), QRectF(5, 0, 10, 0), true));
    }

    void presentedRectHangsFromPanelCentre() {
        // The panel's centre is 600 + 360 = 960, and half the surface width to its left gives 740.
        // The top edge is shared.
        QCOMPARE(HoverIntent::presentedRect(QRectF(600, 0, 720, 720), QSizeF(440, 402)),
                 QRectF(740, 0, 440, 402));
    }

    void placement() {
        // Without screens the result is empty, so callers must test it before reading it.
        QVERIFY(!PanelPlacement::place({}, QSizeF(720, 720)));

        const auto plain = PanelPlacement::place(
            {{QRectF(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, {}}}, QSizeF(720, 720));
        QVERIFY(plain);
        QCOMPARE(plain->hasNotch, false);
        // A screen that reports no notch gets a fixed inset and width in place of measured ones.
        QCOMPARE(plain->topInset, 24.0);
        QCOMPARE(plain->notchWidth, 140.0);
        QCOMPARE(plain->origin, QPointF(600, 0));
        QCOMPARE(plain->availableHeight, 1080.0);

        // A notched screen wins over the first one; the notch lies between the two menu-bar areas.
        PanelPlacement::Screen notched{
            QRectF(1920, 0, 1512, 982), 32, QRectF(1920, 0, 660, 32), QRectF(2772, 0, 660, 32), {}};
        const auto second = PanelPlacement::place(
            {{QRectF(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, {}}, notched}, QSizeF(720, 720));
        // The index counts from zero in the list passed in.
        QCOMPARE(second->screen, 1);
        QCOMPARE(second->hasNotch, true);
        QCOMPARE(second->topInset, 32.0);
        // The left area ends at 1920 + 660 = 2580 and the right one starts at 2772, so the notch
        // is 192 wide with its centre at 2676. The panel starts 360 to the left of that, at 2316.
        QCOMPARE(second->notchWidth, 2772.0 - 2580.0);
        QCOMPARE(second->origin, QPointF((2580.0 + 2772.0) / 2 - 360, 0));

        // A dock at the bottom of a screen below another one: the surface may reach down to the dock.
        PanelPlacement::Screen docked{QRectF(0, 1080, 1093, 614), 0, std::nullopt, std::nullopt,
                                      QRectF(0, 1080, 1093, 566)};
        // Measured from the screen's own top: the usable area ends at 1646, and 1646 - 1080 = 566.
        QCOMPARE(PanelPlacement::place({docked}, QSizeF(720, 720))->availableHeight, 566.0);

        // A 32-point top bar: the panel hangs from the screen's edge, or below the bar when asked.
        PanelPlacement::Screen barred{QRectF(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt,
                                      QRectF(0, 32, 1920, 1048)};
        QCOMPARE(PanelPlacement::place({barred}, QSizeF(720, 720))->origin, QPointF(600, 0));
        const auto below = PanelPlacement::place({barred}, QSizeF(720, 720), true);
        QCOMPARE(below->origin, QPointF(600, 32));
        // Starting 32 lower costs the same height: 1080 - 32 = 1048.
        QCOMPARE(below->availableHeight, 1048.0);
        // The usable area of this screen starts at its top edge, so asking for a place below the
        // bar moves nothing.
        QCOMPARE(PanelPlacement::place({docked}, QSizeF(720, 720), true)->origin.y(), 1080.0);
    }

    void clickCounts() {
        ClickCounter counter;
        QCOMPARE(counter.press(true, QPointF(10, 10), 0.0, 0.4), 1);
        QCOMPARE(counter.press(true, QPointF(12, 11), 0.3, 0.4), 2);
        // This is 0.5 s after the first press but only 0.2 s after the second. The interval runs
        // from the latest press, so the run goes on.
        QCOMPARE(counter.press(true, QPointF(12, 11), 0.5, 0.4), 3);
        QCOMPARE(counter.press(true, QPointF(12, 11), 1.0, 0.4), 1);  // too late
        QCOMPARE(counter.press(true, QPointF(40, 11), 1.1, 0.4), 1);  // too far
        QCOMPARE(counter.press(false, QPointF(40, 11), 1.2, 0.4), 1); // right button
        // The left press at 1.1 was at the same spot and only 0.2 s ago, so without the right
        // click between them this would count 2.
        QCOMPARE(counter.press(true, QPointF(40, 11), 1.3, 0.4), 1);  // a right click breaks the run
    }
};

QTEST_GUILESS_MAIN(HoverIntentTest)
#include "HoverIntentTest.moc"
