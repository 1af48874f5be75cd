// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "QuietStart.h"

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <cstring>

namespace {

// Both values are written by installQuietStart() and read by the handler on later messages.
QtMessageHandler previousHandler = nullptr;
bool keepEngineReport = false;

bool isEngineNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const char* category = context.category ? context.category : "default";
    if (type == QtInfoMsg && std::strcmp(category, "qt.webenginecontext") == 0)
        return !keepEngineReport;
    // Qt 6.4's web engine module registers these value types for QML and the registry warns about each.
    static const QRegularExpression registration(
        QStringLiteral("^QWebEngine\\w+ is neither a QObject, nor default- and copy-constructible\\. "
                       "You should not use it as a QML type\\.$"));
    // Type, category and the whole text must all match, so any other warning in the default
    // category still gets through.
    return type == QtWarningMsg && std::strcmp(category, "default") == 0 &&
           registration.match(message).hasMatch();
}

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isEngineNoise(type, context, message))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void installQuietStart() {
    // Set before the handler goes in, because the handler depends on it. A variable that is set
    // but empty counts as unset.
    keepEngineReport = !qEnvironmentVariableIsEmpty("QT_LOGGING_RULES");
    // Call this once: a second call would get quietHandler back as the previous handler, and
    // forwarding would then recurse without end.
    previousHandler = qInstallMessageHandler(quietHandler);
}
