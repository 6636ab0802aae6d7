// Price formulas: recalculation of the catalogue's parts through the panel, the rows it skips,
// and the formula check of the record dialog. The suite has a demo database of its own, since
// the whole catalogue's run changes prices other suites read.
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"
#include "tests/client/catalog/CatalogFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::CatalogFixture;
using vorta::ui::Button;
using vorta::ui::Icon;

namespace {

// Adds three helpers to the catalogue fixture: planting a formula by SQL, reading both prices of
// an item as one string, and selecting down to a header. Expected results can then be written as
// pairs such as "100.00 115.67", PricePrivate first.
class MacroTest : public CatalogFixture
{
protected:
    // Sets formula, target and percentages of an item.
    static void SetFormula(int Key, const QString& Text, int Target,
                           const QString& Percentages = u"0, 0, 0, 0"_s)
    {
        // The separator is a comma and a space, and p[0] to p[3] are read below, so the text must
        // hold four parts written that way.
        const QStringList p = Percentages.split(u", "_s);
        // Each arg call fills the lowest places still open: the text takes %1, the target %2, the
        // four percentages %3 to %6 in one call, and the key %7. The formula lands inside a quoted
        // SQL literal, so it must hold no apostrophe.
        Exec({u"update CommodityDetails set FormulaText = '%1', FormulaTarget = %2, "
              "SaleDiscount = %3, TransportDuties = %4, CustomerDuties = %5, TaxDuties = %6 "
              "where IDKey = %7"_s.arg(Text)
                  .arg(Target)
                  .arg(p[0], p[1], p[2], p[3])
                  .arg(Key)});
    }
    // "PricePrivate PriceOwner" of an item.
    static QString Prices(int Key)
    {
        // The server does the casting, so the decimals of the column stay in the text and 5 reads
        // as 5.00. A null in either price would make the whole result null, which arrives here as
        // an empty string.
        return Select(
                   u"select cast(PricePrivate as varchar(20)) || ' ' || "
                   "cast(PriceOwner as varchar(20)) from CommodityDetails where IDKey = %1"_s.arg(
                       Key))
            .value(0)
            .toString();
    }
    // Fits headers whose section, group and subgroup bear the header's own name, so the one name
    // is given for all four levels of the path.
    void SelectAll(const QString& Name) { SelectPath({Name, Name, Name, Name}); }
};

// Seven items with one formula each are recalculated twice, first through the command with its
// dialogs, then by a direct call. The second run separates formulas that settle from those that
// feed on their own result.
TEST_F(MacroTest, FormulasGoToTheirTargetAndAFailingRowIsSkippedAndCounted)
{
    // Each entry holds the currency, the sale price and then the purchase price, the reverse of
    // the order Prices prints: an item made with 7, 5 reads as "5.00 7.00".
    const QList<int> keys = MakeHeader(u"Формулы"_s, {{u"UAH"_s, 1, 100},
                                                      {u"UAH"_s, 1, 10},
                                                      {u"UAH"_s, 7, 5},
                                                      {u"UAH"_s, 7, 5},
                                                      {u"UAH"_s, 7, 5},
                                                      {u"UAH"_s, 7, 5},
                                                      {u"UAH"_s, 2, 3}});
    struct Case
    {
        const char16_t* Text;
        int Target;
        const char16_t* Percentages;
        const char16_t* FirstRun;
        const char16_t* SecondRun;
    };
    // Rows pair with keys by index. The first row reads the purchase price and writes the sale
    // price, so a second run repeats 115.67. A formula that writes what it reads moves on: 10 *
    // 1.1 gives 11.00 and then 12.10, while 2 + 0.005 rounds to 2.01 and then 2.015 to 2.02.
    const Case cases[] = {
        // 90.00, then 94.50, then 96.39, then 115.67.
        {u"PRICEINFULL", 1, u"10, 5, 2, 20", u"100.00 115.67", u"100.00 115.67"},
        // Into the purchase price: a new result on every run.
        {u"PRICEIN*1.1", 0, u"0, 0, 0, 0", u"11.00 1.00", u"12.10 1.00"},
        {u"   ", 1, u"0, 0, 0, 0", u"5.00 7.00", u"5.00 7.00"},
        {u"PRICEIN*(2+", 1, u"0, 0, 0, 0", u"5.00 7.00", u"5.00 7.00"},
        {u"PRICEX+1", 1, u"0, 0, 0, 0", u"5.00 7.00", u"5.00 7.00"},
        {u"PRICEIN/(PRICEOUT-PRICEOUT)", 1, u"0, 0, 0, 0", u"5.00 7.00", u"5.00 7.00"},
        // Names without regard to case; halves of a cent go up.
        {u"priceout + 0.005", 1, u"0, 0, 0, 0", u"3.00 2.01", u"3.00 2.02"},
    };
    for (int i = 0; i < keys.size(); ++i)
        SetFormula(keys[i], QString::fromUtf16(cases[i].Text), cases[i].Target,
                   QString::fromUtf16(cases[i].Percentages));
    SelectAll(u"Формулы"_s);
    TCatalogFrame* f = form->CatalogFrame1;

    vorta::ui::Script script;
    script.answer(Button::Yes);
    f->MacroL2Execute();
    // An assertion and not an expectation, because both messages are indexed below.
    ASSERT_EQ(script.messages().size(), 2) << script.texts().join(u"; "_s).toStdString();
    EXPECT_EQ(script.messages()[0].text,
              u"Пересчитать значения цен реализации для элементa [Формулы]?"_s);
    EXPECT_EQ(script.messages()[1].icon, Icon::Information);
    // The three are the open bracket, the unknown name PRICEX and the division by zero. The blank
    // formula also leaves its prices alone but does not count as a failure.
    EXPECT_EQ(script.messages()[1].text, u"Перерасчет окончен!\rНе пересчитано строк: 3"_s);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Prices(keys[i]), QString::fromUtf16(cases[i].FirstRun)) << i;

