// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <QStringList>

// What the process arguments ask for, decided before the application object exists: printing the
// usage or the version must work without a display.
struct CommandLine {
    enum class Action { run, help, version, refuse };

    Action action = Action::run;
    // The argument that was refused, for the error line.
    QString refused;

    // `arguments` includes the program name first. Qt's own window-system options pass through to
    // the application object.
    static CommandLine parse(const QStringList& arguments);
    static QString usage();
    static QString version();
};
