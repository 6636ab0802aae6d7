// The UDR module inside the embedded engine: loaded from the private root's UDR folder on the
// first call, each routine checked against its declaration, and unloaded when the engine stops.
#include <QString>
#include <QVariant>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ibase.h>
#include <memory>

#include "tests/support/TestDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using namespace Qt::StringLiterals;
using vorta::db::Query;
using vorta::db::Transaction;
using vorta::test::TestDatabase;

namespace {

// The copy of the module the engine loads: the one in the root's UDR folder.
bool ModuleLoaded()
{
    void* module = dlopen(VORTA_CLIENT_FBROOT "/plugins/udr/VortaUDR.so", RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return false;
    dlclose(module);
    return true;
}

QVariant Scalar(vorta::db::Database& db, const QString& sql)
{
    Transaction tr(db);
    Query q(db, tr);
    q.setParamCheck(false);
    q.setSql(sql);
    q.exec();
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.close();
    tr.commit();
    return v;
}

// The error a statement fails with; empty when it runs.
QString Failure(vorta::db::Database& db, const QString& sql)
{
    try {
        Scalar(db, sql);
        return {};
    } catch (const vorta::db::Error& e) {
        return e.message();
    }
}

TEST(UdrModule, LoadsOnFirstCallChecksDeclarationsAndUnloadsWithTheEngine)
{
    EXPECT_FALSE(ModuleLoaded());
    {
        // Declaring the routines loads the module already: the engine checks each one.
        TestDatabase database(TestDatabase::Content::Udf, TestDatabase::Functions::Udr);
        EXPECT_TRUE(ModuleLoaded());
        auto db = database.connect();
        EXPECT_EQ(Scalar(*db, u"SELECT f_Left('abcdef', 3) FROM RDB$DATABASE"_s).toString(),
                  u"abc"_s);

        // A routine the module does not have, and one declared with other types than the
        // function table's, are refused with a message instead of being called.
        EXPECT_FALSE(Failure(*db, u"CREATE FUNCTION f_Missing (P1 INTEGER) RETURNS INTEGER "
                                  u"EXTERNAL NAME 'VortaUDR.so!NoSuchEntry' ENGINE UDR"_s)
                         .isEmpty());
        QString bad =
            Failure(*db, u"CREATE FUNCTION f_BadLeft (P1 INTEGER, P2 INTEGER) "
                         u"RETURNS VARCHAR(10) EXTERNAL NAME 'VortaUDR.so!Left' ENGINE UDR"_s);
        if (bad.isEmpty())
            bad = Failure(*db, u"SELECT f_BadLeft(1, 2) FROM RDB$DATABASE"_s);
        EXPECT_TRUE(bad.contains(u"VortaUDR: Left is declared with other arguments"_s))
            << bad.toStdString();
        // The declared ones still answer.
        EXPECT_EQ(Scalar(*db, u"SELECT f_IntegerAbs(-7) FROM RDB$DATABASE"_s).toInt(), 7);
    }
    EXPECT_EQ(fb_shutdown(0, fb_shutrsn_app_stopped), 0);
    EXPECT_FALSE(ModuleLoaded());
}

} // namespace
