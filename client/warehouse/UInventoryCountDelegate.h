#pragma once

#include "platform/grid/DBGridDelegate.h"

#include <QVariant>

// The cell editor of the count grid: the counted columns take a non-negative number only
// (a minus sign or a letter is refused as it is typed, and the cell keeps its value); an
// emptied cell stays uncounted. Every other cell is edited as any grid's.
class TInventoryCountDelegate : public vorta::grid::DBGridDelegate
{
    Q_OBJECT
public:
    explicit TInventoryCountDelegate(vorta::grid::DBGrid* Grid);

    // Whether the column of this field holds a count.
    static bool IsCountField(const QString& Field);
    // The count a text gives: null for an empty text, invalid (not null) when it is no
    // non-negative number.
    static QVariant ParseCount(const QString& Text);

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model,
                      const QModelIndex& Index) const override;

private:
    bool IsCountCell(const QModelIndex& Index) const;

    vorta::grid::DBGrid* m_grid;
};
