// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LiveNotifications.h"

#include "LiveLogging.h"

#include <QTimer>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace {

QString standardText(LiveURLError kind) {
    switch (kind) {
    case LiveURLError::timedOut:
        return QStringLiteral("The sync socket did not answer in time.");
    case LiveURLError::unsupportedURL:
        return QStringLiteral("The sync socket address is not supported.");
    case LiveURLError::cannotConnectToHost:
        return QStringLiteral("Could not connect to the sync socket.");
    case LiveURLError::networkConnectionLost:
        return QStringLiteral("The sync socket connection was lost.");
    case LiveURLError::badServerResponse:
        return QStringLiteral("The service gave an unusable list of sync sockets.");
    case LiveURLError::cannotParseResponse:
        return QStringLiteral("The sync socket sent a message that could not be understood.");
    case LiveURLError::dataLengthExceedsMaximum:
        return QStringLiteral("The sync socket sent a message larger than 4096 bytes.");
    }
    return QString();
}

// The host of a URL's authority exactly as the service wrote it: no case folding, no rewriting of
// shortened or numeric IPv4 forms.
QStringView writtenHost(QStringView text) {
    qsizetype start = text.indexOf(u"://");
    if (start < 0)
        return {};
    start += 3;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    QStringView authority = text.mid(start, end - start);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (authority.startsWith(u'['))
        return authority.left(authority.indexOf(u']') + 1);
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0)
        authority = authority.left(colon);
    return authority;
}

// Unencrypted sockets only to this machine, named exactly "localhost" or "127.0.0.1". The parsed URL
// must agree with the written text, so the socket connects where the text says.
bool schemeAllowed(const LiveSubscription& subscription) {
    const QUrl& url = subscription.url;
    if (url.scheme() == QLatin1String("wss"))
        return true;
    if (url.scheme() != QLatin1String("ws"))
        return false;
    const QStringView host = writtenHost(subscription.address);
    return (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")) && url.host() == host;
}

} // namespace

Failure urlFailure(LiveURLError kind, const QString& detail) {
    return Failure{QStringLiteral("URL"), static_cast<int>(kind),
                   detail.isEmpty() ? standardText(kind) : detail};
}

void LiveNotificationsCall::cancel() const {
    if (!shared_)
        return;
    std::lock_guard lock(shared_->mutex);
    if (auto* stream = shared_->stream) {
        // The stream cannot be destroyed while the lock is held; the queued call is dropped if it is
        // destroyed before the call runs.
        QMetaObject::invokeMethod(
            stream, [stream] { stream->requestCancel(); }, Qt::QueuedConnection);
    }
}

bool LiveNotificationsCall::active() const {
    if (!shared_)
        return false;
    std::lock_guard lock(shared_->mutex);
    return shared_->stream != nullptr;
}

LiveNotifications::LiveNotifications(LiveInboxConnection* connection,
                                     LiveInboxConnection::HintHandler handler, QObject* context,
                                     std::function<void(Result<void>)> finished)
    : connection_(connection), handshakeTimeout_(connection->handshakeTimeout()), handler_(std::move(handler)), context_(context),
      finished_(std::move(finished)), shared_(std::make_shared<LiveNotificationsCall::Shared>()) {
    shared_->stream = this;
}

LiveNotifications::~LiveNotifications() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stream = nullptr;
    }
    closeAll();
}

LiveNotificationsCall LiveNotifications::call() const {
    LiveNotificationsCall call;
    call.shared_ = shared_;
    return call;
}

void LiveNotifications::start() {
    started_ = true;
    if (cancelRequested_)
        return end(Result<void>());

    Result<QByteArray> output = connection_->run(LiveCommand{QStringLiteral("subscriptions"), {}, {}, {}});
    if (!output)
        return end(output.failure());
    Result<LiveSubscriptions> decoded = LiveSubscriptions::decode(*output);
    if (!decoded)
        return end(decoded.failure());
    const QList<LiveSubscription>& subscriptions = decoded->subscriptions;
    if (subscriptions.isEmpty() || subscriptions.size() > maximumSubscriptions)
        return end(urlFailure(LiveURLError::badServerResponse));
    // A socket with a refused address would fail before connecting and end the whole call, so no
    // socket is opened at all when any address is refused.
    for (const auto& subscription : subscriptions) {
        if (!schemeAllowed(subscription))
            return end(urlFailure(LiveURLError::unsupportedURL));
    }
    if (cancelRequested_)
        return end(Result<void>());

    channels_.resize(static_cast<std::size_t>(subscriptions.size()));
    for (std::size_t i = 0; i < channels_.size(); ++i)
        openChannel(i, subscriptions[static_cast<qsizetype>(i)]);
}

