/*
 * Runs the journal window against a test database and compares the rows it shows with rows written
 * by SQL. The suite shares one database; before each test the journal table is emptied and
 * refilled with known events, and Open then builds the data modules, the connection and the form.
 * Tests pick tree nodes and periods the way a user would and read the result back from the form's
 * data set. Helpers that write or count use connections of their own, so what they see is
 * committed data. The index test stands outside the fixture with a database of its own.
 */
#include "client/admin/UJornalForm.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "platform/widgets/PeriodPicker.h"
#include "tests/platform/grid/GridTestMain.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::TestDatabase;

namespace {

// The journal window over a fresh database whose journal holds events of two users, IVANOV
// and PETROVA, in every document kind, logged in as the user the test chooses.
class JornalTest : public ::testing::Test
{
protected:
    // The database outlives the single tests, so whatever a test commits outside the journal
    // table, such as grants and stock rows, remains for the tests after it.
    static void SetUpTestSuite()
    {
        vorta::test::widgetApp();
        database = new TestDatabase(TestDatabase::Content::Schema);
        // A user allowed to read the journal but not to empty it.
        Exec({u"GRANT SELECT ON DEALERSHIP_LOG TO CLERK"_s, u"GRANT SELECT ON OPTIONS TO CLERK"_s});
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    void SetUp() override
    {
        // Clears the events left by an earlier test; counts and exact row lists below depend on
        // it.
        Exec({u"DELETE FROM DEALERSHIP_LOG"_s});
        QStringList events;
        // One event at ten o'clock for each user and kind, described by both, as in "IVANOV
        // Приход". With the three edge events that follow, IVANOV has four receipts and every
        // other pair has one event.
        for (const QString& user : {u"IVANOV"_s, u"PETROVA"_s}) {
            for (const QString& kind : TJornalForm::DocumentKinds())
                events << Event(user, kind, u"2026-03-01 10:00:00"_s, user + u' ' + kind);
        }
        // The edges of a day: both midnights and the last instant of 1 March.
        events << Event(u"IVANOV"_s, u"Приход"_s, u"2026-03-01 00:00:00"_s, u"полночь 1"_s)
               << Event(u"IVANOV"_s, u"Приход"_s, u"2026-03-01 23:59:59.9990"_s, u"конец 1"_s)
               << Event(u"IVANOV"_s, u"Приход"_s, u"2026-03-02 00:00:00"_s, u"полночь 2"_s);
        Exec(events);
    }
    void TearDown() override
    {
        // The form goes first because it was given pointers to both data modules.
        form.reset();
        appDM.reset();
        systemDM.reset();
    }

    static QString Event(const QString& user, const QString& kind, const QString& at,
                         const QString& text)
    {
        // The values go into the SQL text as they are, so they must not contain an apostrophe. One
        // arg call with four values fills all places in one pass, so a percent sign in a value is
        // not taken for a place.
        return u"INSERT INTO DEALERSHIP_LOG (IDDATELOG, IDUSERNAME, IDUPDATENAME, IDTABLE, "
               "DISCRIPTION) VALUES ('%1', '%2', 'Правка', '%3', '%4')"_s.arg(at, user, kind, text);
    }

    // Runs the statements in one transaction and commits after the last, so that other
    // connections, the form's among them, can read the rows.
    static void Exec(const QStringList& statements)
    {
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"write"_s});
        vorta::db::Query q(*db, tr);
        for (const QString& s : statements) {
            q.setSql(s);
            q.exec();
        }
        tr.commit();
    }

