/*
 * Builds a modal record dialog from a static table of page descriptions and moves values between
 * its editors and the data set it was given. The page number picks the table entry; BuildPage
 * creates the widgets and records a binding for each editor tied to a field, LoadEditors fills
 * them, and StoreEditors writes them back on saving. Saving runs in a fixed order: editors, then
 * the record itself, then the child rows of page 6 or page 16. Those child rows sit in cached data
 * sets and reach the database through the dialog's own transaction. Cancelling, or destroying the
 * dialog without either button, drops the cached rows and rolls that transaction back.
 */
#include "client/catalog/UAppManagerDlg.h"

#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <initializer_list>
#include <vector>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

// The %1 takes the text of the caught database error; the handlers here that show a message build
// it from this pattern.
const QString kServerError = u"Ошибка! Сообщение сервера:\r%1"_s;
// Shown as the combo's placeholder, so it appears while nothing is selected and is never an entry
// that could be stored as a value.
const QString kEmptyLookup = u"<Укажите значение из списка>"_s;

} // namespace

// What kind of editor a record-dialog field gets.
enum TDlgFieldKind {
    // The enumerators are unscoped, and a binding keeps its kind as an int, so SetEditorValue and
    // EditorValue switch on the number. A new editor kind needs a case in BuildEditor and in both
    // of those switches, otherwise it shows nothing and stores a null value.
    Edit,
    ReadOnly,
    Memo,
    Lookup,
    // Units is an editable combo whose typed text is stored as it stands, while Currency offers
    // its list alone and yields null when nothing is selected.
    Units,
    Currency,
    Choice,
    Check,
    Color,
    Date,
    // Note and Button get no binding in BuildEditor, so loading and storing pass them by and
    // Editor cannot find them.
    Note,
    Button
};

// One editor of a page: its kind, field, label and, for lookups, the list, the search and
// whether an empty value shows the hint; for fixed choices the entries for 0, 1, ...
struct TDlgField
{
    // The helpers and the page table fill this struct by position, for example {Edit, f, l}, so
    // the order of the members is part of the contract. The pointers refer to string literals,
    // which live as long as the program and are not freed.
    TDlgFieldKind Kind = Edit;
    // Editor and EditorLabel compare this name without regard to case, which is why the table can
    // mix spellings such as IDDepot and IDDATE.
    const char16_t* Field = u"";
    const char16_t* Label = u"";
    // The name under which FillLookup asks the application data module for the list; the list must
    // be open by then for the drop-down to have entries.
    const char16_t* Lookup = u"";
    const char16_t* SearchTitle = u"";
    const char16_t* SearchSql = u"";
    // The position of an entry is the stored value: with two entries the first stands for 0 and
    // the second for 1. Reordering them changes the meaning of records already saved.
    std::vector<const char16_t*> Items = {};
    bool EmptyText = false;
};

