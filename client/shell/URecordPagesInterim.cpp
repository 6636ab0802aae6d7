// The record-dialog pages of the modules not built yet: the reports, the supplier and the warehouse
// documents. Each module moves its rows into a registration of its own (see
// URecordPages.h) as it is built.
#include "client/shell/URecordPages.h"

#include <initializer_list>

namespace {

using namespace RecordFields;

const TDlgField kDepotLookup =
    L(u"IDDepot", u"Подразделение", u"DepotDlg", u"Подразделения", u"Select * from Depot", true);

const std::vector<TDlgField> kPurchase{
    E(u"SaleDiscount", u"Скидка при закупке"), E(u"TransportDuties", u"Тр. сбор"),
    E(u"CustomerDuties", u"Тамож. сбор"), E(u"TaxDuties", u"НДС")};

} // namespace

void RegisterInterimRecordPages()
{
    RegisterRecordPage(0,
                       {u"Группа отчетов", {{u"", u"Параметры", {{Memo, u"TEXT", u"Название"}}}}});
    RegisterRecordPage(1, {u"Подгруппа отчетов",
                           {{u"", u"Параметры", {E(u"TEXT", u"Название")}},
                            {u"",
                             u"Принадлежность",
                             {L(u"IDREPORTL1", u"Группа отчетов", u"ReportL1Dlg", u"Группы отчетов",
                                u"Select * from ReportL1")}}}});
    RegisterRecordPage(
        2, {u"Отчет",
            {{u"", u"Параметры", {E(u"TEXT", u"Название"), {Button, u"", u"Форма отчета"}}},
             {u"",
              u"Принадлежность",
              {L(u"IDREPORTL2", u"Подгруппа отчетов", u"ReportL2Dlg", u"Подгруппы отчетов",
                 u"Select * from ReportL2")}}}});
    RegisterRecordPage(
        3, {u"Системный отчет",
            {{u"", u"Параметры", {E(u"TEXT", u"Название"), {Button, u"", u"Форма отчета"}}}}});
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
    RegisterRecordPage(
        26,
        {u"Заказ на поставку (документ)",
         {{u"",
           u"Товар",
           {R(u"CODEPRIVATE", u"Код"), R(u"CODEOWNER", u"Код поставщика"), R(u"TEXT", u"Название"),
            R(u"PROPERTYTEXT", u"Х-ка товара"), R(u"IDMEASURE", u"Ед. изм.")}},
          {u"",
           u"Основные параметры",
           {E(u"IDTEXT", u"+ к наименованию"), Colors(u"IDCOLOR", u"Тип поставки"),
            E(u"PRICEOWNER", u"Себестоимость"), E(u"PRICEORIGINAL", u"Себ. реальная"),
            E(u"QUANTITY", u"Количество"), E(u"QUANTITYDEPOT", u"Количество реальное")}},
          {u"", u"Расчет себестоимости", kPurchase}}});
    RegisterRecordPage(27, {u"Заказ на поставку",
                            {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
                             {u"", u"Принадлежность", {R(u"SupplierText", u"Поставщик")}},
                             {u"", u"Дополнительно", {Cur(u"IDCURRENCY", u"Валюта")}}}});
}
