// The record-editing protocol of TFAppDM: the record-dialog registry, the common event handler,
// delete, save and cancel, the post-error handler and the shared lookup and report data sets.
#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QScopeGuard>

using namespace Qt::StringLiterals;
using vorta::db::DataSet;

// Carries a record from insert or edit through to commit or rollback. CreateRecordDataSets builds
// the lookup and report data sets and attaches the report ones to CommonApp, whose handler passes
// their events to CommonAppDataSetEvent. That method links a new row to its master; after an
// insert or edit it opens the lookup lists named in this table and calls the record dialog
// factory. The row's position here is the page number the factory gets, so reordering rows changes
// the page of a data set. SaveDataSet, DeleteRecordDlg and CommonPostError then end the update
// transaction if one is running.
const std::array<TEditDialogRow, 32> EditDialogTable = {{
    {"REPORTL1", ""},
    {"REPORTL2", "REPORTL1DLG"},
    {"REPORT", "REPORTL2DLG"},
    {"SYSTEMREPORT", ""},
    {"DEPOT", ""},
    {"CUSTOMERL1", ""},
    {"CUSTOMER", "CUSTOMERL1DLG"},
    {"DISCOUNTCATEGORY", ""},
    {"SUPPLYCATEGORY", ""},
    {"EXCHANGE", ""},
    {"SUPPLIER", ""},
    {"COMMODITYL1", "COMMODITYL0DLG"},
    {"COMMODITYL2", "COMMODITYL1DLG"},
    {"COMMODITY", "COMMODITYL2DLG,DiscountCategoryDlg,SupplyCategoryDlg"},
    {"COMMODITYDETAILS", "COMMODITYDLG,DiscountCategoryDlg,SupplyCategoryDlg"},
    {"ORDERLIST", ""},
    {"COMMODITYL0", ""},
    {"INVOICE01", "DEPOTDLG"},
    {"INVOICE02", "DEPOTDLG"},
    {"INVOICE03", "DEPOTDLG"},
    {"INVOICE04", "DEPOTDLG"},
    {"DEALERSHIP01", ""},
    {"DEALERSHIP02", ""},
    {"DEALERSHIP03", ""},
    {"DEALERSHIP04", ""},
    {"ORDERCONTENT", ""},
    {"ORDERCONTENTREQUEST", ""},
    {"ORDERLISTREQUEST", ""},
    {"ORDERMONEY", ""},
    {"INVENTORYLIST", ""},
    {"DISCOUNTCUSTOMER", ""},
    {"USERPROFILE", ""},
}};

namespace {


// Case must not count: the table spells names in capitals, while the data sets are called, for
// example, ReportL1 and CommodityL2Dlg.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The data set's own update transaction when one is set and running, else null.
vorta::db::Transaction* ActiveUpdateTransaction(DataSet* dataSet)
{
    if (!dataSet->hasUpdateTransaction())
        return nullptr;
    vorta::db::Transaction* tr = dataSet->updateTransaction();
    return tr->isActive() ? tr : nullptr;
}

} // namespace

// Gives the position of the data set's name in EditDialogTable, or -1 for null or a name not
// listed. ReportL2, for example, matches REPORTL2 and gives 1. The loop runs to the end, so if a
// name were entered twice the later row would win.
int TFAppDM::GetDataSetIndex(vorta::db::DataSet* DataSet) const
{
    if (!DataSet)
        return -1;
    const QString name = DataSet->name().toUpper();
    int page = -1;
    for (size_t i = 0; i < EditDialogTable.size(); ++i) {
        if (SameName(name, QString::fromLatin1(EditDialogTable[i].DataSetName)))
            page = static_cast<int>(i);
    }
    return page;
}

