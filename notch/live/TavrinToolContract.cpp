// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "TavrinToolContract.h"

#include <QChar>

// Turns a configuration and the details of one request into the argument list and environment for
// a run of the tool, and words the error for too much output. The functions keep no state and
// start nothing; their results depend on their parameters and the header's constants. For a reply,
// the list from replyArguments, which uses recipient in the personal scope, is handed to
// arguments, which places it between the message and body file flags.
QString TavrinToolContract::outputTooLargeMessage(qsizetype limit) {
    // Whole multiples of 1,048,576 are shown in MiB, so 268435456 becomes "256 MiB"; 1500000 would
    // lose precision that way and stays "1500000 bytes".
    const QString amount = limit % (1 << 20) == 0 ? QStringLiteral("%1 MiB").arg(limit >> 20)
                                                  : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("The Tavrin tool printed more than %1, so the request was stopped.").arg(amount);
}

bool TavrinToolContract::acceptsProvider(QStringView provider) {
    for (QStringView accepted : acceptedProviders)
        if (provider == accepted)
            return true;
    return false;
}

QStringList TavrinToolContract::arguments(const NotchConfiguration& configuration, QStringView command,
                                          const std::optional<QString>& messageID,
                                          const QStringList& replyArguments,
                                          const std::optional<QString>& bodyFile) {
    QStringList args{configuration.cli, subcommand.toString(), command.toString(), providerFlag.toString(),
                     configuration.provider};
    if (messageID) {
        args << messageFlag.toString() << *messageID;
    }
    args << replyArguments;
    if (bodyFile) {
        args << bodyFileFlag.toString() << *bodyFile;
    }
    return args;
}

QStringList TavrinToolContract::replyArguments(const QString& accountID, bool personalScope,
                                               const QString& senderAccountID, const QString& conversationID,
                                               const std::optional<QString>& serverMessageID) {
    QStringList args{accountIdFlag.toString(), accountID};
    // The personal scope ignores the conversation and parent message; the other scope ignores the
    // sender.
    if (personalScope)
        args << recipientIdFlag.toString() << recipient(senderAccountID);
    else
        args << conversationIdFlag.toString() << conversationID << replyToFlag.toString()
             << serverMessageID.value_or(QString());
    return args;
}

QString TavrinToolContract::recipient(const QString& accountID) {
    for (qsizetype i = 0; i < accountID.size(); ++i) {
        char32_t c = accountID[i].unicode();
        // A numeral beyond U+FFFF takes two UTF-16 units, so the pair is joined before the test
        // and its second half skipped. An unpaired surrogate is tested alone and is not a number.
        if (QChar::isHighSurrogate(c) && i + 1 < accountID.size() && accountID[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(accountID[i], accountID[i + 1]);
            ++i;
        }
        // One other character settles it: "12a" comes back unchanged, while "123" becomes "x:123".
        // Passing "x:123" in again adds no second prefix.
        if (!QChar::isNumber(c))
            return accountID;
    }
    return QStringLiteral("x:") + accountID;
}

QList<std::pair<QString, QString>> TavrinToolContract::environment(const NotchConfiguration& configuration) {
    return {{originVariable.toString(), configuration.origin},
            {configDirectoryVariable.toString(), configuration.config},
            {noUpdateCheckVariable.toString(), noUpdateCheckValue.toString()}};
}
