// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "StatusMenu.h"

#include "AppLogging.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

StatusMenu::StatusMenu(bool demo, QObject* parent) : QObject(parent), m_menu(std::make_unique<QMenu>()) {
    // The key equivalents are the menu's mnemonics: typing o, n or q while it is open chooses the item.
    m_open = m_menu->addAction(QStringLiteral("&Open inbox"));
    m_quit = m_menu->addAction(QStringLiteral("&Quit Tavrin Notch"));
    if (demo) {
        m_simulate = new QAction(QStringLiteral("Simulate message i&n another inbox"), m_menu.get());
        m_menu->insertAction(m_quit, m_simulate);
        connect(m_simulate, &QAction::triggered, this, &StatusMenu::simulateRequested);
    }
    connect(m_open, &QAction::triggered, this, [this] { emit openInboxRequested(m_lastInputWasKey); });
    connect(m_quit, &QAction::triggered, this, &StatusMenu::quitRequested);
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        m_lastInputWasKey = false;
        emit began();
    });
    connect(m_menu.get(), &QMenu::aboutToHide, this, &StatusMenu::ended);
    m_menu->installEventFilter(this);
}

StatusMenu::~StatusMenu() {
    if (m_tray)
        m_tray->hide();
}

QString StatusMenu::title(const QAction* action) {
    if (!action)
        return {};
    QString text = action->text();
    if (const qsizetype hint = text.indexOf(u'\t'); hint >= 0)
        text.truncate(hint);
    return text.remove(QLatin1Char('&'));
}

void StatusMenu::useOnSurface() {
    if (m_onSurface)
        return;
    m_onSurface = true;
    // Drawn like the notch's own menus: dark, rounded, 13-point items with a rounded highlight, and the
    // key of each item at its right (text after a tab is the menu's shortcut column; the keys stay
    // mnemonics, active only while the menu is open).
    const std::pair<QAction*, QLatin1String> hints[] = {
        {m_open, QLatin1String("O")}, {m_simulate, QLatin1String("N")}, {m_quit, QLatin1String("Q")}};
    for (const auto& [action, key] : hints) {
        if (action)
            action->setText(action->text() + u'\t' + key);
    }
    m_menu->setWindowFlag(Qt::FramelessWindowHint);
    m_menu->setWindowFlag(Qt::NoDropShadowWindowHint);
    m_menu->setAttribute(Qt::WA_TranslucentBackground);
    m_menu->setStyleSheet(QStringLiteral(
        "QMenu { background: #2a2a2c; border: 1px solid rgba(255, 255, 255, 31); border-radius: 8px;"
        " padding: 5px; color: white; font-size: 13px; }"
        "QMenu::item { padding: 4px 10px; border-radius: 5px; min-height: 18px; }"
        "QMenu::item:selected { background: rgba(255, 255, 255, 31); }"));
}

bool StatusMenu::showInTray(const QIcon& icon) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCDebug(lcApp).noquote() << "no system tray: the menu opens from the notch";
        return false;
    }
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(icon, this);
        m_tray->setToolTip(QStringLiteral("Tavrin Notch"));
        m_tray->setContextMenu(m_menu.get());
        // A left click opens the menu too: the tray item has no other action.
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                popup(QCursor::pos());
        });
    }
    m_tray->show();
    return true;
}

void StatusMenu::popup(QPoint globalPosition) {
    m_menu->popup(globalPosition);
}

bool StatusMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_menu.get()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_lastInputWasKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            m_lastInputWasKey = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
