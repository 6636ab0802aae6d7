// The document services of the data module called as the order windows call them, with the
// invoice dialog filled by the scripted user and a second client probing the stock lock.
#include "client/data/UFAppDM.h"
#include "client/shell/UAutoSaleDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"
#include "tests/client/documents/DocumentsFixture.h"
#include "tests/database/Fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using vorta::dbtest::Ledger;
using vorta::test::ClientRun;
using vorta::test::TestDatabase;
using vorta::test::TTestDocumentWindow;
using vorta::ui::Button;
using vorta::ui::Icon;
using vorta::ui::Script;

namespace {

// These texts are compared with the messages character by character, spelling and line breaks
// included. A change of wording in the client has to be made here in the same way.
const QString kQuestion = u"Накладная успешно создана! Окрыть документ?"_s;
// Shown whenever a sale creates no document, whatever the cause, so it lists the possible reasons
// and does not name the one that applies.
const QString kSaleNotCreated =
    u"Накладная не была создана! Возможные причины:\r1. Заказ пустой\r2. Заказ расчетный\r"
    "3. По заказу полностью сформированы расходные накладные\r"
    "4. На выбранном складе нет достаточного количества\r"
    "5. На дату создания накладной нет достаточного количества на выбранном складе\r"
    "6. Возможно нарушено одно из ограничений: Контроль себестоимости, Контроль кратности, "
    "Курсовое соотношение\r7. У Вас нет привилегий на создание расходной накладной\r"
    "8. У Вас нет привилегий на работу с модулем Прадаж\r"
    "9. Превышен денежный лимит по данному клиентуу"_s;
const QString kInputNotCreated =
    u"Накладная не была создана! Возможные причины:\r1. Заказ на поставку пустой\r"
    "2. По заказу полностью сформированы приходные накладные"_s;
// Just the heading of an error message. The server's own text follows it, so tests check this with
// startsWith and the rest with contains.
const QString kServerError = u"Ошибка! Сообщение сервера:\r"_s;

// Gives a failed check its context: what the script found wrong, followed by the messages it was
// shown.
std::string problems(const Script& script)
{
    return (script.problems() + script.texts()).join(u'\n').toStdString();
}

// Two depots (the second one in name order gets the goods), a customer, a supplier and two
// items with stock of 10 at 10 each at the second depot.
class DocumentServices : public ::testing::Test
{
protected:
    // Sets up a fresh database with the schema alone for each test, so totals such as the number
    // of invoices can be checked exactly.
    void SetUp() override
    {
        run = std::make_unique<ClientRun>(TestDatabase::Content::Schema);
        const Ledger& l = run->ledger();
        // The goods go to the second depot in name order. An invoice that simply took the first
        // row of the list would then find no stock, so the choice made in the dialog has to count.
        depotA = l.key(u"Insert into Depot (Text) values ('Склад А') returning IDKey"_s);
        depotB = l.key(u"Insert into Depot (Text) values ('Склад Б') returning IDKey"_s);
        customer = l.customer();
        supplier = l.key(u"Insert into Supplier (Text) values ('Поставщик') returning IDKey"_s);
        items = {l.item(), l.item()};
        // Dated three days back, so the stock is in place on the date of the invoices, which is
        // today.
        for (int item : items)
            l.receipt(depotB, item, today.addDays(-3), 10);
        // The second client has a connection of its own, as a lock held by the first one would not
        // show from within the same transaction.
        other = run->connect();
    }

    // Writes a customer order with its lines and returns its key. The default price of 15 lies
    // above the cost of 10, so a sale passes a check against cost unless a test gives a lower
    // price. An estimate of 1 marks the order as calculated, which must not lead to an invoice.
    int order(const QList<QPair<int, double>>& lines, double price = 15, int estimate = 0) const
    {
        const Ledger& l = run->ledger();
        const int key = l.key(u"Insert into OrderList (IDDate, IDCustomer, IDCurrency, "
                              "IsCalculated) values (?D, ?C, 'USD', ?E) returning IDKey"_s,
                              {{u"D"_s, today}, {u"C"_s, customer}, {u"E"_s, estimate}});
        for (const auto& [item, quantity] : lines) {
            l.exec(u"Insert into OrderContent (IDOrderList, IDCommodityDetails, IDColor, "
                   "PriceOwner, PriceSale, Quantity) values (?O, ?I, 0, 10, ?P, ?Q)"_s,
                   {{u"O"_s, key}, {u"I"_s, item}, {u"P"_s, price}, {u"Q"_s, quantity}});
        }
        return key;
    }

