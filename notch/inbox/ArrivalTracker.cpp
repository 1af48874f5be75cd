#include "ArrivalTracker.h"

#include "LiveRecords.h"

std::optional<QUuid> ArrivalTracker::consume(const LiveSnapshot& snapshot) {
    const QStringList key{snapshot.account.origin, snapshot.account.provider, snapshot.account.id};
    QSet<QString> currentSeen;
    currentSeen.reserve(snapshot.messages.size());
    for (const LiveMessage& message : snapshot.messages)
        currentSeen.insert(message.id);
    QSet<QString> currentScopes;
    for (const LiveScope& scope : snapshot.scopes)
        currentScopes.insert(scope.id);

    if (!account || *account != key) {
        account = key;
        seen = std::move(currentSeen);
        scopes = std::move(currentScopes);
        return std::nullopt;
    }

    // A scope that is new in this snapshot brings its history with it: nothing there is an arrival.
    const LiveMessage* picked = nullptr;
    for (const LiveMessage& message : snapshot.messages) {
        if (message.unread && message.senderId != snapshot.account.id && scopes.contains(message.scopeId) &&
            !seen.contains(message.id)) {
            picked = &message;
            break;
        }
    }
    seen.unite(currentSeen);
    scopes.unite(currentScopes);
    if (!picked)
        return std::nullopt;
    return picked->localID();
}
