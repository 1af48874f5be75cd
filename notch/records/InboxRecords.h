// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Value records and enumerations of the inbox vocabulary. Plain values, copied freely; none of them
// refers back to the inbox. Each record is a Q_GADGET so that QML can read its fields (`msg.sender`).

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

// ---- Shared constant texts -------------------------------------------------------------------------

// Raw value of the user's own inbox scope; the initial scope.
inline constexpr QLatin1String personalScopeRaw{"personal"};
// The single team scope of demo mode.
inline constexpr QLatin1String demoTeamScopeRaw{"demo-team-launch"};
// Value of `Inbox::label` that switches label filtering off; the initial label.
inline constexpr QLatin1String everyLabel{"All labels"};
// Scope name shown when the current scope has no entry in `scopeNames`.
inline constexpr QLatin1String fallbackScopeName{"Inbox"};
// Sender shown for rows written by the signed-in account.
inline constexpr QLatin1String ownSender{"You"};

// Operations of a `LocalChange`, passed unchanged to the service command.
inline constexpr QLatin1String readOperation{"read"};
inline constexpr QLatin1String focusOperation{"focus"};
inline constexpr QLatin1String unfocusOperation{"unfocus"};

// A message identity as text: upper case, 36 characters, no braces. Thread keys of demo messages and the
// tie-break order of thread members use exactly this form.
QString uuidString(const QUuid& id);
// Parses the text form (with or without braces, any case); a null QUuid when it is not a UUID.
QUuid uuidFromString(const QString& text);

// ---- Colour ----------------------------------------------------------------------------------------

// An sRGB colour with components from 0 to 1. Kept free of Qt Gui so the model stays Core-only; QML turns
// it into a colour with `msg.color.hex` (a "#rrggbb" text that any `color` property accepts).
struct SrgbColor {
    Q_GADGET
    Q_PROPERTY(double red MEMBER red)
    Q_PROPERTY(double green MEMBER green)
    Q_PROPERTY(double blue MEMBER blue)
    Q_PROPERTY(QString hex READ hex)

public:
    double red = 0;
    double green = 0;
    double blue = 0;

    // "#rrggbb", lower-case digits, each component clamped to 0..1 and rounded.
    QString hex() const;

    friend bool operator==(const SrgbColor&, const SrgbColor&) = default;
};

// Named system colours used by the demo, as the dark appearance draws them.
inline constexpr SrgbColor systemPink{1.0, 55.0 / 255.0, 95.0 / 255.0};
inline constexpr SrgbColor systemOrange{1.0, 159.0 / 255.0, 10.0 / 255.0};
inline constexpr SrgbColor systemPurple{191.0 / 255.0, 90.0 / 255.0, 242.0 / 255.0};
// Every live message carries this colour.
inline constexpr SrgbColor liveMessageColor{0.68, 0.75, 1.0};

// ---- Enumerations ----------------------------------------------------------------------------------

// Which kind of conversation a message belongs to, in menu order.
enum class ConversationKind { inbox, thread, direct };

// "Shared inbox", "Thread", "Direct".
QString rawValue(ConversationKind kind);
std::optional<ConversationKind> conversationKindFromRaw(const QString& raw);
// Every kind, in menu order.
QList<ConversationKind> allConversationKinds();

// What the list shows; the predicate of each case lives in `Inbox::visible`.
enum class InboxFilter { all, direct, unread, focused, review };

// "all", "direct", "unread", "focused", "review": the names QML uses for `Inbox.filter`.
QString filterName(InboxFilter filter);
std::optional<InboxFilter> inboxFilterFromName(const QString& name);
QList<InboxFilter> allInboxFilters();

// Motion used for the next change of the notch geometry. The inbox holds it; the geometry code reads it.
enum class NotchMotionProfile { instant, entrance, morph };

// "instant", "entrance", "morph".
QString profileName(NotchMotionProfile profile);
std::optional<NotchMotionProfile> motionProfileFromName(const QString& name);

// ---- Scope -----------------------------------------------------------------------------------------

// Names an inbox: "personal" for the user's own, otherwise a team scope id as the service gives it.
struct InboxScope {
    Q_GADGET
    Q_PROPERTY(QString rawValue MEMBER rawValue)

public:
    QString rawValue;

