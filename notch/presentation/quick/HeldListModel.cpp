// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "HeldListModel.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {
Q_LOGGING_CATEGORY(lcViews, "tavrin.views", QtWarningMsg)
}

HeldListModel::HeldListModel(QObject* parent) : QAbstractListModel(parent) {}

void HeldListModel::setSource(QAbstractItemModel* source) {
    if (source == source_)
        return;
    beginResetModel();
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    const bool wasBehind = frozen_;
    clearHeld();
    sourceChanging_ = 0;
    catchUpWaiting_ = false;
    source_ = source;
    connectSource();
    endResetModel();
    emit sourceChanged();
    if (wasBehind)
        emit behindChanged();
}

void HeldListModel::setHolding(bool holding) {
    if (holding == holding_)
        return;
    holding_ = holding;
    emit holdingChanged();
    if (!holding_ && frozen_) {
        // Released in the middle of a change of the source: the view catches up once that is done.
        if (sourceChanging_ > 0)
            catchUpWaiting_ = true;
        else
            catchUp();
    }
}

int HeldListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    if (frozen_)
        return int(rows_.size());
    return source_ ? source_->rowCount() : 0;
}

QVariant HeldListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !source_)
        return {};
    const int row = frozen_ ? rows_[size_t(index.row())] : index.row();
    if (row >= 0)
        return source_->data(source_->index(row, 0), role);
    // A row the source dropped meanwhile shows what it showed.
    return gone_[size_t(-row - 1)].value(role);
}

QHash<int, QByteArray> HeldListModel::roleNames() const {
    return source_ ? source_->roleNames() : QHash<int, QByteArray>{};
}

void HeldListModel::clearHeld() {
    frozen_ = false;
    rows_.clear();
    changed_.clear();
    gone_.clear();
}

void HeldListModel::sourceAboutToChange() {
    if (!holding_ || frozen_ || !source_ || source_->rowCount() == 0)
        return;
    const int count = source_->rowCount();
    rows_.resize(size_t(count));
    std::iota(rows_.begin(), rows_.end(), 0);
    changed_.assign(size_t(count), 0);
    gone_.clear();
    frozen_ = true;
    emit behindChanged();
}