// Handles three event kinds and ignores the rest. OnNewRecord only fills the link column and
// returns; AfterInsert and AfterEdit open the dialog, provided the data set is listed in
// EditDialogTable.
void TFAppDM::CommonAppDataSetEvent(vorta::db::DataSet* DataSet, int Event)
{
    if (!DataSet)
        return;
    const QString name = DataSet->name();
    if (Event == static_cast<int>(DataSetEventKind::OnNewRecord)) {
        // A new report row is linked to the current row of its master list.
        auto link = [DataSet](vorta::db::AbstractDataSet* master, const QString& from, const QString& to) {
            // With a closed or empty master there is no current row to take a key from, so the
            // link column is left as it is.
            if (master && master->isOpen() && !master->isEmpty() && DataSet->findField(to))
                DataSet->setValue(to, master->value(from));
        };
        if (SameName(name, u"REPORTL2"_s))
            link(ReportL1, u"IDKEY"_s, u"IDREPORTL1"_s);
        else if (SameName(name, u"REPORT"_s))
            link(ReportL2, u"IDKEY"_s, u"IDREPORTL2"_s);
        else if (SameName(name, u"SYSTEMREPORT"_s))
            link(ReportModuleList, u"CLASSNAME"_s, u"UNITNAME"_s);
        return;
    }
    if (Event != static_cast<int>(DataSetEventKind::AfterInsert) &&
        Event != static_cast<int>(DataSetEventKind::AfterEdit))
        return;
    // A data set missing from the table has no dialog page, so it is edited without a dialog.
    const int page = GetDataSetIndex(DataSet);
    if (page < 0)
        return;

    TDataSetGroup lookups;
    const QString names =
        QString::fromLatin1(EditDialogTable[static_cast<size_t>(page)].LookupDataSets);
    // For COMMODITY this yields COMMODITYL2DLG, DiscountCategoryDlg and SupplyCategoryDlg; an
    // empty entry yields no names. A name that FindDataSet does not know is skipped without a
    // message.
    for (const QString& lookupName : names.split(u',', Qt::SkipEmptyParts)) {
        if (vorta::db::DataSet* lookup = FindDataSet(lookupName.trimmed()))
            lookups.append(lookup);
    }
    // Each lookup list is opened on its own; one that fails is reported and the dialog still
    // opens.
    for (vorta::db::AbstractDataSet* lookup : lookups)
        OpenDataSet({lookup}, true);
    // Closes the lists when this method returns, also when the factory throws. The factory must
    // therefore be finished with the lookups by the time it returns.
    auto closeLookups = qScopeGuard([&lookups] {
        if (!lookups.isEmpty())
            CloseDataSet(lookups);
    });
    if (RecordDialogFactory)
        RecordDialogFactory(DataSet, page);
}

// Asks the user, removes the current row and commits. True means the row was removed and no error
// came up; false covers an unusable data set, a refusal by the user, an abort and a server error
// alike.
bool TFAppDM::DeleteRecordDlg(vorta::db::DataSet* DataSet)
{
    if (!DataSet || !DataSet->isOpen() || DataSet->isEmpty())
        return false;
    // The row is named in the question only if the data set has a TEXT column.
    const QString question =
        DataSet->findField(u"TEXT"_s)
            ? u"Удалить строку [%1]? Вы уверены?"_s.arg(DataSet->value(u"TEXT"_s).toString())
            : u"Удалить строку? Вы уверены?"_s;
    if (!vorta::ui::confirm(question))
        return false;
    try {
        DataSet->remove();
        // The commit stands inside the try, so an error raised by it is reported and rolled back
        // just like one raised by the removal.
        if (vorta::db::Transaction* tr = ActiveUpdateTransaction(DataSet))
            tr->commit();
        return true;
    } catch (const vorta::db::Abort&) {
        // A handler refused the delete and has said why.
        return false;
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e));
        if (vorta::db::Transaction* tr = ActiveUpdateTransaction(DataSet))
            tr->rollback();
        return false;
    }
}

