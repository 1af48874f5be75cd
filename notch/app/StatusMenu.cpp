#include "StatusMenu.h"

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
    return action ? QString(action->text()).remove(QLatin1Char('&')) : QString();
}

bool StatusMenu::showInTray(const QIcon& icon) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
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
