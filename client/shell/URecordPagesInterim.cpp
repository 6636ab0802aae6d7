// The record-dialog pages of the modules not built yet: the warehouse documents. Each module
// moves its rows into a registration of its own (see URecordPages.h) as it is built.
#include "client/shell/URecordPages.h"

namespace {

using namespace RecordFields;

const TDlgField kDepotLookup =
    L(u"IDDepot", u"Подразделение", u"DepotDlg", u"Подразделения", u"Select * from Depot", true);

} // namespace

void RegisterInterimRecordPages()
{
    RegisterRecordPage(17, {u"Приход",
                            {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
                             {u"", u"Принадлежность", {kDepotLookup}},
                             {u"",
                              u"Дополнительно",
                              {Cur(u"IDCURRENCY", u"Валюта док."),
                               Chk(u"ISREAL", u"Включить документ в складской оборот")}}}});
    RegisterRecordPage(18, {u"Списание",
                            {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
                             {u"", u"Принадлежность", {kDepotLookup}}}});
    RegisterRecordPage(
        19, {u"Перемещение", {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}}}});
    RegisterRecordPage(20, {u"Продажа",
                            {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
                             {u"", u"Дополнительно", {Cur(u"IDCURRENCY", u"Валюта док.")}},
                             {u"", u"Принадлежность", {kDepotLookup}}}});
}
