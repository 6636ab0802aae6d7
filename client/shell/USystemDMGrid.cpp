// Grid services and the shared commands of the system data module.
#include "client/shell/UAppActionsParamsDlg.h"
#include "client/shell/UAppGridParamsDlg.h"
#include "client/shell/USlaveForm.h"
#include "client/shell/USystemDM.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/GridExport.h"
#include "platform/settings/IniFile.h"
#include "platform/grid/GridLocate.h"
#include "platform/grid/export/ExportFormat.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/LocateDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QWidget>

using namespace Qt::StringLiterals;
using vorta::grid::DataSetModel;
using vorta::grid::DBGrid;
using vorta::tree::DBTreeView;

namespace {

// Climbs from the focused widget through its parents, because during editing the focus is in a
// cell editor inside the grid and not on the grid itself. Returns null when nothing has the focus
// or no ancestor is of type T.
template <typename T> T* focused()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<T*>(w))
            return found;
    }
    return nullptr;
}

DataSetModel* modelOf(DBGrid* grid)
{
    // Null also comes back when the grid shows a model of another class, so callers must not read
    // null as "no grid".
    return grid ? qobject_cast<DataSetModel*>(grid->model()) : nullptr;
}

// A grid's data is open when its data set is; a grid over any other model counts as open.
bool isOpen(DBGrid* grid)
{
    if (!grid || !grid->model())
        return false;
    const DataSetModel* model = modelOf(grid);
    return !model || model->isOpen();
}

bool isOpenAndNotEmpty(DBGrid* grid)
{
    // isOpen comes first because it also proves that the grid and its model are not null.
    return isOpen(grid) && grid->model()->rowCount() > 0;
}

} // namespace

DBGrid* TSystemDM::FocusedGrid() const
{
    return focused<DBGrid>();
}

DBTreeView* TSystemDM::FocusedTree() const
{
    return focused<DBTreeView>();
}

void TSystemDM::SetGridTitle(const QList<DBGrid*>& Grids)
{
    // Read once before the loop, since each call may run a database query.
    const QString currency = GetCurrencyName();
    for (DBGrid* grid : Grids) {
        // A null grid gives a null model, so empty entries in the list are skipped here too.
        const DataSetModel* model = modelOf(grid);
        if (!model || !model->isServerDataSet())
            continue;
        grid->setMultiSelect(true);
        grid->setAutoSortMarking(true);
        grid->setMultiSortMarking(true);
        grid->setTextElideMode(Qt::ElideRight);
        for (int i = 0; i < grid->columnCount(); ++i) {
            vorta::grid::GridColumn& column = grid->column(i);
            // "USD" in a title serves as a placeholder: with EUR as the currency, "Sum, USD"
            // becomes "Sum, EUR". A repeated call then finds no "USD" and leaves the title alone.
            column.title = ReplaceStr(column.title, u"USD"_s, currency);
            // The emptiness test must come first, as first() may not be called on an empty list.
            // Only the first entry is compared, but the whole list is replaced.
            if (!column.pickList.isEmpty() && column.pickList.first() == u"Правый"_s)
                column.pickList = QStringList{u"Красный"_s, u"Синий"_s};
        }
        // The loop changes the column records through references; this one call after it makes the
        // grid take them all up.
        grid->applyColumns();
        grid->setTitleClickFilter([this, grid](int) { return GridTitleBtnClick(grid); });
        // Installed once per grid, however often the titles are set up again.
        if (!grid->property("vortaSortHandler").toBool()) {
            // Qt::UniqueConnection cannot recognise a repeated lambda, so the dynamic property set
            // below does that work. With this module as the context object, the connection ends
            // when either side is destroyed.
            connect(grid, &DBGrid::sortMarkingChanged, this,
                    [this, grid] { OnSortMarkingChanged(grid); });
            grid->setProperty("vortaSortHandler", true);
        }
        // The signal reports only later changes, so markers the grid already has are applied to
        // the rows here.
        OnSortMarkingChanged(grid);
    }
}

