// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "AppDelegate.h"

#include "AppLogging.h"
#include "Inbox.h"
#include "NotchGeometry.h"
#include "NotchKeyboardKey.h"
#include "NotchPanel.h"
#include "NotchViewEvents.h"
#include "PanelPlacement.h"
#include "SocialInboxIcon.h"
#include "StatusMenu.h"
#include "platform/ReduceMotionSetting.h"
#include "platform/SleepWatcher.h"
#include "platform/WaylandSession.h"
#include "platform/X11Desktop.h"
#include "platform/X11PointerMonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSessionManager>
#include <QStyleHints>
#include <cmath>

// Ties the inbox, the QML panel, the menus and the desktop's signals together, and decides when
// the notch opens, closes, moves and lets clicks through. launch() builds and connects the parts;
// the constructor only prepares the models and timers. Size, pointer and inbox changes lead to
// scheduleHoverRefresh, which merges them into one queued updateHover; that asks HoverIntent what
// to do and may arm a timer that calls it again. m_presentedSize is the size the hit tests use,
// m_menuTracking suspends the hover work, and m_terminated ends it.
static const QUrl notchViewUrl(QStringLiteral("qrc:/qt/qml/TavrinNotch/qml/NotchView.qml"));

AppDelegate::Options AppDelegate::optionsFromArguments(const QStringList& arguments) {
    Options options;
    options.demo = arguments.contains(QStringLiteral("--demo"));
    // Only meaningful on the demo inbox; ignored in live mode.
    options.visualizationDemo = options.demo && arguments.contains(QStringLiteral("--visualization-demo"));
    return options;
}

// The inbox's argument is read from m_options because `options` has been moved from by then. That
// requires m_options to be declared before m_inbox in the class, since members are initialised in
// declaration order.
AppDelegate::AppDelegate(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_inbox(std::make_unique<Inbox>(!m_options.demo)) {
    m_geometry = std::make_unique<NotchGeometry>(m_inbox.get());
    m_hoverTimer.setSingleShot(true);
    // Qt's default coarse timers may be off by 5 percent; an early one would run the hover step
    // before its deadline.
    m_hoverTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { updateHover(); });
    m_demoArrival.setSingleShot(true);
    connect(&m_demoArrival, &QTimer::timeout, this, [this] { m_inbox->simulate(InboxScope::demoTeam()); });
}

AppDelegate::~AppDelegate() {
    // Comes first so that the panel's signals are disconnected before the panel is destroyed and
    // cannot call into a half-destroyed object.
    willTerminate();
    // The panel's view reads the inbox until it is gone.
    m_panel.reset();
    // The panel was created on this engine, so the engine has to outlive it.
    m_engine.reset();
}

