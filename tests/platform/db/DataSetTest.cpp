/*
 * Runs data sets against a scratch database shared by the whole suite: opening, master-detail
 * links, posting, cached updates, blobs and value limits. The fixture's data sets select through
 * the read transaction and change rows through the write transaction; server() reads in the
 * latter, so it also sees posts that are not committed. A test links, opens and changes the data
 * sets that makeCustomers() and makeOrders() build. TearDown() rolls back what is still
 * uncommitted, so a test that commits has to put the shared rows back itself.
 */
#include "platform/db/DataSet.h"

#include "platform/db/DataSetsContainer.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/platform/db/ScratchDatabase.h"

#include <gtest/gtest.h>
#include <limits>

namespace vorta::db {
namespace {

using testing::ScratchDatabase;

// Read committed lets a later query in the same transaction see what others have committed
// meanwhile; the refresh tests rely on it. With rec_version a row being changed elsewhere reads as
// its last committed version instead of raising a conflict.
const QStringList kRead{QStringLiteral("read"), QStringLiteral("nowait"),
                        QStringLiteral("rec_version"), QStringLiteral("read_committed")};
// nowait makes a clash over a row an error at once, so a test that updates a row still held by
// another transaction fails rather than hangs.
const QStringList kWrite{QStringLiteral("write"), QStringLiteral("nowait"),
                         QStringLiteral("rec_version"), QStringLiteral("read_committed")};

// Groups and orders, as the order windows have them: a generator per table, a trigger that
// refuses closed orders and fills a server-side column, a stamp the refresh reads back.
class DataSetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = new ScratchDatabase;
        // The tests count on these values: customer 1 has orders 1 and 2, customer 2 has order 3,
        // customer 3 has none, and the next order key is 101. The trigger also runs for these
        // inserts, so order 1 gets AMOUNT 10.10 * 2 = 20.20.
        scratch->run(QStringLiteral(
            "create table CUSTOMER (IDKEY integer not null primary key, TEXT varchar(100), CODE "
            "char(8));\n"
            "create generator CUSTOMERGEN;\n"
            "create table ORDERLIST (IDKEY integer not null primary key, IDCUSTOMER integer "
            "references CUSTOMER,\n"
            "  IDDATE date, IDNO varchar(20), AMOUNTADD numeric(15,2), ISCALCULATED smallint,\n"
            "  DISCRIPTION blob sub_type 1, AMOUNT numeric(15,2), USERNAME varchar(20));\n"
            "create generator ORDERLISTGEN;\n"
            "create exception E_CLOSED 'Ошибка! Заказ закрыт для изменений';\n"
            "set term ^ ;\n"
            "create trigger ORDERLIST_BIU for ORDERLIST before insert or update as begin\n"
            "  if (new.IDNO = 'CLOSED') then exception E_CLOSED;\n"
            "  new.AMOUNT = coalesce(new.AMOUNTADD, 0) * 2; new.USERNAME = 'SERVER';\n"
            "end^\n"
            "set term ; ^\n"
            "insert into CUSTOMER values (1, 'Альфа', 'A1');\n"
            "insert into CUSTOMER values (2, 'Бета', 'B2');\n"
            "insert into CUSTOMER values (3, 'Гамма', null);\n"
            "set generator CUSTOMERGEN to 3;\n"
            "insert into ORDERLIST (IDKEY, IDCUSTOMER, IDDATE, IDNO, AMOUNTADD, ISCALCULATED) "
            "values (1, 1, '2024-01-10', 'N1', 10.10, 1);\n"
            "insert into ORDERLIST (IDKEY, IDCUSTOMER, IDDATE, IDNO, AMOUNTADD, ISCALCULATED) "
            "values (2, 1, '2024-02-10', 'N2', 0.20, 0);\n"
            "insert into ORDERLIST (IDKEY, IDCUSTOMER, IDDATE, IDNO, AMOUNTADD, ISCALCULATED) "
            "values (3, 2, '2024-03-10', 'N3', 5, 1);\n"
            "set generator ORDERLISTGEN to 100;\n"));
    }
    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }

    void SetUp() override
    {
        db = scratch->connect();
        read = std::make_unique<Transaction>(*db, kRead);
        write = std::make_unique<Transaction>(*db, kWrite);
    }
    void TearDown() override
    {
        // Every test leaves the tables as they were.
        write->rollback();
        read->rollback();
        // The data sets point to the transactions, and these were made on the connection, so they
        // are released in that order.
        customers.reset();
        orders.reset();
        write.reset();
        read.reset();
        db.reset();
    }

    // Has no insert, update or delete statement, so the rows cannot be modified until a test
    // supplies one.
    std::unique_ptr<DataSet> makeCustomers()
    {
        auto ds = std::make_unique<DataSet>();
        ds->setName(QStringLiteral("Customer"));
        ds->setDatabase(db.get());
        ds->setTransaction(read.get());
        ds->setUpdateTransaction(write.get());
        ds->setSelectSql(QStringLiteral("select * from CUSTOMER order by IDKEY"));
        return ds;
    }

    // Comes without a master: the caller has to link one before opening, because ?IDKey in the
    // select is filled from the master's current row.
    std::unique_ptr<DataSet> makeOrders()
    {
        auto ds = std::make_unique<DataSet>();
        ds->setName(QStringLiteral("OrderList"));
        ds->setDatabase(db.get());
        ds->setTransaction(read.get());
        ds->setUpdateTransaction(write.get());
        // `@@OrderListFilter%A.IDKey>0@` is a named slot: setCondition() puts a condition there,
        // and the text after % applies until then.
        ds->setSelectSql(QStringLiteral(
            "Select A.*, B.Text as CustomerText from OrderList A, Customer B where "
            "A.IDCustomer=?IDKey "
            "and @@OrderListFilter%A.IDKey>0@ and A.IDCustomer=B.IDKey order by A.IDKey"));
        ds->setInsertSql(QStringLiteral("insert into ORDERLIST (IDKEY, IDCUSTOMER, IDDATE, IDNO, "
                                        "AMOUNTADD, ISCALCULATED, DISCRIPTION) "
                                        "values (?IDKEY, ?IDCUSTOMER, ?IDDATE, ?IDNO, ?AMOUNTADD, "
                                        "?ISCALCULATED, ?DISCRIPTION)"));
        // The prefixes choose the value: OLD_ is what the row held before the edit, NEW_ or none
        // what it holds now, after either ? or :. Both are needed, because this statement may
        // change the key it searches by.
        ds->setUpdateSql(QStringLiteral(
            "update ORDERLIST set IDKEY=?IDKEY, IDDATE=?IDDATE, IDNO=:NEW_IDNO, "
            "AMOUNTADD=?AMOUNTADD, "
            "ISCALCULATED=?ISCALCULATED, DISCRIPTION=?DISCRIPTION where IDKEY=?OLD_IDKEY"));
        ds->setDeleteSql(QStringLiteral("delete from ORDERLIST where IDKEY=?OLD_IDKEY"));
        // Runs after a post to fetch what the server computed. Here OLD_IDKEY must already be the
        // posted key: once 1 has become 50, only 50 finds the row.
        ds->setRefreshSql(QStringLiteral("Select A.*, B.Text as CustomerText from OrderList A, "
                                         "Customer B where A.IDCustomer=B.IDKey "
                                         "and A.IDKey=?OLD_IDKEY"));
        ds->setGenerator(QStringLiteral("ORDERLISTGEN"), QStringLiteral("IDKEY"),
                         DataSet::GeneratorMode::OnNewRecord);
        return ds;
    }

    // What the server holds now, read in the write transaction.
    QVariant server(const QString& sql)
    {
        // A missing row and a null column both come back as a null QVariant, so the tests check
        // absence with count(*).
        Query q(*db, *write);
        q.setSql(sql);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }

    static ScratchDatabase* scratch;
    std::unique_ptr<Database> db;
    std::unique_ptr<Transaction> read;
    std::unique_ptr<Transaction> write;
    std::unique_ptr<DataSet> customers;
    std::unique_ptr<DataSet> orders;
};

