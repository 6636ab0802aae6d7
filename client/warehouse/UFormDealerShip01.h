#pragma once

#include "client/warehouse/UFormDealerShip.h"

#include <QVariant>
#include <optional>

namespace vorta::db {
class Field;
}

// A goods receipt (kind 1): goods with their purchase prices from the catalogue's editing view,
// the cost price of each line, the expected price marked in red when the purchase price differs,
// and the transport total spread over the lines.
class TFormDealerShip01 : public TFormDealerShip
{
    Q_OBJECT
public:
    TFormDealerShip01(QWidget* Owner, const TModuleParams& Params,
                      const TModuleContext& Context = TModuleContext::Current());

    // What a transport walk did: lines given the percentage, lines kept (quantity or purchase
    // price 0), lines whose post was refused.
    struct TTransportWalk
    {
        int Changed = 0;
        int Kept = 0;
        int Failed = 0;
    };
    // Asks for the transport total and spreads it.
    void SetTransportDutiesExecute();
    // Spreads the transport total S over the lines; empty when there was nothing to spread
    // (the message has been shown).
    std::optional<TTransportWalk> SpreadTransport(double S);
    // The expected purchase price: PriceExpect less DiscountExpect per cent, 0 when either is
    // missing.
    static double ExpectedPrice(const QVariant& PriceExpect, const QVariant& DiscountExpect);

    QAction* SetTransportDuties = nullptr;

protected:
    void ConfigureCatalogue() override;
    void NewLineDefaults(vorta::db::DataSet* Item) override;
    void LinesBeforePost() override;

private:
    // The rate from the document currency into the system currency on the document date.
    QVariant CostRate();
    QVariant m_rate;
    vorta::db::Field* m_priceExpect = nullptr;
    vorta::db::Field* m_discountExpect = nullptr;
    vorta::db::Field* m_pricePlane = nullptr;
};
