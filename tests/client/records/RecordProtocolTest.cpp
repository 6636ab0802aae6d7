/*
 * Checks the life of a record from insert or edit, through the record dialog, to saving,
 * cancelling, deleting or copying. A data set's events pass through its container to FAppDM, which
 * finds the dialog page by the data set's name, opens the lookups of that page, calls
 * RecordDialogFactory and closes the lookups again. The tests put their own function in place of
 * the dialog and note what it sees. SaveDataSet is called with 0 to post and commit and with 1 to
 * cancel. All writes share FAppDM->TrWrite, so its state after each step is part of what is
 * checked.
 */
#include "tests/client/records/RecordsFixture.h"
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"

#include <QApplication>
#include <QProgressBar>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::db::DataSetState;
using vorta::test::RecordsTest;
using vorta::ui::Button;

namespace {

const QString kServerError = u"Ошибка! Сообщение сервера:\r"_s;
const QString kOneRow =
    u"Таблица параметров OPTIONS содержит ровно одну строку: её можно только изменять."_s;

// A module window's container: passes inserts and edits on to the common handler.
class ModuleContainer : public vorta::db::DataSetsContainer
{
public:
    // Only events 5 and 7 are handed on, so opening, posting or closing a data set in this
    // container cannot bring up a dialog. The handler is given an AbstractDataSet while the common
    // one takes a DataSet, hence the cast.
    ModuleContainer()
    {
        setHandler([](AbstractDataSet& dataSet, int event) {
            if (event == 5 || event == 7)
                FAppDM->CommonAppDataSetEvent(qobject_cast<DataSet*>(&dataSet), event);
        });
    }
};

// One opening of the record dialog as the factory saw it.
struct DialogSeen
{
    DataSet* dataSet;
    int page;
    QStringList openLookups;
    DataSetState state;
};

// The names come in the order of the list below, not in the order of opening. A test that cares
// about the latter has to watch the AfterOpen events.
QStringList openLookups()
{
    QStringList names;
    for (DataSet* lookup :
         {FAppDM->ReportL1Dlg, FAppDM->ReportL2Dlg, FAppDM->CustomerL1Dlg, FAppDM->CommodityL0Dlg,
          FAppDM->CommodityL1Dlg, FAppDM->CommodityL2Dlg, FAppDM->CommodityDlg,
          FAppDM->DiscountCategoryDlg, FAppDM->SupplyCategoryDlg, FAppDM->DepotDlg,
          FAppDM->SupplierDlg, FAppDM->CustomerDlg}) {
        if (lookup->isOpen())
            names.append(lookup->name());
    }
    return names;
}

TEST_F(RecordsTest, RegistryMapsComponentNamesToPagesWhateverTheirCase)
{
    struct Case
    {
        QString name;
        int page;
    };
    // Names are compared whole but without regard to case: "CUSTOMER" finds page 6, while
    // "Custome" and "CustomerList" find nothing and give -1. An unnamed data set and a null
    // pointer give -1 as well.
    const Case cases[] = {
        {u"ReportL1"_s, 0},
        {u"Customer"_s, 6},
        {u"CUSTOMER"_s, 6},
        {u"customer"_s, 6},
        {u"CustomerL1"_s, 5},
        {u"Commodity"_s, 13},
        {u"CommodityDetails"_s, 14},
        {u"OrderList"_s, 15},
        {u"CommodityL0"_s, 16},
        {u"Invoice01"_s, 17},
        {u"Invoice04"_s, 20},
        {u"DealerShip04"_s, 24},
        {u"OrderContentRequest"_s, 26},
        {u"InventoryList"_s, 29},
        {u"UserProfile"_s, 31},
        {u"CustomerList"_s, -1},
        {u"Custome"_s, -1},
        {QString(), -1},
    };
    for (const Case& c : cases) {
        DataSet dataSet;
        dataSet.setName(c.name);
        EXPECT_EQ(FAppDM->GetDataSetIndex(&dataSet), c.page) << c.name.toStdString();
    }
    EXPECT_EQ(FAppDM->GetDataSetIndex(nullptr), -1);

    // Every lookup list a page names is a data set of the module.
    for (size_t page = 0; page < EditDialogTable.size(); ++page) {
        // The row number in EditDialogTable is the page number. The row's lookups are one text
        // separated by commas, so a misspelt name would come to light only here or when that
        // dialog is opened.
        const QString names = QString::fromLatin1(EditDialogTable[page].LookupDataSets);
        for (const QString& name : names.split(u',', Qt::SkipEmptyParts))
            EXPECT_NE(FAppDM->FindDataSet(name.trimmed()), nullptr)
                << page << " " << name.toStdString();
    }
    EXPECT_EQ(FAppDM->FindDataSet(u"supplierdlg"_s), FAppDM->SupplierDlg);
    EXPECT_EQ(FAppDM->FindDataSet(u"NoSuchDlg"_s), nullptr);
}

TEST_F(RecordsTest, InsertAndEditOpenTheRecordDialogWithItsLookupsOpen)
{
    exec(u"Insert into CustomerL1 (IDKey, Text) values (701, 'Постоянные')"_s);
    exec(u"Insert into Customer (IDKey, IDCustomerL1, Text) values (701, 701, 'Правка')"_s);
    struct Case
    {
        QString name;
        QString select;
        bool edit;
        int page; // -1: no dialog
        QStringList lookups;
    };
    // DepotList reads the same table as Depot but has no page, which shows that the name decides
    // and not the query. Depot has a page but no lookups, so its dialog opens with none of them
    // open.
    const Case cases[] = {
        {u"Customer"_s,
         u"Select * from Customer where IDKey = 701"_s,
         false,
         6,
         {u"CustomerL1Dlg"_s}},
        {u"CUSTOMER"_s,
         u"Select * from Customer where IDKey = 701"_s,
         true,
         6,
         {u"CustomerL1Dlg"_s}},
        {u"Commodity"_s,
         u"Select * from Commodity"_s,
         false,
         13,
         {u"CommodityL2Dlg"_s, u"DiscountCategoryDlg"_s, u"SupplyCategoryDlg"_s}},
        {u"Invoice02"_s, u"Select * from Invoice02"_s, false, 18, {u"DepotDlg"_s}},
        {u"Depot"_s, u"Select * from Depot"_s, false, 4, {}},
        {u"DepotList"_s, u"Select * from Depot"_s, false, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QList<DialogSeen> seen;
        QStringList opened;
        QList<QMetaObject::Connection> watches;
        for (DataSet* lookup :
             {FAppDM->CustomerL1Dlg, FAppDM->CommodityL2Dlg, FAppDM->DiscountCategoryDlg,
              FAppDM->SupplyCategoryDlg, FAppDM->DepotDlg}) {
            // Notes the lookups in the order they open, which openLookups() cannot tell.
            watches.append(QObject::connect(lookup, &AbstractDataSet::eventRaised,
                                            [&opened, lookup](DataSetEvent event) {
                                                if (event == DataSetEvent::AfterOpen)
                                                    opened.append(lookup->name());
                                            }));
        }
        // Takes the place of the dialog and only looks: it neither posts nor cancels. The lookups
        // are noted inside the call because they are closed again once it returns.
        FAppDM->RecordDialogFactory = [&seen](DataSet* dataSet, int page) {
            seen.append({dataSet, page, openLookups(), dataSet->state()});
        };
        // Declared before the data set and therefore destroyed after it, since the data set is
        // given a plain pointer to its container.
        ModuleContainer module;
        auto dataSet = makeDataSet(c.name, c.select);
        // Never run: the rows are cancelled; they only make the data set editable.
        dataSet->setInsertSql(u"Insert into Depot (IDKey) values (?IDKEY)"_s);
        dataSet->setUpdateSql(u"Update Depot set IDKey = ?IDKEY where IDKey = ?OLD_IDKEY"_s);
        dataSet->setContainer(&module);
        vorta::ui::Script script;
        ASSERT_EQ(SystemDM->OpenDataSet({dataSet.get()}, true), 0);
        if (c.edit)
            dataSet->edit();
        else
            dataSet->append();

        if (c.page < 0) {
            EXPECT_TRUE(seen.isEmpty());
        } else {
            // One insert or edit must bring up one dialog; a second entry would mean that the
            // event had been handled twice.
            ASSERT_EQ(seen.size(), 1);
            EXPECT_EQ(seen[0].dataSet, dataSet.get());
            EXPECT_EQ(seen[0].page, c.page);
            EXPECT_EQ(seen[0].openLookups, c.lookups);
            EXPECT_EQ(seen[0].state, c.edit ? DataSetState::Edit : DataSetState::Insert);
        }
        EXPECT_EQ(opened, c.lookups) << "opened in the listed order";
        EXPECT_TRUE(openLookups().isEmpty()) << "closed after the dialog";
        EXPECT_EQ(dataSet->state(), c.edit ? DataSetState::Edit : DataSetState::Insert);
        EXPECT_TRUE(script.messages().isEmpty());
        EXPECT_EQ(FAppDM->SaveDataSet(dataSet.get(), 1), 0);
        // The lookups are shared and live on, while the connected functions refer to the local
        // list opened. They are disconnected before that list goes.
        for (const auto& watch : watches)
            QObject::disconnect(watch);
    }
}

TEST_F(RecordsTest, NewKeyFromTheGeneratorOnNewRecordOrBeforePost)
{
    using Mode = DataSet::GeneratorMode;
    for (Mode mode : {Mode::OnNewRecord, Mode::BeforePost}) {
        const bool early = mode == Mode::OnNewRecord;
        SCOPED_TRACE(early ? "on new record" : "before post");
        auto depot = makeDepot();
        // OnNewRecord fetches the key as soon as the record is appended, BeforePost only when it
        // is saved. The checks before saving therefore expect opposite results.
        depot->setGenerator(u"DEPOTGEN"_s, u"IDKEY"_s, mode);
        // The starting text is not null. In the BeforePost case, which expects a null key in the
        // handler, a handler that was not called would thus fail the check.
        QVariant keyInHandler = u"not called"_s;
        depot->setHandler(DataSetEvent::OnNewRecord, [&keyInHandler](AbstractDataSet& d) {
            keyInHandler = d.value(u"IDKEY"_s);
        });
        ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, false), 0);
        depot->append();
        // In the early mode the key must already be there when the handler runs, so that a handler
        // can use it.
        EXPECT_EQ(keyInHandler.isNull(), !early);
        EXPECT_EQ(depot->value(u"IDKEY"_s).isNull(), !early);
        depot->setValue(u"TEXT"_s, u"Ключ"_s);
        ASSERT_EQ(FAppDM->SaveDataSet(depot.get(), 0), 0);

        const QVariant key = depot->value(u"IDKEY"_s);
        ASSERT_FALSE(key.isNull());
        // gen_id with a step of 0 reads the generator without moving it. If the key equals that
        // value, no further number was drawn after it.
        EXPECT_EQ(key.toLongLong(),
                  scalar(u"Select gen_id(DepotGen, 0) from rdb$database"_s).toLongLong());
        EXPECT_EQ(scalar(u"Select Text from Depot where IDKey = ?K"_s, {key}).toString(),
                  u"Ключ"_s);
        EXPECT_FALSE(FAppDM->TrWrite->isActive()) << "committed";
        EXPECT_EQ(depot->state(), DataSetState::Browse);
    }
}