namespace {

// A group box of a page; Tab names the inner tab it lies on (empty: the page itself).
struct TDlgGroup
{
    // Groups with the same non-empty name share one inner tab, in table order. The comparison is
    // on the exact text, so a small difference in spelling opens a second tab.
    const char16_t* Tab;
    const char16_t* Caption;
    std::vector<TDlgField> Fields;
};

// One record kind's page. Its position in the table returned by Pages() is the page number callers
// pass to the dialog, so the struct carries no number of its own.
struct TDlgPage
{
    const char16_t* Caption;
    std::vector<TDlgGroup> Groups;
    // Being last and defaulted, it is left out of most entries; pages 25, 30 and 31 pass false and
    // get no memo.
    bool HasNote = true; // the "Примечание" memo for DISCRIPTION
};

// These short helpers keep the page table readable. Each returns a field with kind, name and label
// set and the remaining members at their defaults, so no lookup, no fixed entries and no hint.
TDlgField E(const char16_t* f, const char16_t* l)
{
    return {Edit, f, l};
}
// A field made here is shown but skipped by StoreEditors, whatever the data set itself would
// allow.
TDlgField R(const char16_t* f, const char16_t* l)
{
    return {ReadOnly, f, l};
}
TDlgField D(const char16_t* f, const char16_t* l)
{
    return {Date, f, l};
}
TDlgField Cur(const char16_t* f, const char16_t* l)
{
    return {Currency, f, l};
}
TDlgField Chk(const char16_t* f, const char16_t* l)
{
    return {Check, f, l};
}
// The list argument names the data set behind the drop-down, while title and sql serve the search
// button beside it. The two sources are independent, so the search can return a key the drop-down
// does not hold; SearchClick deals with that.
TDlgField L(const char16_t* f, const char16_t* l, const char16_t* list, const char16_t* title,
            const char16_t* sql, bool empty = false)
{
    return {Lookup, f, l, list, title, sql, {}, empty};
}
// Stores 0 for the first colour and 1 for the second, through the item data BuildEditor gives each
// entry.
TDlgField Colors(const char16_t* f, const char16_t* l)
{
    return {Choice, f, l, u"", u"", u"", {u"Красный", u"Синий"}};
}

// These shared fields are copied into the table when Pages() first runs. They are initialised at
// program start, so Pages() must not be called from another file's static initialiser, where they
// might still be empty.
const TDlgField kDiscountLookup =
    L(u"IDDISCOUNTCATEGORY", u"Категория скидкок", u"DiscountCategoryDlg", u"Категория",
      u"Select * from DiscountCategory", true);
const TDlgField kSupplyLookup = L(u"IDSUPPLYCATEGORY", u"Категория ср. пост.", u"SupplyCategoryDlg",
                                  u"Категория поставки", u"Select * from SupplyCategory", true);
const TDlgField kFormula = {Choice, u"FormulaTarget",           u"Формула цены пр.", u"", u"",
                            u"",    {u"Ц. Зак.=", u"Ц. Прод.="}};
const TDlgField kDepotLookup =
    L(u"IDDepot", u"Подразделение", u"DepotDlg", u"Подразделения", u"Select * from Depot", true);

// Starts a document line's page with five read-only fields describing the goods and appends the
// tail. Goods({}) on page 25 gives those five alone; page 22 passes two more and gets seven.
std::vector<TDlgField> Goods(std::initializer_list<TDlgField> tail)
{
    std::vector<TDlgField> f{R(u"CODEPRIVATE", u"Код"), R(u"CODEOWNER", u"Код поставщика"),
                             R(u"TEXTCOMMODITYDETAILS", u"Название"),
                             R(u"PROPERTYTEXT", u"Х-ка товара"), R(u"IDMEASURE", u"Ед. изм.")};
    f.insert(f.end(), tail);
    return f;
}

// A ready list of fields used as a whole group on pages 21 and 26, so a change here alters both.
const std::vector<TDlgField> kPurchase{
    E(u"SaleDiscount", u"Скидка при закупке"), E(u"TransportDuties", u"Тр. сбор"),
    E(u"CustomerDuties", u"Тамож. сбор"), E(u"TaxDuties", u"НДС")};

// The table is built once, on the first call, and stays in place until the program ends, so
// references into it remain valid. The index is the page number: counting from 0, the customer is
// 6 and the goods section is 16, and both numbers are tested in the code below. Append new pages
// at the end, because an entry put in the middle would shift the numbers behind it and attach the
// extra tabs to the wrong records.
const std::vector<TDlgPage>& Pages()
{
    static const std::vector<TDlgPage> pages = {
        // 0
        {u"Группа отчетов", {{u"", u"Параметры", {{Memo, u"TEXT", u"Название"}}}}},
        {u"Подгруппа отчетов",
         {{u"", u"Параметры", {E(u"TEXT", u"Название")}},
          {u"",
           u"Принадлежность",
           {L(u"IDREPORTL1", u"Группа отчетов", u"ReportL1Dlg", u"Группы отчетов",
              u"Select * from ReportL1")}}}},
        {u"Отчет",
         {{u"", u"Параметры", {E(u"TEXT", u"Название"), {Button, u"", u"Форма отчета"}}},
          {u"",
           u"Принадлежность",
           {L(u"IDREPORTL2", u"Подгруппа отчетов", u"ReportL2Dlg", u"Подгруппы отчетов",
              u"Select * from ReportL2")}}}},
        {u"Системный отчет",
         {{u"", u"Параметры", {E(u"TEXT", u"Название"), {Button, u"", u"Форма отчета"}}}}},
        {u"Подразделение", {{u"", u"Параметры", {E(u"TEXT", u"Название")}}}},
        // 5
        {u"Группа клиентов", {{u"", u"Параметры", {E(u"TEXT", u"Название")}}}},
        {u"Клиент",
         {{u"", u"Параметры", {E(u"TEXT", u"Название")}},
          {u"",
           u"Принадлежность",
           {L(u"IDCUSTOMERL1", u"Группа клиентов", u"CustomerL1Dlg", u"Группы партнеров",
              u"Select * from CustomerL1")}},
          {u"Местонахождение", u"", {E(u"AmountLimit", u"Кредит доверия в USD")}},
          {u"Местонахождение",
           u"Местонахождение",
           {E(u"CITY", u"Город"), E(u"ADRES", u"Адрес"), E(u"PHONE", u"Телефон"),
            E(u"FAX", u"Факс")}},
          {u"Местонахождение",
           u"Регистрационные данные",
           {E(u"code1", u"ОКПО"), E(u"code2", u"№ свид. плат. НДС"),
            E(u"code3", u"Инд. налог. №")}},
          {u"Местонахождение",
           u"Свяэь",
           {E(u"BOSSNAME", u"Руководитель"), E(u"EMAIL", u"E-Mail")}}}},
        {u"Категория скидок", {{u"", u"Параметры", {E(u"TEXT", u"Название")}}}},
        {u"Категория срока поставки",
         {{u"", u"Фоновый цвет ячейки", {{Color, u"Color", u"Цвет"}}},
          {u"", u"Параметры", {E(u"TEXT", u"Название")}},
          {u"",
           u"Параметры шрифта",
           {Chk(u"Style1", u"Утолщенный"), Chk(u"Style2", u"Наклонный"),
            Chk(u"Style3", u"Подчеркнутый")}}}},
        {u"Курс валют",
         {{u"",
           u"",
           {{Note, u"",
             u"Курсовое соотношение используеться следующим образом:\r\nЗначение [Из Валюты] "
             u"умножить на курс равно Значению [В Валюту]"}}},
          {u"", u"Дата", {D(u"iddate", u"Дата"), E(u"amount", u"Курс")}},
          {u"", u"Валюты", {R(u"IDCurrency1", u"Из валюты"), R(u"IDCurrency2", u"В валюту")}}}},
        // 10
        {u"Поставщик",
         {{u"", u"Основные сведения", {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}},
          {u"",
           u"Местонахождение",
           {E(u"COUNTRY", u"Страна"), E(u"ADRES", u"Адрес"), E(u"PHONE", u"Телефон"),
            E(u"FAX", u"Факс")}},
          {u"",
           u"Свяэь",
           {E(u"BOSSNAME", u"Руководитель"), E(u"EMAIL", u"E-Mail"), E(u"WWW", u"WWW")}}}},
        {u"Группа товаров",
         {{u"", u"Основные сведения", {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}},
          {u"",
           u"Принадлежность",
           {L(u"IDCommodityL0", u"Раздел", u"CommodityL0Dlg", u"Раздел",
              u"Select * from CommodityL0")}}}},
        {u"Подгруппа товаров",
         {{u"", u"Основные сведения", {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}},
          {u"",
           u"Принадлежность",
           {L(u"IDCOMMODITYL1", u"Группа товаров", u"CommodityL1Dlg", u"Группа товаров",
              u"Select * from CommodityL1")}}}},
        {u"Заголовок товаров",
         {{u"", u"Основные сведения", {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}},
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
            E(u"SaleDiscount", u"Скидка при закупке"), E(u"TaxDuties", u"НДС")}}}},
        {u"Товар",
         {{u"",
           u"Основные сведения",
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
            E(u"TaxDuties", u"НДС"), E(u"PRICEOWNER", u"Цена выходная")}}}},
        // 15
        {u"Заказ",
         {{u"", u"Основные сведения", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
          {u"", u"Принадлежность", {R(u"CUSTOMERTEXT", u"Клиент")}},
          {u"",
           u"Дополнительно",
           {Cur(u"IDCURRENCY", u"Валюта"), E(u"AMOUNTADD", u"Затраты"),
            Chk(u"ISCALCULATED", u"Расчетный заказ"), Chk(u"ISMONEYPAY", u"Заказ оплачен")}}}},
        {u"Раздел товаров",
         {{u"",
           u"Основные сведения",
           {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}}}},
        {u"Приход",
         {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
          {u"", u"Принадлежность", {kDepotLookup}},
          {u"",
           u"Дополнительно",
           {Cur(u"IDCURRENCY", u"Валюта док."),
            Chk(u"ISREAL", u"Включить документ в складской оборот")}}}},
        {u"Списание",
         {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
          {u"", u"Принадлежность", {kDepotLookup}}}},
        {u"Перемещение", {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}}}},
        // 20
        {u"Продажа",
         {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
          {u"", u"Дополнительно", {Cur(u"IDCURRENCY", u"Валюта док.")}},
          {u"", u"Принадлежность", {kDepotLookup}}}},
        {u"Приход (документ)",
         {{u"", u"Товар", Goods({R(u"IDCURRENCY", u"Валюта док.")})},
          {u"",
           u"Основные параметры",
           {Colors(u"IDCOLOR", u"Тип поставки"), E(u"PRICEORIGINAL", u"Цена поставки"),
            E(u"PRICEOWNER", u"Цена поставки USD"), E(u"QUANTITY", u"Количество")}},
          {u"", u"Расчет себестоимости", kPurchase}}},
        {u"Списание (документ)",
         {{u"", u"Товар",
           Goods({R(u"IDCOLOR", u"Тип поставки"), R(u"PRICEOWNER", u"Себестоимость USD")})},
          {u"", u"Основные параметры", {E(u"QUANTITY", u"Количество")}}}},
        {u"Движение (документ)",
         {{u"", u"Параметры наименования",
           Goods({R(u"IDCOLOROUT", u"Тип поставки"), R(u"PRICEOWNER", u"Себестоимость USD")})},
          {u"", u"Основные параметры", {E(u"QUANTITY", u"Количество")}}}},
        {u"Продажа (документ)",
         {{u"", u"Товар", Goods({R(u"IDCOLOR", u"Тип поставки")})},
          {u"",
           u"Основные параметры",
           {{Choice, u"BACKLOG", u"Резерв", u"", u"", u"", {u"Продано", u"Зарезервировано"}},
            Colors(u"IDCOLORSALE", u"Продан как"),
            E(u"PRICEPLANE", u"Планируемая цена"),
            E(u"DISCOUNT", u"Скидка %"),
            E(u"PRICESALE", u"Цена продажи"),
            E(u"QUANTITY", u"Количество")}}}},
        // 25
        {u"Заказ (документ)",
         {{u"", u"Параметры наименования", Goods({})},
          {u"",
           u"Основные параметры",
           {E(u"IDTEXT", u"+ к наименованию"), Colors(u"IDCOLOR", u"Продано как"),
            E(u"PRICEPLANE", u"Планируемая цена"), E(u"DISCOUNT", u"Скидка %"),
            E(u"PRICESALE", u"Цена продажи"), E(u"QUANTITY", u"Количество")}}},
         false},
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
          {u"", u"Расчет себестоимости", kPurchase}}},
        {u"Заказ на поставку",
         {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
          {u"", u"Принадлежность", {R(u"SupplierText", u"Поставщик")}},
          {u"", u"Дополнительно", {Cur(u"IDCURRENCY", u"Валюта")}}}},
        {u"Оплата заказа",
         {{u"",
           u"Оплата",
           {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№"), Cur(u"IDCURRENCY", u"Валюта"),
            E(u"AMOUNT", u"Сумма")}},
          {u"",
           u"Заказ",
           {R(u"IDDATE1", u"Дата"), R(u"IDNO1", u"№"), R(u"AMOUNT1", u"Сумма"),
            R(u"IDCURRENCY1", u"Валюта"), R(u"AMOUNTADD", u"Доп. затраты")}}}},
        {u"Документ инвентаризации",
         {{u"", u"Основные сведения", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}}}},
        // 30
        {u"Скидка по категории для клиента",
         {{u"", u"Основные", {E(u"DISCOUNT", u"Скидка")}},
          {u"", u"Принадлежность", {R(u"TEXT", u"Категория")}}},
         false},
        {u"Профиль", {{u"", u"Настройки", {{Memo, u"userprofile", u""}}}}, false},
    };
    return pages;
}

