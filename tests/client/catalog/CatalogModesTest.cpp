/*
 * Checks the catalogue panel in modes 1 to 3, as a document window uses it, and inside the
 * catalogue window itself. SetUp writes one header with three items, a customer discount and stock
 * movements once and keeps the item keys in a static list, so the tests share these rows, and the
 * one that copies them deletes the copies again. Open puts the separate panel into a mode and
 * selects the shared header; tests that do not call it work on the panel inside form. A Script
 * object answers dialogs and records messages, so it is created before the action that raises
 * them.
 */
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/USearchDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/settings/IniFile.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/client/catalog/CatalogFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::CatalogFixture;

namespace {

// A document window's use of the panel: the three other modes with the parameters such a
// window sets, over three items with stock movements around today.
class CatalogModesTest : public CatalogFixture
{
protected:
    // The base SetUp comes first, since MakeHeader needs the database and reopens the window. The
    // rows are written only while keys is empty, that is, by the first test that runs.
    void SetUp() override
    {
        CatalogFixture::SetUp();
        if (keys.isEmpty()) {
            // The three items have equal prices, so differences between their expected rows come
            // from stock and discount category alone.
            keys = MakeHeader(u"Склад"_s,
                              {{u"UAH"_s, 100, 50}, {u"UAH"_s, 100, 50}, {u"UAH"_s, 100, 50}});
            const QString k0 = QString::number(keys[0]), k1 = QString::number(keys[1]);
            // date is an SQL expression put in without quotes, so the server evaluates it. IDTable
            // is 1 for a positive quantity and 2 otherwise.
            auto move = [](int id, const QString& item, const char16_t* date, int cost, int mark,
                           int quantity) {
                return u"insert into Remainder (IDKey, IDDate, IDDepot, IDCommodityDetails, "
                       u"PriceOwner, IDColor, Quantity, IDTable) values (%1, %2, 1, %3, %4, %5, "
                       u"%6, %7)"_s.arg(id)
                           .arg(QString::fromUtf16(date), item)
                           .arg(cost)
                           .arg(mark)
                           .arg(quantity)
                           .arg(quantity > 0 ? 1 : 2);
            };
            // Customer 701 gets 10 percent on category 1; the third item moves to category 2, for
            // which the customer has no discount row. The first item has 5 from yesterday and 3
            // and -1 for tomorrow at cost 50 with mark 1, and 2 at cost 60 with mark 0. The second
            // item's 2 and -2 cancel out.
            Exec({u"insert into CustomerL1 (IDKey, Text) values (700, 'Тест')"_s,
                  u"insert into Customer (IDKey, IDCustomerL1, Text, AmountLimit) values (701, "
                  u"700, 'Покупатель', 0)"_s,
                  u"insert into DiscountCustomer (IDCustomer, IDDiscountCategory, Discount) "
                  u"values (701, 1, 10)"_s,
                  u"update CommodityDetails set IDDiscountCategory = 2 where IDKey = "_s +
                      QString::number(keys[2]),
                  move(990001, k0, u"current_date - 1", 50, 1, 5),
                  move(990002, k0, u"current_date + 1", 50, 1, 3),
                  move(990003, k0, u"current_date + 1", 50, 1, -1),
                  move(990004, k0, u"current_date - 1", 60, 0, 2),
                  move(990005, k1, u"current_date - 1", 50, 1, 2),
                  move(990006, k1, u"current_date - 1", 50, 1, -2)});
        }
        host = std::make_unique<QWidget>();
        frame = new TCatalogFrame(host.get(), u"Тест вставка"_s);
        host->resize(1100, 600);
    }
    // host goes first and takes the frame with it while the data modules still exist; left to the
    // destructor, it would outlive them.
    void TearDown() override
    {
        host.reset();
        CatalogFixture::TearDown();
    }

