// The record-dialog pages of the commodity catalogue: group, subgroup, commodity header and
// item, registered by the catalogue window's module.
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UFormulaCheckPage.h"
#include "client/shell/URecordPages.h"

namespace {

using namespace RecordFields;

// Describes four edit pages as data: each RegisterRecordPage call passes a number, a title and
// groups of fields with their columns and captions. The pages form a chain, since each holds a
// lookup to the level above it: 11 to CommodityL0, 12 to CommodityL1, 13 to CommodityL2 and 14 to
// Commodity. Pages 13 and 14 also pass the FormulaCheck factory, which ties the formula button to
// its check.
const TDlgField kDiscountLookup =
    L(u"IDDISCOUNTCATEGORY", u"Категория скидкок", u"DiscountCategoryDlg", u"Категория",
      u"Select * from DiscountCategory", true);
// Page 13 takes its discount and supply lookups from these two constants, while page 14 spells out
// its own with other captions, so a change here does not reach the item page.
const TDlgField kSupplyLookup = L(u"IDSUPPLYCATEGORY", u"Категория ср. пост.", u"SupplyCategoryDlg",
                                  u"Категория поставки", u"Select * from SupplyCategory", true);
// Passed as a function so that the page object can be made for a given dialog; each call returns a
// new one and keeps no pointer to it here.
TRecordPageHooks* FormulaCheck(TAppManagerDlg& Dialog)
{
    return new TFormulaCheckPage(Dialog);
}

// Shared by pages 13 and 14, so both offer the same two choices in the same order.
const TDlgField kFormula = {Choice, u"FormulaTarget",           u"Формула цены пр.", u"", u"",
                            u"",    {u"Ц. Зак.=", u"Ц. Прод.="}};
} // namespace

void TCatalogForm::RegisterRecordPages()
{
    RegisterRecordPage(
        11,
        {u"Группа товаров",
         {{u"", u"Основные сведения", {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}},
          {u"",
           u"Принадлежность",
           {L(u"IDCommodityL0", u"Раздел", u"CommodityL0Dlg", u"Раздел",
              u"Select * from CommodityL0")}}}});
    RegisterRecordPage(
        12,
        {u"Подгруппа товаров",
         {{u"", u"Основные сведения", {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}},
          {u"",
           u"Принадлежность",
           {L(u"IDCOMMODITYL1", u"Группа товаров", u"CommodityL1Dlg", u"Группа товаров",
              u"Select * from CommodityL1")}}}});
    // The third group holds defaults for new items, so it repeats columns of page 14 such as
    // FACTOR and IDCURRENCY. FORMULATEXT must keep this name on both pages: TFormulaCheckPage
    // finds the editor by it, and without an editor the button does nothing and shows no message.
    RegisterRecordPage(
        13,
        {u"Заголовок товаров",
         {{u"Основные сведения", u"", {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}},
          {u"",
           u"Принадлежность",
           {L(u"IDCOMMODITYL2", u"Подгруппа товаров", u"CommodityL2Dlg", u"Подгруппа товаров",
              u"Select * from CommodityL2"),
            Chk(u"IsGroup", u"Использовать наименования как комплект")}},
          {u"Значения по умолчанию для новых товаров",
           u"",
           {{Units, u"IDMEASURE", u"Ед. изм."},
            E(u"IDMeasureAdd", u"Ед. изм. Язык 2"),
            kDiscountLookup,
            kSupplyLookup,
            E(u"FACTOR", u"Кратность кол."),
            kFormula,
            E(u"FORMULATEXT", u""),
            {Button, u"", u"Проверить формулу"},
            Cur(u"IDCURRENCY", u"Валюта закупки"),
            E(u"propertyTEXT", u"Х-ка товара"),
            E(u"propertyTEXTADD", u"Х-ка товара Язык 2")}},
          {u"Расчет себестоимости по умолчанию",
           u"",
           {E(u"TransportDuties", u"Тр. сбор"), E(u"CustomerDuties", u"Тамож. сбор"),
            E(u"SaleDiscount", u"Скидка при закупке"), E(u"TaxDuties", u"НДС")}}},
         true,
         FormulaCheck});
    // SaleDiscount, TransportDuties, CustomerDuties and TaxDuties have the same names as the
    // defaults on page 13; here they stand beside the item's own prices.
    RegisterRecordPage(
        14, {u"Товар",
             {{u"Основные сведения",
               u"",
               {E(u"CODEPRIVATE", u"Код товара"), E(u"CODEOWNER", u"Код пост."),
                E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2"),
                E(u"PROPERTYTEXT", u"Х-ка товара"), E(u"PROPERTYTEXTADD", u"Х-ка товара Язык 2")}},
              {u"",
               u"Принадлежность",
               {L(u"IDCOMMODITY", u"Заголовок тов.", u"CommodityDlg", u"Товары",
                  u"Select * from Commodity")}},
              {u"Параметры товара",
               u"",
               {{Units, u"IDMEASURE", u"Ед. изм."},
                E(u"IDMeasureADD", u"Ед. изм. Язык 2"),
                L(u"IDDISCOUNTCATEGORY", u"Категория скидок", u"DiscountCategoryDlg", u"Категория",
                  u"Select * from DiscountCategory", true),
                L(u"IDSUPPLYCATEGORY", u"Катег. сроков пост.", u"SupplyCategoryDlg",
                  u"Категория поставки", u"Select * from SupplyCategory", true),
                E(u"QuantityPlane", u"Мин. кол."),
                E(u"FACTOR", u"Кратность кол."),
                kFormula,
                E(u"FORMULATEXT", u""),
                {Button, u"", u"Проверить формулу"},
                Cur(u"IDCURRENCY", u"Валюта закупки")}},
              {u"Параметры цен",
               u"",
               {E(u"PRICEPRIVATE", u"Цена входная"), E(u"SaleDiscount", u"Скидка при закупке"),
                E(u"TransportDuties", u"Тр. сбор"), E(u"CustomerDuties", u"Тамож. сбор"),
                E(u"TaxDuties", u"НДС"), E(u"PRICEOWNER", u"Цена выходная")}}},
             true,
             FormulaCheck});
}
