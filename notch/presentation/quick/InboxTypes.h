// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The model types QML reads, registered in the TavrinNotch module. The types themselves live in the
// model libraries, which know nothing of QML.

#include "Inbox.h"
#include "InboxFilters.h"
#include "InboxListModels.h"
#include "InboxRecords.h"
#include "MessageListModel.h"
#include "NotchGeometry.h"
#include "NotchPresentation.h"
#include "NotchViewState.h"
#include "ReplyOutbox.h"
#include "ScopeCatalogue.h"

#include <QObject>
#include <QtQml/qqml.h>

// Ties C++ types to QML names through empty structs that are never instantiated: QML_FOREIGN in
// each one redirects the registration to the type it names. Object types get a capitalised name
// and cannot be created from QML, which only receives instances made in C++. Plain records are
// registered as value types, and one model has no QML name at all.
struct InboxForeign {
    // The QML macros are stored as class info, which moc collects only from a class with a
    // meta-object.
    Q_GADGET
    QML_FOREIGN(Inbox)
    QML_NAMED_ELEMENT(Inbox)
    QML_UNCREATABLE("The application creates the one inbox.")
};

struct NotchGeometryForeign {
    Q_GADGET
    QML_FOREIGN(NotchGeometry)
    QML_NAMED_ELEMENT(NotchGeometry)
    QML_UNCREATABLE("The application creates the geometry over its inbox.")
};

// The name still works as a property type: `property InboxFilters filters` is accepted, while
// `InboxFilters {}` fails with the text below.
struct InboxFiltersForeign {
    Q_GADGET
    QML_FOREIGN(InboxFilters)
    QML_NAMED_ELEMENT(InboxFilters)
    QML_UNCREATABLE("Read from the inbox.")
};

struct ScopeCatalogueForeign {
    Q_GADGET
    QML_FOREIGN(ScopeCatalogue)
    QML_NAMED_ELEMENT(ScopeCatalogue)
    QML_UNCREATABLE("Read from the inbox.")
};

struct NotchViewStateForeign {
    Q_GADGET
    QML_FOREIGN(NotchViewState)
    QML_NAMED_ELEMENT(NotchViewState)
    QML_UNCREATABLE("Read from the inbox.")
};

struct ReplyOutboxForeign {
    Q_GADGET
    QML_FOREIGN(ReplyOutbox)
    QML_NAMED_ELEMENT(ReplyOutbox)
    QML_UNCREATABLE("Read from the inbox.")
};

struct MessageListModelForeign {
    Q_GADGET
    QML_FOREIGN(MessageListModel)
    QML_NAMED_ELEMENT(MessageListModel)
    QML_UNCREATABLE("Read from the inbox.")
};

struct ScopeListModelForeign {
    Q_GADGET
    QML_FOREIGN(ScopeListModel)
    QML_NAMED_ELEMENT(ScopeListModel)
    QML_UNCREATABLE("Read from the inbox.")
};

struct LabelListModelForeign {
    Q_GADGET
    QML_FOREIGN(LabelListModel)
    QML_NAMED_ELEMENT(LabelListModel)
    QML_UNCREATABLE("Read from the inbox.")
};

struct ReplyRowModelForeign {
    Q_GADGET
    QML_FOREIGN(ReplyRowModel)
    QML_NAMED_ELEMENT(ReplyRowModel)
    QML_UNCREATABLE("Read from the inbox.")
};

// Without a name QML cannot declare or create this type, but the type system still knows its
// properties and methods.
struct KeyedListModelForeign {
    Q_GADGET
    QML_FOREIGN(KeyedListModel)
    QML_ANONYMOUS
};

// Value type names must start in lower case. QML works with copies, so no ownership passes between
// the two sides.
struct MessageForeign {
    Q_GADGET
    QML_FOREIGN(Message)
    QML_VALUE_TYPE(message)
};

struct ConversationReplyForeign {
    Q_GADGET
    QML_FOREIGN(ConversationReply)
    QML_VALUE_TYPE(conversationReply)
};

struct PendingReplyForeign {
    Q_GADGET
    QML_FOREIGN(PendingReply)
    QML_VALUE_TYPE(pendingReply)
};

struct DemoReplyForeign {
    Q_GADGET
    QML_FOREIGN(DemoReply)
    QML_VALUE_TYPE(demoReply)
};

struct SrgbColorForeign {
    Q_GADGET
    QML_FOREIGN(SrgbColor)
    QML_VALUE_TYPE(srgbColor)
};

// Held by value, so bindings see a new state only when the property that supplies it notifies.
struct NotchPresentationForeign {
    Q_GADGET
    QML_FOREIGN(NotchPresentation)
    QML_VALUE_TYPE(notchPresentation)
};