TEST_F(RecordsTest, PostedRowIsReadBackAndWritesFindTheRowByItsOldKey)
{
    auto depot = makeDepot();
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, true), 0);
    depot->append();
    depot->setValue(u"TEXT"_s, u"Склад на Подоле"_s);
    ASSERT_EQ(FAppDM->SaveDataSet(depot.get(), 0), 0);
    // ISDEL is the server's default, not sent by the insert: only the re-read brings it.
    EXPECT_EQ(depot->value(u"ISDEL"_s), QVariant(0));
    const qlonglong oldKey = depot->value(u"IDKEY"_s).toLongLong();
    // The new key lies 100000 above the old one.
    const qlonglong newKey = oldKey + 100000;

    depot->edit();
    // The key itself is changed, so the update has to look for the row by the value it had before
    // the edit; searching by the new key would find no row.
    depot->setValue(u"IDKEY"_s, newKey);
    depot->setValue(u"TEXT"_s, u"Склад на Оболони"_s);
    ASSERT_EQ(FAppDM->SaveDataSet(depot.get(), 0), 0);
    EXPECT_EQ(scalar(u"Select count(*) from Depot where IDKey = ?K"_s, {oldKey}).toInt(), 0);
    EXPECT_EQ(scalar(u"Select Text from Depot where IDKey = ?K"_s, {newKey}).toString(),
              u"Склад на Оболони"_s);

    struct Case
    {
        Button answer;
        bool deleted;
    };
    // No comes first because it leaves the row in place for the Yes that follows.
    for (const Case& c : {Case{Button::No, false}, Case{Button::Yes, true}}) {
        vorta::ui::Script script;
        script.answer(c.answer);
        EXPECT_EQ(FAppDM->DeleteRecordDlg(depot.get()), c.deleted);
        ASSERT_EQ(script.messages().size(), 1);
        // The question quotes the TEXT of the current row, here the one saved by the edit above.
        EXPECT_EQ(script.messages()[0].text, u"Удалить строку [Склад на Оболони]? Вы уверены?"_s);
        EXPECT_EQ(script.messages()[0].icon, vorta::ui::Icon::Confirmation);
        EXPECT_EQ(script.messages()[0].buttons, vorta::ui::Buttons::YesNo);
        EXPECT_EQ(scalar(u"Select count(*) from Depot where IDKey = ?K"_s, {newKey}).toInt(),
                  c.deleted ? 0 : 1);
    }
    EXPECT_FALSE(FAppDM->TrWrite->isActive()) << "the delete was committed";
}

