// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// GLib's headers use `signals` as a member name; keep Qt's keyword out of their way.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "ReduceMotionSetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

// Keeps one reduce-motion flag up to date from two sources: GSettings directly, and the desktop
// portal over the session bus. Portal reads and change signals both pass through
// applyPortalValue(), which ranks the keys, while GSettings changes come in through
// gnomeAnimationsChanged(). Both paths end in set(), which emits only on a real change. Once the
// portal has given a usable `reduced-motion` value, GNOME's key is ignored from either source.
static const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
static const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
static const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
static const QString appearance = QStringLiteral("org.freedesktop.appearance");
static const QString reducedMotion = QStringLiteral("reduced-motion");
static const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
static const QString enableAnimations = QStringLiteral("enable-animations");

// Portal values arrive wrapped once or twice in variants depending on the method.
static QVariant unwrap(QVariant value) {
    // Peels one layer per turn, so a value wrapped twice around 1 ends as plain 1 and an unwrapped
    // value passes through untouched.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<bool> ReduceMotionSetting::fromPortal(const QString& nameSpace, const QString& key,
                                                    const QVariant& value) {
    const QVariant plain = unwrap(value);
    if (!plain.isValid())
        return std::nullopt;
    // Only 1 asks for less motion; 0 or any other number yields false, which is still an answer
    // and not an empty result.
    if (nameSpace == appearance && key == reducedMotion)
        return plain.toUInt() == 1;
    // The meaning is inverted here: animations enabled means motion is not reduced.
    if (nameSpace == gnomeInterface && key == enableAnimations)
        return !plain.toBool();
    return std::nullopt;
}

ReduceMotionSetting::ReduceMotionSetting(QObject* parent) : QObject(parent) {
    // Runs first and without D-Bus, so the flag already has GNOME's value when there is no session
    // bus or while the portal has yet to reply.
    watchGnomeSettings();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the reads below, so a change made while they are in flight is not missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    // The two replies may arrive in either order: a later `reduced-motion` overrides GNOME's
    // value, and a later GNOME value is dropped.
    read(gnomeInterface, enableAnimations);
    read(appearance, reducedMotion);
}

void ReduceMotionSetting::read(const QString& nameSpace, const QString& key) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    // The call does not block startup and gives up after 2000 ms. Being a child of this object,
    // the watcher cannot outlive it.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, nameSpace, key](QDBusPendingCallWatcher* w) {
                // Deferred, because the watcher is still emitting the signal that runs this
                // lambda.
                w->deleteLater();
                QDBusPendingReply<QVariant> reply = *w;
                // A failed read leaves the current value in place, so what GSettings supplied
                // stays in force.
                if (reply.isError())
                    return;
                applyPortalValue(nameSpace, key, reply.value());
            });
}

void ReduceMotionSetting::settingChanged(const QString& nameSpace, const QString& key,
                                         const QDBusVariant& value) {
    applyPortalValue(nameSpace, key, value.variant());
}

// The appearance namespace's own key wins over GNOME's setting once the portal has answered for it.
void ReduceMotionSetting::applyPortalValue(const QString& nameSpace, const QString& key, const QVariant& value) {
    const std::optional<bool> reduce = fromPortal(nameSpace, key, value);
    if (!reduce)
        return;
    // The namespace alone is enough here, since fromPortal() accepts just one key in it. The flag
    // is never cleared again.
    if (nameSpace == appearance)
        m_portalKnown = true;
    else if (m_portalKnown)
        return;
    set(*reduce);
}

void ReduceMotionSetting::set(bool reduce) {
    if (reduce == m_reduce)
        return;
    m_reduce = reduce;
    emit reduceMotionChanged();
}

ReduceMotionSetting::~ReduceMotionSetting() {
    if (m_gsettings) {
        // The callback holds a raw pointer to this object, so it must be disconnected before the
        // reference is given up; something else may keep the settings object alive.
        g_signal_handlers_disconnect_by_data(m_gsettings, this);
        g_object_unref(m_gsettings);
    }
}

void ReduceMotionSetting::watchGnomeSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return;
    const QByteArray schemaId = gnomeInterface.toLatin1();
    // Looked up first because g_settings_new() aborts the process when the schema is not
    // installed. TRUE also searches the parent sources.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId.constData(), TRUE);
    if (!schema)
        return;
    // Reading a key the schema lacks would abort as well.
    const bool hasKey = g_settings_schema_has_key(schema, "enable-animations");
    g_settings_schema_unref(schema);
    if (!hasKey)
        return;
    GSettings* settings = g_settings_new(schemaId.constData());
    m_gsettings = settings;
    g_signal_connect(settings, "changed::enable-animations", G_CALLBACK(onGSettingsChanged), this);
    // Gives the starting value, and comes after connecting because GSettings promises change
    // signals only for keys read while a handler is connected.
    gnomeAnimationsChanged(g_settings_get_boolean(settings, "enable-animations"));
}

void ReduceMotionSetting::onGSettingsChanged(void* settings, const char*, void* self) {
    static_cast<ReduceMotionSetting*>(self)->gnomeAnimationsChanged(
        g_settings_get_boolean(static_cast<GSettings*>(settings), "enable-animations"));
}

void ReduceMotionSetting::gnomeAnimationsChanged(bool enabled) {
    if (!m_portalKnown)
        set(!enabled);
}
