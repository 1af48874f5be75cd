// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The one observable model of the notch. Every view reads it; every write of an observable value emits
// its NOTIFY signal only when the value really changes. All state lives on the main thread.
//
// It is the one object QML needs, over parts with one concern each, which QML reads as the inbox's
// constant properties: the messages and their thread index (`MessageStore`), the read/focus change queue
// (`ChangeQueue`), the reply outbox (`ReplyOutbox`, `replies`), arrivals (`ArrivalTracker`), what narrows
// the list (`InboxFilters`, `filters`), the scopes with their names and label colours (`ScopeCatalogue`,
// `catalogue`), how the notch is shown (`NotchViewState`, `view`), and one source, the demo data or the
// live link. It keeps the selection and the rules that join the parts.
//
// From QML: records come as gadgets (`msg.sender`, `msg.color.hex`), ids as upper-case UUID texts,
// enumerations as their texts (each part says which). Commands that take a message accept the message
// value or its id text. The lists the views show (`visible`, `focusedMessages`, `sortedScopes`, `labels`,
// `readerRows`, `conversationRows`) are list models that signal only the rows that changed, so a view
// keeps its place through live updates. Changes made by one command reach the models and the counts
// once, when the command ends.

#include "InboxListModels.h"
#include "InboxRecords.h"
#include "MessageListModel.h"
#include "ArrivalTracker.h"
#include "ChangeQueue.h"
#include "InboxFilters.h"
#include "MessageStore.h"
#include "NotchViewState.h"
#include "ReplyOutbox.h"
#include "ScopeCatalogue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct LiveSnapshot;
struct PreparedSnapshot;
class MessageContentCache;
// Where messages come from and changes go: the demo data or the live link (InboxSource.h).
class InboxSource;
// What the lists were last derived from (InboxListCache.h, InboxLists.cpp).
struct InboxListCache;
struct InboxListCacheDeleter {
    void operator()(InboxListCache* cache) const;
};

// What a saved local change produced: the bytes the service command printed, or why it failed.
struct InboxCommandOutcome {
    std::optional<QByteArray> bytes;
    QString failure; // the error's description when `bytes` is empty
};

class Inbox : public QObject {
    Q_OBJECT

    // ---- Navigation and list state ----
    Q_PROPERTY(bool live READ live CONSTANT)
    Q_PROPERTY(QVariantList messages READ messageValues NOTIFY messagesChanged)
    // How the notch is shown: open, held, tucked, the next motion, the screen's notch.
    Q_PROPERTY(NotchViewState* view READ viewObject CONSTANT)
    Q_PROPERTY(QString selectedID READ selectedIDText WRITE setSelectedIDText NOTIFY selectedIDChanged)
    // The filter, scope, search, label and kind; the scope is written through switchScope.
    Q_PROPERTY(InboxFilters* filters READ filtersObject CONSTANT)
    Q_PROPERTY(QStringList focusOrder READ focusOrderTexts NOTIFY focusChanged)
    // The scopes with their names and label colours.
    Q_PROPERTY(ScopeCatalogue* catalogue READ catalogueObject CONSTANT)

    // ---- Read/focus queue, replies, refresh and arrivals ----
    Q_PROPERTY(QString actionError READ actionErrorText NOTIFY actionErrorChanged)
    // Drafts, replies being sent and the reply status.
    Q_PROPERTY(ReplyOutbox* replies READ repliesObject CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString connectionError READ connectionErrorText NOTIFY connectionErrorChanged)
    Q_PROPERTY(QString latestArrivalID READ latestArrivalIDText NOTIFY latestArrivalIDChanged)
    Q_PROPERTY(bool arrival READ arrival NOTIFY arrivalChanged)
    Q_PROPERTY(int demoIndex READ demoIndex NOTIFY demoIndexChanged)