// Sets up a data set on OPTIONS, a table the database holds to exactly one row, so both its insert
// and its delete are statements that get refused. There is no generator: the delete finds the row
// by the currency it had when read. The caller owns the result.
std::unique_ptr<DataSet> makeOptions()
{
    auto options = std::make_unique<DataSet>();
    options->setName(u"Options"_s);
    options->setDatabase(FAppDM->FIBAppDB);
    options->setTransaction(FAppDM->TrRead);
    options->setUpdateTransaction(FAppDM->TrWrite);
    options->setSelectSql(u"Select * from Options"_s);
    options->setInsertSql(u"Insert into Options (IDCurrency) values (?IDCURRENCY)"_s);
    options->setDeleteSql(u"Delete from Options where IDCurrency = ?OLD_IDCURRENCY"_s);
    return options;
}

TEST_F(RecordsTest, PostRefusedByTheDatabaseKeepsTheValuesAndTheTransaction)
{
    auto options = makeOptions();
    ASSERT_EQ(SystemDM->OpenDataSet({options.get()}, true), 0);
    options->append();
    options->setValue(u"IDCURRENCY"_s, u"EUR"_s);

    vorta::ui::Script script;
    script.answer(Button::Ok);
    // The refused post gives -1 and one message, while the record stays in Insert with its values,
    // so that the user can correct it and save again.
    EXPECT_EQ(FAppDM->SaveDataSet(options.get(), 0), -1);
    ASSERT_EQ(script.messages().size(), 1);
    const QString text = script.messages()[0].text;
    EXPECT_TRUE(text.startsWith(kServerError)) << text.toStdString();
    EXPECT_TRUE(text.contains(kOneRow)) << text.toStdString();
    EXPECT_EQ(script.messages()[0].icon, vorta::ui::Icon::Error);
    EXPECT_EQ(options->state(), DataSetState::Insert);
    EXPECT_EQ(options->value(u"IDCURRENCY"_s).toString(), u"EUR"_s);
    EXPECT_TRUE(FAppDM->TrWrite->isActive()) << "left open for a correction";

    // Cancelling ends the transaction; nothing reached the table.
    EXPECT_EQ(FAppDM->SaveDataSet(options.get(), 1), 0);
    EXPECT_EQ(options->state(), DataSetState::Browse);
    EXPECT_FALSE(FAppDM->TrWrite->isActive());
    // Still the one row that was there before the attempt.
    EXPECT_EQ(scalar(u"Select count(*) from Options"_s).toInt(), 1);
}

