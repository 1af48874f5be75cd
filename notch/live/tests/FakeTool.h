// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A temporary HOME and TMPDIR with a notch.json that starts a shell script as the tool, so the command
// client runs a real child process whose behaviour each test writes out.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

struct FakeTool {
    QTemporaryDir home;
    QTemporaryDir temp;

    FakeTool() {
        qputenv("HOME", home.path().toUtf8());
        qputenv("TMPDIR", temp.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        QDir(home.path()).mkpath(QStringLiteral(".config/tavrin"));
    }

    QString path(const QString& name) const { return QDir(home.path()).filePath(name); }
    QString scriptPath() const { return path(QStringLiteral("tool.sh")); }

    QJsonObject configuration(const QString& provider = QStringLiteral("x")) const {
        return QJsonObject{{"node", "/bin/sh"},
                           {"cli", scriptPath()},
                           {"origin", "http://127.0.0.1:9"},
                           {"config", path(QStringLiteral("tool-config"))},
                           {"provider", provider}};
    }

    void writeConfiguration(const QJsonObject& object) const {
        writeConfiguration(QJsonDocument(object).toJson());
    }
    void writeConfiguration(const QByteArray& bytes) const {
        write(path(QStringLiteral(".config/tavrin/notch.json")), bytes);
    }
    void removeConfiguration() const { QFile::remove(path(QStringLiteral(".config/tavrin/notch.json"))); }

    // The tool: `/bin/sh tool.sh desktop <command> --provider ...`.
    void writeScript(const QByteArray& body) const { write(scriptPath(), body); }

    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reply directories still present in the temporary directory.
    QStringList replyDirectories() const {
        return QDir(temp.path())
            .entryList({QStringLiteral("tavrin-reply-*")}, QDir::AllEntries | QDir::Hidden);
    }

    static void write(const QString& filePath, const QByteArray& bytes) {
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
};
