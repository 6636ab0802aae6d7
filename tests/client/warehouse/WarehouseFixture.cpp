/*
 * Prepares one demo database per suite and, for each test, new data modules connected to it, then
 * drives the invoice lists through their tree and actions. OpenList comes first in a test, because
 * SelectPath, ChildLabels and Run work on the form it creates. MakeHeader writes documents through
 * the shared database object rather than the application's own connection, and OwnerPath tells
 * where the tree shows them. The database pointer and the demo keys are static and outlive a test;
 * the modules, form and settings do not.
 */
#include "tests/client/warehouse/WarehouseFixture.h"

#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "client/supply/UOrderListRequest.h"
#include "client/warehouse/UFormInvoice01.h"
#include "client/warehouse/UFormInvoice02.h"
#include "client/warehouse/UFormInvoice03.h"
#include "client/warehouse/UFormInvoice04.h"
#include "client/warehouse/UInvoiceListFrame.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "tests/platform/grid/GridTestMain.h"

#include <QAction>
#include <QApplication>

using namespace Qt::StringLiterals;

namespace vorta::test {

TestDatabase* WarehouseFixture::database = nullptr;
QList<int> WarehouseFixture::s_demoKeys;

void WarehouseFixture::SetUpTestSuite()
{
    widgetApp();
    TFormInvoice::RegisterRecordPages();
    // The supplier's page belongs to the supply module.
    TOrderListRequest::RegisterRecordPages();
    database = new TestDatabase(TestDatabase::Content::Demo);
    s_demoKeys.clear();
    // The highest key per table marks where the demo ends: if Invoice02 stops at 7, s_demoKeys[1]
    // is 7 and SetUp deletes its keys from 8 up. An empty table counts as 0.
    for (int kind = 1; kind <= 4; ++kind)
        s_demoKeys << Scalar(u"select coalesce(max(IDKey), 0) from Invoice0%1"_s.arg(kind)).toInt();
}

void WarehouseFixture::TearDownTestSuite()
{
    delete database;
    database = nullptr;
}

void WarehouseFixture::SetUp()
{
    // The demo's own documents stay; what the tests made goes.
    for (int kind = 1; kind <= 4; ++kind)
        Exec({u"delete from Invoice0%1 where IDKey > %2"_s.arg(kind).arg(s_demoKeys[kind - 1])});
    systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
    appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
    // Name and parameters must be in place before open, which connects with them.
    appDM->FIBAppDB->setDatabaseName(database->connectionString());
    appDM->FIBAppDB->setParams(database->params());
    appDM->FIBAppDB->open();
    TAppManagerDlg::InstallRecordDialog(appDM.get());
    // With appDM as the context object the connection ends when TearDown destroys it, so the
    // captured fixture is not called later.
    QObject::connect(appDM.get(), &TFAppDM::OpenDocumentRequested, appDM.get(),
                     [this](const TModuleParams& p) { opened << p; });
}

void WarehouseFixture::TearDown()
{
    // The form goes before settingsFile because its SlavePropStorage was handed a bare pointer to
    // that file.
    form.reset();
    settingsFile.reset();
    appDM.reset();
    systemDM.reset();
}

WarehouseFixture::WarehouseFixture() = default;
WarehouseFixture::~WarehouseFixture() = default;

QVariantList WarehouseFixture::Select(const QString& sql)
{
    return database->selectColumn(sql);
}

// A result without rows gives an invalid QVariant, which toInt turns into 0.
QVariant WarehouseFixture::Scalar(const QString& sql)
{
    return Select(sql).value(0);
}

void WarehouseFixture::Exec(const QStringList& statements)
{
    database->execute(statements);
}

void WarehouseFixture::OpenList(int kind, const QStringList& settings,
                                const QStringList& panelSettings)
{
    // The previous form may still point to the current settingsFile, so it is destroyed before
    // that file can be replaced below.
    form.reset();
    switch (kind) {
    case 1:
        form = std::make_unique<TFormInvoice01>();
        break;
    case 2:
        form = std::make_unique<TFormInvoice02>();
        break;
    case 3:
        form = std::make_unique<TFormInvoice03>();
        break;
    default:
        form = std::make_unique<TFormInvoice04>();
        break;
    }
    if (!settings.isEmpty() || !panelSettings.isEmpty()) {
        settingsFile = std::make_unique<settings::IniFile>();
        // Both sections are written even if one list is empty. Lines A=1 and B=2 as settings
        // become the module section's header, A=1, B=2, then the panel section's header and a
        // blank line.
        settingsFile->setText(u"["_s + TFormInvoice::ModuleSection(kind) + u"]\n"_s +
                              settings.join(u'\n') + u"\n["_s + TFormInvoice::PanelSection(kind) +
                              u"]\n"_s + panelSettings.join(u'\n') + u'\n');
        form->SlavePropStorage->setIniFile(settingsFile.get());
        form->RestoreSlaveSettings();
    }
    form->resize(1300, 700);
    form->show();
    QApplication::processEvents();
}

// Walks down one level per label, taking the first child whose text is equal. On a missing label
// the selection stays at the last node found; an empty path changes nothing and returns true.
bool WarehouseFixture::SelectPath(const QStringList& labels)
{
    auto* tree = form->InvoiceListFrame1->InvoiceTree;
    QAbstractItemModel* model = tree->model();
    QModelIndex parent;
    for (const QString& label : labels) {
        QModelIndex found;
        for (int r = 0; r < model->rowCount(parent) && !found.isValid(); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (i.data().toString() == label)
                found = i;
        }
        if (!found.isValid())
            return false;
        tree->setCurrentIndex(found);
        tree->expand(found);
        // Work queued by selecting and expanding runs here, before the next pass counts this
        // node's children.
        QApplication::processEvents();
        parent = found;
    }
    form->UpdateActions();
    return true;
}

// Moves the tree's selection to the node as a side effect. An empty result means either a missing
// path or a node without children.
QStringList WarehouseFixture::ChildLabels(const QStringList& labels)
{
    if (!labels.isEmpty() && !SelectPath(labels))
        return {};
    auto* tree = form->InvoiceListFrame1->InvoiceTree;
    const QModelIndex parent = labels.isEmpty() ? QModelIndex() : tree->currentIndex();
    QStringList children;
    for (int r = 0; r < tree->model()->rowCount(parent); ++r)
        children << tree->model()->index(r, 0, parent).data().toString();
    return children;
}

void WarehouseFixture::Run(QAction* action)
{
    QApplication::processEvents();
    form->UpdateActions();
    // QAction ignores trigger while disabled, so a command that UpdateActions has just turned off
    // does nothing here.
    action->trigger();
}

// These labels must stay in step with the owner ids in MakeHeader, or tests will look for their
// headers under the wrong node.
QStringList WarehouseFixture::OwnerPath(int kind)
{
    switch (kind) {
    case 1:
        return {u"ООО \"Укробои\""_s, u"Склад в Лозовой"_s};
    case 2:
        return {u"Склад в Лозовой"_s};
    case 3:
        return {u"Склад в Лозовой"_s, u"Магазин на Сумской"_s};
    default:
        return {u"Частные лица"_s, u"Иванов Сергей Петрович"_s, u"Склад в Лозовой"_s};
    }
}

int WarehouseFixture::MakeHeader(int kind, const QDate& date, const QString& number,
                                 const QString& currency)
{
    const QString d = date.toString(u"yyyy-MM-dd"_s);
    switch (kind) {
    case 1:
        // The three-argument form of arg substitutes in one pass, so a percent sign in the number
        // is not taken for a placeholder. The currency is used for kinds 1 and 4 only.
        Exec({u"insert into Invoice01 (IDDate, IDNo, IDCurrency, IDSupplier, IDDepot, IsReal) "
              u"values ('%1', '%2', '%3', 2, 3, 1)"_s.arg(d, number, currency)});
        break;
    case 2:
        Exec({u"insert into Invoice02 (IDDate, IDNo, IDDepot) values ('%1', '%2', 3)"_s.arg(
            d, number)});
        break;
    case 3:
        Exec({u"insert into Invoice03 (IDDate, IDNo, IDDepotIn, IDDepotOut) values ('%1', "
              u"'%2', 2, 3)"_s.arg(d, number)});
        break;
    default:
        Exec({u"insert into Invoice04 (IDDate, IDNo, IDCurrency, IDCustomer, IDDepot) values "
              u"('%1', '%2', '%3', 5, 3)"_s.arg(d, number, currency)});
        break;
    }
    // Relies on keys growing with each insert, as the cleanup in SetUp does: the highest key is
    // then the new row's.
    return Scalar(u"select max(IDKey) from Invoice0%1"_s.arg(kind)).toInt();
}

} // namespace vorta::test
