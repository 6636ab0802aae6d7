// The record-dialog pages of the supply module: the supplier, the supply order line and the
// supply order header.
#include "client/shell/URecordPages.h"
#include "client/supply/UOrderListRequest.h"
#include "client/supply/USupplyLinePage.h"

using namespace RecordFields;

// Static, so the pages can be registered before any order list form exists. Each page is stored
// under a fixed number.
void TOrderListRequest::RegisterRecordPages()
{
    // The page does not offer ISDEL, although the supplier's statements write it; a new supplier
    // gets 0 from OnNewRecord.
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
    // The function at the end creates the TSupplyLinePage that puts the number validators on this
    // page. It finds editors by field name, so a numeric field renamed or added here must be
    // changed in NumberFields too.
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
          {u"",
           u"Расчет себестоимости",
           {E(u"SaleDiscount", u"Скидка при закупке"), E(u"TransportDuties", u"Тр. сбор"),
            E(u"CustomerDuties", u"Тамож. сбор"), E(u"TaxDuties", u"НДС")}}},
         true,
         [](TAppManagerDlg& Dialog) { return new TSupplyLinePage(Dialog); }});
    // SupplierText comes from the joined supplier and is not among the columns the order writes;
    // the link itself is IDSUPPLIER, set when the order is created.
    RegisterRecordPage(27, {u"Заказ на поставку",
                            {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
                             {u"", u"Принадлежность", {R(u"SupplierText", u"Поставщик")}},
                             {u"", u"Дополнительно", {Cur(u"IDCURRENCY", u"Валюта")}}}});
}
