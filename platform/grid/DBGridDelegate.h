#pragma once

#include <QStyledItemDelegate>

namespace vorta::grid {

class DBGrid;
class GridColumn;

// Draws and edits the cells of a DBGrid by its columns: fonts and colours, pick lists with stored
// values, up-down editors, check boxes, read-only columns and the owner-draw hooks.
class DBGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DBGridDelegate(DBGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    void paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index, const GridColumn& column) const;

    DBGrid* m_grid;
};

} // namespace vorta::grid
