#pragma once

#include "client/warehouse/UFormInvoice.h"

// "Продажа товара": sales per customer and issuing depot.
class TFormInvoice04 : public TFormInvoice
{
    Q_OBJECT
public:
    explicit TFormInvoice04(QWidget* Owner = nullptr,
                            const TModuleContext& Context = TModuleContext::Current())
        : TFormInvoice(Owner, Context, 4)
    {
    }
};
