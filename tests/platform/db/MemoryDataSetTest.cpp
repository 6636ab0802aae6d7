/*
 * Exercises an in-memory table through the life of its rows: opening, moving, editing, posting,
 * sorting, filtering, cached updates and closing. Most tests start from the same four goods rows
 * and compare the key column, which shows both which rows are visible and their order. Others
 * attach a container or signal spies to see which events and signals each operation sends, and in
 * what order. Fields and initial rows are set up while the data set is still inactive, then open()
 * makes the rows current.
 */
#include "platform/db/MemoryDataSet.h"

#include "platform/db/DataSetsContainer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorta::db {
namespace {

// A small table of goods: key, name, price, date.
std::unique_ptr<MemoryDataSet> goods()
{
    auto ds = std::make_unique<MemoryDataSet>();
    ds->setName(QStringLiteral("Goods"));
    // The order of these calls fixes the field indexes: 0 is the key and 1 the text, which tests
    // below use as bare numbers.
    ds->addDataField(QStringLiteral("IDKEY"), FieldType::Integer);
    ds->addDataField(QStringLiteral("TEXT"), FieldType::String, 40)
        ->setLabel(QStringLiteral("Название"));
    ds->addDataField(QStringLiteral("PRICE"), FieldType::Decimal, 0, 2)
        ->setDisplayFormat(QStringLiteral("###,##0.00"));
    ds->addDataField(QStringLiteral("GRP"), FieldType::Integer);
    // Values are positional, one per field in the order added. Prices given as text are converted
    // to the field's two-place decimal, so "20" later reads 20.00; the missing price on key 3
    // serves the null cases.
    ds->setInitialRows({
        {1, QStringLiteral("Стол"), QStringLiteral("100.50"), 2},
        {2, QStringLiteral("стул"), QStringLiteral("20"), 1},
        {3, QStringLiteral("Шкаф"), QVariant(), 2},
        {4, QStringLiteral("Полка"), QStringLiteral("20"), 1},
    });
    return ds;
}

// Reads column 0 of the rows in their present order, so the integer key must be the first field.
// Sorting, filtering and deletion all show up in this list.
QList<int> keys(const AbstractDataSet& ds)
{
    QList<int> list;
    for (int r = 0; r < ds.recordCount(); ++r)
        list.append(ds.value(r, 0).toInt());
    return list;
}

TEST(MemoryDataSet, NavigationEditingAndBookmarks)
{
    auto ds = goods();
    EXPECT_EQ(ds->state(), DataSetState::Inactive);
    ds->open();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->currentRow(), 0);
    EXPECT_TRUE(ds->bof());
    // Field names are found regardless of letter case: the field was added as TEXT.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("text"))->label(), QStringLiteral("Название"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("PRICE"))->displayText(), QStringLiteral("100,50"));
    EXPECT_THROW(ds->fieldByName(QStringLiteral("NOPE")), Error);

    int seen = 0;
    // eof() turns true only when next() is tried on the last row. That attempt leaves the cursor
    // on row 3, so the loop counts all four rows and ends there.
    for (ds->first(); !ds->eof(); ds->next())
        ++seen;
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(ds->currentRow(), 3);

    ds->setCurrentRow(1);
    // Marks the row with key 2, which is returned to after the cancelled insert and deleted
    // further down.
    const Bookmark mark = ds->bookmark();
    // Insert before the current row, then cancel: nothing remains.
    ds->insert();
    // The new row takes index 1 and pushes the old current row down; it already counts as a record
    // before being posted.
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_EQ(ds->currentRow(), 1);
    EXPECT_EQ(ds->recordCount(), 5);
    ds->setValue(QStringLiteral("TEXT"), QStringLiteral("Тумба"));
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(keys(*ds), (QList<int>{1, 2, 3, 4}));