// Seconds on a monotonic clock, so setting the system time does not disturb the hover delays or
// the click counting. A clock given in the options must count in seconds too.
double AppDelegate::now() const {
    if (m_options.clock)
        return m_options.clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QPointF AppDelegate::cursor() const {
    return m_testCursor ? *m_testCursor : QPointF(QCursor::pos());
}

void AppDelegate::launch() {
    qCDebug(lcApp).noquote() << "launching in" << (m_options.demo ? "demo" : "live") << "mode on"
                             << QGuiApplication::platformName();
    // The panel; its root view gets the inbox, the geometry and the colours.
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_panel = std::make_unique<NotchPanel>(m_engine.get());
    // Has to precede setSource, which creates the root object: initial properties set later would
    // not reach it.
    m_panel->setInitialProperties({
        {QStringLiteral("inbox"), QVariant::fromValue(static_cast<QObject*>(m_inbox.get()))},
        {QStringLiteral("geometry"), QVariant::fromValue(static_cast<QObject*>(m_geometry.get()))},
        {QStringLiteral("accent"), QColor::fromRgbF(0.75f, 0.96f, 0.48f)},
        {QStringLiteral("focusPink"), QColor::fromRgbF(237 / 255.f, 181 / 255.f, 194 / 255.f)},
    });
    m_panel->setSource(notchViewUrl);
    // There is no root object when the QML fails to load; launch then goes on without the view's
    // size and popup reports.
    if (QQuickItem* root = m_panel->rootObject()) {
        if (auto* events = root->findChild<NotchViewEvents*>()) {
            connect(events, &NotchViewEvents::presentedSizeReported, this, &AppDelegate::onPresentedSizeChange);
            connect(events, &NotchViewEvents::popupTrackingChanged, this, &AppDelegate::onPopupTracking);
        }
    }

    // The root view's selection handler: a draft and a reply status belong to the message they were for.
    connect(m_inbox.get(), &Inbox::selectedIDChanged, this, [this] {
        m_inbox->replies().setDirectDraft(QString());
        m_inbox->replies().setReplyStatus(std::nullopt);
    });

    connect(&m_inbox->view(), &NotchViewState::expandedChanged, this, &AppDelegate::scheduleHoverRefresh);
    // An arrival that ends lets a notch the pointer has left close, even while the pointer rests.
    connect(m_inbox.get(), &Inbox::arrivalChanged, this, &AppDelegate::scheduleHoverRefresh);
    // A compositing manager may come or go while the app runs; opening and closing are rare enough to
    // ask the display each time.
    connect(&m_inbox->view(), &NotchViewState::expandedChanged, this, [this] {
        if (!m_panel)
            return;
        m_panel->setCompositing(X11Desktop::compositingActive());
        // Collapsed, the notch never holds the keyboard (a click into the open notch gives it).
        if (!m_inbox->view().expanded())
            m_panel->setKeyboardWanted(false);
    });

    // Started once the handlers above are connected, so a change it reports at once is not missed.
    m_inbox->startSync();

    if (m_options.desktopIntegration) {
        m_sleep = std::make_unique<SleepWatcher>();
        connect(m_sleep.get(), &SleepWatcher::woke, this, &AppDelegate::wakeSync);
        m_reduceMotion = std::make_unique<ReduceMotionSetting>();
        connect(m_reduceMotion.get(), &ReduceMotionSetting::reduceMotionChanged, this,
                [this] { setReduceMotion(m_reduceMotion->reduceMotion()); });
        // The signal tells of changes only, so the setting in force at launch is applied by hand.
        // The root object it goes to exists by now.
        setReduceMotion(m_reduceMotion->reduceMotion());
    }

    if (m_options.demo) {
        if (m_options.visualizationDemo) {
            const Message& sample = Inbox::visualizationSample();
            QList<Message> messages = m_inbox->messages();
            messages.prepend(sample);
            // The sample joins the list before it is selected, so the selection refers to a
            // message the inbox holds.
            m_inbox->setMessages(messages);
            m_inbox->select(sample);
        }
        m_inbox->view().setPinned(true);
        m_inbox->open();
        m_demoArrival.start(m_options.demoArrivalDelay);
    }

    // Connected after the demo has opened the inbox: a signal sent during that open() finds no
    // handler, and the keyboard is not requested for a panel that is not presented yet.
    connect(m_inbox.get(), &Inbox::opened, this, [this] {
        if (m_panel)
            m_panel->makeKey();
    });

    m_panel->setCompositing(X11Desktop::compositingActive());
    // Placed before it is presented, so it does not first appear somewhere else and then jump.
    positionPanel();
    m_panel->present();

    m_statusMenu = std::make_unique<StatusMenu>(m_options.demo);
    connect(m_statusMenu.get(), &StatusMenu::openInboxRequested, this, &AppDelegate::openInbox);
    connect(m_statusMenu.get(), &StatusMenu::simulateRequested, this, &AppDelegate::simulate);
    connect(m_statusMenu.get(), &StatusMenu::quitRequested, this, [this] { quit(); });
    connect(m_statusMenu.get(), &StatusMenu::began, this, &AppDelegate::menuBegan);
    connect(m_statusMenu.get(), &StatusMenu::ended, this, &AppDelegate::menuEnded);
    // With desktop integration off, the short circuit leaves the tray untouched and goes straight
    // to the menu on the surface.
    if (!m_options.desktopIntegration || !m_statusMenu->showInTray(SocialInboxIcon::sized(18))) {
        // Without a tray the surface is all there is of the app: it stays findable as a small strip,
        // even with nothing unread, and carries the menu on a right click.
        m_geometry->setKeepsStrip(true);
        m_statusMenu->useOnSurface();
        m_panel->setContextMenuEnabled(true);
        connect(m_panel.get(), &NotchPanel::contextMenuRequested, m_statusMenu.get(), &StatusMenu::popup);
    }

    // Shared by the screens present now and those plugged in later: a new screen needs its own
    // geometry connections as well as a new placement.
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &AppDelegate::positionPanel);
        connect(screen, &QScreen::availableGeometryChanged, this, &AppDelegate::positionPanel);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        positionPanel();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &AppDelegate::positionPanel);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &AppDelegate::positionPanel);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &AppDelegate::commitData);
    // Covers exits that do not pass through quit(). After quit() this connection is already gone,
    // and m_terminated would stop a second run in any case.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);

    // Pointer: raw events from the whole screen under X11, the panel's own events everywhere.
    if (m_options.desktopIntegration) {
        m_pointer = std::make_unique<X11PointerMonitor>();
        if (m_pointer->start()) {
            connect(m_pointer.get(), &X11PointerMonitor::moved, this, &AppDelegate::scheduleHoverRefresh);
            connect(m_pointer.get(), &X11PointerMonitor::pressed, this,
                    [this](int button) { dismissOnOutsideClick(button); });
        } else {
            // A null m_pointer is what selects the panel's own presses further down, so a monitor
            // that could not start must not be kept.
            m_pointer.reset();
        }
    }
    connect(m_panel.get(), &NotchPanel::pointerActivity, this, &AppDelegate::scheduleHoverRefresh);
    // Where the pointer is only known over the panel itself, a press elsewhere goes unseen; losing
    // the focus stands in for it.
    if (WaylandSession::pointerLimited()) {
        connect(m_panel.get(), &QWindow::activeChanged, this, [this] {
            if (m_panel && !m_panel->isActive())
                focusLost();
        });
    }
    // Presses come from one source or the other. With both connected, a single click would be
    // counted twice by m_clicks.
    if (!m_pointer) {
        connect(m_panel.get(), &NotchPanel::localPress, this, [this](Qt::MouseButton button, QPointF at) {
            // Translates Qt's buttons to X11's numbers, so both sources speak alike: left is 1,
            // right is 3, anything else passes as 2. dismissOnOutsideClick compares with 1 to tell
            // a left press.
            dismissOnOutsideClick(button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 3 : 2, at);
        });
    }

    // Settles the click-through state and any hover timer now instead of at the first pointer
    // event.
    updateHover();
}

