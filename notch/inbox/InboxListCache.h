// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the inbox's lists were last derived from, and the intermediate results worth keeping between two
// derivations. A keystroke that extends the search only looks again at the messages the shorter search
// found; a change of the search, a filter or the selection rebuilds neither the menus nor the counts;
// a read mark or a focus change re-checks the rows on screen without building them again.

#include "InboxRecords.h"
#include "MessageStore.h"
#include "SearchFolding.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

struct InboxListCache {
    // Positions in `messages` of one scope's messages, in list order, for one write of `messages`.
    struct Scoped {
        bool valid = false;
        quint64 revision = 0;
        QString scope;
        std::vector<qsizetype> positions;
    };
    Scoped scoped;

    // Positions of the scope's messages whose texts hold the folded query, in list order. Filters are not
    // applied here, so a filter change leaves the hits valid. Texts change only with a write of
    // `messages`; read states do not count.
    struct SearchHits {
        bool valid = false;
        quint64 revision = 0;
        QString scope;
        SearchFolding::Rules rules = SearchFolding::Rules::standard;
        QString foldedQuery;
        std::vector<qsizetype> positions;
    };
    SearchHits search;

    // The inputs of the last sync. Containers are kept as shared copies: a container that was written
    // since no longer shares its data with the copy, so telling "maybe changed" costs a pointer compare.
    struct Inputs {
        quint64 messages = 0;
        quint64 reads = 0;
        InboxFilter filter = InboxFilter::all;
        QString scope;
        QString query;
        QString label;
        std::optional<ConversationKind> kind;
        QList<QUuid> focusOrder;
        std::optional<QUuid> selected;
        QList<InboxScope> availableScopes;
        QHash<InboxScope, QString> scopeNames;
        QHash<InboxScope, QHash<QString, QString>> labelColors;
        QList<PendingReply> pendingReplies;
        QHash<QString, QUuid> replyIdentities;
        std::optional<QString> accountID;
    };
    // Where the id of the message at each position stands in the focus order (its first place there),
    // or -1; and the focused messages' positions in focus order. For one write of `messages` and one
    // focus order: passes over the list then read neither the records nor a hash of ids.
    struct FocusMarks {
        bool valid = false;
        quint64 revision = 0;
        QList<QUuid> order;
        std::vector<qint32> rank;
        std::vector<qsizetype> focused;

        // Works them out for that store as it is now and that focus order, on whichever thread holds both.
        void mark(const MessageStore& store, const QList<QUuid>& focusOrder);
    };
    FocusMarks focus;

    // Buffers the passes of a sync work in, kept with their room from one sync to the next.
    struct Scratch {
        std::vector<qsizetype> kept;
        std::vector<qsizetype> ordered;
        std::vector<std::pair<qint32, qsizetype>> focused;
        std::vector<char> seen;
        std::vector<qsizetype> shown;
        std::vector<QUuid> ids;
    };
    Scratch scratch;

    bool synced = false;
    Inputs inputs;
    // Positions of the visible rows at the last sync; with the same write of `messages`, the same
    // positions are the same rows.
    std::vector<qsizetype> shown;
};
