// Eight users booking at random on the private server: receipts, write-offs, movements and sales
// through the document window's statements (no wait), changed and deleted lines, and sales made
// from orders by SP_CreateSaleInvoice in the stock-locking transaction; each transaction is then
// committed or rolled back at random. Whatever happened, the stock, the lines' stock rows and the
// totals must agree afterwards, and every refusal must be one the users can understand.

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/database/Client.h"
#include "tests/database/Invariants.h"
#include "tests/database/Ledger.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

#include <QDate>
#include <array>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace vorta::dbtest {
namespace {

// Runs one thread per user against a single test database and checks the bookkeeping once they
// have finished. The main thread first creates depots, items, opening stock and a customer; each
// User then repeats random actions on its own Client, ending every ordinary action with a commit
// or a rollback. The users share the read-only World and the mutex-guarded Counts, where attempts,
// outcomes and refusals are collected. A refusal is an expected result and is sorted by
// classify(); only one of kind Other fails the test. The final checks must come after the joins,
// when nothing is being booked any more.
constexpr int kUsers = 8;
constexpr int kRounds = 50;               // per user: every kind of conflict, in a few seconds
constexpr long kLockConflict = 335544345; // isc_lock_conflict

// Consistency is Firebird's table stability isolation. The reservation of REMAINDER is taken when
// the transaction starts, so the procedure already holds the stock table before it reads any
// quantity.
const QStringList kLockTrans{QStringLiteral("consistency"), QStringLiteral("lock_write=REMAINDER"),
                             QStringLiteral("exclusive")};

// The refusals a user may meet, by the text that reaches the common message.
enum class Refusal { Conflict, NoStock, Document, ReservedTable, Other };

// The texts are tried before the error code, so an error carrying one of them is counted by its
// text whatever its code. They must match the database's messages: a reworded message falls
// through to Other and fails the test.
Refusal classify(const db::Error& e)
{
    if (e.message().contains(
            QStringLiteral("Остаток товара изменен другим пользователем. Повторите операцию.")))
        return Refusal::Conflict;
    if (e.message().contains(QStringLiteral("Недостаточно товара на складе")))
        return Refusal::NoStock;
    if (e.message().contains(
            QStringLiteral("Документ изменен другим пользователем. Повторите операцию.")))
        return Refusal::Document;
    // A document header or order written while a sale is being created from an order: the
    // stock-locking transaction holds the tables it has written or read until it ends.
    if (e.errorCode() == kLockConflict)
        return Refusal::ReservedTable;
    return Refusal::Other;
}

// Filled before the first thread starts and only read afterwards, which is why the users share it
// without a lock.
struct World
{
    std::array<int, 2> depots;
    std::array<int, 4> items;
    int customer;
};

// The mutex guards the other fields while the threads run. The numbers are not meant to add up: a
// receipt whose line is refused may still have its transaction committed, giving one attempt, one
// refusal and one commit.
struct Counts
{
    std::mutex mutex;
    std::map<QString, int> attempts;
    int committed = 0;
    int rolledBack = 0;
    std::map<Refusal, int> refused;
    QStringList others;
};

// One user's random session.
class User
{
public:
    // The seed fixes this user's random sequence, though not how the threads interleave. It also
    // makes the tag, such as U1000, so distinct seeds keep the users' documents apart. World and
    // Counts are held by reference and must outlive the user.
    User(const test::TestDatabase& database, const World& world, Counts& counts, unsigned seed)
        : m_client(database, false), m_world(world), m_counts(counts), m_random(seed),
          m_tag(QStringLiteral("U%1").arg(seed))
    {
    }

    // Draws one of ten equally likely actions per round; a kind listed twice, such as a receipt,
    // gets two chances in ten. Number 9 handles its own transactions and errors, so it skips the
    // common ending.
    void run()
    {
        for (int round = 0; round < kRounds; ++round) {
            const int action = pick(0, 9);
            if (action == 9) {
                saleFromOrder();
                continue;
            }
            // Indexed by the same number as the switch below, 0 to 8, so the two must be changed
            // together.
            static const char* const kNames[] = {"receipt",   "receipt",      "write-off",
                                                 "write-off", "movement",     "sale",
                                                 "sale",      "line changed", "receipt deleted"};
            count(kNames[action]);
            try {
                switch (action) {
                case 0:
                case 1:
                    receipt();
                    break;
                case 2:
                case 3:
                    writeOff();
                    break;
                case 4:
                    movement();
                    break;
                case 5:
                case 6:
                    sale();
                    break;
                case 7:
                    changeLine();
                    break;
                default:
                    deleteReceiptLine();
                    break;
                }
            } catch (const db::Error& e) {
                refused(e);
            }
            // Reached after a refusal as well, so a header whose line was refused may be committed
            // without it, as when a user saves a half-finished document.
            end(m_client);
        }
    }

private:
    // Both ends are included. The generator belongs to this user and is used by its thread alone,
    // so it needs no lock.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }
    int depot() { return m_world.depots[pick(0, 1)]; }
    int item() { return m_world.items[pick(0, 3)]; }
    int price() { return pick(0, 1) == 0 ? 10 : 12; }
    // Today or up to three days back. The opening stock is dated three days back, so no document
    // is dated before it.
    QDate date() { return QDate::currentDate().addDays(-pick(0, 3)); }