    // The direct call returns its counts and leaves the dialogs to others. Rows includes the
    // skipped ones: 7 rows, 3 of them skipped.
    const TMacroRunResult second = f->RecrusiveCall(u"commodity"_s);
    EXPECT_TRUE(second.Opened && second.Committed);
    EXPECT_EQ(second.Rows, 7);
    EXPECT_EQ(second.Skipped, 3);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Prices(keys[i]), QString::fromUtf16(cases[i].SecondRun)) << i;
    // The panel shows what the run wrote.
    EXPECT_EQ(f->CommodityDetails->value(u"PRICEOWNER"_s).toString(), u"115.67"_s);
}

// Widens the scope step by step, from one header to its section to everything. After the narrower
// runs the prices just outside the scope are checked too, since a filter that let too much through
// would show there.
TEST_F(MacroTest, ScopesRecalculateAHeaderASectionOrTheWholeCatalogue)
{
    const QList<int> first = MakeHeader(u"Обл1"_s, {{u"UAH"_s, 1, 10}});
    const QList<int> other = MakeHeader(u"Обл2"_s, {{u"UAH"_s, 1, 20}});
    // A second header in the first section's subgroup.
    Exec({u"insert into Commodity (IDCommodityL2, Text, IDMeasure, IDCurrency, Factor, IsGroup) "
          "select IDKey, 'Обл1 б', 'Штука', 'UAH', -1, 0 from CommodityL2 where Text = 'Обл1'"_s,
          u"insert into CommodityDetails (IDCommodity, CodePrivate, Text, IDMeasure, IDCurrency, "
          "Factor, PriceOwner, PricePrivate, SaleDiscount, TransportDuties, CustomerDuties, "
          "TaxDuties, IDDiscountCategory) select IDKey, 'KБ', 'Обл1 б', 'Штука', 'UAH', -1, 1, "
          "30, 0, 0, 0, 0, 1 from Commodity where Text = 'Обл1 б'"_s});
    // The inserts name no IDKey, so the key the database gave the new item has to be looked up by
    // the header's text.
    const int sibling = Select(u"select d.IDKey from CommodityDetails d join Commodity c on "
                               "c.IDKey = d.IDCommodity where c.Text = 'Обл1 б'"_s)
                            .value(0)
                            .toInt();
    // All three start with a sale price of 1 and get purchase price plus 1. A price still at 1.00
    // therefore marks an item no run has reached, and running an item again does not shift its
    // result.
    for (int key : {first[0], other[0], sibling})
        SetFormula(key, u"PRICEIN+1"_s, 1);
    // The second header was written by SQL past the form, so the form is reopened before the
    // selection. The frame pointer is taken after this step, and the later Reopen is again
    // followed by a fresh look at form->CatalogFrame1.
    Reopen();
    SelectAll(u"Обл1"_s);
    TCatalogFrame* f = form->CatalogFrame1;

    EXPECT_EQ(f->RecrusiveCall(u"Commodity"_s).Rows, 1);
    EXPECT_EQ(Prices(first[0]), u"10.00 11.00"_s);
    EXPECT_EQ(Prices(sibling), u"30.00 1.00"_s);

    // A path of one name stops at the section, which covers both of its headers with one item
    // each, hence two rows.
    SelectPath({u"Обл1"_s});
    EXPECT_EQ(f->RecrusiveCall(u"CommodityL0"_s).Rows, 2);
    EXPECT_EQ(Prices(sibling), u"30.00 31.00"_s);
    EXPECT_EQ(Prices(other[0]), u"20.00 1.00"_s);

    // The expected number is counted in the table, so it holds whatever other items the database
    // contains.
    const TMacroRunResult all = f->RecrusiveCall(u"CommodityL00"_s);
    EXPECT_EQ(all.Rows, Select(u"select count(*) from CommodityDetails"_s).value(0).toInt());
    EXPECT_EQ(Prices(other[0]), u"20.00 21.00"_s);

    // A deleted section offers no recalculation.
    Exec({u"update CommodityL0 set IsDel = 1 where Text = 'Обл2'"_s});
    Reopen();
    SelectPath({u"Обл2"_s});
    EXPECT_FALSE(form->CatalogFrame1->MacroL2->isEnabled());
    vorta::ui::Script script;
    // Calling the handler directly goes past the disabled action, so this shows that the handler
    // itself does nothing here, not even ask.
    form->CatalogFrame1->MacroL2Execute();
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(MacroTest, ARowHeldByAnotherConnectionIsSkippedAndTheOthersCommitted)
{
    const QList<int> keys = MakeHeader(u"Занято"_s, {{u"UAH"_s, 1, 10}, {u"UAH"_s, 1, 20}});
    for (int key : keys)
        SetFormula(key, u"PRICEIN*2"_s, 1);
    SelectAll(u"Занято"_s);
    auto other = database->connect();
    vorta::db::Transaction held(*other, {u"write"_s});
    vorta::db::Query q(*other, held);
    // Setting Text to itself changes no value but creates a new record version, which keeps the
    // row locked against other writers until the rollback.
    q.setSql(u"update CommodityDetails set Text = Text where IDKey = %1"_s.arg(keys[0]));
    q.exec();

    vorta::ui::Script script;
    script.answer(Button::Yes);
    form->CatalogFrame1->MacroL2Execute();
    // The lock must last through the whole run and is released after it. The held row keeps its
    // 1.00, while the free one gets 20 * 2 = 40.00.
    held.rollback();
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages()[1].text, u"Перерасчет окончен!\rНе пересчитано строк: 1"_s);
    EXPECT_EQ(Prices(keys[0]), u"10.00 1.00"_s);
    EXPECT_EQ(Prices(keys[1]), u"20.00 40.00"_s);
}

