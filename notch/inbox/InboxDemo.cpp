// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The built-in demo inbox: nothing here is fetched, saved or sent.

#include "Inbox.h"
#include "InboxSource.h"

#include <cstddef>

// Builds a fixed set of made-up messages in memory and runs the inbox from them through
// DemoSource, an InboxSource whose live() returns false. DemoFields carries a message's text and
// flags into makeMessage(), which adds a fresh id, and the sample lists are built from those
// calls. start() loads Inbox::samples() into the store, after which reads, focus changes, replies,
// labels and simulated arrivals act on the inbox passed to makeDemoSource(). Edits made straight
// on the store are followed by messagesWritten(), while simulate() hands a whole new list to
// setMessages(). The templates returned by reference are function-local statics shared for the
// life of the program, so callers copy from them.
extern const unsigned char teamPulseHtml[];
// The size travels separately because the array is declared here without a bound, so sizeof cannot
// be applied to it.
extern const std::size_t teamPulseHtmlSize;

namespace {

constexpr SrgbColor lavender{0.68, 0.75, 1.0};
constexpr SrgbColor peach{1.0, 0.74, 0.52};
constexpr SrgbColor mint{0.57, 0.85, 0.7};
constexpr SrgbColor lilac{0.84, 0.68, 1.0};

// An aggregate filled by position at the call sites below. Most fields are plain QStrings, so
// reordering them, or swapping two arguments, still compiles and puts text in the wrong place. A
// new field is safest at the end, where its default covers the existing initializers.
struct DemoFields {
    QString sender;
    QString initials;
    QString subject;
    QString body;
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
};

// Takes the fields by value so that the strings of a temporary can be moved into the message. The
// id is drawn on each call, so two calls with equal fields give two distinct messages. A field
// added to DemoFields has no effect until it is also copied here.
Message makeMessage(DemoFields fields) {
    Message message;
    message.id = QUuid::createUuid();
    message.sender = std::move(fields.sender);
    message.initials = std::move(fields.initials);
    message.subject = std::move(fields.subject);
    message.body = std::move(fields.body);
    message.category = std::move(fields.category);
    message.color = fields.color;
    message.unread = fields.unread;
    message.scope = std::move(fields.scope);
    message.kind = fields.kind;
    message.conversation = std::move(fields.conversation);
    message.conversationID = std::move(fields.conversationID);
    message.senderAccountID = std::move(fields.senderAccountID);
    message.released = fields.released;
    message.replies = std::move(fields.replies);
    return message;
}

// A personal message in the demo's one personal conversation.
DemoFields personalMessage(QString sender, QString initials, QString subject, QString body, QString category,
                           SrgbColor color, bool unread) {
    // Each message built here gets the same conversation and sender ids. samples() overwrites both
    // for the messages it copies from personalSamples(), and simulate() sets its own.
    return DemoFields{std::move(sender),
                      std::move(initials),
                      std::move(subject),
                      std::move(body),
                      std::move(category),
                      color,
                      unread,
                      InboxScope::personal(),
                      ConversationKind::inbox,
                      QStringLiteral("Personal message"),
                      QStringLiteral("demo-personal-conversation"),
                      QStringLiteral("demo-sender"),
                      true,
                      {}};
}

// Every reply gets its own new id, so repeating the same text yields separate replies.
DemoReply demoReply(QString sender, QString body) {
    return DemoReply{QUuid::createUuid(), std::move(sender), std::move(body)};
}

// A global with run-time construction. personalSamples() copies it into a cached list on its first
// call, so that call has to come after this file's globals are constructed.
const QString launchNote = QStringLiteral(
    "Hi! I spent some time with the launch walkthrough this week, and I wanted to share a little direction "
    "before we lock the landing page.\n\n"
    "Overall it is in a really good place. The story is clear, the pacing feels calm, and the first screen "
    "already explains what the product does without asking for much attention.\n\n"
    "A few things I would love us to try before launch:\n\n"
    "• Lead with the inbox itself, so people see their own messages before any settings.\n"
    "• Keep the walkthrough to three short steps, and let people skip it at any point.\n"
    "• Show one focused message on the landing page so the agent context feels concrete.\n"
    "• Move pricing lower and give the team story a little more room.\n\n"
    "On the landing page, the hero copy could be shorter. One sentence about what it does and one about why "
    "it matters is plenty; the rest can live further down.\n\n"
    "I also think the screenshots should use the dark theme, since that is how most of us actually use it, "
    "and it makes the notch feel at home on the page.\n\n"
    "None of this is urgent, and I am happy to pair on any of it this week. "
    "Would love your take when you have a moment.");

} // namespace

