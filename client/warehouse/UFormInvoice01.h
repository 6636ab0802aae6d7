#pragma once

#include "client/warehouse/UFormInvoice.h"

// "Прием товара": goods receipts per supplier and receiving depot.
class TFormInvoice01 : public TFormInvoice
{
    Q_OBJECT
public:
    explicit TFormInvoice01(QWidget* Owner = nullptr,
                            const TModuleContext& Context = TModuleContext::Current())
        : TFormInvoice(Owner, Context, 1)
    {
    }
};
