// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "Result.h"

#include <QByteArrayView>
#include <QString>

// How to start the Tavrin tool for the connected account. Written by the Tavrin tooling when the
// user connects an account; the application only reads it.
struct NotchConfiguration {
    QString node;     // the script runtime that runs the tool
    QString cli;      // the tool's script, first argument
    QString origin;   // service origin, passed as INBOX_URL
    QString config;   // the tool's own configuration directory, passed as INBOX_CONFIG_DIR
    QString provider; // identity provider of the connected account

    bool operator==(const NotchConfiguration&) const = default;

    // $XDG_CONFIG_HOME/tavrin/notch.json when that variable holds an absolute path,
    // otherwise ~/.config/tavrin/notch.json.
    static QString path();
    static Result<NotchConfiguration> decode(QByteArrayView json);
    // Reads the whole file at `path` (default: path()) and decodes it.
    static Result<NotchConfiguration> load(const QString& filePath = path());
};
