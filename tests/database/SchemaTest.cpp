// The objects the client names exist with the columns, parameters and results it uses.

#include "tests/database/Fixture.h"

#include <QStringList>

#include "platform/db/Error.h"

namespace vorta::dbtest {
namespace {

// Compares the database's structure with what the client expects, mostly by counting rows in
// Firebird's system tables, where a count of 1 means the object exists. The remaining tests run
// real statements: the single OPTIONS row, a settings text stored and read back, and a duplicate
// discount. Every statement goes through the Ledger that the fixture supplies, and a refused
// statement surfaces as db::Error. The tests do not depend on each other's order, but within a
// test the rows a statement refers to must be inserted first.
class SchemaTest : public DatabaseTest
{
};

// One relation and the columns expected in it. The names have to be in upper case, because
// Firebird stores unquoted identifiers that way and the lookup compares them exactly.
struct TableColumns
{
    const char* table;
    // Names separated by exactly one space. The string is split at each space, so a doubled one
    // would yield an empty name, which is then looked up as a column and reported as missing.
    const char* columns;
};

// A sample of every table and view the client reads, with the columns its statements name.
const TableColumns kTables[] = {
    {"DEPOT", "IDKEY TEXT ISDEL DISCRIPTION"},
    {"CUSTOMER", "IDKEY IDCUSTOMERL1 TEXT CITY ADRES PHONE FAX EMAIL BOSSNAME CODE1 CODE2 CODE3 IDDISCOUNTCATEGORYCAL AMOUNTLIMIT"},
    {"DISCOUNTCUSTOMER", "IDCUSTOMER IDDISCOUNTCATEGORY DISCOUNT"},
    {"EXCHANGE", "IDDATE IDCURRENCY1 IDCURRENCY2 AMOUNT DISCRIPTION"},
    {"COMMODITYDETAILS", "IDKEY IDCOMMODITY CODEPRIVATE CODEOWNER TEXT TEXTADD PROPERTYTEXT PROPERTYTEXTADD IDMEASURE "
                         "IDMEASUREADD IDCURRENCY IDDISCOUNTCATEGORY IDSUPPLYCATEGORY FACTOR PRICEPRIVATE PRICEOWNER "
                         "QUANTITYPLANE SALEDISCOUNT TRANSPORTDUTIES CUSTOMERDUTIES TAXDUTIES FORMULATEXT FORMULATARGET "
                         "PICTURE PICTUREEXT SUMMARY ISDEL DISCRIPTION"},
    {"ORDERLIST", "IDKEY IDDATE IDNO IDCUSTOMER IDCURRENCY AMOUNT AMOUNTADD AMOUNTDEPOT1 AMOUNTDEPOT2 ISCALCULATED ISMONEYPAY DISCRIPTION USERNAME"},
    {"ORDERCONTENT", "IDKEY IDORDERLIST IDCOMMODITYDETAILS IDTEXT IDCOLOR PRICEOWNER DISCOUNT PRICEPLANE PRICESALE QUANTITY QUANTITYDEPOT1 QUANTITYDEPOT2 IDDATESHIPPING"},
    {"ORDERCONTENTREQUEST", "IDKEY IDORDERLISTREQUEST IDCOMMODITYDETAILS IDTEXT IDCOLOR PRICEORIGINAL PRICEOWNER PRICECOST PRICEEXPECT DISCOUNTEXPECT QUANTITY QUANTITYORIGINAL QUANTITYDEPOT SALEDISCOUNT TRANSPORTDUTIES CUSTOMERDUTIES TAXDUTIES DISCRIPTION"},
    {"INVOICE01", "IDKEY IDDATE IDNO IDCURRENCY IDSUPPLIER IDDEPOT IDORDERLIST SALEDISCOUNT TRANSPORTDUTIES CUSTOMERDUTIES TAXDUTIES ISREAL DISCRIPTION USERNAME AMOUNTORIGINAL AMOUNTOWNER"},
    {"INVOICE03", "IDKEY IDDATE IDNO IDDEPOTIN IDDEPOTOUT DISCRIPTION USERNAME AMOUNTOWNER"},
    {"INVOICE04", "IDKEY IDDATE IDNO IDCURRENCY IDCUSTOMER IDDEPOT IDCALCULATION DISCRIPTION USERNAME AMOUNTOWNER AMOUNTSALE1 AMOUNTSALE2"},
    {"DEALERSHIP03", "IDKEY IDINVOICE03 IDREMAINDERIN IDREMAINDEROUT IDDATE IDCOMMODITYDETAILS IDDEPOTIN IDDEPOTOUT IDCOLORIN IDCOLOROUT PRICEOWNER QUANTITY DISCRIPTION"},
    {"DEALERSHIP04", "IDKEY IDINVOICE04 IDORDERCONTENT IDREMAINDER IDDATE IDCOMMODITYDETAILS IDCURRENCY IDDEPOT IDCOLOR IDCOLORSALE PRICEOWNER PRICEPLANE PRICESALE DISCOUNT QUANTITY BACKLOG DISCRIPTION"},
    {"REMAINDER", "IDKEY IDDATE IDDEPOT IDCOMMODITYDETAILS PRICEOWNER IDCOLOR QUANTITY QUANTITYIN BACKLOG IDTABLE"},
    {"REMAINDERCROSS", "IDDATE IDDEPOT IDCOMMODITYDETAILS QUANTITYRIGHT QUANTITYLEFT"},
    {"INVENTORYDATA", "IDKEY IDINVENTORYLIST IDCOMMODITYDETAILS QUANTITYRIGHT QUANTITYLEFT"},
    {"SYSTEMREPORT", "IDKEY TEXT UNITNAME REPORTFORM DISCRIPTION"},
    {"OPTIONS", "OP1 OP2 OP3 OP4 OP5 OP6 OP7 OP8 OP9 OP10 OP11 OP12 OP13 OP14 IDCURRENCY TEXT ADRES PHONE CODE1 CODE2 CODE3 LOGOIMAGE LOGOIMAGEEXT LOGOTEXT VERDATA"},
    {"USERPROFILE", "USERNAME USERPROFILE"},
    {"DEALERSHIP_LOG", "IDKEY IDDATELOG IDUSERNAME IDUPDATENAME IDTABLE DISCRIPTION"},
};

TEST_F(SchemaTest, TablesHaveTheColumnsTheClientNames)
{
    // The check goes one way: a listed column must exist, while an extra column in the database
    // goes unnoticed. Views are covered by the same query, since Firebird keeps their columns in
    // RDB$RELATION_FIELDS too.
    for (const TableColumns& t : kTables) {
        for (const QString& column : QString::fromUtf8(t.columns).split(QLatin1Char(' '))) {
            const int found = ledger().key(
                QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?T "
                               "AND RDB$FIELD_NAME = ?C"),
                {{QStringLiteral("T"), QString::fromUtf8(t.table)}, {QStringLiteral("C"), column}});
            // A failed EXPECT does not stop the loop, so one run reports every missing column by
            // table and name.
            EXPECT_EQ(found, 1) << t.table << "." << column.toStdString();
        }
    }
}

TEST_F(SchemaTest, GeneratorsProceduresAndExceptionsExist)
{
    const char* generators[] = {"ORDERLISTGEN", "INVOICE04GEN", "DEALERSHIP_LOGGEN", "INVENTORYDATAGEN",
                                "ORDERLISTIDNOGEN", "ORDERLISTREQUESTIDNOGEN", "INVOICELIST01IDNOGEN",
                                "INVOICELIST02IDNOGEN", "INVOICELIST03IDNOGEN", "INVOICELIST04IDNOGEN"};
    // The generator name is streamed into the failure text, because the query itself shows only
    // the parameter ?N.
    for (const char* g : generators)
        EXPECT_EQ(ledger().key(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?N"),
                               {{QStringLiteral("N"), QString::fromUtf8(g)}}), 1) << g;
    for (const char* e : {"ERROR_REMAINDER1", "ERROR_FACTOR"})
        EXPECT_EQ(ledger().key(QStringLiteral("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = ?N"),
                               {{QStringLiteral("N"), QString::fromUtf8(e)}}), 1) << e;

    // Parameters in the order the client passes them, and the one result.
    const auto params = [&](const char* procedure, int type) {
        // Collects the names by asking for parameter number 0, 1, 2 and so on until no row answers
        // and the value is null. Type 0 means input and type 1 output. For the results of
        // SP_CREATESALEINVOICE, number 0 gives NEWIDINVOICE04 and number 1 gives null, so the text
        // returned is that one name. An unknown procedure ends at number 0 with an empty text,
        // which fails the comparison. TRIM is needed because system names are blank-padded, and
        // the blanks would end up in the joined text.
        QStringList names;
        for (int i = 0;; ++i) {
            const QVariant n = ledger().value(
                QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS WHERE "
                               "RDB$PROCEDURE_NAME = ?P AND RDB$PARAMETER_TYPE = ?T AND RDB$PARAMETER_NUMBER = ?I"),
                {{QStringLiteral("P"), QString::fromUtf8(procedure)}, {QStringLiteral("T"), type},
                 {QStringLiteral("I"), i}});
            if (n.isNull())
                return names.join(QLatin1Char(' '));
            names << n.toString();
        }
    };
    // The client passes these arguments by position, so two parameters swapped in the procedure
    // must fail here even though both names still exist. The comparison is therefore of the whole
    // ordered list, not of single names.
    EXPECT_EQ(params("SP_CREATESALEINVOICE", 0),
              QStringLiteral("FIDORDERLIST FIDCUSTOMER FIDDEPOT FIDDATE FIDCURRENCY FIDNO FBACKLOG"));
    EXPECT_EQ(params("SP_CREATESALEINVOICE", 1), QStringLiteral("NEWIDINVOICE04"));
    EXPECT_EQ(params("SP_CREATEINPUTINVOICE", 0),
              QStringLiteral("FIDORDERLIST FIDSUPPLIER FIDDEPOT FIDDATE FIDCURRENCY FIDNO"));
    EXPECT_EQ(params("SP_CREATEINPUTINVOICE", 1), QStringLiteral("NEWIDINVOICE01"));