    // The panel in a mode with the document window's parameters, on the test header.
    void Open(int Mode)
    {
        // The mode comes first because it decides which data set CurrentDetails returns, and the
        // condition and parameters must be in place before OpenDataSet. Each mode takes the date;
        // mode 1 adds currency and customer, mode 2 the depot, and mode 3 all three.
        frame->SetCatalogMode(Mode);
        frame->SetGridEditing(false);
        // Keeps sections marked as deleted out of the list; the jump to an item of such a section
        // depends on this.
        frame->CommodityL0->setCondition(u"SupplierFilter"_s, u"ISDel=0"_s);
        vorta::db::DataSet* ds = frame->CurrentDetails();
        ds->setParam(u"IDDate"_s, QDate::currentDate());
        if (Mode != 2)
            ds->setParam(u"IDCurrencyDlg"_s, u"UAH"_s);
        if (Mode == 1 || Mode == 3)
            ds->setParam(u"IDCustomer"_s, 701);
        if (Mode >= 2)
            ds->setParam(u"IDDepot"_s, 1);
        ASSERT_EQ(SystemDM->OpenDataSet(frame->LevelDataSets(), true), 0);
        frame->CatalogTree->reload();
        host->show();
        // Places the data sets on the shared header from the top level down, since each level
        // depends on the row chosen above it, and then moves the tree there. Levels count from 0,
        // so 3 is the header.
        ASSERT_TRUE(frame->CommodityL0->locate(u"TEXT"_s, u"Склад"_s));
        frame->CommodityL1->first();
        frame->CommodityL2->first();
        frame->Commodity->first();
        frame->CatalogTree->selectCurrent(3);
        QApplication::processEvents();
        ASSERT_EQ(frame->CatalogTree->currentLevel(), 3);
        ASSERT_TRUE(ds->isOpen());
    }

    QString Row(const QStringList& fields) const
    {
        // Uses the display text, so the expected strings hold formatted numbers such as 100,00
        // with a decimal comma.
        QStringList values;
        vorta::db::DataSet* ds = frame->CurrentDetails();
        for (const QString& f : fields)
            values << ds->fieldByName(f)->displayText();
        return values.join(u'/');
    }

    // Static because gtest makes a new fixture object for each test, while the rows behind these
    // keys stay in the suite's database.
    static QList<int> keys;
    std::unique_ptr<QWidget> host;
    TCatalogFrame* frame = nullptr;
};

QList<int> CatalogModesTest::keys;

TEST_F(CatalogModesTest, OrderModeShowsTheCustomersDiscountAndStockOnTheDate)
{
    Open(1);
    vorta::db::DataSet* ds = frame->CurrentDetails();
    EXPECT_EQ(ds, frame->CommodityDetailsOrderList);
    EXPECT_EQ(frame->CurrentGrid(), frame->GridOrderList);
    EXPECT_TRUE(frame->GridOrderList->isVisible());
    EXPECT_FALSE(frame->GridDetails->isVisible());
    // Tomorrow's receipt does not count, tomorrow's withdrawal does; the other mark is left out.
    const QStringList fields{u"DISCOUNT"_s, u"PRICESALE"_s, u"PRICESALEDISCOUNT"_s,
                             u"QuantityDepot"_s};
    // First item: 10 percent off 100 gives 90, and the stock is 5 - 1 = 4. Second: the same price,
    // with 2 - 2 = 0. Third: no discount for its category and no movements.
    const QStringList expected{u"10,00/100,00/90,00/4,00"_s, u"10,00/100,00/90,00/0,00"_s,
                               u"0,00/100,00/100,00/0,00"_s};
    auto* grid = frame->GridOrderList;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ds->locate(u"IDKEY"_s, keys[i]));
        EXPECT_EQ(Row(fields), expected[i]) << i;
        // Red for zero and no stock.
        const QModelIndex cell = grid->model()->index(ds->currentRow(), ds->fieldIndex(u"TEXT"_s));
        vorta::grid::CellParams params;
        // The hook is called directly for a cell that is neither selected nor focused, so that
        // neither state can affect the colour being checked.
        grid->clearSelection();
        grid->clearFocus();
        grid->cellParamsHook()(cell, grid->column(grid->columnByField(u"TEXT"_s)), params);
        // Only the first item has stock, so i > 0 picks exactly the rows expected in red.
        EXPECT_EQ(params.foreground == QColor(Qt::red), i > 0) << i;
    }
    for (QAction* a :
         {frame->NewCommodityL0, frame->NewCommodityDetails, frame->EditNode, frame->DeleteGrid,
          frame->ShowImg, frame->MacroL1, frame->MakeCopyGrid, frame->Save, frame->Cancel})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_TRUE(frame->QuickSearch->isVisible());
}

