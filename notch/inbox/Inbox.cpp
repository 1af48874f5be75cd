// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "Inbox.h"

#include "InboxSource.h"

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

namespace {

// Joins the notch's parts into one model: commands and the source write through setters that
// signal changes. A change to what the lists show ends in listTouched, which refreshes the models
// at once or, inside a Batch, when the outermost one ends. Loading, saving and sending are left to
// the source made in the constructor. The QVariant overloads turn a message value or an id into a
// message with resolve and then work on that.
bool hasText(const std::optional<QString>& text) {
    return text.has_value() && !text->isEmpty();
}

QVariantList toVariants(const QList<Message>& messages) {
    QVariantList values;
    values.reserve(messages.size());
    for (const Message& message : messages)
        values.append(QVariant::fromValue(message));
    return values;
}

// The desktop's opener for web addresses. Without it (a bare window manager, a minimal install)
// nothing could open the address, and the caller says so instead of doing nothing.
bool openWithDesktop(const QUrl& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // The address is passed as one argument without a shell, so characters such as & and # need no
    // quoting. The answer tells whether the opener started, not whether a page was shown.
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------

Inbox::Inbox(bool live, QObject* parent)
    : QObject(parent),
      store_(live ? MessageStore::Threads::replyChains : MessageStore::Threads::eachMessage), loading_(live),
      source_(live ? makeLiveSource(*this) : makeDemoSource(*this)) {
    // Runs before the connections below, so signals the parts raise during the start are not
    // forwarded by them; the syncModels call at the end takes in the state the start left behind.
    source_->start();
    connect(&arrivals_, &ArrivalTracker::latestIDChanged, this, &Inbox::latestArrivalIDChanged);
    connect(&arrivals_, &ArrivalTracker::litChanged, this, &Inbox::arrivalChanged);
    connect(&arrivals_, &ArrivalTracker::arrived, this, &Inbox::arrived);
    urlOpener_ = openWithDesktop;
    // These are members as well as children. Members are destroyed before the QObject base, and
    // each then leaves its parent, so the base does not delete them a second time.
    for (QObject* model :
         std::initializer_list<QObject*>{&visibleModel_, &focusedModel_, &scopeModel_, &labelModel_,
                                         &readerRowModel_, &conversationRowModel_})
        model->setParent(this);
    filters_.setParent(this);
    catalogue_.setParent(this);
    view_.setParent(this);
    outbox_.setParent(this);
    // Callers may write to these three parts directly through replies(), filters() and
    // catalogue(); their signals bring such writes into the same batching as the inbox's own
    // setters.
    connect(&outbox_, &ReplyOutbox::rowsChanged, this, &Inbox::listTouched);
    connect(&filters_, &InboxFilters::changed, this, &Inbox::listTouched);
    connect(&catalogue_, &ScopeCatalogue::changed, this, &Inbox::listTouched);
    syncModels();
}

Inbox::~Inbox() {
    // The source's callbacks and threads read the inbox: it goes first.
    source_.reset();
}

bool Inbox::live() const {
    return source_->live();
}

int Inbox::demoIndex() const {
    return source_->demoIndex();
}

MessageContentCache& Inbox::contentCache() {
    return source_->contentCache();
}

// ---- Plain setters ---------------------------------------------------------------------------------

void Inbox::listTouched() {
    // Inside a batch only this mark is left, and the Batch destructor flushes once however often
    // it was set.
    listDirty_ = true;
    if (batchDepth_ == 0)
        flushList();
}

void Inbox::flushList() {
    // Cleared before the work, so that a write made by a handler of the signals below marks the
    // list again instead of having its mark wiped afterwards.
    listDirty_ = false;
    syncModels();
    emit listChanged();
}

void Inbox::messagesWritten() {
    // The size was measured for the old content, so it goes before any handler can ask for it. The
    // two signals below go out at once even inside a batch; only the list part waits.
    cachedReaderSize_.reset();
    emit messagesChanged();
    emit selectedChanged();
    listTouched();
}

void Inbox::readStatesWritten() {
    cachedReaderSize_.reset();
    emit messagesChanged();
    emit selectedChanged();
    listTouched();
}

void Inbox::setMessages(QList<Message> messages) {
    // A snapshot that brings the same messages changes nothing, so it signals nothing either.
    if (store_.replace(std::move(messages)))
        messagesWritten();
}

void Inbox::setSelectedID(std::optional<QUuid> id) {
    if (selectedID_ == id)
        return;
    selectedID_ = id;
    cachedReaderSize_.reset();
    // Each new selection, and also clearing it, starts with the reader untucked. A caller that
    // wants it tucked has to set that after this method, as select does.
    view_.setReaderTucked(false);
    view_.shapeChanged();
    emit selectedIDChanged();
    emit selectedChanged();
    listTouched();
}

void Inbox::setFocus(QList<QUuid> order) {
    // The same order names the same ids: a refresh that confirms it builds no set.
    if (order == focusOrder_)
        return;
    // Built while order is still whole, because the list is moved away below. The set is compared
    // separately: going from [A, B] to [B, A] changes the order but not the ids, so the stored set
    // is kept.
    QSet<QUuid> ids(order.cbegin(), order.cend());
    const bool orderChanged = order != focusOrder_;
    const bool idsChanged = ids != focusedIDs_;
    if (!orderChanged && !idsChanged)
        return;
    if (orderChanged)
        focusOrder_ = std::move(order);
    if (idsChanged)
        focusedIDs_ = std::move(ids);
    emit focusChanged();
    listTouched();
}

void Inbox::setActionError(std::optional<QString> error) {
    if (actionError_ == error)
        return;
    actionError_ = std::move(error);
    emit actionErrorChanged();
}

void Inbox::setLoading(bool loading) {
    if (loading_ == loading)
        return;
    loading_ = loading;
    emit loadingChanged();
}

void Inbox::setConnectionError(std::optional<QString> error) {
    if (connectionError_ == error)
        return;
    connectionError_ = std::move(error);
    emit connectionErrorChanged();
}

void Inbox::setAccountID(std::optional<QString> id) {
    if (accountID_ == id)
        return;
    accountID_ = std::move(id);
    // The reply rows are built with the account id, so they have to be worked out again.
    listTouched();
}

void Inbox::setServiceOrigin(std::optional<QString> origin) {
    // No signal is needed: no property exposes the origin, and openWorkspace reads it at the
    // moment of the call.
    serviceOrigin_ = std::move(origin);
}

// ---- Threads and replies as the reader shows them ---------------------------------------------

QList<ConversationReply> Inbox::replyRows(const Message& message, bool excludingRoot) const {
    QList<Message> shownMembers = members(message);
    // Only the member with this message's own id is left out; the thread key passed on below is
    // still that of the whole thread.
    if (excludingRoot)
        shownMembers.removeIf([&](const Message& member) { return member.id == message.id; });
    return outbox_.rows(shownMembers, threadKey(message), accountID_);
}

bool Inbox::cardIsFocused(const Message& message) const {
    // Saves building the thread for every card when nothing is focused.
    if (focusedIDs_.isEmpty())
        return false;
    const QList<Message> thread = members(message);
    return std::any_of(thread.cbegin(), thread.cend(),
                       [&](const Message& member) { return focusedIDs_.contains(member.id); });
}

Message Inbox::cardFocusTarget(const Message& message) const {
    const QList<Message> thread = members(message);
    // Only released members are listed, so the thread can be empty; the message then stands for
    // itself.
    if (thread.isEmpty())
        return message;
    const Message* best = nullptr;
    qsizetype bestRank = 0;
    for (const Message& member : thread) {
        const qsizetype rank = focusOrder_.indexOf(member.id);
        // The member placed earliest in the focus order wins, and a rank of -1 means not focused.
        // With thread [A, B, C] and focus order [X, C, A] the ranks are 2, -1 and 1, so C is
        // chosen. If none is focused, the last member, the newest, is returned.
        if (rank >= 0 && (!best || rank < bestRank)) {
            best = &member;
            bestRank = rank;
        }
    }
    return best ? *best : thread.last();
}

// ---- Commands --------------------------------------------------------------------------------------

bool Inbox::updateFirstMessage(const QUuid& id, const std::function<bool(Message&)>& change) {
    if (!store_.updateFirst(id, change))
        return false;
    messagesWritten();
    return true;
}

void Inbox::select(const Message& message) {
    const Batch batch(*this);
    // Marked read before it is selected: the reader is then measured once, for the message as it stays.
    source_->markRead(message);
    setSelectedID(message.id);
    // Has to follow setSelectedID, which untucks the reader, and canResizeReader answers false
    // until a message is selected.
    view_.setReaderTucked(canResizeReader() && focusedIDs_.contains(message.id));
    view_.setPinned(true);
    open();
}

void Inbox::switchScope(const InboxScope& scope) {
    const Batch batch(*this);
    filters_.switchScope(scope);
    // The selection is dropped on every switch, even if its message also belongs to the new scope.
    // The batch lets the filter change and this one reach the lists together.
    setSelectedID(std::nullopt);
}

void Inbox::open() {
    view_.setExpanded(true);
    emit opened();
}

void Inbox::close() {
    const Batch batch(*this);
    view_.setFocusHoldsOpen(false);
    view_.setPinned(false);
    // Cleared here because open only expands the notch: the next plain open would otherwise come
    // back to this message.
    setSelectedID(std::nullopt);
    view_.setExpanded(false);
}

bool Inbox::closeFromOutsideClick(int clickCount) {
    // A single click does not close the notch while focus holds it open or a message is selected;
    // a double click closes it in either case. With a message selected, a count of 1 answers false
    // and a count of 2 closes.
    if (clickCount < 2 && (view_.focusHoldsOpen() || selectedID_))
        return false;
    close();
    return true;
}

bool Inbox::openWorkspace(const std::optional<Message>& message) {
    // Without an origin there is no address to try, so this answers false and leaves the action
    // error as it was.
    if (!hasText(serviceOrigin_))
        return false;
    QString address = *serviceOrigin_ + QStringLiteral("/workspace");
    if (message && !message->scope.isPersonal()) {
        const auto encoded = [](const QString& text) {
            return QString::fromLatin1(QUrl::toPercentEncoding(text));
        };
        // Encoding keeps characters such as & or = inside an id from starting another field: team
        // "t 1" with conversation "c/2" gives #team=t%201&conversation=c%2F2. A personal message,
        // or none, keeps the bare workspace address.
        address += QStringLiteral("#team=") + encoded(message->scope.rawValue);
        if (message->kind != ConversationKind::inbox)
            address += QStringLiteral("&conversation=") + encoded(message->conversationID);
        else
            address += QStringLiteral("&view=inbox");
    }
    // The origin comes from the service's output: hand on only a well-formed web address.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return false;
    // An unset opener counts as a failed one. On success only this method's own error text is
    // cleared, so an error set by another command stays visible.
    const bool opened = urlOpener_ && urlOpener_(url);
    if (!opened)
        setActionError(QString(noWebOpenerError));
    else if (actionError_ == noWebOpenerError)
        setActionError(std::nullopt);
    return opened;
}

void Inbox::toggleFocus(const Message& message) {
    const Batch batch(*this);
    // The caller's copy may be out of date, so the stored message decides. An unknown or
    // unreleased message is ignored.
    const std::optional<Message> stored = this->message(message.id);
    if (!stored || !stored->released)
        return;
    const bool focused = focusedIDs_.contains(stored->id);
    // Only adding focus tucks the reader; removing it leaves the size alone. The state is read
    // before the source is called, which is told what it was before the toggle.
    if (!focused && canResizeReader())
        view_.setReaderTucked(true);
    source_->toggleFocus(*stored, focused);
}

void Inbox::projectChanges() {
    // Focus and read states each touch the list; the batch turns both into one refresh.
    const Batch batch(*this);
    ChangeQueue::Projection shown = queue_.projection();
    setFocus(std::move(shown.focus));
    if (store_.applyUnread(shown.unread))
        readStatesWritten();
}

void Inbox::sendReply(const Message& message) {
    source_->sendReply(message);
}

void Inbox::confirmReply(const QUuid& id, const QString& serverID, const QString& status) {
    // However many row changes the outbox signals while confirming, the lists are refreshed once.
    const Batch batch(*this);
    outbox_.confirm(id, serverID, status);
}

void Inbox::refresh() {
    source_->refresh();
}

void Inbox::startSync() {
    source_->startSync();
}

void Inbox::simulate(std::optional<InboxScope> target) {
    source_->simulate(std::move(target));
}

void Inbox::addDemoReply(const QUuid& id, const QString& body) {
    source_->addDemoReply(id, body);
}

void Inbox::setTeamLabel(const QString& label, const QUuid& id) {
    source_->setTeamLabel(label, id);
}

// ---- Geometry and other seams ----------------------------------------------------------------------

void Inbox::setReaderResizeRule(std::function<bool()> rule) {
    readerResizeRule_ = std::move(rule);
    updateReaderResizable();
}

void Inbox::readerResizeRuleChanged() {
    updateReaderResizable();
}

void Inbox::updateReaderResizable() {
    // The property itself is worked out on each read; the stored flag is only the last announced
    // answer, so that the signal goes out when the answer flips.
    const bool now = canResizeReader();
    if (now == canResizeReaderNow_)
        return;
    canResizeReaderNow_ = now;
    emit canResizeReaderChanged();
}

bool Inbox::canResizeReader() const {
    // The order of the checks matters: calling an empty std::function would throw, and the rule is
    // asked last, only when the selected id still leads to a message.
    return selectedID_.has_value() && readerResizeRule_ && selected().has_value() && readerResizeRule_();
}

void Inbox::toggleReaderSize() {
    if (canResizeReader())
        view_.setReaderTucked(!view_.readerTucked());
}

void Inbox::setUrlOpener(UrlOpener opener) {
    urlOpener_ = std::move(opener);
}

void Inbox::setArrivalPeriod(std::chrono::milliseconds period) {
    // Takes effect at the next arrival; a light that is already on keeps the period it was started
    // with.
    arrivals_.setPeriod(period);
}

void Inbox::setSyncRetryDelay(std::chrono::milliseconds delay) {
    source_->setSyncRetryDelay(delay);
}

void Inbox::setToolTimeout(std::chrono::milliseconds timeout) {
    source_->setToolTimeout(timeout);
}

// ---- QML forms -------------------------------------------------------------------------------------

std::optional<Message> Inbox::resolve(const QVariant& value) const {
    if (value.metaType() == QMetaType::fromType<Message>()) {
        const Message given = value.value<Message>();
        // The stored message is preferred because a value held by a view may be older. If the
        // store no longer has it, the given value is used as it is.
        const std::optional<Message> stored = message(given.id);
        return stored ? stored : given;
    }
    // Tested before the text form, since a QUuid also converts to a string and would take the
    // detour through parsing.
    if (value.metaType() == QMetaType::fromType<QUuid>())
        return message(value.value<QUuid>());
    if (value.canConvert<QString>()) {
        const QUuid id = uuidFromString(value.toString());
        // A text that gives no valid id finds nothing, so the commands below do nothing with it
        // and the queries answer with an empty value.
        if (!id.isNull())
            return message(id);
    }
    return std::nullopt;
}

QString Inbox::threadKey(const QVariant& value) const {
    const auto found = resolve(value);
    return found ? threadKey(*found) : QString();
}

QVariantList Inbox::members(const QVariant& value) const {
    const auto found = resolve(value);
    return found ? toVariants(members(*found)) : QVariantList();
}

QVariantList Inbox::replyRows(const QVariant& value, bool excludingRoot) const {
    QVariantList rows;
    if (const auto found = resolve(value)) {
        for (const ConversationReply& row : replyRows(*found, excludingRoot))
            rows.append(QVariant::fromValue(row));
    }
    return rows;
}

bool Inbox::cardIsFocused(const QVariant& value) const {
    const auto found = resolve(value);
    return found && cardIsFocused(*found);
}

QVariant Inbox::cardFocusTarget(const QVariant& value) const {
    const auto found = resolve(value);
    return found ? QVariant::fromValue(cardFocusTarget(*found)) : QVariant();
}

bool Inbox::isFocused(const QVariant& value) const {
    const auto found = resolve(value);
    return found && focusedIDs_.contains(found->id);
}

QVariant Inbox::message(const QVariant& id) const {
    // An id the store does not know gives an invalid variant, while a Message value it does not
    // know comes back unchanged.
    const auto found = resolve(id);
    return found ? QVariant::fromValue(*found) : QVariant();
}

int Inbox::unreadCountIn(const QString& scope) const {
    return unreadCount(InboxScope(scope));
}

void Inbox::select(const QVariant& value) {
    if (const auto found = resolve(value))
        select(*found);
}

void Inbox::switchScope(const QString& scope) {
    switchScope(InboxScope(scope));
}

bool Inbox::openWorkspace(const QVariant& value) {
    // No argument or null means the workspace itself. A value that resolves to no message ends
    // there too, because resolve then answers with an empty optional.
    if (!value.isValid() || value.isNull())
        return openWorkspace(std::optional<Message>());
    return openWorkspace(resolve(value));
}

void Inbox::toggleFocus(const QVariant& value) {
    if (const auto found = resolve(value))
        toggleFocus(*found);
}

void Inbox::sendReply(const QVariant& value) {
    if (const auto found = resolve(value))
        sendReply(*found);
}

void Inbox::simulate(const QString& scope) {
    // An empty text means that no target scope is given, not a scope with an empty name.
    simulate(scope.isEmpty() ? std::nullopt : std::optional<InboxScope>(InboxScope(scope)));
}

void Inbox::addDemoReply(const QVariant& value, const QString& body) {
    if (const auto found = resolve(value))
        addDemoReply(found->id, body);
}

void Inbox::setTeamLabel(const QString& label, const QVariant& value) {
    if (const auto found = resolve(value))
        setTeamLabel(label, found->id);
}

// ---- Text forms behind the QML properties ----------------------------------------------------------

QVariantList Inbox::messageValues() const {
    // Each read copies the whole list into variants, so the cost grows with the number of
    // messages.
    return toVariants(store_.messages());
}

QString Inbox::selectedIDText() const {
    return selectedID_ ? uuidString(*selectedID_) : QString();
}

void Inbox::setSelectedIDText(const QString& id) {
    // Empty text clears the selection, whereas text that is not a valid id leaves the current one
    // in place.
    if (id.isEmpty()) {
        setSelectedID(std::nullopt);
        return;
    }
    const QUuid parsed = uuidFromString(id);
    if (!parsed.isNull())
        setSelectedID(parsed);
}

QStringList Inbox::focusOrderTexts() const {
    QStringList ids;
    for (const QUuid& id : focusOrder_)
        ids.append(uuidString(id));
    return ids;
}

QVariant Inbox::selectedValue() const {
    const auto message = selected();
    return message ? QVariant::fromValue(*message) : QVariant();
}

QStringList Inbox::conversationKindTexts() const {
    QStringList kinds;
    for (const ConversationKind kind : allConversationKinds())
        kinds.append(rawValue(kind));
    return kinds;
}
