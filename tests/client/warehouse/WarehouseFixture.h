#pragma once

#include "client/data/UModuleParams.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class QAction;
class TFAppDM;
class TFormInvoice;
class TSystemDM;

namespace vorta::settings {
class IniFile;
}

namespace vorta::test {

// The four warehouse lists over the demo company (suppliers, three depots, customer groups,
// rates of the last year, system currency USD). Documents a test adds are removed before the
// next one; every document a list asks to open is recorded.
class WarehouseFixture : public ::testing::Test
{
protected:
    WarehouseFixture();
    ~WarehouseFixture() override;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static QVariantList Select(const QString& sql);
    static QVariant Scalar(const QString& sql);
    static void Exec(const QStringList& statements);
    // A new list module of the kind (with these stored lines of its module section, and of
    // its panel section).
    void OpenList(int kind, const QStringList& settings = {},
                  const QStringList& panelSettings = {});
    // Selects the tree node of this path of labels; false when a label is missing.
    bool SelectPath(const QStringList& labels);
    // The labels of the children of the node of this path (the top level for an empty path).
    QStringList ChildLabels(const QStringList& labels);
    // Runs a command as the user does: its enabling rule evaluated first.
    void Run(QAction* action);
    // A header of the kind written straight into the database; its key.
    static int MakeHeader(int kind, const QDate& date, const QString& number,
                          const QString& currency = QStringLiteral("UAH"));
    // The owner path in the demo tree of a kind for the headers MakeHeader writes.
    static QStringList OwnerPath(int kind);

    static TestDatabase* database;
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<settings::IniFile> settingsFile;
    std::unique_ptr<TFormInvoice> form;
    QList<TModuleParams> opened;

private:
    static QList<int> s_demoKeys;
};

} // namespace vorta::test