    // Reads over a fresh connection, so it tells what is in the table and not what the window
    // still shows.
    static int Count()
    {
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"read"_s});
        vorta::db::Query q(*db, tr);
        q.setSql(u"SELECT COUNT(*) FROM DEALERSHIP_LOG"_s);
        q.exec();
        q.next();
        return q.value(0).toInt();
    }

    void Open(const QString& user = u"SYSDBA"_s)
    {
        systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
        appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
        appDM->FIBAppDB->setDatabaseName(database->connectionString());
        QStringList params = database->params();
        // Swaps just the user name: for CLERK, "user_name=SYSDBA" becomes "user_name=CLERK". The
        // other parameters stay as the test database gives them.
        params.replaceInStrings(u"user_name=SYSDBA"_s, u"user_name="_s + user);
        appDM->FIBAppDB->setParams(params);
        appDM->FIBAppDB->open();
        // Built after the connection is open. The context holds the two data modules and null for
        // its other two pointers.
        form = std::make_unique<TJornalForm>(
            nullptr, TModuleContext{appDM.get(), systemDM.get(), nullptr, nullptr});
    }

    // Selects a user's node, or a kind under it; the tree reads the children on expanding.
    void Select(const QString& user, const QString& kind = {})
    {
        QStandardItemModel* model = form->JornalTree->treeModel();
        // A name that is not found gives an empty list, and value(0) then an invalid index, which
        // the assertion reports.
        const QModelIndex userNode =
            model->match(model->index(0, 0), Qt::DisplayRole, user, 1, Qt::MatchExactly).value(0);
        // A failed assertion in a helper ends the helper alone; the calling test goes on with the
        // node that was current before.
        ASSERT_TRUE(userNode.isValid()) << user.toStdString();
        form->JornalTree->setCurrentIndex(userNode);
        if (kind.isEmpty())
            return;
        form->JornalTree->expand(userNode);
        // The children are looked up after the expansion, since before it there may be nothing to
        // match.
        const QModelIndex kindNode =
            model->match(model->index(0, 0, userNode), Qt::DisplayRole, kind, 1, Qt::MatchExactly)
                .value(0);
        ASSERT_TRUE(kindNode.isValid()) << kind.toStdString();
        form->JornalTree->setCurrentIndex(kindNode);
    }

    // Returns the descriptions in the order of the rows, which the sort test relies on. A closed
    // data set and an open one without rows both give an empty list, so tests that care check
    // isOpen as well.
    QStringList Shown() const
    {
        QStringList texts;
        vorta::db::DataSet* j = form->Jornal;
        if (!j->isOpen())
            return texts;
        for (int row = 0; row < j->recordCount(); ++row)
            texts << j->value(row, j->fieldIndex(u"DISCRIPTION"_s)).toString();
        return texts;
    }

    static TestDatabase* database;
    // Declared before the data modules that use its path, so it is destroyed after them.
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<TJornalForm> form;
};

TestDatabase* JornalTest::database = nullptr;

TEST_F(JornalTest, TreeListsJournalUsersAndFiveKindsAndPeriodStartsToday)
{
    Open();
    EXPECT_EQ(form->PeriodBox->start(), QDate::currentDate());
    EXPECT_EQ(form->PeriodBox->end(), QDate::currentDate());
    // Names are trimmed so that trailing blanks do not matter, and looked up with contains, since
    // the list may hold other users too.
    QStringList users;
    for (int row = 0; row < form->UserList->recordCount(); ++row)
        users << form->UserList->value(row, 1).toString().trimmed();
    // The embedded engine lists no server users: the journal's own names stand in.
    EXPECT_TRUE(users.contains(u"IVANOV"_s));
    EXPECT_TRUE(users.contains(u"PETROVA"_s));
    QStringList kinds;
    for (int row = 0; row < form->ModuleList->recordCount(); ++row)
        kinds << form->ModuleList->value(row, 1).toString();
    // The comparison covers the order of the kinds as well as their names.
    EXPECT_EQ(kinds, (QStringList{u"Приход"_s, u"Списание"_s, u"Перемещение"_s, u"Продажа"_s,
                                  u"Оплата"_s}));
}

TEST_F(JornalTest, KindShowsThatUsersEventsOfThatKindAndUserNodeEmptiesGrid)
{
    Open();
    // Limits the view to 1 March, which leaves out the midnight event of 2 March.
    form->PeriodBox->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    for (const QString& user : {u"IVANOV"_s, u"PETROVA"_s}) {
        for (const QString& kind : TJornalForm::DocumentKinds()) {
            Select(user, kind);
            QStringList shown = Shown();
            // On 1 March this pair has three events: midnight, ten o'clock and the last instant.
            // The filter keeps the ten o'clock one, so the same one-row check fits every pair.
            if (user == u"IVANOV"_s && kind == u"Приход"_s)
                shown.removeIf([](const QString& t) { return t != u"IVANOV Приход"_s; });
            EXPECT_EQ(shown, QStringList{user + u' ' + kind}) << user.toStdString();
        }
        // Going back from a kind to its user must close the data set, not just empty it, and put
        // the user's name in the box.
        Select(user);
        EXPECT_FALSE(form->Jornal->isOpen());
        EXPECT_EQ(form->ElementEdit->text(), user);
    }
}

