// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Runs the list views' Qt Quick tests against real inboxes: the demo inbox as the app builds it, and a
// live inbox that never syncs, whose loading and error texts the fixture sets.

#include "Inbox.h"
#include "LiveRecords.h"
#include "NotchGeometry.h"

#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

class ListFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QObject* demoInbox() { return adopt(new Inbox(false)); }
    Q_INVOKABLE QObject* liveInbox() { return adopt(new Inbox(true)); }

    // The geometry the app computes over the inbox; `keepsStrip` as when there is no tray.
    Q_INVOKABLE QObject* geometryFor(QObject* inbox, bool keepsStrip) {
        auto* geometry = new NotchGeometry(as(inbox), inbox);
        geometry->setKeepsStrip(keepsStrip);
        return geometry;
    }

    Q_INVOKABLE void setArrivalPeriod(QObject* inbox, int ms) {
        as(inbox)->setArrivalPeriod(std::chrono::milliseconds(ms));
    }
    Q_INVOKABLE void setLoading(QObject* inbox, bool loading) { as(inbox)->setLoading(loading); }
    Q_INVOKABLE void setConnectionError(QObject* inbox, const QString& error) {
        as(inbox)->setConnectionError(error.isEmpty() ? std::nullopt : std::optional<QString>(error));
    }
    Q_INVOKABLE void setLabelColors(QObject* inbox, const QString& scope, const QVariantMap& colors) {
        QHash<QString, QString> table;
        for (auto it = colors.cbegin(); it != colors.cend(); ++it)
            table.insert(it.key(), it.value().toString());
        as(inbox)->catalogue().setLabelColors({{InboxScope(scope), table}});
    }
    // A released live message with a service identity. `fields` may give sender, subject, category,
    // scope, kind ("Shared inbox", "Thread", "Direct"), conversationID, serverMessageID, replyTo, unread.
    Q_INVOKABLE void addLiveMessage(QObject* inbox, const QVariantMap& fields) {
        Inbox* target = as(inbox);
        Message message;
        message.id = QUuid::createUuid();
        const QString id = message.id.toString(QUuid::WithoutBraces);
        message.sender = fields.value("sender", "Ada Quill").toString();
        message.initials = message.sender.left(2).toUpper();
        message.subject = fields.value("subject", "Hello").toString();
        message.category = fields.value("category").toString();
        message.color = liveMessageColor;
        message.unread = fields.value("unread", false).toBool();
        message.scope = InboxScope(fields.value("scope", QString(personalScopeRaw)).toString());
        message.kind = conversationKindFromRaw(fields.value("kind", "Shared inbox").toString())
                           .value_or(ConversationKind::inbox);
        message.conversation = fields.value("conversation", "Personal message").toString();
        message.conversationID = fields.value("conversationID", "conversation-" + id).toString();
        message.remoteID = "remote-" + id;
        message.serverMessageID = fields.value("serverMessageID", "message-" + id).toString();
        if (fields.contains("replyTo"))
            message.replyTo = fields.value("replyTo").toString();
        message.sentAt = fields.value("sentAt", 0).toDouble();
        QList<Message> messages = target->messages();
        messages.append(message);
        target->setMessages(messages);
    }

    // A live inbox showing `count` personal messages from a snapshot, every fourth one unread. Its read
    // and focus changes stay queued, as if the service were slow to answer.
    Q_INVOKABLE QObject* liveInboxWith(int count) {
        auto* inbox = new Inbox(true);
        inbox->saveLocalChange = [](const QString&, const QString&, std::function<void(InboxCommandOutcome)>) {};
        QList<LiveMessage>& messages = m_snapshots[inbox];
        for (int i = 0; i < count; ++i)
            messages.append(wireMessage(QStringLiteral("r%1").arg(i), i % 4 == 1));
        inbox->apply(liveSnapshot(messages));
        return adopt(inbox);
    }
    // The next snapshot brings one new unread message at the front.
    Q_INVOKABLE void arrive(QObject* inbox) {
        QList<LiveMessage>& messages = m_snapshots[as(inbox)];
        messages.prepend(wireMessage(QStringLiteral("new-%1").arg(messages.size()), true));
        as(inbox)->apply(liveSnapshot(messages));
    }
    // The next snapshot brings the same inbox again.
    Q_INVOKABLE void refreshUnchanged(QObject* inbox) { as(inbox)->apply(liveSnapshot(m_snapshots[as(inbox)])); }

private:
    static LiveMessage wireMessage(const QString& id, bool unread) {
        LiveMessage message;
        message.id = id;
        message.messageId = QStringLiteral("m-") + id;
        message.scopeId = QString(personalScopeRaw);
        message.conversationId = QStringLiteral("c-") + id;
        message.senderId = QStringLiteral("u-2");
        message.sender = QStringLiteral("Ada Quill");
        message.subject = QStringLiteral("Message ") + id;
        message.body = QStringLiteral("Body");
        message.kind = QStringLiteral("inbox");
        message.unread = unread;
        return message;
    }
    static LiveSnapshot liveSnapshot(const QList<LiveMessage>& messages) {
        LiveSnapshot snapshot;
        snapshot.account = LiveAccount{QStringLiteral("me"), QStringLiteral("x"), QStringLiteral("https://a.example")};
        snapshot.scopes.append(LiveScope{QString(personalScopeRaw), QStringLiteral("Personal inbox"), {}});
        snapshot.messages = messages;
        return snapshot;
    }

    QObject* adopt(Inbox* inbox) {
        // The inbox must outlive every view bound to it within a test; the fixture owns it.
        inbox->setParent(this);
        return inbox;
    }
    static Inbox* as(QObject* object) { return qobject_cast<Inbox*>(object); }

    QHash<Inbox*, QList<LiveMessage>> m_snapshots;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        // The module sits at the resource root with Qt 6.4 and under /qt/qml with later versions.
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("ListTest", 1, 0, "Fixture", new ListFixture(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(views_list, Setup)

#include "ListViewsTest.moc"
