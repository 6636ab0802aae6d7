#pragma once

#include "platform/db/Database.h"
#include "platform/report/Engine.h"
#include "platform/report/Template.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vorta::test {

// One demo database for the whole test program (made once; tests only read it, or undo what
// they change) and small builders of template parts.
class ReportFixture : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    // Detaches and removes the shared database; the program calls it once all tests ran, so
    // that no engine of this process leaves with an attachment open.
    static void release();

    static db::Database& database() { return *s_db; }
    // The first column of the first row of a select.
    static QVariant scalar(const QString& sql);
    static report::PreparedReport prepare(const report::Template& t);

    // The catalogue's items grouped by subgroup, each group with its sum and the whole with
    // its total; a page header with captions and a page footer "Страница N из M".
    static report::Template catalogueList();

    static report::ReportObject text(int x, int y, int width, int height, const QString& content);
    static report::Band band(report::Band::Kind kind, int height,
                             QList<report::ReportObject> objects = {});

private:
    static TestDatabase* s_database;
    static db::Database* s_db;
};

} // namespace vorta::test
