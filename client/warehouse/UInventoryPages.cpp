// The record-dialog page of the stock-taking window: the stock-taking document.
#include "client/shell/URecordPages.h"
#include "client/warehouse/UInventoryForm.h"

using namespace RecordFields;

void TInventoryForm::RegisterRecordPages()
{
    RegisterRecordPage(29,
                       {u"Документ инвентаризации",
                        {{u"", u"Основные сведения", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}}}});
}
