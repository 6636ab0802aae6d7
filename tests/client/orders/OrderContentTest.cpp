/*
 * Exercises the order window against the test database: lines added from the catalogue, prices and
 * discounts, stock filters, and sales made from the order. OpenOrder makes a fresh order with its
 * window, SelectItem or MakeLine provides content, and results are read back by SQL or from the
 * window's OrderContent dataset. Changes made past the window, as by MakeLine, have to be followed
 * by ShowLines before its lines are used. A vorta::ui::Script answers dialogs and messages and is
 * prepared before the command, while requests to open documents are collected in opened.
 */
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/orders/UFormGroupDlg.h"
#include "client/orders/UFormOrderContent.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UAutoSaleDlg.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/client/orders/OrdersFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using vorta::test::OrdersFixture;

namespace {

// Compared as a whole with the message shown, so a change of the program's wording has to be made
// here too.
const QString kQuestion = u"Накладная успешно создана! Окрыть документ?"_s;
// The \r characters are part of the comparison: they separate the causes inside a single message.
const QString kSaleNotCreated =
    u"Накладная не была создана! Возможные причины:\r1. Заказ пустой\r2. Заказ расчетный\r"
    u"3. По заказу полностью сформированы расходные накладные\r"
    u"4. На выбранном складе нет достаточного количества\r"
    u"5. На дату создания накладной нет достаточного количества на выбранном складе\r"
    u"6. Возможно нарушено одно из ограничений: Контроль себестоимости, Контроль кратности, "
    u"Курсовое соотношение\r7. У Вас нет привилегий на создание расходной накладной\r"
    u"8. У Вас нет привилегий на работу с модулем Прадаж\r"
    u"9. Превышен денежный лимит по данному клиентуу"_s;

void RunCommand(QAction* Action)
{
    // Pending events and UpdateActions come first, because an explicitly disabled action ignores
    // trigger(). The action's parent must be a TSlaveForm, as the cast does not check it.
    QApplication::processEvents();
    static_cast<TSlaveForm*>(Action->parent())->UpdateActions();
    Action->trigger();
}

} // namespace

// The order window of Бета (10 per cent off) on a UAH order of today.
class OrderContentTest : public OrdersFixture
{
protected:
    // Can be called repeatedly in a test; each call leaves order and window pointing to a new
    // order without lines.
    void OpenOrder(const QString& currency = u"UAH"_s, int estimate = 0)
    {
        // The earlier window goes before the new order is made, so two order windows do not exist
        // side by side.
        window.reset();
        order = MakeOrder(2, QDate::currentDate().toString(u"yyyy-MM-dd"_s), currency, estimate);
        TModuleParams params;
        params.Kind = 5;
        params.Key = order;
        params.Number = u"N2"_s;
        params.Date = QDate::currentDate().startOfDay();
        window = std::make_unique<TFormOrderContent>(nullptr, params);
        window->resize(1300, 700);
        window->show();
        // Lets work queued by showing the window finish before the test touches it.
        QApplication::processEvents();
    }
    // Selects the header "Рулоны" and the item with this key in the catalogue.
    void SelectItem(int item)
    {
        auto* frame = static_cast<TCatalogFrame*>(window->CatalogFrame1);
        auto* tree = frame->CatalogTree;
        QAbstractItemModel* model = tree->model();
        // An invalid index stands for the root of the model, so the first turn looks at the top
        // level.
        QModelIndex parent;
        // Goes down the first child four times, ending on the header. Each parent is expanded, and
        // events run, before its child is asked for.
        for (int level = 0; level < 4; ++level) {
            tree->expand(parent);
            QApplication::processEvents();
            const QModelIndex i = model->index(0, 0, parent);
            ASSERT_TRUE(i.isValid()) << "level " << level;
            tree->setCurrentIndex(i);
            QApplication::processEvents();
            // Read back from the tree instead of reusing i, since a QModelIndex is not meant to be
            // kept while the model changes.
            parent = tree->currentIndex();
        }
        // locate also makes the item the current record, which is what the commands work on. A
        // failed assertion leaves this helper but not the calling test.
        ASSERT_TRUE(frame->CurrentDetails()->locate(u"IDKEY"_s, item));
        window->UpdateActions();
    }
    // The scripted user confirms "Создать накладную" at "Склад" as typed, number left empty.
    void FillInvoice(vorta::ui::Script& script, bool backLog)
    {
        TAutoSaleDlg::Install(*appDM);
        script.onDialog(
            u"AutoSaleDlg"_s,
            [this, backLog](QDialog& d) {
                auto& dlg = static_cast<TAutoSaleDlg&>(d);
                EXPECT_TRUE(dlg.NumberEdit->text().isEmpty());
                dlg.BackLogCheck->setChecked(backLog);
                // The depot is chosen by moving the DepotDlg dataset to its record, not through a
                // widget of the dialog.
                EXPECT_TRUE(appDM->DepotDlg->locate(u"TEXT"_s, u"Склад"_s));
                dlg.SaveBtn->click();
            },
            1);
    }
    // A sale of what is left of the order, made by the server procedure itself.
    void SellOnServer() const
    {
        // Runs past the window, which shows the result once its lines are read again.
        Exec({u"execute procedure SP_CreateSaleInvoice %1, 2, 1, current_date, 'UAH', '', 0"_s.arg(
            order)});
    }
    void ShowLines()
    {
        // Called directly here to make the window read its lines again, then the actions are
        // brought up to date with them.
        window->ActivateHook();
        QApplication::processEvents();
        window->UpdateActions();
    }
    QString Line(const QString& columns)
    {
        // columns is put into the query as SQL, so a test can join several fields with ||. One
        // null among them makes the whole result null, and Line then returns an empty string.
        return Scalar(u"select "_s + columns +
                      u" from OrderContent where IDOrderList=%1"_s.arg(order))
            .toString();
    }
    void TearDown() override
    {
        // The window works on the fixture's data modules, so it has to be gone before the base
        // class takes them down.
        window.reset();
        OrdersFixture::TearDown();
    }

