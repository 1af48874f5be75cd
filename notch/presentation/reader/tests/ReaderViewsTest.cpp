// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The reader views' Qt Quick tests over real inboxes: the demo inbox as the app builds it, and a live
// inbox that never syncs, which the fixture fills with messages, an account and pending replies.

#include "Inbox.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

class ReaderFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QObject* demoInbox() { return adopt(new Inbox(false)); }
    Q_INVOKABLE QObject* liveInbox() {
        Inbox* inbox = adopt(new Inbox(true));
        inbox->setAccountID(QStringLiteral("me"));
        return inbox;
    }

    // A released live message with a service identity; team scope and kind as given. Returns its id.
    Q_INVOKABLE QString addLiveMessage(QObject* inbox, const QString& scope, const QString& kind,
                                       const QString& subject, const QString& body) {
        Inbox* target = as(inbox);
        Message message;
        message.id = QUuid::createUuid();
        message.sender = QStringLiteral("Tomas Reed");
        message.initials = QStringLiteral("TR");
        message.subject = subject;
        message.body = body;
        message.color = liveMessageColor;
        message.scope = InboxScope(scope);
        message.kind = kind == QLatin1String("Direct")   ? ConversationKind::direct
                       : kind == QLatin1String("Thread") ? ConversationKind::thread
                                                         : ConversationKind::inbox;
        message.conversation = QStringLiteral("Conversation");
        message.conversationID = QStringLiteral("conversation-1");
        message.senderAccountID = QStringLiteral("tomas");
        message.remoteID = QStringLiteral("remote-") + message.id.toString(QUuid::WithoutBraces);
        message.serverMessageID = message.remoteID;
        QList<Message> messages = target->messages();
        messages.append(message);
        target->setMessages(messages);
        return uuidString(message.id);
    }

    // A reply under the message's thread, still being sent or already accepted with a status.
    Q_INVOKABLE void addPendingReply(QObject* inbox, const QString& messageID, const QString& body,
                                     const QString& serverID, const QString& status) {
        Inbox* target = as(inbox);
        const std::optional<Message> message = target->message(QUuid::fromString(messageID));
        if (!message)
            return;
        PendingReply reply;
        reply.id = QUuid::createUuid();
        reply.thread = target->threadKey(*message);
        reply.body = body;
        if (!serverID.isEmpty())
            reply.serverID = serverID;
        reply.status = status;
        QList<PendingReply> replies = target->replies().pendingReplies();
        replies.append(reply);
        target->replies().setPendingReplies(replies);
    }

    Q_INVOKABLE void setResizable(QObject* inbox, bool resizable) {
        as(inbox)->setReaderResizeRule([resizable] { return resizable; });
    }

private:
    Inbox* adopt(Inbox* inbox) {
        inbox->setParent(this);
        return inbox;
    }
    static Inbox* as(QObject* object) { return qobject_cast<Inbox*>(object); }
};

class Setup : public QObject {
    Q_OBJECT

public:
    // Made before the application: a message with a visualization shows it in the real engine, set up
    // the way the app sets it up.
    Setup() {
        // The engine's own sandbox cannot run as root; only tests switch it off.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // No Tavrin tool is configured here, so a live send fails the way it does for a user whose
        // connection is gone.
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    }

private:
    QTemporaryDir configHome;

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("ReaderTest", 1, 0, "Fixture", new ReaderFixture(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(views_reader, Setup)

#include "ReaderViewsTest.moc"
