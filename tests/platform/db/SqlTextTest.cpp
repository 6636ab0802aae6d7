/*
 * Checks the text-level SQL helpers without any database. Tables of cases feed parseParams(),
 * which turns named parameters into plain marks, and applyConditions(), which fills in optional
 * conditions. The last case checks which names count as plain identifiers. Inputs are UTF-8
 * literals, converted just before the call.
 */
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

namespace vorta::db {
namespace {

// The names hold one entry per mark, in order of appearance. An unnamed ? takes an empty entry, so
// that positions still match.
struct ParamCase
{
    const char* sql;
    const char* expected;
    QStringList names;
};

TEST(SqlText, NamedParametersBecomeMarksOutsideQuotesAndComments)
{
    // Names come back in upper case, Cyrillic included, and a repeated name is listed again: A,
    // OLD_IDKEY, A for three marks. Text in quotes or comments stays untouched, and the doubled
    // quote in 'it''s ?A' must not end the string early.
    const ParamCase cases[] = {
        {"select * from T where A=?IDKEY and B=:Name",
         "select * from T where A=? and B=?",
         {QStringLiteral("IDKEY"), QStringLiteral("NAME")}},
        {"update T set A=?A where IDKEY=?OLD_IDKEY and A=?A",
         "update T set A=? where IDKEY=? and A=?",
         {QStringLiteral("A"), QStringLiteral("OLD_IDKEY"), QStringLiteral("A")}},
        {"select ':X', \"?Y\" from T where A = ?",
         "select ':X', \"?Y\" from T where A = ?",
         {QString()}},
        {"select 'it''s ?A' from T -- ?B\nwhere C=?C /* :D */",
         "select 'it''s ?A' from T -- ?B\nwhere C=? /* :D */",
         {QStringLiteral("C")}},
        {"select * from T where A=?Кол", "select * from T where A=?", {QStringLiteral("КОЛ")}},
        {"select 1 from T where A = ? and B=?B1$",
         "select 1 from T where A = ? and B=?",
         {QString(), QStringLiteral("B1$")}},
    };
    for (const auto& c : cases) {
        const auto parsed = sqltext::parseParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.expected)) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}

TEST(SqlText, ConditionsTakeTheAssignedTextOrTheirDefault)
{
    // The key is in upper case while the SQL spells SupplierFilter, so the lookup must not depend
    // on the spelling in the text.
    const QHash<QString, QString> set{
        {QStringLiteral("SUPPLIERFILTER"), QStringLiteral("IDSupplier=5")}};
    // A condition reads @@Name%default@. With B set to X=1, "@@A%1=1@ and @@B%2=2@" becomes "1=1
    // and X=1": A falls back to its default and B's is dropped. Without a default nothing is
    // inserted, and the spaces around it remain. A lone @ or an unclosed condition passes through
    // unchanged.
    const struct
    {
        const char* sql;
        QHash<QString, QString> conditions;
        const char* expected;
    } cases[] = {
        {"select * from C where @@SupplierFilter%ISDel>=0@", {}, "select * from C where ISDel>=0"},
        {"select * from C where @@SupplierFilter%ISDel>=0@", set,
         "select * from C where IDSupplier=5"},
        {"where @@A%1=1@ and @@B%2=2@",
         {{QStringLiteral("B"), QStringLiteral("X=1")}},
         "where 1=1 and X=1"},
        {"where @@Empty@ 1=1", {}, "where  1=1"},
        {"select '@' from T", {}, "select '@' from T"},
        {"where @@Broken%1=1", {}, "where @@Broken%1=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqltext::applyConditions(QString::fromUtf8(c.sql), c.conditions),
                  QString::fromUtf8(c.expected))
            << c.sql;
}

TEST(SqlText, PlainIdentifiers)
{
    EXPECT_TRUE(sqltext::isPlainIdentifier(QStringLiteral("VTROLE")));
    EXPECT_TRUE(sqltext::isPlainIdentifier(QStringLiteral("User_1$")));
    for (const char* bad : {"", "1abc", "a b", "x;drop table t", "\"Q\"", "роль", "a-b"})
        EXPECT_FALSE(sqltext::isPlainIdentifier(QString::fromUtf8(bad))) << bad;
    // Every character is valid here, so it is the length of 64 that must be refused.
    EXPECT_FALSE(sqltext::isPlainIdentifier(QString(64, QLatin1Char('A'))));
}

} // namespace
} // namespace vorta::db
