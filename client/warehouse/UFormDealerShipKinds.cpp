/*
 * Describes the four document kinds as rows of one constant table and hands out the row for a kind
 * number. A row ties together the header query, the line query, the fields to write, the catalogue
 * mode and the grid columns, so a field added to a line usually has to be entered in several of
 * these lists. The rows are built on first use and shared by all callers afterwards. A column
 * refers to its fixed choices by an enum value, and the texts for that value come from a separate
 * lookup at the end.
 */
#include "client/warehouse/UFormDealerShipKinds.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Short alias that keeps the column rows below readable; it is combined with other flags by
// bitwise or, as in RO | SumColumn.
constexpr unsigned RO = ReadOnlyColumn;

// The item columns every kind shows read-only after its colour marks; receipts spell the
// supplier's code title their own way.
std::vector<TDealerShipColumn> WithGoods(std::vector<TDealerShipColumn> Head,
                                         const char16_t* CodePrivateTitle,
                                         std::vector<TDealerShipColumn> Tail)
{
    // The result is Head, then the five goods columns, then Tail, in that order. A sale therefore
    // has its three mark and reservation columns first, the goods next, and currency, prices and
    // quantity last.
    std::vector<TDealerShipColumn> c = std::move(Head);
    // These five fields come from the CommodityDetails side of the join in LinesSql, not from the
    // line's own table. No kind lists them in Written, and they are read-only here to match.
    c.push_back({u"CODEPRIVATE", CodePrivateTitle, RO});
    c.push_back({u"CODEOWNER", u"Код товара", RO});
    // TEXTCOMMODITYDETAILS is the alias that each LinesSql gives to B.Text, so the name must
    // change in both places together.
    c.push_back({u"TEXTCOMMODITYDETAILS", u"Название товара", RO});
    c.push_back({u"PROPERTYTEXT", u"Характеристика товара", RO});
    c.push_back({u"IDMEASURE", u"Единица измерения", RO});
    c.insert(c.end(), Tail.begin(), Tail.end());
    return c;
}

