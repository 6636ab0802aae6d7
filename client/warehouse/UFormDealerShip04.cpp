/*
 * Fills in the sale variant of the shared document window and adds two commands that work on the
 * whole document. The header's currency, date, depot and customer select the stock and its prices,
 * and a picked row then seeds a new line. Before a line is posted its selling price is worked out
 * again from the planned price and the discount. The two commands bypass the line set: they update
 * the table directly and re-read the window afterwards.
 */
#include "client/warehouse/UFormDealerShip04.h"

#include "client/data/UDataSetGroup.h"
#include "client/shell/UCatalogPanel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Ui.h"

#include <QAction>

using namespace Qt::StringLiterals;

TFormDealerShip04::TFormDealerShip04(QWidget* Owner, const TModuleParams& Params,
                                     const TModuleContext& ModuleContext)
    : TFormDealerShip(Owner, Params, ModuleContext, 4)
{
    AllBackLog = MakeAction(u"AllBackLog"_s, u"Из резерва в продажу"_s,
                            u"Перевести резерв в продажу для всего документа"_s, 58);
    AllToLeft = MakeAction(u"AllToLeft"_s, u"Продать наоборот"_s,
                           u"Красный как синий, Синий как красный"_s, 35);
    connect(AllBackLog, &QAction::triggered, this, &TFormDealerShip04::AllBackLogExecute);
    connect(AllToLeft, &QAction::triggered, this, &TFormDealerShip04::AllToLeftExecute);
    AddKindCommands({AllBackLog, AllToLeft});
    OpenDocument();
}

void TFormDealerShip04::ConfigureCatalogue()
{
    const QVariant currency = HeaderValue(u"IDCURRENCY"_s);
    const QDate date = HeaderValue(u"IDDATE"_s).toDate();
    CatalogFrame1->DetailsOfMode(0)->setParam(u"IDCurrencyDlg"_s, currency);
    vorta::db::DataSet* sale = CatalogItems();
    sale->setParam(u"IDDate"_s, date);
    sale->setParam(u"IDCurrencyDlg"_s, currency);
    sale->setParam(u"IDDepot"_s, HeaderValue(u"IDDEPOT"_s));
    sale->setParam(u"IDCustomer"_s, HeaderValue(u"IDCUSTOMER"_s));
}

void TFormDealerShip04::NewLineDefaults(vorta::db::DataSet* Item)
{
    Dealership->setValue(u"IDINVOICE04"_s, HeaderValue(u"IDKEY"_s));
    TakeHeader({u"IDDATE"_s, u"IDDEPOT"_s, u"IDCURRENCY"_s});
    Dealership->setValue(u"QUANTITY"_s, 1);
    Dealership->setValue(u"BACKLOG"_s, 0);
    const QVariant color = Item ? Item->value(u"IDCOLOR"_s) : QVariant(0);
    Dealership->setValue(u"IDCOLOR"_s, color);
    // The sold-as mark starts equal to the stock's mark and is kept apart from it, so it can be
    // changed later without touching IDCOLOR.
    Dealership->setValue(u"IDCOLORSALE"_s, color);
    if (!Item)
        return;
    TakeItem(*Item);
    Dealership->setValue(u"PRICEOWNER"_s, Item->value(u"PRICEOWNER"_s));
    // PRICEPLANE takes the price before discount and PRICESALE the price after it. LinesBeforePost
    // applies DISCOUNT to PRICEPLANE, so a discounted price here would be reduced twice.
    Dealership->setValue(u"PRICEPLANE"_s, Item->value(u"PRICESALE"_s));
    Dealership->setValue(u"PRICESALE"_s, Item->value(u"PRICESALEDISCOUNT"_s));
    Dealership->setValue(u"DISCOUNT"_s, Item->value(u"DISCOUNT"_s));
}

void TFormDealerShip04::LinesBeforePost()
{
    // A discount fixes the price; without one the price the user typed stays.
    const double discount = Number(u"DISCOUNT"_s);
    // With PRICEPLANE 19.99 and DISCOUNT 15 this gives 85 * 19.99 / 100 = 16.9915, stored as
    // 16.99. A zero or negative discount leaves PRICESALE alone.
    if (discount > 0)
        Dealership->setValue(u"PRICESALE"_s,
                             RoundHalfUp((100 - discount) * Number(u"PRICEPLANE"_s) / 100, 2));
}

void TFormDealerShip04::RunOverDocument(const QString& Question, const QString& Statement)
{
    if (!vorta::ui::confirm(Question, this))
        return;
    // Statement has to end in an open "IDInvoice04=" because the document key is appended to it as
    // a number. The window is re-read only when the statement succeeded.
    if (RunDocumentStatement(Statement + QString::number(Params().Key)))
        ActivateHook();
}

void TFormDealerShip04::AllBackLogExecute()
{
    RunOverDocument(u"Перевести документ из резерва в продажу?"_s,
                    u"Update Dealership04 Set BackLog=0 where IDInvoice04="_s);
}

void TFormDealerShip04::AllToLeftExecute()
{
    // (x-1)*(-1) turns 0 into 1 and 1 into 0, so running the command twice restores the marks.
    RunOverDocument(
        u"Инвертировать тип поставки для документа?"_s,
        u"Update Dealership04 Set IDColorSale=(IDColorSale-1)*(-1) where IDInvoice04="_s);
}