    void count(const char* what)
    {
        std::lock_guard lock(m_counts.mutex);
        ++m_counts.attempts[QString::fromUtf8(what)];
    }

    void refused(const db::Error& e)
    {
        // The mutex is not recursive, so neither this method nor count() may be called by code
        // that already holds it.
        std::lock_guard lock(m_counts.mutex);
        const Refusal r = classify(e);
        ++m_counts.refused[r];
        if (r == Refusal::Other)
            m_counts.others << e.message();
    }

    // Commits or rolls back at random, as users save or cancel.
    void end(Client& c)
    {
        // Draws 0 to 6 commit, that is seven times in ten.
        const bool commit = pick(0, 9) < 7;
        try {
            if (commit)
                c.commit();
            else
                c.rollback();
        } catch (const db::Error& e) {
            // A failed commit counts as a refusal only. The rollback that follows is clean-up and
            // is left out of rolledBack.
            refused(e);
            c.rollback();
            return;
        }
        std::lock_guard lock(m_counts.mutex);
        ++(commit ? m_counts.committed : m_counts.rolledBack);
    }

    void receipt()
    {
        const int doc =
            m_client.key(QStringLiteral("INSERT INTO INVOICE01 (IDDATE, IDNO, IDCURRENCY, IDDEPOT) "
                                        "VALUES (?DT, ?N, 'USD', ?D) RETURNING IDKEY"),
                         {{QStringLiteral("DT"), date()},
                          {QStringLiteral("N"), m_tag},
                          {QStringLiteral("D"), depot()}});
        const int p = price();
        // ?P appears twice, so the original and the owner price of the line are the same, 10 or
        // 12.
        m_client.value(QStringLiteral("INSERT INTO DEALERSHIP01 (IDINVOICE01, IDCOMMODITYDETAILS, "
                                      "IDCOLOR, PRICEORIGINAL, "
                                      "PRICEOWNER, QUANTITY) VALUES (?H, ?I, 0, ?P, ?P, ?Q)"),
                       {{QStringLiteral("H"), doc},
                        {QStringLiteral("I"), item()},
                        {QStringLiteral("P"), p},
                        {QStringLiteral("Q"), pick(1, 6)}});
    }

    void writeOff()
    {
        const int doc = m_client.key(
            QStringLiteral("INSERT INTO INVOICE02 (IDDATE, IDNO, IDDEPOT) VALUES (?DT, ?N, ?D) "
                           "RETURNING IDKEY"),
            {{QStringLiteral("DT"), date()},
             {QStringLiteral("N"), m_tag},
             {QStringLiteral("D"), depot()}});
        // Stock is not checked beforehand: the database has to refuse a quantity that is not
        // there, and that refusal is part of what is exercised.
        m_client.value(QStringLiteral("INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, "
                                      "IDCOLOR, PRICEOWNER, QUANTITY) "
                                      "VALUES (?H, ?I, 0, ?P, ?Q)"),
                       {{QStringLiteral("H"), doc},
                        {QStringLiteral("I"), item()},
                        {QStringLiteral("P"), price()},
                        {QStringLiteral("Q"), pick(1, 5)}});
    }

    void movement()
    {
        // The other depot is 1 - from, so 0 moves to 1 and 1 to 0, never to itself. This holds
        // only for two depots.
        const int from = pick(0, 1);
        const int doc = m_client.key(
            QStringLiteral("INSERT INTO INVOICE03 (IDDATE, IDNO, IDDEPOTOUT, IDDEPOTIN) "
                           "VALUES (?DT, ?N, ?F, ?T) RETURNING IDKEY"),
            {{QStringLiteral("DT"), date()},
             {QStringLiteral("N"), m_tag},
             {QStringLiteral("F"), m_world.depots[from]},
             {QStringLiteral("T"), m_world.depots[1 - from]}});
        m_client.value(
            QStringLiteral(
                "INSERT INTO DEALERSHIP03 (IDINVOICE03, IDCOMMODITYDETAILS, IDCOLOROUT, IDCOLORIN, "
                "PRICEOWNER, QUANTITY) VALUES (?H, ?I, 0, 0, ?P, ?Q)"),
            {{QStringLiteral("H"), doc},
             {QStringLiteral("I"), item()},
             {QStringLiteral("P"), price()},
             {QStringLiteral("Q"), pick(1, 4)}});
    }

