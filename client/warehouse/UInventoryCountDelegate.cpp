/*
 * Edits counted cells in a line edit and passes only non-negative numbers or an emptied value to
 * the model. IsCountCell divides the work in all three overrides: counted cells are handled here,
 * the rest go to DBGridDelegate. A value enters the editor from RawValueRole and returns through
 * ParseCount, whose null result is written and whose invalid result is dropped.
 */
#include "client/warehouse/UInventoryCountDelegate.h"

#include "platform/grid/DBGrid.h"
#include "platform/grid/GridRoles.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

namespace {

// Digits with an optional fraction after a point or a comma: no sign, no exponent.
const QRegularExpression kCountPattern(u"^\\d{0,12}([.,]\\d{0,6})?$"_s);

} // namespace

TInventoryCountDelegate::TInventoryCountDelegate(vorta::grid::DBGrid* Grid)
    : vorta::grid::DBGridDelegate(Grid), m_grid(Grid)
{
}

bool TInventoryCountDelegate::IsCountField(const QString& Field)
{
    return Field.compare(u"QUANTITYRIGHT"_s, Qt::CaseInsensitive) == 0 ||
           Field.compare(u"QUANTITYLEFT"_s, Qt::CaseInsensitive) == 0;
}

QVariant TInventoryCountDelegate::ParseCount(const QString& Text)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<double>());
    // The pattern makes the digits on both sides optional, so a lone point or comma matches and
    // has to be refused separately. "12,5" passes and becomes 12.5.
    if (!kCountPattern.match(t).hasMatch() || t == u"."_s || t == u","_s)
        return {};
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    return ok && v >= 0 ? QVariant(v) : QVariant();
}

bool TInventoryCountDelegate::IsCountCell(const QModelIndex& Index) const
{
    // A section without a grid column gives a negative number, which must be ruled out before
    // column() is asked.
    const int column = m_grid->columnOfSection(Index.column());
    return column >= 0 && IsCountField(m_grid->column(column).fieldName) &&
           !m_grid->column(column).readOnly;
}

QWidget* TInventoryCountDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                               const QModelIndex& Index) const
{
    if (!IsCountCell(Index))
        return vorta::grid::DBGridDelegate::createEditor(Parent, Option, Index);
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(u"CountEditor"_s);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setValidator(new QRegularExpressionValidator(kCountPattern, edit));
    return edit;
}

void TInventoryCountDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const
{
    auto* edit = qobject_cast<QLineEdit*>(Editor);
    if (!edit || !IsCountCell(Index)) {
        vorta::grid::DBGridDelegate::setEditorData(Editor, Index);
        return;
    }
    const QVariant raw = Index.data(vorta::grid::RawValueRole);
    // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 is shown as 0,3.
    edit->setText(raw.isNull() ? QString()
                               : QString::number(raw.toDouble(), 'g', 15).replace(u'.', u','));
}

void TInventoryCountDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model,
                                           const QModelIndex& Index) const
{
    auto* edit = qobject_cast<QLineEdit*>(Editor);
    if (!edit || !IsCountCell(Index)) {
        vorta::grid::DBGridDelegate::setModelData(Editor, Model, Index);
        return;
    }
    const QVariant count = ParseCount(edit->text());
    if (!count.isValid())
        return;
    // Leaving a cell as it was does not start editing the row.
    const QVariant raw = Index.data(vorta::grid::RawValueRole);
    // Null is compared apart from the number because a null value converts to 0; otherwise typing
    // 0 into an uncounted cell would look like no change.
    if (raw.isNull() == count.isNull() && (count.isNull() || raw.toDouble() == count.toDouble()))
        return;
    Model->setData(Index, count, Qt::EditRole);
}