    int order = 0;
    std::unique_ptr<TFormOrderContent> window;
};

// Follows a line's price through its life: 120 less 10 per cent is 108 when it is added, a new
// planned price of 130 becomes 117, and with the discount at 0 the typed 90 stays.
TEST_F(OrderContentTest, LineFromTheCatalogueTakesTheCustomersDiscount)
{
    OpenOrder();
    SelectItem(itemUah);
    // Read before the command, while the chosen item is still the current record of the catalogue.
    const QString cost = window->CatalogFrame1->CurrentDetails()->value(u"PRICEBUY"_s).toString();
    vorta::ui::Script script;
    script.onDialog(
        u"AppManagerDlg"_s, [](QDialog& d) { static_cast<TAppManagerDlg&>(d).SaveBtn->click(); },
        1);
    RunCommand(window->NewDealership);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'|').toStdString();
    EXPECT_EQ(Line(u"PricePlane || '/' || Discount || '/' || PriceSale || '/' || Quantity"_s),
              u"120.00/10.00/108.00/1.00"_s);
    EXPECT_DOUBLE_EQ(Line(u"PriceOwner"_s).toDouble(), cost.toDouble());

    // In the grid: a new planned price is discounted on saving; without a discount the typed
    // price stays, and one below the expected cost only warns.
    window->SetGridEditing(true);
    // Only the planned price is set; the sale price has to follow on saving: 130 less 10 per cent
    // is 117.
    window->OrderContent->edit();
    window->OrderContent->setValue(u"PRICEPLANE"_s, 130.0);
    RunCommand(window->Save);
    EXPECT_EQ(Line(u"PriceSale"_s), u"117.00"_s);

    // The lines are read again after each post in the grid.
    QApplication::processEvents();
    window->OrderContent->edit();
    window->OrderContent->setValue(u"DISCOUNT"_s, 0.0);
    // An expected cost of 100 against a sale price of 90 brings up the warning. After Ok the line
    // is saved all the same, as the last check shows.
    window->OrderContent->setValue(u"PRICEOWNER"_s, 100.0);
    window->OrderContent->setValue(u"PRICESALE"_s, 90.0);
    script.answer(vorta::ui::Button::Ok);
    RunCommand(window->Save);
    EXPECT_EQ(script.texts(),
              QStringList{u"Предупреждение! Цена продажи ниже предполагаемой себестоимости!"_s});
    EXPECT_EQ(Line(u"PriceSale || '/' || PricePlane"_s), u"90.00/130.00"_s);
}

