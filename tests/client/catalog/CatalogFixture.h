#pragma once

#include "tests/support/TestDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class TCatalogForm;
class TFAppDM;
class TSystemDM;

namespace vorta::test {

// The catalogue window on the demo database (one per test program), opened the way the main
// window opens it, with helpers to read and change the database over a connection of their own.
class CatalogFixture : public ::testing::Test
{
protected:
    struct Item
    {
        QString Currency;
        double PriceOwner = 0;
        double PricePrivate = 0;
    };

    CatalogFixture();
    ~CatalogFixture() override;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The first column of each row, as text.
    static QVariantList Select(const QString& sql);
    static void Exec(const QStringList& statements);
    // A new window in place of the current one (after the current one saved its settings).
    void Reopen();
    // Selects the node with these labels from the top level down, expanding the way.
    void SelectPath(const QStringList& labels);
    // Selects the first commodity header of the demo catalogue.
    void SelectDemoHeader();
    // A section, group, subgroup and header all named Name with these items; the window is
    // reopened to show them. Returns the items' keys.
    QList<int> MakeHeader(const QString& Name, const QList<Item>& Items);

    static TestDatabase* database;
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<TCatalogForm> form;
};

} // namespace vorta::test
