#pragma once

#include "client/warehouse/UFormDealerShip.h"

// A movement between depots (kind 3): goods taken from the stock left in the source depot on
// the document's date and booked into the target depot under the same colour mark.
class TFormDealerShip03 : public TFormDealerShip
{
    Q_OBJECT
public:
    TFormDealerShip03(QWidget* Owner, const TModuleParams& Params,
                      const TModuleContext& Context = TModuleContext::Current());

protected:
    void ConfigureCatalogue() override;
    void NewLineDefaults(vorta::db::DataSet* Item) override;
};