// The case-insensitive comparison matters, since the table spells the same field in different
// ways: IDMeasureAdd on page 13 and IDMeasureADD on page 14 must both match.
bool IsSecondLanguage(const QString& field)
{
    return field.compare(u"TEXTADD"_s, Qt::CaseInsensitive) == 0 ||
           field.compare(u"PROPERTYTEXTADD"_s, Qt::CaseInsensitive) == 0 ||
           field.compare(u"IDMEASUREADD"_s, Qt::CaseInsensitive) == 0;
}

// Colours are stored as the platform's integer colour value: red in the low byte.
QColor ColorOf(const QVariant& value)
{
    // A null colour is shown as white, the same as a cell with no colour of its own.
    if (value.isNull())
        return QColor(Qt::white);
    // Each component is one byte, and bits above the third byte are ignored. For example 255 gives
    // pure red, 65280 pure green and 16711680 pure blue.
    const qlonglong v = value.toLongLong();
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

// The inverse of ColorOf; the two must keep the same byte order. Red 10, green 20, blue 30 gives
// 10 + 5120 + 1966080 = 1971210, and ColorOf turns that back into the same three numbers.
// Transparency is not kept.
qlonglong ColorValue(const QColor& c)
{
    return qlonglong(c.red()) | (qlonglong(c.green()) << 8) | (qlonglong(c.blue()) << 16);
}

// The property holds the value that EditorValue later stores, and the style sheet just displays
// it. Setting both here keeps what the user sees and what is saved from drifting apart.
void PaintColorButton(QPushButton* button, const QColor& c)
{
    button->setProperty("colorValue", ColorValue(c));
    button->setStyleSheet(u"background-color: %1"_s.arg(c.name()));
}

} // namespace

// The widgets must exist before the currency name is put into their labels, and the editors are
// loaded after that. The data set is expected to be in its edit or insert state already: the title
// is chosen from that state once, and StoreEditors does nothing when the set is not editing.
TAppManagerDlg::TAppManagerDlg(int Page, DataSet* DataSet, QWidget* Parent)
    : QDialog(Parent), m_page(Page), m_dataSet(DataSet)
{
    setObjectName(u"AppManagerDlg"_s);
    setWindowTitle(DataSet && DataSet->state() == vorta::db::DataSetState::Insert ? u"Новый"_s
                                                                                  : u"Правка"_s);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl);
    const auto& pages = Pages();
    for (int i = 0; i < int(pages.size()); ++i) {
        // An empty tab is made for each table entry, so that the tab index equals the page number;
        // BuildPage then fills just the requested one.
        auto* tab = new QWidget(PageControl);
        tab->setObjectName(u"Page%1"_s.arg(i));
        PageControl->addTab(tab, QString::fromUtf16(pages[size_t(i)].Caption));
    }
    // With a page number outside the table no content is built and no tab is left visible, and
    // ApplyCurrencyAndCharSet finds no widget and returns.
    if (Page >= 0 && Page < int(pages.size()))
        BuildPage(Page);
    // Only the edited record's page is shown.
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->setTabVisible(i, i == Page);
    if (Page >= 0 && Page < PageControl->count())
        PageControl->setCurrentIndex(Page);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SaveBtn = new QPushButton(u"&Запись"_s, this);
    SaveBtn->setObjectName(u"SaveBtn"_s);
    SaveBtn->setIcon(vorta::widgets::ImageList::icon(7));
    SaveBtn->setDefault(true);
    CancelBtn = new QPushButton(u"&Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    CancelBtn->setIcon(vorta::widgets::ImageList::icon(8));
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(SaveBtn, &QPushButton::clicked, this, &TAppManagerDlg::SaveClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TAppManagerDlg::CancelClick);

    ApplyCurrencyAndCharSet();
    LoadEditors();
    // Discounts are opened here, after the editors are loaded, whereas the categories of page 16
    // are opened while their box is being built.
    if (Page == 6)
        OpenDiscounts();
    resize(sizeHint().expandedTo(QSize(520, 360)));
}

// The flag is set by both SaveClick and CancelClick, so the clean-up below runs when neither was
// reached. The data sets, the tree and the transaction are children of the dialog and are deleted
// by Qt after this body; the edited record's data set belongs to the caller.
TAppManagerDlg::~TAppManagerDlg()
{
    // A dialog destroyed without Save or Cancel leaves no cached change and no open transaction.
    if (!m_closing)
        DropPageChanges();
    // Closing comes after dropping the changes, since DropPageChanges acts on open sets.
    CloseDiscounts();
    if (DiscountCategory)
        DiscountCategory->close();
}

// Lets the data module open the dialog without knowing its class: the factory receives the data
// set and the page number, runs the dialog and returns when it closes. The dialog's result is not
// passed on, so the caller has to look at the data set to learn what happened.
void TAppManagerDlg::InstallRecordDialog(TFAppDM* AppDM)
{
    if (!AppDM)
        return;
    AppDM->RecordDialogFactory = [](DataSet* DataSet, int Page) {
        // The parent is looked up on each call, so the dialog belongs to whichever window is
        // active at that moment.
        TAppManagerDlg dlg(Page, DataSet, QApplication::activeWindow());
        vorta::ui::exec(dlg);
    };
}

vorta::db::DataSet* TAppManagerDlg::EditedDataSet() const
{
    return m_dataSet;
}

// Returns the captions in page order, so a position in the list is the page number.
QStringList TAppManagerDlg::PageCaptions()
{
    QStringList captions;
    for (const TDlgPage& p : Pages())
        captions.append(QString::fromUtf16(p.Caption));
    return captions;
}

// Walks the groups in table order and puts each one either on the page or on an inner tab. On page
// 6 the first two groups go straight onto the page, the third creates the inner tab widget with
// its first tab, and the next three find that tab by name and stack below. Page must be a valid
// index; the constructor checks it.
void TAppManagerDlg::BuildPage(int Page)
{
    const TDlgPage& page = Pages()[size_t(Page)];
    QWidget* tab = PageControl->widget(Page);
    auto* pageLayout = new QVBoxLayout(tab);
    QTabWidget* inner = nullptr;
    QHash<QString, QWidget*> innerTabs;
    for (const TDlgGroup& group : page.Groups) {
        QWidget* host = tab;
        QBoxLayout* hostLayout = pageLayout;
        const QString tabName = QString::fromUtf16(group.Tab);
        if (!tabName.isEmpty()) {
            if (!inner) {
                inner = new QTabWidget(tab);
                inner->setObjectName(u"InnerPages"_s);
                pageLayout->addWidget(inner);
            }
            if (!innerTabs.contains(tabName)) {
                auto* t = new QWidget(inner);
                // The layout installs itself on the new tab and is owned by it. It has to exist
                // here, because it is fetched back below as the host layout and again when the
                // stretches are added.
                new QVBoxLayout(t);
                inner->addTab(t, tabName);
                innerTabs.insert(tabName, t);
            }
            host = innerTabs.value(tabName);
            hostLayout = static_cast<QBoxLayout*>(host->layout());
        }
        QWidget* box = host;
        const QString caption = QString::fromUtf16(group.Caption);
        // A group without a caption gets a plain widget, so no empty frame is drawn around it.
        auto* boxWidget = caption.isEmpty() ? new QWidget(host) : new QGroupBox(caption, host);
        box = boxWidget;
        auto* form = new QFormLayout(box);
        for (const TDlgField& f : group.Fields) {
            QWidget* editor = BuildEditor(f, box);
            // Check boxes, buttons and notes carry their own text, and an empty label would leave
            // a blank column, so these editors take the whole row. FORMULATEXT on pages 13 and 14
            // is an example of the empty label.
            if (f.Kind == Check || f.Kind == Button || f.Kind == Note ||
                QString::fromUtf16(f.Label).isEmpty()) {
                form->addRow(editor);
                for (Binding& b : m_bindings) {
                    if (b.Widget == editor && f.Kind != Check && f.Kind != Note &&
                        f.Kind != Button &&
                        QString::fromUtf16(f.Field).compare(u"FORMULATEXT"_s,
                                                            Qt::CaseInsensitive) != 0) {
                        b.Label = nullptr;
                    }
                }
            } else {
                auto* label = new QLabel(QString::fromUtf16(f.Label), box);
                // A lookup's editor is a holder around a combo and a button, with the combo as
                // focus proxy; making the combo the buddy sends the label's focus to the part that
                // takes input.
                label->setBuddy(editor->focusProxy() ? editor->focusProxy() : editor);
                form->addRow(label, editor);
                // BuildEditor appends its binding as its last act, so the newest binding belongs
                // to the editor just made. The comparison guards against an editor that got none.
                if (!m_bindings.isEmpty() && m_bindings.last().Widget == editor)
                    m_bindings.last().Label = label;
            }
        }
        hostLayout->addWidget(box);
    }
    // Page 6 has an inner tab widget because its table entry names a tab. Without one the discount
    // widgets are not built, and OpenDiscounts then returns at once.
    if (Page == 6 && inner) {
        auto* t = new QWidget(inner);
        inner->addTab(t, u"Индивидуальные скидки по категориям"_s);
        BuildDiscountPage(t);
    }
    // Placed before the note, so the categories box stands above it; it also relies on the page
    // layout made at the top of this method.
    if (Page == 16)
        BuildCategoryPage(tab);
    if (page.HasNote) {
        auto* note = new QGroupBox(u"Примечание"_s, tab);
        auto* l = new QVBoxLayout(note);
        // The memo is an ordinary binding on DISCRIPTION, so it is loaded and stored with the
        // other editors, and is disabled when the data set has no such field.
        QWidget* memo = BuildEditor({Memo, u"DISCRIPTION", u""}, note);
        memo->setMaximumHeight(90);
        l->addWidget(memo);
        pageLayout->addWidget(note);
    }
    // Pushes the groups to the top of each inner tab. Each tab must have a box layout by now, the
    // discount tab included, because the layout is used without a check.
    for (QTabWidget* t : tab->findChildren<QTabWidget*>()) {
        for (int i = 0; i < t->count(); ++i)
            static_cast<QBoxLayout*>(t->widget(i)->layout())->addStretch();
    }
    pageLayout->addStretch();
}

