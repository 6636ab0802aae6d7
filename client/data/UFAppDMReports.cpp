// The report lists of TFAppDM: the kinds of report, the module windows that own system reports
// and the system reports of one window class.
#include "client/data/UFAppDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Transaction.h"

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSetEvent;
using vorta::db::FieldType;
using vorta::db::MemoryDataSet;

namespace {

// Builds two fixed in-memory lists, the report types and the module windows, and a query for the
// system reports of one window class. CreateReportLists only creates the objects; the rows arrive
// when a list is opened, because its AfterOpen handler hides the technical columns, sets the label
// and calls refill with a constant table. ReportModuleList also serves as master of SystemReport,
// so its ClassName values must equal the UNITNAME values stored in the database.
struct ReportType
{
    int IDKey;
    const char16_t* Text;
    int ImageIndex;
};
const ReportType kReportTypes[] = {{0, u"Системные отчеты", 27}, {1, u"Общие отчеты", 28}};

// The texts must fit the field sizes set in CreateReportLists: 60 characters for Text and 30 for
// ClassName.
struct ReportModule
{
    const char16_t* Text;
    const char16_t* ClassName;
};
// The module windows that can own system reports; ClassName is SystemReport.UNITNAME. A row's
// position is its IDKey.
const ReportModule kReportModules[] = {
    {u"Менеджер списков", u"TAppManager"},
    {u"Каталог", u"TCatalogForm"},
    {u"Список заказов", u"TOrderList"},
    {u"Содержание заказа", u"TFormOrderContent"},
    {u"Список заказов на поставку", u"TOrderListRequest"},
    {u"Содержание заказа на поставку", u"TFormOrderContentRequest"},
    {u"Приход список документов", u"TFormInvoice01"},
    {u"Списание список документов", u"TFormInvoice02"},
    {u"Движение список документов", u"TFormInvoice03"},
    {u"Продажа список документов", u"TFormInvoice04"},
    {u"Приход содержание документа", u"TFormDealerShip01"},
    {u"Списание содержание документа", u"TFormDealerShip02"},
    {u"Движение содержание документа", u"TFormDealerShip03"},
    {u"Продажа содержание документа", u"TFormDealerShip04"},
    {u"Оплата заказов", u"TFormPayment"},
    {u"Инвентаризация", u"TInventoryForm"},
};

// Only the display is affected: a hidden field keeps its value, and ClassName is still read as a
// link value. The field must exist, so this is called once the list is open.
void hide(AbstractDataSet* dataSet, const QString& field)
{
    dataSet->fieldByName(field)->setVisible(false);
}

// Appends and posts each row, then stands on the first one.
template <class Row, class Fill> void refill(MemoryDataSet* dataSet, const Row& rows, Fill fill)
{
    // Keeps attached controls from following each removal and append while the list is rebuilt.
    dataSet->disableControls();
    // Row by row: emptyTable opens the table again, which would call this once more.
    while (!dataSet->isEmpty()) {
        dataSet->first();
        dataSet->remove();
    }
    // The fill callback sets the fields of the row just appended, so it must neither move the
    // cursor nor post.
    for (const auto& row : rows) {
        dataSet->append();
        fill(row);
        dataSet->post();
    }
    // After the appends the cursor is on the last row. Moving it back makes the first module,
    // TAppManager, the current master row of SystemReport.
    dataSet->first();
    dataSet->enableControls();
}

} // namespace

// Called from CreateRecordDataSets. The handlers are set before a list can be opened, so the first
// opening already fills it.
void TFAppDM::CreateReportLists()
{
    ReportTypes = new MemoryDataSet(this);
    ReportTypes->setName(u"ReportTypes"_s);
    ReportTypes->addDataField(u"IDKey"_s, FieldType::Integer);
    ReportTypes->addDataField(u"TEXT"_s, FieldType::String, 20);
    ReportTypes->addDataField(u"ImageIndex"_s, FieldType::Integer);
    ReportTypes->setHandler(DataSetEvent::AfterOpen,
                            [this](AbstractDataSet&) { ReportTypesAfterOpen(); });

    ReportModuleList = new MemoryDataSet(this);
    ReportModuleList->setName(u"ReportModuleList"_s);
    ReportModuleList->addDataField(u"IDKey"_s, FieldType::Integer);
    ReportModuleList->addDataField(u"TEXT"_s, FieldType::String, 60);
    ReportModuleList->addDataField(u"ClassName"_s, FieldType::String, 30);
    ReportModuleList->setHandler(DataSetEvent::AfterOpen,
                                 [this](AbstractDataSet&) { ReportModuleListAfterOpen(); });

    // Runs the same query as SystemReport but is read-only and gets no master here, so :ClassName
    // has to be supplied by whoever opens it.
    ReportForUnit = new vorta::db::DataSet(this);
    ReportForUnit->setName(u"ReportForUnit"_s);
    ReportForUnit->setDatabase(FIBAppDB);
    ReportForUnit->setTransaction(TrRead);
    ReportForUnit->setSelectSql(
        u"Select * from SystemReport where UnitName=:ClassName order by text"_s);
    ReportForUnit->setReadOnly(true);
}

// Runs at each opening. The old rows are removed first, so opening the list again does not double
// them.
void TFAppDM::ReportTypesAfterOpen()
{
    hide(ReportTypes, u"IDKey"_s);
    hide(ReportTypes, u"ImageIndex"_s);
    ReportTypes->fieldByName(u"TEXT"_s)->setLabel(u"Тип отчета"_s);
    refill(ReportTypes, kReportTypes, [this](const ReportType& row) {
        ReportTypes->setValue(u"IDKey"_s, row.IDKey);
        ReportTypes->setValue(u"TEXT"_s, QString::fromUtf16(row.Text));
        ReportTypes->setValue(u"ImageIndex"_s, row.ImageIndex);
    });
}

void TFAppDM::ReportModuleListAfterOpen()
{
    hide(ReportModuleList, u"IDKey"_s);
    hide(ReportModuleList, u"ClassName"_s);
    ReportModuleList->fieldByName(u"TEXT"_s)->setLabel(u"Название модуля"_s);
    // Captured by reference so that it counts on from row to row: TAppManager gets 0, TCatalogForm
    // 1 and TInventoryForm 15. Inserting a module in the middle of the table shifts the keys after
    // it.
    int key = 0;
    refill(ReportModuleList, kReportModules, [this, &key](const ReportModule& row) {
        ReportModuleList->setValue(u"IDKey"_s, key++);
        ReportModuleList->setValue(u"TEXT"_s, QString::fromUtf16(row.Text));
        ReportModuleList->setValue(u"ClassName"_s, QString::fromUtf16(row.ClassName));
    });
}
