// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QList>
#include <QString>
#include <optional>

// One stretch of message text with one style.
struct StyledRun {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool strike = false;
    // Only http, https and mailto targets are ever kept.
    std::optional<QString> link;

    static StyledRun plain(QString text) {
        StyledRun run;
        run.text = std::move(text);
        return run;
    }

    bool sameStyle(const StyledRun& other) const {
        return strong == other.strong && emphasis == other.emphasis && code == other.code &&
               strike == other.strike && link == other.link;
    }
    bool operator==(const StyledRun&) const = default;
};

// Styled inline text: the runs of one block, in order.
struct StyledText {
    QList<StyledRun> runs;

    QString plainText() const;

    // The only way message text becomes rich text (for a QML Text with textFormat Text.RichText):
    // every character of the message is escaped, white space and line breaks are kept, and the only
    // markup is the styling of the runs and <a href> for the links that survived.
    QString richText() const;

    // Appends text with a style, joining it to the last run when the style is the same.
    void append(const StyledRun& run);

    bool operator==(const StyledText&) const = default;
};