// Compares the text of the query conditions rather than the rows found. Filters are set through
// the window's methods, and the combo boxes have to follow.
TEST_F(OrderContentTest, StockFiltersChangeTheCatalogueConditions)
{
    OpenOrder();
    vorta::db::DataSet* items = window->CatalogFrame1->DetailsOfMode(1);
    EXPECT_EQ(items->condition(u"EIDColor"_s), u"E.IDColor>=0"_s);
    // The starting condition, >=0, takes in both colours; choice 2 narrows it to blue, stored as
    // 1.
    window->SetColorFilter(2);
    EXPECT_EQ(items->condition(u"EIDColor"_s), u"E.IDColor=1"_s);
    EXPECT_EQ(window->ColorCombo->currentText(), u"Только синий"_s);
    // Leaving reservation rows out of the sum means they no longer reduce the stock, which is how
    // the reserve is added back.
    window->SetBackLogFilter(1);
    EXPECT_EQ(items->condition(u"EBackLog"_s), u"E.BackLog=0"_s);
    EXPECT_EQ(window->BackLogCombo->currentText(), u"Прибавить резерв к остатку"_s);
}

// A header marked as a set adds one line per item with the dialog's colour and number of sets,
// at cost 0 and the catalogue's prices; "&Отмена" adds nothing; a line the server refuses is
// skipped, the others are committed, and one message says how many went in and why.
TEST_F(OrderContentTest, GroupAppendAddsOneLinePerItemAndReportsRefusedOnes)
{
    Exec({u"update Commodity set IsGroup=1 where IDKey=1"_s});
    // The catalogue is shared with other tests. A destructor resets the flag even when an
    // assertion leaves the test early.
    struct Restore
    {
        ~Restore() { Exec({u"update Commodity set IsGroup=0 where IDKey=1"_s}); }
    } restore;
    OpenOrder();
    SelectItem(itemUah);
    // Builds a handler that checks the dialog's initial values before changing them. Since it runs
    // again after 2 sets were entered, it also shows that the number starts at 1 each time. The
    // values are captured by copy because the handler outlives this call.
    auto answer = [](int color, double sets) {
        return [color, sets](QDialog& d) {
            auto& dlg = static_cast<TFormGroupDlg&>(d);
            EXPECT_EQ(dlg.windowTitle(), u"Параметры товара"_s);
            EXPECT_EQ(dlg.ColorCombo->currentText(), u"Синий"_s);
            EXPECT_EQ(dlg.SetsEdit->value(), 1.0);
            dlg.ColorCombo->setCurrentIndex(color);
            dlg.SetsEdit->setValue(sets);
            dlg.SaveBtn->click();
        };
    };
    // Items in EUR and USD have no rate into UAH: the catalogue gives them no planned price
    // and a discounted price of 0.
    const QString lines =
        u"select IDCommodityDetails || ':' || IDColor || ':' || Quantity || ':' || PriceOwner "
        u"|| ':' || coalesce(PricePlane, '-') || ':' || coalesce(Discount, '-') || ':' || "
        u"coalesce(PriceSale, '-') from OrderContent where IDOrderList=%1 order by "
        u"IDCommodityDetails"_s;
    // Gives the expected text of one line, ending in "2.00:0.00:120.00:10.00:108.00" for the UAH
    // item in 2 sets. A '-' marks a null, which would otherwise make the whole joined text null.
    auto line = [this](int item, int color) {
        return u"%1:%2:2.00:0.00:"_s.arg(item).arg(color) +
               (item == itemUah ? u"120.00:10.00:108.00"_s : u"-:10.00:0.00"_s);
    };
    // Rows come sorted by item key, so the expected lists below rely on the keys rising from
    // itemUah over itemEur to itemUsd.
    auto added = [&] {
        QStringList texts;
        for (const QVariant& v : Select(lines.arg(order)))
            texts << v.toString();
        return texts;
    };
    {
        // Each step has its own script, so the counts of dialogs and texts start from zero.
        vorta::ui::Script script;
        script.rejectDialog(u"FormGroupDlg"_s, 1);
        RunCommand(window->NewDealership);
        EXPECT_EQ(script.dialogs().size(), 1);
        EXPECT_TRUE(added().isEmpty());
    }
    {
        vorta::ui::Script script;
        script.onDialog(u"FormGroupDlg"_s, answer(1, 2), 1);
        RunCommand(window->NewDealership);
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
        EXPECT_EQ(added(), (QStringList{line(itemUah, 1), line(itemEur, 1), line(itemUsd, 1)}))
            << added().join(u"|"_s).toStdString();
        EXPECT_EQ(window->OrderContent->recordCount(), 3);
        EXPECT_FALSE(window->OrderContent->isEditing());
    }
    // The trigger refuses one item out of three on the server, so the window meets a real database
    // error in the middle of its inserts.
    Exec({u"delete from OrderContent"_s,
          u"create exception E_TEST_REFUSE 'Товар не принят в заказ'"_s,
          u"create trigger T_TEST_REFUSE for OrderContent before insert as begin if "
          u"(new.IDCommodityDetails = %1) then exception E_TEST_REFUSE; end"_s.arg(itemEur)});
    struct Drop
    {
        ~Drop()
        {
            // The trigger uses the exception, so it has to be dropped first.
            Exec({u"drop trigger T_TEST_REFUSE"_s});
            Exec({u"drop exception E_TEST_REFUSE"_s});
        }
    } drop;
    // The lines were deleted by SQL, so the window reads them again before the next append.
    window->ActivateHook();
    vorta::ui::Script script;
    script.onDialog(u"FormGroupDlg"_s, answer(0, 2), 1);
    script.answer(vorta::ui::Button::Ok);
    RunCommand(window->NewDealership);
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(
        script.texts()[0].startsWith(u"Добавлено строк: 2 из 3.\rОшибка! Сообщение сервера:\r"_s))
        << script.texts()[0].toStdString();
    EXPECT_TRUE(script.texts()[0].contains(u"Товар не принят в заказ"_s));
    EXPECT_EQ(added(), (QStringList{line(itemUah, 0), line(itemUsd, 0)}));
    EXPECT_EQ(window->OrderContent->recordCount(), 2);
}