// Mode 0 posts and commits, Mode 1 cancels and rolls back, and another value does nothing. The
// result is -1 only when Mode 0 fails; a null data set counts as success with 0.
int TFAppDM::SaveDataSet(vorta::db::DataSet* DataSet, int Mode)
{
    if (!DataSet)
        return 0;
    if (Mode == 0) {
        try {
            DataSet->post();
            // The transaction is looked up after the post, since only then is it known whether one
            // is running. Without an active one there is nothing to commit here.
            if (vorta::db::Transaction* tr = ActiveUpdateTransaction(DataSet))
                tr->commit();
            // A data set with a refresh statement has re-read the posted row already; pending
            // cached updates must not be thrown away by a re-read.
            if (DataSet->refreshSql().isEmpty() && !DataSet->cachedUpdates())
                DataSet->refresh();
        } catch (const vorta::db::Abort&) {
            // The post-error handler has already shown the message.
            return -1;
        } catch (const vorta::db::Error& e) {
            // The row stays in edit mode with the user's values and the transaction stays open,
            // so that the user can correct the row and post again.
            vorta::ui::error(ServerErrorMessage(e));
            return -1;
        }
        QApplication::beep();
        return 0;
    }
    if (Mode == 1) {
        // The edit is dropped in the data set first, and then whatever the transaction still holds
        // is undone on the server.
        DataSet->cancel();
        if (vorta::db::Transaction* tr = ActiveUpdateTransaction(DataSet))
            tr->rollback();
    }
    return 0;
}

// Shows the server's message, has the post end as an abort and rolls back. SaveDataSet and
// RunGuarded treat an abort as already reported, so the user sees a single message.
void TFAppDM::CommonPostError(vorta::db::DataSet* DataSet, const vorta::db::Error& E,
                              TDataAction& Action)
{
    vorta::ui::error(ServerErrorMessage(E));
    Action = TDataAction::Abort;
    if (DataSet) {
        if (vorta::db::Transaction* tr = ActiveUpdateTransaction(DataSet))
            tr->rollback();
    }
}

// Inserts a new row with the values of the current one and saves it at once, without the record
// dialog. If saving fails, the new row is cancelled and its transaction rolled back.
void TFAppDM::CreateRecordCopy(vorta::db::DataSet* DataSet)
{
    // Nothing to copy from: a closed data set, or no row before a copy was asked for.
    if (!DataSet || !DataSet->isOpen())
        return;
    // True when the user stands on a new row nothing has been typed into. Such a row has no values
    // worth copying, so it is cancelled below and the copy is taken from the row that becomes
    // current.
    const bool reuseNew =
        DataSet->state() == vorta::db::DataSetState::Insert && !DataSet->isModified();
    vorta::db::DataSetsContainer* container = DataSet->container();
    const bool wasActive = container && container->isActive();
    // While the container is off, its handler does not answer the insert below; otherwise
    // CommonAppDataSetEvent would open the record dialog in the middle of the copy.
    if (container)
        container->setActive(false);
    // The container is switched on again however the copy ends.
    auto resume = qScopeGuard([container, wasActive] {
        // Restores the earlier state rather than simply switching on, so a container that was
        // already off stays off.
        if (container)
            container->setActive(wasActive);
    });

    const bool hasPictureExt = DataSet->findField(u"PICTUREEXT"_s) != nullptr;
    QList<QPair<QString, QVariant>> values;
    try {
        // The unmodified new row is given up for a fresh one before the row it stood on, so
        // that the values come from the row the user chose to copy.
        if (reuseNew)
            DataSet->cancel();
        if (DataSet->isEmpty())
            return;
        for (vorta::db::Field* field : DataSet->fields()) {
            // Only stored, non-blob columns are copied; calculated or lookup fields and blob
            // contents are left out.
            if (field->kind() != vorta::db::FieldKind::Data || field->isBlob())
                continue;
            // The key is left out because the copy needs one of its own. In the report data sets
            // the generator supplies it on the new record, and copying the old key would overwrite
            // it.
            if (field->name().compare(u"IDKEY"_s, Qt::CaseInsensitive) == 0)
                continue;
            if (hasPictureExt && field->name().compare(u"PICTUREEXT"_s, Qt::CaseInsensitive) == 0)
                continue;
            // The values are collected before the insert, because afterwards the current row is
            // the new one and the source can no longer be read through these fields.
            values.append({field->name(), field->value()});
        }
        DataSet->insert();
        for (const auto& [name, value] : values)
            DataSet->setValue(name, value);
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e));
        // The error may have come before or after the insert, so the row is cancelled only if one
        // is being edited.
        if (DataSet->isEditing())
            DataSet->cancel();
        return;
    }
    if (SaveDataSet(DataSet, 0) != 0)
        SaveDataSet(DataSet, 1);
}