// Rows must stay in the order of their kind numbers, because DealerShipKind finds a row by
// position and does not compare the Kind member. Values are matched to the members of
// TDealerShipKind by position too, so a member inserted in the middle of the struct needs a value
// at the same place in all four rows.
const std::array<TDealerShipKind, 4>& Kinds()
{
    // Built once, on the first call, and kept until the program ends, so references to a row stay
    // valid. The amount columns are products calculated by the query, such as Quantity*PriceSale
    // as AmountSale; that is why they are read-only and absent from Written. The left join keeps a
    // line whose goods record is missing and leaves its goods columns null. The sale's header
    // query is stricter: it joins Customer with a plain equality, so a header without a matching
    // customer returns no row.
    static const std::array<TDealerShipKind, 4> kinds{{
        {1,
         u"TFormDealerShip01",
         u"Select * from invoice01 where idKey=?IDKey",
         u"Dealership01",
         u"Select A.*,B.Text as TextCommodityDetails,B.PropertyText,B.CodePrivate,B.CodeOwner,"
         u"B.IDMeasure, (A.Quantity*A.PriceOriginal) as AmountOriginal,(A.Quantity*A.PriceOwner) "
         u"as AmountOwner from Dealership01 A left join CommodityDetails B on "
         u"A.IDCommodityDetails=B.IDKey where A.IDInvoice01=?IDKey",
         u"DEALERSHIP01",
         u"DEALERSHIP01GEN",
         u"IDINVOICE01",
         {u"IDINVOICE01", u"IDORDERCONTENTREQUEST", u"IDREMAINDER", u"IDDATE",
          u"IDCOMMODITYDETAILS", u"IDCURRENCY", u"IDDEPOT", u"PRICEORIGINAL", u"PRICEOWNER",
          u"QUANTITY", u"IDCOLOR", u"DISCRIPTION", u"SALEDISCOUNT", u"TRANSPORTDUTIES",
          u"CUSTOMERDUTIES", u"TAXDUTIES", u"PRICECOST", u"PRICEEXPECT", u"DISCOUNTEXPECT"},
         0,
         u"Содержание документа приход",
         u"Каталог вставка",
         990,
         WithGoods({{u"IDCOLOR", u"LR", 0, TDealerShipChoice::RightLeft}}, u"Код пставщика",
                   {{u"PRICEORIGINAL", u"Цена закупки в валюте документа", AmountColumn},
                    {u"PricePlane", u"Ожидаемая цена закупки в валюте документа", RO},
                    {u"PRICECOST", u"Себестоимость в валюте документа", AmountColumn},
                    {u"PRICEOWNER", u"Себестоимость в USD", AmountColumn},
                    {u"SALEDISCOUNT", u"Скидка при закупке %", PercentColumn},
                    {u"TRANSPORTDUTIES", u"Транспортный сбор %", PercentColumn},
                    {u"CUSTOMERDUTIES", u"Таможенный сбор %", PercentColumn},
                    {u"TAXDUTIES", u"НДС %", PercentColumn},
                    {u"QUANTITY", u"Количество", AmountColumn},
                    {u"AMOUNTORIGINAL", u"Сумма себестоимости|в валюте документа", RO | SumColumn},
                    {u"AMOUNTOWNER", u"Сумма себестоимости|в USD", RO | SumColumn},
                    {u"DISCRIPTION", u"Примечание"}}),
         {u"AMOUNTORIGINAL", u"AMOUNTOWNER"}},
        {2,
         u"TFormDealerShip02",
         u"Select * from invoice02 where idKey=?IDKey",
         u"Dealership02",
         u"Select A.*,B.Text as TextCommodityDetails,B.PropertyText,B.CodePrivate,B.CodeOwner,"
         u"B.IDMeasure, (A.Quantity*A.PriceOwner) as AmountOwner from Dealership02 A left join "
         u"CommodityDetails B on A.IDCommodityDetails=B.IDKey where A.IDInvoice02=?IDKey",
         u"DEALERSHIP02",
         u"DEALERSHIP02GEN",
         u"IDINVOICE02",
         {u"IDINVOICE02", u"IDDATE", u"IDCOMMODITYDETAILS", u"IDDEPOT", u"PRICEOWNER", u"QUANTITY",
          u"IDCOLOR", u"DISCRIPTION"},
         2,
         u"Содержание документа списание",
         u"Содержание документа списание вставка",
         1010,
         WithGoods({{u"IDCOLOR", u"LR", RO, TDealerShipChoice::RedBlue}}, u"Код поставщика",
                   {{u"PRICEOWNER", u"Себестоимость в USD", RO},
                    {u"QUANTITY", u"Количество", AmountColumn},
                    {u"AMOUNTOWNER", u"Сумма себестоимости в USD", RO | SumColumn},
                    {u"DISCRIPTION", u"Примечание"}}),
         {u"PRICEOWNER", u"QUANTITY", u"AMOUNTOWNER"}},
        {3,
         u"TFormDealerShip03",
         u"Select * from invoice03 where idKey=?IDKey",
         u"Dealership03",
         u"Select A.*,B.Text as TextCommodityDetails,B.PropertyText,B.CodePrivate,B.CodeOwner,"
         u"B.IDMeasure, (A.Quantity*A.PriceOwner) as AmountOwner from Dealership03 A left join "
         u"CommodityDetails B on A.IDCommodityDetails=B.IDKey where A.IDInvoice03=?IDKey",
         u"DEALERSHIP03",
         u"DEALERSHIP03GEN",
         u"IDINVOICE03",
         {u"IDINVOICE03", u"IDDATE", u"IDCOMMODITYDETAILS", u"IDDEPOTIN", u"IDDEPOTOUT",
          u"IDCOLORIN", u"IDCOLOROUT", u"PRICEOWNER", u"QUANTITY", u"DISCRIPTION"},
         2,
         u"Содержание документа движение",
         u"Содержание документа движение вставка",
         980,
         WithGoods({{u"IDCOLORIN", u"LR", RO, TDealerShipChoice::RedBlue}}, u"Код поставщика",
                   {{u"PRICEOWNER", u"Себестоимость в USD", RO},
                    {u"QUANTITY", u"Количество", AmountColumn},
                    {u"AMOUNTOWNER", u"Сумма себестоимости в USD", RO | SumColumn},
                    {u"DISCRIPTION", u"Примечание"}}),
         {u"PRICEOWNER", u"QUANTITY", u"AMOUNTOWNER"}},
        {4,
         u"TFormDealerShip04",
         u"Select A.*,B.IDDISCOUNTCATEGORYCAL from invoice04 A,Customer B where A.idKey=?IDKey "
         u"and A.IDCustomer=B.IDKey",
         u"Dealership04",
         u"Select A.*,B.Text as TextCommodityDetails,B.PropertyText,B.CodePrivate,B.CodeOwner,"
         u"B.IDMeasure, (A.Quantity*A.PriceSale) as AmountSale from Dealership04 A left join "
         u"CommodityDetails B on A.IDCommodityDetails=B.IDKey where A.IDInvoice04=?IDKey",
         u"DEALERSHIP04",
         u"DEALERSHIP04GEN",
         u"IDINVOICE04",
         {u"IDINVOICE04", u"IDORDERCONTENT", u"IDDATE", u"IDCOMMODITYDETAILS", u"IDCURRENCY",
          u"IDDEPOT", u"PRICEOWNER", u"QUANTITY", u"IDCOLOR", u"IDCOLORSALE", u"PRICEPLANE",
          u"PRICESALE", u"DISCOUNT", u"BACKLOG", u"DISCRIPTION"},
         3,
         u"Содержание документа продажа",
         u"Содержание документа продажа вставка",
         1000,
         WithGoods({{u"IDCOLOR", u"LR", RO, TDealerShipChoice::RedBlue},
                    {u"IDCOLORSALE", u"Продано как LR", 0, TDealerShipChoice::RedBlue},
                    {u"BACKLOG", u"Резерв", 0, TDealerShipChoice::SoldReserved}},
                   u"Код поставщика",
                   {{u"IDCURRENCY", u"Валюта продажи", RO},
                    {u"PRICEOWNER", u"Цена|себестоимость в USD", AmountColumn},
                    {u"PRICEPLANE", u"Цена|Планируемая в валюте док.", RO},
                    {u"DISCOUNT", u"Цена|%", PercentColumn},
                    {u"PRICESALE", u"Цена|Продажи в валюте док.", AmountColumn},
                    {u"QUANTITY", u"Количество", AmountColumn},
                    {u"AMOUNTSALE", u"Сумма продажи", RO | SumColumn},
                    {u"DISCRIPTION", u"Примечание"}}),
         {u"PRICEOWNER", u"PRICEPLANE", u"PRICESALE", u"QUANTITY", u"AMOUNTSALE"}},
    }};
    return kinds;
}

} // namespace

