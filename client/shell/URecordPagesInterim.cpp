// The record-dialog pages of the modules not built yet: the inventory. Each module moves its
// rows into a registration of its own (see URecordPages.h) as it is built.
#include "client/shell/URecordPages.h"

using namespace RecordFields;

void RegisterInterimRecordPages()
{
    RegisterRecordPage(29,
                       {u"Документ инвентаризации",
                        {{u"", u"Основные сведения", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}}}});
}