void HeldListModel::connectSource() {
    if (!source_)
        return;
    QAbstractItemModel* model = source_;
    // Whether the view was told of each change under way, so that its end is told too.
    auto forwarded = std::make_shared<std::vector<char>>();
    const auto begin = [this, forwarded](bool forward) {
        ++sourceChanging_;
        forwarded->push_back(forward ? 1 : 0);
    };
    const auto end = [this, forwarded] {
        const bool forward = !forwarded->empty() && forwarded->back();
        if (!forwarded->empty())
            forwarded->pop_back();
        --sourceChanging_;
        if (sourceChanging_ == 0 && catchUpWaiting_) {
            catchUpWaiting_ = false;
            if (frozen_ && !holding_)
                QMetaObject::invokeMethod(this, [this] {
                    if (frozen_ && !holding_ && sourceChanging_ == 0)
                        catchUp();
                }, Qt::QueuedConnection);
        }
        return forward;
    };

    connections_ << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                            [this, begin](const QModelIndex& parent, int first, int last) {
                                if (parent.isValid())
                                    return begin(false);
                                sourceAboutToChange();
                                begin(!frozen_);
                                if (!frozen_) {
                                    beginInsertRows({}, first, last);
                                    return;
                                }
                                const int count = last - first + 1;
                                for (int& row : rows_) {
                                    if (row >= first)
                                        row += count;
                                }
                            });
    connections_ << connect(model, &QAbstractItemModel::rowsInserted, this, [this, end] {
        if (end())
            endInsertRows();
    });
    connections_ << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                            [this, begin](const QModelIndex& parent, int first, int last) {
                                if (parent.isValid())
                                    return begin(false);
                                sourceAboutToChange();
                                begin(!frozen_);
                                if (!frozen_) {
                                    beginRemoveRows({}, first, last);
                                    return;
                                }
                                // Rows the view still shows keep what they showed; the source reads
                                // them here for the last time.
                                const QList<int> roles = source_->roleNames().keys();
                                const int count = last - first + 1;
                                for (int& row : rows_) {
                                    if (row > last) {
                                        row -= count;
                                    } else if (row >= first) {
                                        QMap<int, QVariant> values;
                                        const QModelIndex at = source_->index(row, 0);
                                        for (int role : roles)
                                            values.insert(role, source_->data(at, role));
                                        gone_.push_back(std::move(values));
                                        row = -int(gone_.size());
                                    }
                                }
                            });
    connections_ << connect(model, &QAbstractItemModel::rowsRemoved, this, [this, end] {
        if (end())
            endRemoveRows();
    });
    connections_ << connect(
        model, &QAbstractItemModel::rowsAboutToBeMoved, this,
        [this, begin](const QModelIndex& from, int first, int last, const QModelIndex& to, int destination) {
            if (from.isValid() || to.isValid())
                return begin(false);
            sourceAboutToChange();
            if (!frozen_) {
                begin(beginMoveRows({}, first, last, {}, destination));
                return;
            }
            begin(false);
            // Rows first..last go before the row that was at `destination`.
            const int count = last - first + 1;
            for (int& row : rows_) {
                if (row < 0)
                    continue;
                if (row >= first && row <= last)
                    row = (destination > last ? destination - count : destination) + (row - first);
                else if (destination > last && row > last && row < destination)
                    row -= count;
                else if (destination < first && row >= destination && row < first)
                    row += count;
            }
        });
    connections_ << connect(model, &QAbstractItemModel::rowsMoved, this, [this, end] {
        if (end())
            endMoveRows();
    });
    connections_ << connect(model, &QAbstractItemModel::dataChanged, this,
                            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>& roles) {
                                if (topLeft.parent().isValid())
                                    return;
                                sourceAboutToChange();
                                if (!frozen_) {
                                    emit dataChanged(index(topLeft.row()), index(bottomRight.row()), roles);
                                    return;
                                }
                                for (size_t i = 0; i < rows_.size(); ++i) {
                                    if (rows_[i] >= topLeft.row() && rows_[i] <= bottomRight.row())
                                        changed_[i] = 1;
                                }
                            });
    // A reset or a new layout is never held: the view starts over with the source as it is.
    const auto beginReset = [this, begin] {
        begin(true);
        beginResetModel();
        const bool wasBehind = frozen_;
        clearHeld();
        if (wasBehind)
            emit behindChanged();
    };
    const auto endReset = [this, end] {
        end();
        endResetModel();
    };
    connections_ << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, beginReset);
    connections_ << connect(model, &QAbstractItemModel::modelReset, this, endReset);
    connections_ << connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, beginReset);
    connections_ << connect(model, &QAbstractItemModel::layoutChanged, this, endReset);
    connections_ << connect(model, &QObject::destroyed, this, [this] { setSource(nullptr); });
}

void HeldListModel::resetToSource() {
    beginResetModel();
    clearHeld();
    endResetModel();
    emit behindChanged();
}

