/*
 * Lets the user find a row by a text fragment and hands one of its fields back to the caller.
 * CallSearchDlg lends a single reusable data set to TSearchDlg, which gives it a statement with
 * two replaceable parts, the condition and the sort column. The dialog first opens it over no
 * rows, and each search closes it, replaces both parts and opens it again. The chosen row is not
 * copied: the caller reads it from the data set after the dialog is accepted and before the
 * dialog's destructor closes it.
 */
#include "client/shell/USearchDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/USystemDM.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Ui.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Поиск в диалоге"_s;
// Used both in the text of SearchCondition and in the setParam call of SearchExecute, which must
// agree on the name.
const QString kFragmentParam = u"SEARCHFRAGMENT"_s;

// Column names come from the callers' code, but they are spliced into the statement: only
// plain identifiers pass.
bool isPlainIdentifier(const QString& name)
{
    // A letter followed by up to 62 letters, digits, "_" or "$". "NAME" passes; "A.NAME" and "NAME
    // DESC" do not, so qualified names and expressions cannot be search columns.
    static const QRegularExpression plain(u"^[A-Za-z][A-Za-z0-9_$]{0,62}$"_s);
    return plain.match(name).hasMatch();
}

// Prepares or opens the search data set, connecting first, through the group helpers of the
// system data module; without one (a dialog used on its own) the same steps are taken here, a
// server error shown with the common message and the data set's name.
bool runSearchStep(vorta::db::DataSet* DataSet, bool Open)
{
    if (!DataSet)
        return false;
    if (SystemDM)
        return (Open ? SystemDM->OpenDataSet({DataSet}, true) : SystemDM->PrepareDataSet({DataSet}))
               == 0;
    vorta::db::Database* db = DataSet->database();
    // Without the system module the connection is made here if it is absent or closed; if that
    // fails, the data set is not touched.
    if ((!db || !db->isOpen()) && !(FAppDM && FAppDM->IBConnect()))
        return false;
    try {
        if (Open)
            DataSet->open();
        else
            DataSet->prepare();
        return true;
    } catch (const vorta::db::Error& E) {
        vorta::ui::error(ServerErrorMessage(ServerErrorText(E) + u'\r' + DataSet->name()));
        return false;
    }
}

} // namespace

// True means that a row was chosen and its ResultField is not null. Result is cleared first, so a
// cancelled search, an unknown field or a null value leaves it null and gives false.
bool TFAppDM::CallSearchDlg(const QString& Title, const QString& SelectSQL, QVariant& Result,
                            const QString& ResultField,
                            const QList<QPair<QString, QString>>& Columns)
{
    Result = QVariant();
    // Created at the first search and kept for later ones, so each dialog must set its own
    // statement and conditions.
    if (!SearchSQL) {
        SearchSQL = new vorta::db::DataSet(this);
        SearchSQL->setName(u"SearchSQL"_s);
        SearchSQL->setDatabase(FIBAppDB);
        SearchSQL->setTransaction(TrRead);
    }
    TSearchDlg dlg(Title, SelectSQL, Columns, SearchSQL, QApplication::activeWindow());
    if (vorta::ui::exec(dlg) != QDialog::Accepted)
        return false;
    // The chosen row is still current: the dialog closes the data set only when it goes.
    const int field = SearchSQL->fieldIndex(ResultField);
    if (field >= 0 && SearchSQL->currentRow() >= 0)
        Result = SearchSQL->value(SearchSQL->currentRow(), field);
    return !Result.isNull();
}

// For NAME the text added is "@@WhereSearch%Where NAME Like '111'@ Order by @@OrderName%NAME@".
// WhereSearch and OrderName are the names that the setCondition calls use, so they must be changed
// together.
QString TSearchDlg::SearchStatement(const QString& SelectSQL, const QString& FirstColumn)
{
    return SelectSQL + u" @@WhereSearch%Where "_s + FirstColumn + u" Like '111'@ Order by @@OrderName%"_s
           + FirstColumn + u"@"_s;
}

QString TSearchDlg::SearchCondition(const QString& Column)
{
    // The fragment arrives as a parameter; the column side is upper-cased under the Cyrillic
    // collation so that both sides compare in one case.
    return u"Where Upper("_s + Column + u" collate PXW_CYRL) Like cast(:"_s + kFragmentParam
           + u" as varchar(1024)) escape '\\'"_s;
}

