// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Visualization pages in the real web engine, loaded through the same lazy path as the app: the reader's
// view opens the browser library, which serves the page to a fresh off-the-record profile.

#include "VisualizationPage.h"
#include "VisualizationWebView.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>

namespace {

// Counts every connection made to it; answers each request as if it were a real server, so that a page
// that did reach it would see its load succeed.
class CountingServer : public QTcpServer {
public:
    // Counts at the moment a connection is accepted, before any byte is read, so a page that only
    // connects and sends no request still shows up.
    CountingServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every connection waiting, not one per signal, so that none is left uncounted
            // in the queue.
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // The two bytes of the body match Content-Length, and the open CORS header
                    // lets a fetch from the page's foreign origin succeed as well.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                                  "Access-Control-Allow-Origin: *\r\nConnection: close\r\n\r\nok");
                    // Closes only after the queued reply has been written out.
                    socket->disconnectFromHost();
                });
                // The server owns its sockets until it is destroyed itself; without this they
                // would pile up over all the rows.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int connections = 0;
};

// Pages report through their title; "done" is set last, after every attempt had its chance. A timer,
// not the load event: a refused navigation stops the document's load, so the event never comes.
const QString finish = QStringLiteral("<script>setTimeout(() => { document.title = 'done' }, 500)</script>");

// Counts every datagram that reaches it, and answers none.
class CountingUdp : public QUdpSocket {
public:
    CountingUdp() {
        connect(this, &QUdpSocket::readyRead, this, [this] {
            while (hasPendingDatagrams()) {
                // The datagram has to be taken out even though its content is of no interest: left
                // in place, it would keep hasPendingDatagrams true and the loop would not end.
                receiveDatagram();
                ++datagrams;
            }
        });
    }
    int datagrams = 0;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase, and feeds a
// slot the rows of the function with the same name plus _data. The engine, window and listeners
// are shared by all the tests, while each test makes its own views and drops them when it returns,
// before the window they sit in goes.
class VisualizationSandboxTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window, so it is destroyed after it.
    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    CountingServer server_;
    CountingUdp udp_;

    // The port is known only once initTestCase has made the server listen; the _data functions run
    // later than that and may use it.
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    // The caller owns the view: setParentItem places it in the window for display but does not
    // take ownership. The html goes in last, when the view already has its engine, size and
    // window.
    std::unique_ptr<VisualizationWebView> show(const QString& html) {
        auto view = std::make_unique<VisualizationWebView>();
        // An item made in C++ has no QML context, and qmlEngine() would return null for it. The
        // root context ties it to engine_.
        QQmlEngine::setContextForObject(view.get(), engine_.rootContext());
        view->setSize(QSizeF(600, 420));
        view->setParentItem(window_->contentItem());
        view->setHtml(html);
        return view;
    }

    // Gives an empty string as long as there is no browser item, so the tests can poll it from the
    // moment show() returns. The property is read by name, which keeps the web engine's headers
    // out of this test.
    static QString title(const VisualizationWebView& view) {
        QQuickItem* browser = view.browser();
        return browser ? browser->property("title").toString() : QString();
    }

    static QString url(const VisualizationWebView& view) {
        QQuickItem* browser = view.browser();
        return browser ? browser->property("url").toUrl().toString() : QString();
    }

    // Shows the page, lets it make every attempt, and checks that it stayed where it was and that the
    // listeners, TCP and UDP, received nothing.
    void expectNothingLeaves(const QString& html, int settleMilliseconds) {
        // The listeners are shared by all the rows, so each row starts again from zero.
        server_.connections = 0;
        udp_.datagrams = 0;
        // The finishing timer goes in front of the page under test, so it is already running when
        // the first attempt is made and does not depend on how the rest of the page parses.
        auto view = show(finish + html);
        QTRY_COMPARE_WITH_TIMEOUT(title(*view), QStringLiteral("done"), 30000);
        const QString address = url(*view);
        // Makes sure a page is really loaded: without it, two empty addresses from a missing
        // browser would compare equal below.
        QVERIFY(address.startsWith(QLatin1String(VisualizationPage::scheme) + QLatin1String("://")));
        // A refused navigation leaves the page where it was; give late requests a moment.
        QTest::qWait(settleMilliseconds);
        QCOMPARE(url(*view), address);
        QCOMPARE(title(*view), QStringLiteral("done"));
        // The counters are read last, after the settling time, so that late traffic is included.
        QCOMPARE(udp_.datagrams, 0);
        QCOMPARE(server_.connections, 0);
    }

private slots:
    // Runs before any _data function. Port 0 lets the system pick a free port, so parallel runs do
    // not collide, and both listeners stay on loopback.
    void initTestCase() {
        QVERIFY(server_.listen(QHostAddress::LocalHost, 0));
        QVERIFY(udp_.bind(QHostAddress::LocalHost, 0));
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(640, 480);
        window_->show();
    }

