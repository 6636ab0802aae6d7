#pragma once

#include "client/warehouse/UFormDealerShip.h"

// A write-off (kind 2): goods taken from the stock left in the document's depot on its date,
// at the stock's cost price and colour mark.
class TFormDealerShip02 : public TFormDealerShip
{
    Q_OBJECT
public:
    TFormDealerShip02(QWidget* Owner, const TModuleParams& Params,
                      const TModuleContext& Context = TModuleContext::Current());

protected:
    void ConfigureCatalogue() override;
    void NewLineDefaults(vorta::db::DataSet* Item) override;
};
