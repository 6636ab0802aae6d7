#pragma once

#include "client/shell/URecordPages.h"

// The price formula check of the commodity header's and the item's pages: the button by the
// formula edit evaluates the typed text with each formula name as 1 and says whether it is
// a formula. It writes nothing.
class TFormulaCheckPage : public TRecordPageHooks
{
    Q_OBJECT
public:
    explicit TFormulaCheckPage(TAppManagerDlg& Dialog);

    void Build(QWidget* Tab, QTabWidget* Inner) override;
    // Checks the formula edit's text; a blank text is left alone.
    void FormulaCheckBtnClick();
};