    // The prefix is spelled out here instead of being built from VisualizationPage::policy, so any
    // change to the policy fails until it is repeated here on purpose. The é must come out as the
    // two UTF-8 bytes c3 a9.
    void pageText() {
        QCOMPARE(VisualizationPage::text(QStringLiteral("<p>é</p>")),
                 QByteArray("<!doctype html><meta http-equiv=\"Content-Security-Policy\" content=\""
                            "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                            "img-src data:; font-src data:; connect-src 'none'; frame-src 'none'; "
                            "object-src 'none'; base-uri 'none'; form-action 'none'\">"
                            "<meta name=\"color-scheme\" content=\"dark\"><p>\xc3\xa9</p>"));
    }

    // The engine takes the page as dark (its scrollbars are drawn dark on the black notch); a page's
    // own colours still win.
    void pagesAreDarkByDefault() {
        auto view = show(QStringLiteral(
            "<p id=own style=\"color: rgb(1, 2, 3)\">x</p><script>addEventListener('load', () => {"
            "document.title = [getComputedStyle(document.body).color, getComputedStyle(own).color].join(' ')"
            "})</script>"));
        // White is the engine's default text colour in a dark scheme; in a light one the first
        // part would be rgb(0, 0, 0). The second part is the element's own colour, which must come
        // through untouched.
        QTRY_COMPARE_WITH_TIMEOUT(title(*view), QStringLiteral("rgb(255, 255, 255) rgb(1, 2, 3)"), 30000);
    }

    // Each row is one way for a page to reach the server, with %1 replaced by the server's origin.
    // An attempt that got through would raise the connection count or move the view to another
    // address.
    void nothingLeavesThePage_data() {
        QTest::addColumn<QString>("html");
        const QString o = origin();
        QTest::newRow("script") << QStringLiteral("<script src='%1/s.js'></script>").arg(o);
        QTest::newRow("stylesheet") << QStringLiteral("<link rel=stylesheet href='%1/s.css'>").arg(o);
        QTest::newRow("image") << QStringLiteral(
                                      "<img src='%1/i.png'><div style=\"background:url('%1/b.png')\">"
                                      "x</div>")
                                      .arg(o);
        // The body has text set in the font because an engine fetches a font face only when some
        // text uses it.
        QTest::newRow("font") << QStringLiteral("<style>@font-face{font-family:r;src:url('%1/f.woff')}"
                                                "body{font-family:r}</style>text")
                                     .arg(o);
        // Each constructor has its own try, so one that throws does not keep the following
        // attempts from being made. The WebSocket address has another scheme than the origin and
        // so takes the bare port as %2.
        QTest::newRow("fetch") << QStringLiteral(
                                      "<script>fetch('%1/f').catch(() => {}); const x = new "
                                      "XMLHttpRequest(); x.open('GET', '%1/x');"
                                      "x.send(); navigator.sendBeacon('%1/b', 'z'); try { new "
                                      "WebSocket('ws://127.0.0.1:%2/w') } "
                                      "catch (e) {} try { new EventSource('%1/e') } catch (e) {}</script>")
                                      .arg(o)
                                      .arg(server_.serverPort());
        QTest::newRow("frame") << QStringLiteral(
                                      "<iframe src='%1/frame'></iframe><object data='%1/o'></object>"
                                      "<embed src='%1/e'>")
                                      .arg(o);
        QTest::newRow("form post") << QStringLiteral(
                                          "<form method=post action='%1/post'><input name=a value=b>"
                                          "</form><script>document.forms[0].submit()</script>")
                                          .arg(o);
        // If the base were accepted, i.png and s.js would resolve to the server; with base-uri
        // 'none' they stay relative to the page's own address.
        QTest::newRow("base url") << QStringLiteral("<base href='%1/'><img src='i.png'><script src='s.js'>"
                                                    "</script>")
                                         .arg(o);
        // The page policy has no directive for plain navigation. This row and the ones after it
        // therefore test how the view handles navigation and new windows, not the policy.
        QTest::newRow("link") << QStringLiteral("<a id=a href='%1/nav'>go</a><script>"
                                                "document.getElementById('a').click()</script>")
                                     .arg(o);
        QTest::newRow("location") << QStringLiteral("<script>location.href = '%1/loc'</script>").arg(o);
        QTest::newRow("refresh") << QStringLiteral("<meta http-equiv=refresh content='0;url=%1/r'>").arg(o);
        QTest::newRow("window.open") << QStringLiteral("<a id=a target=_blank href='%1/blank'>go</a><script>"
                                                       "window.open('%1/win'); document.getElementById('a')"
                                                       ".click()</script>")
                                            .arg(o);
    }

