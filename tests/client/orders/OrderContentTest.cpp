#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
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

TEST_F(OrderContentTest, MissingOrderIsNotOpened)
{
    TModuleParams params;
    params.Kind = 5;
    params.Key = 999999;
    EXPECT_THROW(TFormOrderContent(nullptr, params), std::runtime_error);
}
