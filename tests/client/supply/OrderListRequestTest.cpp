/*
 * Drives the supply order list window through its own commands and checks what they leave in the
 * database, in the list's dataset and in the messages shown. A typical case prepares orders with
 * the fixture's SQL helpers, opens the window, picks a supplier in the tree and runs a command.
 * Message boxes and dialogs come up inside the command, so the Script that answers them must exist
 * and hold its answers beforehand. Orders are cleared before each case, which lets a case count
 * rows without a filter, but items and schema changes stay for the cases that follow.
 */
#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/URecordPages.h"
#include "client/shell/USystemDM.h"
#include "client/supply/UOrderListRequest.h"
#include "client/supply/USupplyDataSets.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/expr/Value.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Script.h"
#include "platform/widgets/PeriodPicker.h"
#include "tests/client/supply/SupplyFixture.h"

#include <QAction>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>

using namespace Qt::StringLiterals;
using vorta::test::SupplyFixture;

namespace {

// Compared with the whole message, so it must match the window's wording to the character.
const QString kOutOfPeriod = u"Ошибка! Дата документа за границей периода просмотра!"_s;

} // namespace

using OrderListRequestTest = SupplyFixture;

TEST_F(OrderListRequestTest, OrdersOnThePeriodsEdgesAreSavedADayOutsideIsRefused)
{
    OpenOrderList();
    // With grid editing on, a new order is typed into the list row itself, which lets the case set
    // IDDATE and then save or cancel; otherwise the order goes through the record dialog.
    form->SetGridEditing(true);
    form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
    SelectSupplier(u"Альфа"_s);
    struct Case
    {
        QDate date;
        bool saved;
    };
    // Both ends belong to the period: 2024-01-01 and 2024-12-31 are saved, while 2023-12-31 and
    // 2025-01-01, one day beyond either end, are refused.
    const QList<Case> cases{{QDate(2024, 1, 1), true},
                            {QDate(2024, 12, 31), true},
                            {QDate(2023, 12, 31), false},
                            {QDate(2025, 1, 1), false}};
    for (const Case& c : cases) {
        // A Script per date keeps the messages apart, so that each check sees only the texts of
        // its own save.
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::Ok);
        RunCommand(form->NewOrderListRequest);
        ASSERT_TRUE(form->OrderListRequest->isEditing())
            << c.date.toString().toStdString() << script.texts().join(u'|').toStdString();
        form->OrderListRequest->setValue(u"IDDATE"_s, c.date);
        RunCommand(form->Save);
        const int rows = Scalar(u"select count(*) from OrderListRequest where IDDate='%1'"_s.arg(
                                    c.date.toString(u"yyyy-MM-dd"_s)))
                             .toInt();
        EXPECT_EQ(rows, c.saved ? 1 : 0) << c.date.toString().toStdString();
        if (c.saved) {
            EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
        } else {
            EXPECT_EQ(script.texts(), QStringList{kOutOfPeriod});
            // The row stays with what was typed.
            EXPECT_TRUE(form->OrderListRequest->isEditing());
            EXPECT_EQ(form->OrderListRequest->value(u"IDDATE"_s).toDate(), c.date);
            // The refused row is still in edit and has to be dropped before the next date starts a
            // new order.
            RunCommand(form->Cancel);
        }
    }
    // Each saved new order opened its window at once.
    ASSERT_EQ(opened.size(), 2);
    // Windows are recorded in the order of saving, so index 0 is the order of 2024-01-01.
    EXPECT_EQ(opened[0].Kind, 6);
    EXPECT_EQ(opened[0].Key,
              Scalar(u"select IDKey from OrderListRequest where IDDate='2024-01-01'"_s).toInt());
    // The case never types a currency, so the UAH in the caption comes from the new order's
    // default.
    EXPECT_EQ(TMasterForm::DocumentCaption(opened[0]), u"Заказ на поставку № "_s +
                                                           opened[0].Number +
                                                           u" от 01.01.2024 [Альфа] Валюта UAH"_s);
    // The caption above is built from this same Number and would match even if it were empty,
    // hence the separate check.
    EXPECT_FALSE(opened[0].Number.isEmpty());
}

