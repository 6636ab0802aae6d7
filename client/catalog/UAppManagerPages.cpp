// The record-dialog pages of the list manager and the goods sections, registered by this module.
#include "client/catalog/UAppManager.h"
#include "client/catalog/UCustomerDiscountPage.h"
#include "client/catalog/USectionCategoryPage.h"
#include "client/shell/URecordPages.h"

// Each call ties a number to a page: a caption, then blocks made of two strings and a field list.
// The short builders (E, L, R, D, Chk) and the kinds Color and Note come from RecordFields, so the
// using directive has to stand before the calls.
void TAppManager::RegisterRecordPages()
{
    using namespace RecordFields;
    RegisterRecordPage(4, {u"Подразделение", {{u"", u"Параметры", {E(u"TEXT", u"Название")}}}});
    RegisterRecordPage(5, {u"Группа клиентов", {{u"", u"Параметры", {E(u"TEXT", u"Название")}}}});
    // Four blocks carry the same first string, "Местонахождение", so a change to it has to be made
    // in all four. The factory makes a new TCustomerDiscountPage for the dialog it is handed;
    // registration itself creates no page.
    RegisterRecordPage(6,
                       {u"Клиент",
                        {{u"", u"Параметры", {E(u"TEXT", u"Название")}},
                         {u"",
                          u"Принадлежность",
                          {L(u"IDCUSTOMERL1", u"Группа клиентов", u"CustomerL1Dlg",
                             u"Группы партнеров", u"Select * from CustomerL1")}},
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
                          {E(u"BOSSNAME", u"Руководитель"), E(u"EMAIL", u"E-Mail")}}},
                        true,
                        [](TAppManagerDlg& Dialog) { return new TCustomerDiscountPage(Dialog); }});
    RegisterRecordPage(7, {u"Категория скидок", {{u"", u"Параметры", {E(u"TEXT", u"Название")}}}});
    // TCatalogFrame::GridCellParams looks in an item row for fields of these names, COLOR and
    // STYLE1 to STYLE3, and takes 1 as the value that turns a style on.
    RegisterRecordPage(8, {u"Категория срока поставки",
                           {{u"", u"Фоновый цвет ячейки", {{Color, u"Color", u"Цвет"}}},
                            {u"", u"Параметры", {E(u"TEXT", u"Название")}},
                            {u"",
                             u"Параметры шрифта",
                             {Chk(u"Style1", u"Утолщенный"), Chk(u"Style2", u"Наклонный"),
                              Chk(u"Style3", u"Подчеркнутый")}}}});
    // The rate runs from IDCurrency1 to IDCurrency2: at a rate of 1.5, 10 units of the first make
    // 15 of the second. The note block has an empty field name because it only shows text.
    RegisterRecordPage(
        9, {u"Курс валют",
            {{u"",
              u"",
              {{Note, u"",
                u"Курсовое соотношение используеться следующим образом:\r\nЗначение [Из Валюты] "
                u"умножить на курс равно Значению [В Валюту]"}}},
             {u"", u"Дата", {D(u"iddate", u"Дата"), E(u"amount", u"Курс")}},
             {u"", u"Валюты", {R(u"IDCurrency1", u"Из валюты"), R(u"IDCurrency2", u"В валюту")}}}});
    RegisterRecordPage(16,
                       {u"Раздел товаров",
                        {{u"",
                          u"Основные сведения",
                          {E(u"TEXT", u"Название"), E(u"TEXTADD", u"Название Язык 2")}}},
                        true,
                        [](TAppManagerDlg& Dialog) { return new TSectionCategoryPage(Dialog); }});
    // The last member is false here and true on pages 6 and 16, which also give a factory; the
    // remaining pages leave it at its default.
    RegisterRecordPage(30, {u"Скидка по категории для клиента",
                            {{u"", u"Основные", {E(u"DISCOUNT", u"Скидка")}},
                             {u"", u"Принадлежность", {R(u"TEXT", u"Категория")}}},
                            false});
}
