// The list and preview grids of the document-list panel: their columns by kind and the red rows
// of the receipts.
#include "client/shell/USystemDM.h"
#include "client/warehouse/UInvoiceListFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QWidget>

using namespace Qt::StringLiterals;
using vorta::grid::DBGrid;
using vorta::grid::EditorKind;
using vorta::grid::FooterKind;
using vorta::grid::GridColumn;

namespace {

// How a column is marked in the tables below.
enum ColumnMark : unsigned {
    // The marks are bits, so one column can carry several: ReadOnly | Sum is 3, and Column() tests
    // each bit separately. A further mark would have to be 4.
    Plain = 0,
    ReadOnly = 1,
    Sum = 2,
};

// Takes a combination of ColumnMark bits in Marks. A column without Sum keeps the footer settings
// GridColumn starts with.
GridColumn Column(const QString& Field, const QString& Title, unsigned Marks = Plain)
{
    GridColumn c(Field, Title);
    c.readOnly = (Marks & ReadOnly) != 0;
    if (Marks & Sum) {
        c.footer = FooterKind::Sum;
        c.footerDisplayFormat = u"###,##0.00"_s;
    }
    return c;
}

// The stored value is the position of its name in Names. With {"Красный", "Синий"} the keys become
// "0" and "1", so a stored 1 reads as "Синий". Reordering or inserting names therefore changes
// what existing rows show.
GridColumn Choice(const QString& Field, const QString& Title, const QStringList& Names,
                  unsigned Marks = Plain)
{
    GridColumn c = Column(Field, Title, Marks);
    c.pickList = Names;
    // pickList and keyList run in parallel, so exactly one key is added for each name, in the same
    // order.
    for (int i = 0; i < Names.size(); ++i)
        c.keyList << QString::number(i);
    c.editor = EditorKind::PickList;
    // Names, not numbers: they read from the left.
    c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return c;
}

// Unlike Choice(), the keys here are the names themselves, so IDCURRENCY holds the text the user
// sees. The list is read when the column is built; a grid already made keeps the list it got then.
GridColumn Currency(const QString& Title)
{
    GridColumn c = Column(u"IDCURRENCY"_s, Title);
    c.pickList = TSystemDM::ComboItems(1);
    c.keyList = c.pickList;
    c.editor = EditorKind::PickList;
    return c;
}

// The order is significant: Choice() turns it into the keys, 0 for red and 1 for blue.
const QStringList kRedBlue{u"Красный"_s, u"Синий"_s};

// The columns a list grid shows, by kind.
QList<GridColumn> ListColumns(int Kind)
{
    // These four columns are common to the kinds below, so a change to one of them reaches each
    // list that includes it.
    const GridColumn date = Column(u"IDDATE"_s, u"Дата"_s);
    // The columns without a title of their own show their fields' labels.
    const GridColumn number = Column(u"IDNO"_s, u"Номер документа"_s);
    const GridColumn user = Column(u"USERNAME"_s, u"Составил документ"_s, ReadOnly);
    const GridColumn note = Column(u"DISCRIPTION"_s, u"Примечание"_s);
    switch (Kind) {
    // Only the USD amount is totalled in the footer. AMOUNTORIGINAL is in each document's own
    // currency, so a sum over the rows could mix currencies.
    case 1: {
        // "OK": the receipt takes part in the stock turnover (1 checked, 0 not).
        GridColumn real = Column(u"ISREAL"_s, u"OK"_s);
        real.editor = EditorKind::CheckBox;
        real.checkedValue = 1;
        real.uncheckedValue = 0;
        real.alignment = Qt::AlignCenter;
        return {real,
                date,
                number,
                Currency(u"Валюта"_s),
                Column(u"AMOUNTORIGINAL"_s, u"Сумма себестоимости|в валюте документа"_s, ReadOnly),
                Column(u"AMOUNTOWNER"_s, u"Сумма себестоимости|в USD"_s, ReadOnly | Sum),
                user,
                note};
    }
    // These two kinds have neither a currency column nor an amount in the document's currency,
    // only the USD cost.
    case 2:
    case 3:
        return {date, number,
                Column(u"AMOUNTOWNER"_s, u"Сумма себестоимости в USD"_s, ReadOnly | Sum), user,
                note};
    case 4:
        return {date,
                number,
                Currency(u"Валюта продажи"_s),
                Column(u"AMOUNTOWNER"_s, u"Сумма|себестоимости в USD"_s, ReadOnly),
                Column(u"AMOUNTSALE1"_s, u"Сумма|продажи в валюте документа"_s, ReadOnly | Sum),
                Column(u"AMOUNTSALE2"_s, u"Сумма|резерва в валюте документа"_s, ReadOnly),
                user,
                note};
    // An unknown kind gives a grid without columns here, but CreateKindGrids() still needs a kind
    // from 1 to 4 for its arrays.
    default:
        return {};
    }
}

// The columns a preview grid shows, by kind; the preview is read only.
QList<GridColumn> PreviewColumns(int Kind)
{
    // No column here is marked ReadOnly, because CreateKindGrids() sets that flag on the whole
    // preview grid afterwards.
    const GridColumn codePrivate = Column(u"CODEPRIVATE"_s, u"Код поставщика"_s);
    const GridColumn codeOwner = Column(u"CODEOWNER"_s, u"Код товара"_s);
    const GridColumn name = Column(u"TEXTCOMMODITYDETAILS"_s, u"Название товара"_s);
    const GridColumn property = Column(u"PROPERTYTEXT"_s, u"Характеристика товара"_s);
    const GridColumn measure = Column(u"IDMEASURE"_s, u"Единица измерения"_s);
    const GridColumn quantity = Column(u"QUANTITY"_s, u"Количество"_s);
    const GridColumn note = Column(u"DISCRIPTION"_s, u"Примечание"_s);
    switch (Kind) {
    // For this kind IDCOLOR means right (0) or left (1), while kinds 2 and 4 read the same field
    // name as red (0) or blue (1). The name lists are not interchangeable.
    case 1:
        return {Choice(u"IDCOLOR"_s, u"LR"_s, {u"Правый"_s, u"Левый"_s}),
                codePrivate,
                codeOwner,
                name,
                property,
                measure,
                Column(u"PRICEORIGINAL"_s, u"Цена закупки в валюте документа"_s),
                Column(u"PricePlane"_s, u"Ожидаемая цена закупки в валюте документа"_s),
                Column(u"PRICECOST"_s, u"Себестоимость в валюте документа"_s),
                Column(u"PRICEOWNER"_s, u"Себестоимость в USD"_s),
                Column(u"SALEDISCOUNT"_s, u"Скидка при закупке %"_s),
                Column(u"TRANSPORTDUTIES"_s, u"Транспортный сбор %"_s),
                Column(u"CUSTOMERDUTIES"_s, u"Таможенный сбор %"_s),
                Column(u"TAXDUTIES"_s, u"НДС %"_s),
                quantity,
                Column(u"AMOUNTORIGINAL"_s, u"Сумма себестоимости|в валюте документа"_s, Sum),
                Column(u"AMOUNTOWNER"_s, u"Сумма себестоимости|в USD"_s, Sum),
                note};
    // The two previews differ in one field: kind 2 takes the LR value from IDCOLOR and kind 3 from
    // IDCOLORIN.
    case 2:
    case 3:
        return {Choice(Kind == 2 ? u"IDCOLOR"_s : u"IDCOLORIN"_s, u"LR"_s, kRedBlue),
                codePrivate,
                codeOwner,
                name,
                property,
                measure,
                Column(u"PRICEOWNER"_s, u"Себестоимость в USD"_s),
                quantity,
                Column(u"AMOUNTOWNER"_s, u"Сумма себестоимости в USD"_s, Sum),
                note};
    // The goods carry two LR values, their own and the one they were sold as. BACKLOG tells a sold
    // row (0) from a reserved one (1).
    case 4:
        return {Choice(u"IDCOLOR"_s, u"LR"_s, kRedBlue),
                Choice(u"IDCOLORSALE"_s, u"Продано как LR"_s, kRedBlue),
                Choice(u"BACKLOG"_s, u"Резерв"_s, {u"Продано"_s, u"Зарезервировано"_s}),
                codePrivate,
                codeOwner,
                name,
                property,
                measure,
                Column(u"IDCURRENCY"_s, u"Валюта продажи"_s),
                Column(u"PRICEOWNER"_s, u"Цена|себестоимость в USD"_s),
                Column(u"PRICEPLANE"_s, u"Цена|Планируемая в валюте док."_s),
                Column(u"DISCOUNT"_s, u"Цена|%"_s),
                Column(u"PRICESALE"_s, u"Цена|Продажи в валюте док."_s),
                quantity,
                Column(u"AMOUNTSALE"_s, u"Сумма продажи"_s, Sum),
                note};
    default:
        return {};
    }
}

// Widths that show names whole and keep codes and numbers narrow.
int ColumnWidth(const QString& Field)
{
    // Field names are spelled in mixed case in the tables above, so they are compared in upper
    // case: "PricePlane" and "PRICEPLANE" get the same width.
    const QString f = Field.toUpper();
    if (f == u"TEXTCOMMODITYDETAILS"_s)
        return 220;
    if (f == u"PROPERTYTEXT"_s || f == u"DISCRIPTION"_s)
        return 140;
    if (f == u"ISREAL"_s)
        return 40;
    if (f == u"IDCOLOR"_s || f == u"IDCOLORIN"_s || f == u"IDCOLORSALE"_s)
        return 70;
    if (f == u"IDDATE"_s || f == u"IDCURRENCY"_s)
        return 80;
    // The prefix covers AMOUNTORIGINAL, AMOUNTOWNER and the AMOUNTSALE fields, so a new amount
    // column gets this width without a change here.
    if (f == u"USERNAME"_s || f.startsWith(u"AMOUNT"_s))
        return 140;
    // Codes, prices, percentages and quantities end up here, as does a field not named above.
    return 95;
}

// Area must already have a layout, since the grid is added to it without a check. The grid is a
// child of Area and the model a child of the grid, so both are destroyed along with Area.
DBGrid* MakeGrid(QWidget* Area, const QString& Name, vorta::db::AbstractDataSet* DataSet,
                 const QList<GridColumn>& Columns)
{
    auto* grid = new DBGrid(Area);
    grid->setObjectName(Name);
    grid->setModel(new vorta::grid::DataSetModel(DataSet, grid));
    // The caller's list is const, so the widths go into a copy, and they are set before the grid
    // receives the columns.
    QList<GridColumn> columns = Columns;
    for (GridColumn& c : columns)
        c.width = ColumnWidth(c.fieldName);
    grid->setColumns(columns);
    grid->setFooterVisible(true);
    Area->layout()->addWidget(grid);
    return grid;
}

} // namespace