TEST_F(JornalTest, MidnightEventsFallOnTheirOwnDay)
{
    Open();
    struct Case
    {
        QDate start, end;
        QStringList shown;
    };
    // Both ends of a period belong to it. 1 March takes its own midnight and 23:59:59.999 but not
    // the next midnight; 2 March takes that one alone; 28 February has nothing; the two days
    // together give all four, in order of time.
    const QList<Case> cases{
        {{2026, 3, 1}, {2026, 3, 1}, {u"полночь 1"_s, u"IVANOV Приход"_s, u"конец 1"_s}},
        {{2026, 3, 2}, {2026, 3, 2}, {u"полночь 2"_s}},
        {{2026, 2, 28}, {2026, 2, 28}, {}},
        {{2026, 3, 1},
         {2026, 3, 2},
         {u"полночь 1"_s, u"IVANOV Приход"_s, u"конец 1"_s, u"полночь 2"_s}}};
    // The node is chosen once, so in the loop the change of period alone has to make the form read
    // again.
    Select(u"IVANOV"_s, u"Приход"_s);
    for (const Case& c : cases) {
        form->PeriodBox->setPeriod(c.start, c.end);
        EXPECT_EQ(Shown(), c.shown) << c.start.toString().toStdString();
    }
    // The description box follows the current row.
    form->PeriodBox->setPeriod(QDate(2026, 3, 2), QDate(2026, 3, 2));
    // 2 March has a single event, so that one must be the current row.
    EXPECT_EQ(form->DiscriptionMemo->toPlainText(), u"полночь 2"_s);
}

TEST_F(JornalTest, SortMarksHoldWhenTheJournalIsReadAgain)
{
    Open();
    form->PeriodBox->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    Select(u"IVANOV"_s, u"Приход"_s);
    const int date = form->GridJornal->columnByField(u"IDDATELOG"_s);
    // Two clicks on the date title lead to the Up mark, which goes with the latest event first.
    form->GridJornal->titleClick(date);
    form->GridJornal->titleClick(date);
    ASSERT_EQ(form->GridJornal->sortMarker(date), vorta::grid::SortMarker::Up);
    const QStringList latestFirst{u"конец 1"_s, u"IVANOV Приход"_s, u"полночь 1"_s};
    EXPECT_EQ(Shown(), latestFirst);
    // 28 February adds no events, so the same three rows are read again and any difference would
    // be one of order.
    form->PeriodBox->setPeriod(QDate(2026, 2, 28), QDate(2026, 3, 1));
    EXPECT_EQ(Shown(), latestFirst);
    // Select passes through the user's node, which closes the data set, so the order must survive
    // closing and reopening too.
    Select(u"IVANOV"_s, u"Списание"_s);
    Select(u"IVANOV"_s, u"Приход"_s);
    EXPECT_EQ(Shown(), latestFirst);
}

