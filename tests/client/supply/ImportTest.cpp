/*
 * Runs the import command of a supply order window against a real database and compares the lines
 * it leaves with the expected ones. Each database test writes items, stock and customer orders
 * through SQL, then lets a scripted user fill in the import dialog while the command runs. Results
 * are read back from the tables, not from the window's own state, apart from a few checks on its
 * data set. Failures are provoked with temporary triggers, which are dropped before the
 * assertions. The last test calls the line rule and the rounding directly, without a window.
 */
#include "client/data/UFAppDM.h"
#include "client/supply/UFormImport.h"
#include "client/supply/UFormOrderContentRequest.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"
#include "tests/client/supply/SupplyFixture.h"

#include <QAction>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using vorta::test::SupplyFixture;
using Line = TFormOrderContentRequest::TImportLine;

namespace {

const QString kImported = u"Импорт завершен!"_s;

// A customer order line of the import cases: its mark, quantity, date, whether the order is an
// estimate and whether the line was issued in full.
struct CustomerLine
{
    // 0 is red and 1 is blue; the expected lines use the same numbers.
    int color;
    double quantity;
    QString date = u"2024-05-01"_s;
    int calculated = 0;
    bool delivered = false;
};

} // namespace

// Adds customer orders and stock to the supply fixture, since import proposals are computed from
// both. The helpers are meant to be used in order: item, then stock and customer lines, then the
// import.
class ImportTest : public SupplyFixture
{
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the fixture's own, so the base one must be called by hand,
        // and first: the query below needs the database it prepares.
        SupplyFixture::SetUpTestSuite();
        systemCurrency = Scalar(u"select IDCurrency from Options"_s).toString().trimmed();
    }
    // The customer order of one line; a delivered line is issued in full from its own stock.
    void MakeCustomerLine(int item, const CustomerLine& l)
    {
        // Chained arg() calls fill the lowest remaining marker first, so their order must follow
        // the numbers in the SQL.
        Exec({u"insert into OrderList (IDDate, IDNo, IDCustomer, IDCurrency, AmountAdd, "
              u"IsCalculated, IsMoneyPay) values ('%1', 'К', 1, '%2', 0, %3, 0)"_s.arg(l.date)
                  .arg(systemCurrency)
                  .arg(l.calculated)});
        // The highest key is the order just inserted, provided keys grow and nothing else inserts
        // orders in between.
        const int order = Scalar(u"select max(IDKey) from OrderList"_s).toInt();
        Exec({u"insert into OrderContent (IDOrderList, IDCommodityDetails, IDColor, PriceOwner, "
              u"Discount, PricePlane, PriceSale, Quantity) values (%1, %2, %3, 1, 0, 2, 2, %4)"_s
                  .arg(order)
                  .arg(item)
                  .arg(l.color)
                  .arg(l.quantity)});
        if (!l.delivered)
            return;
        // The stock equals the line's quantity and is dated before the order, so the sale invoice
        // can take the whole line from it.
        Stock(item, l.color, l.quantity, u"2024-01-10"_s);
        Exec({u"execute procedure SP_CreateSaleInvoice %1, 1, 1, '%2', '%3', '', 0"_s.arg(order)
                  .arg(l.date)
                  .arg(systemCurrency)});
    }
    static void Stock(int item, int color, double quantity, const QString& date)
    {
        Exec({u"insert into Remainder (IDKey, IDDate, IDDepot, IDCommodityDetails, PriceOwner, "
              u"IDColor, Quantity, QuantityIn, BackLog, IDTable) values (gen_id(RemainderGen, 1), "
              u"'%1', 1, %2, 1, %3, %4, 0, 0, 1)"_s.arg(date)
                  .arg(item)
                  .arg(color)
                  .arg(quantity)});
    }
    // The scripted user asks for an import of "Краски" with the choice over 2024.
    void FillImport(vorta::ui::Script& script, int choice, QDate start = QDate(2024, 1, 1),
                    QDate end = QDate(2024, 12, 31))
    {
        // The handler runs later, while the import command has its dialog open, so it captures the
        // arguments by value. The static_cast relies on the dialog name matching the class.
        script.onDialog(
            u"FormImport"_s,
            [=, this](QDialog& d) {
                auto& dlg = static_cast<TFormImport&>(d);
                EXPECT_EQ(dlg.windowTitle(), u"Импорт заказов"_s);
                EXPECT_TRUE(dlg.ChoiceAll->isChecked());
                dlg.DateStartEdit->setDate(start);
                dlg.DateEndEdit->setDate(end);
                // Choice 0 takes customer orders alone, 1 the minimum stock alone, and 2 both.
                dlg.SetChoice(choice);
                EXPECT_TRUE(appDM->CommodityL0Dlg->locate(u"TEXT"_s, u"Краски"_s));
                // This goes through the dialog's own check of the period, so a reversed one is
                // refused here and nothing is imported.
                dlg.SaveBtn->click();
            },
            1);
    }
    // Imports into a new UAH order of 01.07.2024 and returns its key.
    int Import(int choice, QStringList* texts = nullptr)
    {
        // The window has to be open on the new order before the command runs, because the command
        // belongs to that window.
        const int order = MakeOrder(1, u"2024-07-01"_s, u"UAH"_s);
        OpenOrderWindow(order);
        vorta::ui::Script script;
        FillImport(script, choice);
        // Two answers are queued because an import may show a second message, such as the count of
        // refused lines; a plain one uses just the first.
        script.answer(vorta::ui::Button::Ok).answer(vorta::ui::Button::Ok);
        RunCommand(window->ImportFromContent);
        // A caller that expects other messages passes a list and checks it; without one, the
        // single success message is required here.
        if (texts)
            *texts = script.texts();
        else
            EXPECT_EQ(script.texts(), QStringList{kImported});
        return order;
    }
    // Colour and quantity are joined into one value per row and split again here. Sorting by
    // colour puts red before blue, so the lists can be compared directly.
    static QList<Line> LinesOf(int order, int item)
    {
        QList<Line> lines;
        for (const QVariant& v :
             Select(u"select IDColor || ':' || Quantity from OrderContentRequest where "
                    u"IDOrderListRequest=%1 and IDCommodityDetails=%2 order by IDColor"_s.arg(order)
                        .arg(item))) {
            const QStringList parts = v.toString().split(u':');
            lines.append({parts.value(0).toInt(), parts.value(1).toDouble()});
        }
        return lines;
    }
    // Read once for the whole suite and then put into the SQL of customer orders and sale
    // invoices.
    static QString systemCurrency;
};