// Needs m_kind from 1 to 4, both areas with their layouts, and both data sets in place beforehand.
// It is meant to run once per frame: a second call would add another pair of grids to the same
// layouts.
void TInvoiceListFrame::CreateKindGrids()
{
    // Kind 2 gives "02", hence the object names "Grid02" and "GridDealership02", which match the
    // members filled below.
    const QString n = u"0"_s + QString::number(m_kind);
    m_grid = MakeGrid(m_listArea, u"Grid"_s + n, m_list, ListColumns(m_kind));
    m_grid->setToolTip(u"Список документов"_s);
    m_grid->setMultiSelect(true);
    m_grid->setEditActions(DBGrid::EditActions(DBGrid::EditAction::Copy) |
                           DBGrid::EditAction::SelectAll);
    m_previewGrid =
        MakeGrid(m_previewArea, u"GridDealership"_s + n, m_preview, PreviewColumns(m_kind));
    // The flags are changed in place on the grid's own columns, and applyColumns() follows once
    // they are all set.
    for (int i = 0; i < m_previewGrid->columnCount(); ++i)
        m_previewGrid->column(i).readOnly = true;
    m_previewGrid->applyColumns();
    // With no edit triggers, neither a double click nor a key press starts an editor, which leaves
    // the double click free to open the document.
    m_previewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_previewGrid->setEditActions(DBGrid::EditActions(DBGrid::EditAction::Copy) |
                                  DBGrid::EditAction::SelectAll);
    m_previewGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Each kind has its own pair of members, and only the pair for this kind is set here. Kind 3
    // uses index 2, so Grid03 and GridDealership03 point to the new grids.
    DBGrid** listSlots[] = {&Grid01, &Grid02, &Grid03, &Grid04};
    DBGrid** previewSlots[] = {&GridDealership01, &GridDealership02, &GridDealership03,
                               &GridDealership04};
    *listSlots[m_kind - 1] = m_grid;
    *previewSlots[m_kind - 1] = m_previewGrid;
    for (DBGrid* g : {m_grid, m_previewGrid}) {
        // The hook captures g by value, so each grid passes itself to ListCellParams(), which
        // picks the data set by it.
        g->setCellParamsHook([this, g](const QModelIndex& i, const GridColumn&,
                                       vorta::grid::CellParams& p) { ListCellParams(g, i, p); });
        // The actions are refreshed first, so that the enabled state tested next belongs to the
        // current selection. A double click in the preview opens the document just as one in the
        // list does.
        connect(g, &QAbstractItemView::doubleClicked, this, [this] {
            UpdateActions();
            if (OpenInvoice->isEnabled())
                OpenInvoiceExecute();
        });
    }
    if (m_context.System)
        m_context.System->SetGridTitle({m_grid, m_previewGrid});
}

// Called through the hook for single cells of either grid. The decision depends on the row alone,
// so the cells of a red row agree, except those left to the grid's own colours. Returning early
// leaves Params as the grid prepared them.
void TInvoiceListFrame::ListCellParams(DBGrid* Grid, const QModelIndex& Index,
                                       vorta::grid::CellParams& Params) const
{
    if (m_kind != 1)
        return;
    // Any grid other than m_grid counts as the preview.
    vorta::db::AbstractDataSet* ds = Grid == m_grid ? m_list : m_preview;
    // The row number is used as the record number below, so a closed data set or a row past the
    // last record must stop here.
    if (!ds->isOpen() || Index.row() >= ds->recordCount())
        return;
    // The focused cell of the focused grid and the selected rows keep the grid's own colours.
    if ((Grid->hasFocus() && Grid->currentIndex() == Index) ||
        Grid->selectionModel()->isSelected(Index))
        return;
    // The two grids have different rules: a list row is red when its document is out of the
    // turnover, a preview row when its price is unexpected.
    const bool red =
        Grid == m_grid ? IsOutOfTurnover(*ds, Index.row()) : IsUnexpectedPrice(*ds, Index.row());
    if (red)
        Params.foreground = QColor(Qt::red);
}