TEST_F(RecordsTest, RefusedDeleteRollsBackTheWriteTransaction)
{
    // An earlier change waits uncommitted in the shared write transaction.
    auto depot = makeDepot();
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, true), 0);
    depot->append();
    depot->setValue(u"TEXT"_s, u"Ждет фиксации"_s);
    // Posted but not committed, so the row lives only in TrWrite, the transaction the delete below
    // will use too.
    depot->post();
    ASSERT_TRUE(FAppDM->TrWrite->isActive());

    auto options = makeOptions();
    ASSERT_EQ(SystemDM->OpenDataSet({options.get()}, true), 0);
    vorta::ui::Script script;
    // Yes answers the question, Ok closes the server's error that follows.
    script.answer(Button::Yes).answer(Button::Ok);
    EXPECT_FALSE(FAppDM->DeleteRecordDlg(options.get()));
    ASSERT_EQ(script.messages().size(), 2);
    // OPTIONS has an empty TEXT: the brackets stay, empty.
    EXPECT_EQ(script.messages()[0].text, u"Удалить строку []? Вы уверены?"_s);
    EXPECT_TRUE(script.messages()[1].text.startsWith(kServerError));
    EXPECT_TRUE(script.messages()[1].text.contains(kOneRow));
    EXPECT_FALSE(FAppDM->TrWrite->isActive());
    // The refused row must also remain in the data set, not just in the table.
    EXPECT_EQ(options->recordCount(), 1);
    EXPECT_EQ(scalar(u"Select count(*) from Options"_s).toInt(), 1);
    // The rollback covers the whole shared transaction, so the waiting Depot row is lost along
    // with the delete. Changes that must survive have to be committed before a delete is tried.
    EXPECT_EQ(scalar(u"Select count(*) from Depot where Text = 'Ждет фиксации'"_s).toInt(), 0);
}