TEST_F(JornalTest, DeleteAllAsksAndEmptiesTheWholeJournal)
{
    Open();
    form->PeriodBox->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    // One payment is on show, while the table also holds events of other kinds and of the other
    // user.
    Select(u"PETROVA"_s, u"Оплата"_s);
    const int before = Count();
    {
        // Each answer has its own script in its own block, so the texts checked belong to that one
        // question.
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::No);
        form->DeleteAll->trigger();
        EXPECT_EQ(script.texts(), QStringList{u"Очистить журнал?"_s});
    }
    // After No, both the table and the row on show must be as before.
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(Shown().size(), 1);
    {
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::Yes);
        form->DeleteAll->trigger();
        EXPECT_EQ(script.texts(), QStringList{u"Очистить журнал?"_s});
    }
    // After Yes the whole table is empty, not merely the user, kind and period chosen in the
    // window.
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(JornalTest, WithoutTheDeleteRightTheServerSaysSoAndTheJournalStays)
{
    // CLERK was granted SELECT on the journal in the suite's setup and no right to delete from it.
    Open(u"CLERK"_s);
    const int before = Count();
    vorta::ui::Script script;
    // Yes answers the question, and Ok closes the error message expected after it.
    script.answer(vorta::ui::Button::Yes).answer(vorta::ui::Button::Ok);
    form->DeleteAll->trigger();
    // Stops the test if there are not two texts, since the second is read next.
    ASSERT_EQ(script.texts().size(), 2) << script.texts().join(u"|"_s).toStdString();
    EXPECT_TRUE(script.texts().at(1).startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(script.texts().at(1).contains(u"DEALERSHIP_LOG"_s, Qt::CaseInsensitive));
    EXPECT_EQ(Count(), before);
    // The refused delete must not leave the write transaction open.
    EXPECT_FALSE(appDM->TrWrite->isActive());
}

// Events written by the database's own triggers: two users each add, change and delete lines
// of real documents of the four warehouse kinds and a payment; each user's node shows exactly
// that user's events of each kind today.
TEST_F(JornalTest, RealDocumentChangesOfTwoUsersShowUnderTheirOwnNodes)
{
    // The tables the two users change themselves, headers and lines of the four warehouse
    // documents and the payments. They get all rights on these and just SELECT on the reference
    // tables.
    const QStringList documents{u"INVOICE01"_s,    u"DEALERSHIP01"_s, u"INVOICE02"_s,
                                u"DEALERSHIP02"_s, u"INVOICE03"_s,    u"DEALERSHIP03"_s,
                                u"INVOICE04"_s,    u"DEALERSHIP04"_s, u"ORDERMONEY"_s};
    const QStringList references{u"DEPOT"_s,     u"COMMODITYDETAILS"_s, u"CUSTOMER"_s,
                                 u"OPTIONS"_s,   u"REMAINDER"_s,        u"EXCHANGE"_s,
                                 u"ORDERLIST"_s, u"ORDERCONTENT"_s};
    QStringList setup;
    for (const QString& user : {u"IVANOV"_s, u"PETROVA"_s}) {
        for (const QString& table : documents)
            setup << u"GRANT ALL ON %1 TO %2"_s.arg(table, user);
        for (const QString& table : references)
            setup << u"GRANT SELECT ON %1 TO %2"_s.arg(table, user);
    }
    // Key 701 is used in every table, and 702 is the second depot that the movement goes to. The
    // commodity levels are inserted from the top down, as each row names the one above it.
    setup
        << u"INSERT INTO DEPOT (IDKEY, TEXT) VALUES (701, 'Склад журнала')"_s
        << u"INSERT INTO DEPOT (IDKEY, TEXT) VALUES (702, 'Магазин журнала')"_s
        << u"INSERT INTO CUSTOMER (IDKEY, TEXT, AMOUNTLIMIT) VALUES (701, 'Клиент журнала', 0)"_s
        << u"INSERT INTO COMMODITYL0 (IDKEY, TEXT) VALUES (701, 'Раздел')"_s
        << u"INSERT INTO COMMODITYL1 (IDKEY, IDCOMMODITYL0, TEXT) VALUES (701, 701, 'Группа')"_s
        << u"INSERT INTO COMMODITYL2 (IDKEY, IDCOMMODITYL1, TEXT) VALUES (701, 701, 'Подгруппа')"_s
        << u"INSERT INTO COMMODITY (IDKEY, IDCOMMODITYL2, TEXT) VALUES (701, 701, 'Товар')"_s
        << u"INSERT INTO COMMODITYDETAILS (IDKEY, IDCOMMODITY, CODEOWNER, TEXT, IDCURRENCY, "
           "FACTOR) VALUES (701, 701, 'Ж-1', 'Кабель журнала', 'USD', 0)"_s;
    // Committed before the users connect, so their connections find both the rights and the rows.
    Exec(setup);

    // Runs each statement in its own committed transaction as the user; the last one's first
    // value (a RETURNING key).
    auto as = [](const QString& user, const QStringList& statements) {
        // Connects as the user, because the test expects the journal to record that name with each
        // event.
        auto db = database->connect({u"user_name="_s + user, u"lc_ctype=WIN1251"_s});
        QVariant value;
        for (const QString& sql : statements) {
            vorta::db::Transaction tr(*db, {u"write"_s});
            vorta::db::Query q(*db, tr);
            q.setSql(sql);
            q.exec();
            // A statement without result columns is not fetched and leaves a null value, which
            // toInt returns as 0.
            value = q.fieldCount() > 0 && q.next() ? q.value(0) : QVariant();
            // Closes the result before its transaction is committed.
            q.close();
            tr.commit();
        }
        return value.toInt();
    };
    // Adds a line, changes its quantity and, but for the receipt that the others draw on,
    // deletes it.
    auto lifeOfALine = [&](const QString& user, const QString& header, const QString& line,
                           const QString& lineTable, bool remove) {
        // The header's new key fills the place for the document in the line's SQL, and the line's
        // own key is then used to change and delete it.
        const int doc = as(user, {header});
        const int key = as(user, {line.arg(doc)});
        QStringList changes{
            u"UPDATE %1 SET QUANTITY = QUANTITY + 1 WHERE IDKEY = %2"_s.arg(lineTable).arg(key)};
        // The receipt brings in 20 pieces, raised to 21, and stays. The other documents each take
        // 2, raised to 3, and give them back when their line is deleted.
        if (remove)
            changes << u"DELETE FROM %1 WHERE IDKEY = %2"_s.arg(lineTable).arg(key);
        as(user, changes);
    };
    for (const QString& user : {u"IVANOV"_s, u"PETROVA"_s}) {
        // A database error is turned into a test failure that names the user it happened for.
        try {
            lifeOfALine(user,
                        u"INSERT INTO INVOICE01 (IDDATE, IDNO, IDCURRENCY, IDDEPOT) VALUES "
                        "(CURRENT_DATE, 'П', 'USD', 701) RETURNING IDKEY"_s,
                        u"INSERT INTO DEALERSHIP01 (IDINVOICE01, IDCOMMODITYDETAILS, IDCOLOR, "
                        "PRICEORIGINAL, PRICEOWNER, QUANTITY) VALUES (%1, 701, 0, 10, 10, 20) "
                        "RETURNING IDKEY"_s,
                        u"DEALERSHIP01"_s, false);
            // From here on the lines are deleted again, so each of these kinds has an insertion, a
            // change and a deletion to show.
            lifeOfALine(user,
                        u"INSERT INTO INVOICE02 (IDDATE, IDNO, IDDEPOT) VALUES (CURRENT_DATE, "
                        "'С', 701) RETURNING IDKEY"_s,
                        u"INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, "
                        "PRICEOWNER, QUANTITY) VALUES (%1, 701, 0, 10, 2) RETURNING IDKEY"_s,
                        u"DEALERSHIP02"_s, true);
            // Moves the pieces from depot 701 to depot 702, so both depots have a stock row that
            // changes.
            lifeOfALine(user,
                        u"INSERT INTO INVOICE03 (IDDATE, IDNO, IDDEPOTOUT, IDDEPOTIN) VALUES "
                        "(CURRENT_DATE, 'М', 701, 702) RETURNING IDKEY"_s,
                        u"INSERT INTO DEALERSHIP03 (IDINVOICE03, IDCOMMODITYDETAILS, IDCOLORIN, "
                        "IDCOLOROUT, PRICEOWNER, QUANTITY) VALUES (%1, 701, 0, 0, 10, 2) "
                        "RETURNING IDKEY"_s,
                        u"DEALERSHIP03"_s, true);
            lifeOfALine(user,
                        u"INSERT INTO INVOICE04 (IDDATE, IDNO, IDCURRENCY, IDCUSTOMER, IDDEPOT) "
                        "VALUES (CURRENT_DATE, 'Р', 'USD', 701, 701) RETURNING IDKEY"_s,
                        u"INSERT INTO DEALERSHIP04 (IDINVOICE04, IDCOMMODITYDETAILS, IDCOLOR, "
                        "PRICEOWNER, PRICESALE, QUANTITY, BACKLOG) VALUES (%1, 701, 0, 10, 15, "
                        "2, 0) RETURNING IDKEY"_s,
                        u"DEALERSHIP04"_s, true);
            // A payment has no separate line, so it does not fit lifeOfALine: its single row is
            // added with 100, changed to 150 and deleted here.
            const int payment =
                as(user, {u"INSERT INTO ORDERMONEY (IDDATE, IDNO, IDCUSTOMER, IDORDERLIST, "
                          "IDCURRENCY, AMOUNT) VALUES (CURRENT_DATE, 'О-1', 701, -1, 'USD', 100) "
                          "RETURNING IDKEY"_s});
            as(user, {u"UPDATE ORDERMONEY SET AMOUNT = 150 WHERE IDKEY = %1"_s.arg(payment),
                      u"DELETE FROM ORDERMONEY WHERE IDKEY = %1"_s.arg(payment)});
        } catch (const vorta::db::Error& e) {
            FAIL() << user.toStdString() << ": " << e.what();
        }
    }

    Open();
    const QDate today = QDate::currentDate();
    // The documents were written just now, so their events are looked for under today's date.
    form->PeriodBox->setPeriod(today, today);
    // A movement line books two stock rows, its source and its target.
    const QMap<QString, QStringList> expected{
        {u"Приход"_s, {u"Добавление"_s, u"Правка"_s}},
        {u"Списание"_s, {u"Добавление"_s, u"Правка"_s, u"Удаление"_s}},
        {u"Перемещение"_s,
         {u"Добавление"_s, u"Добавление"_s, u"Правка"_s, u"Правка"_s, u"Удаление"_s,
          u"Удаление"_s}},
        {u"Продажа"_s, {u"Добавление"_s, u"Правка"_s, u"Удаление"_s}},
        {u"Оплата"_s, {u"Добавление"_s, u"Правка"_s, u"Удаление"_s}}};
    for (const QString& user : {u"IVANOV"_s, u"PETROVA"_s}) {
        for (const QString& kind : TJornalForm::DocumentKinds()) {
            Select(user, kind);
            QStringList operations;
            vorta::db::DataSet* j = form->Jornal;
            for (int row = 0; row < j->recordCount(); ++row) {
                operations << j->value(row, j->fieldIndex(u"IDUPDATENAME"_s)).toString();
                // Checks user and kind in every row, as the operations alone would look the same
                // for both users.
                EXPECT_EQ(j->value(row, j->fieldIndex(u"IDUSERNAME"_s)).toString(), user);
                EXPECT_EQ(j->value(row, j->fieldIndex(u"IDTABLE"_s)).toString(), kind);
            }
            // The order of events is not under test. Sorting puts the names in the order used in
            // the expected lists, so a movement gives two additions, two changes and two
            // deletions.
            operations.sort();
            EXPECT_EQ(operations, expected.value(kind))
                << user.toStdString() << ' ' << kind.toStdString();
        }
        Select(user);
        EXPECT_FALSE(form->Jornal->isOpen());
    }
    // A change keeps the stock row before and after; the box shows it whole.
    Select(u"PETROVA"_s, u"Списание"_s);
    // Moves to the row of the change, and the description box has to follow. The write-off has
    // exactly one such row.
    ASSERT_TRUE(form->Jornal->locate(u"IDUPDATENAME"_s, u"Правка"_s));
    const QString change = form->DiscriptionMemo->toPlainText();
    EXPECT_TRUE(change.contains(u"До события"_s)) << change.toStdString();
    EXPECT_TRUE(change.contains(u"После события"_s)) << change.toStdString();
    EXPECT_TRUE(change.contains(u"Кабель журнала"_s)) << change.toStdString();
}

// A database made before the journal had its compound index gets it from the upgrade, and the
// window's statement then reads through it.
TEST(JornalIndex, TheUpgradeGivesAnOlderDatabaseTheJournalIndex)
{
    vorta::test::widgetApp();
    // A separate database, because this test drops an index and replaces a trigger that the other
    // tests' database should keep.
    TestDatabase old(TestDatabase::Content::Schema);
    {
        // The block below writes 2000 events an hour apart, about 83 days. The user changes with
        // every event and the kind with every ten: 0 to 9 are receipts of USER0 to USER9, 10 to 19
        // write-offs. That makes 40 events for each of the 50 pairs of user and kind.
        auto db = old.connect();
        vorta::db::Transaction tr(*db, {u"write"_s});
        vorta::db::Query q(*db, tr);
        q.setParamCheck(false);
        // A journal of a few users' events over some months, for the server to weigh indexes.
        for (const QString& sql :
             {u"DROP INDEX DEALERSHIP_LOG_USER_TABLE_DATE"_s,
              u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000) DO BEGIN "
              "INSERT INTO DEALERSHIP_LOG (IDDATELOG, IDUSERNAME, IDUPDATENAME, IDTABLE, "
              "DISCRIPTION) VALUES (DATEADD(:I HOUR TO TIMESTAMP '2026-01-01 00:00:00'), "
              "'USER' || MOD(:I, 10), 'Правка', DECODE(MOD(:I / 10, 5), 0, 'Приход', 1, "
              "'Списание', 2, 'Перемещение', 3, 'Продажа', 'Оплата'), 'Событие'); "
              "I = I + 1; END END"_s,
              u"SET STATISTICS INDEX DEALERSHIP_LOG_IDDATELOG"_s,
              // The payment journal as an older database may have it: writing nothing.
              u"CREATE OR ALTER TRIGGER ORDERMONEY_LOG FOR ORDERMONEY ACTIVE AFTER INSERT OR "
              "UPDATE OR DELETE POSITION 1 AS BEGIN END"_s}) {
            q.setSql(sql);
            q.exec();
        }
        // Commits the dropped index, the events and the emptied trigger before the data module
        // connects.
        tr.commit();
    }
    QTemporaryDir programDir;
    TSystemDM systemDM(nullptr, programDir.path());
    TFAppDM appDM(nullptr, programDir.path());
    appDM.FIBAppDB->setDatabaseName(old.connectionString());
    appDM.FIBAppDB->setParams(old.params());
    appDM.FIBAppDB->open();
    // The form is made just to hand over its SQL and is gone after this statement, so the plans
    // below are for the very text the window uses.
    const QString statement =
        TJornalForm(nullptr, TModuleContext{&appDM, &systemDM, nullptr, nullptr})
            .Jornal->selectSql();
    // Prepares the statement anew on every call, so the plan reflects the indexes present at that
    // moment.
    auto plan = [&] {
        vorta::db::Query q(*appDM.FIBAppDB, *appDM.TrRead);
        q.setSql(statement);
        return q.plan();
    };
    // Gives 1 if the index exists and is active, else 0; a null in the inactive column counts as
    // active.
    auto indexes = [&] {
        vorta::db::Query q(*appDM.FIBAppDB, *appDM.TrRead);
        q.setSql(u"SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                 "'DEALERSHIP_LOG_USER_TABLE_DATE' AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0"_s);
        q.exec();
        q.next();
        return q.value(0).toInt();
    };
    // Shows that the index is absent from the plan at first, without which the check after the
    // upgrade would prove little.
    EXPECT_FALSE(plan().contains(u"DEALERSHIP_LOG_USER_TABLE_DATE"_s)) << plan().toStdString();
    vorta::ui::Script script;
    // Ends the read transaction that the plan was taken in before the upgrade changes the
    // database.
    appDM.TrRead->commit();
    ASSERT_TRUE(appDM.UpgradeDatabase(2)) << script.texts().join(u"|"_s).toStdString();
    // No answers were prepared, as the upgrade is expected to ask and report nothing.
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u"|"_s).toStdString();
    EXPECT_EQ(indexes(), 1);
    EXPECT_TRUE(plan().contains(u"DEALERSHIP_LOG_USER_TABLE_DATE"_s)) << plan().toStdString();
    // The journal rules are the current ones again.
    vorta::db::Query q(*appDM.FIBAppDB, *appDM.TrRead);
    q.setSql(u"SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
             "'ORDERMONEY_LOG'"_s);
    q.exec();
    ASSERT_TRUE(q.next());
    // The trigger was replaced by an empty one above, so finding the insert in its source shows
    // that the upgrade wrote it again.
    EXPECT_TRUE(q.value(0).toString().contains(u"INSERT INTO DEALERSHIP_LOG"_s));
}

