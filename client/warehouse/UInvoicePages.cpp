// The record-dialog pages of the warehouse lists: the four document headers. The owners' pages
// (depot, customer group, customer, supplier) come with the modules that keep those lists.
#include "client/shell/URecordPages.h"
#include "client/warehouse/UFormInvoice.h"

using namespace RecordFields;

void TFormInvoice::RegisterRecordPages()
{
    const TDlgField depot = L(u"IDDepot", u"Подразделение", u"DepotDlg", u"Подразделения",
                              u"Select * from Depot", true);
    const TDlgGroup header{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}};
    RegisterRecordPage(17, {u"Приход",
                            {header,
                             {u"", u"Принадлежность", {depot}},
                             {u"",
                              u"Дополнительно",
                              {Cur(u"IDCURRENCY", u"Валюта док."),
                               Chk(u"ISREAL", u"Включить документ в складской оборот")}}}});
    RegisterRecordPage(18, {u"Списание", {header, {u"", u"Принадлежность", {depot}}}});
    RegisterRecordPage(19, {u"Перемещение", {header}});
    RegisterRecordPage(20, {u"Продажа",
                            {header,
                             {u"", u"Дополнительно", {Cur(u"IDCURRENCY", u"Валюта док.")}},
                             {u"", u"Принадлежность", {depot}}}});
}
