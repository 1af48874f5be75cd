// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A list model whose rows carry a key. Handing it the next list of rows signals only what differs: rows
// that left are removed, rows that came are inserted, rows whose place changed are moved, and rows whose
// content changed get `dataChanged`. A view over it keeps its scroll position, its current item and its
// delegates through live updates; a list that did not change signals nothing.

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <algorithm>
#include <vector>

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCountValue NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCountValue() const { return rowCount(); }

signals:
    void countChanged();

protected:
    // Views that follow inserts and removes but not moves (an Instantiator filling a menu) get a row that
    // changed place as a remove and an insert instead.
    void setSignalsMoves(bool moves) { signalsMoves_ = moves; }

    // Replaces `rows` with `next`. `keyOf(row)` names a row (hashable, unique within a list); `same(a, b)`
    // says whether two rows with one key show the same thing.
    template <class Row, class KeyOf, class Same>
    void syncRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf, Same same);

private:
    bool signalsMoves_ = true;
};

template <class Row, class KeyOf, class Same>
void KeyedListModel::syncRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf, Same same) {
    using Key = std::decay_t<decltype(keyOf(next.front()))>;
    const qsizetype before = rows.size();

    QHash<Key, qsizetype> target; // key -> position in `next`
    target.reserve(next.size());
    bool unique = true;
    for (qsizetype i = 0; i < next.size() && unique; ++i)
        unique = !target.contains(keyOf(next[i])) && (target.insert(keyOf(next[i]), i), true);
    const auto startOver = [&] {
        beginResetModel();
        rows = std::move(next);
        endResetModel();
        if (rows.size() != before)
            emit countChanged();
    };
    if (!unique) {
        // Rows that cannot be told apart cannot be followed; start over rather than guess.
        startOver();
        return;
    }

    // 1. Rows that left, in runs from the end so the positions before each run stay put.
    for (qsizetype i = rows.size() - 1; i >= 0;) {
        if (target.contains(keyOf(rows[i]))) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && !target.contains(keyOf(rows[first - 1])))
            --first;
        beginRemoveRows({}, int(first), int(i));
        rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // 2. Moves. The longest run of kept rows already in their new order stays; every other kept row is
    //    moved, one at a time, right behind the row that precedes it in the new order.
    const qsizetype kept = rows.size();
    std::vector<qsizetype> place(kept);
    for (qsizetype i = 0; i < kept; ++i)
        place[i] = target.value(keyOf(rows[i]));
    std::vector<char> stays(kept, 0);
    {
        std::vector<qsizetype> tails;       // index into `place` of the smallest tail of each length
        std::vector<qsizetype> back(kept);  // predecessor in the run
        for (qsizetype i = 0; i < kept; ++i) {
            const auto at = std::lower_bound(tails.begin(), tails.end(), place[i],
                                             [&](qsizetype index, qsizetype value) { return place[index] < value; });
            back[i] = at == tails.begin() ? -1 : *(at - 1);
            if (at == tails.end())
                tails.push_back(i);
            else
                *at = i;
        }
        for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = back[i])
            stays[i] = 1;
    }
    std::vector<qsizetype> moving;
    for (qsizetype i = 0; i < kept; ++i) {
        if (!stays[i])
            moving.push_back(place[i]);
    }
    if (!signalsMoves_ && !moving.empty()) {
        for (qsizetype i = kept - 1; i >= 0; --i) {
            if (stays[i])
                continue;
            beginRemoveRows({}, int(i), int(i));
            rows.remove(i);
            endRemoveRows();
        }
        moving.clear();
    }
    if (qsizetype(moving.size()) > 64 && qsizetype(moving.size()) * kept > 4'000'000) {
        // A wholesale reorder: one reset costs less than thousands of moves.
        startOver();
        return;
    }
    if (!moving.empty()) {
        std::sort(moving.begin(), moving.end());
        const auto positionOf = [&](qsizetype targetPlace) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (target.value(keyOf(rows[i])) == targetPlace)
                    return i;
            }
            return qsizetype(-1);
        };
        for (const qsizetype targetPlace : moving) {
            const qsizetype from = positionOf(targetPlace);
            // The kept row that comes just before this one in the new order, if any.
            qsizetype after = -1;
            qsizetype afterPlace = -1;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const qsizetype p = target.value(keyOf(rows[i]));
                if (p < targetPlace && p > afterPlace) {
                    afterPlace = p;
                    after = i;
                }
            }
            const qsizetype to = after + 1; // destination in the list before the move
            if (to == from || to == from + 1)
                continue;
            beginMoveRows({}, int(from), int(from), {}, int(to));
            rows.move(from, to > from ? to - 1 : to);
            endMoveRows();
        }
    }

    // 3. Rows that came, in runs; then rows that stayed but show something else. `rows` is now the kept
    //    part of `next`, in its order, so rows[0, i) always equals next[0, i).
    QHash<Key, char> keptKeys;
    keptKeys.reserve(rows.size());
    for (const Row& row : rows)
        keptKeys.insert(keyOf(row), 0);
    for (qsizetype i = 0; i < next.size();) {
        if (keptKeys.contains(keyOf(next[i]))) {
            if (!same(rows[i], next[i])) {
                rows[i] = next[i];
                const QModelIndex changed = index(int(i));
                emit dataChanged(changed, changed);
            }
            ++i;
            continue;
        }
        qsizetype last = i;
        while (last + 1 < next.size() && !keptKeys.contains(keyOf(next[last + 1])))
            ++last;
        beginInsertRows({}, int(i), int(last));
        rows.insert(i, last - i + 1, Row{});
        for (qsizetype k = i; k <= last; ++k)
            rows[k] = next[k];
        endInsertRows();
        i = last + 1;
    }
    if (rows.size() != before)
        emit countChanged();
}
