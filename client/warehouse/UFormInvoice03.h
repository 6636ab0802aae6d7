#pragma once

#include "client/warehouse/UFormInvoice.h"

// "Перемещение товара": movements per source and target depot.
class TFormInvoice03 : public TFormInvoice
{
    Q_OBJECT
public:
    explicit TFormInvoice03(QWidget* Owner = nullptr,
                            const TModuleContext& Context = TModuleContext::Current())
        : TFormInvoice(Owner, Context, 3)
    {
    }
};