    // The stock trigger the upgrade replaces: before update (type 3) at position 0.
    EXPECT_EQ(ledger().key(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                                          "'REMAINDER_UPDATE_01' AND RDB$TRIGGER_TYPE = 3 AND RDB$TRIGGER_SEQUENCE = 0")),
              1);
}

TEST_F(SchemaTest, OptionsHoldExactlyOneCurrentRow)
{
    // The values below are read without a WHERE clause, which is only meaningful while the table
    // holds a single row.
    EXPECT_EQ(ledger().key(QStringLiteral("SELECT COUNT(*) FROM OPTIONS")), 1);
    EXPECT_EQ(ledger().value(QStringLiteral("SELECT IDCURRENCY FROM OPTIONS")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(ledger().value(QStringLiteral("SELECT VERDATA FROM OPTIONS")).toString(), QStringLiteral("1.1"));
    // The client's version check: 28 columns would mean the previous structure.
    EXPECT_NE(ledger().key(QStringLiteral("Select count(*) from rdb$relation_fields where rdb$relation_name = 'OPTIONS'")),
              28);
    // The row count is taken again after each refusal: an error alone would not prove that the
    // table was left as it was, with neither a second row nor an empty table.
    for (const char* sql : {"INSERT INTO OPTIONS (OP1) VALUES (0)", "DELETE FROM OPTIONS"}) {
        EXPECT_THROW(ledger().exec(QString::fromUtf8(sql)), db::Error) << sql;
        EXPECT_EQ(ledger().key(QStringLiteral("SELECT COUNT(*) FROM OPTIONS")), 1) << sql;
    }
}

TEST_F(SchemaTest, ProfileTextRoundTripsByteForByte)
{
    // Settings text with Cyrillic in UTF-8, CR LF and a byte that is no valid text.
    static const char bytes[] =
        "[\xd0\xa1\xd0\xbf\xd0\xb8\xd1\x81\xd0\xbe\xd0\xba]\r\nKey=\xff\x01value\r\n";
    // Its length from the array itself, without the final zero.
    const QByteArray text(bytes, sizeof bytes - 1);
    // No USERNAME is given, yet the next query finds the row by current_user, so the database has
    // to fill in the name itself.
    ledger().exec(QStringLiteral("INSERT INTO USERPROFILE (USERPROFILE) VALUES (?B)"), {{QStringLiteral("B"), text}});
    // Compared as bytes, not as a string: decoding the \xff byte as UTF-8 would replace it, and a
    // damaged value could no longer be told from a good one.
    EXPECT_EQ(ledger().value(QStringLiteral("Select USERPROFILE from UserProfile where username=current_user")).toByteArray(),
              text);
    EXPECT_EQ(ledger().value(QStringLiteral("SELECT USERNAME FROM USERPROFILE")).toString(), QStringLiteral("SYSDBA"));
}

TEST_F(SchemaTest, DiscountCustomerIsKeyedByItsTwoReferences)
{
    const int customer = ledger().customer();
    // A discount category refers to a section, so the section is created first and its key passed
    // on.
    const int section = ledger().key(QStringLiteral("INSERT INTO COMMODITYL0 (TEXT) VALUES ('Р') RETURNING IDKEY"));
    const int category = ledger().key(
        QStringLiteral("INSERT INTO DISCOUNTCATEGORY (IDCOMMODITYL0, TEXT) VALUES (?S, 'Опт') RETURNING IDKEY"),
        {{QStringLiteral("S"), section}});
    const QString insert = QStringLiteral(
        "INSERT INTO DISCOUNTCUSTOMER(IDCUSTOMER,IDDISCOUNTCATEGORY,DISCOUNT) VALUES(?IDCUSTOMER,?IDDISCOUNTCATEGORY,?DISCOUNT)");
    const QVariantMap row{{QStringLiteral("IDCUSTOMER"), customer},
                          {QStringLiteral("IDDISCOUNTCATEGORY"), category},
                          {QStringLiteral("DISCOUNT"), 7.5}};
    // The first insert stands outside any expectation: if the statement itself were invalid, the
    // test would fail here. The error expected from the second, identical insert can then be put
    // down to the repeated customer and category pair.
    ledger().exec(insert, row);
    EXPECT_THROW(ledger().exec(insert, row), db::Error);
}

} // namespace
} // namespace vorta::dbtest