void AppDelegate::setReduceMotion(bool reduce) {
    if (m_panel && m_panel->rootObject())
        m_panel->rootObject()->setProperty("reduceMotion", reduce);
}

void AppDelegate::positionPanel() {
    QList<PanelPlacement::Screen> screens;
    // The list is taken once and kept in the same order as `screens`, because placement->screen is
    // used as an index into it below.
    const QList<QScreen*> qscreens = QGuiApplication::screens();
    for (QScreen* screen : qscreens)
        screens.append(
            {QRectF(screen->geometry()), 0, std::nullopt, std::nullopt, QRectF(screen->availableGeometry())});
    // On XWayland the desktop's top bar is drawn over X windows; the notch hangs right under it. (A layer
    // surface gets the same from the compositor.)
    const auto placement = PanelPlacement::place(screens, QSizeF(NotchPanel::side, NotchPanel::side),
                                                 WaylandSession::backend() == WaylandSession::Backend::xwayland);
    // With no screen, as when the last one is unplugged, the panel stays as it was; a screen added
    // later brings another call.
    if (!placement || !m_panel) {
        qCDebug(lcApp).noquote() << "no screen to place the panel on";
        return;
    }
    qCDebug(lcApp).nospace().noquote()
        << "panel on screen " << placement->screen << " at " << placement->origin << ", notch "
        << placement->hasNotch << ", top inset " << placement->topInset;
    m_inbox->view().setHasNotch(placement->hasNotch);
    m_inbox->view().setTopInset(placement->topInset);
    m_inbox->view().setNotchWidth(placement->notchWidth);
    m_geometry->setAvailableHeight(placement->availableHeight);
    // Read after the setters above, so that the size can follow the new screen's notch and
    // available height.
    m_presentedSize = m_geometry->presentedSize();
    if (m_panel->screen() != qscreens[placement->screen])
        m_panel->setScreen(qscreens[placement->screen]);
    // Rounds to the nearest pixel where a plain cast would cut off: 1919.6 becomes 1920, not 1919.
    m_panel->placeAt(
        QPoint(int(std::lround(placement->origin.x())), int(std::lround(placement->origin.y()))));
    m_panel->followSurface(m_presentedSize, m_inbox->view().expanded(), m_inbox->view().hasNotch());
    scheduleHoverRefresh();
}

