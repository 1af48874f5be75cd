// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchConfiguration.h"

#include "WireDecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using W = WireDecoding;

QString NotchConfiguration::path() {
    // An unset variable reads as an empty string here, so unset and empty both lead to the home
    // directory fallback.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid by the base directory rules and is ignored.
    const QString base =
        !xdg.isEmpty() && QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.config");
    // Joining can double a slash: a base of "/data/cfg/" gives "/data/cfg//tavrin/notch.json",
    // which is cleaned to "/data/cfg/tavrin/notch.json".
    return QDir::cleanPath(base + QStringLiteral("/tavrin/notch.json"));
}

Result<NotchConfiguration> NotchConfiguration::decode(QByteArrayView json) {
    return W::decodeGeneral<NotchConfiguration>(
        json, QStringLiteral("the Tavrin configuration file"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeConfiguration<W::Nlohmann>(ctx, v); });
}

Result<NotchConfiguration> NotchConfiguration::load(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // Mirrors the platform's own wording for a missing or unreadable file.
        return Failure{QStringLiteral("File"), int(file.error()),
                       QStringLiteral("Could not read the Tavrin configuration file %1: %2.")
                           .arg(QDir::toNativeSeparators(filePath), file.errorString())};
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own: after an error it returns the bytes it got,
    // perhaps none. Without this check a partial read would reach decode as if it were the whole
    // file. An empty file that reads without error does go on to decode.
    if (file.error() != QFileDevice::NoError)
        return Failure{QStringLiteral("File"), int(file.error()),
                       QStringLiteral("Could not read the Tavrin configuration file %1: %2.")
                           .arg(QDir::toNativeSeparators(filePath), file.errorString())};
    // decode takes a non-owning view, so bytes has to live until it returns.
    return decode(bytes);
}