TEST_F(JornalTest, Screenshot)
{
    // A change as the stock trigger writes it: lines ended by a carriage return alone.
    Exec({Event(u"IVANOV"_s, u"Приход"_s, u"2026-03-01 12:30:00"_s,
                u"    До события  \r          Дата - 2026-03-01\r Подразделение - Склад\r"
                "    Количество - 10.00\r\r  После события  \r          Дата - 2026-03-01\r"
                " Подразделение - Склад\r    Количество - 12.00"_s)});
    Open();
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    QMainWindow window;
    QToolBar* toolBar = window.addToolBar(u"Tools"_s);
    form->setParent(&window);
    // The window now owns the form, which the fixture's pointer also owns; the last line of the
    // test takes it back.
    window.setCentralWidget(form.get());
    form->Activate(toolBar);
    window.resize(1366, 700);
    window.show();
    form->PeriodBox->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    Select(u"IVANOV"_s, u"Приход"_s);
    // In order of time the rows are 00:00, 10:00, 12:30 and 23:59, so row 2 is the change added
    // for this picture.
    form->Jornal->setCurrentRow(2);
    form->UpdateActions();
    // Lets pending layout and paint events run before the window is captured.
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/jornal.png"_s);
    form->Deactivate(toolBar);
    // Takes the form out of the window, which is destroyed at the end of this test; otherwise both
    // the window and the fixture would delete it.
    form->setParent(nullptr);
}