// Built once, on the first call, so these messages keep the same ids for the whole run. Their
// order matters too, because samples() derives account ids from the positions.
const QList<Message>& Inbox::personalSamples() {
    static const QList<Message> samples = {
        makeMessage(personalMessage(QStringLiteral("Irene Vale"), QStringLiteral("IV"),
                                    QStringLiteral("A little direction for the launch"), launchNote,
                                    QStringLiteral("Feedback & ideas"), lavender, true)),
        makeMessage(personalMessage(
            QStringLiteral("Tomas Reed"), QStringLiteral("TR"), QStringLiteral("Coffee next week?"),
            QStringLiteral("I'll be in town on Tuesday and Wednesday. It would be great to catch up and hear "
                           "what you're building.\n\nHow does Wednesday morning sound?"),
            QStringLiteral("Needs response"), peach, true)),
        makeMessage(personalMessage(
            QStringLiteral("Priya Nand"), QStringLiteral("PN"),
            QStringLiteral("The new build is ready to try"),
            QStringLiteral(
                "The latest prototype is ready. We tightened the spacing and simplified the first-run "
                "experience.\n\nEverything is in a good place for a fresh pair of eyes."),
            QStringLiteral("Updates & context"), mint, false)),
    };
    return samples;
}

// Returns a new list on each call. The messages copied from personalSamples() keep their ids
// between calls, while those appended below get new ones, so ids from two calls cannot be matched
// across the whole list.
QList<Message> Inbox::samples() {
    QList<Message> result = personalSamples();
    // Gives each personal message its own sender and conversation in place of the shared ones;
    // index 1 becomes "demo-person-1" and "demo-personal-1". The list is a copy, so the static
    // original stays as it was. The team messages below reuse "demo-person-0" to "demo-person-2"
    // for the same senders, so reordering personalSamples() would break that link.
    for (qsizetype i = 0; i < result.size(); ++i) {
        result[i].senderAccountID = QStringLiteral("demo-person-") + QString::number(i);
        result[i].conversationID = QStringLiteral("demo-personal-") + QString::number(i);
    }
    const InboxScope team = InboxScope::demoTeam();

    // A personal message with released set to false, the state its body text describes as waiting
    // for review.
    result.append(makeMessage(DemoFields{
        QStringLiteral("Lena Marsh"),
        QStringLiteral("LM"),
        QStringLiteral("An introduction from the design community"),
        QStringLiteral("I'd like to introduce you to a small team working on shared research tools.\n\nThis "
                       "fictional message is waiting for owner review. It is not available to the agent."),
        QStringLiteral("Introductions & opportunities"),
        systemPink,
        false,
        InboxScope::personal(),
        ConversationKind::inbox,
        QStringLiteral("Personal message"),
        QStringLiteral("demo-personal-review"),
        QStringLiteral("demo-lena"),
        false,
        {}}));
    result.append(makeMessage(DemoFields{
        QStringLiteral("Irene Vale"),
        QStringLiteral("IV"),
        QStringLiteral("Launch checklist — ready for review"),
        QStringLiteral(
            "The updated checklist is in the shared inbox. Could everyone review their section before "
            "Thursday?\n\nDesign is ready; we still need a final pass on onboarding and the release "
            "notes."),
        QStringLiteral("Launch"),
        lavender,
        true,
        team,
        ConversationKind::inbox,
        QStringLiteral("Shared inbox"),
        QStringLiteral("demo-launch-checklist"),
        QStringLiteral("demo-person-0"),
        true,
        {demoReply(QStringLiteral("Priya Nand"),
                   QStringLiteral("Onboarding is checked. The first-run copy is ready.")),
         demoReply(QString(ownSender),
                   QStringLiteral("I'll take the release notes and share a draft here."))}}));
    result.append(makeMessage(DemoFields{
        QStringLiteral("Priya Nand"),
        QStringLiteral("PN"),
        QStringLiteral("A quieter first-run experience"),
        QStringLiteral(
            "Let's keep the first screen focused on the inbox. We can introduce labels after the first "
            "message arrives."),
        QStringLiteral("Design"),
        mint,
        true,
        team,
        ConversationKind::thread,
        QStringLiteral("Onboarding"),
        QStringLiteral("demo-thread-onboarding"),
        QStringLiteral("demo-person-2"),
        true,
        {demoReply(QStringLiteral("Irene Vale"),
                   QStringLiteral("Agreed. I'll update the empty state to match."))}}));
    // Among the samples, this is the one message that addDemoReply() accepts: team scope, direct
    // kind and released. Changing any of the three leaves the demo with nowhere to reply.
    result.append(makeMessage(DemoFields{
        QStringLiteral("Tomas Reed"),
        QStringLiteral("TR"),
        QStringLiteral("Can you review the release notes?"),
        QStringLiteral(
            "I have a draft ready. Could you check the section on personal and team inboxes?\n\nThis "
            "direct conversation is only between us within Launch crew."),
        QStringLiteral("Release"),
        systemOrange,
        false,
        team,
        ConversationKind::direct,
        QStringLiteral("Tomas Reed"),
        QStringLiteral("demo-direct-tomas"),
        QStringLiteral("demo-person-1"),
        true,
        {}}));
    // The team counterpart of the unreleased personal message. Its category still counts in
    // setTeamLabel(), which does not look at released.
    result.append(makeMessage(DemoFields{
        QStringLiteral("Owen Hart"),
        QStringLiteral("OH"),
        QStringLiteral("Partner feedback on the launch"),
        QStringLiteral(
            "Here is the partner feedback for the launch discussion.\n\nThis fictional team message "
            "awaits your approval before your agent can read it."),
        QStringLiteral("Feedback"),
        systemPurple,
        false,
        team,
        ConversationKind::inbox,
        QStringLiteral("Shared inbox"),
        QStringLiteral("demo-team-review"),
        QStringLiteral("demo-owen"),
        false,
        {}}));
    return result;
}