TEST_F(RecordsTest, DeleteWithoutATextFieldAsksTheShortQuestion)
{
    exec(u"Insert into Depot (IDKey, Text) values (401, 'Без названия в выборке')"_s);
    // The query leaves TEXT out, so there is nothing to quote and the question comes without
    // brackets. OPTIONS above differs: it has the field, only empty.
    auto depot = makeDataSet(u"Depot"_s, u"Select IDKey from Depot where IDKey = 401"_s);
    depot->setDeleteSql(u"Delete from Depot where IDKey = ?OLD_IDKEY"_s);
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, true), 0);
    vorta::ui::Script script;
    // The answers are used in order: No for the first call, which must leave the row alone, and
    // Yes for the second.
    script.answer(Button::No).answer(Button::Yes);
    EXPECT_FALSE(FAppDM->DeleteRecordDlg(depot.get()));
    EXPECT_EQ(scalar(u"Select count(*) from Depot where IDKey = 401"_s).toInt(), 1);
    EXPECT_TRUE(FAppDM->DeleteRecordDlg(depot.get()));
    EXPECT_EQ(script.texts(), QStringList(2, u"Удалить строку? Вы уверены?"_s));
    EXPECT_EQ(scalar(u"Select count(*) from Depot where IDKey = 401"_s).toInt(), 0);
    EXPECT_TRUE(depot->isEmpty());
    // Nothing left to delete: nothing is asked.
    EXPECT_FALSE(FAppDM->DeleteRecordDlg(depot.get()));
    EXPECT_EQ(script.messages().size(), 2);
}

