// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "ClickCounter.h"
#include "HoverIntent.h"
#include "QuitRules.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Inbox;
class NotchGeometry;
class NotchPanel;
class QQmlEngine;
class QSessionManager;
class ReduceMotionSetting;
class SleepWatcher;
class StatusMenu;
class X11PointerMonitor;

// Owns the inbox and the notch panel for the life of the process and wires them to the desktop: the
// status menu, hover and outside clicks, wake from sleep, reduce motion and the quit rules.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    struct Options {
        bool demo = false;
        bool visualizationDemo = false;
        std::chrono::milliseconds demoArrivalDelay{3000};
        // Seconds of uptime; replaced by tests.
        std::function<double()> clock;
        // Shows a quit alert and answers the chosen button; the app shows a QMessageBox.
        QuitRules::Prompt prompt;
        // Skip the desktop integrations that need a session (tray, buses, raw pointer events).
        bool desktopIntegration = true;
    };

    static Options optionsFromArguments(const QStringList& arguments);

    explicit AppDelegate(Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Did finish launching.
    void launch();

    Inbox* inbox() const { return m_inbox.get(); }
    NotchGeometry* geometry() const { return m_geometry.get(); }
    NotchPanel* panel() const { return m_panel.get(); }
    StatusMenu* statusMenu() const { return m_statusMenu.get(); }
    const HoverIntent& hoverIntent() const { return m_hoverIntent; }
    QSizeF presentedSize() const { return m_presentedSize; }
    bool menuTracking() const { return m_menuTracking; }
    bool hoverTimerActive() const { return m_hoverTimer.isActive(); }
    int hoverTimerRemaining() const { return m_hoverTimer.remainingTime(); }

    void positionPanel();
    bool pointerInsidePresentedSurface(std::optional<QPointF> point = std::nullopt) const;
    void updateHover(std::optional<QPointF> point = std::nullopt);
    void scheduleHoverRefresh();
    // A mouse press anywhere: `button` 1 left, 2 middle, 3 right, others extra.
    void dismissOnOutsideClick(int button, std::optional<QPointF> point = std::nullopt);
    void menuBegan();
    void menuEnded();
    // The panel lost the keyboard to another application. Where outside clicks cannot be seen (Wayland)
    // this stands in for one.
    void focusLost();

public slots:
    // The surface's animated size, on every frame.
    void onPresentedSizeChange(QSizeF size);

public:
    void openInbox(bool fromKeyboard);
    void simulate();
    // Asks to quit: answers whether the app is quitting (the rules may refuse).
    bool quit();
    // The should-terminate rule.
    bool shouldTerminate();
    void wakeSync();

signals:
    void terminating();

private slots:
    // A popup of the views (a QML menu) opened or closed: it freezes hover like the status menu.
    void onPopupTracking(bool open);

private:
    void commitData(QSessionManager& manager);
    void willTerminate();
    double now() const;
    QPointF cursor() const;
    void setReduceMotion(bool reduce);
    // Closes the open menus of the views: a press outside the panel cannot reach them.
    void closeViewMenus();
    int showAlert(const QuitRules::Alert& alert);

    Options m_options;
    std::unique_ptr<Inbox> m_inbox;
    std::unique_ptr<NotchGeometry> m_geometry;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<NotchPanel> m_panel;
    std::unique_ptr<StatusMenu> m_statusMenu;
    QTimer m_hoverTimer;
    QTimer m_demoArrival;
    HoverIntent m_hoverIntent;
    ClickCounter m_clicks;
    bool m_menuTracking = false;
    bool m_viewMenusOpen = false;
    bool m_hoverRefreshPending = false;
    QSizeF m_presentedSize{0, 0};
    bool m_terminated = false;
    std::unique_ptr<X11PointerMonitor> m_pointer;
    std::unique_ptr<SleepWatcher> m_sleep;
    std::unique_ptr<ReduceMotionSetting> m_reduceMotion;
    std::optional<QPointF> m_testCursor;

public:
    // Tests place the pointer here instead of reading the real cursor.
    void setTestCursor(std::optional<QPointF> point) { m_testCursor = point; }
};
