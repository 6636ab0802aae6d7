/*
 * Renders the orders list, the order window, the payment window and the group dialog over sample
 * data and saves each as a PNG. It compares nothing, so the pictures are for a person to look at.
 * The inherited fixture supplies the database and the list, and Show hosts a form in a temporary
 * main window for the grab.
 */
#include "client/orders/UFormGroupDlg.h"
#include "client/orders/UFormOrderContent.h"
#include "client/orders/UFormPayment.h"
#include "client/orders/UOrderList.h"
#include "platform/tree/DBTreeView.h"
#include "tests/client/orders/OrdersFixture.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QToolBar>

using namespace Qt::StringLiterals;
using vorta::test::OrdersFixture;

namespace {

// Pictures of the orders windows at the screen size users have (1366x768, less the main
// window's frame), hosted the way the main window hosts them.
class OrdersScreenshots : public OrdersFixture
{
protected:
    void Show(TSlaveForm& form, const QString& name)
    {
        QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
        QMainWindow host;
        QToolBar* toolBar = host.addToolBar(u"Tools"_s);
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        form.setParent(&host);
        host.setCentralWidget(&form);
        form.Activate(toolBar);
        host.resize(1366, 700);
        host.show();
        QApplication::processEvents();
        // The events have been processed by now, so the layout is settled when the picture is
        // taken.
        host.grab().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u'/' + name + u".png"_s);
        form.Deactivate(toolBar);
        // The host owns its central widget and would delete it on leaving this scope. The forms
        // belong to a unique_ptr or to the stack, so they are taken back first.
        host.takeCentralWidget();
        form.setParent(nullptr);
    }
};

} // namespace

TEST_F(OrdersScreenshots, OrderListAndOrderWindow)
{
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    const int order = MakeOrder(2, today, u"UAH"_s);
    // 108 is the price of 120 less Бета's 10 per cent, worked out by hand because MakeLine applies
    // no discount.
    MakeLine(order, itemUah, 2, 108);
    MakeLine(order, itemEur, 1, 120);
    Exec({u"update OrderList set IsMoneyPay=1 where IDKey=%1"_s.arg(order)});
    MakeOrder(2, today, u"EUR"_s, 1);
    OpenOrderList();
    SelectCustomer(u"Бета"_s);
    Show(*form, u"order-list"_s);

    TModuleParams params;
    params.Kind = 5;
    params.Key = order;
    params.Date = QDate::currentDate().startOfDay();
    TFormOrderContent window(nullptr, params);
    Show(window, u"order-content"_s);

    // The order's lines come to 2 * 108 + 120 = 336, so 200 is a part payment.
    Exec(
        {u"insert into OrderMoney (IDDate, IDNo, IDCustomer, IDCurrency, Amount, Discription, "
         u"IDOrderList) values (current_date, '1', 2, 'UAH', 200, 'Предоплата', %1)"_s.arg(order)});
    TFormPayment payment;
    QModelIndex group = payment.TreeCustomer->model()->index(0, 0);
    payment.TreeCustomer->expand(group);
    QApplication::processEvents();
    // Row 1 is the second customer, Бета, who owns the order and the payment. SelectCustomer
    // cannot help here, as it works on the tree of the orders list.
    payment.TreeCustomer->setCurrentIndex(payment.TreeCustomer->model()->index(1, 0, group));
    payment.TreeCustomer->expand(payment.TreeCustomer->currentIndex());
    QApplication::processEvents();
    Show(payment, u"payment"_s);

    TFormGroupDlg groupDlg(&window);
    groupDlg.show();
    QApplication::processEvents();
    // The folder already exists, created by the Show calls above.
    groupDlg.grab().save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/group-dialog.png"_s);
}