    // Edit and cancel restore the value; edit and post keep it; typed text converts.
    ds->gotoBookmark(mark);
    ds->edit();
    // Typed text may hold a group space and a comma. 1 234,555 is rounded to the field's scale of
    // 2 at once, giving 1234.56 even before the post.
    ds->fieldByName(QStringLiteral("PRICE"))->setValue(QStringLiteral("1 234,555"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("PRICE"))->asDecimal().toString(),
              QStringLiteral("1234.56"));
    // The value from before the edit stays readable until the edit ends, which is also what
    // cancel() brings back.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("PRICE"))->oldValue().toString(),
              QStringLiteral("20.00"));
    ds->cancel();
    EXPECT_EQ(ds->value(QStringLiteral("PRICE")).toString(), QStringLiteral("20.00"));
    ds->setValue(QStringLiteral("PRICE"), 25); // enters edit state by itself
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    // A rejected value throws without ending the edit, so the price of 25 set just before can
    // still be posted.
    EXPECT_THROW(ds->setValue(QStringLiteral("GRP"), QStringLiteral("abc")), Error);
    ds->post();
    EXPECT_EQ(ds->value(QStringLiteral("PRICE")).toString(), QStringLiteral("25.00"));

    // Append and post, delete; the bookmark of a deleted row is gone.
    ds->append();
    ds->setValue(QStringLiteral("IDKEY"), 5);
    ds->post();
    EXPECT_EQ(keys(*ds), (QList<int>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(ds->locate(QStringLiteral("IDKEY"), 2));
    ds->remove();
    EXPECT_FALSE(ds->bookmarkValid(mark));
    EXPECT_EQ(keys(*ds), (QList<int>{1, 3, 4, 5}));
    // The cursor keeps its index after a deletion, so row 1 is now the record with key 3.
    EXPECT_EQ(ds->currentRow(), 1);

    // Refreshed, or closed and opened again, the table keeps what was posted and drops a row
    // that was still being inserted.
    ds->refresh();
    EXPECT_EQ(keys(*ds), (QList<int>{1, 3, 4, 5}));
    ds->append();
    ds->setValue(QStringLiteral("IDKEY"), 6);
    ds->close();
    ds->open();
    EXPECT_EQ(keys(*ds), (QList<int>{1, 3, 4, 5}));
}

TEST(MemoryDataSet, LocateLookupSortAndFilter)
{
    auto ds = goods();
    ds->open();
    // Field names are joined by semicolons and matched with the values by position. When several
    // rows match, the first wins: price 20 with group 1 fits rows 1 and 3 and finds row 1. A null
    // value matches a null field.
    const struct
    {
        const char* fields;
        QVariantList values;
        LocateOptions options;
        int row; // -1: not found
    } cases[] = {
        {"TEXT", {QStringLiteral("СТУЛ")}, LocateOption::CaseInsensitive, 1},
        {"TEXT", {QStringLiteral("СТУЛ")}, {}, -1},
        {"TEXT", {QStringLiteral("Шк")}, LocateOption::PartialKey, 2},
        {"PRICE;GRP", {QStringLiteral("20"), 1}, {}, 1},
        {"PRICE", {QVariant()}, {}, 2},
        {"GRP;IDKEY", {1, 4}, {}, 3},
    };
    for (const auto& c : cases) {
        // Starting from row 0 lets the check below show that a failed search leaves the cursor
        // where it was.
        ds->first();
        const bool found = ds->locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.row >= 0) << c.fields;
        EXPECT_EQ(ds->currentRow(), c.row >= 0 ? c.row : 0) << c.fields;
    }
    EXPECT_EQ(ds->lookup(QStringLiteral("IDKEY"), {3}, QStringLiteral("TEXT")).toString(),
              QStringLiteral("Шкаф"));
    EXPECT_TRUE(ds->lookup(QStringLiteral("IDKEY"), {9}, QStringLiteral("TEXT")).isNull());

    // Two keys: group descending, then price ascending with nulls first; rows tie-broken stably.
    ds->setCurrentRow(3);
    const Bookmark polka = ds->bookmark();
    // Group 2 holds key 1 at 100.50 and key 3 with no price, so 3 comes first; in group 1, keys 2
    // and 4 both cost 20 and keep their source order.
    ds->sortBy({{QStringLiteral("GRP"), Qt::DescendingOrder},
                {QStringLiteral("PRICE"), Qt::AscendingOrder}});
    EXPECT_EQ(keys(*ds), (QList<int>{3, 1, 2, 4}));
    EXPECT_EQ(ds->rowOfBookmark(polka), 3);
    EXPECT_EQ(ds->currentRow(), 3);
    ds->sortBy({{QStringLiteral("TEXT"), Qt::AscendingOrder}});
    EXPECT_EQ(keys(*ds), (QList<int>{4, 1, 2, 3})); // case-insensitive: Полка, Стол, стул, Шкаф

    // Setting the predicate and switching it on are separate steps. The filtered rows keep the
    // sort in force, hence 4 before 2.
    ds->setFilter([](const RowRef& r) { return r.value(QStringLiteral("GRP")).toInt() == 1; });
    ds->setFiltered(true);
    EXPECT_EQ(keys(*ds), (QList<int>{4, 2}));
    ds->setFiltered(false);
    EXPECT_EQ(ds->recordCount(), 4);
    // Reopening returns to the source's order unless the sort is persistent.
    ds->close();
    ds->open();
    EXPECT_EQ(keys(*ds), (QList<int>{1, 2, 3, 4}));
    ds->setPersistentSorting(true);
    ds->sortBy({{QStringLiteral("IDKEY"), Qt::DescendingOrder}});
    ds->refresh();
    EXPECT_EQ(keys(*ds), (QList<int>{4, 3, 2, 1}));
}

