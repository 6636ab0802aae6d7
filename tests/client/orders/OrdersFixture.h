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

class TFAppDM;
class TOrderList;
class TSystemDM;

namespace vorta::settings {
class IniFile;
}

namespace vorta::test {

// The orders list over a small company of its own: groups "Фирмы" (customers "Альфа" with no
// discount and "Бета" with 10 per cent) and one catalogue header with items in UAH, EUR and USD
// (USD has no rate into anything), rates UAH->EUR 0.025 from 01.01.2024 and 0.02 from
// 01.06.2024. Every document the window asks to open is recorded.
class OrdersFixture : public ::testing::Test
{
protected:
    OrdersFixture();
    ~OrdersFixture() override;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static QVariantList Select(const QString& sql);
    static QVariant Scalar(const QString& sql);
    static void Exec(const QStringList& statements);
    // A new orders window (with these stored settings of its section, as key=value lines).
    void OpenOrderList(const QStringList& settings = {});
    // Selects the customer node of this name.
    void SelectCustomer(const QString& name);
    // An order of the customer (key), returning its key.
    static int MakeOrder(int customer, const QString& date, const QString& currency,
                         int calculated = 0);
    static void MakeLine(int order, int item, double quantity, double price);
    // A booked receipt of the item (red) at the depot "Склад" (key 1) a week ago.
    static void MakeStock(int item, double quantity);

    static TestDatabase* database;
    static int itemUah, itemEur, itemUsd;
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<settings::IniFile> settingsFile;
    std::unique_ptr<TOrderList> form;
    QList<TModuleParams> opened;
};

} // namespace vorta::test
