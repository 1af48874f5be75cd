// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// One call of the sync-socket stream: asks the tool which sockets to open, opens all of them, hands every
// valid hint to the caller's handler, and ends when the first socket ends (or the caller cancels). Lives
// on its connection's executor thread; the caller holds a `LiveNotificationsCall` to cancel it.

#include "LiveInboxConnection.h"
#include "LiveRecords.h"
#include "Result.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QTimer;
class QWebSocket;

// The kinds of URL failure a sync stream reports, with the platform's codes.
enum class LiveURLError {
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    badServerResponse = -1011,
    cannotParseResponse = -1017,
    dataLengthExceedsMaximum = -1103,
};

// A failure of domain "URL" with the kind's code; `detail`, when given, replaces the standard text.
Failure urlFailure(LiveURLError kind, const QString& detail = QString());

// Cancels a running stream from any thread. Copies share the call; a default one does nothing.
class LiveNotificationsCall {
public:
    void cancel() const;
    // True until the stream has reported its end.
    bool active() const;

private:
    friend class LiveNotifications;
    struct Shared {
        mutable std::mutex mutex;
        LiveNotifications* stream = nullptr;
    };
    std::shared_ptr<Shared> shared_;
};

class LiveNotifications : public QObject {
    Q_OBJECT

public:
    // The largest hint accepted, in bytes.
    static constexpr quint64 maximumMessageSize = 4096;
    // What the socket library may buffer for one message before it refuses it itself. Between the two
    // limits the call ends here, with the socket closed as "going away" like every other ending.
    static constexpr quint64 bufferedMessageLimit = 64 * 1024;
    static constexpr qsizetype maximumSubscriptions = 128;

    LiveNotifications(LiveInboxConnection* connection, LiveInboxConnection::HintHandler handler,
                      QObject* context, std::function<void(Result<void>)> finished);
    ~LiveNotifications() override;

    LiveNotificationsCall call() const;

    // Runs on the executor thread: fetches the subscriptions (blocking, like every request of the
    // connection) and opens the sockets.
    void start();

private:
    friend class LiveNotificationsCall;

    struct Channel {
        QWebSocket* socket = nullptr;
        QTimer* handshake = nullptr;
        bool opened = false;
        bool handling = false;
        bool pending = false; // valid hints arrived while the handler ran: one more delivery covers them
        bool ended = false;
    };

    void openChannel(std::size_t index, const LiveSubscription& subscription);
    void receive(std::size_t index, const QByteArray& bytes);
    void deliver(std::size_t index);
    void handlerDone(std::size_t index);
    void channelEnded(std::size_t index, Failure failure);
    void requestCancel();
    // Records the outcome of the first socket to finish and closes every socket.
    void end(Result<void> outcome);
    void reportIfIdle();
    void closeAll();

    LiveInboxConnection* connection_;
    std::chrono::milliseconds handshakeTimeout_;
    LiveInboxConnection::HintHandler handler_;
    QPointer<QObject> context_;
    std::function<void(Result<void>)> finished_;
    std::shared_ptr<LiveNotificationsCall::Shared> shared_;

    std::vector<Channel> channels_;
    bool started_ = false;
    bool cancelRequested_ = false;
    bool ending_ = false;
    bool reported_ = false;
    std::optional<Result<void>> outcome_;
};