void LiveNotifications::openChannel(std::size_t index, const LiveSubscription& subscription) {
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    channels_[index].socket = socket;
    socket->setMaxAllowedIncomingMessageSize(bufferedMessageLimit);
    socket->setMaxAllowedIncomingFrameSize(bufferedMessageLimit);

    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, index](const QString& message) { receive(index, message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, index](const QByteArray& message) { receive(index, message); });

    // A peer that accepts the connection but never finishes the handshake would hold live updates for
    // good: past the timeout the call fails and the caller's retry takes over.
    auto* handshake = new QTimer(this);
    channels_[index].handshake = handshake;
    handshake->setSingleShot(true);
    connect(handshake, &QTimer::timeout, this, [this, index] {
        channelEnded(index, urlFailure(LiveURLError::timedOut,
                                       QStringLiteral("The sync socket did not finish opening within %1 s.")
                                           .arg(double(handshakeTimeout_.count()) / 1000.0)));
    });
    // The address without its path or query, which may carry more than where it goes.
    const QString where =
        subscription.url
            .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .toString();
    connect(socket, &QWebSocket::connected, this, [this, index, where] {
        qCDebug(lcLive).nospace().noquote() << "sync socket " << index << " connected to " << where;
        channels_[index].opened = true;
        channels_[index].handshake->stop();
    });
    // A socket that never opened failed to connect, whichever of the two signals comes first.
    auto failed = [this, index, socket] {
        const QString detail = socket->errorString();
        if (!channels_[index].opened)
            return channelEnded(
                index, urlFailure(LiveURLError::cannotConnectToHost,
                                  QStringLiteral("Could not connect to the sync socket: %1").arg(detail)));
        if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            return channelEnded(index, urlFailure(LiveURLError::dataLengthExceedsMaximum));
        if (socket->state() == QAbstractSocket::UnconnectedState &&
            socket->error() == QAbstractSocket::RemoteHostClosedError)
            return channelEnded(index,
                                urlFailure(LiveURLError::networkConnectionLost,
                                           QStringLiteral("The service closed the sync socket (code %1).")
                                               .arg(static_cast<int>(socket->closeCode()))));
        channelEnded(index, urlFailure(LiveURLError::networkConnectionLost,
                                       QStringLiteral("The sync socket failed: %1").arg(detail)));
    };
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, failed);
    connect(socket, &QWebSocket::disconnected, this, failed);

    QWebSocketHandshakeOptions options;
    options.setSubprotocols(
        {QStringLiteral("tavrin.sync.v1"), QStringLiteral("ticket.") + subscription.ticket});
    handshake->start(handshakeTimeout_);
    qCDebug(lcLive).nospace().noquote() << "sync socket " << index << " opening to " << where;
    socket->open(subscription.url, options);
}

// Every message is checked as it arrives. A valid hint only says that something changed, so hints
// that arrive while the handler runs fold into one more delivery after it: nothing queues up however
// fast the service sends.
void LiveNotifications::receive(std::size_t index, const QByteArray& bytes) {
    Channel& channel = channels_[index];
    if (channel.ended || ending_)
        return;
    if (quint64(bytes.size()) > maximumMessageSize)
        return channelEnded(index, urlFailure(LiveURLError::dataLengthExceedsMaximum));
    Result<LiveStateHint> hint = LiveStateHint::decode(bytes);
    if (!hint)
        return channelEnded(index, hint.failure());
    if (hint->type != QLatin1String("stateChange") || hint->version != 1)
        return channelEnded(index, urlFailure(LiveURLError::cannotParseResponse));
    if (channel.handling) {
        channel.pending = true;
        return;
    }
    deliver(index);
}

void LiveNotifications::deliver(std::size_t index) {
    Channel& channel = channels_[index];
    channel.handling = true;
    channel.pending = false;
    std::weak_ptr<LiveNotificationsCall::Shared> weak = shared_;
    handler_([weak, index] {
        auto shared = weak.lock();
        if (!shared)
            return;
        std::lock_guard lock(shared->mutex);
        if (auto* stream = shared->stream)
            QMetaObject::invokeMethod(
                stream, [stream, index] { stream->handlerDone(index); }, Qt::QueuedConnection);
    });
}

void LiveNotifications::handlerDone(std::size_t index) {
    if (index >= channels_.size())
        return;
    Channel& channel = channels_[index];
    channel.handling = false;
    if (ending_)
        return reportIfIdle();
    if (channel.pending && !channel.ended)
        deliver(index);
}

void LiveNotifications::channelEnded(std::size_t index, Failure failure) {
    Channel& channel = channels_[index];
    if (channel.ended)
        return;
    channel.ended = true;
    channel.pending = false;
    qCDebug(lcLive).nospace().noquote() << "sync socket " << index << " ended: " << failure.message;
    if (!ending_)
        end(std::move(failure));
}

void LiveNotifications::requestCancel() {
    cancelRequested_ = true;
    if (started_)
        end(Result<void>());
}

void LiveNotifications::end(Result<void> outcome) {
    if (ending_)
        return;
    ending_ = true;
    outcome_ = std::move(outcome);
    qCDebug(lcLive).nospace().noquote() << "closing " << channels_.size() << " sync sockets"
                                        << (outcome_ && outcome_->ok() ? "" : ", after a failure");
    closeAll();
    reportIfIdle();
}

void LiveNotifications::closeAll() {
    for (auto& channel : channels_) {
        channel.ended = true;
        channel.pending = false;
        if (channel.handshake)
            channel.handshake->stop();
        if (channel.socket) {
            QWebSocket* socket = channel.socket;
            socket->disconnect(this);
            if (!channel.opened)
                socket->abort(); // no WebSocket to close yet: drop the connection
            else if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->close(QWebSocketProtocol::CloseCodeGoingAway, QString());
        }
    }
}

// A handler still running finishes first; only then does the call report its end.
void LiveNotifications::reportIfIdle() {
    if (reported_)
        return;
    for (const auto& channel : channels_) {
        if (channel.handling)
            return;
    }
    reported_ = true;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stream = nullptr;
    }
    // The connection outlives its executor thread; the caller's context is checked on its own thread.
    if (finished_) {
        QMetaObject::invokeMethod(
            connection_,
            [context = context_, finished = std::move(finished_), outcome = std::move(*outcome_)] {
                if (context)
                    finished(outcome);
            },
            Qt::QueuedConnection);
    }
    deleteLater();
}