TEST_F(CatalogModesTest, RemainderAndSaleModesShowARowPerCostPriceAndMark)
{
    Open(2);
    vorta::db::DataSet* ds = frame->CurrentDetails();
    QStringList rows;
    // The rows are collected in whatever order the query gives and then sorted as text, so the
    // check does not depend on that order.
    for (ds->first(); !ds->eof(); ds->next())
        rows << Row({u"IDKEY"_s, u"PRICEOWNER"_s, u"IDCOLOR"_s, u"QUANTITY"_s});
    rows.sort();
    const QString k0 = QString::number(keys[0]);
    // Only the first item appears, once for each cost and mark: 5 - 1 = 4 at cost 50 and 2 at cost
    // 60. The second item nets to 0 and the third has no movements, so neither gets a row.
    EXPECT_EQ(rows, (QStringList{k0 + u"/50,00/1/4,00"_s, k0 + u"/60,00/0/2,00"_s}));

    // A jump to an item the mode does not show ends with the warning.
    vorta::ui::Script script;
    frame->JumpInDetails(keys[2]);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Указанный фрагмент не найден!"_s);
    EXPECT_EQ(frame->PendingKey(), -1);

    frame->CatalogTree->collapseAll();
    // Mode 3 gets a fresh panel. The old frame ends with its host, so both frame and ds have to be
    // assigned again before they are used.
    host.reset();
    host = std::make_unique<QWidget>();
    frame = new TCatalogFrame(host.get(), u"Тест вставка"_s);
    Open(3);
    ds = frame->CurrentDetails();
    rows.clear();
    for (ds->first(); !ds->eof(); ds->next())
        rows << Row({u"PRICEOWNER"_s, u"DISCOUNT"_s, u"PRICESALEDISCOUNT"_s, u"QUANTITY"_s});
    rows.sort();
    // The same two stocks as in mode 2, now with the customer's discount: the sale price of 100
    // becomes 90 whatever the cost price is.
    EXPECT_EQ(rows, (QStringList{u"50,00/10,00/90,00/4,00"_s, u"60,00/10,00/90,00/2,00"_s}));
}

TEST_F(CatalogModesTest, JumpMovesTheTreeToAnItemOfAnotherSection)
{
    TCatalogFrame* f = form->CatalogFrame1;
    // Starts in a demo section that shares no label with the target path, so the jump has to
    // change every level of the tree.
    SelectDemoHeader();
    f->JumpInDetails(keys[1]);
    QApplication::processEvents();
    EXPECT_EQ(f->CatalogTree->currentLevel(), 3);
    EXPECT_EQ(f->CatalogPath->text(), u"Склад\\Склад\\Склад\\Склад"_s);
    ASSERT_TRUE(f->CommodityDetails->isOpen());
    EXPECT_EQ(f->CommodityDetails->value(u"IDKEY"_s).toInt(), keys[1]);
    EXPECT_EQ(f->PendingKey(), -1);

    // An item that no longer exists leaves the tree where it was.
    vorta::ui::Script script;
    f->JumpInDetails(-5);
    EXPECT_EQ(f->CatalogPath->text(), u"Склад\\Склад\\Склад\\Склад"_s);
}

TEST_F(CatalogModesTest, CopiesTakeNewKeysWithoutPicturesDescriptionsOrItems)
{
    // Gives the source item a picture and a summary, so that an empty copy shows they were left
    // out and not merely missing from the start.
    Exec({u"update CommodityDetails set Picture = 'x', PictureExt = '.bmp', Summary = 'y' "
          u"where IDKey = "_s +
          QString::number(keys[0])});
    TCatalogFrame* f = form->CatalogFrame1;
    SelectPath({u"Склад"_s, u"Склад"_s, u"Склад"_s, u"Склад"_s});
    ASSERT_TRUE(f->CommodityDetails->locate(u"IDKEY"_s, keys[0]));
    // Brings the actions up to date with the row just located; trigger() does nothing on a
    // disabled action.
    f->CatalogActionsUpdate();
    vorta::ui::Script script;
    f->MakeCopyGrid->trigger();
    // In key order the original comes first, still with its picture, and the copy second with
    // neither picture nor summary.
    EXPECT_EQ(Select(u"select trim(coalesce(trim(PictureExt), '-') || '/' || "
                     u"iif(Picture is null and Summary is null, 'empty', 'blob')) from "
                     u"CommodityDetails where Text = 'Склад 0' order by IDKey"_s),
              (QVariantList{u".bmp/blob"_s, u"-/empty"_s}));
    EXPECT_EQ(
        Select(u"select count(distinct IDKey) from CommodityDetails where Text = 'Склад 0'"_s),
        QVariantList{u"2"_s});
    // The header's copy has a new key and no items.
    SelectPath({u"Склад"_s, u"Склад"_s, u"Склад"_s, u"Склад"_s});
    f->MakeCopyTree->trigger();
    // The original header now has 4 items, its own three and the copy made above, while the copied
    // header has 0.
    EXPECT_EQ(Select(u"select (select count(*) from CommodityDetails d where d.IDCommodity = "
                     u"c.IDKey) from Commodity c where c.Text = 'Склад' order by c.IDKey"_s),
              (QVariantList{u"4"_s, u"0"_s}));
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u"; "_s).toStdString();
    // Removes the copies, because the database outlives this test and the others count on one
    // header with three items. A copied item is known by a key above the third item's; of the
    // headers, the one with the lowest key stays.
    Exec({u"delete from CommodityDetails where IDKey > "_s + QString::number(keys[2]) +
              u" and Text = 'Склад 0'"_s,
          u"delete from Commodity where Text = 'Склад' and IDKey > (select min(IDKey) from "
          u"Commodity where Text = 'Склад')"_s});
}

