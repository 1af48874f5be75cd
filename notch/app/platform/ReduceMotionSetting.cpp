#include "ReduceMotionSetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

static const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
static const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
static const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
static const QString appearance = QStringLiteral("org.freedesktop.appearance");
static const QString reducedMotion = QStringLiteral("reduced-motion");
static const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
static const QString enableAnimations = QStringLiteral("enable-animations");

// Portal values arrive wrapped once or twice in variants depending on the method.
static QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<bool> ReduceMotionSetting::fromPortal(const QString& nameSpace, const QString& key,
                                                    const QVariant& value)
{
    const QVariant plain = unwrap(value);
    if (!plain.isValid())
        return std::nullopt;
    if (nameSpace == appearance && key == reducedMotion)
        return plain.toUInt() == 1;
    if (nameSpace == gnomeInterface && key == enableAnimations)
        return !plain.toBool();
    return std::nullopt;
}

ReduceMotionSetting::ReduceMotionSetting(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(gnomeInterface, enableAnimations);
    read(appearance, reducedMotion);
}

void ReduceMotionSetting::read(const QString& nameSpace, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << nameSpace << key;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, nameSpace, key](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QVariant> reply = *w;
        if (reply.isError())
            return;
        const std::optional<bool> reduce = fromPortal(nameSpace, key, reply.value());
        if (!reduce)
            return;
        if (nameSpace == appearance)
            m_portalKnown = true;
        else if (m_portalKnown)
            return;
        set(*reduce);
    });
}

void ReduceMotionSetting::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    const std::optional<bool> reduce = fromPortal(nameSpace, key, value.variant());
    if (!reduce)
        return;
    if (nameSpace == appearance)
        m_portalKnown = true;
    else if (m_portalKnown)
        return;
    set(*reduce);
}

void ReduceMotionSetting::set(bool reduce)
{
    if (reduce == m_reduce)
        return;
    m_reduce = reduce;
    emit reduceMotionChanged();
}