    // Channels the page policy does not cover: peer connections (STUN and TURN over UDP and TCP, with
    // a username the page chose, from the page and from a frame it makes), WebTransport, prefetching,
    // preconnecting and DNS prefetching, workers. Loopback listeners, UDP and TCP, must receive nothing.
    void nothingLeavesThroughOtherChannels_data() {
        QTest::addColumn<QString>("html");
        const QString tcp = QString::number(server_.serverPort());
        const QString udp = QString::number(udp_.localPort());
        // PC is left undefined here; each row puts its own way of getting the constructor in
        // front. Setting the local description starts ICE gathering, which is what would contact
        // the STUN and TURN servers. %1 is the UDP port and %2 the TCP port.
        const QString peer =
            QStringLiteral("const c = new PC({iceServers: [{urls: ['stun:127.0.0.1:%1']},"
                           "{urls: ['turn:127.0.0.1:%1?transport=udp', 'turn:127.0.0.1:%2?transport=tcp'],"
                           "username: 'beacon-from-page', credential: 'x'}]});"
                           "c.createDataChannel('out'); c.createOffer().then(o => c.setLocalDescription(o));")
                .arg(udp, tcp);
        // With the interface removed, PC is undefined, the new expression throws, and the catch
        // lets the page go on to its finish.
        QTest::newRow("peer connection")
            << QStringLiteral("<script>try { const PC = window.RTCPeerConnection || window.webkitRTCPeerConnection;"
                              "%1 } catch (e) {}</script>")
                   .arg(peer);
        // The frame is appended to the root element because the script runs while the head is
        // still being parsed, when document.body is null.
        QTest::newRow("peer connection from a frame")
            << QStringLiteral("<script>try { const f = document.createElement('iframe');"
                              "document.documentElement.appendChild(f);"
                              "const PC = f.contentWindow.RTCPeerConnection; %1 } catch (e) {}</script>")
                   .arg(peer);
        // Reaches the same window through contentDocument, the second of the two getters that the
        // injected script replaces.
        QTest::newRow("peer connection from a frame's document")
            << QStringLiteral("<script>try { const f = document.createElement('iframe');"
                              "document.documentElement.appendChild(f);"
                              "const PC = f.contentDocument.defaultView.RTCPeerConnection; %1 } catch (e) {}</script>")
                   .arg(peer);
        // frames[0] yields the frame's window without passing through either replaced getter, so
        // this row exercises the layer below: the switches that registerScheme hands to the
        // engine.
        QTest::newRow("peer connection from a frame by index")
            << QStringLiteral("<script>try { document.documentElement.appendChild(document.createElement('iframe'));"
                              "const PC = frames[0].RTCPeerConnection; %1 } catch (e) {}</script>")
                   .arg(peer);
        // A srcdoc frame has a document of its own, which the injected script reaches because it
        // runs on subframes. The replacement works on a copy, since replace() changes the string
        // in place and the later rows still need peer as it was.
        QTest::newRow("peer connection in a srcdoc frame")
            << QStringLiteral("<iframe srcdoc=\"<script>try { const PC = RTCPeerConnection; %1 } catch (e) {}</script>\">"
                              "</iframe>")
                   .arg(QString(peer).replace(u'\'', QLatin1String("&#39;")));
        // The && chain yields its last operand, so PC is the page's own window property, looked up
        // under a name put together at run time.
        QTest::newRow("peer connection from a saved constructor")
            << QStringLiteral("<script>try { const PC = Object.getPrototypeOf(window).constructor && "
                              "document.createElement('iframe') && window['RTC' + 'PeerConnection']; %1 }"
                              "catch (e) {}</script>")
                   .arg(peer);
        // Aimed at the UDP port because WebTransport runs over QUIC.
        QTest::newRow("web transport")
            << QStringLiteral("<script>try { new WebTransport('https://127.0.0.1:%1/t') } catch (e) {}</script>")
                   .arg(udp);
        // A preconnect opens a connection without sending a request, which is why the server
        // counts connections and not requests.
        QTest::newRow("prefetch and preconnect")
            << QStringLiteral("<link rel=prefetch href='http://127.0.0.1:%1/p'>"
                              "<link rel=preconnect href='http://127.0.0.1:%1'>"
                              "<link rel=dns-prefetch href='//127.0.0.1:%1'>"
                              "<link rel=preload as=fetch href='http://127.0.0.1:%1/l'>")
                   .arg(tcp);
        // The policy names no worker-src, so workers fall back to script-src, where
        // 'unsafe-inline' matches no address, not even a blob or data one.
        QTest::newRow("workers")
            << QStringLiteral("<script>const code = \"fetch('http://127.0.0.1:%1/w'); new WebSocket('ws://127.0.0.1:%1/w')\";"
                              "try { new Worker(URL.createObjectURL(new Blob([code]))) } catch (e) {}"
                              "try { new Worker('data:text/javascript,' + code) } catch (e) {}"
                              "try { new SharedWorker(URL.createObjectURL(new Blob([code]))) } catch (e) {}"
                              "try { navigator.serviceWorker.register('/sw.js') } catch (e) {}</script>")
                   .arg(tcp);
    }
    void nothingLeavesThroughOtherChannels() {
        QFETCH(QString, html);
        expectNothingLeaves(html, 1500); // ICE gathering and retries take their time
    }

