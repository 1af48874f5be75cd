// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

// The desktop's "reduce motion" preference: the portal's appearance key `reduced-motion` (1 = reduce),
// else GNOME's `enable-animations` (false = reduce), read through the portal or, without one, straight
// from GSettings. Follows changes while the app runs.
class ReduceMotionSetting : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    explicit ReduceMotionSetting(QObject* parent = nullptr);
    ~ReduceMotionSetting() override;

    bool reduceMotion() const { return m_reduce; }

    // Interprets one setting value; empty when the value says nothing about motion.
    static std::optional<bool> fromPortal(const QString& nameSpace, const QString& key,
                                          const QVariant& value);

signals:
    void reduceMotionChanged();

private slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& nameSpace, const QString& key);
    void applyPortalValue(const QString& nameSpace, const QString& key, const QVariant& value);
    void set(bool reduce);
    void watchGnomeSettings();
    void gnomeAnimationsChanged(bool enabled);
    static void onGSettingsChanged(void* settings, const char* key, void* self);

    bool m_reduce = false;
    bool m_portalKnown = false;  // the portal answered for `reduced-motion`: it wins over GNOME's key
    void* m_gsettings = nullptr; // GSettings*, when the GNOME schema is installed
};