TEST(MemoryDataSet, CalculatedAndLookupFields)
{
    // Declared before the goods because a lookup field there is given its address; locals are
    // destroyed in reverse order, so this set outlives the one referring to it.
    MemoryDataSet groups;
    groups.addDataField(QStringLiteral("IDKEY"), FieldType::Integer);
    groups.addDataField(QStringLiteral("TEXT"), FieldType::String, 20);
    groups.setInitialRows({{1, QStringLiteral("Стулья")}, {2, QStringLiteral("Столы")}});
    groups.open();

    auto ds = goods();
    Field* total =
        ds->addField(QStringLiteral("DOUBLED"), FieldType::Decimal, FieldKind::Calculated);
    total->setScale(2);
    Field* group =
        ds->addField(QStringLiteral("GROUPTEXT"), FieldType::String, FieldKind::Lookup, 20);
    group->setLookup(QStringLiteral("GRP"), &groups, QStringLiteral("IDKEY"),
                     QStringLiteral("TEXT"));
    // Runs with the row being calculated as the data set's current one, so fields are read and
    // written by name. For a null price nothing is assigned, and the calculated field stays null,
    // as row 2 shows.
    ds->setHandler(DataSetEvent::OnCalcFields, [](AbstractDataSet& d) {
        Field* price = d.fieldByName(QStringLiteral("PRICE"));
        if (!price->isNull())
            d.fieldByName(QStringLiteral("DOUBLED"))
                ->setValue(QVariant::fromValue(price->asDecimal() + price->asDecimal()));
    });
    // The container hears of every row's calculation (code 17), once per row on opening.
    DataSetsContainer container;
    int calculations = 0;
    container.setHandler([&](AbstractDataSet&, int code) { calculations += code == 17; });
    ds->setContainer(&container);
    ds->open();
    EXPECT_EQ(calculations, 4);
    // 100.50 + 100.50 = 201.00. The group text comes from matching GRP 2 against the key in the
    // other data set.
    EXPECT_EQ(ds->value(0, total->index()).toString(), QStringLiteral("201.00"));
    EXPECT_TRUE(ds->value(2, total->index()).isNull());
    EXPECT_EQ(ds->value(0, group->index()).toString(), QStringLiteral("Столы"));
    EXPECT_EQ(ds->value(1, group->index()).toString(), QStringLiteral("Стулья"));
    EXPECT_TRUE(group->isReadOnly());
    // An edit recalculates at once; a lookup follows its key.
    ds->setValue(QStringLiteral("PRICE"), QStringLiteral("1.25"));
    ds->setValue(QStringLiteral("GRP"), 1);
    // Both derived fields are checked before post(): 1.25 doubled is 2.50, and group 1 already
    // shows its own text.
    EXPECT_EQ(total->value().toString(), QStringLiteral("2.50"));
    EXPECT_EQ(group->value().toString(), QStringLiteral("Стулья"));
    ds->post();
    EXPECT_EQ(ds->value(0, total->index()).toString(), QStringLiteral("2.50"));
    EXPECT_THROW(group->setValue(QStringLiteral("x")), Error);
}

