// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Where the inbox's messages come from and where the user's changes go: the built-in demo data
// (InboxDemo.cpp), or the live link to the service through the command-line tool (InboxLive.cpp). An
// inbox holds exactly one, chosen when it is made, and releases it first when it goes away.

#include "InboxRecords.h"
#include "MessageContentCache.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>

class Inbox;
struct LiveSnapshot;

class InboxSource {
public:
    explicit InboxSource(Inbox& inbox) : inbox_(inbox) {}
    virtual ~InboxSource() = default;
    InboxSource(const InboxSource&) = delete;
    InboxSource& operator=(const InboxSource&) = delete;

    virtual bool live() const = 0;
    // The first messages and scopes, when the inbox is made.
    virtual void start() = 0;

    // Opening a message marks it read (live: its whole thread, through the service).
    virtual void markRead(const Message& message) = 0;
    // Focuses or unfocuses a stored, released message; `focused` tells whether it is focused now.
    virtual void toggleFocus(const Message& message, bool focused) = 0;

    // ---- The live link; a demo inbox never reaches the service ----
    // Sends the thread's draft; the send finishes on the main thread later.
    virtual void sendReply(const Message&) {}
    // Fetches and applies one snapshot.
    virtual void refresh() {}
    // Starts the sync loop once.
    virtual void startSync() {}
    // The snapshot's messages as inbox messages, or none when this source takes no snapshots.
    virtual std::optional<QList<Message>> convert(const LiveSnapshot&) { return std::nullopt; }
    virtual void setSyncRetryDelay(std::chrono::milliseconds) {}
    virtual void setToolTimeout(std::chrono::milliseconds) {}

    // ---- The demo; the live link does nothing here ----
    virtual void simulate(std::optional<InboxScope>) {}
    virtual void addDemoReply(const QUuid&, const QString&) {}
    virtual void setTeamLabel(const QString&, const QUuid&) {}
    virtual int demoIndex() const { return 0; }
    // Messages whose labels the label menu offers even when no message carries them.
    virtual QList<Message> labelSamples() const { return {}; }

    // Parsed message content shared with the views.
    MessageContentCache& contentCache() { return contentCache_; }
    // Forgets parsed content (another account's, or a failed snapshot's).
    void emptyContentCache() { contentCache_ = MessageContentCache(); }

protected:
    Inbox& inbox_;

private:
    MessageContentCache contentCache_;
};

std::unique_ptr<InboxSource> makeDemoSource(Inbox& inbox);
std::unique_ptr<InboxSource> makeLiveSource(Inbox& inbox);