QString ImportTest::systemCurrency;

TEST_F(ImportTest, ProposalsFromCustomerOrdersAndMinimumStock)
{
    // The plan is the minimum stock, and op5 switches rounding to the item's factor on or off. The
    // default price 90 is the item's 100 less its 10 percent discount.
    struct Case
    {
        const char* name;
        int choice;
        double plan;
        double blueStock;
        QList<CustomerLine> orders;
        QList<Line> expected;
        double factor = -1;
        int op5 = 1;
        QString currency = u"UAH"_s;
        double price = 90;
    };
    // With minimum 10 and blue stock 4 the shortfall is 6, and 3 ordered blue make 9. In the
    // factor case 10 - 5 + 4 = 9, which becomes 10 in steps of 5. Surplus stock does not reduce
    // orders: stock 12 still gives 3.
    const QList<Case> cases{
        {"all: shortfall 6 and blue orders 3", 2, 10, 4, {{1, 3}}, {{1, 9}}},
        {"all: stock above the minimum", 2, 10, 12, {{1, 3}}, {{1, 3}}},
        {"all: red orders add a red line", 2, 10, 4, {{1, 3}, {0, 5}}, {{0, 5}, {1, 9}}},
        {"minimum only: no red, no orders", 1, 10, 4, {{1, 3}, {0, 5}}, {{1, 6}}},
        {"minimum only: minimum 0 gives nothing", 1, 0, 0, {{1, 3}, {0, 5}}, {}},
        {"orders only: one line per mark, no minimum",
         0,
         10,
         4,
         {{0, 2}, {0, 3}, {1, 1}, {1, 2}},
         {{0, 5}, {1, 3}}},
        {"estimates, other periods and issued lines do not count",
         2,
         0,
         0,
         {{0, 5, u"2024-05-01"_s, 1}, {0, 7, u"2023-06-01"_s}, {0, 4, u"2024-05-01"_s, 0, true}},
         {}},
        {"factor 5 rounds 9 up", 2, 10, 5, {{1, 4}}, {{1, 10}}, 5},
        {"factor ignored while multiplicity is off", 2, 10, 5, {{1, 4}}, {{1, 9}}, 5, 0},
        {"no rate: prices 0", 2, 10, 0, {}, {{1, 10}}, -1, 1, u"USD"_s, 0}};
    for (const Case& c : cases) {
        // A fresh item per case keeps orders and stock of earlier cases out of its sums. Those
        // earlier items remain in the database, so results are read for this item alone.
        const int item = MakeItem(2, c.currency, 100, 10, c.plan, c.factor);
        Exec({u"update Options set Op5=%1"_s.arg(c.op5)});
        if (c.blueStock > 0)
            Stock(item, 1, c.blueStock, u"2024-02-01"_s);
        for (const CustomerLine& l : c.orders)
            MakeCustomerLine(item, l);
        const int order = Import(c.choice);
        EXPECT_EQ(LinesOf(order, item), c.expected) << c.name;
        for (const QVariant& price :
             Select(u"select PriceOriginal from OrderContentRequest where IDOrderListRequest=%1 "
                    u"and IDCommodityDetails=%2"_s.arg(order)
                        .arg(item)))
            EXPECT_DOUBLE_EQ(price.toDouble(), c.price) << c.name;
    }
    // The option is shared by the whole database, so it is put back on for later tests. The loop
    // has no fatal assertion that could skip this.
    Exec({u"update Options set Op5=1"_s});
}

