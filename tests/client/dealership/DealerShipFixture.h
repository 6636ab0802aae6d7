#pragma once

#include "client/data/UModuleParams.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class QAction;
class TFAppDM;
class TFormDealerShip;
class TSystemDM;

namespace vorta::test {

// A small warehouse of its own: depots "Склад" (1) and "Магазин" (2), supplier "Поставщик",
// customer "Альфа" without discount, one catalogue header "Рулоны" with the item "Рулон А"
// (purchase 100 UAH, supplier discount 10, transport 5, customs 10, VAT 20, selling price 200)
// and "Рулон Б" (purchase 50 UAH, no percentages, selling price 80); rates UAH->UAH 1 and
// UAH->USD 0.5 from 01.01.2024. Documents are dated 01.03.2024.
class DealerShipFixture : public ::testing::Test
{
protected:
    DealerShipFixture();
    ~DealerShipFixture() override;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static QVariantList Select(const QString& sql);
    static QVariant Scalar(const QString& sql);
    static void Exec(const QStringList& statements);

    // Headers of the four kinds, returning their keys.
    static int MakeReceipt(const QString& date = QStringLiteral("2024-03-01"), int depot = 1);
    static int MakeWriteOff(int depot = 1);
    static int MakeMovement(int from = 1, int to = 2);
    static int MakeSale(int depot = 1);
    // A receipt line booked by the server; returns its key.
    static int ReceiptLine(int receipt, int item, double quantity, double price, int color = 0);
    // A sale line of stock received at the cost price Cost under the mark Color.
    static int SaleLine(int sale, int item, double quantity, double price, int colorSale = 0,
                        int backLog = 0, double cost = 20, int color = 0);

    // A window of the kind over the document, shown at a fixed size.
    std::unique_ptr<TFormDealerShip> Open(int kind, int key);
    // Moves the window's catalogue to the header "Рулоны" and, when given, the item's row
    // (false when the catalogue does not list it).
    static bool SelectItem(TFormDealerShip& window, int item = 0);
    // Runs a command as the user would: enabling rule first.
    static void Run(QAction* action);

    static TestDatabase* database;
    static int itemA, itemB;
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
};

} // namespace vorta::test