    // ---- Derived values (recomputed on every read) ----
    Q_PROPERTY(MessageListModel* visible READ visibleModel CONSTANT)
    Q_PROPERTY(MessageListModel* focusedMessages READ focusedModel CONSTANT)
    Q_PROPERTY(ScopeListModel* sortedScopes READ scopeModel CONSTANT)
    Q_PROPERTY(LabelListModel* labels READ labelModel CONSTANT)
    // Rows under the selected message: without it (the reader) and with it (a direct conversation).
    Q_PROPERTY(ReplyRowModel* readerRows READ readerRowModel CONSTANT)
    Q_PROPERTY(ReplyRowModel* conversationRows READ conversationRowModel CONSTANT)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY countsChanged)
    Q_PROPERTY(int totalUnreadCount READ totalUnreadCount NOTIFY countsChanged)
    Q_PROPERTY(int directUnreadCount READ directUnreadCount NOTIFY countsChanged)
    Q_PROPERTY(int reviewCount READ reviewCount NOTIFY countsChanged)
    // Focused messages of the current scope (the "Focused" tab's count).
    Q_PROPERTY(int focusedCount READ focusedCount NOTIFY countsChanged)
    Q_PROPERTY(QString scopeName READ scopeName NOTIFY countsChanged)
    Q_PROPERTY(QVariant selected READ selectedValue NOTIFY selectedChanged) // null when none
    Q_PROPERTY(QString selectedThreadKey READ selectedThreadKey NOTIFY selectedThreadKeyChanged)
    Q_PROPERTY(bool canResizeReader READ canResizeReader NOTIFY canResizeReaderChanged)

    // Shared constant texts, for views.
    Q_PROPERTY(QString personalScope READ personalScopeText CONSTANT)
    Q_PROPERTY(QString everyLabel READ everyLabelText CONSTANT)
    Q_PROPERTY(QString ownSender READ ownSenderText CONSTANT)
    Q_PROPERTY(QStringList conversationKinds READ conversationKindTexts CONSTANT)