TEST_F(OrderListRequestTest, NewOrderSavedInTheRecordDialogOpensItsWindow)
{
    OpenOrderList();
    SelectSupplier(u"Бета"_s);
    vorta::ui::Script script;
    // The handler is registered first because NewOrderListRequest does not return until the dialog
    // has been dealt with.
    script.onDialog(
        u"AppManagerDlg"_s, [](QDialog& d) { static_cast<TAppManagerDlg&>(d).SaveBtn->click(); },
        1);
    RunCommand(form->NewOrderListRequest);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'|').toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].TitleSuffix, u" [Бета] Валюта UAH"_s);
    // No where clause is needed: SetUp emptied the table, so the one row is the order just saved,
    // supplier 2 joined with UAH.
    EXPECT_EQ(Scalar(u"select IDSupplier || IDCurrency from OrderListRequest"_s).toString(),
              u"2UAH"_s);
}

TEST_F(OrderListRequestTest, StoredSettingsFallBackAndStayInRange)
{
    const QDate today = QDate::currentDate();
    // The start is a valid date and is kept; the end names month 13 and falls back to its default;
    // the width of 900 is cut to 350.
    OpenOrderList({u"KSDateStart=01.02.2020"_s, u"KSDateEnd=31.13.2020"_s, u"PanelLeft.Width=900"_s,
                   u"AutoView.Checked=0"_s});
    EXPECT_EQ(form->DateStart(), QDate(2020, 2, 1));
    EXPECT_EQ(form->DateEnd(), TSystemDM::SetPeriodView(1, today));
    EXPECT_EQ(form->PeriodEdit->end(), TSystemDM::SetPeriodView(1, today));
    EXPECT_EQ(form->PanelLeft->sizes().value(0), 350);
    EXPECT_FALSE(form->AutoView->isChecked());
    // Switching AutoView off hides the second pane of PanelDetails, so the stored value must reach
    // the layout as well as the check mark.
    EXPECT_TRUE(form->PanelDetails->widget(1)->isHidden());
}

