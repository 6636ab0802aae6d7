/*
 * Runs the helpers that open, prepare, refresh and close groups of data sets against a test
 * database, and checks the return codes, the messages, the progress bar and the state the data
 * sets are left in. A Script object supplies the answers to message boxes beforehand and keeps
 * what was shown. Further tests go below the helpers to the data sets themselves: replaceable
 * conditions, master and detail, exact values and cached updates. Posted changes wait in the
 * shared transaction FAppDM->TrWrite, so some tests check whether it is still active or commit it
 * themselves.
 */
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Decimal.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"
#include "tests/client/records/RecordsFixture.h"

#include <QApplication>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::test::RecordsTest;

namespace {

const QString kServerError = u"Ошибка! Сообщение сервера:\r"_s;

// Reads the rows by number instead of stepping through them, so the current record stays where the
// test left it.
QVariantList column(const DataSet& dataSet, const QString& field)
{
    QVariantList result;
    const int f = dataSet.fieldIndex(field);
    for (int row = 0; row < dataSet.recordCount(); ++row)
        result.append(dataSet.value(row, f));
    return result;
}

// What the progress bar and the pointer showed while each data set opened.
struct OpenSeen
{
    QString name;
    int position;
    int maximum;
    bool waiting;
};

// The handler keeps references to seen and bar, so both must still exist whenever the data set is
// opened. A data set that fails to open adds no entry, which lets the tests count the successful
// ones.
void recordOpen(DataSet& dataSet, QList<OpenSeen>& seen, const QProgressBar& bar)
{
    dataSet.setHandler(DataSetEvent::AfterOpen, [&seen, &bar](vorta::db::AbstractDataSet& d) {
        // overrideCursor() returns null when no override is set, hence the check before the shape
        // is read.
        const QCursor* cursor = QApplication::overrideCursor();
        seen.append(
            {d.name(), bar.value(), bar.maximum(), cursor && cursor->shape() == Qt::WaitCursor});
    });
}

TEST_F(RecordsTest, GroupWhoseSecondMemberFailsOpensTheOthersAndShowsOneMessage)
{
    auto first = makeDataSet(u"First"_s, u"Select * from Depot"_s);
    // The failing member stands in the middle, so the test can tell whether the group goes on
    // after an error.
    auto second = makeDataSet(u"Second"_s, u"Select * from NoSuchTable"_s);
    auto third = makeDataSet(u"Third"_s, u"Select * from CustomerL1"_s);
    QProgressBar bar;
    SystemDM->SetProgressBar(&bar);
    QList<OpenSeen> seen;
    recordOpen(*first, seen, bar);
    recordOpen(*third, seen, bar);

    vorta::ui::Script script;
    // One answer is queued because exactly one message is expected for the whole group.
    script.answer(vorta::ui::Button::Ok);
    // The result is -1 as soon as one member fails, even though the other two are open afterwards.
    EXPECT_EQ(SystemDM->OpenDataSet({first.get(), second.get(), third.get()}, true), -1);

    ASSERT_EQ(script.messages().size(), 1);
    const auto& message = script.messages().first();
    EXPECT_EQ(message.icon, vorta::ui::Icon::Error);
    EXPECT_EQ(message.buttons, vorta::ui::Buttons::Ok);
    EXPECT_TRUE(message.text.startsWith(kServerError)) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(u"NOSUCHTABLE"_s)) << message.text.toStdString();
    // The name follows the server's text on a line of its own, never glued to its last word.
    EXPECT_TRUE(message.text.endsWith(u"\rSecond"_s)) << message.text.toStdString();
    EXPECT_TRUE(first->isOpen());
    EXPECT_FALSE(second->isOpen());
    EXPECT_TRUE(third->isOpen());

    // Two entries for three members, since Second raised no AfterOpen.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].position, 0);
    // The position counts the members already dealt with, the failed one included: 0 while First
    // opens, 2 of 3 while Third opens.
    EXPECT_EQ(seen[1].position, 2);
    EXPECT_EQ(seen[1].maximum, 3);
    EXPECT_TRUE(seen[0].waiting);
    EXPECT_TRUE(seen[1].waiting);
    // After the group the bar is back at 0 of 100 and the waiting pointer is gone, in spite of the
    // error.
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'\n').toStdString();

    // Refresh reports the failure without the name.
    vorta::ui::Script refresh;
    refresh.answer(vorta::ui::Button::Ok);
    // The null entry is passed over: it neither stops the group nor adds a message of its own.
    EXPECT_EQ(SystemDM->RefreshDataSet({first.get(), nullptr, second.get()}), -1);
    ASSERT_EQ(refresh.messages().size(), 1);
    EXPECT_FALSE(refresh.messages().first().text.endsWith(u"Second"_s));
    EXPECT_TRUE(first->isOpen());
}

