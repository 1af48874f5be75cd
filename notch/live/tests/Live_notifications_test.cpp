// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "FakeTool.h"
#include "LiveInboxConnection.h"
#include "LiveNotifications.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <atomic>
#include <mutex>

namespace {

// A well-formed hint of 34 bytes. The tests send it as text and as binary, and the NUL case is
// built by adding one byte to it.
const QByteArray hint = "{\"type\":\"stateChange\",\"version\":1}";

// A sync-socket endpoint on loopback that records what each client asked for and how it closed.
class HintServer : public QObject {
public:
    // One accepted connection. closeCode stays at -1 until the socket disconnects; no real close
    // code is negative, so a wait for 1000 or 1001 can't succeed early.
    struct Peer {
        QWebSocket* socket = nullptr;
        QByteArray protocols;
        int closeCode = -1;
    };

    HintServer() : server(QStringLiteral("hints"), QWebSocketServer::NonSecureMode) {
        // The server knows just this one subprotocol. A client also offers its ticket as a second
        // entry in the same header, which is why the raw header is recorded rather than the
        // negotiated protocol.
        server.setSupportedSubprotocols({QStringLiteral("tavrin.sync.v1")});
        // Port 0 lets the system pick a free port; url() reads it back, so a URL is valid only
        // after this call.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop drains them all.
            // Peers are stored in order of arrival.
            while (QWebSocket* socket = server.nextPendingConnection()) {
                const auto index = peers.size();
                peers.append(Peer{socket, socket->request().rawHeader("Sec-WebSocket-Protocol"), -1});
                // The lambda keeps the index, not a reference to the entry, because a later append
                // may move the list's storage. Entries are never removed, so the index stays
                // right.
                connect(socket, &QWebSocket::disconnected, this,
                        [this, index] { peers[index].closeCode = peers[index].socket->closeCode(); });
            }
        });
    }

    // Sockets still open close with the server: nothing is recorded into a list already gone.
    ~HintServer() override {
        // The peers list is declared after the server and so is destroyed first. Without this
        // step, a socket closing as the server goes down would run the lambda above on a destroyed
        // list.
        for (const Peer& peer : peers)
            peer.socket->disconnect(this);
    }

    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/sync").arg(server.serverPort()); }

    QWebSocketServer server;
    QList<Peer> peers;
};

// Builds the reply the fake tool prints. Tickets are numbered from 1 in list order: two URLs get
// T-1 and T-2, which lets a test tell from the header which subscription a socket belongs to. An
// empty list gives an empty "subscriptions" array.
QByteArray subscriptionsJson(const QStringList& urls) {
    QJsonArray list;
    int n = 0;
    for (const auto& url : urls)
        list.append(
            QJsonObject{{"url", url}, {"ticket", QStringLiteral("T-%1").arg(++n)}, {"expiresAt", 1.9e12}});
    return QJsonDocument(QJsonObject{{"subscriptions", list}}).toJson(QJsonDocument::Compact);
}

// Collects the calls of the hint handler; in holding mode it keeps each completion for the test to run.
struct Handler {
    // Guards calls and held, which the handler changes and the test reads through count() and
    // releaseOne().
    std::mutex mutex;
    int calls = 0;
    bool holding = false;
    QList<std::function<void()>> held;

    // The returned function captures this, so the Handler must stay in place and outlive its last
    // use. Outside holding mode the completion runs before the function returns, so each hint is
    // finished at once.
    LiveInboxConnection::HintHandler function() {
        return [this](std::function<void()> completion) {
            std::lock_guard lock(mutex);
            ++calls;
            if (holding)
                held.append(std::move(completion));
            else
                completion();
        };
    }
    int count() {
        std::lock_guard lock(mutex);
        return calls;
    }
    // Finishes the oldest held handler call, or does nothing if none is held.
    void releaseOne() {
        std::function<void()> completion;
        {
            // The lock covers only taking the completion out of the list. It is released before
            // the completion runs, so a handler call started from inside the completion can take
            // the mutex again.
            std::lock_guard lock(mutex);
            if (held.isEmpty())
                return;
            completion = held.takeFirst();
        }
        completion();
    }
};

