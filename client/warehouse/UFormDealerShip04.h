#pragma once

#include "client/warehouse/UFormDealerShip.h"

// A sale (kind 4): goods taken from the depot's stock with their selling prices in the
// document currency and the customer's discount; reservations are turned into sales and the
// supply type sold can be inverted for the whole document.
class TFormDealerShip04 : public TFormDealerShip
{
    Q_OBJECT
public:
    TFormDealerShip04(QWidget* Owner, const TModuleParams& Params,
                      const TModuleContext& Context = TModuleContext::Current());

    void AllBackLogExecute();
    void AllToLeftExecute();

    QAction* AllBackLog = nullptr;
    QAction* AllToLeft = nullptr;

protected:
    void ConfigureCatalogue() override;
    void NewLineDefaults(vorta::db::DataSet* Item) override;
    void LinesBeforePost() override;

private:
    // Asks, runs the statement over the document's lines and re-reads the window.
    void RunOverDocument(const QString& Question, const QString& Statement);
};