// An imported line is made as one taken from the catalogue, so saving it again keeps its cost.
TEST_F(ImportTest, ImportedLineKeepsItsCostWhenSavedAgain)
{
    const int item = MakeItem(2, u"UAH"_s, 100, 10, 10);
    const int order = Import(1);
    const QString columns =
        u"PriceOriginal || '/' || PriceOwner || '/' || SaleDiscount || '/' || DiscountExpect || "
        u"'/' || PriceExpect || '/' || PriceCost || '/' || TransportDuties"_s;
    const QString sql = u"select "_s + columns +
                        u" from OrderContentRequest where IDOrderListRequest=%1 and "
                        u"IDCommodityDetails=%2"_s.arg(order)
                            .arg(item);
    // 100 less 10 percent is 90, and 5 percent transport makes 94.50; a blue line bears no customs
    // or tax. The discount stands under DiscountExpect with SaleDiscount at 0, so a later save
    // cannot take it off twice, which would give 81 and a cost of 85.05.
    EXPECT_EQ(Scalar(sql).toString(), u"90.00/90.00/0.00/10.00/100.00/94.50/5.00"_s);
    EXPECT_GT(window->OrderContentRequest->recordCount(), 0);
    ASSERT_TRUE(window->OrderContentRequest->locate(u"IDCOMMODITYDETAILS"_s, item));
    window->SetGridEditing(true);
    window->OrderContentRequest->edit();
    // Changing the quantity gives the save something to write while leaving every price input
    // alone.
    window->OrderContentRequest->setValue(u"QUANTITY"_s, 12);
    RunCommand(window->Save);
    EXPECT_EQ(Scalar(sql).toString(), u"90.00/90.00/0.00/10.00/100.00/94.50/5.00"_s);
}

TEST_F(ImportTest, AFailingCommitIsReportedAndLeavesNoLine)
{
    MakeItem(2, u"UAH"_s, 100, 10, 10);
    // An increment of 0 reads the generator without moving it. The trigger needs the order's key
    // before the order exists, so the next value is predicted here and confirmed after the import.
    const int before = Scalar(u"select gen_id(OrderListRequestGen, 0) from rdb$database"_s).toInt();
    const int order = before + 1;
    Exec({u"create exception Test_Commit 'Фиксация запрещена'"_s});
    // The insert trigger marks its transaction through a context variable, and the commit trigger
    // fails just the marked ones. Other commits, including the one that creates the order, still
    // pass.
    Exec({u"create trigger Test_Mark for OrderContentRequest after insert as begin if "
          u"(new.IDOrderListRequest = %1) then rdb$set_context('USER_TRANSACTION', 'TEST_IMPORT', "
          u"'1'); end"_s.arg(order),
          u"create trigger Test_Commit on transaction commit as begin if "
          u"(rdb$get_context('USER_TRANSACTION', 'TEST_IMPORT') = '1') then exception "
          u"Test_Commit; end"_s});
    // Database triggers are read when a connection is made.
    appDM->FIBAppDB->close();
    appDM->FIBAppDB->open();
    QStringList texts;
    const int imported = Import(2, &texts);
    // Triggers go before the exception they depend on, and both go before the assertions, as a
    // fatal one would leave them in the database.
    Exec({u"drop trigger Test_Commit"_s, u"drop trigger Test_Mark"_s});
    Exec({u"drop exception Test_Commit"_s});
    ASSERT_EQ(imported, order);
    ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(texts[0].contains(u"Фиксация запрещена"_s));
    EXPECT_EQ(texts[1], u"Импорт не выполнен: ни одна строка не добавлена!"_s);
    EXPECT_EQ(
        Scalar(u"select count(*) from OrderContentRequest where IDOrderListRequest=%1"_s.arg(order))
            .toInt(),
        0);
    // The window must not go on showing rows that the failed commit took back.
    EXPECT_EQ(window->OrderContentRequest->recordCount(), 0);
}