public:
    // How long `arrival` stays on after an arrival.
    static constexpr std::chrono::milliseconds defaultArrivalPeriod = ArrivalTracker::defaultPeriod;

    // `actionError` when the workspace address was good but no program took it.
    static inline const QString noWebOpenerError =
        QStringLiteral("Can’t open Tavrin: no program to open web addresses was found (xdg-open).");

    // Opens an address in the default browser; answers whether it was handed on.
    using UrlOpener = std::function<bool(const QUrl&)>;
    // Saves one local change instead of the service command (tests); must call `done` exactly once, on
    // the main thread.
    using SaveLocalChange = std::function<void(const QString& operation, const QString& remoteID,
                                               std::function<void(InboxCommandOutcome)> done)>;

    explicit Inbox(bool live, QObject* parent = nullptr);
    ~Inbox() override;

    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;

    // ---- Demo data (InboxDemo.cpp) ----
    // The three personal samples; built once per process, so their ids stay the same.
    static const QList<Message>& personalSamples();
    // The personal samples followed by five team messages; the team messages get fresh ids on every call.
    static QList<Message> samples();
    // The two samples `simulate` takes in turn; built once per process.
    static const QList<Message>& arrivals();
    // The interactive visualization message; built once per process.
    static const Message& visualizationSample();
    // The self-contained page attached to `visualizationSample`.
    static QByteArray teamPulsePage();

    // ---- Observable state ----
    bool live() const;

    QList<Message> messages() const { return store_.messages(); }
    // The messages with their thread index.
    const MessageStore& store() const { return store_; }
    // Every write empties the reader-size cache and the thread caches.
    void setMessages(QList<Message> messages);

    // How the notch is shown.
    NotchViewState& view() { return view_; }
    const NotchViewState& view() const { return view_; }

    // The selection stays here, with the messages: it clears when its message leaves, and opening a
    // message marks it read.
    std::optional<QUuid> selectedID() const { return selectedID_; }
    void setSelectedID(std::optional<QUuid> id);
    // What narrows the list; its writes reach the lists and counts like every other change.
    InboxFilters& filters() { return filters_; }
    const InboxFilters& filters() const { return filters_; }
    const QSet<QUuid>& focusedIDs() const { return focusedIDs_; }
    const QList<QUuid>& focusOrder() const { return focusOrder_; }
    // The scopes, their names and label colours; its writes reach the lists like every other change.
    ScopeCatalogue& catalogue() { return catalogue_; }
    const ScopeCatalogue& catalogue() const { return catalogue_; }

    // ---- Read/focus queue, replies, refresh ----
    const std::optional<QString>& actionError() const { return actionError_; }
    void setActionError(std::optional<QString> error);
    // Drafts, pending replies, reply identities and the reply status; its writes reach the reply rows.
    ReplyOutbox& replies() { return outbox_; }
    const ReplyOutbox& replies() const { return outbox_; }
    bool loading() const { return loading_; }
    void setLoading(bool loading);
    const std::optional<QString>& connectionError() const { return connectionError_; }
    void setConnectionError(std::optional<QString> error);
    // Account id and origin of the last applied snapshot's account.
    const std::optional<QString>& accountID() const { return accountID_; }
    void setAccountID(std::optional<QString> id);
    const std::optional<QString>& serviceOrigin() const { return serviceOrigin_; }
    void setServiceOrigin(std::optional<QString> origin);
    std::optional<QUuid> latestArrivalID() const { return arrivals_.latestID(); }
    bool arrival() const { return arrivals_.lit(); }
    int demoIndex() const;

    // Queued local changes, oldest first; only the first is ever being saved.
    const QList<LocalChange>& changes() const { return queue_.changes(); }
    int revision() const { return queue_.revision(); }
    bool drainingChanges() const { return queue_.draining(); }
    const QList<QUuid>& confirmedFocus() const { return queue_.confirmedFocus(); }
    const QHash<QUuid, bool>& confirmedUnread() const { return queue_.confirmedUnread(); }

    // Used instead of the service command to save a change when installed; unset in the application.
    SaveLocalChange saveLocalChange;

    // ---- Derived values ----
    MessageListModel* visibleModel() { return &visibleModel_; }
    MessageListModel* focusedModel() { return &focusedModel_; }
    ScopeListModel* scopeModel() { return &scopeModel_; }
    LabelListModel* labelModel() { return &labelModel_; }
    ReplyRowModel* readerRowModel() { return &readerRowModel_; }
    ReplyRowModel* conversationRowModel() { return &conversationRowModel_; }
    int focusedCount() const;
    QString selectedThreadKey() const { return selectedThreadKey_; }

    QList<Message> scopedMessages() const;
    QList<Message> visible() const;
    int unreadCount() const;
    int totalUnreadCount() const;
    int directUnreadCount() const;
    int reviewCount() const;
    int unreadCount(const InboxScope& scope) const;
    QList<InboxScope> sortedScopes() const;
    QString scopeName() const;
    QStringList labels() const;
    std::optional<Message> selected() const;
    QList<Message> focusedMessages() const;

    QString threadKey(const Message& message) const { return store_.threadKey(message); }
    // Released members of the message's thread, oldest first (ties by id text). Cached per thread key
    // until `messages` is written.
    QList<Message> members(const Message& message) const { return store_.members(message); }
    QList<ConversationReply> replyRows(const Message& message, bool excludingRoot) const;
    bool cardIsFocused(const Message& message) const;
    Message cardFocusTarget(const Message& message) const;

    // The first message with that id, if any.
    std::optional<Message> message(const QUuid& id) const { return store_.message(id); }

    // ---- Commands ----
    void select(const Message& message);
    void switchScope(const InboxScope& scope);
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE bool closeFromOutsideClick(int clickCount);
    // Opens the service's web workspace, optionally at a message's conversation. Only http and https
    // addresses are handed to the opener; answers whether one was. When the opener fails (no program
    // opens web addresses here), `actionError` says so until an address opens.
    bool openWorkspace(const std::optional<Message>& message);
    void toggleFocus(const Message& message);
    // Asynchronous: the send finishes on the main thread later.
    void sendReply(const Message& message);
    void confirmReply(const QUuid& id, const QString& serverID, const QString& status);
    // Asynchronous: fetch and apply one snapshot. Does nothing in demo mode.
    Q_INVOKABLE void refresh();
    // Starts the sync loop once. Does nothing in demo mode.
    Q_INVOKABLE void startSync();
    // Applies a decoded snapshot (live link). Does nothing in demo mode.
    void apply(const LiveSnapshot& snapshot);
    // Parsed message content shared with the views; emptied when the account changes or a refresh fails.
    MessageContentCache& contentCache();

    // Demo-only commands; they do nothing in live mode.
    void simulate(std::optional<InboxScope> target = std::nullopt);
    void addDemoReply(const QUuid& id, const QString& body);
    void setTeamLabel(const QString& label, const QUuid& id);

    // ---- Geometry seams ----
    // The geometry code installs the rule; until then the reader is never resizable. It calls
    // `readerResizeRuleChanged` whenever what the rule answers may have changed.
    void setReaderResizeRule(std::function<bool()> rule);
    void readerResizeRuleChanged();
    bool canResizeReader() const;
    Q_INVOKABLE void toggleReaderSize();
    // The last reader measurement; emptied when `messages` is written and when the selection changes.
    const std::optional<QSizeF>& cachedReaderSize() const { return cachedReaderSize_; }
    void setCachedReaderSize(std::optional<QSizeF> size) { cachedReaderSize_ = size; }

    // ---- Seams ----
    void setUrlOpener(UrlOpener opener);
    void setArrivalPeriod(std::chrono::milliseconds period);
    std::chrono::milliseconds arrivalPeriod() const { return arrivals_.period(); }
    // The sync loop waits this long after a failed sync stream before it subscribes again.
    static constexpr std::chrono::milliseconds defaultSyncRetryDelay{30'000};
    void setSyncRetryDelay(std::chrono::milliseconds delay);
    // A tool run longer than this is terminated (the tool contract's 60 seconds unless changed).
    void setToolTimeout(std::chrono::milliseconds timeout);

    // ---- QML forms (a message argument is a Message value or its id text) ----
    Q_INVOKABLE QString threadKey(const QVariant& message) const;
    Q_INVOKABLE QVariantList members(const QVariant& message) const;
    Q_INVOKABLE QVariantList replyRows(const QVariant& message, bool excludingRoot) const;
    Q_INVOKABLE bool cardIsFocused(const QVariant& message) const;
    Q_INVOKABLE QVariant cardFocusTarget(const QVariant& message) const;
    Q_INVOKABLE bool isFocused(const QVariant& message) const;
    Q_INVOKABLE QVariant message(const QVariant& id) const;
    Q_INVOKABLE int unreadCountIn(const QString& scope) const;
    Q_INVOKABLE void select(const QVariant& message);
    Q_INVOKABLE void switchScope(const QString& scope);
    Q_INVOKABLE bool openWorkspace(const QVariant& message = QVariant());
    Q_INVOKABLE void toggleFocus(const QVariant& message);
    Q_INVOKABLE void sendReply(const QVariant& message);
    Q_INVOKABLE void simulate(const QString& scope);
    Q_INVOKABLE void addDemoReply(const QVariant& message, const QString& body);
    Q_INVOKABLE void setTeamLabel(const QString& label, const QVariant& message);

    // Text forms behind the QML properties.
    QVariantList messageValues() const;
    QString selectedIDText() const;
    void setSelectedIDText(const QString& id);
    NotchViewState* viewObject() { return &view_; }
    ReplyOutbox* repliesObject() { return &outbox_; }
    InboxFilters* filtersObject() { return &filters_; }
    QStringList focusOrderTexts() const;
    ScopeCatalogue* catalogueObject() { return &catalogue_; }
    QString actionErrorText() const { return actionError_.value_or(QString()); }
    QString connectionErrorText() const { return connectionError_.value_or(QString()); }
    QString latestArrivalIDText() const {
        return arrivals_.latestID() ? uuidString(*arrivals_.latestID()) : QString();
    }
    QVariant selectedValue() const;
    QString personalScopeText() const { return QString(personalScopeRaw); }
    QString everyLabelText() const { return QString(::everyLabel); }
    QString ownSenderText() const { return QString(ownSender); }
    QStringList conversationKindTexts() const;

signals:
    void messagesChanged();
    void selectedIDChanged();
    void focusChanged();
    void actionErrorChanged();
    void loadingChanged();
    void connectionErrorChanged();
    void latestArrivalIDChanged();
    void arrivalChanged();
    void demoIndexChanged();
    // Every `open`, also of an open notch (the shell gives the panel the keyboard).
    void opened();
    // A message arrived; `latestArrivalID` names it and `arrival` is on.
    void arrived();
    // A refresh has ended: applied, failed or dropped as out of date.
    void refreshFinished();
    // An input of the list, the counts, the labels or the scope order changed; the models and the counts
    // are up to date when it is emitted.
    void listChanged();
    // One of the counts or `scopeName` changed.
    void countsChanged();
    void selectedThreadKeyChanged();
    void canResizeReaderChanged();
    // `selected` may have changed (selection or messages).
    void selectedChanged();

private:
    // Holds back the models and `listChanged` until the outermost command ends, so that one command
    // (a snapshot, a scope switch) reaches the views once.
    class Batch {
    public:
        explicit Batch(Inbox& inbox) : inbox_(inbox) { ++inbox_.batchDepth_; }
        ~Batch() {
            if (--inbox_.batchDepth_ == 0 && inbox_.listDirty_)
                inbox_.flushList();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Inbox& inbox_;
    };
    struct Summary {
        int unread = 0;
        int total = 0;
        int direct = 0;
        int review = 0;
        int focused = 0;
        QString scopeName;
        friend bool operator==(const Summary&, const Summary&) = default;
    };

    // Something the lists, counts or reply rows read changed.
    void listTouched();
    void flushList();
    void syncModels();
    // Positions in `messages` of the visible rows, in list order.
    std::vector<qsizetype> visiblePositions() const;
    void visiblePositions(std::vector<qsizetype>& rows) const;
    // Positions of the current scope's messages, in list order.
    const std::vector<qsizetype>& scopePositions() const;
    // Positions of the focused messages, in focus order.
    const std::vector<qsizetype>& focusedPositions() const;
    // Per position, the place of the message's id in the focus order (its first), or -1; empty when
    // nothing is focused.
    const std::vector<qint32>& focusRanks() const;
    // Positions of the current scope's messages that the search finds, in list order.
    const std::vector<qsizetype>& searchHits() const;
    void updateReaderResizable();

    std::optional<Message> resolve(const QVariant& messageOrID) const;
    void messagesWritten();
    // Only read states changed: positions, thread keys and members stay valid.
    void readStatesWritten();
    void setFocus(QList<QUuid> order);
    // Rebuilds the on-screen read and focus state: confirmed state plus every queued change.
    void projectChanges();
    bool updateFirstMessage(const QUuid& id, const std::function<bool(Message&)>& change);

    // `apply` with the messages already converted (on the snapshot connection's thread). InboxLive.cpp.
    // `converted` may come with its index built already (the live link prepares it on the snapshot
    // connection's thread). Afterwards it holds what the inbox let go of, to be released off the main
    // thread.
    // `prepared`, when given, holds what was worked out from the snapshot on that thread too (InboxLive.cpp)
    // and afterwards what the inbox let go of.
    void applyConverted(const LiveSnapshot& snapshot, MessageStore& converted, PreparedSnapshot* prepared = nullptr);

    // The two sources write the inbox's state through its own setters.
    friend class DemoSource;
    friend class LiveSource;

    MessageStore store_;
    NotchViewState view_;
    std::optional<QUuid> selectedID_;
    InboxFilters filters_;
    QSet<QUuid> focusedIDs_;
    QList<QUuid> focusOrder_;
    ScopeCatalogue catalogue_;

    // Read/focus queue.
    ChangeQueue queue_;
    std::optional<QString> actionError_;

    // Replies.
    ReplyOutbox outbox_;

    // Refresh and arrivals.
    bool loading_;
    std::optional<QString> connectionError_;
    std::optional<QString> accountID_;
    std::optional<QString> serviceOrigin_;
    ArrivalTracker arrivals_;

    std::optional<QSizeF> cachedReaderSize_;
    std::function<bool()> readerResizeRule_;
    UrlOpener urlOpener_;

    int batchDepth_ = 0;
    bool listDirty_ = false;
    // Made on first use.
    mutable std::unique_ptr<InboxListCache, InboxListCacheDeleter> lists_;
    InboxListCache& lists() const;
    MessageListModel visibleModel_;
    MessageListModel focusedModel_;
    ScopeListModel scopeModel_;
    LabelListModel labelModel_;
    ReplyRowModel readerRowModel_;
    ReplyRowModel conversationRowModel_;
    Summary summary_;
    QString selectedThreadKey_;
    bool canResizeReaderNow_ = false;
    // Last, so that it goes first: its callbacks and threads read the state above.
    std::unique_ptr<InboxSource> source_;
};