TEST_F(RecordsTest, ALongOpenShowsTheRowsReadOnTheProgressBar)
{
    // The recursive query makes the numbers 1 to 1000 without any table, enough rows to pass the
    // first report.
    auto numbers =
        makeDataSet(u"Numbers"_s, u"with recursive N as (select 1 as I from RDB$DATABASE union all "
                                  "select I + 1 from N where I < 1000) select I from N"_s);
    QProgressBar bar;
    SystemDM->SetProgressBar(&bar);
    QString shown;
    // The text is caught in AfterOpen, while the helper is still at work, because the bar's format
    // is put back once the group is done.
    numbers->setHandler(DataSetEvent::AfterOpen,
                        [&shown, &bar](vorta::db::AbstractDataSet&) { shown = bar.text(); });
    ASSERT_EQ(SystemDM->OpenDataSet({numbers.get()}, true), 0);
    EXPECT_EQ(numbers->recordCount(), 1000);
    // The first report comes after 256 rows; later ones as time goes by.
    EXPECT_TRUE(shown.startsWith(u"Записей: "_s)) << shown.toStdString();
    // The prefix "Записей: " is 9 characters long, so mid(9) leaves just the number of rows.
    EXPECT_GE(shown.mid(9).toInt(), 256);
    // The group done, the bar shows its percentage again.
    EXPECT_EQ(bar.format(), u"%p%"_s);
    // The bar is a local variable while the module is shared, so the two are parted before the bar
    // is destroyed.
    SystemDM->SetProgressBar(nullptr);
}

TEST_F(RecordsTest, PrepareChecksStatementsWithoutOpening)
{
    // The parameter ?IDKEY gets no value; preparing succeeds all the same, because the statement
    // is not run.
    auto good = makeDataSet(u"Good"_s, u"Select * from Depot where IDKey = ?IDKEY"_s);
    auto bad = makeDataSet(u"Bad"_s, u"Select NoSuchColumn from Depot"_s);
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    EXPECT_EQ(SystemDM->PrepareDataSet({good.get(), bad.get()}), -1);
    ASSERT_EQ(script.messages().size(), 1);
    // As with opening, the failing member's name closes the message on its own line.
    EXPECT_TRUE(script.messages().first().text.endsWith(u"\rBad"_s));
    EXPECT_FALSE(good->isOpen());
    EXPECT_FALSE(bad->isOpen());
    EXPECT_EQ(SystemDM->PrepareDataSet({good.get()}), 0);
}

TEST_F(RecordsTest, RefreshRollsBackUncommittedChangesAndOpensClosedMembers)
{
    auto depot = makeDepot();
    auto closed = makeDataSet(u"Closed"_s, u"Select * from CustomerL1"_s);
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, false), 0);
    // Counted before the append, so the count after the refresh shows whether the posted row has
    // gone from the data set too.
    const int before = depot->recordCount();
    depot->append();
    depot->setValue(u"TEXT"_s, u"Не сохранится"_s);
    depot->post(); // posted in TrWrite but not committed
    ASSERT_TRUE(FAppDM->TrWrite->isActive());

    // The closed member ends up open here, whereas RefreshDataSetCheck leaves closed members
    // closed. The null entry in front is skipped.
    EXPECT_EQ(SystemDM->RefreshDataSet({nullptr, depot.get(), closed.get()}), 0);
    EXPECT_FALSE(FAppDM->TrWrite->isActive());
    EXPECT_EQ(depot->recordCount(), before);
    EXPECT_EQ(scalar(u"Select count(*) from Depot where Text = 'Не сохранится'"_s).toInt(), 0);
    EXPECT_TRUE(closed->isOpen());
}

