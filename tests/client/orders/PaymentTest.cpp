/*
 * Drives the payment form against a test database: the set-up empties the payment table, makes two
 * orders and shows the form, then the test walks the customer tree and enters payments through the
 * form's own actions. Results are read both from the grid and from OrderMoney, so a payment has to
 * be saved and not merely displayed. The node selected in the tree decides a new payment's order
 * and currency, and which payments are listed.
 */
#include "client/orders/UFormPayment.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/tree/DBTreeView.h"
#include "tests/client/orders/OrdersFixture.h"

#include <QAction>
#include <QApplication>

using namespace Qt::StringLiterals;
using vorta::test::OrdersFixture;

// The payments of Альфа: one real order and one estimate in the tree, payments made in the grid.
class PaymentTest : public OrdersFixture
{
protected:
    void SetUp() override
    {
        OrdersFixture::SetUp();
        Exec({u"delete from OrderMoney"_s});
        real = MakeOrder(1, u"2024-05-01"_s, u"EUR"_s, 0);
        MakeOrder(1, u"2024-05-02"_s, u"UAH"_s, 1);
        payment = std::make_unique<TFormPayment>();
        payment->SetGridEditing(true);
        payment->resize(1200, 700);
        payment->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The form is destroyed before the base tear-down, so it does not outlive what that takes
        // away.
        payment.reset();
        OrdersFixture::TearDown();
    }
    // Selects Альфа (level 1) or its first order (level 2).
    void SelectNode(int level)
    {
        auto* tree = payment->TreeCustomer;
        QModelIndex i = tree->model()->index(0, 0);
        // Runs level + 1 times: level 1 stops on the first child of the top node, level 2 one step
        // deeper.
        for (int l = 0; l <= level; ++l) {
            tree->setCurrentIndex(i);
            tree->expand(i);
            QApplication::processEvents();
            i = tree->model()->index(0, 0, tree->currentIndex());
        }
    }
    void Pay(double amount)
    {
        // A disabled QAction ignores trigger(), so the actions are updated before each one.
        payment->UpdateActions();
        payment->NewOrderList->trigger();
        ASSERT_TRUE(payment->OrderMoney->isEditing());
        payment->OrderMoney->setValue(u"AMOUNT"_s, amount);
        payment->UpdateActions();
        payment->Save->trigger();
        QApplication::processEvents();
    }

    int real = 0;
    std::unique_ptr<TFormPayment> payment;
};

TEST_F(PaymentTest, AdvanceAndOrderPaymentsAreListedWhereTheyBelong)
{
    SelectNode(1);
    // Only the real order is a node under the customer.
    EXPECT_EQ(payment->TreeCustomer->model()->rowCount(payment->TreeCustomer->currentIndex()), 1);
    Pay(100);
    // A payment entered on the customer itself carries order -1 and the currency UAH.
    EXPECT_EQ(Select(u"select IDOrderList || ' ' || IDCurrency from OrderMoney"_s),
              QVariantList{u"-1 UAH"_s});
    EXPECT_TRUE(payment->OrderMoney->value(u"IDNO1"_s).isNull());

    SelectNode(2);
    EXPECT_EQ(payment->TreeCustomer->currentLevel(), 2);
    // The advance of 100 is not listed under the order.
    EXPECT_EQ(payment->OrderMoney->recordCount(), 0);
    payment->UpdateActions();
    EXPECT_FALSE(payment->EditTree->isEnabled());
    EXPECT_FALSE(payment->DeleteTree->isEnabled());
    Pay(50);
    EXPECT_EQ(Scalar(u"select IDOrderList || ' ' || IDCurrency from OrderMoney where Amount=50"_s)
                  .toString(),
              u"%1 EUR"_s.arg(real));
    EXPECT_EQ(payment->OrderMoney->recordCount(), 1);
    SelectNode(1);
    EXPECT_EQ(payment->OrderMoney->recordCount(), 2);
}
