// Two users booking the same lot at the same moment, on the private server, each in the document
// window's kind of transaction (write, read committed, record versions). Without waiting, the
// second booking is refused at once with the conflict message; waiting, it goes on once the first
// user commits and is then refused by the stock rule. Stock never goes below zero, and the refused
// user's document keeps no half-booked line.

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "tests/database/Client.h"
#include "tests/database/Ledger.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

#include <QDate>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace vorta::dbtest {
namespace {

const QString kConflict =
    QStringLiteral("Остаток товара изменен другим пользователем. Повторите операцию.");
const QString kNoStock =
    QStringLiteral("Недостаточно товара на складе: остаток не может стать отрицательным!");
const QString kPlace = QStringLiteral("Товар: (K-1) Наименование; склад: Склад.");

// The lot both users book: 10 received today at a depot; a second depot for movements.
struct Lot
{
    int depot;
    int otherDepot;
    int item;
    int customer;
    int receiptLine;
};

// One user's document header, and one line of it booked into stock.
using Header = std::function<int(Client&, const Lot&)>;
using Line = std::function<void(Client&, const Lot&, int doc)>;

int writeOffHeader(Client& c, const Lot& lot)
{
    return c.key(QStringLiteral("INSERT INTO INVOICE02 (IDDATE, IDNO, IDDEPOT) VALUES "
                                "(CURRENT_DATE, 'С', ?D) RETURNING IDKEY"),
                 {{QStringLiteral("D"), lot.depot}});
}

void writeOffLine(Client& c, const Lot& lot, int doc, double quantity)
{
    c.value(QStringLiteral("INSERT INTO DEALERSHIP02 (IDINVOICE02, IDCOMMODITYDETAILS, IDCOLOR, "
                           "PRICEOWNER, QUANTITY) "
                           "VALUES (?W, ?I, 0, 10, ?Q)"),
            {{QStringLiteral("W"), doc},
             {QStringLiteral("I"), lot.item},
             {QStringLiteral("Q"), quantity}});
}

int saleHeader(Client& c, const Lot& lot)
{
    return c.key(
        QStringLiteral("INSERT INTO INVOICE04 (IDDATE, IDNO, IDCURRENCY, IDCUSTOMER, IDDEPOT) "
                       "VALUES (CURRENT_DATE, 'Р', 'USD', ?C, ?D) RETURNING IDKEY"),
        {{QStringLiteral("C"), lot.customer}, {QStringLiteral("D"), lot.depot}});
}

void saleLine(Client& c, const Lot& lot, int doc)
{
    c.value(QStringLiteral("INSERT INTO DEALERSHIP04 (IDINVOICE04, IDCOMMODITYDETAILS, IDCOLOR, "
                           "PRICEOWNER, PRICESALE, "
                           "QUANTITY, BACKLOG) VALUES (?S, ?I, 0, 10, 15, 10, 0)"),
            {{QStringLiteral("S"), doc}, {QStringLiteral("I"), lot.item}});
}

int movementHeader(Client& c, const Lot& lot)
{
    return c.key(QStringLiteral("INSERT INTO INVOICE03 (IDDATE, IDNO, IDDEPOTOUT, IDDEPOTIN) "
                                "VALUES (CURRENT_DATE, 'М', ?D, ?T) RETURNING IDKEY"),
                 {{QStringLiteral("D"), lot.depot}, {QStringLiteral("T"), lot.otherDepot}});
}

void movementLine(Client& c, const Lot& lot, int doc)
{
    c.value(QStringLiteral("INSERT INTO DEALERSHIP03 (IDINVOICE03, IDCOMMODITYDETAILS, IDCOLORIN, "
                           "IDCOLOROUT, PRICEOWNER, "
                           "QUANTITY) VALUES (?M, ?I, 0, 0, 10, 10)"),
            {{QStringLiteral("M"), doc}, {QStringLiteral("I"), lot.item}});
}

int noHeader(Client&, const Lot&)
{
    return 0;
}

void lowerReceipt(Client& c, const Lot& lot, int)
{
    c.value(QStringLiteral("UPDATE DEALERSHIP01 SET QUANTITY = 5 WHERE IDKEY = ?K"),
            {{QStringLiteral("K"), lot.receiptLine}});
}

// The first user's booking, then the second user's header and the line that races it.
struct Race
{
    const char* name;
    std::function<void(Client&, const Lot&)> first;
    Header header;
    Line line;
    const char* lineTable;  // the refused document's lines
    const char* headerLink; // their link to it
    double stockAfter;      // the lot once the first user has committed
};

const Race kRaces[] = {
    {"write-off", [](Client& c, const Lot& l) { writeOffLine(c, l, writeOffHeader(c, l), 10); },
     writeOffHeader, [](Client& c, const Lot& l, int doc) { writeOffLine(c, l, doc, 10); },
     "DEALERSHIP02", "IDINVOICE02", 0},
    {"sale", [](Client& c, const Lot& l) { saleLine(c, l, saleHeader(c, l)); }, saleHeader,
     saleLine, "DEALERSHIP04", "IDINVOICE04", 0},
    {"movement out of the depot",
     [](Client& c, const Lot& l) { movementLine(c, l, movementHeader(c, l)); }, movementHeader,
     movementLine, "DEALERSHIP03", "IDINVOICE03", 0},
    {"lowered receipt",
     [](Client& c, const Lot& l) { writeOffLine(c, l, writeOffHeader(c, l), 6); }, noHeader,
     lowerReceipt, nullptr, nullptr, 4},
};

class ConcurrencyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<test::TestServer>();
        s_database =
            std::make_unique<test::TestDatabase>(*s_server, test::TestDatabase::Content::Schema);
        s_setup = s_database->connect();
    }
    static void TearDownTestSuite()
    {
        s_setup.reset();
        s_database.reset();
        s_server.reset();
    }

    // A fresh lot. With `warm`, its item and depot already have their lock row (an earlier
    // booking made it), so the race meets an existing row rather than two new ones.
    static Lot freshLot(bool warm)
    {
        const Ledger l(*s_setup);
        Lot lot{l.depot(), l.depot(), l.item(), l.customer(), 0};
        lot.receiptLine = l.receipt(lot.depot, lot.item, QDate::currentDate(), 10);
        if (warm) {
            const int line = l.writeOff(lot.depot, lot.item, QDate::currentDate(), 1);
            l.exec(QStringLiteral("DELETE FROM DEALERSHIP02 WHERE IDKEY = ?K"),
                   {{QStringLiteral("K"), line}});
        }
        return lot;
    }

    // What must hold whichever way the second user was refused.
    static void expectNothingHalfBooked(const Race& race, const Lot& lot, int refusedDoc)
    {
        const Ledger l(*s_setup);
        const QDate today = QDate::currentDate();
        EXPECT_DOUBLE_EQ(l.stock(lot.depot, lot.item, today), race.stockAfter) << race.name;
        EXPECT_EQ(
            l.key(
                QStringLiteral(
                    "SELECT COUNT(*) FROM REMAINDER WHERE IDCOMMODITYDETAILS = ?I AND IDDEPOT = ?D "
                    "AND QUANTITY < 0"),
                {{QStringLiteral("I"), lot.item}, {QStringLiteral("D"), lot.depot}}),
            1)
            << race.name << ": one withdrawal, the first user's";
        EXPECT_DOUBLE_EQ(
            l.number(QStringLiteral("SELECT QUANTITY FROM DEALERSHIP01 WHERE IDKEY = ?K"),
                     {{QStringLiteral("K"), lot.receiptLine}}),
            10)
            << race.name;
        if (race.lineTable != nullptr) {
            EXPECT_EQ(l.key(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?H")
                                .arg(QString::fromUtf8(race.lineTable),
                                     QString::fromUtf8(race.headerLink)),
                            {{QStringLiteral("H"), refusedDoc}}),
                      0)
                << race.name << ": the refused document has no line";
        }
    }

    static inline std::unique_ptr<test::TestServer> s_server;
    static inline std::unique_ptr<test::TestDatabase> s_database;
    static inline std::unique_ptr<db::Database> s_setup;
};

