/*
 * Fixes the kind at 2, from which TFormInvoice takes the write-off settings sections and help
 * topic 1210.
 */
#pragma once

#include "client/warehouse/UFormInvoice.h"

// "Списание товара": write-offs per depot.
class TFormInvoice02 : public TFormInvoice
{
    Q_OBJECT
public:
    explicit TFormInvoice02(QWidget* Owner = nullptr,
                            const TModuleContext& Context = TModuleContext::Current())
        : TFormInvoice(Owner, Context, 2)
    {
    }
};