TEST_F(RecordsTest, RefreshCheckLeavesClosedClosedAndRereadsOpenOnes)
{
    auto open = makeDepot(u"OpenDepot"_s);
    auto closed = makeDepot(u"ClosedDepot"_s);
    ASSERT_EQ(SystemDM->OpenDataSet({open.get()}, true), 0);
    const int before = open->recordCount();
    // This row is added past the open data set, so only a real reread can raise its count to
    // before + 1.
    exec(u"Insert into Depot (IDKey, Text) values (gen_id(DepotGen, 1), 'Со стороны')"_s);
    // The edit is left unposted on purpose: the refresh has to drop it without a question or a
    // message and return to Browse.
    open->edit();
    open->setValue(u"TEXT"_s, u"Брошенная правка"_s);

    vorta::ui::Script script;
    EXPECT_EQ(SystemDM->RefreshDataSetCheck({closed.get(), nullptr, open.get()}), 0);
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_FALSE(closed->isOpen());
    ASSERT_TRUE(open->isOpen());
    EXPECT_EQ(open->state(), vorta::db::DataSetState::Browse);
    EXPECT_EQ(open->recordCount(), before + 1);
    EXPECT_FALSE(column(*open, u"TEXT"_s).contains(u"Брошенная правка"_s));
}

TEST_F(RecordsTest, OpenAndRefreshShowTheServerOrderAgain)
{
    // The first row gets the lower key and the second the higher one, while descending TEXT puts
    // "Я последний" before "А первый". The sorted order therefore differs from the order of the
    // keys.
    exec(u"Insert into Depot (IDKey, Text) values (gen_id(DepotGen, 1), 'А первый')"_s);
    exec(u"Insert into Depot (IDKey, Text) values (gen_id(DepotGen, 1), 'Я последний')"_s);
    auto depot = makeDepot();
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, false), 0);
    const QVariantList serverOrder = column(*depot, u"IDKEY"_s);

    struct Case
    {
        const char* what;
        std::function<void()> reopen;
    };
    const Case cases[] = {
        {"open",
         [&] {
             SystemDM->CloseDataSet({depot.get()});
             SystemDM->OpenDataSet({depot.get()}, false);
         }},
        {"refresh", [&] { SystemDM->RefreshDataSet({depot.get()}); }},
        {"refresh check", [&] { SystemDM->RefreshDataSetCheck({depot.get()}); }},
    };
    for (const Case& c : cases) {
        // Each helper clears the sort and both flags, so they are set afresh for every case.
        depot->setPersistentSorting(true);
        depot->setKeepSorting(true);
        depot->sortBy({{u"TEXT"_s, Qt::DescendingOrder}});
        // Without the helpers a persistent sort survives reopening.
        depot->close();
        depot->open();
        // Shows that the sort outlives a plain close and open. Without this check the comparison
        // below could pass although the helper had done nothing.
        ASSERT_NE(column(*depot, u"IDKEY"_s), serverOrder);
        c.reopen();
        EXPECT_EQ(column(*depot, u"IDKEY"_s), serverOrder) << c.what;
        EXPECT_TRUE(depot->sortKeys().isEmpty()) << c.what;
        EXPECT_FALSE(depot->persistentSorting()) << c.what;
        EXPECT_FALSE(depot->keepSorting()) << c.what;
    }
}

TEST_F(RecordsTest, CloseSwitchesOffTheLocalFilter)
{
    auto depot = makeDepot();
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, false), 0);
    // The filter rejects every row, but what counts is the switch: it has to be off after the
    // helper has closed the data set.
    depot->setFilter([](const vorta::db::RowRef&) { return false; });
    depot->setFiltered(true);
    SystemDM->CloseDataSet({depot.get()});
    EXPECT_FALSE(depot->isOpen());
    EXPECT_FALSE(depot->isFiltered());
}

TEST_F(RecordsTest, ReplaceableConditionTakesItsTextOrElseItsDefault)
{
    exec(u"Insert into Depot (IDKey, Text, IsDel) values (gen_id(DepotGen, 1), 'Удаленный', 1)"_s);
    const int all = scalar(u"Select count(*) from Depot"_s).toInt();
    const int alive = scalar(u"Select count(*) from Depot where IsDel = 0"_s).toInt();
    // Between @@ and @ stand the condition's name and, after %, its default. With no text set the
    // query reads "where IsDel=0"; after setCondition it reads "where IsDel >= 0", which takes in
    // the deleted row as well.
    auto depot = makeDataSet(u"Depot"_s,
                             u"Select * from Depot where @@DepotFilter%IsDel=0@ order by IDKey"_s);
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, false), 0);
    EXPECT_EQ(depot->recordCount(), alive);
    depot->setCondition(u"DepotFilter"_s, u"IsDel >= 0"_s);
    // The new condition takes effect when the data set is read again, so the refresh comes before
    // the second count.
    ASSERT_EQ(SystemDM->RefreshDataSet({depot.get()}), 0);
    EXPECT_EQ(depot->recordCount(), all);
    // If both counts were equal, the two checks above could not tell the default from the
    // replacement. The row inserted with IsDel = 1 keeps them apart.
    EXPECT_GT(all, alive);
}

