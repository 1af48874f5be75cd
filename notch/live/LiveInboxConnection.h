// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The only way the notch reaches the service for requests: every request runs the Tavrin command-line
// tool once as a child process and hands back everything it printed. Each connection owns one serial
// executor (a thread with its own event loop), so requests of one kind run one after another while the
// four connections of the inbox run side by side. Results come back on the caller's thread.

#include "NotchConfiguration.h"
#include "Result.h"
#include "TavrinToolContract.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LiveNotifications;
class LiveNotificationsCall;

// One tool invocation: the command and the flags the caller adds after "--provider".
struct LiveCommand {
    QString command;
    std::optional<QString> messageID; // "--message" and this text, even when empty
    std::optional<QString> body;      // written to a private file passed with "--body-file"
    QStringList replyArguments;       // appended as given
};

class LiveInboxConnection : public QObject {
    Q_OBJECT

public:
    // A tool that runs longer than this is sent the termination signal.
    static constexpr std::chrono::milliseconds defaultWatchdogInterval = TavrinToolContract::timeout;

    explicit LiveInboxConnection(QObject* parent = nullptr);
    ~LiveInboxConnection() override;

    LiveInboxConnection(const LiveInboxConnection&) = delete;
    LiveInboxConnection& operator=(const LiveInboxConnection&) = delete;

    // Runs the tool and blocks the calling thread until it has exited. Returns the complete output
    // (standard output and standard error together) when it exits with status 0. Normally called on
    // this connection's executor through `submit`; callable directly from tests and benchmarks.
    Result<QByteArray> run(const LiveCommand& request);

    // Queues `request` on this connection's executor; `done` runs on `context`'s thread with the
    // result. Nothing is delivered when `context` is gone by then.
    void submit(LiveCommand request, QObject* context, std::function<void(Result<QByteArray>)> done);

    // Runs `job` on the executor thread, after everything queued before it.
    void post(std::function<void()> job);

    // The executor thread's context object: objects that must live on the executor (the sync sockets)
    // are moved to its thread.
    QObject* executorContext() const { return executor_; }

    // Sync sockets (see LiveNotifications.h). `handler` is called on the executor thread for every
    // valid hint and must call the completion it is given exactly once, from any thread; the next hint
    // of that socket waits until then. `finished` runs on `context`'s thread when the stream ends:
    // success after `cancel`, otherwise the first error. The returned object cancels the call.
    using HintHandler = std::function<void(std::function<void()> completion)>;
    LiveNotificationsCall notifications(HintHandler handler, QObject* context,
                                        std::function<void(Result<void>)> finished);

    // Removes reply directories that a run killed while sending left behind in `directory` (the
    // temporary directory when empty): only this user's, named exactly like ours, mode 0700, and older
    // than `olderThan`, so a run of another instance still in progress keeps its own. Returns how many
    // were removed. The first connection of the process does this once for the temporary directory.
    static int removeStaleReplyDirectories(const QString& directory = QString(),
                                           std::chrono::seconds olderThan = staleReplyAge);
    static constexpr std::chrono::seconds staleReplyAge{300};

    // Tests shorten the watchdog, the grace between the termination and the kill signal and the
    // output limit; the application keeps the defaults.
    void setWatchdogInterval(std::chrono::milliseconds interval) { watchdogInterval_ = interval; }
    std::chrono::milliseconds watchdogInterval() const { return watchdogInterval_; }
    void setTerminationGrace(std::chrono::milliseconds grace) { terminationGrace_ = grace; }
    void setOutputLimit(qsizetype bytes) { outputLimit_ = bytes; }

    // Sync sockets that have not finished their opening handshake by then fail (see LiveNotifications).
    void setHandshakeTimeout(std::chrono::milliseconds timeout) { handshakeTimeout_ = timeout; }
    std::chrono::milliseconds handshakeTimeout() const { return handshakeTimeout_; }

private:
    Result<NotchConfiguration> loadConfiguration();

    QThread thread_;
    QObject* executor_ = nullptr;
    std::atomic<bool> closing_{false};
    std::atomic<std::chrono::milliseconds> watchdogInterval_{defaultWatchdogInterval};
    std::atomic<std::chrono::milliseconds> terminationGrace_{TavrinToolContract::terminationGrace};
    std::atomic<qsizetype> outputLimit_{TavrinToolContract::outputLimit};
    std::atomic<std::chrono::milliseconds> handshakeTimeout_{TavrinToolContract::handshakeTimeout};
    // Made readable once, when the connection closes: wakes a run waiting on its tool.
    int wakeFd_ = -1;

    // Touched only on the executor thread.
    std::optional<NotchConfiguration> configuration_;
};