TEST_F(RecordsTest, CancelWithoutChangesOnlyEndsTheWriteTransaction)
{
    auto depot = makeDepot();
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, true), 0);
    // Started by hand, so there is an active transaction to end although no record is being
    // edited.
    FAppDM->TrWrite->start();
    const int rows = depot->recordCount();
    EXPECT_EQ(FAppDM->SaveDataSet(depot.get(), 1), 0);
    EXPECT_FALSE(FAppDM->TrWrite->isActive());
    EXPECT_EQ(depot->recordCount(), rows);
    // Nothing is being edited and no transaction is active by now; mode 2 has nothing to do either
    // and still returns 0.
    EXPECT_EQ(FAppDM->SaveDataSet(depot.get(), 2), 0);
}

TEST_F(RecordsTest, NewReportSubgroupIsLinkedToItsGroupAndSavedThroughTheDialog)
{
    exec(u"Insert into ReportL1 (IDKey, Text) values (601, 'Складские')"_s);
    QList<DialogSeen> seen;
    // Plays the user: it fills in the name and saves while append() is still running. When
    // append() returns, the record is already stored and the data set is back in Browse.
    FAppDM->RecordDialogFactory = [&seen](DataSet* dataSet, int page) {
        seen.append({dataSet, page, openLookups(), dataSet->state()});
        dataSet->setValue(u"TEXT"_s, u"Остатки по складам"_s);
        FAppDM->SaveDataSet(dataSet, 0);
    };
    ASSERT_EQ(SystemDM->OpenDataSet({FAppDM->ReportL1, FAppDM->ReportL2}, true), 0);
    // The group is chosen before the append, because the new subgroup takes its IDReportL1 from
    // the current row of ReportL1. The value 601 is not set anywhere else in the test.
    ASSERT_TRUE(FAppDM->ReportL1->locate(u"IDKEY"_s, 601));
    vorta::ui::Script script;
    FAppDM->ReportL2->append();

    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].page, 1);
    EXPECT_EQ(seen[0].openLookups, QStringList{u"ReportL1Dlg"_s});
    EXPECT_TRUE(openLookups().isEmpty());
    EXPECT_EQ(FAppDM->ReportL2->state(), DataSetState::Browse);
    const QVariant key = FAppDM->ReportL2->value(u"IDKEY"_s);
    EXPECT_EQ(scalar(u"Select IDReportL1 from ReportL2 where IDKey = ?K"_s, {key}).toInt(), 601);
    // The generator still stands at the record's key, so saving through the dialog did not draw a
    // second number.
    EXPECT_EQ(key.toLongLong(),
              scalar(u"Select gen_id(ReportL2Gen, 0) from rdb$database"_s).toLongLong());
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'\n').toStdString();
    // The detail is listed before its master, the reverse of the order in which they were opened.
    SystemDM->CloseDataSet({FAppDM->ReportL2, FAppDM->ReportL1});
}