// Finds a data set by name, ignoring case, and gives null if there is none. A new lookup list has
// to be added to this array, or EditDialogTable can name it without effect.
vorta::db::DataSet* TFAppDM::FindDataSet(const QString& Name) const
{
    const vorta::db::DataSet* const known[] = {
        ReportL1Dlg,       ReportL2Dlg,    CustomerL1Dlg, CommodityL0Dlg,
        CommodityL1Dlg,    CommodityL2Dlg, CommodityDlg,  DiscountCategoryDlg,
        SupplyCategoryDlg, DepotDlg,       SupplierDlg,   CustomerDlg,
        ReportL1,          ReportL2,       Report,        SystemReport,
        ReportForUnit};
    for (const vorta::db::DataSet* dataSet : known) {
        if (dataSet && SameName(dataSet->name(), Name))
            return const_cast<vorta::db::DataSet*>(dataSet);
    }
    return nullptr;
}

// Builds the objects in the order they depend on each other: CommonApp before the report data sets
// that join it, and each master before its detail. FIBAppDB, TrRead and TrWrite must be set up
// beforehand, as they are handed on here.
void TFAppDM::CreateRecordDataSets()
{
    CommonApp = new vorta::db::DataSetsContainer(this);
    CommonApp->setObjectName(u"CommonApp"_s);
    // An object that is not a DataSet becomes null in the cast, and CommonAppDataSetEvent returns
    // at once on null.
    CommonApp->setHandler([this](vorta::db::AbstractDataSet& dataSet, int event) {
        CommonAppDataSetEvent(qobject_cast<vorta::db::DataSet*>(&dataSet), event);
    });

    auto lookup = [this](const QString& name, const QString& sql) {
        auto* dataSet = new DataSet(this);
        dataSet->setName(name);
        dataSet->setDatabase(FIBAppDB);
        dataSet->setTransaction(TrRead);
        dataSet->setSelectSql(sql);
        dataSet->setReadOnly(true);
        return dataSet;
    };
    ReportL1Dlg = lookup(u"ReportL1Dlg"_s, u"Select * from ReportL1 order by text"_s);
    ReportL2Dlg = lookup(u"ReportL2Dlg"_s, u"Select * from ReportL2 order by text"_s);
    CustomerL1Dlg = lookup(u"CustomerL1Dlg"_s, u"Select * from CustomerL1 order by Text"_s);
    // Fetches just the key and the text; for Depot it gives Select IDKey, Text from Depot order by
    // Text.
    auto keyAndText = [](const QString& table) {
        return u"Select IDKey, Text from %1 order by Text"_s.arg(table);
    };
    CommodityL0Dlg = lookup(u"CommodityL0Dlg"_s, keyAndText(u"CommodityL0"_s));
    CommodityL1Dlg = lookup(u"CommodityL1Dlg"_s, keyAndText(u"CommodityL1"_s));
    CommodityL2Dlg = lookup(u"CommodityL2Dlg"_s, keyAndText(u"CommodityL2"_s));
    CommodityDlg = lookup(u"CommodityDlg"_s, keyAndText(u"Commodity"_s));
    DiscountCategoryDlg = lookup(u"DiscountCategoryDlg"_s, keyAndText(u"DiscountCategory"_s));
    SupplyCategoryDlg = lookup(u"SupplyCategoryDlg"_s, keyAndText(u"SupplyCategory"_s));
    DepotDlg = lookup(u"DepotDlg"_s, keyAndText(u"Depot"_s));
    SupplierDlg = lookup(u"SupplierDlg"_s, keyAndText(u"Supplier"_s));
    CustomerDlg = lookup(u"CustomerDlg"_s, keyAndText(u"Customer"_s));

    // The shared report data sets: read in TrRead, written in TrWrite and committed by the
    // record protocol, keys taken on a new record, every row re-read after posting.
    auto report = [this](const QString& name, const QString& table, const QString& select,
                         const QStringList& columns) {
        auto* dataSet = new DataSet(this);
        dataSet->setName(name);
        dataSet->setDatabase(FIBAppDB);
        dataSet->setTransaction(TrRead);
        dataSet->setUpdateTransaction(TrWrite);
        dataSet->setSelectSql(select);
        // The statements are built from the column list, so a column missing from it is neither
        // inserted nor updated. TEXT becomes TEXT=?TEXT in the update and ?TEXT in the insert.
        QStringList assignments;
        QStringList params;
        for (const QString& column : columns) {
            assignments.append(column + u"=?"_s + column);
            params.append(u"?"_s + column);
        }
        dataSet->setInsertSql(u"Insert into %1 (%2) values (%3)"_s.arg(table, columns.join(u", "_s),
                                                                       params.join(u", "_s)));
        // The OLD_ prefix stands for the value before the edit, so the row is found by the key it
        // has on the server.
        dataSet->setUpdateSql(
            u"Update %1 set %2 where IDKEY=?OLD_IDKEY"_s.arg(table, assignments.join(u", "_s)));
        dataSet->setDeleteSql(u"Delete from %1 where IDKEY=?OLD_IDKEY"_s.arg(table));
        dataSet->setRefreshSql(u"Select * from %1 where IDKEY=?OLD_IDKEY"_s.arg(table));
        // The generator name follows from the table name: ReportL1 uses REPORTL1GEN, which must
        // exist in the database.
        dataSet->setGenerator(table.toUpper() + u"GEN"_s, u"IDKEY"_s,
                              DataSet::GeneratorMode::OnNewRecord);
        dataSet->setContainer(CommonApp);
        dataSet->setPostErrorHandler(
            [this](vorta::db::AbstractDataSet& set, const vorta::db::Error& e) {
                // Fail is only the starting value; CommonPostError replaces it with Abort.
                TDataAction action = TDataAction::Fail;
                CommonPostError(qobject_cast<DataSet*>(&set), e, action);
                return action;
            });
        return dataSet;
    };
    ReportL1 = report(u"ReportL1"_s, u"ReportL1"_s, u"Select * from ReportL1 order by text"_s,
                      {u"IDKEY"_s, u"TEXT"_s, u"DISCRIPTION"_s});
    ReportL2 = report(u"ReportL2"_s, u"ReportL2"_s,
                      u"Select * from ReportL2 where IDReportL1=:IDKey order by Text"_s,
                      {u"IDKEY"_s, u"IDREPORTL1"_s, u"TEXT"_s, u"DISCRIPTION"_s});
    // The master's current row supplies :IDKey, so ReportL2 shows the rows of the selected
    // ReportL1 row. Report hangs on ReportL2 in the same way.
    ReportL2->setMaster(ReportL1);
    Report = report(u"Report"_s, u"Report"_s,
                    u"Select * from Report where IDReportL2=:IDKey order by Text"_s,
                    {u"IDKEY"_s, u"IDREPORTL2"_s, u"TEXT"_s, u"REPORTFORM"_s, u"DISCRIPTION"_s});
    Report->setMaster(ReportL2);
    SystemReport =
        report(u"SystemReport"_s, u"SystemReport"_s,
               u"Select * from SystemReport where UnitName=:ClassName order by text"_s,
               {u"IDKEY"_s, u"TEXT"_s, u"UNITNAME"_s, u"REPORTFORM"_s, u"DISCRIPTION"_s});
    // Must run before the next line, because it creates ReportModuleList, the master that supplies
    // :ClassName to SystemReport.
    CreateReportLists();
    SystemReport->setMaster(ReportModuleList);
}