ScratchDatabase* DataSetTest::scratch = nullptr;

// Lists the keys in the data set's present row order, so it shows sorting as well as content. A
// null key would appear as 0.
QList<int> keys(const AbstractDataSet& ds)
{
    QList<int> list;
    const int f = ds.fieldIndex(QStringLiteral("IDKEY"));
    for (int r = 0; r < ds.recordCount(); ++r)
        list.append(ds.value(r, f).toInt());
    return list;
}

TEST_F(DataSetTest, TypedFieldsTrimmedTextAndExactNumbers)
{
    customers = makeCustomers();
    customers->open();
    EXPECT_EQ(customers->recordCount(), 3);
    EXPECT_EQ(customers->fieldByName(QStringLiteral("TEXT"))->type(), FieldType::String);
    EXPECT_EQ(customers->fieldByName(QStringLiteral("TEXT"))->size(), 100);
    EXPECT_EQ(customers->fieldByName(QStringLiteral("CODE"))->type(), FieldType::FixedChar);
    // char(8) pads A1 with six blanks on the server; the data set trims them.
    EXPECT_EQ(customers->value(QStringLiteral("CODE")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(customers->value(1, 1).toString(), QStringLiteral("Бета"));
    EXPECT_FALSE(customers->canModify());

    // Fields keep their settings across reopening; one the new statement lacks is detached.
    Field* text = customers->fieldByName(QStringLiteral("TEXT"));
    // Both pointers are used after the reopening below: TEXT must be the same object with its
    // label, while CODE, absent from the new statement, has index -1, reads as null and refuses a
    // value.
    Field* code = customers->fieldByName(QStringLiteral("CODE"));
    text->setLabel(QStringLiteral("Название клиента"));
    customers->close();
    customers->setSelectSql(QStringLiteral("select IDKEY, TEXT from CUSTOMER order by IDKEY"));
    customers->open();
    EXPECT_EQ(customers->fieldByName(QStringLiteral("TEXT")), text);
    EXPECT_EQ(text->label(), QStringLiteral("Название клиента"));
    EXPECT_EQ(customers->fieldCount(), 2);
    EXPECT_EQ(code->index(), -1);
    EXPECT_TRUE(code->value().isNull());
    EXPECT_THROW(code->setValue(QStringLiteral("x")), Error);
    customers->close();
    customers->setSelectSql(QStringLiteral("select * from CUSTOMER order by IDKEY"));
    customers->open();

    orders = makeOrders();
    orders->setMaster(customers.get());
    orders->open();
    Field* amount = orders->fieldByName(QStringLiteral("AMOUNTADD"));
    EXPECT_EQ(amount->type(), FieldType::Decimal);
    EXPECT_EQ(amount->scale(), 2);
    // Decimal takes the unscaled integer and the scale, so Decimal(1010, 2) is exactly 10.10.
    EXPECT_EQ(amount->value().value<Decimal>(), Decimal(1010, 2));
    EXPECT_EQ(orders->fieldByName(QStringLiteral("IDDATE"))->type(), FieldType::Date);
    EXPECT_EQ(orders->fieldByName(QStringLiteral("IDDATE"))->displayText(),
              QStringLiteral("10.01.2024"));
    EXPECT_EQ(orders->fieldByName(QStringLiteral("DISCRIPTION"))->type(), FieldType::Memo);
    EXPECT_EQ(orders->value(QStringLiteral("CUSTOMERTEXT")).toString(), QStringLiteral("Альфа"));
    EXPECT_EQ(orders->keyFieldName(), QStringLiteral("IDKEY"));
}

TEST_F(DataSetTest, DetailFollowsItsMasterAndConditionsApply)
{
    customers = makeCustomers();
    orders = makeOrders();
    orders->setMaster(customers.get());
    customers->open();
    orders->open();
    // Customer 3 has no orders; going back to row 0 afterwards shows that an empty detail still
    // follows.
    const struct
    {
        int customerRow;
        QList<int> orderKeys;
    } steps[] = {{0, {1, 2}}, {1, {3}}, {2, {}}, {0, {1, 2}}};
    for (const auto& s : steps) {
        customers->setCurrentRow(s.customerRow);
        EXPECT_EQ(keys(*orders), s.orderKeys) << "customer row " << s.customerRow;
    }
    // Across the master's close and open the detail stays open and follows again.
    customers->close();
    EXPECT_TRUE(orders->isOpen());
    EXPECT_TRUE(orders->isEmpty());
    customers->open();
    EXPECT_EQ(keys(*orders), (QList<int>{1, 2}));
    orders->setCondition(QStringLiteral("OrderListFilter"), QStringLiteral("A.IsCalculated=1"));
    // The condition is part of the select text, so it is applied by opening anew. Orders 1 and 2
    // have ISCALCULATED 1 and 0, which leaves order 1.
    orders->close();
    orders->open();
    EXPECT_EQ(keys(*orders), (QList<int>{1}));
    // A local sort is dropped when the data set is opened again.
    orders->setCondition(QStringLiteral("OrderListFilter"), QStringLiteral("A.IDKey>0"));
    orders->close();
    orders->open();
    orders->sortBy({{QStringLiteral("AMOUNTADD"), Qt::AscendingOrder}});
    EXPECT_EQ(keys(*orders), (QList<int>{2, 1}));
    orders->close();
    orders->open();
    EXPECT_EQ(keys(*orders), (QList<int>{1, 2}));
}

TEST_F(DataSetTest, DetailFollowsTheLinkingFieldOfItsMaster)
{
    // The master needs no database: the detail reads ?IDKey from the field of that name, and a
    // change to another field does not concern it.
    MemoryDataSet master;
    master.addDataField(QStringLiteral("IDKEY"), FieldType::Integer);
    master.addDataField(QStringLiteral("NOTE"), FieldType::String, 20);
    master.setInitialRows({{1, QStringLiteral("a")}});
    master.open();
    orders = makeOrders();
    orders->setMaster(&master);
    orders->open();
    EXPECT_EQ(keys(*orders), (QList<int>{1, 2}));
    QList<int> opened;
    orders->setHandler(DataSetEvent::AfterOpen,
                       [&](AbstractDataSet& d) { opened.append(d.recordCount()); });
    master.setValue(QStringLiteral("NOTE"), QStringLiteral("b")); // not a parameter: no reopen
    EXPECT_TRUE(opened.isEmpty());
    // The detail follows the value while the master is still being edited, and cancel() brings
    // both back to 1. setValue() begins the edit by itself.
    master.setValue(QStringLiteral("IDKEY"), 2);
    EXPECT_EQ(keys(*orders), (QList<int>{3}));
    master.cancel();
    EXPECT_EQ(keys(*orders), (QList<int>{1, 2}));
    master.setValue(QStringLiteral("IDKEY"), 2);
    master.post();
    EXPECT_EQ(keys(*orders), (QList<int>{3}));
}

TEST_F(DataSetTest, NewRowTakesItsKeyBeforeOnNewRecordAndRefreshesAfterPost)
{
    customers = makeCustomers();
    orders = makeOrders();
    orders->setMaster(customers.get());
    customers->open();
    orders->open();
    DataSetsContainer container;
    QVariant keyAtNewRecord;
    QVariant defaultAtNewRecord;
    // Runs inside append(). It notes what the row holds already, which proves that key and default
    // are set before the event, and then fills in the customer that the join in the refresh
    // statement needs.
    container.setHandler([&](AbstractDataSet& d, int code) {
        if (code != int(DataSetEvent::OnNewRecord))
            return;
        keyAtNewRecord = d.value(QStringLiteral("IDKEY"));
        defaultAtNewRecord = d.value(QStringLiteral("ISCALCULATED"));
        d.setValue(QStringLiteral("IDCUSTOMER"), customers->value(QStringLiteral("IDKEY")));
        d.setValue(QStringLiteral("IDDATE"), QDate(2024, 5, 1));
    });
    orders->setContainer(&container);
    orders->fieldByName(QStringLiteral("ISCALCULATED"))->setDefaultValue(1);
    orders->append();
    // ORDERLISTGEN starts at 100, so the first key is 101. A generator is not undone by a
    // rollback: the number holds only while no earlier test in the suite draws an order key.
    EXPECT_EQ(keyAtNewRecord.toInt(), 101);
    EXPECT_EQ(defaultAtNewRecord.toInt(), 1);
    orders->setValue(QStringLiteral("IDNO"), QStringLiteral("Новый"));
    // Text with a decimal comma is accepted for a numeric field: 12,34 becomes 12.34, and the
    // trigger doubles it to 24.68.
    orders->setValue(QStringLiteral("AMOUNTADD"), QStringLiteral("12,34"));
    orders->setValue(QStringLiteral("DISCRIPTION"), QStringLiteral("Примечание к заказу"));
    orders->post();
    // The refresh statement brought back what the trigger computed.
    EXPECT_EQ(orders->value(QStringLiteral("AMOUNT")).toString(), QStringLiteral("24.68"));
    EXPECT_EQ(orders->value(QStringLiteral("USERNAME")).toString(), QStringLiteral("SERVER"));
    EXPECT_EQ(orders->value(QStringLiteral("CUSTOMERTEXT")).toString(), QStringLiteral("Альфа"));
    EXPECT_EQ(server(QStringLiteral("select IDNO from ORDERLIST where IDKEY = 101")).toString(),
              QStringLiteral("Новый"));
    EXPECT_EQ(
        server(QStringLiteral("select DISCRIPTION from ORDERLIST where IDKEY = 101")).toString(),
        QStringLiteral("Примечание к заказу"));

    // Before-post mode: no key until the row is written.
    orders->setGenerator(QStringLiteral("ORDERLISTGEN"), QStringLiteral("IDKEY"),
                         DataSet::GeneratorMode::BeforePost);
    orders->setContainer(nullptr);
    orders->append();
    EXPECT_TRUE(orders->value(QStringLiteral("IDKEY")).isNull());
    orders->setValue(QStringLiteral("IDCUSTOMER"), 1);
    orders->post();
    // append() drew nothing from the generator, so the post takes the number right after 101.
    EXPECT_EQ(orders->value(QStringLiteral("IDKEY")).toInt(), 102);
    EXPECT_EQ(keys(*orders), (QList<int>{1, 2, 101, 102}));
    // A generator name becomes part of SQL text, so one that is not a plain identifier is refused
    // as soon as it is set.
    EXPECT_THROW(orders->setGenerator(QStringLiteral("G; drop table X"), QStringLiteral("IDKEY")),
                 Error);
}

TEST_F(DataSetTest, UpdateAndDeleteGoByTheOldKey)
{
    customers = makeCustomers();
    orders = makeOrders();
    orders->setMaster(customers.get());
    customers->open();
    orders->open();
    // A changed key: the update finds the row by the key it had.
    orders->edit();
    // The update has to search with OLD_IDKEY = 1 while it writes 50; searching by the new key
    // would find nothing.
    orders->setValue(QStringLiteral("IDKEY"), 50);
    orders->setValue(QStringLiteral("AMOUNTADD"), QVariant::fromValue(Decimal(333, 2)));
    orders->post();
    EXPECT_EQ(server(QStringLiteral("select count(*) from ORDERLIST where IDKEY = 1")).toInt(), 0);
    EXPECT_EQ(server(QStringLiteral("select AMOUNTADD from ORDERLIST where IDKEY = 50")).toString(),
              QStringLiteral("3.33"));
    EXPECT_EQ(orders->value(QStringLiteral("AMOUNT")).toString(), QStringLiteral("6.66"));
    orders->next();
    orders->remove();
    EXPECT_EQ(server(QStringLiteral("select count(*) from ORDERLIST where IDKEY = 2")).toInt(), 0);
    EXPECT_EQ(keys(*orders), (QList<int>{50}));

    // A row that another user deleted meanwhile is reported, not silently "saved".
    Query gone(*db, *write);
    // Deleting in the same write transaction is enough to make the update match no row. post() has
    // to take zero affected rows for an error and leave the data set in Edit, so that the typed
    // values survive.
    gone.setSql(QStringLiteral("delete from ORDERLIST where IDKEY = 50"));
    gone.exec();
    orders->edit();
    orders->setValue(QStringLiteral("IDNO"), QStringLiteral("X"));
    EXPECT_THROW(orders->post(), Error);
    EXPECT_EQ(orders->state(), DataSetState::Edit);
}

TEST_F(DataSetTest, ARefusedPostKeepsTheValuesAndTheTransaction)
{
    customers = makeCustomers();
    orders = makeOrders();
    orders->setMaster(customers.get());
    customers->open();
    orders->open();
    orders->edit();
    orders->setValue(QStringLiteral("IDNO"), QStringLiteral("CLOSED"));
    orders->setValue(QStringLiteral("AMOUNTADD"), QStringLiteral("77.70"));
    try {
        orders->post();
        FAIL() << "the trigger's exception did not arrive";
    } catch (const Error& e) {
        // This is the server's code for an exception raised in a trigger. The text is searched
        // with contains(), because the server may add more around it, and its Cyrillic letters
        // must arrive intact.
        EXPECT_EQ(e.errorCode(), 335544517L);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Ошибка! Заказ закрыт для изменений")))
            << e.what();
    }
    EXPECT_EQ(orders->state(), DataSetState::Edit);
    EXPECT_EQ(orders->value(QStringLiteral("IDNO")).toString(), QStringLiteral("CLOSED"));
    EXPECT_EQ(orders->value(QStringLiteral("AMOUNTADD")).toString(), QStringLiteral("77.70"));
    // Only the refused statement is undone; earlier work in the transaction would still be there
    // to commit.
    EXPECT_TRUE(write->isActive());

    // A post-error handler that takes over reports once and stops silently.
    int reported = 0;
    // With this answer post() throws Abort in place of the server's Error, after calling the
    // handler exactly once.
    orders->setPostErrorHandler([&](AbstractDataSet&, const Error&) {
        ++reported;
        return PostErrorAction::Abort;
    });
    EXPECT_THROW(orders->post(), Abort);
    EXPECT_EQ(reported, 1);
    orders->setValue(QStringLiteral("IDNO"), QStringLiteral("N1-fixed"));
    orders->post();
    EXPECT_EQ(server(QStringLiteral("select IDNO from ORDERLIST where IDKEY = 1")).toString(),
              QStringLiteral("N1-fixed"));

    // A refused delete leaves the row in place.
    customers->setDeleteSql(QStringLiteral("delete from CUSTOMER where IDKEY=?OLD_IDKEY"));
    EXPECT_THROW(customers->remove(), Error); // orders refer to it
    EXPECT_EQ(customers->recordCount(), 3);
    EXPECT_EQ(customers->value(QStringLiteral("IDKEY")).toInt(), 1);
}

TEST_F(DataSetTest, CachedUpdatesWriteOnlyWhenApplied)
{
    customers = makeCustomers();
    customers->setInsertSql(
        QStringLiteral("insert into CUSTOMER (IDKEY, TEXT, CODE) values (?IDKEY, ?TEXT, ?CODE)"));
    customers->setUpdateSql(
        QStringLiteral("update CUSTOMER set TEXT=?TEXT, CODE=?CODE where IDKEY=?OLD_IDKEY"));
    customers->setDeleteSql(QStringLiteral("delete from CUSTOMER where IDKEY=?OLD_IDKEY"));
    customers->setGenerator(QStringLiteral("CUSTOMERGEN"), QStringLiteral("IDKEY"),
                            DataSet::GeneratorMode::OnNewRecord);
    customers->setCachedUpdates(true);
    customers->open();
    customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Альфа-2"));
    customers->post();
    // The last row is customer 3, which no order refers to; deleting customer 1 or 2 would be
    // refused by the foreign key when applied.
    customers->last();
    customers->remove();
    customers->append();
    customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Дельта"));
    customers->post();
    // server() reads in the very transaction the updates would use, so unchanged values here mean
    // that nothing was sent, not merely that nothing was committed.
    EXPECT_EQ(server(QStringLiteral("select TEXT from CUSTOMER where IDKEY = 1")).toString(),
              QStringLiteral("Альфа"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from CUSTOMER")).toInt(), 3);

    // Undoes an edit, a delete and an insert together: the old text returns, row 3 reappears and
    // the appended row is gone.
    customers->cancelUpdates();
    EXPECT_EQ(keys(*customers), (QList<int>{1, 2, 3}));
    EXPECT_EQ(customers->value(0, customers->fieldIndex(QStringLiteral("TEXT"))).toString(),
              QStringLiteral("Альфа"));

    customers->first();
    customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Альфа-3"));
    customers->post();
    customers->last();
    customers->remove();
    customers->append();
    customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Эпсилон"));
    customers->post();
    // Read from the row rather than written as a number, because the cancelled append had already
    // used up a generator value.
    const int newKey = customers->value(QStringLiteral("IDKEY")).toInt();
    // Sends the three changes in the write transaction but does not commit; the rollback in
    // TearDown() takes them back.
    customers->applyUpdates();
    EXPECT_FALSE(customers->hasPendingUpdates());
    EXPECT_EQ(server(QStringLiteral("select TEXT from CUSTOMER where IDKEY = 1")).toString(),
              QStringLiteral("Альфа-3"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from CUSTOMER where IDKEY = 3")).toInt(), 0);
    EXPECT_EQ(
        server(QStringLiteral("select TEXT from CUSTOMER where IDKEY = %1").arg(newKey)).toString(),
        QStringLiteral("Эпсилон"));
}

TEST_F(DataSetTest, AutoCommitEndsTheWriteTransactionAfterEachChange)
{
    customers = makeCustomers();
    customers->setUpdateSql(
        QStringLiteral("update CUSTOMER set TEXT=?TEXT where IDKEY=?OLD_IDKEY"));
    customers->setAutoCommit(true);
    customers->open();
    customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Альфа-авто"));
    customers->post();
    EXPECT_FALSE(write->isActive());
    // Seen from another connection, so it is committed.
    auto other = scratch->connect();
    Transaction tr(*other);
    Query q(*other, tr);
    q.setSql(QStringLiteral("select TEXT from CUSTOMER where IDKEY = 1"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Альфа-авто"));
    tr.rollback();
    // The change was committed, so TearDown() cannot undo it; the old text is written back, again
    // with auto-commit.
    customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Альфа"));
    customers->post();
}

TEST_F(DataSetTest, RefreshKeepsTheCurrentRowAndSeesOtherWork)
{
    customers = makeCustomers();
    customers->open();
    customers->locate(QStringLiteral("IDKEY"), 2);
    Query add(*db, *write);
    // Key 0 sorts first and shifts customer 2 from row 1 to row 2, so the check below tells a
    // position kept by key from one kept by row number.
    add.setSql(QStringLiteral("insert into CUSTOMER (IDKEY, TEXT) values (0, 'Первый')"));
    add.exec();
    write->commit();
    customers->refresh();
    EXPECT_EQ(keys(*customers), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(customers->value(QStringLiteral("IDKEY")).toInt(), 2);
    add.setSql(QStringLiteral("delete from CUSTOMER where IDKEY = 0"));
    add.exec();
    write->commit();
}

// Statements of this connection whose text starts so, as the server's monitoring tables see
// them right now (a fresh transaction takes a fresh snapshot of them).
int preparedOnServer(Database& db, const QString& start)
{
    // The counting query begins with `select count` and so does not count itself under the prefix
    // used below. The -1 for no row cannot be mistaken for zero statements.
    Transaction tr(db, kRead);
    Query q(db, tr);
    q.setSql(QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = "
                            "current_connection and MON$SQL_TEXT starting with ?T"));
    q.setParam(QStringLiteral("T"), start);
    q.exec();
    return q.next() ? q.value(0).toInt() : -1;
}

TEST_F(DataSetTest, RowStatementsArePreparedOncePerTransaction)
{
    customers = makeCustomers();
    customers->setUpdateSql(
        QStringLiteral("update CUSTOMER set TEXT=?TEXT where IDKEY=?OLD_IDKEY"));
    customers->open();
    // The prefix stops before the first parameter, so it matches however the parameters are
    // written in the text sent. It must agree with setUpdateSql() letter for letter, case
    // included.
    const QString update = QStringLiteral("update CUSTOMER set");
    EXPECT_EQ(preparedOnServer(*db, update), 0);
    for (int r = 0; r < customers->recordCount(); ++r) {
        customers->setCurrentRow(r);
        customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Имя %1").arg(r));
        customers->post();
    }
    // One statement served all three rows, and it outlives a commit of its transaction.
    EXPECT_EQ(preparedOnServer(*db, update), 1);
    // This makes the names Имя 0 to Имя 2 permanent, which is why the test has to restore them at
    // the end.
    write->commit();
    customers->first();
    customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Альфа"));
    customers->post();
    EXPECT_EQ(preparedOnServer(*db, update), 1);
    EXPECT_EQ(server(QStringLiteral("select list(TEXT, '|') from (select TEXT from CUSTOMER "
                                    "order by IDKEY)"))
                  .toString(),
              QStringLiteral("Альфа|Имя 1|Имя 2"));

    // Another update transaction prepares anew; the old one's statement is released with it.
    Transaction other(*db, kWrite);
    customers->setUpdateTransaction(&other);
    EXPECT_EQ(preparedOnServer(*db, update), 0);
    // Row 0 was changed after the last commit and is still held by `write`; with nowait an update
    // of it here would fail at once, so another row is taken.
    customers->setCurrentRow(1);
    customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Бета"));
    customers->post();
    EXPECT_EQ(preparedOnServer(*db, update), 1);
    other.rollback();
    customers->setUpdateTransaction(write.get());
    {
        // Destroyed while the data set still points to it: its end has to release the statement on
        // the server, and a living transaction is set before anything is posted again.
        Transaction gone(*db, kWrite);
        customers->setUpdateTransaction(&gone);
        customers->setCurrentRow(2);
        customers->setValue(QStringLiteral("TEXT"), QStringLiteral("Гамма"));
        customers->post();
        EXPECT_EQ(preparedOnServer(*db, update), 1);
    }
    EXPECT_EQ(preparedOnServer(*db, update), 0);
    customers->setUpdateTransaction(write.get());
    Query restore(*db, *write);
    restore.setSql(QStringLiteral("update CUSTOMER set TEXT = decode(IDKEY, 1, 'Альфа', 2, "
                                  "'Бета', 'Гамма')"));
    restore.exec();
    write->commit();
}

TEST_F(DataSetTest, BlobsAreReadWhenAskedForAndNeverFromAnEndedTransaction)
{
    Query fill(*db, *write);
    fill.setSql(QStringLiteral("update ORDERLIST set DISCRIPTION = 'Описание ' || IDKEY"));
    fill.exec();
    write->commit();
    auto plain = std::make_unique<DataSet>();
    plain->setDatabase(db.get());
    plain->setTransaction(read.get());
    plain->setSelectSql(QStringLiteral("select IDKEY, DISCRIPTION from ORDERLIST order by IDKEY"));
    auto computed = std::make_unique<DataSet>();
    computed->setName(QStringLiteral("Computed"));
    computed->setDatabase(db.get());
    computed->setTransaction(read.get());
    // Appending '' makes the column an expression. It has the same field name but no table column
    // behind it, so the value cannot be fetched again by key.
    computed->setSelectSql(QStringLiteral(
        "select IDKEY, DISCRIPTION || '' as DISCRIPTION from ORDERLIST order by IDKEY"));
    plain->open();
    computed->open();
    const int text = plain->fieldIndex(QStringLiteral("DISCRIPTION"));
    // Reads row 0 in both data sets while the transaction is alive; the other rows stay unread
    // until it has ended.
    EXPECT_EQ(plain->value(0, text).toString(), QStringLiteral("Описание 1"));
    EXPECT_EQ(computed->value(0, text).toString(), QStringLiteral("Описание 1"));

    // Another user changes a description; then the reading transaction ends.
    Query change(*db, *write);
    change.setSql(QStringLiteral("update ORDERLIST set DISCRIPTION = 'Новое' where IDKEY = 2"));
    change.exec();
    write->commit();
    // Rows whose blobs were not read hold only references to them, and those must not be used once
    // this transaction has ended.
    read->commit();
    // What was read stays; what was not is read again by its key, or refused with a message.
    EXPECT_EQ(plain->value(0, text).toString(), QStringLiteral("Описание 1"));
    // Read again by key, so it shows the text committed since, not the one from the time of
    // opening.
    EXPECT_EQ(plain->value(1, text).toString(), QStringLiteral("Новое"));
    plain->setCurrentRow(2);
    EXPECT_EQ(plain->fieldByName(QStringLiteral("DISCRIPTION"))->asString(),
              QStringLiteral("Описание 3"));
    try {
        // This row was not read in time and cannot be found by key, so the right answer is an
        // error that names the field.
        computed->value(1, text);
        ADD_FAILURE() << "a blob of an ended transaction was read";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Значение поля DISCRIPTION больше недоступно: "
                                              "транзакция, в которой оно было прочитано, "
                                              "завершена. Обновите данные."));
    }
    computed->refresh();
    EXPECT_EQ(computed->value(1, text).toString(), QStringLiteral("Новое"));
    fill.setSql(QStringLiteral("update ORDERLIST set DISCRIPTION = null"));
    fill.exec();
    write->commit();
}

TEST_F(DataSetTest, OpeningReportsProgressAndCanBeCancelled)
{
    DataSet numbers;
    numbers.setDatabase(db.get());
    numbers.setTransaction(read.get());
    // Makes 1000 rows without a table. The number stays below the server's recursion limit of
    // 1024.
    numbers.setSelectSql(QStringLiteral(
        "with recursive N as (select 1 as I from RDB$DATABASE union all select I + 1 from N "
        "where I < 1000) select I from N"));
    QList<int> reports;
    numbers.setOpenProgress([&reports](int rows) {
        reports.append(rows);
        return true;
    });
    numbers.open();
    EXPECT_EQ(numbers.recordCount(), 1000);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.first(), 256);
    numbers.close();
    // Returning false stops the opening at the first report. The rows fetched up to then must be
    // discarded and the data set left closed.
    numbers.setOpenProgress([](int) { return false; });
    EXPECT_THROW(numbers.open(), Abort);
    EXPECT_FALSE(numbers.isOpen());
    EXPECT_EQ(numbers.recordCount(), 0);
}

TEST_F(DataSetTest, ValuesRoundTripExactlyAtTheirLimits)
{
    scratch->run(QStringLiteral(
        "recreate table LIMITS (IDKEY integer not null primary key, N152 numeric(15,2), "
        "N184 numeric(18,4), D date, TS timestamp, T time, S varchar(20), C char(6), "
        "F double precision, BI bigint, SI smallint, B boolean, M blob sub_type 1, "
        "BL blob sub_type 0);\n"));
    // numeric(15,2) is stored as a 64-bit integer, so it takes more than 15 digits: here
    // 92233720368547758.07. The smallest one with scale 4 is -922337203685477.5808.
    const QVariant big = QVariant::fromValue(Decimal(std::numeric_limits<qint64>::max(), 2));
    const QVariant small = QVariant::fromValue(Decimal(std::numeric_limits<qint64>::min(), 4));
    // The rows hold values at one end of the ranges, at the other end with empty texts, and nulls
    // throughout. The bytes \0\xff\x01 are given with their length 3, as the zero byte would
    // otherwise end them.
    const struct
    {
        QVariantList values; // N152, N184, D, TS, T, S, C, F, BI, SI, B, M, BL
    } rows[] = {
        {{QVariant::fromValue(Decimal(999999999999999LL, 2)),
          QVariant::fromValue(Decimal(999999999999999999LL, 4)), QDate(1, 1, 1),
          QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), QTime(0, 0),
          QStringLiteral("Ёё Її Єє Ґґ №"), QStringLiteral("Щ"), 1e308,
          std::numeric_limits<qlonglong>::max(), -32768, true, QStringLiteral("Текст\r\nблоба"),
          QByteArray("\0\xff\x01", 3)}},
        {{big, small, QDate(9999, 12, 31), QDateTime(QDate(1, 1, 1), QTime(0, 0)),
          QTime(23, 59, 59, 999), QString(), QString(), -0.1, std::numeric_limits<qlonglong>::min(),
          32767, false, QString(), QByteArray()}},
        {{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
          QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}},
    };
    const QStringList names = QStringLiteral("N152 N184 D TS T S C F BI SI B M BL").split(u' ');
    // The texts keep to characters WIN1251 has, so that both connections can carry the same rows.
    for (const QString& charset : {QStringLiteral("WIN1251"), QStringLiteral("UTF8")}) {
        auto conn = scratch->connect(charset);
        Transaction tr(*conn, kWrite);
        DataSet ds;
        ds.setDatabase(conn.get());
        ds.setTransaction(&tr);
        ds.setSelectSql(QStringLiteral("select * from LIMITS order by IDKEY"));
        ds.setInsertSql(QStringLiteral("insert into LIMITS values (?IDKEY, ?N152, ?N184, ?D, ?TS, "
                                       "?T, ?S, ?C, ?F, ?BI, ?SI, ?B, ?M, ?BL)"));
        ds.open();
        for (int r = 0; r < 3; ++r) {
            ds.append();
            ds.setValue(QStringLiteral("IDKEY"), r + 1);
            for (int i = 0; i < names.size(); ++i)
                ds.setValue(names[i], rows[r].values[i]);
            ds.post();
        }
        // Read back in the same transaction, so that each character set writes its own rows.
        ds.close();
        ds.open();
        ASSERT_EQ(ds.recordCount(), 3) << charset.toStdString();
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < names.size(); ++i) {
                const QVariant got = ds.value(r, ds.fieldIndex(names[i]));
                const QVariant& want = rows[r].values[i];
                // Null is compared on its own first, since a null and an empty text would both
                // turn into the same string.
                EXPECT_EQ(got.isNull(), want.isNull())
                    << charset.toStdString() << " row " << r << " " << names[i].toStdString();
                if (!want.isNull())
                    EXPECT_EQ(got.toString(), want.toString())
                        << charset.toStdString() << " row " << r << " " << names[i].toStdString();
            }
        }
        // Empties the table for the next character set, which inserts keys 1 to 3 again and would
        // otherwise hit the primary key.
        tr.rollback();
    }
}

} // namespace
} // namespace vorta::db