void TSystemDM::OnSortMarkingChanged(DBGrid* Grid)
{
    DataSetModel* model = modelOf(Grid);
    if (!model || !model->isOpen())
        return;
    try {
        model->sortByFields(Grid->sortKeys());
    } catch (...) {
        // A failed sort leaves the rows as they were; the markers stay.
    }
}

bool TSystemDM::GridTitleBtnClick(DBGrid* Grid)
{
    // Without an argument the focused grid decides. If there is none either, the click is let
    // through; only a grid that isn't open gives false.
    DBGrid* grid = Grid ? Grid : FocusedGrid();
    return !grid || isOpen(grid);
}

void TSystemDM::RefreshSum(DBGrid* Grid)
{
    if (!Grid || !Grid->model())
        return;
    vorta::db::AbstractDataSet* ds = modelOf(Grid) ? modelOf(Grid)->dataSet() : nullptr;
    if (!ds || !ds->isOpen()) {
        // With no open data set there is no cursor to protect, so the footers are recalculated
        // directly.
        Grid->recalcFooters();
        return;
    }
    ds->disableControls();
    // Remembers the current row, so that the user's place is kept if the recalculation moves the
    // cursor.
    const vorta::db::Bookmark mark = ds->bookmark();
    try {
        Grid->recalcFooters();
        // The bookmark is tested because its row may no longer be there to return to.
        if (ds->bookmarkValid(mark))
            ds->gotoBookmark(mark);
    } catch (...) {
        // A footer that cannot be summed keeps its old text.
    }
    // Pairs with disableControls above. Since the catch block swallows a failure of the
    // recalculation, this line is reached in that case too.
    ds->enableControls();
}

void TSystemDM::SetColsVisible(DBGrid* Grid)
{
    if (!Grid)
        return;
    TAppGridParamsDlg dlg(Grid, Grid->window());
    vorta::ui::exec(dlg);
}

// Qt can detect a duplicate only when the slot is a member function pointer, so a handler added
// here should be a method and not a lambda.
void TSystemDM::ConnectGridActions()
{
    // Unique connections: running this again (a test, a second main window) adds nothing.
    connect(GridSelectAll, &QAction::triggered, this, &TSystemDM::GridSelectAllExecute,
            Qt::UniqueConnection);
    connect(GridCopy, &QAction::triggered, this, &TSystemDM::GridCopyExecute, Qt::UniqueConnection);
    connect(GridPaste, &QAction::triggered, this, &TSystemDM::GridPasteExecute,
            Qt::UniqueConnection);
    connect(GridSaveSelection, &QAction::triggered, this, &TSystemDM::GridSaveSelectionExecute,
            Qt::UniqueConnection);
    connect(GridFont, &QAction::triggered, this, &TSystemDM::GridFontExecute, Qt::UniqueConnection);
    connect(GridColor, &QAction::triggered, this, &TSystemDM::GridColorExecute,
            Qt::UniqueConnection);
    connect(TreeFont, &QAction::triggered, this, &TSystemDM::TreeFontExecute, Qt::UniqueConnection);
    connect(TreeColor, &QAction::triggered, this, &TSystemDM::TreeColorExecute,
            Qt::UniqueConnection);
    connect(SetColumnsVisible, &QAction::triggered, this, &TSystemDM::SetColumnsVisibleExecute,
            Qt::UniqueConnection);
    connect(SetShotCut, &QAction::triggered, this, &TSystemDM::SetShotCutExecute,
            Qt::UniqueConnection);
    connect(Find, &QAction::triggered, this, &TSystemDM::FindExecute, Qt::UniqueConnection);
    connect(Print, &QAction::triggered, this, &TSystemDM::PrintExecute, Qt::UniqueConnection);
    connect(RefreshAllDataSet, &QAction::triggered, this, &TSystemDM::RefreshAllDataSetExecute,
            Qt::UniqueConnection);
}

