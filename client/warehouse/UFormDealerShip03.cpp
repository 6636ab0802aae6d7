/*
 * Fills in the movement variant of the shared document window: the stock list is filtered by the
 * header's date and source depot, and a new line copies both depots and the picked stock row.
 */
#include "client/warehouse/UFormDealerShip03.h"

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

using namespace Qt::StringLiterals;

TFormDealerShip03::TFormDealerShip03(QWidget* Owner, const TModuleParams& Params,
                                     const TModuleContext& ModuleContext)
    : TFormDealerShip(Owner, Params, ModuleContext, 3)
{
    OpenDocument();
}

void TFormDealerShip03::ConfigureCatalogue()
{
    vorta::db::DataSet* stock = CatalogItems();
    stock->setParam(u"IDDate"_s, HeaderValue(u"IDDATE"_s).toDate());
    stock->setParam(u"IDDepot"_s, HeaderValue(u"IDDEPOTOUT"_s));
}

void TFormDealerShip03::NewLineDefaults(vorta::db::DataSet* Item)
{
    Dealership->setValue(u"IDINVOICE03"_s, HeaderValue(u"IDKEY"_s));
    TakeHeader({u"IDDATE"_s, u"IDDEPOTIN"_s, u"IDDEPOTOUT"_s});
    Dealership->setValue(u"QUANTITY"_s, 1);
    const QVariant color = Item ? Item->value(u"IDCOLOR"_s) : QVariant(0);
    // Both sides start from the same mark: stock marked 1 gives IDCOLORIN 1 and IDCOLOROUT 1, and
    // no picked row gives 0 for both.
    Dealership->setValue(u"IDCOLORIN"_s, color);
    Dealership->setValue(u"IDCOLOROUT"_s, color);
    if (!Item)
        return;
    TakeItem(*Item);
    Dealership->setValue(u"PRICEOWNER"_s, Item->value(u"PRICEOWNER"_s));
}