// Templates for simulate(), which alternates between them with demoIndex_ % 2, so adding a third
// entry also means changing that divisor. Only the sender, initials, subject, color, body and
// category are taken from them; ids and conversation are set anew for each arrival.
const QList<Message>& Inbox::arrivals() {
    static const QList<Message> arrivals = {
        makeMessage(personalMessage(
            QStringLiteral("Owen Hart"), QStringLiteral("OH"), QStringLiteral("Thought you’d like this"),
            QStringLiteral(
                "A small idea for the next iteration: make the most useful thing also the easiest thing "
                "to reach.\n\nThis is a simulated message. Nothing was sent or received."),
            QStringLiteral("Feedback & ideas"), lilac, true)),
        makeMessage(personalMessage(
            QStringLiteral("Irene Vale"), QStringLiteral("IV"), QStringLiteral("One more thing…"),
            QStringLiteral(
                "The prototype is feeling good. Let's try it with a few real conversations once the "
                "connection is ready.\n\nThis is a simulated message."),
            QStringLiteral("Updates & context"), lavender, true)),
    };
    return arrivals;
}

// Wraps the embedded array without copying it, which works because the array has static storage
// and outlives any QByteArray made here. Read it by size, as nothing here promises a terminating
// zero.
QByteArray Inbox::teamPulsePage() {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(teamPulseHtml),
                                   qsizetype(teamPulseHtmlSize));
}