    // Writes a supply order with a single line for the first item at a cost of 8. This differs
    // from the 10 of the set-up, so stock received from such an order can be told apart by its
    // cost.
    int supplyOrder(const QString& currency, double quantity) const
    {
        const Ledger& l = run->ledger();
        const int key = l.key(u"Insert into OrderListRequest (IDDate, IDSupplier, IDCurrency) "
                              "values (?D, ?S, ?C) returning IDKey"_s,
                              {{u"D"_s, today}, {u"S"_s, supplier}, {u"C"_s, currency}});
        l.exec(u"Insert into OrderContentRequest (IDOrderListRequest, IDCommodityDetails, IDColor, "
               "PriceOriginal, PriceCost, Quantity, QuantityOriginal) "
               "values (?O, ?I, 0, 8, 8, ?Q, ?Q)"_s,
               {{u"O"_s, key}, {u"I"_s, items[0]}, {u"Q"_s, quantity}});
        return key;
    }

    // The scripted user fills "Создать накладную": number, reservation and the depot by name.
    void fillInvoice(Script& script, const QString& depot, const QString& number = {},
                     bool backLog = false, std::optional<bool> offered = {})
    {
        // The handler runs after this method has returned, when the service opens the dialog. It
        // therefore captures the arguments by copy; references would point to values that are
        // gone.
        script.onDialog(
            u"AutoSaleDlg"_s,
            [=, this](QDialog& dialog) {
                auto& invoice = static_cast<TAutoSaleDlg&>(dialog);
                EXPECT_EQ(invoice.windowTitle(), u"Создать накладную"_s);
                EXPECT_EQ(invoice.DateEdit->date(), today);
                // Without a value the check is skipped. isHidden tells whether the box itself was
                // hidden, whereas isVisible would also be false while the dialog is not on screen.
                if (offered) {
                    EXPECT_EQ(!invoice.BackLogCheck->isHidden(), *offered);
                }
                invoice.NumberEdit->setText(number);
                invoice.BackLogCheck->setChecked(backLog);
                // The depot is chosen by moving the current row of the data set behind the
                // dialog's grid, not by a click in the grid.
                EXPECT_TRUE(run->appDM()->DepotDlg->locate(u"TEXT"_s, depot));
                invoice.SaveBtn->click();
            },
            1);
    }

    // While the message with this text is up, the second client books stock with a "nowait"
    // transaction: it fails at once when the creation still holds the stock lock.
    void probeWhileShown(Script& script, const QString& text)
    {
        script.onMessage([this, text](Icon, const QString& shown) {
            // Other messages pass without a probe, so an error shown first does not set the flags.
            if (shown != text)
                return;
            // Set before the attempt, so a message that did not come (probed false) can be told
            // from a booking that was refused (booked false).
            probed = true;
            try {
                // Books at the first depot, so the stock the tests count at the second one does
                // not change.
                Ledger(*other).receipt(depotA, items[1], today, 1);
                booked = true;
            } catch (const vorta::db::Error& e) {
                ADD_FAILURE() << "booking refused: " << e.message().toStdString();
            }
            // Read through the other connection, which sees committed documents only. The number
            // shows whether the new invoice was already stored when the user was asked.
            documentsSeen = Ledger(*other).key(u"Select count(*) from Invoice04"_s);
        });
    }

    int count(const QString& table) const
    {
        // The table name is put into the text because SQL takes no parameter in that place.
        // Callers pass fixed names.
        return run->scalar(u"Select count(*) from %1"_s.arg(table)).toInt();
    }

