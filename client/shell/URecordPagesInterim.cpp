// The record-dialog pages of the modules not built yet: the reports, the supply orders and the
// inventory. Each module moves its rows into a registration of its own (see URecordPages.h) as
// it is built.
#include "client/shell/URecordPages.h"

namespace {

using namespace RecordFields;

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
    RegisterRecordPage(29,
                       {u"Документ инвентаризации",
                        {{u"", u"Основные сведения", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}}}});
}