    void sale()
    {
        const int doc = m_client.key(
            QStringLiteral("INSERT INTO INVOICE04 (IDDATE, IDNO, IDCURRENCY, IDCUSTOMER, IDDEPOT) "
                           "VALUES (?DT, ?N, 'USD', ?C, ?D) RETURNING IDKEY"),
            {{QStringLiteral("DT"), date()},
             {QStringLiteral("N"), m_tag},
             {QStringLiteral("C"), m_world.customer},
             {QStringLiteral("D"), depot()}});
        // BACKLOG 1 makes the line a reservation, which changeLine() may later turn into a sale.
        // The price has cents, so three pieces come to 46.65.
        m_client.value(
            QStringLiteral(
                "INSERT INTO DEALERSHIP04 (IDINVOICE04, IDCOMMODITYDETAILS, IDCOLOR, PRICEOWNER, "
                "PRICESALE, QUANTITY, BACKLOG) VALUES (?H, ?I, 0, ?P, 15.55, ?Q, ?B)"),
            {{QStringLiteral("H"), doc},
             {QStringLiteral("I"), item()},
             {QStringLiteral("P"), price()},
             {QStringLiteral("Q"), pick(1, 5)},
             {QStringLiteral("B"), pick(0, 1)}});
    }

    // A withdrawal raised or lowered, a receipt lowered or raised, a reservation sold: in the
    // user's own documents (numbered with its tag), as users edit what they wrote.
    void changeLine()
    {
        // The inner query picks one random line among this user's documents. If there is none yet,
        // it yields null, the comparison matches no row and the update passes without an error.
        // The last statement selects by document rather than by line, and does not use ?Q.
        static const char* const kChanges[] = {
            "UPDATE DEALERSHIP02 SET QUANTITY = ?Q WHERE IDKEY = (SELECT FIRST 1 L.IDKEY FROM "
            "DEALERSHIP02 L JOIN INVOICE02 H ON H.IDKEY = L.IDINVOICE02 WHERE H.IDNO = ?N ORDER BY "
            "RAND())",
            "UPDATE DEALERSHIP04 SET QUANTITY = ?Q WHERE IDKEY = (SELECT FIRST 1 L.IDKEY FROM "
            "DEALERSHIP04 L JOIN INVOICE04 H ON H.IDKEY = L.IDINVOICE04 WHERE H.IDNO = ?N ORDER BY "
            "RAND())",
            "UPDATE DEALERSHIP01 SET QUANTITY = ?Q WHERE IDKEY = (SELECT FIRST 1 L.IDKEY FROM "
            "DEALERSHIP01 L JOIN INVOICE01 H ON H.IDKEY = L.IDINVOICE01 WHERE H.IDNO = ?N ORDER BY "
            "RAND())",
            "UPDATE DEALERSHIP04 SET BACKLOG = 0 WHERE IDINVOICE04 = (SELECT FIRST 1 L.IDINVOICE04 "
            "FROM DEALERSHIP04 L JOIN INVOICE04 H ON H.IDKEY = L.IDINVOICE04 WHERE H.IDNO = ?N "
            "AND L.BACKLOG = 1 ORDER BY RAND())",
        };
        m_client.value(QString::fromUtf8(kChanges[pick(0, 3)]),
                       {{QStringLiteral("Q"), pick(1, 6)}, {QStringLiteral("N"), m_tag}});
    }

    void deleteReceiptLine()
    {
        // Only the line goes; its header stays. Without a line to pick, nothing is deleted.
        m_client.value(
            QStringLiteral("DELETE FROM DEALERSHIP01 WHERE IDKEY = (SELECT FIRST 1 L.IDKEY FROM "
                           "DEALERSHIP01 L JOIN INVOICE01 H ON H.IDKEY = L.IDINVOICE01 "
                           "WHERE H.IDNO = ?N ORDER BY RAND())"),
            {{QStringLiteral("N"), m_tag}});
    }