TEST_F(ConcurrencyTest, WithoutWaitingTheSecondBookingIsRefusedAtOnce)
{
    for (const Race& race : kRaces) {
        for (const bool warm : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << race.name
                         << (warm ? ", lock row there" : ", first booking of the lot"));
            const Lot lot = freshLot(warm);
            Client first(*s_database, false);
            Client second(*s_database, false);
            race.first(first, lot);
            const int refusedDoc = race.header(second, lot);
            try {
                race.line(second, lot, refusedDoc);
                ADD_FAILURE() << "the second booking went through while the first was open";
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.message().contains(kConflict)) << e.what();
                EXPECT_TRUE(e.message().contains(kPlace)) << e.what();
            }
            // The refused user keeps its document header, as a client does after a failed line.
            second.commit();
            first.commit();
            expectNothingHalfBooked(race, lot, refusedDoc);
        }
    }
}

TEST_F(ConcurrencyTest, WaitingTheSecondBookingCountsTheFirstOnesStock)
{
    for (const Race& race : kRaces) {
        for (const bool warm : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << race.name
                         << (warm ? ", lock row there" : ", first booking of the lot"));
            const Lot lot = freshLot(warm);
            Client first(*s_database, true);
            Client second(*s_database, true);
            race.first(first, lot);
            const int refusedDoc = race.header(second, lot);

            std::atomic<bool> secondDone = false;
            QString refusal;
            std::thread user2([&] {
                try {
                    race.line(second, lot, refusedDoc);
                } catch (const db::Error& e) {
                    refusal = e.message();
                }
                secondDone = true;
            });
            // The second user waits on the first one's lock until it commits.
            EXPECT_FALSE(secondDone.load());
            first.commit();
            user2.join();
            EXPECT_TRUE(refusal.contains(kNoStock)) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(kPlace)) << refusal.toStdString();
            second.commit();
            expectNothingHalfBooked(race, lot, refusedDoc);
        }
    }
}

// A refused user who tries again once the other has committed is served by the stock rule:
// what is left can be booked, more cannot.
TEST_F(ConcurrencyTest, RetryAfterTheConflictSeesTheCommittedStock)
{
    const Lot lot = freshLot(false);
    Client first(*s_database, false);
    Client second(*s_database, false);
    writeOffLine(first, lot, writeOffHeader(first, lot), 7);
    const int doc = writeOffHeader(second, lot);
    EXPECT_THROW(writeOffLine(second, lot, doc, 3), db::Error);
    first.commit();
    EXPECT_THROW(writeOffLine(second, lot, doc, 4), db::Error);
    EXPECT_NO_THROW(writeOffLine(second, lot, doc, 3));
    second.commit();
    EXPECT_DOUBLE_EQ(Ledger(*s_setup).stock(lot.depot, lot.item, QDate::currentDate()), 0);
}

} // namespace
} // namespace vorta::dbtest