void TSystemDM::SystemActionsUpdate()
{
    // A focused grid takes precedence, and the tree is looked up only without one. The Execute
    // methods look up the focus again for themselves, as it may have moved since this rule last
    // ran.
    DBGrid* grid = FocusedGrid();
    DBTreeView* tree = grid ? nullptr : FocusedTree();
    using Action = DBGrid::EditAction;
    GridSelectAll->setEnabled(grid && isOpenAndNotEmpty(grid) && grid->multiSelect() &&
                              (grid->editActions() & Action::SelectAll));
    GridCopy->setEnabled(grid && grid->hasSelection());
    // Copying asks only for a selection, while pasting and saving to a file also need open data
    // and a permitted edit action. Saving has no flag of its own and goes by the grid's Copy flag.
    GridPaste->setEnabled(grid && isOpen(grid) && grid->hasSelection() &&
                          (grid->editActions() & Action::Paste));
    GridSaveSelection->setEnabled(grid && isOpen(grid) && grid->hasSelection() &&
                                  (grid->editActions() & Action::Copy));
    GridFont->setEnabled(grid != nullptr);
    GridColor->setEnabled(grid != nullptr);
    // The two tree commands stay enabled whatever has the focus; their handlers return at once
    // when no tree has it.
    TreeFont->setEnabled(true);
    TreeColor->setEnabled(true);
    SetColumnsVisible->setEnabled(grid != nullptr);
    // A stored 1 hides the command. A missing value reads as 0 and leaves it visible.
    SetColumnsVisible->setVisible(SystemPropStorage->storedIntValue(u"IsSetColumn"_s, 0) != 1);
    PrintUpdate();
    Find->setEnabled(grid != nullptr || tree != nullptr);
    RefreshAllDataSet->setEnabled(grid != nullptr || tree != nullptr);
}

void TSystemDM::GridSelectAllExecute()
{
    if (DBGrid* grid = FocusedGrid())
        grid->selectAllRows();
}

void TSystemDM::GridCopyExecute()
{
    if (DBGrid* grid = FocusedGrid())
        grid->copySelection();
}

void TSystemDM::GridPasteExecute()
{
    if (DBGrid* grid = FocusedGrid())
        grid->pasteClipboard();
}

void TSystemDM::GridSaveSelectionExecute()
{
    QString fileName = u"file1"_s;
    DBGrid* grid = FocusedGrid();
    if (!grid)
        return;
    using vorta::gridexport::TableExporter;
    // The dialog starts where the user saved last, in the format chosen last (kept per user).
    const QString section = u"Сохранить в файл"_s;
    const QString folder = AppIniFile ? AppIniFile->value(section, u"Folder"_s) : QString();
    // A remembered folder that has since been removed is dropped, and the dialog is then offered
    // the bare file name.
    if (!folder.isEmpty() && QDir(folder).exists())
        fileName = QDir(folder).filePath(fileName);
    // The dialog counts its filters from 0, the formats from 1.
    int filterIndex = AppIniFile ? AppIniFile->intValue(section, u"FilterIndex"_s, 0) : 0;
    // filterIndex goes in as the preselected filter and is passed by address, so the choice made
    // in the dialog can come back through it.
    fileName = vorta::ui::saveFileName(u"Зберегти"_s, TableExporter::dialogFilter().split(u";;"_s),
                                       fileName, &filterIndex, grid->window());
    if (fileName.isEmpty())
        return;
    // Shifts from the dialog's count to that of the formats: filter 0 is format 1, filter 2 is
    // format 3.
    const auto format = TableExporter::formatFromFilterIndex(filterIndex + 1);
    // Done before writing, so that the file, the error message and the remembered folder all use
    // the final name.
    fileName = TableExporter::fileNameWithExtension(fileName, format);
    QString error;
    // Comma-separated values in the user's locale, so that a spreadsheet splits the columns.
    if (!TableExporter::writeFile(format, vorta::grid::exportTable(*grid, true), fileName, &error,
                                  QLocale())) {
        // A file that was not written must not pass for saved.
        vorta::ui::error(u"Не удалось сохранить файл %1\r%2"_s.arg(fileName, error));
        return;
    }
    // Reached only after a successful write, so a cancelled or failed save leaves the remembered
    // folder and format as they were. The index is stored counting from 0, just as it is read
    // above.
    if (AppIniFile) {
        AppIniFile->setValue(section, u"Folder"_s, QFileInfo(fileName).absolutePath());
        AppIniFile->setValue(section, u"FilterIndex"_s, filterIndex);
    }
}