const TDealerShipKind& DealerShipKind(int Kind)
{
    const auto& kinds = Kinds();
    // Kind 4 gives index 3, while 0, 5 or -1 gives index 0. The range is tested before the cast
    // because a negative number would become a huge size_t, and operator[] of std::array does not
    // check its index.
    return kinds[static_cast<size_t>(Kind >= 1 && Kind <= 4 ? Kind - 1 : 0)];
}

QStringList DealerShipChoiceTexts(TDealerShipChoice Choice)
{
    // The position of a text is the stored value it stands for, so the order within each pair must
    // not change. There is no default label, which lets a compiler warn when a new choice is added
    // without its texts.
    switch (Choice) {
    case TDealerShipChoice::RightLeft:
        return {u"Правый"_s, u"Левый"_s};
    // Stored 0 reads as red and 1 as blue; the sale's invert command swaps exactly these two
    // values.
    case TDealerShipChoice::RedBlue:
        return {u"Красный"_s, u"Синий"_s};
    // 0 means sold and 1 reserved, so a new sale line, which starts with BACKLOG 0, counts as sold
    // until the user reserves it.
    case TDealerShipChoice::SoldReserved:
        return {u"Продано"_s, u"Зарезервировано"_s};
    case TDealerShipChoice::None:
        break;
    }
    // Reached for None and for a value outside the enum; the empty list means that the column has
    // no fixed choices.
    return {};
}