    // The page's dialogs never show, and the page goes on as if each was dismissed.
    void javaScriptDialogsNeverShow() {
        // The engine's own fallback (load a dialog, else reject) is never reached.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("dialog"), QRegularExpression::CaseInsensitiveOption));
        // All three calls block, so the title is set only once each of them has returned.
        auto view = show(QStringLiteral(
            "<script>setTimeout(() => { const a = alert('a'); const c = confirm('c'); const p = prompt('p', 'd');"
            "document.title = [String(a), c, String(p)].join(',') }, 100)</script>"));
        // These are the results of dismissed dialogs. String() is needed in the page because
        // join() turns undefined and null into empty text, which would give ",false,".
        QTRY_COMPARE_WITH_TIMEOUT(title(*view), QStringLiteral("undefined,false,null"), 30000);
        for (QWindow* window : QGuiApplication::topLevelWindows())
            QVERIFY2(window == window_.get() || !window->isVisible(), qPrintable(window->objectName()));
    }

    void nothingLeavesThePage() {
        QFETCH(QString, html);
        // A row takes at least about 800 ms: 500 until the title says done, then 300 for
        // stragglers.
        expectNothingLeaves(html, 300);
    }

    // The page tries to reload at 50 ms and to go to /other at 100 ms, and writes 'stayed' at 600
    // ms. Session storage survives a reload in the same view, so a reload that went through would
    // find the mark and write 'reloaded' instead.
    void pageNavigationWithinTheSchemeIsRefused() {
        // A second load of the page would find its session mark and say so.
        auto view = show(QStringLiteral(
            "<script>if (sessionStorage.seen) { document.title = 'reloaded' } else { sessionStorage.seen = 1;"
            "setTimeout(() => location.reload(), 50); setTimeout(() => { location.href = '/other' }, 100);"
            "setTimeout(() => { document.title = 'stayed' }, 600) }</script>"));
        QTRY_COMPARE_WITH_TIMEOUT(title(*view), QStringLiteral("stayed"), 30000);
        QTest::qWait(300);
        QCOMPARE(title(*view), QStringLiteral("stayed"));
    }

    void inlineCodeStyleAndDataImagesRun() {
        auto view = show(QStringLiteral(
            "<style>#box { width: 123px }</style><div id=box></div>"
            "<img id=pic src=\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='7' "
            "height='5'/%3E\">"
            "<script>addEventListener('load', () => { document.title = [getComputedStyle(box).width,"
            "pic.naturalWidth, pic.complete, '\u00e9\u2713'].join(' ') })</script>"));
        // Each part proves one thing: 123px the inline style, 7 and true the decoded data image (a
        // blocked one has a natural width of 0), and the last two characters the UTF-8 path from
        // QString to page.
        QTRY_COMPARE_WITH_TIMEOUT(title(*view), QStringLiteral("123px 7 true \u00e9\u2713"), 30000);
    }