// Three lines of an UAH order pasted into Бета's later EUR order: re-priced at the rate in
// force on the target's date (0.02), the supplier's discount in the price and in
// DiscountExpect only, the cost with transport and, for red goods, customs and tax.
TEST_F(OrderListRequestTest, PasteRepricesIntoTheTargetAndNeedsANewCopyEachTime)
{
    const int source = MakeOrder(1, u"2024-03-01"_s, u"UAH"_s);
    // The lines carry price 1, which matches none of the expected prices, so a price copied
    // instead of recalculated would show. Colour 0 marks the red lines that bear customs and tax,
    // colour 1 the blue one that bears transport only.
    MakeLine(source, itemRed, 0, 2, 2, 1);
    MakeLine(source, itemBlue, 1, 3, 3, 1);
    MakeLine(source, itemEur, 0, 4, 4, 1);
    // The date picks the rate: on 2024-07-01 the 0.02 of June applies, whereas the source's own
    // date would give 0.025.
    const int target = MakeOrder(2, u"2024-07-01"_s, u"EUR"_s);
    OpenOrderList();
    form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
    SelectSupplier(u"Альфа"_s);
    // No locate is needed here, as supplier 1 has a single order and it is the current one; the
    // next check confirms it.
    RunCommand(form->CopyOrderTo);
    EXPECT_EQ(form->CopiedOrder(), source);
    SelectSupplier(u"Бета"_s);
    ASSERT_TRUE(form->OrderListRequest->locate(u"IDKEY"_s, target));
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    RunCommand(form->PasteOrderTo);
    EXPECT_EQ(script.texts(), QStringList{u"Ай!"_s});
    // A successful paste uses up the copy, and -1 means that nothing is held.
    EXPECT_EQ(form->CopiedOrder(), -1);
    // Each row becomes one string, which a NULL in any column would turn into NULL as a whole.
    // Sorting by item key gives red, blue, EUR, the order in which the fixture made the items.
    const QString sql =
        u"select IDCommodityDetails || ':' || IDColor || ':' || Quantity || ':' || "
        u"QuantityOriginal || ':' || PriceOriginal || ':' || PriceOwner || ':' || PriceCost || "
        u"':' || SaleDiscount || ':' || PriceExpect || ':' || DiscountExpect from "
        u"OrderContentRequest where IDOrderListRequest=%1 order by IDCommodityDetails"_s.arg(
            target);
    // UAH: 100 * 0.02 = 2.00, less 10 % = 1.80; red cost 1.80*1.05*1.1*1.2 = 2.49, blue 1.89.
    // EUR: its own currency, rate 1: 90, red cost 124.74.
    const QVariantList expected{
        u"%1:0:2.00:2.00:1.80:1.80:2.49:0.00:2.00:10.00"_s.arg(itemRed),
        u"%1:1:3.00:3.00:1.80:1.80:1.89:0.00:2.00:10.00"_s.arg(itemBlue),
        u"%1:0:4.00:4.00:90.00:90.00:124.74:0.00:100.00:10.00"_s.arg(itemEur)};
    EXPECT_EQ(Select(sql), expected);
    // The preview shows the new lines.
    EXPECT_EQ(form->OrderContentRequest->recordCount(), 3);
    // The enabled state is recalculated only by this call, so without it the check would read the
    // state from before the paste.
    form->UpdateActions();
    EXPECT_FALSE(form->PasteOrderTo->isEnabled());

    SelectSupplier(u"Альфа"_s);
    RunCommand(form->CopyOrderTo);
    SelectSupplier(u"Бета"_s);
    ASSERT_TRUE(form->OrderListRequest->locate(u"IDKEY"_s, target));
    script.clear();
    script.answer(vorta::ui::Button::Ok);
    RunCommand(form->PasteOrderTo);
    // A second paste adds its lines to those already there: 3 + 3 = 6.
    EXPECT_EQ(Select(sql).size(), 6);
    // The header's total covers both pastes: 2 * (3.60 + 5.40 + 360) = 738.
    EXPECT_EQ(
        Scalar(u"select Amount from OrderListRequest where IDKey=%1"_s.arg(target)).toDouble(),
        2 * (2 * 1.8 + 3 * 1.8 + 4 * 90));

    // An item without a rate into the target's currency gets empty prices, and the user hears
    // of it.
    const int usd = MakeItem(1, u"USD"_s, 100, 10);
    // The fixture has rates from UAH to EUR only, so of the two lines below the red one can be
    // priced for the EUR target and the USD one cannot.
    const int other = MakeOrder(1, u"2024-03-05"_s, u"UAH"_s);
    MakeLine(other, usd, 0, 1, 1, 1);
    MakeLine(other, itemRed, 0, 1, 1, 1);
    SelectSupplier(u"Альфа"_s);
    ASSERT_TRUE(form->OrderListRequest->locate(u"IDKEY"_s, other));
    RunCommand(form->CopyOrderTo);
    SelectSupplier(u"Бета"_s);
    ASSERT_TRUE(form->OrderListRequest->locate(u"IDKEY"_s, target));
    script.clear();
    // Two answers are queued because this paste shows two messages, the usual one and the count of
    // unpriced lines.
    script.answer(vorta::ui::Button::Ok).answer(vorta::ui::Button::Ok);
    RunCommand(form->PasteOrderTo);
    EXPECT_EQ(script.texts(),
              (QStringList{u"Ай!"_s, u"Строк без цены (нет курса валюты на дату заказа): 1"_s}));
    // coalesce turns NULL into -1; read directly, a NULL would become 0 and look like a real price
    // of zero.
    EXPECT_EQ(Scalar(u"select coalesce(PriceOriginal, -1) from OrderContentRequest where "
                     u"IDOrderListRequest=%1 and IDCommodityDetails=%2"_s.arg(target)
                         .arg(usd))
                  .toDouble(),
              -1.0);
}

