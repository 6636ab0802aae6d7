#pragma once

#include "platform/db/Database.h"
#include "platform/report/Template.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/ui/Script.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vorta::test {

// One demo database for the test program (only read), and a designer window over a template
// with the database for its queries.
class DesignerFixture : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void release();
    static db::Database& database() { return *s_db; }

    static report::designer::DesignContext context();
    // The first column of the first row of a select.
    static QVariant scalar(const QString& sql);
    // A template with a master band over the depots and one text in it.
    static report::Template depotList();
    // Every message and unhandled dialog the script saw, for failure output.
    static std::string problems(const ui::Script& script);

protected:
    QTemporaryDir m_dir;

private:
    static TestDatabase* s_database;
    static db::Database* s_db;
};

} // namespace vorta::test