TEST_F(RecordsTest, DetailFollowsItsMaster)
{
    exec(u"Insert into CustomerL1 (IDKey, Text) values (901, 'Опт')"_s);
    exec(u"Insert into CustomerL1 (IDKey, Text) values (902, 'Розница')"_s);
    struct Customer
    {
        int key;
        int group;
        QString name;
    };
    const Customer rows[] = {{911, 901, u"Альфа"_s}, {912, 901, u"Бета"_s}, {913, 902, u"Гамма"_s}};
    for (const Customer& c : rows)
        exec(u"Insert into Customer (IDKey, IDCustomerL1, Text) values (?K, ?G, ?T)"_s,
             {c.key, c.group, c.name});
    auto groups = makeDataSet(
        u"CustomerL1"_s, u"Select * from CustomerL1 where IDKey in (901, 902) order by IDKey"_s);
    // ?IDKEY is not set by hand: its value comes from the IDKEY of the master's current row.
    auto customers = makeDataSet(
        u"Customer"_s, u"Select * from Customer where IDCustomerL1 = ?IDKEY order by IDKey"_s);
    customers->setMaster(groups.get());
    // The master comes first in the group, so it has a current row by the time the detail is
    // opened.
    ASSERT_EQ(SystemDM->OpenDataSet({groups.get(), customers.get()}, true), 0);
    EXPECT_EQ(column(*customers, u"TEXT"_s), (QVariantList{u"Альфа"_s, u"Бета"_s}));
    // Moving the master is enough. On group 901 the detail holds 911 and 912; on 902 it holds 913,
    // with no call to reopen it.
    groups->next();
    EXPECT_EQ(column(*customers, u"TEXT"_s), QVariantList{u"Гамма"_s});
}

TEST_F(RecordsTest, FixedPointBlobAndCyrillicValuesRoundTripExactly)
{
    auto customers = makeDataSet(u"Customer"_s, u"Select * from Customer order by IDKey"_s);
    customers->setInsertSql(u"Insert into Customer (IDKey, Text, AmountLimit, Discription) "
                            u"values (?IDKEY, ?TEXT, ?AMOUNTLIMIT, ?DISCRIPTION)"_s);
    customers->setGenerator(u"CUSTOMERGEN"_s);
    ASSERT_EQ(SystemDM->OpenDataSet({customers.get()}, false), 0);

    // 18 digits: a binary double would turn the cents into .75.
    const auto amount = vorta::db::Decimal::fromString(u"1234567890123456.78");
    ASSERT_TRUE(amount.has_value());
    const QString text = u"Кіровоград — «Ґанок» №5 ЁЖЫЭЮЯ ёжыэюя"_s;
    QString blob;
    // Adds numbered lines until the text has at least 100000 characters; as each line differs, a
    // lost or swapped piece would show in the comparison.
    for (int i = 0; blob.size() < 100000; ++i)
        blob += u"Строка %1: Примечание для склада, їжак і ґава.\r\n"_s.arg(i);

    customers->append();
    customers->setValue(u"TEXT"_s, text);
    customers->setValue(u"AMOUNTLIMIT"_s, amount->toVariant());
    customers->setValue(u"DISCRIPTION"_s, blob);
    // Mode 0 posts and commits. The key is read only after that, since the generator supplies it
    // and the test does not.
    ASSERT_EQ(FAppDM->SaveDataSet(customers.get(), 0), 0);
    const QVariant key = customers->value(u"IDKEY"_s);

    // The server itself turns the number into text, so this checks the stored digits without any
    // conversion on the client.
    EXPECT_EQ(
        scalar(u"Select cast(AmountLimit as varchar(30)) from Customer where IDKey = ?K"_s, {key})
            .toString(),
        u"1234567890123456.78"_s);
    // A second data set fetches the row from the database; the first one might merely show the
    // values it was given.
    auto reread = makeDataSet(u"Reread"_s, u"Select * from Customer where IDKey = ?K"_s);
    reread->setParam(u"K"_s, key);
    ASSERT_EQ(SystemDM->OpenDataSet({reread.get()}, false), 0);
    ASSERT_EQ(reread->recordCount(), 1);
    EXPECT_EQ(reread->value(u"AMOUNTLIMIT"_s).toString(), u"1234567890123456.78"_s);
    EXPECT_EQ(reread->value(u"TEXT"_s).toString(), text);
    EXPECT_EQ(reread->value(u"DISCRIPTION"_s).toString(), blob);
    // char_length counts characters and QString::size() counts UTF-16 units. The two agree because
    // every character used here takes a single unit.
    EXPECT_EQ(
        scalar(u"Select char_length(Discription) from Customer where IDKey = ?K"_s, {key}).toInt(),
        blob.size());
}

