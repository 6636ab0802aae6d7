/*
 * Fills in the write-off variant of the shared document window: stock is filtered by the header's
 * date and depot, and a new line starts from the header and the picked stock row.
 */
#include "client/warehouse/UFormDealerShip02.h"

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

using namespace Qt::StringLiterals;

TFormDealerShip02::TFormDealerShip02(QWidget* Owner, const TModuleParams& Params,
                                     const TModuleContext& ModuleContext)
    : TFormDealerShip(Owner, Params, ModuleContext, 2)
{
    OpenDocument();
}

void TFormDealerShip02::ConfigureCatalogue()
{
    vorta::db::DataSet* stock = CatalogItems();
    stock->setParam(u"IDDate"_s, HeaderValue(u"IDDATE"_s).toDate());
    stock->setParam(u"IDDepot"_s, HeaderValue(u"IDDEPOT"_s));
}

void TFormDealerShip02::NewLineDefaults(vorta::db::DataSet* Item)
{
    Dealership->setValue(u"IDINVOICE02"_s, HeaderValue(u"IDKEY"_s));
    TakeHeader({u"IDDATE"_s, u"IDDEPOT"_s});
    Dealership->setValue(u"QUANTITY"_s, 1);
    Dealership->setValue(u"IDCOLOR"_s, Item ? Item->value(u"IDCOLOR"_s) : QVariant(0));
    // Without a picked row the line keeps colour mark 0; the return must precede both reads
    // through Item.
    if (!Item)
        return;
    TakeItem(*Item);
    Dealership->setValue(u"PRICEOWNER"_s, Item->value(u"PRICEOWNER"_s));
}
