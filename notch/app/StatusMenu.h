// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QPoint>
#include <memory>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

// The status menu: "Open inbox", in demo mode "Simulate message in another inbox", and "Quit Tavrin
// Notch", each with its key (o, n, q). Lives in the system tray when there is one; otherwise the panel
// opens it on a right click of the surface.
class StatusMenu : public QObject {
    Q_OBJECT

public:
    StatusMenu(bool demo, QObject* parent = nullptr);
    ~StatusMenu() override;

    QMenu* menu() const { return m_menu.get(); }
    QAction* openAction() const { return m_open; }
    QAction* simulateAction() const { return m_simulate; }
    QAction* quitAction() const { return m_quit; }

    // Puts the menu behind a tray icon; false when the desktop has no tray.
    bool showInTray(const QIcon& icon);
    bool inTray() const { return m_tray != nullptr; }
    void popup(QPoint globalPosition);
    // The menu opens on the notch surface (no tray): it takes the look of the notch's own menus and
    // shows each item's key.
    void useOnSurface();
    bool onSurface() const { return m_onSurface; }

    // The visible title of an action, without its keyboard mnemonic and key hint.
    static QString title(const QAction* action);

signals:
    // `fromKeyboard`: chosen by typing its key rather than with the pointer.
    void openInboxRequested(bool fromKeyboard);
    void simulateRequested();
    void quitRequested();
    void began();
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QMenu> m_menu;
    QAction* m_open = nullptr;
    QAction* m_simulate = nullptr;
    QAction* m_quit = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_lastInputWasKey = false;
    bool m_onSurface = false;
};
