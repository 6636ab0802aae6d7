#pragma once

#include "tests/client/data/ClientEnv.h"
#include "tests/support/TestDatabase.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class TAppManagerDlg;
class TMasterForm;
class TReportDesighn;

namespace vorta::test {

// "Конструктор отчетов" in the main window over the demo database (one database for the test
// program: each test makes the rows it counts on).
class DesignerFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static QVariant Scalar(const QString& sql, const QVariantList& params = {});
    static void Exec(const QString& sql, const QVariantList& params = {});
    // The REPORTFORM of a system report read through an attachment of its own.
    static QByteArray StoredForm(int key);
    // A system report of the window class; its key.
    static int AddSystemReport(const QString& unit, const QString& text, const QVariant& form = {});

    // Opens the module through the main window ("Сервис", row 1).
    TReportDesighn* OpenModule();
    // Selects the node at the end of the path of node texts, opening the nodes on the way as a
    // user does: each one is selected first.
    QModelIndex SelectNode(const QStringList& path);
    // The texts of the report grid's rows.
    QStringList GridTexts() const;

    static TestDatabase* database;
    std::unique_ptr<ClientEnv> env;
    std::unique_ptr<DataModules> modules;
    std::unique_ptr<TMasterForm> master;
    TReportDesighn* form = nullptr;
};

} // namespace vorta::test