TEST_F(RecordsTest, CachedUpdatesAreDiscardedOrAppliedTogether)
{
    exec(u"Insert into Depot (IDKey, Text) values (801, 'Кэш старый')"_s);
    exec(u"Insert into Depot (IDKey, Text) values (802, 'Кэш удаляемый')"_s);
    auto depot = makeDepot();
    depot->setSelectSql(u"Select * from Depot where IDKey between 801 and 899 order by IDKey"_s);
    depot->setCachedUpdates(true);
    // Reads the table directly and in key order, giving "Кэш старый|Кэш удаляемый" at the start.
    // It thus shows the server's side, apart from the cached rows.
    const auto texts = [] {
        return scalar(u"Select list(Text, '|') from (Select Text from Depot where IDKey between "
                      u"801 and 899 order by IDKey)"_s)
            .toString();
    };
    const QString stored = texts();

    // Discarding has to come first: it leaves rows 801 and 802 as they were, so the same edits can
    // be made again. After applying, 802 would be missing and locate would fail.
    for (bool apply : {false, true}) {
        ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, false), 0);
        ASSERT_TRUE(depot->locate(u"IDKEY"_s, 801));
        depot->edit();
        depot->setValue(u"TEXT"_s, u"Кэш новый"_s);
        depot->post();
        ASSERT_TRUE(depot->locate(u"IDKEY"_s, 802));
        depot->remove();
        depot->append();
        // The key is given by hand to keep the new row inside 801 to 899, the range both the data
        // set and texts() read.
        depot->setValue(u"IDKEY"_s, 803);
        depot->setValue(u"TEXT"_s, u"Кэш добавленный"_s);
        depot->post();
        EXPECT_TRUE(depot->hasPendingUpdates());
        EXPECT_EQ(texts(), stored) << "nothing reaches the server before apply";
        if (!apply) {
            depot->cancelUpdates();
            // Cancelling undoes all three kinds of change: the old text is back, the removed row
            // returns and the added one disappears.
            EXPECT_EQ(column(*depot, u"TEXT"_s),
                      (QVariantList{u"Кэш старый"_s, u"Кэш удаляемый"_s}));
            SystemDM->CloseDataSet({depot.get()});
            EXPECT_EQ(texts(), stored);
            continue;
        }
        depot->applyUpdates();
        // Applying and committing are separate steps. Afterwards 801 has its new text, 802 is gone
        // and 803 exists.
        FAppDM->TrWrite->commit();
        EXPECT_FALSE(depot->hasPendingUpdates());
        EXPECT_EQ(texts(), u"Кэш новый|Кэш добавленный"_s);
    }
}

TEST_F(RecordsTest, CurrencyNameComesFromOptionsWithUsdAsFallback)
{
    struct Case
    {
        QVariant stored;
        QString expected;
    };
    // The null case stands between two stored currencies, so USD has to come from the fallback and
    // not from the value read before.
    const Case cases[] = {{u"EUR"_s, u"EUR"_s}, {QVariant(), u"USD"_s}, {u"UAH"_s, u"UAH"_s}};
    for (const Case& c : cases) {
        exec(u"Update Options set IDCurrency = ?C"_s, {c.stored});
        vorta::ui::Script script;
        EXPECT_EQ(SystemDM->GetCurrencyName(), c.expected);
        EXPECT_TRUE(script.messages().isEmpty());
    }
    // The last case leaves UAH in the row, so USD is stored at the end.
    exec(u"Update Options set IDCurrency = 'USD'"_s);
}

} // namespace
