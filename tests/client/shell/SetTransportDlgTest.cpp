/*
 * Checks the transport charge dialog in two parts: the static calculations, through tables of
 * cases, and the modal dialog, through scripted input. TransportRate turns a total into a
 * percentage of the document, and LineTransportDuties applies such a rate to one line; an empty
 * optional means there is nothing to apply. Execute takes the amount by reference and changes it
 * only when the dialog is saved. The scripted callback fills in and closes the dialog while
 * Execute is still waiting for it.
 */
#include "client/shell/USetTransportDlg.h"
#include "platform/ui/Script.h"
#include "tests/client/data/ClientEnv.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using vorta::ui::Script;

namespace {

// An empty rate marks input for which the calculation must return no value.
struct RateCase
{
    double s, a;
    std::optional<double> rate;
};

TEST(SetTransportDlgTest, RateIsTheTotalAsAPercentageOfTheDocument)
{
    // The result is rounded to two places: 1 over 3 is 33.333... percent and gives 33.33, 2 over 3
    // gives 66.67. A total of zero or less gives no rate, nor does a document of zero, but a
    // negative document does: 30 over -200 is -15.
    const RateCase cases[] = {
        {30, 200, 15},   {1, 3, 33.33},  {2, 3, 66.67},          {200, 200, 100},
        {0, 200, {}},    {-5, 200, {}},  {30, 0, {}},            {30, -200, -15},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " over " << c.a);
        const std::optional<double> r = TSetTransportDlg::TransportRate(c.s, c.a);
        // Asserted rather than expected, because the comparison below reads both optionals.
        ASSERT_EQ(r.has_value(), c.rate.has_value());
        if (r) {
            EXPECT_DOUBLE_EQ(*r, *c.rate);
        }
    }
}

struct LineCase
{
    double r, amount, quantity, price;
    std::optional<double> duties;
};

TEST(SetTransportDlgTest, EveryLineGetsTheRateUpToRoundingAndEmptyLinesKeepTheirs)
{
    // In each row the amount is quantity times price, for example 3 times 3.33 is 9.99. A rate of
    // zero is a real result of 0, whereas an amount of zero, whether from the quantity or the
    // price, gives no value.
    const LineCase cases[] = {
        {15, 200, 2, 100, 15},
        {15, 30, 3, 10, 15},
        {33.33, 9.99, 3, 3.33, 33.33}, // a rate with a remainder
        {0, 200, 2, 100, 0},
        {15, 0, 0, 100, {}},
        {15, 0, 5, 0, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << "/" << c.quantity << "/" << c.price);
        const std::optional<double> t =
            TSetTransportDlg::LineTransportDuties(c.r, c.amount, c.quantity, c.price);
        ASSERT_EQ(t.has_value(), c.duties.has_value());
        if (t) {
            // The tolerance lets the result be one hundredth off: for 33.33 both 33.32 and 33.34
            // pass, 33.35 does not.
            EXPECT_NEAR(*t, *c.duties, 0.011);
        }
    }
}

TEST(SetTransportDlgTest, RecordReturnsTheTypedAmountAndCancelKeepsTheOldOne)
{
    // Qt widgets cannot be created before the application object exists.
    vorta::test::clientApp();
    // Copied out inside the callback, so the comparisons after Execute do not touch the dialog.
    QString title, label, shown, save, cancel;
    {
        Script script;
        script.onDialog(u"SetTransportDlg"_s, [&](QDialog& d) {
            auto& dlg = static_cast<TSetTransportDlg&>(d);
            title = dlg.windowTitle();
            auto* form = dlg.findChild<QFormLayout*>();
            label = static_cast<QLabel*>(form->labelForField(dlg.AmountEdit))->text();
            shown = dlg.AmountEdit->text();
            save = dlg.SaveBtn->text();
            cancel = dlg.CancelBtn->text();
            // Typed but not yet left: still the amount entered.
            dlg.AmountEdit->findChild<QLineEdit*>()->setText(u"30"_s);
            dlg.SaveBtn->click();
        });
        double amount = 0;
        EXPECT_TRUE(TSetTransportDlg::Execute(nullptr, amount));
        EXPECT_DOUBLE_EQ(amount, 30);
    }
    EXPECT_EQ(title, u"Сумма транспортного сбора"_s);
    EXPECT_EQ(label, u"Сумма в валюте документа"_s);
    EXPECT_EQ(shown, u"0"_s);
    EXPECT_EQ(save, u"&Запись"_s);
    EXPECT_EQ(cancel, u"&Отмена"_s);

    Script script;
    script.onDialog(u"SetTransportDlg"_s, [](QDialog& d) {
        auto& dlg = static_cast<TSetTransportDlg&>(d);
        // Goes into the spin box's inner line edit, as typing would. After the cancel the 77 must
        // be dropped and the caller's 12.5 left alone.
        dlg.AmountEdit->findChild<QLineEdit*>()->setText(u"77"_s);
        dlg.CancelBtn->click();
    });
    double amount = 12.5;
    EXPECT_FALSE(TSetTransportDlg::Execute(nullptr, amount));
    EXPECT_DOUBLE_EQ(amount, 12.5);
}

TEST(SetTransportDlgTest, AmountStaysWithinTheDialogsRange)
{
    vorta::test::clientApp();
    Script script;
    double seen = -1;
    script.onDialog(u"SetTransportDlg"_s, [&](QDialog& d) {
        auto& dlg = static_cast<TSetTransportDlg&>(d);
        dlg.AmountEdit->findChild<QLineEdit*>()->setText(u"5000000000"_s);
        // Makes the spin box evaluate the text at once, so that value() on the next line reflects
        // it.
        dlg.AmountEdit->interpretText();
        seen = dlg.AmountEdit->value();
        dlg.SaveBtn->click();
    });
    double amount = 0;
    ASSERT_TRUE(TSetTransportDlg::Execute(nullptr, amount));
    // Only the bounds are checked. Whether 5000000000 is cut to the limit or the earlier value
    // returns is left open.
    EXPECT_LE(seen, 1000000000.0);
    EXPECT_LE(amount, 1000000000.0);
    EXPECT_GE(amount, 0.0);
}

} // namespace