void HeldListModel::catchUp() {
    QElapsedTimer clock;
    clock.start();
    const int count = source_ ? source_->rowCount() : 0;
    {
        // A change scattered over a long list (a search narrowed or cleared while the notch was closed)
        // would come as thousands of runs, each walked by the view on its own. Past the bound the list
        // model itself uses, one reset costs the view far less.
        qsizetype runs = 0;
        std::vector<int> keptRows;
        keptRows.reserve(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i] >= 0)
                keptRows.push_back(rows_[i]);
            else if (i == 0 || rows_[i - 1] >= 0)
                ++runs; // a run of rows that left
        }
        std::sort(keptRows.begin(), keptRows.end());
        int next = 0;
        for (const int row : keptRows) {
            runs += row > next; // a run of rows that came before this one
            next = row + 1;
        }
        runs += next < count;
        if (runs > 64 && runs * std::max<qsizetype>(qsizetype(rows_.size()), count) > 4'000'000) {
            resetToSource();
            return;
        }
    }
    // The rows that changed, by their row in the source (where they end up).
    std::vector<int> changedRows;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (changed_[i] && rows_[i] >= 0)
            changedRows.push_back(rows_[i]);
    }
    changed_.clear();
    int removed = 0, moved = 0, inserted = 0;

    // 1. Rows that left, in runs from the end so the positions before each run stay put.
    for (qsizetype i = qsizetype(rows_.size()) - 1; i >= 0;) {
        if (rows_[size_t(i)] >= 0) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && rows_[size_t(first - 1)] < 0)
            --first;
        beginRemoveRows({}, int(first), int(i));
        rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
        endRemoveRows();
        removed += int(i - first + 1);
        i = first - 1;
    }
    gone_.clear();

    // 2. Rows whose place changed: the longest run of kept rows already in their new order stays, every
    //    other kept row moves right behind the kept row that precedes it in the new order.
    const qsizetype kept = qsizetype(rows_.size());
    auto stays = std::vector<char>(size_t(kept), 0);
    {
        std::vector<qsizetype> tails;
        auto back = std::vector<qsizetype>(size_t(kept));
        for (qsizetype i = 0; i < kept; ++i) {
            const auto it = std::lower_bound(tails.begin(), tails.end(), rows_[size_t(i)],
                                             [&](qsizetype at, int value) { return rows_[size_t(at)] < value; });
            back[size_t(i)] = it == tails.begin() ? -1 : *(it - 1);
            if (it == tails.end())
                tails.push_back(i);
            else
                *it = i;
        }
        for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = back[size_t(i)])
            stays[size_t(i)] = 1;
    }
    std::vector<int> moving;
    for (qsizetype i = 0; i < kept; ++i) {
        if (!stays[size_t(i)])
            moving.push_back(rows_[size_t(i)]);
    }
    if (qsizetype(moving.size()) > 64 && qsizetype(moving.size()) * kept > 4'000'000) {
        // A wholesale reorder: starting over costs the view less than thousands of moves.
        resetToSource();
        return;
    }
    std::sort(moving.begin(), moving.end());
    for (const int target : moving) {
        const qsizetype from = std::find(rows_.begin(), rows_.end(), target) - rows_.begin();
        // The kept row that comes right before this one in the new order, if any.
        qsizetype after = -1;
        int afterRow = -1;
        for (qsizetype i = 0; i < kept; ++i) {
            const int row = rows_[size_t(i)];
            if (row < target && row > afterRow) {
                afterRow = row;
                after = i;
            }
        }
        const qsizetype to = after + 1;
        if (to == from || to == from + 1)
            continue;
        beginMoveRows({}, int(from), int(from), {}, int(to));
        const qsizetype into = to > from ? to - 1 : to;
        if (into > from)
            std::rotate(rows_.begin() + from, rows_.begin() + from + 1, rows_.begin() + into + 1);
        else
            std::rotate(rows_.begin() + into, rows_.begin() + from, rows_.begin() + from + 1);
        endMoveRows();
        ++moved;
    }

    // 3. Rows that came, in runs. The kept rows are in the source's order now, so once the rows before
    //    `row` are in place, the entry at `row` is either `row` itself or a row that came.
    for (int row = 0; row < count;) {
        if (size_t(row) < rows_.size() && rows_[size_t(row)] == row) {
            ++row;
            continue;
        }
        const int next = size_t(row) < rows_.size() ? rows_[size_t(row)] : count;
        if (next < row) {
            resetToSource(); // cannot happen with a well-behaved source; starting over beats drifting
            return;
        }
        beginInsertRows({}, row, next - 1);
        std::vector<int> came(size_t(next - row));
        std::iota(came.begin(), came.end(), row);
        rows_.insert(rows_.begin() + row, came.begin(), came.end());
        endInsertRows();
        inserted += next - row;
        row = next;
    }
    if (qsizetype(rows_.size()) != count) {
        resetToSource();
        return;
    }

    // 4. Rows that stayed but show something else now.
    clearHeld();
    std::sort(changedRows.begin(), changedRows.end());
    for (size_t i = 0; i < changedRows.size();) {
        size_t j = i;
        while (j + 1 < changedRows.size() && changedRows[j + 1] == changedRows[j] + 1)
            ++j;
        emit dataChanged(index(changedRows[i]), index(changedRows[j]));
        i = j + 1;
    }
    qCDebug(lcViews).nospace() << "held list caught up with " << count << " rows (" << removed << " removed, "
                               << moved << " moved, " << inserted << " inserted, " << changedRows.size()
                               << " changed) in " << clock.nsecsElapsed() / 1000 << " us";
    emit behindChanged();
}