    // Taken once per test object, so orders, invoices and expected captions share one date.
    const QDate today = QDate::currentDate();
    std::unique_ptr<ClientRun> run;
    // Declared after run and so destroyed before it: the second connection closes while the test
    // database still exists.
    std::unique_ptr<vorta::db::Database> other;
    int depotA = 0;
    int depotB = 0;
    int customer = 0;
    int supplier = 0;
    QList<int> items;
    bool probed = false;
    bool booked = false;
    // No count can be -1, so this value means that the probe has not run.
    int documentsSeen = -1;
};

// Runs a sale with a typed number and then a reservation without one against the same stock, so
// the second round starts from what the first one left.
TEST_F(DocumentServices, ASaleOrAReservationAtTheSecondDepotOpensTheKindFourWindow)
{
    const struct
    {
        bool backLog;
        const char16_t* number;
    } cases[] = {{false, u"П-1"}, {true, u""}};
    double left = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backLog ? "reserved" : "sold");
        // A new order in each round, 3 of the first item and 4 of the second. All 7 are to be
        // issued, as each item still has enough in both rounds.
        const int key = order({{items[0], 3}, {items[1], 4}});
        probed = booked = false;
        Script script;
        fillInvoice(script, u"Склад Б"_s, QString::fromUtf16(c.number), c.backLog, true);
        probeWhileShown(script, kQuestion);
        script.answer(Button::Yes);
        // The dialog, the question and the opening of the document all happen inside this call, so
        // the answers above had to be queued in advance.
        run->appDM()->CreateSaleInvoice(key, customer, u"USD"_s, today);

        ASSERT_EQ(script.texts(), QStringList{kQuestion}) << problems(script);
        EXPECT_EQ(script.messages()[0].icon, Icon::Confirmation);
        EXPECT_TRUE(probed && booked);
        // The sale of the first round stays in the database, so the second client sees one invoice
        // in the first round and two in the second. It sees them while the question is still up,
        // so the creation was committed by then.
        EXPECT_EQ(documentsSeen, c.backLog ? 2 : 1);
        EXPECT_FALSE(run->appDM()->LockTrans->isActive());

        // The new document is found through the order it was made from. With no such row toInt
        // gives 0, which the assertion below catches before the key is used further.
        const int invoice =
            run->scalar(u"Select IDKey from Invoice04 where IDCalculation = ?O"_s, {{u"O"_s, key}})
                .toInt();
        ASSERT_GT(invoice, 0);
        EXPECT_EQ(
            run->scalar(u"Select IDDepot from Invoice04 where IDKey = ?K"_s, {{u"K"_s, invoice}})
                .toInt(),
            depotB);
        // Both lines of the order must be in the invoice and carry the flag of the round, 1 for
        // reserved and 0 for sold.
        EXPECT_EQ(run->scalar(u"Select count(*) from Dealership04 where IDInvoice04 = ?K and "
                              "BackLog = ?B"_s,
                              {{u"K"_s, invoice}, {u"B"_s, c.backLog ? 1 : 0}})
                      .toInt(),
                  2);
        // A reservation takes goods out of the available stock just as a sale does: 10 less 3
        // gives 7 after the first round and 4 after the second.
        left -= 3;
        EXPECT_DOUBLE_EQ(run->ledger().stock(depotB, items[0], today), left);
        // The order keeps sold and reserved quantities in different columns. The sum over both
        // lines is 3 + 4 = 7 in the column of the round.
        const QString moved = c.backLog ? u"QuantityDepot2"_s : u"QuantityDepot1"_s;
        EXPECT_DOUBLE_EQ(run->ledger().number(u"Select sum(%1) from OrderContent where "
                                              "IDOrderList = ?O"_s.arg(moved),
                                              {{u"O"_s, key}}),
                         7);

        // Yes opened the kind-4 window on the new document.
        ASSERT_FALSE(TTestDocumentWindow::opened.isEmpty());
        const TModuleParams opened = TTestDocumentWindow::opened.last();
        EXPECT_EQ(opened.Kind, 4);
        EXPECT_EQ(opened.Key, invoice);
        // The number the server gave: the typed one, or its own when none was typed.
        const QString number =
            run->scalar(u"Select IDNo from Invoice04 where IDKey = ?K"_s, {{u"K"_s, invoice}})
                .toString()
                .trimmed();
        EXPECT_FALSE(number.isEmpty());
        if (c.number[0] != 0)
            EXPECT_EQ(number, QString::fromUtf16(c.number));
        EXPECT_EQ(opened.Number, number);
        EXPECT_EQ(opened.Date.date(), today);
        EXPECT_EQ(opened.TitleSuffix, u" [Склад Б]"_s);
        ASSERT_TRUE(run->master()->CurrentWindow());
        EXPECT_EQ(run->master()->CurrentWindow()->DocumentKey(), invoice);
        EXPECT_EQ(run->master()->WindowCaptions().last(),
                  u"Накл. продажи  № %1 от %2 [Склад Б]"_s.arg(
                      number, QLocale().toString(today, QLocale::ShortFormat)));
    }
}

