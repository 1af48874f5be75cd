#include "Inbox.h"

// The live link fills these in: until then a live inbox keeps its local state and never reaches the
// service.

struct InboxLiveParts {};

void InboxLivePartsDeleter::operator()(InboxLiveParts* parts) const { delete parts; }

InboxLiveParts* Inbox::createLiveParts() { return new InboxLiveParts; }

void Inbox::startDrain() {}

void Inbox::refreshLive() {}

void Inbox::startSyncLive() {}

void Inbox::sendReplyLive(const Message&) {}

void Inbox::apply(const LiveSnapshot&) {}