TEST(MemoryDataSet, LookupFollowsItsDataSetThroughChangesAndRefresh)
{
    MemoryDataSet groups;
    groups.addDataField(QStringLiteral("IDKEY"), FieldType::Integer);
    groups.addDataField(QStringLiteral("CODE"), FieldType::Decimal, 0, 2);
    groups.addDataField(QStringLiteral("TEXT"), FieldType::String, 20);
    // Key 2 appears twice on purpose, so the order of this set decides which text a lookup
    // returns.
    groups.setInitialRows({{1, QStringLiteral("1.50"), QStringLiteral("Стулья")},
                           {2, QVariant(), QStringLiteral("Столы")},
                           {2, QStringLiteral("7"), QStringLiteral("Столы-2")}});
    groups.open();
    auto ds = goods();
    Field* group =
        ds->addField(QStringLiteral("GROUPTEXT"), FieldType::String, FieldKind::Lookup, 20);
    group->setLookup(QStringLiteral("GRP"), &groups, QStringLiteral("IDKEY"),
                     QStringLiteral("TEXT"));
    ds->open();
    // Joins the lookup text of each row; a lookup that finds nothing adds an empty piece.
    auto shown = [&] {
        QStringList texts;
        for (int r = 0; r < ds->recordCount(); ++r)
            texts.append(ds->value(r, group->index()).toString());
        return texts.join(QLatin1Char('|'));
    };
    // Of two rows with one key the first in the current order is found.
    EXPECT_EQ(shown(), QStringLiteral("Столы|Стулья|Столы|Стулья"));
    // Keys are compared by value, not by their written form: 1.5 as text and 150 at scale 2 both
    // match the stored 1.50. A null key finds the row whose code is null.
    const struct
    {
        QVariant key;
        const char* text; // nullptr: no such row
    } byCode[] = {
        {QStringLiteral("1.5"), "Стулья"},
        {QVariant::fromValue(Decimal(150, 2)), "Стулья"},
        {7, "Столы-2"},
        {QVariant(), "Столы"},
        {QStringLiteral("1.51"), nullptr},
    };
    for (const auto& c : byCode) {
        const QVariant found =
            groups.lookup(QStringLiteral("CODE"), {c.key}, QStringLiteral("TEXT"));
        EXPECT_EQ(found.isNull(), c.text == nullptr) << c.key.toString().toStdString();
        if (c.text)
            EXPECT_EQ(found.toString(), QString::fromUtf8(c.text));
    }

    // Descending order puts Столы-2 ahead of Столы, so key 2 now resolves to the former although
    // the goods were not touched.
    groups.sortBy({{QStringLiteral("TEXT"), Qt::DescendingOrder}});
    EXPECT_EQ(shown(), QStringLiteral("Столы-2|Стулья|Столы-2|Стулья"));
    groups.first();
    groups.setValue(QStringLiteral("TEXT"), QStringLiteral("Стулья мягкие"));
    groups.post();
    EXPECT_EQ(shown(), QStringLiteral("Столы-2|Стулья мягкие|Столы-2|Стулья мягкие"));
    // Row 1 is Столы-2 in this order. With it removed, key 2 falls back to the remaining row with
    // that key.
    groups.setCurrentRow(1);
    groups.remove();
    EXPECT_EQ(shown(), QStringLiteral("Столы|Стулья мягкие|Столы|Стулья мягкие"));
    groups.refresh();
    EXPECT_EQ(groups.recordCount(), 2);
    EXPECT_EQ(shown(), QStringLiteral("Столы|Стулья мягкие|Столы|Стулья мягкие"));
    // A closed lookup set yields no text: four empty pieces leave three separators.
    groups.close();
    EXPECT_EQ(shown(), QStringLiteral("|||"));
}