TEST_F(OrderListRequestTest, FailedPasteShowsTheServersMessageAndKeepsTheCopy)
{
    const int source = MakeOrder(1, u"2024-03-01"_s, u"UAH"_s);
    MakeLine(source, itemRed, 0, 1, 1, 1);
    const int target = MakeOrder(1, u"2024-03-02"_s, u"UAH"_s);
    // The exception must exist before the trigger that names it. The trigger refuses lines of the
    // target order only, so other orders can still take lines.
    Exec({u"create exception Test_Paste 'Вставка запрещена'"_s});
    Exec({u"create trigger Test_Paste_Refused for OrderContentRequest before insert as begin "
          u"if (new.IDOrderListRequest = %1) then exception Test_Paste; end"_s.arg(target)});
    OpenOrderList();
    form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
    SelectSupplier(u"Альфа"_s);
    ASSERT_TRUE(form->OrderListRequest->locate(u"IDKEY"_s, source));
    RunCommand(form->CopyOrderTo);
    ASSERT_TRUE(form->OrderListRequest->locate(u"IDKEY"_s, target));
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    RunCommand(form->PasteOrderTo);
    // Removed ahead of the checks on the paste, because a failed ASSERT leaves the case at once
    // and the database is shared with later ones. The trigger goes first, as it depends on the
    // exception.
    Exec({u"drop trigger Test_Paste_Refused"_s});
    Exec({u"drop exception Test_Paste"_s});
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].icon, vorta::ui::Icon::Error);
    EXPECT_TRUE(script.texts()[0].startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(script.texts()[0].contains(u"Вставка запрещена"_s));
    // Unlike a successful paste, a failed one keeps the copy, and the count below shows that it
    // leaves no lines behind.
    EXPECT_EQ(form->CopiedOrder(), source);
    EXPECT_EQ(Scalar(u"select count(*) from OrderContentRequest where IDOrderListRequest=%1"_s.arg(
                         target))
                  .toInt(),
              0);
    // Once the cause is gone, the same copy pastes.
    script.clear();
    script.answer(vorta::ui::Button::Ok);
    RunCommand(form->PasteOrderTo);
    EXPECT_EQ(script.texts(), QStringList{u"Ай!"_s});
}

TEST_F(OrderListRequestTest, LineColoursFollowWhatWasReceived)
{
    struct Case
    {
        double quantity, received;
        QColor color;
    };
    // Nothing received is a case of its own: 0 of 10 is black, although it is also less than
    // ordered, while 4 of 10 is red, 10 of 10 blue and 12 of 10 purple.
    const QList<Case> cases{
        {10, 10, Qt::blue}, {10, 4, Qt::red}, {10, 12, QColor(128, 0, 128)}, {10, 0, Qt::black}};
    for (const Case& c : cases)
        EXPECT_EQ(SupplyDataSets::LineColor(c.quantity, c.received), c.color)
            << c.quantity << "/" << c.received;
}

TEST_F(OrderListRequestTest, TheSupplyRegistrationHoldsItsThreePages)
{
    // The pages were registered once for the suite by the fixture; the numbers are the keys under
    // which RecordPage finds them.
    const QList<QPair<int, QString>> pages{{10, u"Поставщик"_s},
                                           {26, u"Заказ на поставку (документ)"_s},
                                           {27, u"Заказ на поставку"_s}};
    for (const auto& [page, caption] : pages) {
        ASSERT_NE(RecordPage(page), nullptr) << page;
        EXPECT_EQ(QString::fromUtf16(RecordPage(page)->Caption), caption);
    }
}

// "Печать" is on the list's tool bar, and a template learns the current order's key from it.
TEST_F(OrderListRequestTest, PrintIsOfferedAndReportsReadTheCurrentOrder)
{
    // Dated today so that it falls within the period the window opens with, as this case sets
    // none.
    const int order = MakeOrder(2, QDate::currentDate().toString(u"yyyy-MM-dd"_s), u"USD"_s);
    OpenOrderList();
    SelectSupplier(u"Бета"_s);
    ASSERT_TRUE(form->OrderListRequest->locate(u"IDKEY"_s, order));
    EXPECT_TRUE(form->SlaveToolBar->actions().contains(systemDM->Print));
    // The callback keeps a plain pointer, valid only as long as form is; TearDown destroys the
    // form before systemDM.
    TOrderListRequest* shown = form.get();
    systemDM->ShownWindow = [shown] { return shown; };
    vorta::expr::Value result;
    ASSERT_TRUE(
        systemDM->IBReportUserFunction(u"GETAPPVALUE"_s, {vorta::expr::Value(u"IDKEY"_s)}, result));
    EXPECT_EQ(result.toVariant().toInt(), order);
}