TEST_F(CatalogModesTest, PictureIsSavedWithoutRecordDialogAndEventsComeBackAfterAFailure)
{
    TCatalogFrame* f = form->CatalogFrame1;
    SelectPath({u"Склад"_s, u"Склад"_s, u"Склад"_s, u"Склад"_s});
    ASSERT_TRUE(f->CommodityDetails->locate(u"IDKEY"_s, keys[1]));
    f->CatalogActionsUpdate();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"item.bmp"_s);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(file, "BMP"));
    vorta::ui::Script script;
    script.answerFile(file);
    bool recordDialog = false;
    // This handler is not expected to run. If it does, the flag reports it and reject() closes the
    // dialog so that it cannot block the test.
    script.onDialog(u"AppManagerDlg"_s, [&recordDialog](QDialog& d) {
        recordDialog = true;
        d.reject();
    });
    script.onDialog(
        u"TPictureDlg"_s,
        [](QDialog& d) {
            // The picture must be loaded before it is saved, so the buttons are searched in two
            // passes; the order of findChildren need not match the order of the clicks.
            for (QPushButton* b : d.findChildren<QPushButton*>()) {
                if (b->text().startsWith(u"Загрузить"_s))
                    b->click();
            }
            for (QPushButton* b : d.findChildren<QPushButton*>()) {
                if (b->text() == u"&Запись"_s)
                    b->click();
            }
        },
        1);
    f->ShowImg->trigger();
    EXPECT_FALSE(recordDialog);
    // Compares the extension and the byte count, so the stored picture must be as long as the file
    // it was loaded from.
    EXPECT_EQ(Select(u"select PictureExt || '/' || octet_length(Picture) from CommodityDetails "
                     u"where IDKey = "_s +
                     QString::number(keys[1])),
              QVariantList{u".bmp/"_s + QString::number(QFileInfo(file).size())});
    EXPECT_TRUE(f->CatalogContainer->isActive());

    // Stored bytes that are no picture of their kind: the edit is dropped, events come back.
    Exec({u"update CommodityDetails set Picture = 'garbage', PictureExt = '.jpg' where IDKey = "_s +
          QString::number(keys[1])});
    // The row was changed over another connection, so the panel's data set is refreshed before
    // ShowImg works on the new bytes.
    ASSERT_EQ(SystemDM->RefreshDataSet({f->CommodityDetails}), 0);
    f->ShowImg->trigger();
    EXPECT_TRUE(f->CatalogContainer->isActive());
    EXPECT_EQ(f->CommodityDetails->state(), vorta::db::DataSetState::Browse);
    EXPECT_FALSE(recordDialog);
}