TEST_F(DocumentServices, NothingToIssueOrAnEstimateGivesTheNinePointMessageAndLeavesNothing)
{
    // The first invoice takes the whole order, so a second attempt finds nothing left to issue.
    // Answering No keeps the document but opens no window, which the last check of the test relies
    // on.
    const int issued = order({{items[0], 2}});
    Script first;
    fillInvoice(first, u"Склад Б"_s);
    first.answer(Button::No);
    run->appDM()->CreateSaleInvoice(issued, customer, u"USD"_s, today);
    ASSERT_EQ(first.texts(), QStringList{kQuestion}) << problems(first);

    const int estimate = order({{items[0], 1}}, 15, 1);
    for (const int key : {issued, estimate}) {
        SCOPED_TRACE(key == issued ? "issued" : "estimate");
        // Counted before the attempt and compared afterwards, as the invoice made at the start of
        // the test is still there.
        const int documents = count(u"Invoice04"_s);
        const int lines = count(u"Dealership04"_s);
        probed = booked = false;
        Script script;
        fillInvoice(script, u"Склад Б"_s);
        probeWhileShown(script, kSaleNotCreated);
        script.answer(Button::Ok);
        run->appDM()->CreateSaleInvoice(key, customer, u"USD"_s, today);
        ASSERT_EQ(script.texts(), QStringList{kSaleNotCreated}) << problems(script);
        EXPECT_EQ(script.messages()[0].icon, Icon::Information);
        // The second client could book while the message was up, so the stock lock is released on
        // failure too, before the user has to answer.
        EXPECT_TRUE(probed && booked);
        EXPECT_EQ(count(u"Invoice04"_s), documents);
        EXPECT_EQ(count(u"Dealership04"_s), lines);
        EXPECT_FALSE(run->appDM()->LockTrans->isActive());
    }
    EXPECT_EQ(TTestDocumentWindow::opened.size(), 0);
}

TEST_F(DocumentServices, APriceBelowCostIsRefusedByTheServerAndNothingIsWritten)
{
    // Turns on the server's ban on selling below cost. The object is named so that it lives until
    // the end of the test; a temporary would be gone before the order is made.
    const vorta::dbtest::OptionScope scope(run->ledger(), u"OP6"_s, 1);
    // Sold at 5 while the goods were received at 10, so the price lies below the cost.
    const int key = order({{items[0], 2}, {items[1], 1}}, 5);
    const int remainder = count(u"Remainder"_s);
    Script script;
    fillInvoice(script, u"Склад Б"_s);
    // Two answers, because the failure is told twice: first the server's error, then the general
    // message about the missing invoice.
    script.answer(Button::Ok).answer(Button::Ok);
    run->appDM()->CreateSaleInvoice(key, customer, u"USD"_s, today);
    ASSERT_EQ(script.messages().size(), 2) << problems(script);
    EXPECT_TRUE(script.messages()[0].text.startsWith(kServerError));
    EXPECT_TRUE(script.messages()[0].text.contains(
        u"Цена продажи ниже себестоимости товара! Продажа ниже себестоимости запрещена в "
        "параметрах."_s))
        << script.messages()[0].text.toStdString();
    EXPECT_EQ(script.messages()[0].icon, Icon::Error);
    EXPECT_EQ(script.messages()[1].text, kSaleNotCreated);
    EXPECT_EQ(count(u"Invoice04"_s), 0);
    EXPECT_EQ(count(u"Dealership04"_s), 0);
    // The refused sale must leave no trace in the stock table either, so its row count is compared
    // with the one taken before the call.
    EXPECT_EQ(count(u"Remainder"_s), remainder);
    EXPECT_FALSE(run->appDM()->LockTrans->isActive());
}

