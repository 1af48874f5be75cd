// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Everything the application relies on when it runs the Tavrin command-line tool, in one place:
// the command names, the flags and their order, the environment and the limits. The command
// client builds its child process from these; docs/tool-contract.md describes the same contract
// for anyone writing a substitute tool.

#include "NotchConfiguration.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <chrono>
#include <optional>
#include <utility>

struct TavrinToolContract {
    // argv: node cli "desktop" <command> "--provider" <provider> [flags...]
    static constexpr QStringView subcommand = u"desktop";

    static constexpr QStringView snapshot = u"snapshot";           // -> LiveSnapshot
    static constexpr QStringView read = u"read";                   // -> LiveMutationResult
    static constexpr QStringView focus = u"focus";                 // -> LiveMutationResult
    static constexpr QStringView unfocus = u"unfocus";             // -> LiveMutationResult
    static constexpr QStringView reply = u"reply";                 // -> LiveSendResult
    static constexpr QStringView subscriptions = u"subscriptions"; // -> LiveSubscriptions

    static constexpr QStringView providerFlag = u"--provider";
    static constexpr QStringView messageFlag = u"--message";
    static constexpr QStringView accountIdFlag = u"--account-id";
    static constexpr QStringView recipientIdFlag = u"--recipient-id";
    static constexpr QStringView conversationIdFlag = u"--conversation-id";
    static constexpr QStringView replyToFlag = u"--reply-to";
    static constexpr QStringView bodyFileFlag = u"--body-file";

    static constexpr QStringView originVariable = u"INBOX_URL";
    static constexpr QStringView configDirectoryVariable = u"INBOX_CONFIG_DIR";
    static constexpr QStringView noUpdateCheckVariable = u"TAVRIN_NO_UPDATE_CHECK";
    static constexpr QStringView noUpdateCheckValue = u"1";

    // Accounts of other providers count as not configured (exact, case-sensitive).
    static constexpr QStringView acceptedProviders[] = {u"x", u"google"};

    static constexpr std::chrono::seconds timeout{60};
    // A tool ended early (watchdog, output limit) gets the termination signal, with its whole process
    // group, and the kill signal when it is still there after this grace; when the app quits, after
    // the shorter one.
    static constexpr std::chrono::milliseconds terminationGrace{2000};
    static constexpr std::chrono::milliseconds closingGrace{200};
    // The most one run may print: 256 MiB, room for a 100,000-message snapshot (about 150 MB) with
    // its attachments. Past it the run is stopped and fails.
    static constexpr qsizetype outputLimit = qsizetype(256) << 20;
    static QString outputTooLargeMessage(qsizetype limit);
    // A sync socket's opening handshake must finish within this time.
    static constexpr std::chrono::seconds handshakeTimeout{10};
    // Of a failing tool's output, at most this many bytes become the error message.
    static constexpr qsizetype failureOutputLimit = 500;
    static constexpr QStringView failureFallbackMessage = u"Tavrin connection failed";
    static constexpr QStringView notConfiguredMessage = u"Configure your Tavrin account first.";
    static constexpr QStringView replyNotPreparedMessage = u"Could not prepare the reply.";

    // The reply body travels in <temp>/tavrin-reply-<UUID>/body.txt (directory 0700, file 0600).
    static constexpr QStringView replyDirectoryPrefix = u"tavrin-reply-";
    static constexpr QStringView replyBodyFileName = u"body.txt";

    static bool acceptsProvider(QStringView provider);

    // The tool's arguments after the executable (`node`): cli, "desktop", command, "--provider",
    // provider, then "--message" id when a message is given (even an empty one), then the reply
    // arguments, then "--body-file" path when a body file is given.
    static QStringList arguments(const NotchConfiguration& configuration, QStringView command,
                                 const std::optional<QString>& messageID = std::nullopt,
                                 const QStringList& replyArguments = {},
                                 const std::optional<QString>& bodyFile = std::nullopt);

    // "--account-id" account, then for the personal scope "--recipient-id" recipient(sender),
    // otherwise "--conversation-id" conversation "--reply-to" parent (empty when there is none).
    static QStringList replyArguments(const QString& accountID, bool personalScope,
                                      const QString& senderAccountID, const QString& conversationID,
                                      const std::optional<QString>& serverMessageID);

    // An all-numeric account identifier (Unicode numerals count; so does the empty one) is an
    // X account and is sent as "x:" followed by the identifier.
    static QString recipient(const QString& accountID);

    // Set on top of the application's own environment, replacing inherited values.
    static QList<std::pair<QString, QString>> environment(const NotchConfiguration& configuration);
};