// The journal is the third page's fifth entry of the main window and opens there, in a window
// of 1366 by 768, with its period box and navigator on the main tool bar.
TEST_F(JornalTest, MainWindowOpensTheJournalFromItsThirdPage)
{
    Open();
    // Open is used here for the data modules and their connection. Its form is dropped, because
    // the main window makes its own.
    form.reset();
    TMasterForm master;
    // Entries count from 0, so 4 is the fifth.
    TMasterForm::RegisterUnit<TJornalForm>(u"MasterP3"_s, 4);
    master.resize(1366, 768);
    master.show();
    master.OpenModule(u"MasterP3"_s, 4);
    auto* opened = qobject_cast<TJornalForm*>(master.CurrentWindow());
    // The cast gives null if another kind of window came up, and everything below needs the form.
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->HelpContext(), 80);
    opened->PeriodBox->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    QStandardItemModel* model = opened->JornalTree->treeModel();
    const QModelIndex user =
        model->match(model->index(0, 0), Qt::DisplayRole, u"IVANOV"_s, 1, Qt::MatchExactly)
            .value(0);
    ASSERT_TRUE(user.isValid());
    opened->JornalTree->setCurrentIndex(user);
    // The children must be read before the first of them can be made current.
    opened->JornalTree->expand(user);
    opened->JornalTree->setCurrentIndex(model->index(0, 0, user));
    // The first kind is the receipt, and IVANOV has three on 1 March: midnight, ten o'clock and
    // the last instant.
    EXPECT_EQ(opened->Jornal->recordCount(), 3);
    QApplication::processEvents();
    // A window grows past the requested size if its contents demand more, so this checks that the
    // journal and its tool bar items fit.
    EXPECT_LE(master.width(), 1366);
    EXPECT_LE(master.height(), 768);
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    master.grab().toImage().save(QStringLiteral(VORTA_SCREENSHOT_DIR) +
                                 u"/jornal-main-window.png"_s);
    master.CloseAllWindowsExecute();
    // The registration is static and would outlast this test, so the entry is overwritten with an
    // empty one.
    TMasterForm::RegisterUnit(u"MasterP3"_s, 4, nullptr, {});
}

} // namespace