// Two equal items differ just in the trigger's condition, so a refusal of one must not undo the
// other's line.
TEST_F(ImportTest, RefusedLinesAreSkippedAndCounted)
{
    const int refused = MakeItem(2, u"UAH"_s, 100, 10, 10);
    const int kept = MakeItem(2, u"UAH"_s, 100, 10, 10);
    Exec({u"create exception Test_Line 'Строка запрещена'"_s});
    Exec({u"create trigger Test_Line for OrderContentRequest before insert as begin if "
          u"(new.IDCommodityDetails = %1) then exception Test_Line; end"_s.arg(refused)});
    QStringList texts;
    const int order = Import(1, &texts);
    Exec({u"drop trigger Test_Line"_s});
    Exec({u"drop exception Test_Line"_s});
    ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts[0], kImported);
    EXPECT_EQ(texts[1], u"Не импортировано строк (отказ сервера): 1"_s);
    EXPECT_TRUE(LinesOf(order, refused).isEmpty());
    // The kept item has minimum 10 and no stock, hence one blue line of 10.
    EXPECT_EQ(LinesOf(order, kept), (QList<Line>{{1, 10}}));
}

TEST_F(ImportTest, APeriodEndingBeforeItStartsIsRefusedInTheDialog)
{
    const int order = MakeOrder(1, u"2024-07-01"_s, u"UAH"_s);
    OpenOrderWindow(order);
    vorta::ui::Script script;
    // Import() is not used here, because it fixes the period to 2024 and expects the import to go
    // through.
    FillImport(script, 2, QDate(2024, 12, 31), QDate(2024, 1, 1));
    script.answer(vorta::ui::Button::Ok);
    RunCommand(window->ImportFromContent);
    EXPECT_EQ(script.texts(), QStringList{u"Ошибка! Конец периода раньше его начала!"_s});
    ASSERT_EQ(script.dialogs().size(), 1);
    // A rejected result shows that the save click did not close the dialog as accepted.
    EXPECT_EQ(script.dialogs()[0].result, int(QDialog::Rejected));
    EXPECT_EQ(
        Scalar(u"select count(*) from OrderContentRequest where IDOrderListRequest=%1"_s.arg(order))
            .toInt(),
        0);
}

TEST_F(ImportTest, TheRuleForOneItem)
{
    using Opt = std::optional<double>;
    struct Case
    {
        int choice;
        // Right is the ordered red quantity and left the blue one. An empty value means no such
        // orders, and empty stock counts as 0.
        Opt right, left;
        double plan;
        Opt stock;
        QList<Line> lines;
    };
    // In the third case red orders pass through as 5, while blue gets 10 - 4 + 3 = 9. The last
    // case has stock equal to the minimum, which leaves no shortfall and so no line, rather than a
    // line of 0.
    const QList<Case> cases{{2, {}, 3, 10, 4, {{1, 9}}},
                            {2, {}, 3, 10, 12, {{1, 3}}},
                            {2, 5, 3, 10, 4, {{0, 5}, {1, 9}}},
                            {2, {}, {}, 10, {}, {{1, 10}}},
                            {1, 5, 3, 10, 4, {{1, 6}}},
                            {1, 5, 3, 0, {}, {}},
                            {0, 5, 3, 10, 4, {{0, 5}, {1, 3}}},
                            {0, {}, {}, 10, {}, {}},
                            {2, {}, {}, 10, 10, {}}};
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(TFormOrderContentRequest::ImportLines(c.choice, c.right, c.left, c.plan, c.stock),
                  c.lines)
            << "case " << i;
    }
    // Each entry is quantity, factor and result. An exact multiple stays as it is, also for
    // fractions (0.5 by 0.25), and a factor of 0 or below turns rounding off.
    const QList<std::tuple<double, double, double>> factors{
        {9, 5, 10}, {10, 5, 10}, {0.5, 0.25, 0.5}, {7, 0, 7}, {7, -1, 7}, {11, 5, 15}};
    for (const auto& [quantity, factor, rounded] : factors)
        EXPECT_DOUBLE_EQ(TFormOrderContentRequest::RoundUpToFactor(quantity, factor), rounded)
            << quantity << "/" << factor;
}