// "Создать накладную продажи" runs the server procedure for the order and re-reads the lines:
// a sale shows in "Выдано", a reservation in "Зарезервировано"; "Да" opens the kind-4 window
// with the number the server gave to the document left without one.
TEST_F(OrderContentTest, SaleOrReservationShowsItsQuantityAndOpensTheServersNumber)
{
    // Enough for both cases: 3 sold and 3 reserved out of 10.
    MakeStock(itemUah, 10);
    const struct
    {
        bool backLog;
        const char16_t* shown;
        const char16_t* other;
    } cases[] = {{false, u"QUANTITYDEPOT1", u"QUANTITYDEPOT2"},
                 {true, u"QUANTITYDEPOT2", u"QUANTITYDEPOT1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backLog ? "reservation" : "sale");
        // The list is not emptied between the cases, and the check below expects exactly one
        // request.
        opened.clear();
        OpenOrder();
        MakeLine(order, itemUah, 3, 150);
        ShowLines();
        vorta::ui::Script script;
        FillInvoice(script, c.backLog);
        script.answer(vorta::ui::Button::Yes);
        RunCommand(window->CreateInvoice);
        ASSERT_EQ(script.texts(), QStringList{kQuestion})
            << script.problems().join(u'|').toStdString();
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(window->OrderContent->value(QString::fromUtf16(c.shown)).toDouble(), 3);
        EXPECT_DOUBLE_EQ(window->OrderContent->value(QString::fromUtf16(c.other)).toDouble(), 0);
        // The document is found by the order it was made from. Each case has a new order, so the
        // query meets a single document.
        const QString where = u" from Invoice04 where IDCalculation=%1"_s.arg(order);
        const QString number = Scalar(u"select IDNo"_s + where).toString().trimmed();
        ASSERT_FALSE(number.isEmpty()) << "the server numbers sales";
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].Kind, 4);
        EXPECT_EQ(opened[0].Key, Scalar(u"select IDKey"_s + where).toInt());
        EXPECT_EQ(opened[0].Number, number);
    }
}

