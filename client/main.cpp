#include "client/admin/UAdminPages.h"
#include "client/admin/UJornalForm.h"
#include "client/admin/UManadgerUsers.h"
#include "client/catalog/UAppManager.h"
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UCatalogFrame.h"
#include "client/orders/UFormOrderContent.h"
#include "client/orders/UFormPayment.h"
#include "client/orders/UOrderList.h"
#include "client/reports/UReportDesighn.h"
#include "client/reports/UReportList.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UAutoSaleDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/UNetParams.h"
#include "client/shell/UOptionsDlg.h"
#include "client/shell/UStartClass.h"
#include "client/supply/UFormOrderContentRequest.h"
#include "client/supply/UOrderListRequest.h"
#include "client/warehouse/UFormDealerShip01.h"
#include "client/warehouse/UFormDealerShip02.h"
#include "client/warehouse/UFormDealerShip03.h"
#include "client/warehouse/UFormDealerShip04.h"
#include "client/warehouse/UFormInvoice01.h"
#include "client/warehouse/UFormInvoice02.h"
#include "client/warehouse/UFormInvoice03.h"
#include "client/warehouse/UFormInvoice04.h"
#include "client/warehouse/UInventoryForm.h"
#include "platform/db/BundledRoot.h"
#include "platform/ui/Translations.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The module table's classes, page by page, with their documents and record pages.
void registerModules()
{
    // "Работа": list manager, catalogue, documents, orders, supply orders, payments.
    TMasterForm::RegisterUnit<TAppManager>(u"MasterP1"_s, 0);
    TAppManager::RegisterRecordPages();
    TMasterForm::RegisterUnit<TCatalogForm>(u"MasterP1"_s, 1);
    TCatalogForm::RegisterRecordPages();
    TCatalogFrame::RegisterPanel();
    TMasterForm::RegisterUnit<TReportList>(u"MasterP1"_s, 2);
    TMasterForm::RegisterUnit<TOrderList>(u"MasterP1"_s, 3);
    TMasterForm::RegisterDocument<TFormOrderContent>(5);
    TMasterForm::RegisterUnit<TFormPayment>(u"MasterP1"_s, 5);
    TOrderList::RegisterRecordPages();
    TMasterForm::RegisterUnit<TOrderListRequest>(u"MasterP1"_s, 4);
    TMasterForm::RegisterDocument<TFormOrderContentRequest>(6);
    TOrderListRequest::RegisterRecordPages();
    // "Склад": the four document lists and their documents, stock taking.
    TMasterForm::RegisterUnit<TFormInvoice01>(u"MasterP2"_s, 0);
    TMasterForm::RegisterUnit<TFormInvoice02>(u"MasterP2"_s, 1);
    TMasterForm::RegisterUnit<TFormInvoice03>(u"MasterP2"_s, 2);
    TMasterForm::RegisterUnit<TFormInvoice04>(u"MasterP2"_s, 3);
    TFormInvoice::RegisterRecordPages();
    TMasterForm::RegisterDocument<TFormDealerShip01>(1);
    TMasterForm::RegisterDocument<TFormDealerShip02>(2);
    TMasterForm::RegisterDocument<TFormDealerShip03>(3);
    TMasterForm::RegisterDocument<TFormDealerShip04>(4);
    TFormDealerShip::RegisterRecordPages();
    TMasterForm::RegisterUnit<TInventoryForm>(u"MasterP2"_s, 4);
    TInventoryForm::RegisterRecordPages();
    // "Сервис": connection, report designer, users, options, journal.
    TMasterForm::RegisterUnit<TNetParams>(u"MasterP3"_s, 0);
    TMasterForm::RegisterUnit<TReportDesighn>(u"MasterP3"_s, 1);
    TReportDesighn::RegisterRecordPages();
    TMasterForm::RegisterUnit<TManadgerUsers>(u"MasterP3"_s, 2);
    TMasterForm::RegisterUnit<TOptionsDlg>(u"MasterP3"_s, 3);
    TMasterForm::RegisterUnit<TJornalForm>(u"MasterP3"_s, 4);
    RegisterAdminRecordPages();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"vorta"_s);
    QApplication::setOrganizationName(u"vorta"_s);
    // The embedded engine of the program folder, unless the user chose a Firebird of their own.
    vorta::db::useBundledRoot(QCoreApplication::applicationDirPath());
    vorta::widgets::ImageList::setUpTheme();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Qt's own dialogs (files, colours, printing, the standard buttons) in the program's language.
    vorta::ui::installQtTranslations(app, QLocale());
    registerModules();

    TStartClass start;
    if (start.Terminated())
        return 0;
    // Every registered data set is edited in the one record dialog.
    TAppManagerDlg::InstallRecordDialog(start.FAppDMObject());
    // Documents made from orders ask for their header in the invoice dialog.
    if (TFAppDM* appDM = start.FAppDMObject())
        TAutoSaleDlg::Install(*appDM);
    return app.exec();
}