// A point given by the caller wins. Next comes the panel's own pointer position where the session
// limits the pointer, then cursor(). A test cursor skips the Wayland branch, so tests get the same
// answer on any platform. With no panel the answer is outside.
bool AppDelegate::pointerInsidePresentedSurface(std::optional<QPointF> point) const {
    if (!m_panel)
        return false;
    if (!point && !m_testCursor && WaylandSession::pointerLimited()) {
        // The window system's pointer position goes stale over Wayland windows: the panel's own events
        // tell where the pointer is, and that it is outside once it left.
        point = m_panel->pointerInWindow();
        if (!point)
            return false;
    }
    return HoverIntent::pointerInside(point.value_or(cursor()), m_panel->presentedRect(m_presentedSize),
                                      m_inbox->view().expanded());
}

void AppDelegate::onPresentedSizeChange(QSizeF size) {
    m_presentedSize = size;
    if (!m_panel)
        return;
    m_panel->followSurface(size, m_inbox->view().expanded(), m_inbox->view().hasNotch());
    // Updated at once and not left to the queued refresh, so that a press right after a resize
    // meets the new shape. While a menu is tracked it stays as it is, and menuEnded catches up.
    if (!m_menuTracking)
        m_panel->setClickThrough(!pointerInsidePresentedSurface());
    scheduleHoverRefresh();
}

// However many signals arrive before the event loop gets to the queued call, updateHover runs once
// for them.
void AppDelegate::scheduleHoverRefresh() {
    if (m_hoverRefreshPending)
        return;
    m_hoverRefreshPending = true;
    QPointer<AppDelegate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before the update, because expanding or closing in there signals a change
            // that must be able to queue another pass.
            self->m_hoverRefreshPending = false;
            self->updateHover();
        },
        Qt::QueuedConnection);
}

void AppDelegate::updateHover(std::optional<QPointF> point) {
    // Whatever was pending is void: the step below judges the present state and arms the timer
    // again if a delay is still running. On the early return, no timer is left to fire during a
    // menu or after termination.
    m_hoverTimer.stop();
    if (m_menuTracking || !m_panel || m_terminated)
        return;
    const double t = now();
    const bool inside = pointerInsidePresentedSurface(point);
    m_panel->setClickThrough(!inside);
    // A function and not a value, because setExpanded and close below change these flags.
    // nextTimer has to see the state after the actions, where step sees the one before.
    auto flags = [this] {
        return HoverIntent::Flags{m_inbox->view().expanded(), m_inbox->view().pinned(), m_inbox->arrival()};
    };
    const HoverIntent::Actions actions = m_hoverIntent.step(inside, flags(), t);
    if (actions.expand)
        m_inbox->view().setExpanded(true);
    if (actions.close)
        m_inbox->close();
    // Seconds become whole milliseconds, rounded up so that the timer does not fire before the
    // deadline: 0.1204 s gives 121. The tiny subtraction keeps floating-point noise from adding a
    // millisecond, so 250.0000000001 gives 250 and not 251. A delay of zero still waits 1 ms.
    if (const auto delay = m_hoverIntent.nextTimer(flags(), t))
        m_hoverTimer.start(std::max(1, int(std::ceil(*delay * 1000 - 1e-6))));
}