TEST_F(MacroTest, ARefusedOpenShowsItsErrorAndNoEndMessage)
{
    const QList<int> keys = MakeHeader(u"Отказ"_s, {{u"UAH"_s, 1, 10}});
    SetFormula(keys[0], u"PRICEIN*2"_s, 1);
    SelectAll(u"Отказ"_s);
    TCatalogFrame* f = form->CatalogFrame1;
    // A scope name not in the table keeps the condition set last.
    appDM->MacroDataSet->setCondition(u"MacroFilter"_s, u"E.NoSuchColumn = 1"_s);
    vorta::ui::Script script;
    const TMacroRunResult result = f->RecrusiveCall(u"Nothing"_s);
    // Messages are counted after both calls, so a count of one means the error was shown and the
    // closing text was not.
    f->ShowMacroResult(result);
    EXPECT_FALSE(result.Opened);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].icon, Icon::Error);
    EXPECT_TRUE(script.messages()[0].text.startsWith(u"Ошибка! Сообщение сервера:"_s))
        << script.messages()[0].text.toStdString();
    EXPECT_EQ(Prices(keys[0]), u"10.00 1.00"_s);
}

TEST_F(MacroTest, FormulaCheckOfTheItemAndHeaderPagesWritesNothing)
{
    const QList<int> keys = MakeHeader(u"Проверка"_s, {{u"UAH"_s, 1, 10}});
    SetFormula(keys[0], u"PRICEIN"_s, 1);
    SelectAll(u"Проверка"_s);
    form->ToolButton18->setChecked(false);
    TCatalogFrame* f = form->CatalogFrame1;
    // The first text uses seven variable names in mixed case, the four operators, brackets and a
    // decimal number. The blank text must bring no message at all, neither praise nor error.
    const struct
    {
        const char16_t* Text;
        const char16_t* Message; // null: nothing shown
    } cases[] = {
        {u"PRICEIN*1.1+PRICEOUT-SALEDISCOUNT/TRANSPORTDUTIES*customerduties+TaxDuties-"
         u"(PriceInFull+2.5)",
         u"Формула составлена верно!"},
        {u"PRICEIN*(1.1", u"Ошибка! Формула составлена не верно!"},
        {u"PRICEIN*MARGIN", u"Ошибка! Формула составлена не верно!"},
        {u"   ", nullptr},
    };
    for (QAction* command : {f->EditGrid, f->EditNode}) {
        for (const auto& c : cases) {
            vorta::ui::Script script;
            // Stays -1 if the dialog never opens, so the page check after the trigger then fails.
            int page = -1;
            script.onDialog(
                u"AppManagerDlg"_s,
                [&](QDialog& d) {
                    auto& dlg = static_cast<TAppManagerDlg&>(d);
                    page = dlg.Page();
                    auto* edit = qobject_cast<QLineEdit*>(dlg.Editor(u"FORMULATEXT"_s));
                    // A failed ASSERT inside the lambda leaves the lambda and not the test, so the
                    // checks after the trigger still run.
                    ASSERT_NE(edit, nullptr);
                    edit->setText(QString::fromUtf16(c.Text));
                    auto* button = dlg.findChild<QPushButton*>(u"FormulaCheckBtn"_s);
                    ASSERT_NE(button, nullptr);
                    button->click();
                    dlg.CancelBtn->click();
                },
                1);
            command->trigger();
            EXPECT_EQ(page, command == f->EditGrid ? 14 : 13);
            if (c.Message) {
                ASSERT_EQ(script.messages().size(), 1) << QString::fromUtf16(c.Text).toStdString();
                EXPECT_EQ(script.messages()[0].text, QString::fromUtf16(c.Message));
                // The first letter tells the two texts apart: the success message begins with Ф,
                // the error with О.
                EXPECT_EQ(script.messages()[0].icon,
                          c.Message[0] == u'Ф' ? Icon::Information : Icon::Error);
            } else {
                EXPECT_TRUE(script.messages().isEmpty());
            }
        }
    }
    // Eight dialogs have been cancelled by now, four texts on each of two pages, and the stored
    // formula must still be the one set at the start.
    EXPECT_EQ(Select(u"select FormulaText from CommodityDetails where IDKey = %1"_s.arg(keys[0]))
                  .value(0)
                  .toString(),
              u"PRICEIN"_s);
    EXPECT_EQ(Prices(keys[0]), u"10.00 1.00"_s);
}

} // namespace