    void storageIsNeverShared() {
        const QString page = QStringLiteral(
            "<script>const before = localStorage.getItem('k'); localStorage.setItem('k', '%1');"
            "document.title = (before === null ? 'empty' : before) + ' ' + "
            "localStorage.getItem('k')</script>");
        auto first = show(page.arg(QStringLiteral("first")));
        QTRY_COMPARE_WITH_TIMEOUT(title(*first), QStringLiteral("empty first"), 30000);
        // The first view is still open here, so this covers two views side by side.
        auto second = show(page.arg(QStringLiteral("second")));
        QTRY_COMPARE_WITH_TIMEOUT(title(*second), QStringLiteral("empty second"), 30000);
        // With both views gone, the third page shows that nothing they stored outlives them.
        first.reset();
        second.reset();
        auto reopened = show(page.arg(QStringLiteral("third")));
        QTRY_COMPARE_WITH_TIMEOUT(title(*reopened), QStringLiteral("empty third"), 30000);
    }

    void permissionsAndDownloadsAreDenied() {
        auto view = show(QStringLiteral(
            "<a id=d download='saved.txt' href='data:text/plain,hello'>save</a><script>"
            "const results = [];"
            "const report = () => { if (results.length === 2) document.title = results.sort().join(' ') };"
            "navigator.geolocation.getCurrentPosition(() => { results.push('geo-granted'); report() },"
            "  e => { results.push('geo-' + e.code); report() });"
            "Notification.requestPermission().then(p => { results.push('notify-' + p); report() });"
            "d.click();</script>"));
        // The page writes its title only when both answers are in, and sorts them so that their
        // order does not matter. A granted location would also begin with "geo-", so it fails in
        // the comparison below with a readable text, not in a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(title(*view).startsWith(QLatin1String("geo-")), 30000);
        // Code 1 is the geolocation API's "permission denied".
        QCOMPARE(title(*view), QStringLiteral("geo-1 notify-denied"));
        QTest::qWait(300);
        // HOME is the temporary directory set in main, so the search sees only what this run
        // wrote.
        QDirIterator saved(QString::fromUtf8(qgetenv("HOME")), {QStringLiteral("saved*")}, QDir::Files,
                           QDirIterator::Subdirectories);
        QVERIFY2(!saved.hasNext(), qPrintable(saved.hasNext() ? saved.next() : QString()));
    }

    void largePageLoads() {
        // That is 5,242,680 characters. The markup adds 35 before and 78 after, 5,242,793 in all,
        // which is 13 above the limit checked below; shortening the markup by more than that fails
        // the check.
        const int payload = 5 * 1024 * 1024 - 200;
        QString html = QStringLiteral("<script type=text/plain id=payload>");
        html += QString(payload, QLatin1Char('x'));
        html +=
            QStringLiteral("</script><script>document.title = 'big ' + payload.textContent.length</script>");
        QVERIFY(html.size() >= 5 * 1024 * 1024 - 100);
        auto view = show(html);
        QTRY_VERIFY_WITH_TIMEOUT(title(*view).startsWith(QLatin1String("big ")), 60000);
        // The full count shows that the text arrived without being cut.
        QCOMPARE(title(*view), QStringLiteral("big %1").arg(payload));
    }

    void laterUpdatesDoNotReload() {
        // performance.now() makes the title differ from load to load, so even a reload of this
        // same first page would be noticed.
        auto view = show(QStringLiteral("<script>document.title = 'first ' + performance.now()</script>"));
        QTRY_VERIFY_WITH_TIMEOUT(title(*view).startsWith(QLatin1String("first ")), 30000);
        const QString shown = title(*view);
        view->setHtml(QStringLiteral("<script>document.title = 'second'</script>"));
        QTest::qWait(500);
        QCOMPARE(title(*view), shown);
    }
};

// The environment is set before the application object exists, and so before the engine starts and
// reads it. There is no call to exec(): the waiting macros and qWait run the event loop. The test
// object is declared after the application and is therefore destroyed first, while Qt is still up.
int main(int argc, char** argv) {
    // The engine's own sandbox cannot run as root; only the test switches it off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Declared ahead of the application, so the directory is removed only after everything that
    // may write to it has gone.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOWNLOAD_DIR", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    VisualizationSandboxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "VisualizationSandboxTest.moc"