TEST_F(RecordsTest, ReportPostErrorIsShownOnceAndRollsBack)
{
    // With no factory set, append() brings up no dialog and the test can fill in the record
    // itself.
    FAppDM->RecordDialogFactory = nullptr;
    ASSERT_EQ(SystemDM->OpenDataSet({FAppDM->ReportL1, FAppDM->ReportL2}, true), 0);
    FAppDM->ReportL1->append();
    // A name longer than the column is refused by the server.
    FAppDM->ReportL1->setValue(u"TEXT"_s, QString(150, u'Ж'));
    vorta::ui::Script script;
    script.answer(Button::Ok);
    EXPECT_EQ(FAppDM->SaveDataSet(FAppDM->ReportL1, 0), -1);
    // Exactly one message: the error must not be reported a second time on its way from the data
    // set to SaveDataSet.
    ASSERT_EQ(script.messages().size(), 1) << script.texts().join(u'\n').toStdString();
    EXPECT_TRUE(script.messages()[0].text.startsWith(kServerError));
    EXPECT_EQ(FAppDM->ReportL1->state(), DataSetState::Insert);
    // Unlike the refused OPTIONS post, which keeps the transaction open, a failed post of a report
    // group ends it. The record itself stays in Insert, so it is cancelled below before closing.
    EXPECT_FALSE(FAppDM->TrWrite->isActive());
    FAppDM->SaveDataSet(FAppDM->ReportL1, 1);
    SystemDM->CloseDataSet({FAppDM->ReportL2, FAppDM->ReportL1});
}

TEST_F(RecordsTest, RecordCopyTakesANewKeyAndLeavesKeysBlobsAndPictureTypeBehind)
{
    exec(u"Insert into Depot (IDKey, Text, Discription) values (501, 'Оригинал', 'Примечание')"_s);
    auto depot = makeDepot();
    // The server computes PictureExt as 'bmp' for each row, since the test needs a filled picture
    // type that the copy can leave out. The lower limit of 501 keeps other depots with smaller
    // keys out of the set.
    depot->setSelectSql(u"Select d.*, cast('bmp' as varchar(5)) as PictureExt from Depot d "
                        u"where IDKey >= 501 order by IDKey"_s);
    int routed = 0;
    vorta::db::DataSetsContainer module;
    // Counts every event that reaches the container, whatever its number.
    module.setHandler([&routed](AbstractDataSet&, int) { ++routed; });
    depot->setContainer(&module);
    ASSERT_EQ(SystemDM->OpenDataSet({depot.get()}, true), 0);
    ASSERT_TRUE(depot->locate(u"IDKEY"_s, 501));
    const int rows = depot->recordCount();
    // Opening and locating may already have raised events, so the count starts again at 0 right
    // before the copy.
    routed = 0;

    vorta::ui::Script script;
    SystemDM->CreateRecordCopy(depot.get());
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'\n').toStdString();
    EXPECT_EQ(routed, 0) << "no events reach the window while copying";
    // The container is silent only during the copy; if it stayed inactive, the window would miss
    // all later events.
    EXPECT_TRUE(module.isActive());
    EXPECT_EQ(depot->state(), DataSetState::Browse);
    EXPECT_EQ(depot->recordCount(), rows + 1);
    // The copy is the current record afterwards, so its key can be read directly and then used to
    // check the stored row.
    const QVariant key = depot->value(u"IDKEY"_s);
    EXPECT_NE(key.toInt(), 501);
    EXPECT_EQ(depot->value(u"TEXT"_s).toString(), u"Оригинал"_s);
    EXPECT_TRUE(depot->value(u"PICTUREEXT"_s).isNull());
    EXPECT_EQ(scalar(u"Select Text from Depot where IDKey = ?K"_s, {key}).toString(),
              u"Оригинал"_s);
    // The blob is looked up in the table, which shows that it was not stored, rather than just not
    // shown in the data set.
    EXPECT_TRUE(scalar(u"Select Discription from Depot where IDKey = ?K"_s, {key}).isNull());
    EXPECT_FALSE(FAppDM->TrWrite->isActive());
}

TEST_F(RecordsTest, RefusedRecordCopyIsCancelled)
{
    auto options = makeOptions();
    ASSERT_EQ(SystemDM->OpenDataSet({options.get()}, true), 0);
    vorta::ui::Script script;
    script.answer(Button::Ok);
    // The copy would be a second row in OPTIONS, which the database refuses.
    SystemDM->CreateRecordCopy(options.get());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.contains(kOneRow));
    // A copy has no dialog in which to correct it, so the failed record is not left in Insert: it
    // is cancelled, and the transaction ends with it.
    EXPECT_EQ(options->state(), DataSetState::Browse);
    EXPECT_EQ(options->recordCount(), 1);
    EXPECT_FALSE(FAppDM->TrWrite->isActive());
}

