// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "InboxRecords.h"

#include <QString>

// The reader's own decisions, as plain functions over the inbox records.
struct ReaderRules {
    // Which body the reader shows under its header.
    enum class Body { preview, detail, conversation };

    // Tucked: the focused preview. A team direct conversation: the conversation. Otherwise the detail.
    static Body body(bool tucked, const Message& message);
    static QString bodyName(Body body);

    // A draft can be sent once it has something besides white space and line breaks.
    static bool canSend(const QString& draft);

    // The text the focused preview styles and shows in at most three lines: at most the first 4096
    // characters of the body, cut before the first attachment fence, and a line feed appended when
    // that is shorter than 4096.
    static QString excerpt(const QString& body);
    static constexpr qsizetype excerptLimit = 4096;

    // Bubbles written by the user sit on the right.
    static bool outgoing(const QString& sender) { return sender == ownSender; }
};
