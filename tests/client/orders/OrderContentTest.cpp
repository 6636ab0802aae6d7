#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/orders/UFormGroupDlg.h"
#include "client/orders/UFormOrderContent.h"
#include "client/shell/UAppManagerDlg.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/client/orders/OrdersFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>

using namespace Qt::StringLiterals;
using vorta::test::OrdersFixture;

namespace {

void RunCommand(QAction* Action)
{
    QApplication::processEvents();
    static_cast<TSlaveForm*>(Action->parent())->UpdateActions();
    Action->trigger();
}

} // namespace

// The order window of Бета (10 per cent off) on a UAH order of today.
class OrderContentTest : public OrdersFixture
{
protected:
    void OpenOrder(const QString& currency = u"UAH"_s)
    {
        order = MakeOrder(2, QDate::currentDate().toString(u"yyyy-MM-dd"_s), currency);
        TModuleParams params;
        params.Kind = 5;
        params.Key = order;
        params.Number = u"N2"_s;
        params.Date = QDate::currentDate().startOfDay();
        window = std::make_unique<TFormOrderContent>(nullptr, params);
        window->resize(1300, 700);
        window->show();
        QApplication::processEvents();
    }
    // Selects the header "Рулоны" and the item with this key in the catalogue.
    void SelectItem(int item)
    {
        auto* frame = static_cast<TCatalogFrame*>(window->CatalogFrame1);
        auto* tree = frame->CatalogTree;
        QAbstractItemModel* model = tree->model();
        QModelIndex parent;
        for (int level = 0; level < 4; ++level) {
            tree->expand(parent);
            QApplication::processEvents();
            const QModelIndex i = model->index(0, 0, parent);
            ASSERT_TRUE(i.isValid()) << "level " << level;
            tree->setCurrentIndex(i);
            QApplication::processEvents();
            parent = tree->currentIndex();
        }
        ASSERT_TRUE(frame->CurrentDetails()->locate(u"IDKEY"_s, item));
        window->UpdateActions();
    }
    QString Line(const QString& columns)
    {
        return Scalar(u"select "_s + columns +
                      u" from OrderContent where IDOrderList=%1"_s.arg(order))
            .toString();
    }
    void TearDown() override
    {
        window.reset();
        OrdersFixture::TearDown();
    }

    int order = 0;
    std::unique_ptr<TFormOrderContent> window;
};

TEST_F(OrderContentTest, LineFromTheCatalogueTakesTheCustomersDiscount)
{
    OpenOrder();
    SelectItem(itemUah);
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
    window->OrderContent->edit();
    window->OrderContent->setValue(u"PRICEPLANE"_s, 130.0);
    RunCommand(window->Save);
    EXPECT_EQ(Line(u"PriceSale"_s), u"117.00"_s);

    // The lines are read again after each post in the grid.
    QApplication::processEvents();
    window->OrderContent->edit();
    window->OrderContent->setValue(u"DISCOUNT"_s, 0.0);
    window->OrderContent->setValue(u"PRICEOWNER"_s, 100.0);
    window->OrderContent->setValue(u"PRICESALE"_s, 90.0);
    script.answer(vorta::ui::Button::Ok);
    RunCommand(window->Save);
    EXPECT_EQ(script.texts(),
              QStringList{u"Предупреждение! Цена продажи ниже предполагаемой себестоимости!"_s});
    EXPECT_EQ(Line(u"PriceSale || '/' || PricePlane"_s), u"90.00/130.00"_s);
}

TEST_F(OrderContentTest, StockFiltersChangeTheCatalogueConditions)
{
    OpenOrder();
    vorta::db::DataSet* items = window->CatalogFrame1->DetailsOfMode(1);
    EXPECT_EQ(items->condition(u"EIDColor"_s), u"E.IDColor>=0"_s);
    window->SetColorFilter(2);
    EXPECT_EQ(items->condition(u"EIDColor"_s), u"E.IDColor=1"_s);
    EXPECT_EQ(window->ColorCombo->currentText(), u"Только синий"_s);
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
    struct Restore
    {
        ~Restore() { Exec({u"update Commodity set IsGroup=0 where IDKey=1"_s}); }
    } restore;
    OpenOrder();
    SelectItem(itemUah);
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
    auto line = [this](int item, int color) {
        return u"%1:%2:2.00:0.00:"_s.arg(item).arg(color) +
               (item == itemUah ? u"120.00:10.00:108.00"_s : u"-:10.00:0.00"_s);
    };
    auto added = [&] {
        QStringList texts;
        for (const QVariant& v : Select(lines.arg(order)))
            texts << v.toString();
        return texts;
    };
    {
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
    Exec({u"delete from OrderContent"_s,
          u"create exception E_TEST_REFUSE 'Товар не принят в заказ'"_s,
          u"create trigger T_TEST_REFUSE for OrderContent before insert as begin if "
          u"(new.IDCommodityDetails = %1) then exception E_TEST_REFUSE; end"_s.arg(itemEur)});
    struct Drop
    {
        ~Drop()
        {
            Exec({u"drop trigger T_TEST_REFUSE"_s});
            Exec({u"drop exception E_TEST_REFUSE"_s});
        }
    } drop;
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

TEST_F(OrderContentTest, MissingOrderIsNotOpened)
{
    TModuleParams params;
    params.Kind = 5;
    params.Key = 999999;
    EXPECT_THROW(TFormOrderContent(nullptr, params), std::runtime_error);
}
