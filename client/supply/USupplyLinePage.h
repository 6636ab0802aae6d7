#pragma once

#include "client/shell/URecordPages.h"

// The supply order line's page of the record dialog: its prices, quantities and percentages
// take numbers only, so that a typed letter is refused where it is typed and the value stays.
class TSupplyLinePage : public TRecordPageHooks
{
    Q_OBJECT
public:
    using TRecordPageHooks::TRecordPageHooks;

    void Build(QWidget* Tab, QTabWidget* Inner) override;
    // The page's numeric fields.
    static const QStringList& NumberFields();
};