// Nothing left to issue, or an estimate order: the procedure gives no document, the user reads
// the nine causes and is offered nothing to open.
TEST_F(OrderContentTest, IssuedOrEstimateOrderGivesTheNinePointMessageAndNoOffer)
{
    // With 10 in stock and 2 ordered, a shortage cannot be what stops the sale; that leaves the
    // cause under test.
    MakeStock(itemUah, 10);
    for (const int estimate : {0, 1}) {
        SCOPED_TRACE(estimate ? "estimate" : "issued");
        OpenOrder(u"UAH"_s, estimate);
        MakeLine(order, itemUah, 2, 150);
        if (!estimate)
            SellOnServer();
        ShowLines();
        // Counted after SellOnServer, so the sale made there belongs to the starting number.
        const int documents = Scalar(u"select count(*) from Invoice04"_s).toInt();
        vorta::ui::Script script;
        FillInvoice(script, false);
        script.answer(vorta::ui::Button::Ok);
        RunCommand(window->CreateInvoice);
        EXPECT_EQ(script.texts(), QStringList{kSaleNotCreated});
        EXPECT_EQ(Scalar(u"select count(*) from Invoice04"_s).toInt(), documents);
        EXPECT_TRUE(opened.isEmpty());
    }
}

// "Открыть накладные" asks for one kind-4 window per sale made from the order.
TEST_F(OrderContentTest, OpenInvoiceOpensEverySaleOfTheOrder)
{
    MakeStock(itemUah, 10);
    OpenOrder();
    RunCommand(window->OpenInvoice);
    EXPECT_TRUE(opened.isEmpty()) << "no sales yet";
    // The procedure sells what is still left, so adding a line and selling again gives a second
    // document: 2 pieces in the first, 1 in the second.
    MakeLine(order, itemUah, 2, 150);
    SellOnServer();
    MakeLine(order, itemUah, 1, 150);
    SellOnServer();
    RunCommand(window->OpenInvoice);
    const QVariantList keys =
        Select(u"select IDKey from Invoice04 where IDCalculation=%1 order by IDKey"_s.arg(order));
    ASSERT_EQ(keys.size(), 2);
    ASSERT_EQ(opened.size(), 2);
    QVariantList dispatched;
    for (const TModuleParams& p : std::as_const(opened)) {
        EXPECT_EQ(p.Kind, 4);
        EXPECT_EQ(p.TitleSuffix, u" [Склад->Бета] Валюта UAH"_s);
        dispatched << p.Key;
    }
    // The order in which the windows are asked for is not part of the rule, so both lists are
    // compared sorted by key.
    std::sort(dispatched.begin(), dispatched.end(),
              [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(dispatched, keys);
}

// Letters typed into the price, discount or quantity editors of the lines grid are refused by
// the editor: the line keeps its values.
TEST_F(OrderContentTest, LettersInPricesOrQuantityAreRefusedByTheCellEditor)
{
    OpenOrder();
    MakeLine(order, itemUah, 3, 150);
    ShowLines();
    window->SetGridEditing(true);
    vorta::grid::DBGrid* grid = window->GridDealership;
    for (const char16_t* name : {u"PRICEPLANE", u"DISCOUNT", u"PRICESALE", u"QUANTITY"}) {
        const QString field = QString::fromUtf16(name);
        SCOPED_TRACE(field.toStdString());
        const QModelIndex cell =
            grid->model()->index(0, grid->sectionOfColumn(grid->columnByField(field)));
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // The open editor is looked up as a child of the viewport; without one there is nothing to
        // type into.
        auto* spin = grid->viewport()->findChild<QDoubleSpinBox*>();
        ASSERT_TRUE(spin);
        const double before = window->OrderContent->value(field).toDouble();
        QTest::keyClicks(spin, u"abc"_s);
        // Return confirms the editor with whatever it holds, so a letter that got through would
        // change the field.
        QTest::keyClick(spin, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(window->OrderContent->value(field).toDouble(), before);
    }
    // Confirming may leave the row in edit. Saving it first makes the SQL check cover what the
    // window would store, not just an untouched table.
    if (window->OrderContent->isEditing())
        RunCommand(window->Save);
    EXPECT_EQ(Line(u"PricePlane || '/' || Discount || '/' || PriceSale || '/' || Quantity"_s),
              u"150.00/0.00/150.00/3.00"_s);
}

// The constructor itself has to throw for an order it cannot find, so the caller does not end up
// holding a window without an order.
TEST_F(OrderContentTest, MissingOrderIsNotOpened)
{
    TModuleParams params;
    params.Kind = 5;
    params.Key = 999999;
    EXPECT_THROW(TFormOrderContent(nullptr, params), std::runtime_error);
}
