#pragma once

#include "client/data/UModuleParams.h"
#include "tests/support/TestDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class QAction;
class TFAppDM;
class TFormOrderContentRequest;
class TOrderListRequest;
class TSystemDM;

namespace vorta::settings {
class IniFile;
}

namespace vorta::test {

// A small supply business of its own: suppliers "Альфа" and "Бета", the depot "Склад", a
// customer, the section "Обои" with the UAH items itemRed and itemBlue and the EUR item itemEur
// (each bought at 100 less 10 per cent, transport 5, customs 10, tax 20 per cent) and the section
// "Краски" that the import cases fill; rates UAH->EUR 0.025 from 01.01.2024 and 0.02 from
// 01.06.2024. Every document the windows ask to open is recorded.
class SupplyFixture : public ::testing::Test
{
protected:
    SupplyFixture();
    ~SupplyFixture() override;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static QVariantList Select(const QString& sql);
    static QVariant Scalar(const QString& sql);
    static void Exec(const QStringList& statements);
    // Runs a command as the user does: its enabling rule has been evaluated since the last
    // change.
    static void RunCommand(QAction* Action);

    // A new list window (with these stored settings of its section, as key=value lines).
    void OpenOrderList(const QStringList& settings = {});
    void SelectSupplier(const QString& name);
    // The order window of an order.
    void OpenOrderWindow(int order);
    // Selects the first header of the section Section and the item with this key.
    void SelectItem(int Section, int item);

    // A supply order of the supplier (key) and one of its lines, returning their keys.
    static int MakeOrder(int supplier, const QString& date, const QString& currency);
    static int MakeLine(int order, int item, int color, double quantity, double quantityOriginal,
                        double price);
    // An item of a section: currency, purchase price, supplier discount, minimum stock, factor.
    static int MakeItem(int section, const QString& currency, double price, double discount,
                        double plan = 0, double factor = -1);

    static TestDatabase* database;
    static int itemRed, itemBlue, itemEur;
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<settings::IniFile> settingsFile;
    std::unique_ptr<TOrderListRequest> form;
    std::unique_ptr<TFormOrderContentRequest> window;
    QList<TModuleParams> opened;
};

} // namespace vorta::test