    InboxScope() = default;
    explicit InboxScope(QString raw) : rawValue(std::move(raw)) {}

    // One text shared by all: every message starts out personal, and building the text each time
    // would cost an allocation per message.
    static InboxScope personal() {
        static const QString raw = QString(personalScopeRaw);
        return InboxScope(raw);
    }
    static InboxScope demoTeam() { return InboxScope(QString(demoTeamScopeRaw)); }
    // The demo list, in order: "personal", "demo-team-launch".
    static QList<InboxScope> allCases() { return {personal(), demoTeam()}; }

    bool isPersonal() const { return rawValue == personalScopeRaw; }

    friend bool operator==(const InboxScope&, const InboxScope&) = default;
};

inline size_t qHash(const InboxScope& scope, size_t seed = 0) noexcept {
    return qHash(scope.rawValue, seed);
}

template <> struct std::hash<InboxScope> {
    size_t operator()(const InboxScope& scope) const noexcept { return qHash(scope.rawValue); }
};

// ---- Records ---------------------------------------------------------------------------------------

// A one-line field as views show it: the text itself when it holds at most `displayLineLimit` UTF-16
// units, otherwise its start, cut between two characters (never inside one, nor before a combining
// mark), followed by an ellipsis. Far more than a row or the reader's header can show.
constexpr qsizetype displayLineLimit = 1000;
QString displayLine(const QString& text);

// A text kept as UTF-8, the form it arrives in, and turned into a QString only when read. A live inbox
// holds every body for as long as it runs but shows only a few: they stay half the size, and a refresh
// copies their bytes instead of converting them. Copies share their data.
class Utf8Text {
public:
    Utf8Text() = default;
    Utf8Text(const QString& text) : m_utf8(text.toUtf8()) {}
    Utf8Text(QStringView text) : m_utf8(text.toUtf8()) {}
    Utf8Text(const char* utf8) : m_utf8(utf8) {}
    // For bytes that are valid UTF-8 already (a JSON reader has checked them).
    static Utf8Text fromUtf8(QByteArray utf8) {
        Utf8Text text;
        text.m_utf8 = std::move(utf8);
        return text;
    }

    QString toString() const { return QString::fromUtf8(m_utf8); }
    operator QString() const { return toString(); }
    const QByteArray& utf8() const { return m_utf8; }
    bool isEmpty() const { return m_utf8.isEmpty(); }

    // Copies of one text compare by their data alone.
    friend bool operator==(const Utf8Text& a, const Utf8Text& b) {
        return (a.m_utf8.constData() == b.m_utf8.constData() && a.m_utf8.size() == b.m_utf8.size()) ||
               a.m_utf8 == b.m_utf8;
    }
    friend bool operator==(const Utf8Text& a, const QString& b) { return a.toString() == b; }
    friend bool operator==(const Utf8Text& a, QStringView b) { return QStringView(a.toString()) == b; }
    friend bool operator==(const Utf8Text& a, const char* utf8) { return a.m_utf8 == utf8; }

private:
    QByteArray m_utf8;
};

// A reply kept inside a demo message. Fixed after creation.
struct DemoReply {
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString sender READ displaySender)
    Q_PROPERTY(QString body MEMBER body)

public:
    QUuid id;
    QString sender;
    QString body;

    QString idText() const { return uuidString(id); }
    QString displaySender() const { return displayLine(sender); }
};

