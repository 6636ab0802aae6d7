// The record-dialog pages of the orders module: the order header, the order line and the
// payment.
#include "client/orders/UOrderList.h"
#include "client/shell/URecordPages.h"

using namespace RecordFields;

// Each call ties a number to a title and a list of field groups, and each field entry pairs a
// column name with its caption. The column names are plain text, so a renamed column must be
// changed here by hand as well.
void TOrderList::RegisterRecordPages()
{
    RegisterRecordPage(
        15, {u"Заказ",
             {{u"", u"Основные сведения", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
              {u"", u"Принадлежность", {R(u"CUSTOMERTEXT", u"Клиент")}},
              {u"",
               u"Дополнительно",
               {Cur(u"IDCURRENCY", u"Валюта"), E(u"AMOUNTADD", u"Затраты"),
                Chk(u"ISCALCULATED", u"Расчетный заказ"), Chk(u"ISMONEYPAY", u"Заказ оплачен")}}}});
    // The one page here that passes a value after its groups; the other two leave it out.
    RegisterRecordPage(25,
                       {u"Заказ (документ)",
                        {{u"",
                          u"Параметры наименования",
                          {R(u"CODEPRIVATE", u"Код"), R(u"CODEOWNER", u"Код поставщика"),
                           R(u"TEXTCOMMODITYDETAILS", u"Название"),
                           R(u"PROPERTYTEXT", u"Х-ка товара"), R(u"IDMEASURE", u"Ед. изм.")}},
                         {u"",
                          u"Основные параметры",
                          {E(u"IDTEXT", u"+ к наименованию"), Colors(u"IDCOLOR", u"Продано как"),
                           E(u"PRICEPLANE", u"Планируемая цена"), E(u"DISCOUNT", u"Скидка %"),
                           E(u"PRICESALE", u"Цена продажи"), E(u"QUANTITY", u"Количество")}}},
                        false});
    // One row carries both the payment and its order, so the order's columns that share a name
    // with the payment's take the suffix 1: AMOUNT is the payment's sum, AMOUNT1 the order's.
    // AMOUNTADD has no counterpart in the payment group and keeps its plain name.
    RegisterRecordPage(28, {u"Оплата заказа",
                            {{u"",
                              u"Оплата",
                              {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№"),
                               Cur(u"IDCURRENCY", u"Валюта"), E(u"AMOUNT", u"Сумма")}},
                             {u"",
                              u"Заказ",
                              {R(u"IDDATE1", u"Дата"), R(u"IDNO1", u"№"), R(u"AMOUNT1", u"Сумма"),
                               R(u"IDCURRENCY1", u"Валюта"), R(u"AMOUNTADD", u"Доп. затраты")}}}});
}