const Message& Inbox::visualizationSample() {
    // The lambda runs once, on the first call, so the page is encoded a single time and the
    // message keeps one id. Base64 turns 3 bytes into 4 characters, so the body is about a third
    // larger than the page.
    static const Message sample = [] {
        // The attachment block: a fenced "tavrin-files-v1" block holding a one-element JSON list. Base64 has
        // no character that needs escaping in a JSON string.
        const QString files =
            QStringLiteral("[{\"name\":\"team-pulse.html\",\"type\":\"text/html\",\"data\":\"") +
            QString::fromLatin1(teamPulsePage().toBase64()) + QStringLiteral("\"}]");
        // The line breaks put the opening and closing fences on lines of their own. Base64 has no
        // backtick, so the encoded page cannot close the block early.
        const QString body = QStringLiteral("Explore a fictional team: Overview, Inbox, and Insights.") +
                             QStringLiteral("\n\n```tavrin-files-v1\n") + files + QStringLiteral("\n```");
        return makeMessage(personalMessage(QStringLiteral("Demo agent"), QStringLiteral("DA"),
                                           QStringLiteral("Team pulse · interactive demo"), body,
                                           QStringLiteral("Updates & context"), systemPink, true));
    }();
    return sample;
}

// ---- The demo source --------------------------------------------------------------------------------

// Reads, focus and replies stay on this machine; arrivals are simulated.
class DemoSource final : public InboxSource {
public:
    using InboxSource::InboxSource;

    bool live() const override { return false; }
    void start() override;
    void markRead(const Message& message) override;
    void toggleFocus(const Message& message, bool focused) override;
    void simulate(std::optional<InboxScope> target) override;
    void addDemoReply(const QUuid& id, const QString& body) override;
    void setTeamLabel(const QString& label, const QUuid& id) override;
    int demoIndex() const override { return demoIndex_; }
    QList<Message> labelSamples() const override { return Inbox::samples(); }

private:
    void setDemoIndex(int index);

    // Counts the arrivals simulated so far. It selects the template and numbers the conversation
    // id; start() does not reset it.
    int demoIndex_ = 0;
};

// The caller owns the returned source, which keeps working on this inbox, so the inbox has to
// outlive it.
std::unique_ptr<InboxSource> makeDemoSource(Inbox& inbox) {
    return std::make_unique<DemoSource>(inbox);
}

// Loads fresh samples in place of the stored messages, so running it again drops earlier replies,
// labels and arrivals.
void DemoSource::start() {
    inbox_.catalogue_.setAvailableScopes(InboxScope::allCases());
    inbox_.store_.replace(Inbox::samples());
}

// The new value is stored before the signal goes out, so a slot that reads demoIndex() gets the
// current count. Setting the same value emits nothing.
void DemoSource::setDemoIndex(int index) {
    if (demoIndex_ == index)
        return;
    demoIndex_ = index;
    emit inbox_.demoIndexChanged();
}

// Finds the stored message by id and changes that one, not the caller's object. The lambda returns
// whether it changed anything, so marking a read message again reports no change.
void DemoSource::markRead(const Message& message) {
    inbox_.updateFirstMessage(message.id, [](Message& stored) {
        if (!stored.unread)
            return false;
        stored.unread = false;
        return true;
    });
}

// The flag is the state before the toggle: true takes the message out of focus, false puts it
// first. With order A, B, C, toggling C with false gives C, A, B, and toggling B with true gives
// A, C.
void DemoSource::toggleFocus(const Message& message, bool focused) {
    QList<QUuid> order = inbox_.focusOrder();
    // Removing first serves both cases: it is the whole change when unfocusing, and it prevents a
    // duplicate when the id is prepended below.
    order.removeAll(message.id);
    if (focused) {
        inbox_.setFocus(std::move(order));
        return;
    }
    order.prepend(message.id);
    inbox_.setFocus(std::move(order));
    // Reached only when a message gains focus; taking one out returns earlier and leaves the view
    // as it is.
    inbox_.view_.setFocusHoldsOpen(true);
    inbox_.view_.setPinned(true);
    inbox_.open();
}