// Creates the widget for one field and, except for Note and Button, records the binding through
// which it is later loaded, stored and found. The widget gets no value here; LoadEditors does that
// once the whole page is built.
QWidget* TAppManagerDlg::BuildEditor(const TDlgField& Def, QWidget* Parent)
{
    const QString field = QString::fromUtf16(Def.Field);
    QWidget* w = nullptr;
    switch (Def.Kind) {
    case Edit:
    case ReadOnly: {
        auto* e = new QLineEdit(Parent);
        e->setReadOnly(Def.Kind == ReadOnly);
        w = e;
        break;
    }
    case Memo:
        w = new QPlainTextEdit(Parent);
        break;
    case Lookup: {
        // The drop-down of the lookup list and the extended-search button beside it.
        auto* holder = new QWidget(Parent);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        auto* combo = new QComboBox(holder);
        combo->setObjectName(u"Lookup"_s + field);
        combo->setMinimumWidth(220);
        auto* search = new QToolButton(holder);
        search->setObjectName(u"Search"_s + field);
        search->setText(u"…"_s);
        search->setToolTip(QString::fromUtf16(Def.SearchTitle));
        h->addWidget(combo, 1);
        h->addWidget(search);
        holder->setFocusProxy(combo);
        holder->setProperty("searchTitle", QString::fromUtf16(Def.SearchTitle));
        holder->setProperty("searchSql", QString::fromUtf16(Def.SearchSql));
        holder->setProperty("emptyText", Def.EmptyText);
        // The field name is captured by value, as the local variable is gone by the time the
        // button is clicked.
        connect(search, &QToolButton::clicked, this, [this, field] { SearchClick(field); });
        // Keyed by the upper-case name; LoadEditors has to use the same form to find the list
        // again.
        m_lookupOf.insert(field.toUpper(), QString::fromUtf16(Def.Lookup));
        w = holder;
        break;
    }
    case Units:
    case Currency: {
        auto* combo = new QComboBox(Parent);
        combo->setEditable(Def.Kind == Units);
        // The second argument picks the list: 0 for units and 1 for currencies.
        TSystemDM::SetComboItems(combo, Def.Kind == Units ? 0 : 1);
        w = combo;
        break;
    }
    case Choice: {
        auto* combo = new QComboBox(Parent);
        int value = 0;
        // The counter becomes the item data, so the value saved does not depend on the displayed
        // text.
        for (const char16_t* item : Def.Items)
            combo->addItem(QString::fromUtf16(item), value++);
        w = combo;
        break;
    }
    case Check:
        w = new QCheckBox(QString::fromUtf16(Def.Label), Parent);
        break;
    case Color: {
        auto* b = new QPushButton(Parent);
        b->setMinimumWidth(120);
        // Gives the button a colour value from the start, so the chooser and EditorValue find the
        // property set.
        PaintColorButton(b, Qt::white);
        connect(b, &QPushButton::clicked, this, [this, b] {
            const QColor c = vorta::ui::chooseColor(ColorOf(b->property("colorValue")), this);
            // An invalid colour from the chooser leaves the button and its stored value as they
            // were.
            if (c.isValid())
                PaintColorButton(b, c);
        });
        w = b;
        break;
    }
    case Date: {
        auto* d = new QDateEdit(Parent);
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd.MM.yyyy"_s);
        w = d;
        break;
    }
    case Note: {
        auto* l = new QLabel(QString::fromUtf16(Def.Label), Parent);
        l->setWordWrap(true);
        return l;
    }
    case Button: {
        // The report form and the formula check come with the report storage and the price
        // formulas; until then the button is there and does nothing.
        auto* b = new QPushButton(QString::fromUtf16(Def.Label), Parent);
        // Comparing with a string view compares the characters; comparing two bare pointers would
        // test whether both literals share an address.
        b->setObjectName(Def.Label == std::u16string_view(u"Форма отчета") ? u"ReportFormBtn"_s
                                                                            : u"FormulaCheckBtn"_s);
        return b;
    }
    }
    // Gives the widget a name that can be looked up, such as EditTEXT. For a lookup this names the
    // holder, for example EditIDCUSTOMERL1, while its parts are LookupIDCUSTOMERL1 and
    // SearchIDCUSTOMERL1.
    w->setObjectName(w->objectName().isEmpty() ? u"Edit"_s + field : w->objectName());
    m_bindings.append({field, int(Def.Kind), w, nullptr});
    return w;
}

// Returns the first match, or null when the page has no such field. For a lookup the result is the
// holder, not the combo, and SearchClick relies on that to read the holder's properties.
QWidget* TAppManagerDlg::Editor(const QString& FieldName) const
{
    for (const Binding& b : m_bindings) {
        if (b.Field.compare(FieldName, Qt::CaseInsensitive) == 0)
            return b.Widget;
    }
    return nullptr;
}

// Null has two meanings here: the field is not on the page, or its editor has no separate label,
// as with check boxes.
QLabel* TAppManagerDlg::EditorLabel(const QString& FieldName) const
{
    for (const Binding& b : m_bindings) {
        if (b.Field.compare(FieldName, Qt::CaseInsensitive) == 0)
            return b.Label;
    }
    return nullptr;
}

// Must run after BuildPage, because it works on labels that already exist, inner tabs included. If
// the configured currency were EUR, the customer's credit label ending in USD would end in EUR.
void TAppManagerDlg::ApplyCurrencyAndCharSet()
{
    QString currency = u"USD"_s;
    // The configured name is asked for just when the modules are there and the database is open;
    // otherwise the labels keep USD.
    if (SystemDM && FAppDM && FAppDM->FIBAppDB && FAppDM->FIBAppDB->isOpen())
        currency = SystemDM->GetCurrencyName();
    QWidget* page = PageControl->widget(m_page);
    if (!page)
        return;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->text().contains(u"USD"_s))
            label->setText(TSystemDM::ReplaceStr(label->text(), u"USD"_s, currency));
    }
    // Second-language edits carry the configured character set; Qt's fonts cover every script,
    // so the value is kept on the editor for whoever needs the code page.
    const int charSet = SystemDM ? SystemDM->GetFontCharSet() : 1;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (IsSecondLanguage(b.Field) && b.Widget)
            b.Widget->setProperty("charSet", charSet);
    }
}

// Refills the drop-down with the list's texts and keeps each record's IDKEY as item data. A list
// that is missing, closed or without either column leaves the combo empty. Adding entries can make
// Qt select the first one, so SetEditorValue has to follow to select the right entry or none.
void TAppManagerDlg::FillLookup(const Binding& B, const QString& LookupName)
{
    auto* combo = B.Widget->findChild<QComboBox*>();
    if (!combo)
        return;
    combo->clear();
    if (B.Widget->property("emptyText").toBool())
        combo->setPlaceholderText(kEmptyLookup);
    AbstractDataSet* list = FAppDM ? FAppDM->FindDataSet(LookupName) : nullptr;
    if (!list || !list->isOpen())
        return;
    const int key = list->fieldIndex(u"IDKEY"_s);
    const int text = list->fieldIndex(u"TEXT"_s);
    if (key < 0 || text < 0)
        return;
    for (int r = 0; r < list->recordCount(); ++r)
        combo->addItem(list->displayText(r, text), list->value(r, key));
}