void AppDelegate::dismissOnOutsideClick(int button, std::optional<QPointF> point) {
    const QPointF location = point.value_or(cursor());
    const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    // Counted before any of the returns below, so presses that close nothing still belong to the
    // sequence. The interval is converted to seconds to match now(): 400 ms becomes 0.4.
    const int clickCount = m_clicks.press(button == 1, location, now(), interval);
    // A menu of the views closes on a press anywhere else, as the desktop's own menus do; that press does
    // nothing more. Presses inside the panel reach the menu itself.
    if (m_viewMenusOpen && m_panel && !QRectF(m_panel->box()).contains(location)) {
        closeViewMenus();
        return;
    }
    // An open view menu sets m_menuTracking as well, so this check has to stay below the one for
    // view menus, which would otherwise not be reached.
    if (m_menuTracking || !m_inbox->view().expanded() || !m_panel || m_terminated)
        return;
    if (m_panel->presentedRect(m_presentedSize).contains(location))
        return;
    // The inbox may decline for this click count; the keyboard and the hover state are then left
    // alone.
    if (m_inbox->closeFromOutsideClick(clickCount)) {
        m_panel->resignKey();
        updateHover();
    }
}

void AppDelegate::focusLost() {
    // A true answer means this focus change is not to be read as a click elsewhere.
    if (m_panel && m_panel->takeKeyboardRelease())
        return;
    // Focus that went to a window of ours (a menu, an alert, the save dialog) was not taken by a click
    // elsewhere; the window gaining it is known only once the change is complete.
    QPointer<AppDelegate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // Everything is checked again because the state may have changed while the call was
            // queued. A non-null focusWindow() is a window of this application.
            if (!self || QGuiApplication::focusWindow() || !self->m_panel || self->m_terminated ||
                self->m_menuTracking || !self->m_inbox->view().expanded())
                return;
            // A lost focus carries no click count, so it passes as a single click.
            if (self->m_inbox->closeFromOutsideClick(1)) {
                self->m_panel->resignKey();
                self->updateHover();
            }
        },
        Qt::QueuedConnection);
}

void AppDelegate::closeViewMenus() {
    QObject* root = m_panel ? m_panel->rootObject() : nullptr;
    if (!root)
        return;
    const QList<QObject*> objects = root->findChildren<QObject*>();
    for (QObject* object : objects) {
        // The popup class is private to Qt Quick, so it is matched by its name, which also covers
        // types derived from it, and closed through the meta-object system without needing its
        // header.
        if (object->inherits("QQuickPopup") && object->property("visible").toBool())
            QMetaObject::invokeMethod(object, "close");
    }
}

// From here until menuEnded, updateHover returns at once: the notch neither opens nor closes by
// hover, and its click-through state stays as it is.
void AppDelegate::menuBegan() {
    m_menuTracking = true;
    m_hoverTimer.stop();
}

void AppDelegate::onPopupTracking(bool open) {
    // Tells the view's own menus from the tray or surface menu, which also sets m_menuTracking:
    // dismissOnOutsideClick closes only the former itself.
    m_viewMenusOpen = open;
    if (open)
        menuBegan();
    else
        menuEnded();
}

void AppDelegate::menuEnded() {
    m_menuTracking = false;
    // Pointer moves during the menu had no effect, so the hover state is worked out from where the
    // pointer is now.
    updateHover();
}