TEST(MemoryDataSet, SortIsStableAndOrdersEveryTypeWithNullsFirst)
{
    MemoryDataSet ds;
    ds.addDataField(QStringLiteral("IDKEY"), FieldType::Integer);
    ds.addDataField(QStringLiteral("TEXT"), FieldType::String, 20);
    ds.addDataField(QStringLiteral("RATE"), FieldType::Double);
    ds.addDataField(QStringLiteral("PRICE"), FieldType::Decimal, 0, 2);
    ds.setInitialRows({
        {1, QStringLiteral("стол"), -0.5, QStringLiteral("1.10")},
        {2, QStringLiteral("Столик"), 2.0, QVariant()},
        {3, QStringLiteral("Стол"), -0.5, QStringLiteral("-1.10")},
        {4, QVariant(), -1e300, QStringLiteral("1.1")},
        {5, QStringLiteral("стол"), QVariant(), QStringLiteral("-1.10")},
        {6, QStringLiteral("Стул"), 0.0, QStringLiteral("1.10")},
    });
    ds.open();
    // Descending is not ascending reversed. Keys 1 and 5 hold the same text and stay in that order
    // both ways, while nulls move from first to last. Prices 1.1 and 1.10 count as equal.
    const struct
    {
        QList<SortKey> keys;
        QList<int> order;
    } cases[] = {
        // Case-insensitive, the exact text breaking ties; equal rows keep their order.
        {{{QStringLiteral("TEXT"), Qt::AscendingOrder}}, {4, 3, 1, 5, 2, 6}},
        {{{QStringLiteral("TEXT"), Qt::DescendingOrder}}, {6, 2, 1, 5, 3, 4}},
        {{{QStringLiteral("RATE"), Qt::AscendingOrder}}, {5, 4, 1, 3, 6, 2}},
        {{{QStringLiteral("PRICE"), Qt::AscendingOrder}}, {2, 3, 5, 1, 4, 6}},
        {{{QStringLiteral("PRICE"), Qt::DescendingOrder},
          {QStringLiteral("IDKEY"), Qt::DescendingOrder}},
         {6, 4, 1, 5, 3, 2}},
        {{{QStringLiteral("RATE"), Qt::AscendingOrder},
          {QStringLiteral("TEXT"), Qt::DescendingOrder}},
         {5, 4, 1, 3, 6, 2}},
    };
    for (const auto& c : cases) {
        // Ties follow the source order, not the order left by the previous case. The rate sort
        // leaves 5 before 3, yet the price sort after it puts 3 before 5 at -1.10.
        ds.sortBy(c.keys);
        EXPECT_EQ(keys(ds), c.order) << c.keys.front().field.toStdString();
    }
}

TEST(MemoryDataSet, EventsReachTheContainerInOrder)
{
    auto ds = goods();
    DataSetsContainer container;
    QList<int> codes;
    container.setHandler([&](AbstractDataSet& d, int code) {
        EXPECT_EQ(&d, ds.get());
        codes.append(code);
    });
    ds->setContainer(&container);
    // The own handlers log negative codes, so the order between the two shows.
    for (int e = 0; e < 20; ++e) {
        if (e == 17)
            continue;
        // Subtracting 100 keeps event 0 negative too, so it cannot be confused with the
        // container's code 0.
        ds->setHandler(static_cast<DataSetEvent>(e),
                       [&codes, e](AbstractDataSet&) { codes.append(-e - 100); });
    }
    // Returns just the container's codes and empties the log, so each check below sees one
    // operation alone.
    const auto take = [&] {
        QList<int> out;
        for (int c : codes)
            if (c >= 0)
                out.append(c);
        codes.clear();
        return out;
    };
    ds->open();
    EXPECT_EQ(take(), (QList<int>{0, 1, 15}));
    ds->next();
    EXPECT_EQ(take(), (QList<int>{14, 15}));
    ds->insert();
    // The cursor move is nested inside the insert: 14 and 15, the pair next() produced, appear
    // between and after the insert's own codes.
    EXPECT_EQ(take(), (QList<int>{4, 14, 16, 5, 15}));
    ds->post();
    EXPECT_EQ(take(), (QList<int>{8, 9}));
    ds->edit();
    EXPECT_EQ(take(), (QList<int>{6, 7}));
    // The log was emptied just before, so both sides are visible: the own handler runs first for
    // the before event and last for the after event.
    ds->cancel();
    // BeforeCancel reaches the container after the data set's own handler.
    EXPECT_EQ(codes, (QList<int>{-110, 10, 11, -111}));
    codes.clear();
    ds->remove();
    EXPECT_EQ(take(), (QList<int>{12, 14, 13, 15}));
    ds->refresh();
    EXPECT_EQ(take(), (QList<int>{18, 19}));
    // An inactive container receives nothing, while the data set's own handlers still run, here
    // for events 2 and 3.
    container.setActive(false);
    ds->close();
    EXPECT_EQ(codes, (QList<int>{-102, -103}));
}

