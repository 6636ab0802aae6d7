/*
 * Draws and edits the cells of a DBGrid according to their grid columns. Each method first maps
 * the index's model section to a grid column; a section without one mostly gets Qt's standard
 * handling. For drawing, the style option is filled by Qt, then by the column, then by the grid's
 * cell hook, so the later source wins. For editing, the column and field decide which widget is
 * created, and loading and storing recognise that widget again by its class and by the same lookup
 * test. The three editing methods must therefore keep testing in the same order. Lookup cells
 * exchange keys through KeyValueRole, other cells store through EditRole.
 */
#include "platform/grid/DBGridDelegate.h"

#include "platform/db/AbstractDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/GridRoles.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

namespace vorta::grid {

namespace {

// The lookup field a cell shows, or null.
db::Field* lookupField(const DBGrid* grid, const QModelIndex& index)
{
    // The model section serves directly as the field index of the data set. A grid over any other
    // kind of model yields null here, so its cells never count as lookups.
    const DataSetModel* model = grid->dataSetModel();
    db::AbstractDataSet* ds = model ? model->dataSet() : nullptr;
    if (!ds || index.column() < 0 || index.column() >= ds->fieldCount())
        return nullptr;
    db::Field* f = ds->field(index.column());
    return f->isLookup() && f->lookupDataSet() ? f : nullptr;
}

// Whether the cell's field holds a number.
bool numericField(const DBGrid* grid, const QModelIndex& index)
{
    const DataSetModel* model = grid->dataSetModel();
    db::AbstractDataSet* ds = model ? model->dataSet() : nullptr;
    if (!ds || index.column() < 0 || index.column() >= ds->fieldCount())
        return false;
    switch (ds->field(index.column())->type()) {
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Decimal:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

// A drop-down list of the lookup data set's result texts, each carrying its key, under a title.
QComboBox* lookupEditor(QWidget* parent, const db::Field& field, const GridColumn& column)
{
    // The item model and the view are children of the combo box, so they are freed with the
    // editor.
    auto* combo = new QComboBox(parent);
    auto* items = new QStandardItemModel(combo);
    items->setHorizontalHeaderLabels({column.dropDownTitle});
    const db::AbstractDataSet* list = field.lookupDataSet();
    // A closed list or a field that isn't found leaves the drop-down empty. Nothing can then be
    // chosen, and setModelData keeps the stored key.
    const int key = list->fieldIndex(field.lookupKeyFields());
    const int text = list->fieldIndex(field.lookupResultField());
    if (list->isOpen() && key >= 0 && text >= 0) {
        for (int r = 0; r < list->recordCount(); ++r) {
            auto* item = new QStandardItem(list->displayText(r, text));
            // The key rides along in UserRole, where setEditorData searches for it and
            // setModelData reads it back. Two entries with the same text thus still store their
            // own keys.
            item->setData(list->value(r, key), Qt::UserRole);
            items->appendRow(item);
        }
    }
    // A tree view can show a header row, which carries the title; without a title the header is
    // hidden.
    auto* view = new QTreeView(combo);
    view->setRootIsDecorated(false);
    view->setHeaderHidden(column.dropDownTitle.isEmpty());
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    combo->setModel(items);
    combo->setView(view);
    combo->setMaxVisibleItems(std::max(1, column.dropDownRows));
    return combo;
}

} // namespace

// The grid is the QObject parent and so deletes the delegate along with itself.
DBGridDelegate::DBGridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void DBGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int column = m_grid->columnOfSection(index.column());
    if (column < 0)
        return;
    const GridColumn& c = m_grid->column(column);
    // Stored values of a pick list show as their texts.
    if (!c.keyList.isEmpty())
        option->text = c.displayForValue(index.data(RawValueRole), option->text);
    if (c.font)
        option->font = *c.font;
    // An alignment of zero means the column sets none, and the model's own stays.
    if (c.alignment)
        option->displayAlignment = c.alignment;
    if (c.color)
        option->backgroundBrush = QBrush(*c.color);
    option->textElideMode = Qt::ElideRight;

    if (const auto& hook = m_grid->cellParamsHook()) {
        // Both colours start invalid, so a hook that leaves them alone keeps the column's colour.
        // The icon starts as the cell's own, so imageIndex counts only while that icon is null.
        CellParams params{option->font, {},           {}, option->icon,
                          -1,           option->text, option->displayAlignment};
        hook(index, c, params);
        if (params.icon.isNull() && params.imageIndex >= 0)
            params.icon = widgets::ImageList::icon(params.imageIndex);
        option->font = params.font;
        option->text = params.text;
        option->displayAlignment = params.alignment;
        if (params.background.isValid())
            option->backgroundBrush = QBrush(params.background);
        if (params.foreground.isValid())
            option->palette.setColor(QPalette::Text, params.foreground);
        if (!params.icon.isNull()) {
            option->icon = params.icon;
            // Styles draw the icon only when this feature bit is set, and a cell without a picture
            // in the model lacks it.
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }
    // The column or the hook may have replaced the font, so the metrics are taken last to measure
    // text in the final one.
    option->fontMetrics = QFontMetrics(option->font);
}

void DBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    // The draw hook gets an option already filled by initStyleOption. If it declines, the later
    // drawing fills its own option again, so the cell hook runs twice for one drawing and must
    // give the same result each time.
    const int column = m_grid->columnOfSection(index.column());
    if (column >= 0 && m_grid->drawCellHook()) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (m_grid->drawCellHook()(painter, opt, index, m_grid->column(column)))
            return;
    }
    if (column >= 0 && m_grid->column(column).isCheckBox()) {
        paintCheckBox(painter, option, index, m_grid->column(column));
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

// The cell's background as any other cell (hook colours and selection included), then a check
// box in its middle instead of the stored value.
void DBGridDelegate::paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index, const GridColumn& column) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool checked = column.isChecked(index.data(RawValueRole));
    opt.text.clear();
    opt.icon = {};
    opt.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // Background, selection and focus go first; drawn after the box, they would cover it.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QStyleOptionViewItem box = opt;
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, opt.widget);
    // A 16 by 16 box in a 100 by 20 cell at the origin lands at x 42, y 2.
    box.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, QSize(w, h), opt.rect);
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= checked ? QStyle::State_On : QStyle::State_Off;
    box.checkState = checked ? Qt::Checked : Qt::Unchecked;
    box.features |= QStyleOptionViewItem::HasCheckIndicator;
    // Either a read-only column or a cell the model won't edit greys the box. The grid's own
    // editing switch isn't consulted here.
    if (!(m_grid->model()->flags(index) & Qt::ItemIsEditable) || column.readOnly)
        box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
}