// One message of any scope. The inbox compares messages by `id` only.
struct Message {
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    // Views read one-line fields bounded (displayLine): a single giant field must not cost more than
    // a frame to lay out. The record keeps the whole text.
    Q_PROPERTY(QString sender READ displaySender)
    Q_PROPERTY(QString initials MEMBER initials)
    Q_PROPERTY(QString subject READ displaySubject)
    Q_PROPERTY(QString body READ bodyText)
    Q_PROPERTY(QString category READ displayCategory)
    Q_PROPERTY(SrgbColor color MEMBER color)
    Q_PROPERTY(bool unread MEMBER unread)
    Q_PROPERTY(QString scope READ scopeRaw)
    Q_PROPERTY(QString kind READ kindRaw)
    Q_PROPERTY(QString conversation MEMBER conversation)
    Q_PROPERTY(QString conversationID MEMBER conversationID)
    Q_PROPERTY(QString senderAccountID MEMBER senderAccountID)
    Q_PROPERTY(bool released MEMBER released)
    Q_PROPERTY(QVariantList replies READ replyValues)
    Q_PROPERTY(QString remoteID READ remoteIDText)
    Q_PROPERTY(QString serverMessageID READ serverMessageIDText)
    Q_PROPERTY(QString replyTo READ replyToText)
    Q_PROPERTY(double sentAt MEMBER sentAt)

public:
    QUuid id;
    QString sender;
    QString initials;
    QString subject;
    // The whole body, attachments block included; `bodyText()` (or a QString conversion) reads it.
    Utf8Text body;
    QString category;
    SrgbColor color;
    bool unread = false;
    InboxScope scope = InboxScope::personal();
    ConversationKind kind = ConversationKind::inbox;
    QString conversation;
    QString conversationID;
    QString senderAccountID;
    bool released = true;
    QList<DemoReply> replies;
    std::optional<QString> remoteID;
    std::optional<QString> serverMessageID;
    std::optional<QString> replyTo;
    double sentAt = 0;

    QString idText() const { return uuidString(id); }
    QString displaySender() const { return displayLine(sender); }
    QString displaySubject() const { return displayLine(subject); }
    QString displayCategory() const { return displayLine(category); }
    QString bodyText() const { return body.toString(); }
    QString scopeRaw() const { return scope.rawValue; }
    QString kindRaw() const { return rawValue(kind); }
    QVariantList replyValues() const;
    // Optional texts read as empty text in QML when absent.
    QString remoteIDText() const { return remoteID.value_or(QString()); }
    QString serverMessageIDText() const { return serverMessageID.value_or(QString()); }
    QString replyToText() const { return replyTo.value_or(QString()); }
};

// Whether two messages hold the same values in every field. The inbox keys messages by `id`; this is how
// the list models tell whether a row with the same id now shows something else.
bool sameContent(const Message& a, const Message& b);

// One row under a message in the reader, built on demand by `Inbox::replyRows`.
struct ConversationReply {
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString sender READ displaySender)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QVariant message READ messageValue)
    Q_PROPERTY(bool hasMessage READ hasMessage)
    Q_PROPERTY(QString status MEMBER status)

public:
    QUuid id;
    QString sender;
    QString body;
    std::optional<Message> message; // empty for a pending reply
    QString status;                 // empty for a member row

    QString idText() const { return uuidString(id); }
    QString displaySender() const { return displayLine(sender); }
    QVariant messageValue() const { return message ? QVariant::fromValue(*message) : QVariant(); }
    bool hasMessage() const { return message.has_value(); }
};

bool sameContent(const ConversationReply& a, const ConversationReply& b);

// A reply sent from the reader whose message has not yet been seen in a snapshot.
struct PendingReply {
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString thread MEMBER thread)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString serverID READ serverIDText)
    Q_PROPERTY(bool sending READ sending)
    Q_PROPERTY(QString status MEMBER status)

public:
    QUuid id;
    QString thread; // thread key of the message replied to
    QString body;
    std::optional<QString> serverID; // set once the service has accepted the reply
    QString status;

    QString idText() const { return uuidString(id); }
    QString serverIDText() const { return serverID.value_or(QString()); }
    // A reply without a server id is still on its way.
    bool sending() const { return !serverID.has_value() || serverID->isEmpty(); }
};

// One optimistic read or focus change waiting to be saved at the service.
struct LocalChange {
    QString operation; // readOperation, focusOperation or unfocusOperation
    QUuid localID;
    QString remoteID;

    friend bool operator==(const LocalChange&, const LocalChange&) = default;
};

Q_DECLARE_METATYPE(SrgbColor)
Q_DECLARE_METATYPE(InboxScope)
Q_DECLARE_METATYPE(DemoReply)
Q_DECLARE_METATYPE(Message)
Q_DECLARE_METATYPE(ConversationReply)
Q_DECLARE_METATYPE(PendingReply)