    // An order of one to three lines saved at once, then a sale made from it in the
    // stock-locking transaction, which waits for the stock table like the client's.
    void saleFromOrder()
    {
        count("order");
        try {
            const int order = m_client.key(
                QStringLiteral("INSERT INTO ORDERLIST (IDDATE, IDCUSTOMER, IDCURRENCY) "
                               "VALUES (CURRENT_DATE, ?C, 'USD') RETURNING IDKEY"),
                {{QStringLiteral("C"), m_world.customer}});
            for (int n = pick(1, 3); n > 0; --n)
                m_client.value(QStringLiteral("INSERT INTO ORDERCONTENT (IDORDERLIST, "
                                              "IDCOMMODITYDETAILS, IDCOLOR, PRICESALE, "
                                              "QUANTITY) VALUES (?O, ?I, 0, 16.35, ?Q)"),
                               {{QStringLiteral("O"), order},
                                {QStringLiteral("I"), item()},
                                {QStringLiteral("Q"), pick(1, 8)}});
            // The sale runs in a second transaction, which could not see the order while it was
            // uncommitted. This commit is not added to the committed count.
            m_client.commit();
            count("sale from order");
            db::Transaction lock(m_client.connection(), kLockTrans);
            lock.start();
            db::Query q(m_client.connection(), lock);
            q.setSql(QStringLiteral(
                "execute procedure SP_CreateSaleInvoice ?O, ?C, ?D, CURRENT_DATE, 'USD', '', ?B"));
            q.setParam(QStringLiteral("O"), order);
            q.setParam(QStringLiteral("C"), m_world.customer);
            q.setParam(QStringLiteral("D"), depot());
            q.setParam(QStringLiteral("B"), pick(0, 1));
            q.exec();
            // The query is closed before its transaction ends, and being declared after the
            // transaction it is also destroyed first.
            q.close();
            const bool commit = pick(0, 9) < 8;
            if (commit)
                lock.commit();
            else
                lock.rollback();
            // Released on leaving the try block, before the handler could call refused(), which
            // takes the same mutex.
            std::lock_guard guard(m_counts.mutex);
            ++(commit ? m_counts.committed : m_counts.rolledBack);
        } catch (const db::Error& e) {
            refused(e);
            // Undoes a half-entered order. If the error came from the sale, the order is already
            // committed and remains without one.
            m_client.rollback();
        }
    }

    Client m_client;
    const World& m_world;
    Counts& m_counts;
    std::mt19937 m_random;
    QString m_tag; // the number of this user's documents
};

TEST(SoakTest, RandomConcurrentBookingsKeepStockLinesAndTotalsInStep)
{
    test::TestServer server;
    test::TestDatabase database(server, test::TestDatabase::Content::Schema);
    auto setup = database.connect();
    const Ledger l(*setup);
    World world{};
    for (int& d : world.depots)
        d = l.depot();
    // Each item starts with 8 pieces at 10 and 8 at 12 in each depot, the two prices price() draws
    // from. That is little enough for eight users to run into shortages.
    for (int& i : world.items) {
        i = l.item();
        for (const int d : world.depots) {
            l.receipt(d, i, QDate::currentDate().addDays(-3), 8, 10);
            l.receipt(d, i, QDate::currentDate().addDays(-3), 8, 12);
        }
    }
    world.customer = l.customer();

    Counts counts;
    {
        // The vector is complete before the first thread starts, because the threads refer to its
        // elements and a later push_back could move them.
        std::vector<std::unique_ptr<User>> users;
        for (int u = 0; u < kUsers; ++u)
            users.push_back(
                std::make_unique<User>(database, world, counts, 1000u + static_cast<unsigned>(u)));
        std::vector<std::thread> threads;
        for (auto& user : users)
            threads.emplace_back([&user] { user->run(); });
        // Joining is required before the block ends: destroying a running std::thread terminates
        // the program. It also makes the counters readable below without the mutex.
        for (std::thread& t : threads)
            t.join();
    }

    int attempts = 0;
    QString detail;
    for (const auto& [what, n] : counts.attempts) {
        attempts += n;
        detail += QStringLiteral(" %1 %2;").arg(what).arg(n);
    }
    // Looking up a kind of refusal that never occurred adds it to the map with 0, so each figure
    // can be printed without a check.
    std::printf(
        "soak: %d users, %d attempts (%s), %d committed, %d rolled back; refused: %d stock "
        "conflict, "
        "%d no stock, %d document conflict, %d table held by a sale being created, %d other\n",
        kUsers, attempts, qPrintable(detail.trimmed()), counts.committed, counts.rolledBack,
        counts.refused[Refusal::Conflict], counts.refused[Refusal::NoStock],
        counts.refused[Refusal::Document], counts.refused[Refusal::ReservedTable],
        counts.refused[Refusal::Other]);
    std::printf(
        "soak: %d stock rows, %d sale lines, %d sales from orders\n",
        l.key(QStringLiteral("SELECT COUNT(*) FROM REMAINDER")),
        l.key(QStringLiteral("SELECT COUNT(*) FROM DEALERSHIP04")),
        l.key(QStringLiteral("SELECT COUNT(*) FROM INVOICE04 WHERE IDCALCULATION IS NOT NULL")));
    EXPECT_EQ(counts.refused[Refusal::Other], 0)
        << qPrintable(counts.others.join(QStringLiteral("\n---\n")));
    // Guards against an empty success: with nothing committed, the check below would see only the
    // opening stock.
    EXPECT_GT(counts.committed, 0);

    expectBookkeepingInStep(l);
}

} // namespace
} // namespace vorta::dbtest