// Shows a value in an editor. Text editors take the field's own display text and ignore the
// argument, whereas the other kinds use the argument, which lets SearchClick show a key before it
// is in the field.
void TAppManagerDlg::SetEditorValue(const Binding& B, const QVariant& Value)
{
    vorta::db::Field* f = m_dataSet ? m_dataSet->findField(B.Field) : nullptr;
    switch (B.Kind) {
    case Edit:
    case ReadOnly:
        // StoreEditors compares the text with the same displayText(true) to detect an untouched
        // editor, so the two calls must stay alike.
        static_cast<QLineEdit*>(B.Widget.data())->setText(f ? f->displayText(true) : QString());
        break;
    case Memo:
        static_cast<QPlainTextEdit*>(B.Widget.data())->setPlainText(Value.toString());
        break;
    case Lookup: {
        auto* combo = B.Widget->findChild<QComboBox*>();
        // The keys are compared as 64-bit numbers. A null value, or a key not in the list, gives
        // -1 and leaves the combo with no selection.
        const int i = Value.isNull() ? -1 : combo->findData(Value.toLongLong());
        combo->setCurrentIndex(i);
        break;
    }
    case Units:
    case Currency: {
        auto* combo = static_cast<QComboBox*>(B.Widget.data());
        const QString text = Value.toString();
        int i = combo->findText(text);
        // A stored text that the list lacks is added as an entry, so opening and saving an older
        // record keeps its unit or currency. An empty text adds nothing.
        if (i < 0 && !text.isEmpty()) {
            combo->addItem(text);
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
        break;
    }
    case Choice: {
        auto* combo = static_cast<QComboBox*>(B.Widget.data());
        // With two entries the value 1 selects the second; null, or a number without an entry,
        // selects nothing.
        combo->setCurrentIndex(Value.isNull() ? -1 : combo->findData(Value.toInt()));
        break;
    }
    case Check:
        // Exactly 1 counts as checked. Null converts to 0 and shows as unchecked.
        static_cast<QCheckBox*>(B.Widget.data())->setChecked(Value.toInt() == 1);
        break;
    case Color:
        PaintColorButton(static_cast<QPushButton*>(B.Widget.data()), ColorOf(Value));
        break;
    case Date: {
        auto* d = static_cast<QDateEdit*>(B.Widget.data());
        const QDate date = Value.toDate();
        // A date editor cannot be blank, so a missing date appears as today's, and that is the
        // date stored if the user saves.
        d->setDate(date.isValid() ? date : QDate::currentDate());
        break;
    }
    default:
        break;
    }
}

// The counterpart of SetEditorValue and free of side effects: it returns what the editor holds, in
// the form the field is given. A combo with no selection yields null rather than an empty text, so
// the record can keep the link or choice unset; Units is the exception and returns its text even
// when empty.
QVariant TAppManagerDlg::EditorValue(const Binding& B) const
{
    switch (B.Kind) {
    case Edit:
    case ReadOnly: {
        const QString text = static_cast<QLineEdit*>(B.Widget.data())->text();
        return text;
    }
    case Memo:
        return static_cast<QPlainTextEdit*>(B.Widget.data())->toPlainText();
    case Lookup: {
        auto* combo = B.Widget->findChild<QComboBox*>();
        return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    }
    case Units:
        return static_cast<QComboBox*>(B.Widget.data())->currentText();
    case Currency: {
        auto* combo = static_cast<QComboBox*>(B.Widget.data());
        return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentText());
    }
    case Choice: {
        auto* combo = static_cast<QComboBox*>(B.Widget.data());
        return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    }
    case Check:
        return static_cast<QCheckBox*>(B.Widget.data())->isChecked() ? 1 : 0;
    case Color:
        return B.Widget->property("colorValue");
    case Date:
        return static_cast<QDateEdit*>(B.Widget.data())->date();
    default:
        return {};
    }
}

// For lookups the list is filled before the value is set, since the value can be selected only
// among existing entries. Without a data set the editors end up disabled and empty, or at their
// default for dates and colours.
void TAppManagerDlg::LoadEditors()
{
    for (const Binding& b : std::as_const(m_bindings)) {
        if (!b.Widget)
            continue;
        vorta::db::Field* f = m_dataSet ? m_dataSet->findField(b.Field) : nullptr;
        if (b.Kind == Lookup)
            FillLookup(b, m_lookupOf.value(b.Field.toUpper()));
        // A field the data set does not have leaves its editor disabled.
        b.Widget->setEnabled(f != nullptr);
        // Text editors of read-only and calculated fields still let the user select and copy.
        // Other kinds remain operable, but StoreEditors checks the field again and does not write
        // them.
        if (f && (f->isReadOnly() || f->isCalculated()) && b.Kind == Edit)
            static_cast<QLineEdit*>(b.Widget.data())->setReadOnly(true);
        SetEditorValue(b, f ? f->value() : QVariant());
    }
}

// Copies the editors into the record in memory; nothing reaches the database here. It stops at the
// first value the field refuses and returns false with the focus on that editor, and fields
// handled before it already hold their new values. A set that is not being edited counts as
// success, so saving can go on to the child rows.
bool TAppManagerDlg::StoreEditors()
{
    if (!m_dataSet || !m_dataSet->isEditing())
        return true;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (!b.Widget || b.Kind == ReadOnly)
            continue;
        vorta::db::Field* f = m_dataSet->findField(b.Field);
        // Fields that are absent or cannot be written are skipped silently, so a page may list
        // more fields than a given data set has.
        if (!f || f->isReadOnly() || f->isCalculated())
            continue;
        if (b.Kind == Edit && static_cast<QLineEdit*>(b.Widget.data())->isReadOnly())
            continue;
        const QVariant value = EditorValue(b);
        // Unchanged text keeps the stored value exactly (no round trip through formatting).
        if ((b.Kind == Edit) && value.toString() == f->displayText(true))
            continue;
        try {
            f->setValue(value);
        } catch (const vorta::db::Error& e) {
            vorta::ui::error(kServerError.arg(e.message()), this);
            b.Widget->setFocus();
            return false;
        }
    }
    return true;
}

// Lets the user pick a record through the extended search and puts its key into both the combo and
// the field. Closing the search without a choice, or a null key, leaves everything unchanged.
void TAppManagerDlg::SearchClick(const QString& FieldName)
{
    QWidget* holder = Editor(FieldName);
    if (!holder || !FAppDM || !m_dataSet)
        return;
    QVariant key;
    if (!FAppDM->CallSearchDlg(holder->property("searchTitle").toString(),
                               holder->property("searchSql").toString(), key, u"IDKey"_s,
                               {{u"TEXT"_s, u"Название"_s}}))
        return;
    if (key.isNull())
        return;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (b.Field.compare(FieldName, Qt::CaseInsensitive) != 0)
            continue;
        auto* combo = b.Widget->findChild<QComboBox*>();
        // A key missing from the drop-down (a list not opened for this page) is still shown.
        if (combo->findData(key.toLongLong()) < 0)
            combo->addItem(key.toString(), key.toLongLong());
        SetEditorValue(b, key.toLongLong());
        if (vorta::db::Field* f = m_dataSet->findField(FieldName)) {
            try {
                // The field is written at once, but only in an edit state, since it could not take
                // a value otherwise. StoreEditors writes the same key again from the combo on
                // saving.
                if (m_dataSet->isEditing())
                    f->setValue(key);
            } catch (const vorta::db::Error& e) {
                vorta::ui::error(kServerError.arg(e.message()), this);
            }
        }
    }
}

void TAppManagerDlg::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The focus moves from the page tab to the page's first field.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* page = PageControl->currentWidget())
            page->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        for (const Binding& b : std::as_const(m_bindings)) {
            // Disabled editors belong to fields the data set lacks, so the focus goes to the first
            // that can be used. If there is none, the focus set above stays.
            if (b.Widget && b.Widget->isEnabled() && b.Kind != Note) {
                b.Widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    });
}

// --- saving and cancelling