TEST_F(DocumentServices, ACancelledDialogOrNoDepotCallsNothing)
{
    const int key = order({{items[0], 2}});
    {
        // Cancelled after typing a number longer than the 20 characters a document number has.
        Script script;
        script.onDialog(
            u"AutoSaleDlg"_s,
            [](QDialog& dialog) {
                auto& invoice = static_cast<TAutoSaleDlg&>(dialog);
                // Typed key by key as a user would. The field stops at 20 characters: the five of
                // "2024/" and fifteen zeros, so the final 1 is lost.
                QTest::keyClicks(invoice.NumberEdit, u"2024/000000000000000000001"_s);
                EXPECT_EQ(invoice.NumberEdit->text(), u"2024/000000000000000"_s);
                invoice.CancelBtn->click();
            },
            1);
        run->appDM()->CreateSaleInvoice(key, customer, u"USD"_s, today);
        // Cancelling is the user's own choice and is not answered with a message.
        EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
        EXPECT_EQ(script.dialogs().size(), 1);
    }
    {
        // The depot list could not be read: the dialog shows an empty grid.
        Script script;
        script.onDialog(u"AutoSaleDlg"_s, [&](QDialog& dialog) {
            // Closing the data set while the dialog is up leaves no current depot. The dialog is
            // then accepted directly, so the service itself has to notice that a depot is missing.
            run->appDM()->DepotDlg->close();
            dialog.accept();
        });
        script.answer(Button::Ok);
        run->appDM()->CreateInputInvoice(supplyOrder(u"USD"_s, 2), supplier, u"USD"_s, today);
        EXPECT_EQ(script.texts(), QStringList{u"Не выбрано подразделение!"_s}) << problems(script);
        EXPECT_EQ(script.messages()[0].icon, Icon::Error);
    }
    EXPECT_EQ(count(u"Invoice04"_s), 0);
    EXPECT_EQ(count(u"Invoice01"_s), 2); // the two receipts of the set-up
    EXPECT_FALSE(run->appDM()->LockTrans->isActive());
    // Both ways out must also close the depot list, as it belongs to the data module and outlives
    // the dialog.
    EXPECT_FALSE(run->appDM()->DepotDlg->isOpen());
}

TEST_F(DocumentServices, AReceiptFromASupplyOrderOpensKindOneAndAFullyReceivedOneSaysSo)
{
    const int key = supplyOrder(u"USD"_s, 5);
    Script script;
    // The last argument demands that the reservation box is hidden, since goods being received
    // cannot be reserved.
    fillInvoice(script, u"Склад А"_s, u"ПН-7"_s, false, false);
    script.answer(Button::Yes);
    run->appDM()->CreateInputInvoice(key, supplier, u"USD"_s, today);
    ASSERT_EQ(script.texts(), QStringList{kQuestion}) << problems(script);
    ASSERT_EQ(TTestDocumentWindow::opened.size(), 1);
    const TModuleParams opened = TTestDocumentWindow::opened.last();
    EXPECT_EQ(opened.Kind, 1);
    EXPECT_EQ(opened.Number, u"ПН-7"_s);
    EXPECT_EQ(opened.TitleSuffix, u" [Склад А]"_s);
    EXPECT_EQ(
        run->scalar(u"Select IDDepot from Invoice01 where IDKey = ?K"_s, {{u"K"_s, opened.Key}})
            .toInt(),
        depotA);
    // Counted at a cost of 8, the price of the supply order. The depot had no stock before, so the
    // 5 come from this receipt alone.
    EXPECT_DOUBLE_EQ(run->ledger().stock(depotA, items[0], today, 8), 5);
    EXPECT_EQ(run->master()->WindowCaptions().last(),
              u"Накл. прихода № ПН-7 от %1 [Склад А]"_s.arg(
                  QLocale().toString(today, QLocale::ShortFormat)));

    // A closed connection (an idle time-out) is made again by the next creation.
    run->appDM()->FIBAppDB->close();
    // Counted after the first receipt, so the second attempt must leave this number as it is.
    const int receipts = count(u"Invoice01"_s);
    Script again;
    fillInvoice(again, u"Склад А"_s);
    again.answer(Button::Ok);
    // The first call received all 5 of the order, so this one has nothing to receive. That it gets
    // as far as this answer shows that the connection was opened again.
    run->appDM()->CreateInputInvoice(key, supplier, u"USD"_s, today);
    EXPECT_EQ(again.texts(), QStringList{kInputNotCreated}) << problems(again);
    EXPECT_EQ(again.messages()[0].icon, Icon::Information);
    EXPECT_EQ(count(u"Invoice01"_s), receipts);
    EXPECT_FALSE(run->appDM()->LockTrans->isActive());
}