TEST_F(CatalogModesTest, SaleViewShowsThreeColumnsAndTheUsersLayoutComesBack)
{
    SelectDemoHeader();
    TCatalogFrame* f = form->CatalogFrame1;
    vorta::grid::DBGrid* grid = f->GridDetails;
    // Hiding one column makes the user's layout differ from the view that shows all of them, so a
    // wrong restore would be noticed.
    grid->setColumnVisible(grid->columnByField(u"TEXTADD"_s), false);
    // grid is captured by reference, so after Reopen the same lambda reads the new window's grid,
    // once that variable is assigned again.
    auto visible = [&grid] {
        QStringList names;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->column(c).visible)
                names << grid->column(c).fieldName;
        }
        return names;
    };
    const QStringList users = visible();
    // Index 1 shows three columns, 2 shows all of them and 0 brings back the user's set. The
    // change handler is called explicitly after each new index.
    form->ViewTypeCombo->setCurrentIndex(1);
    form->ViewTypeComboChange();
    EXPECT_EQ(visible(), (QStringList{u"CODEPRIVATE"_s, u"TEXT"_s, u"PRICESALE"_s}));
    form->ViewTypeCombo->setCurrentIndex(2);
    form->ViewTypeComboChange();
    EXPECT_EQ(visible().size(), grid->columnCount());
    form->ViewTypeCombo->setCurrentIndex(0);
    form->ViewTypeComboChange();
    EXPECT_EQ(visible(), users);

    // Closed while "Продажа" is shown: the reopened window has the user's layout, shortcuts
    // and tree width.
    form->ViewTypeCombo->setCurrentIndex(1);
    form->ViewTypeComboChange();
    f->EditGrid->setShortcut(QKeySequence(u"Ctrl+E"_s));
    f->SetPanelLeftWidth(250);
    form->ToolButton18->setChecked(false);
    Reopen();
    SelectDemoHeader();
    // Reopen destroyed the old window, so f and grid must point into the new one before visible()
    // is called again.
    f = form->CatalogFrame1;
    grid = f->GridDetails;
    EXPECT_EQ(visible(), users);
    EXPECT_EQ(f->EditGrid->shortcut(), QKeySequence(u"Ctrl+E"_s));
    EXPECT_EQ(f->PanelLeftWidth(), 250);
    EXPECT_FALSE(form->ToolButton18->isChecked());
    EXPECT_FALSE(f->GridEditing());
    // The panel limits its width: 500 is cut to 300 here, while the 250 set earlier was kept as it
    // was.
    f->SetPanelLeftWidth(500);
    EXPECT_EQ(f->PanelLeftWidth(), 300);
    form->ToolButton18->setChecked(true);
}

} // namespace

namespace {

// "Найти..." searches the items by supplier code and jumps to the one chosen.
TEST_F(CatalogModesTest, QuickSearchJumpsToTheChosenItem)
{
    TCatalogFrame* f = form->CatalogFrame1;
    SelectDemoHeader();
    vorta::ui::Script script;
    QString title;
    // Runs while trigger() is still waiting for the dialog. If the search leaves nothing to
    // select, the click does not accept the dialog, and reject() closes it so that trigger() can
    // return.
    script.onDialog(u"SearchDlg"_s, [&title](QDialog& dialog) {
        auto& dlg = static_cast<TSearchDlg&>(dialog);
        title = dlg.windowTitle();
        dlg.FragmentEdit->setText(u"S00100"_s);
        dlg.SearchExecute();
        dlg.SelectBtn->click();
        if (dlg.result() != QDialog::Accepted)
            dlg.reject();
    });
    f->QuickSearch->trigger();
    EXPECT_EQ(title, u"Поиск [Наименования]"_s);
    // Reads the header's name from the database, so the test need not know where the demo data
    // keeps this item.
    const QVariantList path =
        Select(u"select d.Text from CommodityDetails e join Commodity d on d.IDKey = "
               u"e.IDCommodity where e.CodePrivate = 'S00100'"_s);
    ASSERT_EQ(path.size(), 1);
    // section with start 3 returns the path from its fourth part on: A\B\C\D gives D, the header's
    // label.
    EXPECT_EQ(f->CatalogPath->text().section(u'\\', 3), path[0].toString());
    ASSERT_TRUE(f->CommodityDetails->isOpen());
    EXPECT_EQ(f->CommodityDetails->value(u"CODEPRIVATE"_s).toString(), u"S00100"_s);
}

} // namespace

namespace {

// A document window lists ordinary sections only: a jump to an item of a deleted section stops
// with the warning and leaves the tree where it was.
TEST_F(CatalogModesTest, JumpThatCannotLocateALevelLeavesTheTree)
{
    // The rows are prepared before Open, which then loads the sections without this one. They stay
    // in the database under a name of their own, apart from the shared header.
    const QList<int> archived = MakeHeader(u"Снято"_s, {{u"UAH"_s, 1, 1}});
    Exec({u"update CommodityL0 set IsDel = 1 where Text = 'Снято'"_s});
    Open(1);
    const QString before = frame->CatalogPath->text();
    vorta::ui::Script script;
    // The item exists, but its section is not among the rows of CommodityL0, so the jump fails at
    // the top level. Path, current section and pending key must all end as if no jump had been
    // asked for.
    frame->JumpInDetails(archived[0]);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Указанный фрагмент не найден!"_s);
    EXPECT_EQ(frame->CatalogPath->text(), before);
    EXPECT_EQ(frame->CommodityL0->value(u"TEXT"_s).toString(), u"Склад"_s);
    EXPECT_EQ(frame->PendingKey(), -1);
}

} // namespace
