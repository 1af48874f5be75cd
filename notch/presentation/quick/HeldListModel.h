// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A list model that shows another one, and holds still while `holding` is on: the view over it then
// sees no change at all (no rows come or go, no card is built or updated), however often the source
// changes. Released, it brings the view to the source's state at once, with the removes, moves and
// inserts that take it there and a `dataChanged` for each row that changed meanwhile, so the view keeps
// its scroll position and every card that still shows the same row.
//
// The list of the closed notch is such a view: it is not seen, yet every arrival used to build a card
// for it and every refresh re-evaluated the cards' bindings.
//
// While held, it follows where each shown row went in the source (plain row numbers, updated as the
// source inserts, removes and moves rows), so neither holding nor the catch-up reads the source's rows.
// A reset or a new layout of the source is never held. While the shown list is empty nothing is held
// either: a first fill builds its cards right away rather than at the first opening.

#include <QAbstractListModel>
#include <QMap>
#include <QPointer>
#include <QtQml/qqml.h>

#include <vector>

class HeldListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool holding READ holding WRITE setHolding NOTIFY holdingChanged)
    // The source's changes the view has not seen yet.
    Q_PROPERTY(bool behind READ behind NOTIFY behindChanged)

public:
    explicit HeldListModel(QObject* parent = nullptr);

    QAbstractItemModel* source() const { return source_; }
    void setSource(QAbstractItemModel* source);
    bool holding() const { return holding_; }
    void setHolding(bool holding);
    bool behind() const { return frozen_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void holdingChanged();
    void behindChanged();

private:
    void connectSource();
    // The source is about to change: while holding, the view keeps what it has from here on.
    void sourceAboutToChange();
    void clearHeld();
    // Brings the view to the source's state.
    void catchUp();
    void resetToSource();

    QPointer<QAbstractItemModel> source_;
    QList<QMetaObject::Connection> connections_;
    bool holding_ = false;
    // A change of the source is under way (between its "about to" and its "done" signals).
    int sourceChanging_ = 0;
    bool catchUpWaiting_ = false;

    // While frozen, one entry per row the view shows: the source row it is now, or -(k + 1) when the
    // source dropped it and gone_[k] keeps what it showed; and whether its contents changed meanwhile.
    bool frozen_ = false;
    std::vector<int> rows_;
    std::vector<char> changed_;
    std::vector<QMap<int, QVariant>> gone_;
};

// Qt 6.4 as Debian ships it describes the model base types to no QML tool; the module describes them so
// that qmllint can follow a model's type down to QObject.
struct AbstractListModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractListModel)
    QML_ANONYMOUS
};

struct AbstractItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};