TEST_F(DocumentServices, AReceiptWithoutARateShowsTheServersTextOnly)
{
    // No exchange rate is entered in this test, so a document in EUR cannot be converted to the
    // currency of the cost.
    const int key = supplyOrder(u"EUR"_s, 5);
    const int receipts = count(u"Invoice01"_s);
    Script script;
    fillInvoice(script, u"Склад А"_s);
    script.answer(Button::Ok);
    run->appDM()->CreateInputInvoice(key, supplier, u"EUR"_s, today);
    // One message here, while a refused sale shows two: a receipt stopped by a server error is not
    // followed by the general list of reasons.
    ASSERT_EQ(script.messages().size(), 1) << problems(script);
    EXPECT_TRUE(script.messages()[0].text.startsWith(kServerError));
    EXPECT_TRUE(script.messages()[0].text.contains(
        u"Нет курса валюты документа к валюте себестоимости на дату документа!"_s))
        << script.messages()[0].text.toStdString();
    EXPECT_EQ(count(u"Invoice01"_s), receipts);
    EXPECT_FALSE(run->appDM()->LockTrans->isActive());
}

TEST_F(DocumentServices, GetCursGivesTheRateInForce)
{
    const Ledger& l = run->ledger();
    // Enters a rate from USD to UAH that holds from the given number of days relative to today.
    const auto rate = [&](int days, double amount) {
        l.exec(u"Insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) "
               "values (?D, 'USD', 'UAH', ?A)"_s,
               {{u"D"_s, today.addDays(days)}, {u"A"_s, amount}});
    };
    rate(-10, 27.5);
    rate(0, 28.25);
    rate(1, 30);
    // The rate in force is the latest one on or before the asked date. Three days ago gives 27.5
    // from day -10, today gives 28.25, and five days ahead gives 30 from day 1. A null result
    // means there is no such rate.
    const struct
    {
        const char16_t* from;
        const char16_t* to;
        int days;
        QVariant expected;
    } cases[] = {
        {u"USD", u"UAH", -11, QVariant()}, // before the first rate of the pair
        {u"USD", u"UAH", -10, 27.5},
        {u"USD", u"UAH", -3, 27.5},
        {u"USD", u"UAH", 0, 28.25}, // tomorrow's rate is not in force yet
        {u"USD", u"UAH", 5, 30.0},
        {u"UAH", u"USD", 0, QVariant()}, // no rows of the reverse pair
        {u"UAH", u"UAH", 0, 1.0},        // one currency needs no row
        {u"EUR", u"EUR", -100, 1.0},
    };
    Script script;
    for (const auto& c : cases) {
        const QVariant got = run->appDM()->GetCurs(QString::fromUtf16(c.from),
                                                   QString::fromUtf16(c.to), today.addDays(c.days));
        SCOPED_TRACE(QString::fromUtf16(c.from).toStdString() + "->" +
                     QString::fromUtf16(c.to).toStdString() + " " + std::to_string(c.days));
        EXPECT_EQ(got.isNull(), c.expected.isNull());
        if (!c.expected.isNull()) {
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble());
        }
    }
    // A missing rate is reported to the caller as a null, without a message to the user.
    EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
}

// The percentages are applied one after another, each to the result so far. For the first case,
// 100 less 10% is 90, plus 5% transport is 94.5, plus 10% customs is 103.95, plus 20% tax is
// 124.74. Adding up the duties first would give 90 * 1.35 = 121.5.
TEST(CostPrice, DiscountThenDutiesAndOnlyTheResultIsRounded)
{
    const struct
    {
        // The price is an amount; the other four are percentages.
        double original, discount, transport, customs, tax;
        int color;
        double expected;
    } cases[] = {
        {100, 10, 5, 10, 20, 0, 124.74}, // red goods carry customs and tax
        {100, 10, 5, 10, 20, 1, 94.5},   // blue goods only transport
        {100, 0, 0, 0, 0, 0, 100},
        {10.005, 0, 0, 0, 0, 1, 10.01}, // a half at the third decimal goes up
        {1.005, 0, 0, 0, 0, 0, 1.01},
        {10.004, 0, 0, 0, 0, 0, 10},
        {33.33, 0, 1.5, 0, 0, 1, 33.83}, // 33.82995 rounds once, at the end
        {100, 100, 5, 10, 20, 0, 0},
    };
    // The cases at half a cent matter because such values have no exact binary form: 1.005 is
    // stored slightly below itself, and multiplying by 100 and rounding would give 1.00 in place
    // of 1.01.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(
            TFAppDM::CostPrice(c.original, c.discount, c.transport, c.customs, c.tax, c.color),
            c.expected)
            << c.original << " " << c.color;
    }
}