// Without a target, the arrival goes to the scope of the current filters. A team arrival keeps the
// template's sender, initials, subject and color but gets its own body and category.
void DemoSource::simulate(std::optional<InboxScope> target) {
    // Declared first, so it is destroyed last and spans the list, latest id and count changes
    // below.
    const Inbox::Batch batch(inbox_);
    const InboxScope scope = target ? *target : inbox_.filters().scope();
    const bool personal = scope.isPersonal();
    // Counts 0, 1, 2 select templates 0, 1, 0.
    const Message& sample = Inbox::arrivals()[demoIndex_ % 2];

    Message arrived;
    arrived.id = QUuid::createUuid();
    arrived.sender = sample.sender;
    arrived.initials = sample.initials;
    arrived.subject = sample.subject;
    arrived.color = sample.color;
    arrived.body =
        personal ? sample.body
                 : Utf8Text(QStringLiteral("The updated launch checklist is ready for the team to review.\n\n"
                                           "This is a local demo arrival."));
    arrived.category = personal ? sample.category : QStringLiteral("Launch");
    arrived.unread = true;
    arrived.scope = scope;
    arrived.kind = ConversationKind::inbox;
    arrived.conversation = personal ? QStringLiteral("Personal message") : QStringLiteral("Shared inbox");
    // The count makes each arrival a separate conversation, starting with "demo-arrival-0". It
    // must be read before setDemoIndex() raises it.
    arrived.conversationID = QStringLiteral("demo-arrival-") + QString::number(demoIndex_);
    arrived.senderAccountID = QStringLiteral("demo-owen");
    arrived.released = true;

    QList<Message> updated = inbox_.messages();
    updated.prepend(std::move(arrived));
    inbox_.setMessages(std::move(updated));
    // The id is read back from the store because arrived has been moved from. This relies on the
    // prepended message still being at index 0 after setMessages().
    const QUuid newest = inbox_.store_.at(0).id;
    // The newest id is in place before the count moves, so a view that follows the count sees it.
    inbox_.arrivals_.setLatestID(newest);
    setDemoIndex(demoIndex_ + 1);
    inbox_.arrivals_.begin(newest);
}

// Appends a reply under the user's own sender name, trimmed at both ends. Blank text, an unknown
// id, or a message that is not a team direct conversation leaves the store unchanged.
void DemoSource::addDemoReply(const QUuid& id, const QString& body) {
    const Inbox::Batch batch(inbox_);
    MessageStore& store = inbox_.store_;
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return;
    for (qsizetype i = 0; i < store.size(); ++i) {
        const Message& message = store.at(i);
        if (message.id != id || message.scope != InboxScope::demoTeam() ||
            message.kind != ConversationKind::direct)
            continue;
        // An unreleased match ends the search without adding a reply.
        if (!message.released)
            return;
        store.update(i, [&](Message& stored) {
            stored.replies.append(demoReply(QString(ownSender), trimmed));
            return true;
        });
        inbox_.messagesWritten();
        return;
    }
}

// Accepts only a label that some team sample carries, so "Launch" passes, while "Needs response",
// used only by a personal sample, is ignored.
void DemoSource::setTeamLabel(const QString& label, const QUuid& id) {
    const Inbox::Batch batch(inbox_);
    MessageStore& store = inbox_.store_;
    const InboxScope team = InboxScope::demoTeam();
    bool teamLabel = false;
    // Checks against fresh samples, not the store, so the allowed labels stay the same after
    // edits. Relabeling the only "Design" message does not stop "Design" from being chosen again.
    for (const Message& sample : Inbox::samples()) {
        if (sample.scope == team && sample.category == label)
            teamLabel = true;
    }
    if (!teamLabel)
        return;
    for (qsizetype i = 0; i < store.size(); ++i) {
        if (store.at(i).id != id || store.at(i).scope != team)
            continue;
        // Choosing the label the message already has returns false, which skips messagesWritten()
        // below.
        const bool changed = store.update(i, [&](Message& stored) {
            if (stored.category == label)
                return false;
            stored.category = label;
            return true;
        });
        if (changed)
            inbox_.messagesWritten();
        return;
    }
}