QString DBGridDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // The models format their values already; plain text keeps that form.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const int column = m_grid->columnOfSection(index.column());
    if (column < 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const GridColumn& c = m_grid->column(column);
    // A check box is toggled by the grid itself, never through an editor.
    if (c.readOnly || c.isCheckBox())
        return nullptr;
    // Lookup comes before the pick list, so a lookup field whose column also has a pick list edits
    // by key.
    if (const db::Field* f = lookupField(m_grid, index))
        return lookupEditor(parent, *f, c);
    if (c.editor == EditorKind::PickList || !c.pickList.isEmpty()) {
        auto* combo = new QComboBox(parent);
        combo->addItems(c.pickList);
        return combo;
    }
    if (c.editor == EditorKind::UpDown) {
        // Equal limits mean no limits: 0 and 0 leave the range open, 1 and 10 restrict it.
        const bool limited = c.minValue != c.maxValue;
        if (c.decimals > 0) {
            auto* spin = new QDoubleSpinBox(parent);
            // Decimals are set before the range because the spin box rounds its limits to them: at
            // the default two places a minimum of 0.001 would become 0.
            spin->setDecimals(c.decimals);
            spin->setSingleStep(c.step);
            spin->setRange(limited ? c.minValue : -1e15, limited ? c.maxValue : 1e15);
            return spin;
        }
        auto* spin = new QSpinBox(parent);
        // The step is cut to a whole number and kept at 1 or more: 2.7 steps by 2, 0.5 by 1.
        spin->setSingleStep(std::max(1, int(c.step)));
        spin->setRange(limited ? int(c.minValue) : std::numeric_limits<int>::min(),
                       limited ? int(c.maxValue) : std::numeric_limits<int>::max());
        return spin;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Numbers edited as text take only what makes a number: letters are refused as typed.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && numericField(m_grid, index)) {
        // The whole input must match, with one decimal sign at most: "1 234,5" passes, "12a" and
        // "1,234.5" don't. Since every part is optional, an empty line or a lone "-" passes too.
        static const QRegularExpression number(
            QStringLiteral("[-+]?[0-9\\s\\x{00A0}\\x{202F}]*([.,][0-9]*)?"));
        line->setValidator(new QRegularExpressionValidator(number, line));
    }
    return editor;
}

void DBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int column = m_grid->columnOfSection(index.column());
    // Models that don't supply a raw value are read through EditRole instead.
    const QVariant raw = index.data(RawValueRole).isValid() ? index.data(RawValueRole)
                                                            : index.data(Qt::EditRole);
    // Both kinds of drop-down are combo boxes, so the lookup test has to come first. A key not in
    // the list selects nothing.
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && lookupField(m_grid, index)) {
        // The key stored in the row picks the entry.
        combo->setCurrentIndex(combo->findData(index.data(KeyValueRole), Qt::UserRole));
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && column >= 0) {
        const GridColumn& c = m_grid->column(column);
        // The stored value is turned into its text and that text is sought in the pick list; one
        // not found there leaves the box without a selection.
        const QString shown = c.displayForValue(raw, raw.toString());
        combo->setCurrentIndex(int(c.pickList.indexOf(shown)));
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // The spin box clamps to its range: with limits 1 and 10, a stored 15 opens as 10.
        spin->setValue(raw.toInt());
        return;
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        spin->setValue(raw.toDouble());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const
{
    const int column = m_grid->columnOfSection(index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && lookupField(m_grid, index)) {
        // With no entry chosen the row keeps its key, so closing an untouched editor with an
        // unknown key doesn't clear it.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(Qt::UserRole), KeyValueRole);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && column >= 0) {
        // The position in the list, not the text, selects the value to store; an invalid result
        // writes nothing.
        const QVariant value = m_grid->column(column).valueForPick(combo->currentIndex());
        if (value.isValid())
            model->setData(index, value, Qt::EditRole);
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        model->setData(index, spin->value(), Qt::EditRole);
        return;
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        model->setData(index, spin->value(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace vorta::grid
