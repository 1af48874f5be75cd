// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The local service as a real process on loopback, with a temporary HOME connected to it the way the
// real tooling does it. The service ends when its standard input closes, so it cannot outlive the test.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

class StandIn {
public:
    QTemporaryDir home;
    QTemporaryDir temp;
    QString url;
    QString error;

    StandIn() {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString service = QStringLiteral(TAVRIN_SOURCE_DIR "/service");
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(node, {service + "/server.mjs", "--port", "0", "--watch-stdin"});
        if (!server_.waitForStarted(10'000) || !waitForLine()) {
            error = QStringLiteral("the service did not start");
            return;
        }
        url = QJsonDocument::fromJson(line_).object().value("url").toString();
        qputenv("HOME", home.path().toUtf8());
        qputenv("TMPDIR", temp.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        QProcess connect;
        connect.setProcessChannelMode(QProcess::MergedChannels);
        connect.start(node, {service + "/cli.mjs", "connect", "--home", home.path(), "--url", url});
        if (!connect.waitForFinished(20'000) || connect.exitCode() != 0)
            error = QStringLiteral("connect failed: ") + QString::fromUtf8(connect.readAll());
    }

    ~StandIn() {
        server_.closeWriteChannel();
        if (!server_.waitForFinished(5'000)) {
            server_.terminate();
            server_.waitForFinished(5'000);
        }
    }

    bool ok() const { return error.isEmpty() && !url.isEmpty(); }

    // A dev control: `route` below /dev, answered as JSON.
    QJsonObject dev(const QByteArray& method, const QString& route, const QJsonObject& body = {}) {
        QNetworkRequest request(QUrl(url + "/dev" + route));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = network_.sendCustomRequest(
            request, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    // The tool runs the service has seen, optionally of one command only.
    QJsonArray calls(const QString& command = QString()) {
        return dev("GET", command.isEmpty() ? QStringLiteral("/calls") : "/calls?command=" + command)
            .value("calls")
            .toArray();
    }

    int openSockets() { return dev("GET", "/state").value("openSockets").toInt(); }

private:
    bool waitForLine() {
        while (!line_.contains('\n')) {
            if (!server_.waitForReadyRead(10'000))
                return false;
            line_ += server_.readAllStandardOutput();
        }
        line_ = line_.left(line_.indexOf('\n'));
        return true;
    }

    QProcess server_;
    QByteArray line_;
    QNetworkAccessManager network_;
};
