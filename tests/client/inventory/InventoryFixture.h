#pragma once

#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class TFAppDM;
class TInventoryForm;
class TSystemDM;

namespace vorta::settings {
class IniFile;
}

namespace vorta::test {

// The stock-taking window over a small company of its own: depots "Магазин" and "Склад", the
// section "Обои" (and "Архив", marked deleted) with the headers "Бордюры" (one item) and
// "Рулоны" (items "Рулон A" ... "Рулон G"), and the stock-taking "И-1" of "Магазин" on
// 01.03.2024. Stock of "Магазин" on that day: 10 red of A, B, C and E; of F 10 red (5 more
// received the day after, 2 reserved) and 5 blue (6 received, 1 sold), and 4 red at "Склад";
// D and G never moved.
class InventoryFixture : public ::testing::Test
{
protected:
    InventoryFixture();
    ~InventoryFixture() override;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static QVariantList Select(const QString& sql);
    static QVariant Scalar(const QString& sql);
    static void Exec(const QStringList& statements);
    // A count row of the stock-taking "И-1".
    static void Count(const QString& item, const QVariant& right, const QVariant& left);
    // A new window (with these stored settings of its section, as key=value lines).
    void OpenForm(const QStringList& settings = {});
    // Selects the tree node reached through these labels from the top, opening each on the way.
    void SelectPath(const QStringList& labels);
    // The path to the header "Рулоны" under the stock-taking, and to a level above it.
    static QStringList HeaderPath(const QString& header = QStringLiteral("Рулоны"));
    // The count grid's row of the item, or -1.
    int Row(const QString& item) const;
    QVariant Value(const QString& item, const QString& field) const;

    static inline TestDatabase* database = nullptr;
    static inline QMap<QString, int> items;
    static inline int list = 0;
    static inline int otherList = 0;
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<settings::IniFile> settingsFile;
    std::unique_ptr<TInventoryForm> form;
};

} // namespace vorta::test