// Makes a "contains" pattern in which the user's own wildcards are plain characters: " 5%_a "
// becomes "%5\%\_A%". The escape character must be the one named in SearchCondition.
QString TSearchDlg::SearchPattern(const QString& Fragment)
{
    QString upper = QLocale().toUpper(Fragment.trimmed());
    // Backslashes are doubled first; done later, this would also double those added for "%" and
    // "_".
    upper.replace(u"\\"_s, u"\\\\"_s);
    upper.replace(u"%"_s, u"\\%"_s);
    upper.replace(u"_"_s, u"\\_"_s);
    return u"%"_s + upper + u"%"_s;
}

TSearchDlg::TSearchDlg(const QString& Title, const QString& SelectSQL,
                       const QList<TSearchColumn>& Columns, vorta::db::DataSet* SearchSQL,
                       QWidget* Parent)
    : QDialog(Parent), m_searchSQL(SearchSQL)
{
    setObjectName(u"SearchDlg"_s);
    setWindowTitle(u"Поиск"_s + u" ["_s + Title + u"]"_s);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* fieldLabel = new QLabel(u"Искать в"_s, this);
    SearchField = new QComboBox(this);
    SearchField->setObjectName(u"SearchField"_s);
    fieldLabel->setBuddy(SearchField);
    auto* fragmentLabel = new QLabel(u"Фрагмент "_s, this);
    FragmentEdit = new QLineEdit(this);
    FragmentEdit->setObjectName(u"FragmentEdit"_s);
    FragmentEdit->setClearButtonEnabled(true);
    fragmentLabel->setBuddy(FragmentEdit);
    SearchBtn = new QToolButton(this);
    SearchBtn->setObjectName(u"SearchBtn"_s);
    SearchBtn->setText(u"Найти"_s);
    SearchBtn->setToolTip(u"Искать фрагмент"_s);
    const QIcon findIcon = QIcon::fromTheme(u"edit-find"_s);
    if (!findIcon.isNull()) {
        SearchBtn->setIcon(findIcon);
        SearchBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    top->addWidget(fieldLabel);
    top->addWidget(SearchField, 1);
    top->addWidget(fragmentLabel);
    top->addWidget(FragmentEdit, 2);
    top->addWidget(SearchBtn);
    layout->addLayout(top);

    SearchGrid = new vorta::grid::DBGrid(this);
    SearchGrid->setObjectName(u"SearchGrid"_s);
    SearchGrid->setMultiSelect(false);
    SearchGrid->setAutoSortMarking(false);
    // Lets eventFilter refit the columns on a resize and treat Enter in the grid as a choice.
    SearchGrid->installEventFilter(this);
    layout->addWidget(SearchGrid, 1);
    // Says when a search found nothing, so that an empty grid is not taken for a failure.
    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(u"ResultLabel"_s);
    layout->addWidget(ResultLabel);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    SelectBtn = new QPushButton(u"Выбрать"_s, this);
    SelectBtn->setObjectName(u"SelectBtn"_s);
    SelectBtn->setEnabled(false);
    // Neither push button may become the automatic default: Enter in the fragment box is to start
    // the search, not press a button as well.
    SelectBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(u"Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    CancelBtn->setAutoDefault(false);
    bottom->addWidget(SelectBtn);
    bottom->addWidget(CancelBtn);
    layout->addLayout(bottom);

    connect(SearchBtn, &QToolButton::clicked, this, &TSearchDlg::SearchExecute);
    connect(FragmentEdit, &QLineEdit::returnPressed, this, &TSearchDlg::SearchExecute);
    connect(SelectBtn, &QPushButton::clicked, this, &TSearchDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TSearchDlg::reject);
    connect(SearchGrid, &QAbstractItemView::doubleClicked, this, &TSearchDlg::accept);

    QList<vorta::grid::GridColumn> gridColumns;
    // The combo box and m_columnNames grow together, so an index in one is valid in the other; a
    // refused column is left out of both and of the grid.
    for (const TSearchColumn& column : Columns) {
        if (!isPlainIdentifier(column.first))
            continue;
        gridColumns << vorta::grid::GridColumn(column.first.toUpper(), column.second);
        SearchField->addItem(column.second);
        m_columnNames << column.first;
    }
    SearchGrid->setColumns(gridColumns);

    m_model = new vorta::grid::DataSetModel(m_searchSQL, this);
    SearchGrid->setModel(m_model);

    // The statement needs a first column for its default parts, so with no usable column nothing
    // is opened.
    if (m_searchSQL && !m_columnNames.isEmpty()) {
        // The data set is reused between dialogs, so it is closed before its statement is
        // replaced.
        m_searchSQL->close();
        m_searchSQL->setSelectSql(SearchStatement(SelectSQL, m_columnNames.first()));
        // Opened over no rows rather than only prepared: the statement is checked all the same,
        // and the grid has its fields, so that its titles show before the first search.
        m_searchSQL->setCondition(u"WhereSearch"_s, u"Where 1=0"_s);
        runSearchStep(m_searchSQL, true);
    }
    IDKey = -1;
    SearchField->setCurrentIndex(0);

    // The size the user last gave the dialog.
    m_storage = TSystemDM::KeepDialogSize(this, kSection, QSize(560, 380), QSize(320, 200));
    FitColumns();
    FragmentEdit->setFocus();
}

TSearchDlg::~TSearchDlg()
{
    if (m_storage->iniFile())
        m_storage->save();
    // The grid lets go of its model before the data set closes, so it does not follow a data set
    // that is being shut.
    SearchGrid->setModel(nullptr);
    if (m_searchSQL)
        m_searchSQL->close();
}

void TSearchDlg::FitColumns()
{
    const int count = SearchGrid->columnCount();
    if (count == 0)
        return;
    // The columns share the grid's width (the vertical scroll bar's room left free).
    const int available = SearchGrid->width() - 2 * SearchGrid->frameWidth()
                          - SearchGrid->verticalScrollBar()->sizeHint().width();
    // With 620 pixels free, three columns get 206 each. With 100 free and four columns the share
    // would be 25, so each gets the minimum of 60 and the row is wider than the grid.
    const int width = std::max(60, available / count);
    for (int i = 0; i < count; ++i) {
        SearchGrid->column(i).width = width;
        // A column without a visible section gets a negative number; its width is remembered but
        // there is nothing to resize.
        const int section = SearchGrid->sectionOfColumn(i);
        if (section >= 0)
            SearchGrid->setColumnWidth(section, width);
    }
}

void TSearchDlg::SearchExecute()
{
    const int chosen = SearchField->currentIndex();
    // A blank fragment starts no search, as its pattern "%%" would match every non-null text.
    if (FragmentEdit->text().trimmed().isEmpty() || !m_searchSQL || chosen < 0
        || chosen >= m_columnNames.size())
        return;
    // The column name goes into the statement as text, which is acceptable because m_columnNames
    // holds only names that passed isPlainIdentifier; the fragment itself travels as a parameter.
    const QString column = m_columnNames.at(chosen);
    m_searchSQL->close();
    m_searchSQL->setCondition(u"OrderName"_s, column);
    m_searchSQL->setCondition(u"WhereSearch"_s, SearchCondition(column));
    m_searchSQL->setParam(kFragmentParam, SearchPattern(FragmentEdit->text()));
    const bool opened = runSearchStep(m_searchSQL, true);
    SearchGrid->clearSortMarkers();
    // A failed opening clears the label instead of saying that nothing was found, as the two
    // outcomes differ.
    if (!opened || CurrentKey().isNull()) {
        SelectBtn->setEnabled(false);
        ResultLabel->setText(opened ? u"Ничего не найдено."_s : QString());
        return;
    }
    ResultLabel->setText(u"Найдено: %1"_s.arg(m_searchSQL->recordCount()));
    SelectBtn->setEnabled(true);
    SearchGrid->setSortMarker(SearchGrid->columnByField(column), vorta::grid::SortMarker::Down);
    // With the focus in the grid, Enter picks the current row straight after the search.
    SearchGrid->setFocus();
}

// Null when the data set is closed, has no current row or has no IDKEY column. The statement must
// therefore select IDKEY, or no row can be chosen.
QVariant TSearchDlg::CurrentKey() const
{
    if (!m_searchSQL || !m_searchSQL->isOpen() || m_searchSQL->currentRow() < 0)
        return {};
    const int key = m_searchSQL->fieldIndex(u"IDKEY"_s);
    return key < 0 ? QVariant() : m_searchSQL->value(m_searchSQL->currentRow(), key);
}

// The button, a double click and Enter in the grid all end here, so the check for a row is made
// once for all three.
void TSearchDlg::accept()
{
    // Only a found row closes the dialog as confirmed; otherwise it stays open.
    const QVariant key = CurrentKey();
    if (key.isNull())
        return;
    IDKey = key;
    QDialog::accept();
}

bool TSearchDlg::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == SearchGrid && Event->type() == QEvent::Resize)
        FitColumns();
    if (Watched == SearchGrid && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // The key is consumed, so it is not handled a second time by the grid or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