void TAppManagerDlg::SaveClick()
{
    // Each step depends on the one before: the editors must be accepted before the record is
    // saved, and the record must be saved before its child rows, which need its key. A failure in
    // the first two steps returns with the dialog still open.
    if (!m_dataSet || !FAppDM)
        return;
    if (!StoreEditors())
        return;
    // The filter shows the categories of one section. It is lifted so that ApplyDiscounts can go
    // through changed rows of every section, and put back if the save fails and the user carries
    // on.
    if (m_page == 6)
        SetDiscountFilter(false);
    // Zero means saved. When the data set is no longer editing the record itself is skipped, and
    // changed child rows are still written.
    if (m_dataSet->isEditing() && FAppDM->SaveDataSet(m_dataSet, 0) != 0) {
        // The record stays in its edit state; the user may correct it or cancel.
        if (m_page == 6)
            SetDiscountFilter(true);
        return;
    }
    if (m_page == 6)
        ApplyDiscounts();
    if (m_page == 16)
        ApplyCategories();
    // Tells the destructor that the changes have been dealt with, so it does not drop them again.
    m_closing = true;
    QDialog::done(QDialog::Accepted);
}

void TAppManagerDlg::CancelClick()
{
    // The second argument is 0 to save and 1 to cancel; a set that is not being edited needs
    // neither.
    if (m_dataSet && FAppDM && m_dataSet->isEditing())
        FAppDM->SaveDataSet(m_dataSet, 1);
    DropPageChanges();
    m_closing = true;
    QDialog::done(QDialog::Rejected);
}

// Qt calls this for the Escape key and the window's close button, so both follow the same path as
// the cancel button. CancelClick ends with done() and not with reject(), which would lead back
// here.
void TAppManagerDlg::reject()
{
    CancelClick();
}

// Undoes the child rows in the order they were built up: first the row being edited, which is not
// yet in the cache, then the cached rows, then the transaction. It can be called repeatedly and on
// pages without child sets, as each step checks for something to undo.
void TAppManagerDlg::DropPageChanges()
{
    if (DiscountCustomer && DiscountCustomer->isOpen()) {
        if (DiscountCustomer->isEditing())
            DiscountCustomer->cancel();
        DiscountCustomer->cancelUpdates();
    }
    // Must be emptied together with the cache, or a later ApplyDiscounts would write rows whose
    // changes are gone.
    m_changedDiscounts.clear();
    if (DiscountCategory && DiscountCategory->isOpen()) {
        if (DiscountCategory->isEditing())
            DiscountCategory->cancel();
        DiscountCategory->cancelUpdates();
    }
    if (DialogTrans && DialogTrans->isActive())
        DialogTrans->rollback();
}

// Creates the transaction on first use and returns the same one afterwards; the dialog owns it.
// The result is null while there is no database. Starting it is left to ApplyDiscounts and
// ApplyCategories.
vorta::db::Transaction* TAppManagerDlg::EnsureDialogTrans()
{
    if (!DialogTrans && FAppDM && FAppDM->FIBAppDB) {
        // With nowait, a row locked by another user raises an error at once instead of blocking
        // the dialog. Read_committed with rec_version reads the latest committed version of a row
        // even if a newer one is pending.
        DialogTrans = new vorta::db::Transaction(
            *FAppDM->FIBAppDB, {u"write"_s, u"nowait"_s, u"rec_version"_s, u"read_committed"_s},
            this);
        DialogTrans->setObjectName(u"DialogTrans"_s);
    }
    return DialogTrans;
}

// --- page 6: the customer's discounts

