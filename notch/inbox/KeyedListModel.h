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

    // The same for long lists whose rows cost something to build: `next` holds only the keys of the next
    // list (unique), and a row is built, by `make(i)` for `next[i]`, only where one is needed. The caller
    // keeps the keys of `rows` side by side in `keys` (no row is read for its key, which for rows that
    // point at their records would be a read of each record); `keys` ends as `next`. Rows that stay are
    // kept as they are when `matches` is empty; otherwise `matches(row, i)` says whether a kept row still
    // shows `next[i]`, and when it does not, the row is built afresh and compared by `same`. The work
    // beyond one pass over the keys grows with what changed: common leading and trailing rows are
    // stepped over, and a list that only lost rows or only gained rows needs no lookup table.
    template <class Row, class Key, class Make, class Matches, class Same>
    void syncKeys(QList<Row>& rows, std::vector<Key>& keys, const std::vector<Key>& next, Make make,
                  const Matches& matches, Same same);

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

template <class Row, class Key, class Make, class Matches, class Same>
void KeyedListModel::syncKeys(QList<Row>& rows, std::vector<Key>& keys, const std::vector<Key>& next, Make make,
                              const Matches& matches, Same same) {
    Q_ASSERT(qsizetype(keys.size()) == rows.size());
    const qsizetype before = rows.size();
    const qsizetype m = qsizetype(next.size());
    // fresh[i]: row i of the next list was built in this pass, so it needs no check.
    std::vector<char> fresh;
    const bool checkKept = bool(matches);
    if (checkKept)
        fresh.assign(size_t(m), 0);
    const auto build = [&](qsizetype i) {
        if (checkKept)
            fresh[size_t(i)] = 1;
        return make(i);
    };
    // A list that grows is given its room once, not run by run.
    if (m > rows.size())
        rows.reserve(m);
    const auto insertRun = [&](qsizetype first, qsizetype last) { // next[first..last] at rows[first]
        beginInsertRows({}, int(first), int(last));
        if (first == rows.size()) {
            for (qsizetype k = first; k <= last; ++k)
                rows.emplaceBack(build(k));
        } else {
            rows.insert(first, last - first + 1, Row{});
            for (qsizetype k = first; k <= last; ++k)
                rows[k] = build(k);
        }
        keys.insert(keys.begin() + first, next.begin() + first, next.begin() + last + 1);
        endInsertRows();
    };
    const auto removeRun = [&](qsizetype first, qsizetype last) {
        beginRemoveRows({}, int(first), int(last));
        rows.remove(first, last - first + 1);
        keys.erase(keys.begin() + first, keys.begin() + last + 1);
        endRemoveRows();
    };
    const auto moveRow = [&](qsizetype from, qsizetype to) { // `to` as beginMoveRows takes it
        beginMoveRows({}, int(from), int(from), {}, int(to));
        const qsizetype at = to > from ? to - 1 : to;
        rows.move(from, at);
        if (at > from)
            std::rotate(keys.begin() + from, keys.begin() + from + 1, keys.begin() + at + 1);
        else
            std::rotate(keys.begin() + at, keys.begin() + from, keys.begin() + from + 1);
        endMoveRows();
    };

    // The part that differs: rows[p, curEnd) becomes next[p, nextEnd). Keys are read from `keys`, side by
    // side, never from the rows.
    const qsizetype n = rows.size();
    qsizetype p = 0;
    while (p < n && p < m && keys[size_t(p)] == next[size_t(p)])
        ++p;
    qsizetype s = 0;
    while (s < n - p && s < m - p && keys[size_t(n - 1 - s)] == next[size_t(m - 1 - s)])
        ++s;
    const qsizetype curEnd = n - s;
    const qsizetype nextEnd = m - s;

    // A change scattered over a long list (a search narrowed or cleared over 100,000 messages) would
    // come as thousands of runs, each shifting every row behind it here and each walked by the view on
    // its own: past this many runs one reset costs both far less. Rows that stay are handed over, not
    // rebuilt; a short list, or a change in a few places, still comes run by run.
    const auto tooManyRuns = [&](qsizetype runs) {
        return runs > 64 && runs * std::max(before, m) > 4'000'000;
    };
    // `oldAt(i)`: the row of `rows` that shows next[i], or -1 for a row that came.
    const auto startOver = [&](auto oldAt) {
        beginResetModel();
        QList<Row> all;
        all.reserve(m);
        for (qsizetype i = 0; i < m; ++i) {
            const qsizetype from = i < p ? i : i >= nextEnd ? curEnd + (i - nextEnd) : oldAt(i);
            if (from >= 0)
                all.append(std::move(rows[from]));
            else
                all.append(build(i));
        }
        rows = std::move(all);
        keys = next;
        endResetModel();
    };
    // Stretches of unmarked entries among `count`.
    const auto runsOf = [](const std::vector<char>& marked, qsizetype count) {
        qsizetype runs = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (!marked[size_t(i)] && (i == 0 || marked[size_t(i - 1)]))
                ++runs;
        }
        return runs;
    };

    // Whether `small` (keys in order) is a subsequence of `large`; `inSmall` marks the matched entries of
    // `large`.
    const auto subsequence = [](qsizetype smallCount, auto smallKey, qsizetype largeCount, auto largeKey,
                                std::vector<char>* inSmall) {
        qsizetype j = 0;
        for (qsizetype i = 0; i < largeCount && j < smallCount; ++i) {
            if (largeKey(i) == smallKey(j)) {
                if (inSmall)
                    (*inSmall)[size_t(i)] = 1;
                ++j;
            }
        }
        return j == smallCount;
    };
    const auto curKey = [&](qsizetype i) -> const Key& { return keys[size_t(p + i)]; };
    const auto nextKey = [&](qsizetype i) -> const Key& { return next[size_t(p + i)]; };
    const qsizetype curCount = curEnd - p;
    const qsizetype nextCount = nextEnd - p;

    std::vector<char> keptMark;
    if (curCount == 0 && nextCount == 0) {
        // Same keys in the same order.
    } else if (curCount == 0) {
        insertRun(p, nextEnd - 1);
    } else if (nextCount == 0) {
        removeRun(p, curEnd - 1);
    } else if (keptMark.assign(size_t(curCount), 0);
               nextCount < curCount && subsequence(nextCount, nextKey, curCount, curKey, &keptMark)) {
        if (tooManyRuns(runsOf(keptMark, curCount))) {
            std::vector<qsizetype> from;
            from.reserve(size_t(nextCount));
            for (qsizetype i = 0; i < curCount; ++i) {
                if (keptMark[size_t(i)])
                    from.push_back(p + i);
            }
            startOver([&](qsizetype i) { return from[size_t(i - p)]; });
        } else {
            // Only removes, in runs from the end.
            for (qsizetype i = curCount - 1; i >= 0;) {
                if (keptMark[size_t(i)]) {
                    --i;
                    continue;
                }
                qsizetype first = i;
                while (first > 0 && !keptMark[size_t(first - 1)])
                    --first;
                removeRun(p + first, p + i);
                i = first - 1;
            }
        }
    } else if (std::vector<char> old(size_t(nextCount), 0);
               curCount < nextCount && subsequence(curCount, curKey, nextCount, nextKey, &old)) {
        if (tooManyRuns(runsOf(old, nextCount))) {
            std::vector<qsizetype> from(size_t(nextCount), -1);
            qsizetype j = p;
            for (qsizetype i = 0; i < nextCount; ++i) {
                if (old[size_t(i)])
                    from[size_t(i)] = j++;
            }
            startOver([&](qsizetype i) { return from[size_t(i - p)]; });
        } else {
            // Only inserts, in runs from the front. `pending` rows of the old part are still to be met, the
            // first of them at keys[i].
            qsizetype pending = curCount;
            for (qsizetype i = p; i < nextEnd;) {
                if (pending > 0 && keys[size_t(i)] == next[size_t(i)]) {
                    ++i;
                    --pending;
                    continue;
                }
                qsizetype last = i;
                while (last + 1 < nextEnd && !(pending > 0 && keys[size_t(i)] == next[size_t(last + 1)]))
                    ++last;
                insertRun(i, last);
                i = last + 1;
            }
        }
    } else {
        // Removes, moves and inserts, as syncRows does, within the part that differs.
        QHash<Key, qsizetype> target; // key -> position in `next`
        target.reserve(nextCount);
        for (qsizetype i = p; i < nextEnd; ++i)
            target.insert(next[size_t(i)], i);

        // Runs of rows that leave and, when enough rows come to matter, runs of rows that come.
        std::vector<char> stay(static_cast<size_t>(curCount));
        qsizetype staying = 0;
        for (qsizetype i = 0; i < curCount; ++i) {
            stay[size_t(i)] = target.contains(keys[size_t(p + i)]);
            staying += stay[size_t(i)];
        }
        qsizetype runs = runsOf(stay, curCount);
        QHash<Key, qsizetype> was; // key -> row in `rows`, for the rows that stay
        const auto knowWas = [&] {
            was.reserve(staying);
            for (qsizetype i = 0; i < curCount; ++i) {
                if (stay[size_t(i)])
                    was.insert(keys[size_t(p + i)], p + i);
            }
        };
        if (!tooManyRuns(runs) && tooManyRuns(runs + (nextCount - staying))) {
            knowWas();
            std::vector<char> known(static_cast<size_t>(nextCount));
            for (qsizetype i = 0; i < nextCount; ++i)
                known[size_t(i)] = was.contains(next[size_t(p + i)]);
            runs += runsOf(known, nextCount);
        }
        if (tooManyRuns(runs)) {
            if (was.isEmpty())
                knowWas();
            startOver([&](qsizetype i) { return was.value(next[size_t(i)], -1); });
        } else {
            qsizetype end = curEnd;
            for (qsizetype i = end - 1; i >= p;) {
                if (target.contains(keys[size_t(i)])) {
                    --i;
                    continue;
                }
                qsizetype first = i;
                while (first > p && !target.contains(keys[size_t(first - 1)]))
                    --first;
                removeRun(first, i);
                end -= i - first + 1;
                i = first - 1;
            }

            const qsizetype kept = end - p;
            std::vector<qsizetype> place(static_cast<size_t>(kept));
            for (qsizetype i = 0; i < kept; ++i)
                place[size_t(i)] = target.value(keys[size_t(p + i)]);
            std::vector<char> stays(static_cast<size_t>(kept), 0);
            {
                std::vector<qsizetype> tails;
                std::vector<qsizetype> back(static_cast<size_t>(kept));
                for (qsizetype i = 0; i < kept; ++i) {
                    const auto at = std::lower_bound(
                        tails.begin(), tails.end(), place[size_t(i)],
                        [&](qsizetype index, qsizetype value) { return place[size_t(index)] < value; });
                    back[size_t(i)] = at == tails.begin() ? -1 : *(at - 1);
                    if (at == tails.end())
                        tails.push_back(i);
                    else
                        *at = i;
                }
                for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = back[size_t(i)])
                    stays[size_t(i)] = 1;
            }
            std::vector<qsizetype> moving;
            for (qsizetype i = 0; i < kept; ++i) {
                if (!stays[size_t(i)])
                    moving.push_back(place[size_t(i)]);
            }
            if (!signalsMoves_ && !moving.empty()) {
                for (qsizetype i = kept - 1; i >= 0; --i) {
                    if (stays[size_t(i)])
                        continue;
                    removeRun(p + i, p + i);
                    --end;
                }
                moving.clear();
            }
            if (qsizetype(moving.size()) > 64 && qsizetype(moving.size()) * kept > 4'000'000) {
                // A wholesale reorder: one reset costs less than thousands of moves.
                beginResetModel();
                QList<Row> all;
                all.reserve(m);
                for (qsizetype i = 0; i < m; ++i)
                    all.append(make(i));
                rows = std::move(all);
                keys = next;
                endResetModel();
                if (rows.size() != before)
                    emit countChanged();
                return;
            }
            if (!moving.empty()) {
                std::sort(moving.begin(), moving.end());
                for (const qsizetype targetPlace : moving) {
                    qsizetype from = -1;
                    qsizetype after = -1;
                    qsizetype afterPlace = -1;
                    for (qsizetype i = p; i < end; ++i) {
                        const qsizetype at = target.value(keys[size_t(i)]);
                        if (at == targetPlace)
                            from = i;
                        if (at < targetPlace && at > afterPlace) {
                            afterPlace = at;
                            after = i;
                        }
                    }
                    const qsizetype to = after < 0 ? p : after + 1;
                    if (to == from || to == from + 1)
                        continue;
                    moveRow(from, to);
                }
            }

            // Rows that came, in runs: keys[p, i) equals next[p, i) at every step.
            QHash<Key, char> keptKeys;
            keptKeys.reserve(end - p);
            for (qsizetype i = p; i < end; ++i)
                keptKeys.insert(keys[size_t(i)], 0);
            for (qsizetype i = p; i < nextEnd;) {
                if (keptKeys.contains(next[size_t(i)])) {
                    ++i;
                    continue;
                }
                qsizetype last = i;
                while (last + 1 < nextEnd && !keptKeys.contains(next[size_t(last + 1)]))
                    ++last;
                insertRun(i, last);
                i = last + 1;
            }
        }
    }
    Q_ASSERT(keys == next);

    // Rows that stayed but show something else now.
    if (checkKept) {
        for (qsizetype i = 0; i < m; ++i) {
            if (fresh[size_t(i)] || matches(std::as_const(rows[i]), i))
                continue;
            Row rebuilt = make(i);
            if (same(rows[i], rebuilt))
                continue;
            rows[i] = std::move(rebuilt);
            const QModelIndex changed = index(int(i));
            emit dataChanged(changed, changed);
        }
    }
    if (rows.size() != before)
        emit countChanged();
}