// One call of the stream with its outcome.
struct Stream {
    // Empty while the call is running; the tests treat the first value here as the end of the
    // stream.
    std::optional<Result<void>> outcome;
    LiveNotificationsCall call;

    // The result callback writes through this, so the Stream must not be moved or destroyed while
    // a result may still arrive.
    void start(LiveInboxConnection& connection, Handler& handler, QObject* context) {
        call = connection.notifications(handler.function(), context,
                                        [this](Result<void> result) { outcome = result; });
    }
};

} // namespace

// Each test writes the subscriptions the fake tool will print, starts one stream and watches both
// its outcome and what the service recorded. The service's sockets live on the test's own thread,
// so waiting has to go through the QTRY macros or qWait, which keep the event loop turning; a
// blocking wait would stall the service too.
class LiveNotificationsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so each starts with a new
    // tool. The script prints a file, which lets a test choose the reply by writing
    // subscriptions.json without touching the script.
    void init() {
        tool.emplace();
        tool->writeConfiguration(tool->configuration());
        tool->writeScript("cat \"$HOME/subscriptions.json\"");
    }

    void hintsReachTheHandlerUntilCancelled() {
        HintServer server;
        FakeTool::write(tool->path("subscriptions.json"), subscriptionsJson({server.url()}));
        LiveInboxConnection connection;
        Handler handler;
        Stream stream;
        QObject context;
        stream.start(connection, handler, &context);
        QTRY_COMPARE(server.peers.size(), 1);
        QCOMPARE(server.peers[0].protocols, QByteArray("tavrin.sync.v1, ticket.T-1"));

        // A text and a binary message holding the same hint count alike.
        server.peers[0].socket->sendTextMessage(QString::fromUtf8(hint));
        server.peers[0].socket->sendBinaryMessage(hint);
        QTRY_COMPARE(handler.count(), 2);
        // Hints alone do not end the call: the outcome is still empty after two of them.
        QVERIFY(!stream.outcome);
        QVERIFY(stream.call.active());

        stream.call.cancel();
        QTRY_VERIFY(stream.outcome.has_value());
        // Cancelling counts as success, not as a failure.
        QVERIFY2(stream.outcome->ok(), qPrintable(stream.outcome->message()));
        QTRY_COMPARE(server.peers[0].closeCode, 1001);
        QVERIFY(!stream.call.active());
    }

    // Failures before any socket is opened.
    void setupFailures_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");
        // An empty domain in a row means "any domain except URL", and its code is then not
        // compared.
        QTest::newRow("no subscriptions") << "none"
                                          << "URL" << -1011;
        QTest::newRow("129 subscriptions") << "129"
                                           << "URL" << -1011;
        // This row and the next put a valid URL first. Since the test expects no connection at
        // all, every address has to be checked before the first socket is opened.
        QTest::newRow("ws to another host") << "ws elsewhere"
                                            << "URL" << -1002;
        QTest::newRow("http scheme") << "http"
                                     << "URL" << -1002;
        // The failure code is the command's own exit status, here 7.
        QTest::newRow("command fails") << "exit 7"
                                       << "Tavrin" << 7;
        QTest::newRow("not subscriptions") << "{}"
                                           << "" << 0;
    }
    void setupFailures() {
        QFETCH(QString, variant);
        QFETCH(QString, domain);
        QFETCH(int, code);
        HintServer server;
        QByteArray json;
        if (variant == "none")
            json = subscriptionsJson({});
        else if (variant == "129")
            json = subscriptionsJson(QStringList(129, server.url()));
        else if (variant == "ws elsewhere")
            json = subscriptionsJson({server.url(), QStringLiteral("ws://example.com/sync")});
        else if (variant == "http")
            json = subscriptionsJson({server.url(), server.url().replace("ws:", "http:")});
        else if (variant == "exit 7")
            tool->writeScript("echo 'Session expired.'; exit 7");
        else
            json = "{}";
        FakeTool::write(tool->path("subscriptions.json"), json);

        LiveInboxConnection connection;
        Handler handler;
        Stream stream;
        QObject context;
        stream.start(connection, handler, &context);
        QTRY_VERIFY(stream.outcome.has_value());
        QVERIFY(!stream.outcome->ok());
        QVERIFY(!stream.outcome->message().isEmpty());
        if (domain.isEmpty()) {
            QVERIFY(stream.outcome->failure().domain != QStringLiteral("URL"));
        } else {
            QCOMPARE(stream.outcome->failure().domain, domain);
            QCOMPARE(stream.outcome->failure().code, code);
        }
        // Allows time for a stray connection to show up before checking that there was none.
        QTest::qWait(50);
        QCOMPARE(server.peers.size(), 0);
    }

    // What the service sends, and how the call ends.
    void socketFailures_data() {
        QTest::addColumn<QList<QByteArray>>("messages"); // "close" closes from the service side
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("handled");
        QTest::addColumn<int>("closeCode"); // what the service sees
        // The fixed text around the padding is 41 + 2 = 43 bytes, so 4096 - 43 filler bytes make a
        // message of exactly 4096. The next one is 5000 + 43 = 5043 bytes. The first must be
        // accepted and the second refused.
        const QByteArray padded4096 =
            "{\"type\":\"stateChange\",\"version\":1,\"pad\":\"" + QByteArray(4096 - 43, 'x') + "\"}";
        const QByteArray padded5000 =
            "{\"type\":\"stateChange\",\"version\":1,\"pad\":\"" + QByteArray(5000, 'x') + "\"}";
        const QByteArray nul = hint + QByteArray(1, '\0');
        QTest::newRow("version 2") << QList<QByteArray>{"{\"type\":\"stateChange\",\"version\":2}"} << "URL"
                                   << -1017 << 0 << 1001;
        // The valid hint ahead of the bad one is still handled, hence one call; the bad message
        // itself never reaches the handler.
        QTest::newRow("unknown hint") << QList<QByteArray>{hint, "{\"type\":\"other\",\"version\":1}"} << "URL"
                                      << -1017 << 1 << 1001;
        QTest::newRow("malformed") << QList<QByteArray>{"{"} << "" << 0 << 0 << 1001;
        QTest::newRow("NUL after the hint") << QList<QByteArray>{nul} << "" << 0 << 0 << 1001;
        QTest::newRow("4096 then larger")
            << QList<QByteArray>{padded4096, padded5000} << "URL" << -1103 << 1 << 1001;
        // Here the service starts the close, so it sees its own 1000 rather than the client's
        // 1001. Even a normal close from that side is a failure for the call.
        QTest::newRow("closed by the service") << QList<QByteArray>{hint, "close"} << "URL" << -1005 << 1 << 1000;
    }
    void socketFailures() {
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QString, domain);
        QFETCH(int, code);
        QFETCH(int, handled);
        QFETCH(int, closeCode);
        HintServer server;
        FakeTool::write(tool->path("subscriptions.json"), subscriptionsJson({server.url()}));
        LiveInboxConnection connection;
        Handler handler;
        Stream stream;
        QObject context;
        stream.start(connection, handler, &context);
        QTRY_COMPARE(server.peers.size(), 1);
        QWebSocket* peer = server.peers[0].socket;
        for (const auto& message : messages) {
            // "close" is a marker for the test and is not sent as a message.
            if (message == "close")
                peer->close(QWebSocketProtocol::CloseCodeNormal);
            else if (message.contains('\0'))
                peer->sendBinaryMessage(message);
            else
                peer->sendTextMessage(QString::fromUtf8(message));
        }
        QTRY_VERIFY(stream.outcome.has_value());
        QVERIFY(!stream.outcome->ok());
        QVERIFY(!stream.outcome->message().isEmpty());
        if (domain.isEmpty()) {
            QVERIFY(stream.outcome->failure().domain != QStringLiteral("URL"));
        } else {
            QCOMPARE(stream.outcome->failure().domain, domain);
            QCOMPARE(stream.outcome->failure().code, code);
        }
        // Compared without waiting: the handler calls for valid hints must already have happened
        // when the outcome arrives.
        QCOMPARE(handler.count(), handled);
        QTRY_COMPARE(server.peers[0].closeCode, closeCode);
    }

    // Both schemes reach the connection stage when the host is local; nothing listens there.
    void refusedSocket_data() {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("ws") << "ws";
        QTest::newRow("wss") << "wss";
    }
    void refusedSocket() {
        QFETCH(QString, scheme);
        // Listening briefly and closing again yields a port number that was just free, so a
        // connection to it should be refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        FakeTool::write(tool->path("subscriptions.json"),
                        subscriptionsJson({QStringLiteral("%1://127.0.0.1:%2/sync").arg(scheme).arg(port)}));
        LiveInboxConnection connection;
        Handler handler;
        Stream stream;
        QObject context;
        stream.start(connection, handler, &context);
        // Allows 10 seconds instead of the default 5 for the refusal to be reported.
        QTRY_VERIFY_WITH_TIMEOUT(stream.outcome.has_value(), 10'000);
        QVERIFY(!stream.outcome->ok());
        QCOMPARE(stream.outcome->failure().domain, QStringLiteral("URL"));
        QCOMPARE(stream.outcome->failure().code, -1004);
    }

    // The first socket to end ends the call; the other one is closed with "going away".
    void firstSocketToEndClosesTheRest() {
        HintServer server;
        // The same address twice is not merged: two subscriptions give two sockets, each with its
        // own ticket.
        FakeTool::write(tool->path("subscriptions.json"), subscriptionsJson({server.url(), server.url()}));
        LiveInboxConnection connection;
        Handler handler;
        Stream stream;
        QObject context;
        stream.start(connection, handler, &context);
        QTRY_COMPARE(server.peers.size(), 2);
        QCOMPARE(server.peers[1].protocols, QByteArray("tavrin.sync.v1, ticket.T-2"));
        server.peers[0].socket->close(QWebSocketProtocol::CloseCodeNormal);
        QTRY_VERIFY(stream.outcome.has_value());
        QCOMPARE(stream.outcome->failure().code, -1005);
        QTRY_COMPARE(server.peers[1].closeCode, 1001);
    }

    // Hints that arrive while the handler runs, however many, fold into one more call after it: nothing
    // queues up. A cancel during the handler closes the socket at once but reports the end only after
    // the handler has finished.
    void hintsDuringTheHandlerFoldAndCancelWaitsForIt() {
        HintServer server;
        FakeTool::write(tool->path("subscriptions.json"), subscriptionsJson({server.url()}));
        LiveInboxConnection connection;
        Handler handler;
        // Set before the stream starts, so that even the first hint leaves its handler call
        // unfinished.
        handler.holding = true;
        Stream stream;
        QObject context;
        stream.start(connection, handler, &context);
        QTRY_COMPARE(server.peers.size(), 1);
        QWebSocket* peer = server.peers[0].socket;
        peer->sendTextMessage(QString::fromUtf8(hint));
        QTRY_COMPARE(handler.count(), 1);
        // The first handler call is still held, so the count must stay at 1 through all 20,000
        // hints. Releasing it gives one call for the whole flood, making 2, and releasing that one
        // must give no third.
        for (int i = 0; i < 20'000; ++i)
            peer->sendBinaryMessage(hint);
        // A ping is answered only once every frame before it has been read: after the pong the stream
        // has seen the whole flood, however slowly this machine runs.
        bool answered = false;
        connect(peer, &QWebSocket::pong, this, [&] { answered = true; });
        peer->ping();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60'000);
        QCOMPARE(handler.count(), 1);
        handler.releaseOne();
        QTRY_COMPARE(handler.count(), 2);
        handler.releaseOne();
        // Nothing signals that a call did not happen, so the test waits a while and then checks
        // that the count is still 2.
        QTest::qWait(200);
        QCOMPARE(handler.count(), 2);

        peer->sendTextMessage(QString::fromUtf8(hint));
        QTRY_COMPARE(handler.count(), 3);
        stream.call.cancel();
        QTRY_COMPARE(server.peers[0].closeCode, 1001);
        QTest::qWait(50);
        // The socket is already closed with 1001, but the third handler call is still held, so no
        // outcome may have been reported yet.
        QVERIFY(!stream.outcome);
        handler.releaseOne();
        QTRY_VERIFY_WITH_TIMEOUT(stream.outcome.has_value(), 30'000);
        QVERIFY(stream.outcome->ok());
        QCOMPARE(handler.count(), 3);
    }

    // A peer that accepts the connection but never answers the opening handshake: the call fails after
    // the handshake timeout and the connection is dropped.
    void stalledHandshakeTimesOut() {
        // A plain TCP server: it accepts the connection, but nothing here ever reads the upgrade
        // request or replies to it.
        QTcpServer silent;
        silent.listen(QHostAddress::LocalHost, 0);
        QList<QTcpSocket*> accepted;
        int dropped = 0;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection()) {
                accepted.append(socket);
                connect(socket, &QTcpSocket::disconnected, this, [&] { ++dropped; });
            }
        });
        FakeTool::write(tool->path("subscriptions.json"),
                        subscriptionsJson({QStringLiteral("ws://127.0.0.1:%1/sync").arg(silent.serverPort())}));
        LiveInboxConnection connection;
        // Must come before the start; the short limit keeps the test well inside the 5 second wait
        // below.
        connection.setHandshakeTimeout(std::chrono::milliseconds(300));
        Handler handler;
        Stream stream;
        QObject context;
        stream.start(connection, handler, &context);
        QTRY_COMPARE(accepted.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(stream.outcome.has_value(), 5'000);
        QVERIFY(!stream.outcome->ok());
        QCOMPARE(stream.outcome->failure().domain, QStringLiteral("URL"));
        QCOMPARE(stream.outcome->failure().code, -1001);
        QTRY_COMPARE(dropped, 1);
        // The sockets are children of the server; deleting them here first also removes them from
        // it, so they are not deleted twice.
        qDeleteAll(accepted);
    }

    // An unencrypted socket's host must be written exactly "localhost" or "127.0.0.1"; other spellings
    // of the same place are refused before anything connects.
    void unencryptedHostAsWritten_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("localhost") << "localhost" << true;
        // The part before the @ is user information and not part of the host, so the host is still
        // exactly "localhost".
        QTest::newRow("user before localhost") << "someone@localhost" << true;
        QTest::newRow("LOCALHOST") << "LOCALHOST" << false;
        QTest::newRow("Localhost") << "Localhost" << false;
        QTest::newRow("127.1") << "127.1" << false;
        QTest::newRow("decimal") << "2130706433" << false;
        QTest::newRow("hexadecimal") << "0x7f000001" << false;
        QTest::newRow("trailing dot") << "localhost." << false;
        QTest::newRow("IPv6 loopback") << "[::1]" << false;
    }
    void unencryptedHostAsWritten() {
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        HintServer server;
        // The port is that of a server really listening, so a refused spelling fails because of
        // how it is written and not for want of a service.
        const QString url = QStringLiteral("ws://%1:%2/sync").arg(host).arg(server.server.serverPort());
        FakeTool::write(tool->path("subscriptions.json"), subscriptionsJson({url}));
        LiveInboxConnection connection;
        Handler handler;
        Stream stream;
        QObject context;
        stream.start(connection, handler, &context);
        if (accepted) {
            QTRY_COMPARE(server.peers.size(), 1);
            stream.call.cancel();
            QTRY_VERIFY(stream.outcome.has_value());
            QVERIFY(stream.outcome->ok());
        } else {
            QTRY_VERIFY(stream.outcome.has_value());
            QCOMPARE(stream.outcome->failure().domain, QStringLiteral("URL"));
            QCOMPARE(stream.outcome->failure().code, -1002);
            QTest::qWait(50);
            QCOMPARE(server.peers.size(), 0);
        }
    }

private:
    // Optional so that init() can replace it: emplace destroys the previous tool before building
    // the next.
    std::optional<FakeTool> tool;
};

// Runs the tests with a QCoreApplication, which supplies the event loop the sockets need without
// requiring a display.
QTEST_GUILESS_MAIN(LiveNotificationsTest)
#include "Live_notifications_test.moc"