void TAppManagerDlg::BuildDiscountPage(QWidget* Tab)
{
    // Builds the widgets and data sets without opening them; OpenDiscounts supplies the database,
    // transactions and customer key later. The section set comes first because the filter and the
    // tree depend on its current row.
    auto* l = new QVBoxLayout(Tab);
    CommodityL0SQL = new DataSet(this);
    CommodityL0SQL->setName(u"CommodityL0SQL"_s);
    CommodityL0SQL->setSelectSql(u"Select * from commodityL0 where Isdel=0 order by text"_s);
    DiscountCustomer = new DataSet(this);
    DiscountCustomer->setName(u"DiscountCustomer"_s);
    // The left join yields one row for each category, whether or not the customer has a discount
    // in it. Where there is none, the columns from B are null, and the alias Inserted keeps that
    // fact: it is not touched by editing, so ApplyDiscounts can still tell a missing record from
    // an existing one.
    DiscountCustomer->setSelectSql(
        u"Select A.IDKey,A.Text,A.IDCommodityL0,B.IDCustomer,B.IDDiscountCategory,B.Discount,"
        u"B.IDCustomer as Inserted from DiscountCategory A left join DiscountCustomer B on "
        u"A.IDKey=B.IDDiscountCategory and B.IDCustomer=?IDKey Order by A.Text"_s);
    // The rows are written by ApplyDiscounts, each with the statement its row needs; this one
    // only makes the cached rows editable.
    DiscountCustomer->setUpdateSql(
        u"UPDATE DISCOUNTCUSTOMER SET IDCUSTOMER = ?IDCUSTOMER,IDDISCOUNTCATEGORY = "
        u"?IDDISCOUNTCATEGORY, DISCOUNT = ?DISCOUNT WHERE IDCUSTOMER = ?OLD_IDCUSTOMER and "
        u"IDDISCOUNTCATEGORY = ?OLD_IDDISCOUNTCATEGORY"_s);
    // Posted rows stay in memory until saving, so Cancel can discard them without touching the
    // database.
    DiscountCustomer->setCachedUpdates(true);
    DiscountCustomer->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        const QList<QPair<QString, QString>> labels{{u"TEXT"_s, u"Название категории"_s},
                                                    {u"DISCOUNT"_s, u"Скидва %"_s}};
        for (const auto& [name, label] : labels) {
            if (vorta::db::Field* f = ds.findField(name))
                f->setLabel(label);
        }
        if (vorta::db::Field* f = ds.findField(u"DISCOUNT"_s))
            f->setDisplayFormat(u"0.00"_s);
    });
    DiscountCustomer->setHandler(DataSetEvent::AfterEdit, [this](AbstractDataSet& ds) {
        // A null category link means the customer has no record here yet, so editing the row
        // completes its link columns. For category 7, IDDiscountCategory becomes 7 while Inserted
        // remains null, and the row is later written with an insert.
        if (ds.value(u"IDDiscountCategory"_s).isNull()) {
            ds.setValue(u"IDDiscountCategory"_s, ds.value(u"IDKey"_s));
            ds.setValue(u"IDCUSTOMER"_s, m_dataSet ? m_dataSet->value(u"IDKey"_s) : QVariant());
        }
    });
    DiscountCustomer->setHandler(DataSetEvent::AfterPost, [this](AbstractDataSet& ds) {
        // Remembers the category's key and not the row number, since row positions change with the
        // filter. Posting the same row twice leaves one entry.
        m_changedDiscounts.insert(ds.value(u"IDKey"_s).toLongLong());
    });
    DiscountCustomer->setFilter([this](const vorta::db::RowRef& row) {
        // Without a current section no row passes. The filter reads the section at the time it is
        // evaluated, so it must be evaluated again after that row moves, as the connection below
        // does.
        const int current = CommodityL0SQL->currentRow();
        if (current < 0)
            return false;
        return row.value(u"IDCOMMODITYL0"_s) ==
               CommodityL0SQL->value(current, CommodityL0SQL->fieldIndex(u"IDKEY"_s));
    });
    // Moving to another section re-applies the filter.
    connect(CommodityL0SQL, &AbstractDataSet::currentRowChanged, this, [this] {
        if (DiscountCustomer->isOpen() && DiscountCustomer->isFiltered()) {
            DiscountCustomer->setFiltered(false);
            DiscountCustomer->setFiltered(true);
        }
    });

    DiscountTree = new vorta::tree::DBTreeView(Tab);
    DiscountTree->setObjectName(u"DiscountTree"_s);
    l->addWidget(DiscountTree, 1);

    auto* nav = new QHBoxLayout;
    // One navigation button: its name, hint and theme icon, and the action it runs on the discount
    // set.
    struct NavButton
    {
        const char16_t* Name;
        const char16_t* Hint;
        const char16_t* Icon;
        std::function<void()> Run;
    };
    const QList<NavButton> navButtons{
        {u"First", u"Первая", u"go-first", [this] { DiscountCustomer->first(); }},
        {u"Prior", u"Предыдущая", u"go-previous", [this] { DiscountCustomer->prior(); }},
        {u"Next", u"Следующая", u"go-next", [this] { DiscountCustomer->next(); }},
        {u"Last", u"Последняя", u"go-last", [this] { DiscountCustomer->last(); }},
        {u"Edit", u"Правка", u"document-edit", [this] { DiscountCustomer->edit(); }},
        {u"Post", u"Запись", u"dialog-ok-apply", [this] { DiscountCustomer->post(); }},
        {u"Cancel", u"Отмена", u"dialog-cancel", [this] { DiscountCustomer->cancel(); }},
        {u"Refresh", u"Обновить", u"view-refresh",
         [this] {
             // Refreshing reads the rows from the database again, so it is skipped while cached
             // changes exist, which it could otherwise lose.
             if (!DiscountCustomer->hasPendingUpdates())
                 DiscountCustomer->refresh();
         }},
    };
    for (const NavButton& n : navButtons) {
        auto* b = new QToolButton(Tab);
        b->setObjectName(u"DiscountNav"_s + QString::fromUtf16(n.Name));
        b->setToolTip(QString::fromUtf16(n.Hint));
        b->setIcon(QIcon::fromTheme(QString::fromUtf16(n.Icon)));
        // The action is copied into the slot, because the button table is a local variable and is
        // gone when the button is clicked.
        const auto run = n.Run;
        connect(b, &QToolButton::clicked, this, [this, run] {
            if (!DiscountCustomer->isOpen())
                return;
            try {
                run();
            } catch (const vorta::db::Error& e) {
                // A database error is shown to the user, while an Abort ends the action without a
                // message. Either way the edit box below is brought back in line with the current
                // row.
                vorta::ui::error(kServerError.arg(e.message()), this);
            } catch (const vorta::db::Abort&) {
            }
            ShowCurrentDiscount();
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    l->addLayout(nav);
    auto* form = new QFormLayout;
    DiscountEdit = new QLineEdit(Tab);
    DiscountEdit->setObjectName(u"DiscountEdit"_s);
    form->addRow(new QLabel(u"Скидка"_s, Tab), DiscountEdit);
    l->addLayout(form);
    // textEdited is emitted for the user's typing and not for setText, so showing another row's
    // discount does not put that row into edit mode.
    connect(DiscountEdit, &QLineEdit::textEdited, this, &TAppManagerDlg::DiscountEditChanged);
    connect(DiscountCustomer, &AbstractDataSet::currentRowChanged, this,
            &TAppManagerDlg::ShowCurrentDiscount);
    connect(DiscountCustomer, &AbstractDataSet::layoutReset, this,
            &TAppManagerDlg::ShowCurrentDiscount);
}

// Needs BuildDiscountPage to have run. Reading uses the shared read transaction and writing the
// dialog's own, so the rows can be saved or rolled back without affecting other readers.
void TAppManagerDlg::OpenDiscounts()
{
    if (!CommodityL0SQL || !FAppDM || !SystemDM)
        return;
    auto* trans = EnsureDialogTrans();
    if (!trans)
        return;
    for (DataSet* ds : {CommodityL0SQL, DiscountCustomer}) {
        ds->setDatabase(FAppDM->FIBAppDB);
        ds->setTransaction(FAppDM->TrRead);
    }
    DiscountCustomer->setUpdateTransaction(trans);
    // If the customer has no key yet, the parameter is null and the join matches nothing: each
    // category is still listed, with no discount and marked as not inserted.
    DiscountCustomer->setParam(u"IDKey"_s, m_dataSet ? m_dataSet->value(u"IDKey"_s) : QVariant());
    // On failure the open flag stays false, the tree gets no levels, and CloseDiscounts has
    // nothing to undo.
    if (SystemDM->OpenDataSet({CommodityL0SQL, DiscountCustomer}, true) != 0)
        return;
    m_discountsOpen = true;
    SetDiscountFilter(true);
    // Set once both sets are open and filtered: the sections form the upper level and the filtered
    // categories the lower one.
    DiscountTree->setLevels(
        {{CommodityL0SQL, vorta::tree::LabelTemplate(u"TEXT"_s), 32},
         {DiscountCustomer, vorta::tree::LabelTemplate(u"\"TEXT\" \"DISCOUNT\" %"_s), 51}});
    ShowCurrentDiscount();
}

// The flag makes a second call harmless. The tree is detached first, so that it does not read from
// data sets that are being closed.
void TAppManagerDlg::CloseDiscounts()
{
    if (!m_discountsOpen || !SystemDM)
        return;
    m_discountsOpen = false;
    if (DiscountTree)
        DiscountTree->setLevels({});
    SystemDM->CloseDataSet({DiscountCustomer, CommodityL0SQL});
}

void TAppManagerDlg::SetDiscountFilter(bool On)
{
    if (DiscountCustomer && DiscountCustomer->isOpen()) {
        // Switching off before switching on makes an already filtered set evaluate its rows anew,
        // which setting the same state again might not do.
        if (On && DiscountCustomer->isFiltered())
            DiscountCustomer->setFiltered(false);
        DiscountCustomer->setFiltered(On);
    }
}

// Copies the current row's discount into the edit box, which is emptied and disabled when there is
// no row. It is called by the set's signals as well as directly, so it tolerates a missing widget
// or data set.
void TAppManagerDlg::ShowCurrentDiscount()
{
    if (!DiscountEdit || !DiscountCustomer)
        return;
    vorta::db::Field* f = DiscountCustomer->isOpen() && DiscountCustomer->currentRow() >= 0
                              ? DiscountCustomer->findField(u"DISCOUNT"_s)
                              : nullptr;
    DiscountEdit->setEnabled(f != nullptr);
    const QString text = f ? f->displayText(true) : QString();
    // While the user is typing, the box is left alone; otherwise each keystroke stored in the row
    // could come back reformatted and move the cursor.
    if (DiscountEdit->text() != text && !DiscountEdit->hasFocus())
        DiscountEdit->setText(text);
}

// The first keystroke puts the row into edit mode, which runs the AfterEdit handler and completes
// its links; later ones just replace the value. The row is posted by the Post button or, at the
// latest, by ApplyDiscounts.
void TAppManagerDlg::DiscountEditChanged(const QString& Text)
{
    if (!DiscountCustomer || !DiscountCustomer->isOpen() || DiscountCustomer->currentRow() < 0)
        return;
    try {
        if (!DiscountCustomer->isEditing())
            DiscountCustomer->edit();
        DiscountCustomer->setValue(u"DISCOUNT"_s, Text);
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(kServerError.arg(e.message()), this);
    }
}

// Writes the changed discounts in one transaction, so they are stored together or not at all. It
// returns true when there is nothing to write. The filter must be off, or rows of other sections
// would be missed.
bool TAppManagerDlg::ApplyDiscounts()
{
    if (!DiscountCustomer || !DiscountCustomer->isOpen())
        return true;
    try {
        // Posting first runs the AfterPost handler, which adds the row to the changed set tested
        // next. A discount typed but never posted would be lost without this.
        if (DiscountCustomer->isEditing())
            DiscountCustomer->post();
        if (m_changedDiscounts.isEmpty())
            return true;
        // A new customer has its key only now that it is saved.
        const QVariant customer = m_dataSet ? m_dataSet->value(u"IDKey"_s) : QVariant();
        auto* trans = EnsureDialogTrans();
        if (!trans->isActive())
            trans->start();
        vorta::db::Query insert(*FAppDM->FIBAppDB, *trans);
        insert.setSql(u"INSERT INTO DISCOUNTCUSTOMER(IDCUSTOMER,IDDISCOUNTCATEGORY,DISCOUNT) "
                      u"VALUES(?IDCUSTOMER,?IDDISCOUNTCATEGORY,?DISCOUNT)"_s);
        vorta::db::Query update(*FAppDM->FIBAppDB, *trans);
        // The insert and the update share the transaction but not a statement; the update's text
        // is taken from the data set so that it is written in one place.
        update.setSql(DiscountCustomer->updateSql());
        const int key = DiscountCustomer->fieldIndex(u"IDKEY"_s);
        const int discount = DiscountCustomer->fieldIndex(u"DISCOUNT"_s);
        const int inserted = DiscountCustomer->fieldIndex(u"INSERTED"_s);
        const int oldCustomer = DiscountCustomer->fieldIndex(u"IDCUSTOMER"_s);
        for (int r = 0; r < DiscountCustomer->recordCount(); ++r) {
            const QVariant category = DiscountCustomer->value(r, key);
            // Untouched rows, including categories in which the customer has no discount, are not
            // written at all.
            if (!m_changedDiscounts.contains(category.toLongLong()))
                continue;
            const QVariant value = DiscountCustomer->value(r, discount);
            // Inserted is null where the join found no record. If category 7 had none and category
            // 9 had one, 7 goes to the insert and 9 to the update. IDDISCOUNTCATEGORY could not
            // decide this, because the AfterEdit handler has filled it in for 7 as well.
            if (DiscountCustomer->value(r, inserted).isNull()) {
                insert.setParam(u"IDCUSTOMER"_s, customer);
                insert.setParam(u"IDDISCOUNTCATEGORY"_s, category);
                insert.setParam(u"DISCOUNT"_s, value);
                insert.exec();
            } else {
                update.setParam(u"IDCUSTOMER"_s, customer);
                update.setParam(u"IDDISCOUNTCATEGORY"_s, category);
                update.setParam(u"DISCOUNT"_s, value);
                update.setParam(u"OLD_IDCUSTOMER"_s, DiscountCustomer->value(r, oldCustomer));
                update.setParam(u"OLD_IDDISCOUNTCATEGORY"_s, category);
                update.exec();
            }
        }
        // The cache and the changed set are cleared after the commit, because the rows were
        // written by the two queries and must not be sent a second time. If an exec or the commit
        // throws, both are kept.
        trans->commit();
        DiscountCustomer->cancelUpdates();
        m_changedDiscounts.clear();
        return true;
    } catch (const vorta::db::Error& e) {
        if (DialogTrans && DialogTrans->isActive())
            DialogTrans->rollback();
        vorta::ui::error(kServerError.arg(e.message()), this);
        return false;
    }
}

// --- page 16: the section's discount categories

void TAppManagerDlg::BuildCategoryPage(QWidget* Host)
{
    // Unlike the discounts, these rows can be added and deleted, so the set has its own insert,
    // update and delete statements and applyUpdates picks among them. This method builds the box
    // and opens the set as well, since no separate opening step exists for page 16.
    auto* box = new QGroupBox(u"Категории скидок"_s, Host);
    auto* l = new QVBoxLayout(box);
    DiscountCategory = new DataSet(this);
    DiscountCategory->setName(u"DiscountCategory"_s);
    DiscountCategory->setSelectSql(
        u"Select * from DiscountCategory where IDCommodityL0=?IDKey order by text"_s);
    DiscountCategory->setInsertSql(
        u"insert into DiscountCategory (IDKEY, IDCOMMODITYL0, TEXT, DISCRIPTION) values "
        u"(?IDKEY, ?IDCOMMODITYL0, ?TEXT, ?DISCRIPTION)"_s);
    DiscountCategory->setUpdateSql(
        u"update DiscountCategory set IDCOMMODITYL0 = ?IDCOMMODITYL0, TEXT = ?TEXT, "
        u"DISCRIPTION = ?DISCRIPTION where IDKEY = ?OLD_IDKEY"_s);
    DiscountCategory->setDeleteSql(u"delete from DiscountCategory where IDKEY = ?OLD_IDKEY"_s);
    // The insert statement writes IDKEY itself, so a new row has to take its key from this
    // generator.
    DiscountCategory->setGenerator(u"DISCOUNTCATEGORYGEN"_s);
    DiscountCategory->setCachedUpdates(true);
    DiscountCategory->setHandler(DataSetEvent::OnNewRecord, [this](AbstractDataSet& ds) {
        // Links a new row to the section being edited. If that section has no key yet the link
        // stays null, and ApplyCategories fills it in.
        ds.setValue(u"IDCOMMODITYL0"_s, m_dataSet ? m_dataSet->value(u"IDKey"_s) : QVariant());
    });

    auto* nav = new QHBoxLayout;
    const QList<QPair<QString, QString>> buttons{{u"Insert"_s, u"list-add"_s},
                                                 {u"Delete"_s, u"list-remove"_s},
                                                 {u"Post"_s, u"dialog-ok-apply"_s},
                                                 {u"Cancel"_s, u"dialog-cancel"_s}};
    for (const auto& [name, icon] : buttons) {
        auto* b = new QToolButton(box);
        b->setObjectName(u"CategoryNav"_s + name);
        b->setIcon(QIcon::fromTheme(icon));
        b->setToolTip(name);
        // A name from a structured binding cannot be captured directly before C++20, so the
        // capture makes its own copy; that copy also outlives the button list.
        connect(b, &QToolButton::clicked, this, [this, name = name] {
            if (!DiscountCategory->isOpen())
                return;
            try {
                // Each action is tied to the state it needs: deleting to a current row, posting
                // and cancelling to a row being edited. In another state the click does nothing.
                if (name == u"Insert"_s)
                    DiscountCategory->append();
                else if (name == u"Delete"_s && DiscountCategory->currentRow() >= 0)
                    DiscountCategory->remove();
                else if (name == u"Post"_s && DiscountCategory->isEditing())
                    DiscountCategory->post();
                else if (name == u"Cancel"_s && DiscountCategory->isEditing())
                    DiscountCategory->cancel();
            } catch (const vorta::db::Error& e) {
                vorta::ui::error(kServerError.arg(e.message()), this);
            } catch (const vorta::db::Abort&) {
            }
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    l->addLayout(nav);
    CategoryGrid = new vorta::grid::DBGrid(box);
    CategoryGrid->setObjectName(u"CategoryGrid"_s);
    // The grid is the model's parent and deletes it.
    CategoryGrid->setModel(new vorta::grid::DataSetModel(DiscountCategory, CategoryGrid));
    CategoryGrid->setColumns({vorta::grid::GridColumn(u"TEXT"_s, u"Категории скидок"_s, 300)});
    CategoryGrid->setEditing(true);
    l->addWidget(CategoryGrid);
    Host->layout()->addWidget(box);

    // Without the data modules the box is still shown, but the set stays closed; its buttons then
    // return at once and ApplyCategories has nothing to write.
    if (!FAppDM || !SystemDM)
        return;
    DiscountCategory->setDatabase(FAppDM->FIBAppDB);
    DiscountCategory->setTransaction(FAppDM->TrRead);
    if (auto* trans = EnsureDialogTrans())
        DiscountCategory->setUpdateTransaction(trans);
    // A null key matches no row in the query, so a section not yet saved starts with an empty
    // list.
    DiscountCategory->setParam(u"IDKey"_s, m_dataSet ? m_dataSet->value(u"IDKey"_s) : QVariant());
    SystemDM->OpenDataSet({DiscountCategory}, true);
}

// Sends the cached inserts, changes and deletions in one transaction. It returns true when there
// is nothing to send, and false after a database error, which is shown and rolled back. The
// section must be saved first, because its key is read here.
bool TAppManagerDlg::ApplyCategories()
{
    if (!DiscountCategory || !DiscountCategory->isOpen())
        return true;
    try {
        // Comes before the check for pending changes, as a row still being edited is not yet among
        // them.
        if (DiscountCategory->isEditing())
            DiscountCategory->post();
        if (!DiscountCategory->hasPendingUpdates())
            return true;
        // Categories of a section created in this dialog get the key it has now.
        const QVariant section = m_dataSet ? m_dataSet->value(u"IDKey"_s) : QVariant();
        const int link = DiscountCategory->fieldIndex(u"IDCOMMODITYL0"_s);
        for (int r = 0; r < DiscountCategory->recordCount(); ++r) {
            if (DiscountCategory->value(r, link).isNull()) {
                // Editing works on the current row, so it has to be moved to the row in question.
                // If the new section has key 12, each category added before saving gets 12 here;
                // rows that already have a link are left alone.
                DiscountCategory->setCurrentRow(r);
                DiscountCategory->edit();
                DiscountCategory->setValue(u"IDCOMMODITYL0"_s, section);
                DiscountCategory->post();
            }
        }
        auto* trans = EnsureDialogTrans();
        if (!trans->isActive())
            trans->start();
        // The links must be complete by now, since these statements write the rows as they stand
        // in the cache. The transaction is started before and committed after, so a failure
        // halfway leaves none of them stored.
        DiscountCategory->applyUpdates();
        trans->commit();
        return true;
    } catch (const vorta::db::Error& e) {
        if (DialogTrans && DialogTrans->isActive())
            DialogTrans->rollback();
        vorta::ui::error(kServerError.arg(e.message()), this);
        return false;
    }
}
