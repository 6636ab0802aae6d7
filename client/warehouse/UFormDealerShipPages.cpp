// The record-dialog pages of the warehouse document lines: receipt, write-off, movement and
// sale. Their number editors take digits only, as the line grid's spinners do.
#include "client/shell/URecordPages.h"
#include "client/warehouse/UFormDealerShip.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>
#include <initializer_list>

using namespace Qt::StringLiterals;
using namespace RecordFields;

namespace {

// Prices and quantities are never negative; percentages may be.
const QStringList kAmounts{u"PRICEORIGINAL"_s, u"PRICEOWNER"_s, u"PRICECOST"_s,
                           u"PRICEPLANE"_s,    u"PRICESALE"_s,  u"QUANTITY"_s};
const QStringList kPercents{u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s,
                            u"TAXDUTIES"_s, u"DISCOUNT"_s};

class TLineNumberHooks : public TRecordPageHooks
{
public:
    using TRecordPageHooks::TRecordPageHooks;
    void Build(QWidget* Tab, QTabWidget*) override
    {
        static const QRegularExpression amount(u"\\d{0,12}([.,]\\d{0,2})?"_s);
        static const QRegularExpression percent(u"-?\\d{0,9}([.,]\\d{0,2})?"_s);
        for (QLineEdit* e : Tab->findChildren<QLineEdit*>()) {
            const QString field = e->objectName().mid(4).toUpper();
            if (!e->objectName().startsWith(u"Edit"_s) || e->isReadOnly())
                continue;
            if (kAmounts.contains(field))
                e->setValidator(new QRegularExpressionValidator(amount, e));
            else if (kPercents.contains(field))
                e->setValidator(new QRegularExpressionValidator(percent, e));
        }
    }
};

TRecordPageHooks* MakeLineHooks(TAppManagerDlg& Dialog)
{
    return new TLineNumberHooks(Dialog);
}

std::vector<TDlgField> Goods(std::initializer_list<TDlgField> Tail)
{
    std::vector<TDlgField> f{R(u"CODEPRIVATE", u"Код"), R(u"CODEOWNER", u"Код поставщика"),
                             R(u"TEXTCOMMODITYDETAILS", u"Название"),
                             R(u"PROPERTYTEXT", u"Х-ка товара"), R(u"IDMEASURE", u"Ед. изм.")};
    f.insert(f.end(), Tail);
    return f;
}

} // namespace

void TFormDealerShip::RegisterRecordPages()
{
    RegisterRecordPage(
        21, {u"Приход (документ)",
             {{u"", u"Товар", Goods({R(u"IDCURRENCY", u"Валюта док.")})},
              {u"",
               u"Основные параметры",
               {Colors(u"IDCOLOR", u"Тип поставки"), E(u"PRICEORIGINAL", u"Цена поставки"),
                E(u"PRICEOWNER", u"Цена поставки USD"), E(u"QUANTITY", u"Количество")}},
              {u"",
               u"Расчет себестоимости",
               {E(u"SaleDiscount", u"Скидка при закупке"), E(u"TransportDuties", u"Тр. сбор"),
                E(u"CustomerDuties", u"Тамож. сбор"), E(u"TaxDuties", u"НДС")}}},
             true,
             MakeLineHooks});
    RegisterRecordPage(
        22, {u"Списание (документ)",
             {{u"", u"Товар",
               Goods({R(u"IDCOLOR", u"Тип поставки"), R(u"PRICEOWNER", u"Себестоимость USD")})},
              {u"", u"Основные параметры", {E(u"QUANTITY", u"Количество")}}},
             true,
             MakeLineHooks});
    RegisterRecordPage(
        23, {u"Движение (документ)",
             {{u"", u"Параметры наименования",
               Goods({R(u"IDCOLOROUT", u"Тип поставки"), R(u"PRICEOWNER", u"Себестоимость USD")})},
              {u"", u"Основные параметры", {E(u"QUANTITY", u"Количество")}}},
             true,
             MakeLineHooks});
    RegisterRecordPage(
        24, {u"Продажа (документ)",
             {{u"", u"Товар", Goods({R(u"IDCOLOR", u"Тип поставки")})},
              {u"",
               u"Основные параметры",
               {{Choice, u"BACKLOG", u"Резерв", u"", u"", u"", {u"Продано", u"Зарезервировано"}},
                Colors(u"IDCOLORSALE", u"Продан как"),
                E(u"PRICEPLANE", u"Планируемая цена"),
                E(u"DISCOUNT", u"Скидка %"),
                E(u"PRICESALE", u"Цена продажи"),
                E(u"QUANTITY", u"Количество")}}},
             true,
             MakeLineHooks});
}