TEST_F(RecordsTest, LookupThatFailsToOpenIsReportedAndTheDialogStillOpens)
{
    const QString select = FAppDM->CustomerL1Dlg->selectSql();
    FAppDM->CustomerL1Dlg->setSelectSql(u"Select IDKey, Text from NoSuchGroups"_s);
    // The lookup belongs to the shared module, so its query is put back when the test ends, even
    // if an ASSERT leaves the function early.
    auto restore = qScopeGuard([select] { FAppDM->CustomerL1Dlg->setSelectSql(select); });
    int dialogs = 0;
    FAppDM->RecordDialogFactory = [&dialogs](DataSet*, int page) {
        EXPECT_EQ(page, 6);
        ++dialogs;
    };
    auto customer = makeDataSet(u"Customer"_s, u"Select * from Customer"_s);
    customer->setInsertSql(u"Insert into Customer (IDKey) values (?IDKEY)"_s);
    vorta::ui::Script script;
    script.answer(Button::Ok);
    ASSERT_EQ(SystemDM->OpenDataSet({customer.get()}, true), 0);
    customer->append();
    // This data set has no container, so append() alone opens no dialog. The insert event, number
    // 5, is passed to the common handler by hand.
    FAppDM->CommonAppDataSetEvent(customer.get(), 5);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.startsWith(kServerError));
    // The message closes with the name of the lookup that failed, and the dialog was called once
    // all the same.
    EXPECT_TRUE(script.messages()[0].text.endsWith(u"CustomerL1Dlg"_s));
    // Other events and other names open nothing.
    for (int event : {0, 1, 4, 6, 8, 9, 16, 19})
        FAppDM->CommonAppDataSetEvent(customer.get(), event);
    EXPECT_EQ(dialogs, 1);
    FAppDM->SaveDataSet(customer.get(), 1);
}

TEST_F(RecordsTest, ConnectionThatCannotBeMadeLeavesTheGroupUntouched)
{
    TFAppDM* sharedApp = FAppDM;
    TSystemDM* sharedSystem = SystemDM;
    // Creating the modules below changes the two global pointers, so they are kept and put back at
    // the end. The guard is declared before the inner modules and therefore runs after they are
    // destroyed.
    auto back = qScopeGuard([sharedApp, sharedSystem] {
        FAppDM = sharedApp;
        SystemDM = sharedSystem;
    });
    // Made while the shared modules are still in place, so the data set itself is sound and only
    // the group helper meets the broken connection.
    auto depot = makeDepot();
    vorta::test::ClientEnv env;
    // Points the settings at a database file that does not exist.
    env.writeConnection(env.programDir() + u"/missing.fdb"_s, {u"user_name=SYSDBA"_s});
    QProgressBar bar;
    bar.setRange(0, 100);
    // 40 is neither the start nor the end of the range, so a bar that had been reset or moved on
    // would be noticed.
    bar.setValue(40);
    {
        vorta::test::DataModules unreachable(env);
        SystemDM->SetProgressBar(&bar);
        vorta::ui::Script script;
        // Two answers for two calls, as each tries to connect and reports its own failure.
        script.answer(Button::Ok).answer(Button::Ok);
        EXPECT_EQ(SystemDM->OpenDataSet({depot.get()}, true), -1);
        EXPECT_EQ(SystemDM->PrepareDataSet({depot.get()}), -1);
        EXPECT_EQ(script.messages().size(), 2);
        // Only the connection's own reports, no message of the helpers.
        for (const QString& text : script.texts())
            EXPECT_FALSE(text.startsWith(kServerError)) << text.toStdString();
        // The helpers give up before they touch any member, the bar or the pointer, so there is
        // nothing to put back.
        EXPECT_FALSE(depot->isOpen());
        EXPECT_EQ(bar.value(), 40);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

} // namespace