TEST(MemoryDataSet, AHandlerStopsAnOperationAndTheRowStays)
{
    auto ds = goods();
    DataSetsContainer container;
    // The container's handler can both fill in a new record and veto an operation: an exception
    // thrown from it passes out through the call that raised the event.
    container.setHandler([](AbstractDataSet& d, int code) {
        if (code == int(DataSetEvent::OnNewRecord))
            d.setValue(QStringLiteral("GRP"), 7); // a default set by the window
        if (code == int(DataSetEvent::BeforePost) && d.value(QStringLiteral("TEXT")).isNull())
            throw Error(QStringLiteral("Ошибка! Нет названия"));
    });
    ds->setContainer(&container);
    ds->fieldByName(QStringLiteral("PRICE"))->setDefaultValue(QStringLiteral("1.5"));
    ds->open();
    ds->append();
    EXPECT_EQ(ds->value(QStringLiteral("GRP")).toInt(), 7);
    EXPECT_EQ(ds->value(QStringLiteral("PRICE")).toString(), QStringLiteral("1.50"));
    // Neither the field's default nor the value set during OnNewRecord counts as a user's change.
    EXPECT_FALSE(ds->isModified());
    ds->setValue(QStringLiteral("IDKEY"), 9);
    EXPECT_THROW(ds->post(), Error);
    // The failed post leaves the record in insert state with its entered key, so adding the
    // missing name is enough to post it.
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_EQ(ds->value(QStringLiteral("IDKEY")).toInt(), 9);
    ds->setValue(QStringLiteral("TEXT"), QStringLiteral("Тумба"));
    ds->post();
    EXPECT_EQ(ds->recordCount(), 5);
    // The exception comes before the row is taken out, so the count stays at 5.
    ds->setHandler(DataSetEvent::BeforeDelete, [](AbstractDataSet&) { throw Abort(); });
    EXPECT_THROW(ds->remove(), Abort);
    EXPECT_EQ(ds->recordCount(), 5);
}

TEST(MemoryDataSet, CachedUpdatesCancelRestoresEveryRow)
{
    auto ds = goods();
    ds->setCachedUpdates(true);
    ds->open();
    // Three kinds of pending change follow: an edit of key 1, the deletion of key 2 and a new key
    // 10.
    ds->setValue(QStringLiteral("TEXT"), QStringLiteral("Изменено"));
    ds->post();
    ds->next();
    ds->remove();
    ds->append();
    ds->setValue(QStringLiteral("IDKEY"), 10);
    ds->post();
    EXPECT_TRUE(ds->hasPendingUpdates());
    EXPECT_EQ(keys(*ds), (QList<int>{1, 3, 4, 10}));
    // Caching cannot be switched off while changes are pending; they must be settled first.
    EXPECT_THROW(ds->setCachedUpdates(false), Error);
    ds->cancelUpdates();
    EXPECT_FALSE(ds->hasPendingUpdates());
    EXPECT_EQ(keys(*ds), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(ds->value(0, 1).toString(), QStringLiteral("Стол"));
}

TEST(MemoryDataSet, ViewsHearOfEveryChange)
{
    auto ds = goods();
    // The spies are attached before open() so that its reset and its state change are counted.
    QSignalSpy reset(ds.get(), &AbstractDataSet::layoutReset);
    QSignalSpy inserted(ds.get(), &AbstractDataSet::rowInserted);
    QSignalSpy removed(ds.get(), &AbstractDataSet::rowRemoved);
    QSignalSpy changed(ds.get(), &AbstractDataSet::dataChanged);
    QSignalSpy moved(ds.get(), &AbstractDataSet::currentRowChanged);
    QSignalSpy states(ds.get(), &AbstractDataSet::stateChanged);
    ds->open();
    EXPECT_EQ(reset.count(), 1);
    ds->setCurrentRow(2);
    // Opening sends a reset but no cursor signal, so the single entry belongs to setCurrentRow(2).
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 2);
    ds->insert();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 2);
    // Drops any change signals from the insert, leaving the one caused by setValue: row 2, field
    // index 1.
    changed.clear();
    ds->setValue(QStringLiteral("TEXT"), QStringLiteral("x"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 1);
    ds->cancel();
    // Cancelling an insert reaches views as the removal of the row announced earlier.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 2);
    // Inactive -> Browse -> Insert -> Browse
    EXPECT_EQ(states.count(), 3);
    // Signals wait while controls are disabled, then come as one reset.
    reset.clear();
    moved.clear();
    ds->disableControls();
    // Two cursor moves are made while signals are held; enabling controls reports them as a single
    // cursor change.
    ds->last();
    ds->first();
    EXPECT_EQ(moved.count(), 0);
    ds->enableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(moved.count(), 1);
}

} // namespace
} // namespace vorta::db