// Pins before opening, so the hover logic already sees a pinned inbox when the open notch is first
// judged. makeKey is called here as well, which brings the keyboard even if open() sends no
// `opened` signal.
void AppDelegate::openInbox(bool fromKeyboard) {
    auto openNow = [this] {
        m_inbox->view().setPinned(true);
        m_inbox->open();
        if (m_panel)
            m_panel->makeKey();
    };
    if (fromKeyboard) {
        // Needs a name: an unnamed temporary would be destroyed before openNow() runs, and the
        // scope has to cover that call.
        NotchKeyboardKey::Scope keyboard;
        openNow();
    } else {
        openNow();
    }
}

void AppDelegate::simulate() {
    // Picks the scope that is not being shown: a personal view gets a team message, any other view
    // a personal one.
    m_inbox->simulate(m_inbox->filters().scope().isPersonal() ? InboxScope::demoTeam() : InboxScope::personal());
}

// Returns the index of the chosen title in alert.buttons. A prompt from the options replaces the
// dialog and must answer with the same kind of index.
int AppDelegate::showAlert(const QuitRules::Alert& alert) {
    if (m_options.prompt)
        return m_options.prompt(alert);
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Tavrin Notch"));
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    // Action roles keep the buttons in the order given; the first is the default and Escape's answer.
    for (const QString& title : alert.buttons)
        buttons.append(box.addButton(title, QMessageBox::ActionRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        box.setEscapeButton(buttons.first());
    }
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // With custom buttons the value exec() returns is opaque, so the choice is found through
    // clickedButton(). If that is none of ours the index is -1, which becomes 0, the same answer
    // as Escape.
    const int chosen = int(buttons.indexOf(box.clickedButton()));
    return chosen < 0 ? 0 : chosen;
}

bool AppDelegate::shouldTerminate() {
    return QuitRules::shouldTerminate(m_inbox->replies().hasUnsentDrafts(),
                                      m_inbox->replies().hasSendingReplies(),
                                      [this](const QuitRules::Alert& alert) { return showAlert(alert); });
}

bool AppDelegate::quit() {
    // Declining leaves everything running, as nothing has been stopped yet.
    if (!shouldTerminate()) {
        qCDebug(lcApp).noquote() << "quit declined: replies are unsent or still sending";
        return false;
    }
    qCDebug(lcApp).noquote() << "quitting";
    // Stops the timers and monitors before the event loop is told to end.
    willTerminate();
    QCoreApplication::quit();
    return true;
}

void AppDelegate::commitData(QSessionManager& manager) {
    // Decides from the reply state alone, without a dialog, so a logout with nothing at stake
    // passes without a question.
    const auto decision =
        QuitRules::decide(m_inbox->replies().hasUnsentDrafts(), m_inbox->replies().hasSendingReplies());
    if (decision == QuitRules::Decision::terminateNow)
        return;
    // Without leave to ask, nothing unsent is thrown away: the logout is refused.
    if (!manager.allowsInteraction()) {
        manager.cancel();
        return;
    }
    const bool terminate = shouldTerminate();
    // allowsInteraction() gave this application the right to talk to the user, and it is handed
    // back as soon as the dialog is done, whatever the answer. Only then is the logout refused if
    // the user chose to stay.
    manager.release();
    if (!terminate)
        manager.cancel();
}

void AppDelegate::wakeSync() {
    qCDebug(lcApp).noquote() << "woke from sleep";
    // A demo inbox is not live and has nothing to fetch.
    if (m_inbox->live())
        m_inbox->refresh();
}

// Reached from quit(), from aboutToQuit and from the destructor. The flag is set before anything
// else, so the work is done and `terminating` is sent only once.
void AppDelegate::willTerminate() {
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_sleep)
        m_sleep->stop();
    m_hoverTimer.stop();
    m_demoArrival.stop();
    if (m_pointer)
        m_pointer->stop();
    // The panel may outlive this call, and its late pointer, press or focus events must not reach
    // the delegate any more.
    if (m_panel)
        disconnect(m_panel.get(), nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    // Sent last, so that listeners find the timers, the pointer monitor and the sleep watcher
    // already stopped.
    emit terminating();
}
