// The record-dialog pages of the warehouse document lines: receipt, write-off, movement and
// sale. Their number editors take digits only, as the line grid's spinners do.
#include "client/shell/URecordPages.h"
#include "client/warehouse/UFormDealerShip.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QWidget>
#include <initializer_list>

using namespace Qt::StringLiterals;
using namespace RecordFields;

namespace {

// Prices and quantities are never negative; percentages may be.
const QStringList kAmounts{u"PRICEORIGINAL"_s, u"PRICEOWNER"_s, u"PRICECOST"_s,
                           u"PRICEPLANE"_s,    u"PRICESALE"_s,  u"QUANTITY"_s};
// Names in both lists must be in upper case, because Build converts the editor's field name to
// upper case before looking it up.
const QStringList kPercents{u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s,
                            u"TAXDUTIES"_s, u"DISCOUNT"_s};

// Number editors that take digits only; the stock's colour mark, which a write-off, movement or
// sale line takes from its stock, is shown by name and cannot be changed.
class TLineNumberHooks : public TRecordPageHooks
{
public:
    TLineNumberHooks(TAppManagerDlg& Dialog, QString ShownMark)
        : TRecordPageHooks(Dialog), m_shownMark(std::move(ShownMark))
    {
    }
    void Build(QWidget* Tab, QTabWidget*) override
    {
        m_tab = Tab;
        // Allows up to 12 digits, then optionally a point or comma with up to two decimals:
        // "1234,5" and an empty text pass, "1.234" and "-3" do not. Both patterns are static, so
        // they are compiled once and shared by all dialogs.
        static const QRegularExpression amount(u"\\d{0,12}([.,]\\d{0,2})?"_s);
        static const QRegularExpression percent(u"-?\\d{0,9}([.,]\\d{0,2})?"_s);
        for (QLineEdit* e : Tab->findChildren<QLineEdit*>()) {
            // Cuts off the four letters of "Edit", so "EditSaleDiscount" becomes "SALEDISCOUNT".
            // The prefix itself is checked on the next line, before the result is used.
            const QString field = e->objectName().mid(4).toUpper();
            if (!e->objectName().startsWith(u"Edit"_s) || e->isReadOnly())
                continue;
            // The validator is a child of its editor and is deleted with it. A field in neither
            // list gets no validator and accepts free text.
            if (kAmounts.contains(field))
                e->setValidator(new QRegularExpressionValidator(amount, e));
            else if (kPercents.contains(field))
                e->setValidator(new QRegularExpressionValidator(percent, e));
        }
    }
    void Opened() override
    {
        // Does nothing when no mark was given, when the tab is already gone (the QPointer is then
        // null) or when the page has no such combo box.
        if (m_tab && !m_shownMark.isEmpty())
            if (auto* mark = m_tab->findChild<QComboBox*>(u"Edit"_s + m_shownMark))
                mark->setEnabled(false);
    }

private:
    QString m_shownMark;
    QPointer<QWidget> m_tab;
};

std::function<TRecordPageHooks*(TAppManagerDlg&)> LineHooks(const QString& ShownMark = {})
{
    // ShownMark is captured by value because the returned function is called after LineHooks has
    // ended, when a reference to the argument could dangle.
    return [ShownMark](TAppManagerDlg& Dialog) { return new TLineNumberHooks(Dialog, ShownMark); };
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
    // Page numbers are 20 plus the document kind. The receipt passes no mark to LineHooks, so its
    // supply type stays editable, as it is in the grid.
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
             LineHooks()});
    // Quantity is the one value left open to the user; the colour mark is locked by the hook and
    // the cost price is a read-only field.
    RegisterRecordPage(
        22,
        {u"Списание (документ)",
         {{u"", u"Товар",
           Goods({Colors(u"IDCOLOR", u"Тип поставки"), R(u"PRICEOWNER", u"Себестоимость USD")})},
          {u"", u"Основные параметры", {E(u"QUANTITY", u"Количество")}}},
         true,
         LineHooks(u"IDCOLOR"_s)});
    // Shows the outgoing mark, while the grid shows IDCOLORIN; a new line sets both to the same
    // value.
    RegisterRecordPage(
        23,
        {u"Движение (документ)",
         {{u"", u"Параметры наименования",
           Goods({Colors(u"IDCOLOROUT", u"Тип поставки"), R(u"PRICEOWNER", u"Себестоимость USD")})},
          {u"", u"Основные параметры", {E(u"QUANTITY", u"Количество")}}},
         true,
         LineHooks(u"IDCOLOROUT"_s)});
    // Only the stock's own mark is locked. IDCOLORSALE stays open so that goods can be sold as the
    // other type, and the BACKLOG texts follow the stored order 0, 1.
    RegisterRecordPage(
        24, {u"Продажа (документ)",
             {{u"", u"Товар", Goods({Colors(u"IDCOLOR", u"Тип поставки")})},
              {u"",
               u"Основные параметры",
               {{Choice, u"BACKLOG", u"Резерв", u"", u"", u"", {u"Продано", u"Зарезервировано"}},
                Colors(u"IDCOLORSALE", u"Продан как"),
                E(u"PRICEPLANE", u"Планируемая цена"),
                E(u"DISCOUNT", u"Скидка %"),
                E(u"PRICESALE", u"Цена продажи"),
                E(u"QUANTITY", u"Количество")}}},
             true,
             LineHooks(u"IDCOLOR"_s)});
}
