// The record-dialog pages of the warehouse lists: the four document headers and the supplier,
// the one owner of theirs that no other module edits.
#include "client/shell/URecordPages.h"
#include "client/warehouse/UFormInvoice.h"

using namespace RecordFields;

void TFormInvoice::RegisterRecordPages()
{
    const TDlgField depot = L(u"IDDepot", u"Подразделение", u"DepotDlg", u"Подразделения",
                              u"Select * from Depot", true);
    const TDlgGroup header{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}};
    RegisterRecordPage(
        10,
        {u"Поставщик",
         {{u"", u"Основные сведения", {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}},
          {u"",
           u"Местонахождение",
           {E(u"COUNTRY", u"Страна"), E(u"ADRES", u"Адрес"), E(u"PHONE", u"Телефон"),
            E(u"FAX", u"Факс")}},
          {u"",
           u"Свяэь",
           {E(u"BOSSNAME", u"Руководитель"), E(u"EMAIL", u"E-Mail"), E(u"WWW", u"WWW")}}}});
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