void TSystemDM::GridFontExecute()
{
    DBGrid* grid = FocusedGrid();
    // No focused grid and no current column both end up as a negative number, so one test covers
    // the two cases.
    const int column = grid ? grid->currentColumn() : -1;
    if (column < 0)
        return;
    // A column's font is optional; until one is set, the dialog starts from the grid's own font.
    // The choice goes into this local copy, so cancelling leaves the column untouched.
    QFont font = grid->column(column).font.value_or(grid->font());
    if (!vorta::ui::chooseFont(font, grid->window()))
        return;
    grid->column(column).font = font;
    grid->applyColumns();
}

void TSystemDM::GridColorExecute()
{
    DBGrid* grid = FocusedGrid();
    const int column = grid ? grid->currentColumn() : -1;
    if (column < 0)
        return;
    // As with the font, a column without its own colour starts from the grid's background colour.
    const QColor initial =
        grid->column(column).color.value_or(grid->palette().color(QPalette::Base));
    const QColor color = vorta::ui::chooseColor(initial, grid->window());
    // An invalid colour means that nothing was chosen; storing it would give the column a colour
    // value that is no colour.
    if (!color.isValid())
        return;
    grid->column(column).color = color;
    grid->applyColumns();
}

void TSystemDM::TreeFontExecute()
{
    DBTreeView* tree = FocusedTree();
    if (!tree)
        return;
    QFont font = tree->font();
    // The font applies to the whole tree, unlike the grid command, which changes one column.
    if (vorta::ui::chooseFont(font, tree->window()))
        tree->setFont(font);
}

void TSystemDM::TreeColorExecute()
{
    DBTreeView* tree = FocusedTree();
    if (!tree)
        return;
    const QColor color =
        vorta::ui::chooseColor(tree->palette().color(QPalette::Base), tree->window());
    if (!color.isValid())
        return;
    // Works on a copy of the palette, so that only the background role changes and the tree keeps
    // its other colours. setColor without a group covers the active, inactive and disabled states
    // together.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, color);
    tree->setPalette(palette);
}

void TSystemDM::SetColumnsVisibleExecute()
{
    // The focused grid may be null here; SetColsVisible returns without a dialog in that case.
    SetColsVisible(FocusedGrid());
}

void TSystemDM::SetShotCutExecute()
{
    // ShownWindow is empty until the main window sets it, and calling an empty std::function
    // throws. The function may also return null when no module window is shown.
    QWidget* window = ShownWindow ? ShownWindow() : nullptr;
    if (!window)
        return;
    TAppActionsParamsDlg dlg(window, window->window());
    vorta::ui::exec(dlg);
}

void TSystemDM::FindExecute()
{
    vorta::widgets::LocateTarget target;
    if (DBGrid* grid = FocusedGrid()) {
        // A closed grid ends the search here; the tree branch is not tried as a substitute.
        if (!isOpen(grid))
            return;
        target = vorta::grid::locateTarget(*grid);
    } else if (DBTreeView* tree = FocusedTree()) {
        if (!tree->hasOpenDataSet())
            return;
        target = tree->locateTarget();
    } else {
        return;
    }
    // Both branches fill the same kind of target, so one dialog serves grids and trees alike.
    vorta::widgets::LocateDialog::locate(target, QApplication::activeWindow());
}

void TSystemDM::RefreshAllDataSetExecute()
{
    QWidget* window = ShownWindow ? ShownWindow() : nullptr;
    // qobject_cast turns both a null window and a window of another class into null, so the
    // question below appears only when there is something to refresh.
    auto* slave = qobject_cast<TSlaveForm*>(window);
    if (!slave)
        return;
    // The module does no refreshing itself: after a yes it calls the window's ActivateHook, and
    // the window decides what that involves. RefreshDataSet is not called from here.
    if (vorta::ui::confirm(u"Обновить данные?"_s))
        slave->ActivateHook();
}