TEST(CostPrice, GetCostPriceFillsTheLineAndNullsCountAsZero)
{
    // This test has no fixture, so it builds what it needs itself: the application first, then the
    // settings, then the data modules that take them.
    vorta::test::clientApp();
    vorta::test::ClientEnv env;
    vorta::test::DataModules modules(env);
    // A data set in memory stands in for a document line, so the field names are all the
    // calculation can go by.
    vorta::db::MemoryDataSet line;
    for (const QString& name : {u"PRICEORIGINAL"_s, u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s,
                                u"CUSTOMERDUTIES"_s, u"TAXDUTIES"_s, u"PRICECOST"_s})
        line.addDataField(name, vorta::db::FieldType::Decimal, 0, 2);
    line.addDataField(u"IDCOLOR"_s, vorta::db::FieldType::Integer);
    line.open();
    const struct
    {
        // The order must match the list of names below, as values and fields are paired by index.
        // In the third case the nulls count as 0: 100 plus 5% is 105, plus 20% is 126, and the
        // null colour is treated like 0, so the tax applies.
        QVariantList values; // original, discount, transport, customs, tax, colour
        double expected;
    } cases[] = {
        {{100, 10, 5, 10, 20, 0}, 124.74},
        {{100, 10, 5, 10, 20, 1}, 94.5},
        {{100, QVariant(), 5, QVariant(), 20, QVariant()}, 126},
        {{QVariant(), 10, 5, 10, 20, 0}, 0},
    };
    const QStringList names = {u"PRICEORIGINAL"_s,  u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s,
                               u"CUSTOMERDUTIES"_s, u"TAXDUTIES"_s,    u"IDCOLOR"_s};
    for (const auto& c : cases) {
        // Puts the data set into insert mode, which GetCostPrice needs in order to write the
        // result.
        line.append();
        for (int i = 0; i < names.size(); ++i)
            line.setValue(names[i], c.values[i]);
        modules.appDM()->GetCostPrice(&line);
        // Read before the post, so this is the value the call put into the line being edited.
        EXPECT_DOUBLE_EQ(line.fieldByName(u"PRICECOST"_s)->asDouble(), c.expected);
        line.post();
    }
    // Outside edit or insert mode the line is left alone.
    line.first();
    const double kept = line.fieldByName(u"PRICECOST"_s)->asDouble();
    modules.appDM()->GetCostPrice(&line);
    EXPECT_DOUBLE_EQ(line.fieldByName(u"PRICECOST"_s)->asDouble(), kept);
}

TEST_F(DocumentServices, WithoutADocumentWindowYesSaysTheModuleIsNotReady)
{
    // A reference into the table the client itself uses: clearing the class and the factory of
    // kind 4 makes the client act as if no window were registered for sales.
    TDocumentKind& sale = TMasterForm::DocumentKinds()[4];
    const TDocumentKind registered = sale;
    sale.FormClass = nullptr;
    sale.Create = {};
    const int key = order({{items[0], 1}});
    Script script;
    fillInvoice(script, u"Склад Б"_s);
    script.answer(Button::Yes).answer(Button::Ok);
    run->appDM()->CreateSaleInvoice(key, customer, u"USD"_s, today);
    // Put back right after the call and before the checks, so later tests find the window
    // registered whatever the checks give.
    sale = registered;
    EXPECT_EQ(script.texts(),
              QStringList({kQuestion, u"Извините, модуль находиться в стадии разработки и не готов "
                                      "к использованию."_s}))
        << problems(script);
    EXPECT_TRUE(run->master()->Windows().isEmpty());
    // The invoice was created before the question was asked, so it stays although no window could
    // show it.
    EXPECT_EQ(count(u"Invoice04"_s), 1);
}

} // namespace
