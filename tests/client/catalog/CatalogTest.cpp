/*
 * Drives the catalogue form as a user would, by selecting a tree path, triggering actions and
 * answering the record dialog from a script, and then compares the result with what SQL returns
 * from the database. The form's data sets and the database are checked separately, because a row
 * can be changed in one and not yet in the other. Action states have to be refreshed before a
 * trigger that depends on them. Several tests change rows through SQL and put them back or delete
 * them at their end, so an early exit from such a test leaves its changes behind.
 */
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UActionDispatcher.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/URecordPages.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::CatalogFixture;

namespace {

// The record dialog's line edits filled and "&Запись" pressed; the page shown is noted.
vorta::ui::Script::DialogHandler Fill(QList<QPair<QString, QString>> values, int* page = nullptr)
{
    // The values are captured by copy because the handler runs after Fill has returned. The page
    // pointer is not copied in depth, so its variable must outlive the dialog.
    return [values, page](QDialog& d) {
        auto& dlg = static_cast<TAppManagerDlg&>(d);
        if (page)
            *page = dlg.Page();
        for (const auto& [field, text] : values) {
            auto* edit = qobject_cast<QLineEdit*>(dlg.Editor(field));
            // Stops the handler before the save button is pressed if the page has no line edit for
            // the field, so a half-filled record is not saved.
            ASSERT_NE(edit, nullptr) << field.toStdString();
            edit->setText(text);
        }
        dlg.SaveBtn->click();
    };
}

class CatalogTest : public CatalogFixture
{
};

// Works from the top level down, since each new record is attached to the tree node selected
// before the action. The page number noted by the handler shows that the action opened the right
// kind of record.
TEST_F(CatalogTest, BuildsSectionGroupSubgroupHeaderAndItemWithTheirDefaults)
{
    TCatalogFrame* f = form->CatalogFrame1;
    form->ToolButton18->setChecked(false);
    vorta::ui::Script script;
    int page = -1;
    script.onDialog(u"AppManagerDlg"_s, Fill({{u"TEXT"_s, u"Сантехника"_s}}, &page), 1);
    f->NewCommodityL0->trigger();
    EXPECT_EQ(page, 16);
    // Select yields one value per row, so the columns are joined with slashes. A key of 17 would
    // come back as 17/0 and is split again below.
    const QVariantList section =
        Select(u"select IDKey || '/' || IsDel from CommodityL0 where Text = 'Сантехника'"_s);
    ASSERT_EQ(section.size(), 1);
    const int sectionKey = section[0].toString().section(u'/', 0, 0).toInt();
    EXPECT_GT(sectionKey, 3); // from the generator, after the demo's three
    EXPECT_EQ(section[0].toString().section(u'/', 1), u"0"_s);

    SelectPath({u"Сантехника"_s});
    script.onDialog(u"AppManagerDlg"_s, Fill({{u"TEXT"_s, u"Смесители"_s}}, &page), 1);
    f->NewCommodityL1->trigger();
    EXPECT_EQ(page, 11);
    SelectPath({u"Сантехника"_s, u"Смесители"_s});
    script.onDialog(u"AppManagerDlg"_s, Fill({{u"TEXT"_s, u"Кухонные"_s}}, &page), 1);
    f->NewCommodityL2->trigger();
    EXPECT_EQ(page, 12);
    SelectPath({u"Сантехника"_s, u"Смесители"_s, u"Кухонные"_s});
    script.onDialog(u"AppManagerDlg"_s, Fill({{u"TEXT"_s, u"Смеситель Гранд"_s}}, &page), 1);
    f->NewCommodity->trigger();
    EXPECT_EQ(page, 13);
    // Climbs from the header through its subgroup and group to the section key, which proves the
    // whole chain of parents as well as the defaults. With section key 17 the text ends in
    // Кухонные/Смесители/17. A NULL in one of the joined columns would make the whole SQL text
    // NULL, so the match also shows that each of them was filled.
    EXPECT_EQ(Select(u"select d.IDMeasure || '/' || d.IDCurrency || '/' || d.FormulaTarget || '/' "
                     u"|| d.Factor || '/' || d.IsGroup || '/' || d.SaleDiscount || '/' || "
                     u"c2.Text || '/' || c1.Text || '/' || c1.IDCommodityL0 from Commodity d "
                     u"join CommodityL2 c2 on c2.IDKey = d.IDCommodityL2 join CommodityL1 c1 on "
                     u"c1.IDKey = c2.IDCommodityL1 where d.Text = 'Смеситель Гранд'"_s),
              QVariantList{u"Штука/UAH/1/-1.00/0/0.00/Кухонные/Смесители/"_s +
                           QString::number(sectionKey)});

    // The header's defaults of the items, then an item made in the record dialog on page 14.
    Exec({u"update Commodity set IDMeasure = 'Упаковка', PropertyText = 'Хром', IDCurrency = "
          u"'EUR', TaxDuties = 20, FormulaText = 'PRICEIN*2' where Text = 'Смеситель Гранд'"_s});
    // The header was changed by SQL behind the form's back, so it is opened again to read the new
    // values. The frame pointer and the grid editing toggle are set afresh afterwards.
    Reopen();
    f = form->CatalogFrame1;
    form->ToolButton18->setChecked(false);
    SelectPath({u"Сантехника"_s, u"Смесители"_s, u"Кухонные"_s, u"Смеситель Гранд"_s});
    EXPECT_EQ(f->CatalogPath->text(), u"Сантехника\\Смесители\\Кухонные\\Смеситель Гранд"_s);
    EXPECT_EQ(f->CatalogTree->currentImage(), 33);
    ASSERT_TRUE(f->CommodityDetails->isOpen());
    script.onDialog(u"AppManagerDlg"_s, Fill({{u"TEXT"_s, u"Гранд 35 мм"_s}}, &page), 1);
    f->NewCommodityDetails->trigger();
    EXPECT_EQ(page, 14);
    // Only the text was typed in the dialog. Measure, property, currency, tax and formula must
    // equal the values just written to the header, with 20 read back as 20.00, while both prices
    // start at zero.
    EXPECT_EQ(
        Select(u"select IDMeasure || '/' || PropertyText || '/' || IDCurrency || '/' || "
               u"TaxDuties || '/' || FormulaText || '/' || PricePrivate || '/' || "
               u"PriceOwner || '/' || IsDel from CommodityDetails where Text = 'Гранд 35 мм'"_s),
        QVariantList{u"Упаковка/Хром/EUR/20.00/PRICEIN*2/0.00/0.00/0"_s});
    // The open data set must already contain the new item, without another Reopen.
    EXPECT_EQ(f->CommodityDetails->recordCount(), 1);
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u"; "_s).toStdString();
}

TEST_F(CatalogTest, DeletedSectionComesLastLockedAndDocumentWindowsDoNotListIt)
{
    // The fixed key lets the last statement of the test remove exactly this row.
    Exec({u"insert into CommodityL0 (IDKey, Text, IsDel) values (900, 'Архив', 1)"_s});
    Reopen();
    TCatalogFrame* f = form->CatalogFrame1;
    QStandardItemModel* model = f->CatalogTree->treeModel();
    const int last = model->rowCount() - 1;
    EXPECT_EQ(model->index(last, 0).data().toString(), u"Архив"_s);
    EXPECT_EQ(model->index(last, 0).data(vorta::tree::DBTreeView::ImageRole).toInt(), 53);
    EXPECT_EQ(model->index(0, 0).data(vorta::tree::DBTreeView::ImageRole).toInt(), 20);
    SelectPath({u"Архив"_s});
    // These commands must be disabled while the deleted section is selected; going to an ordinary
    // section afterwards shows that the lock follows the selection.
    for (QAction* a : {f->EditNode, f->DeleteNode, f->MakeCopyTree, f->MacroL2})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    SelectPath({model->index(0, 0).data().toString()});
    EXPECT_TRUE(f->EditNode->isEnabled());

    // A document window's panel lists ordinary sections only.
    f->CommodityL0->setCondition(u"SupplierFilter"_s, u"ISDel=0"_s);
    // The new condition reaches the rows only when the data set is read again, and the tree shows
    // them only after its own reload.
    ASSERT_EQ(SystemDM->RefreshDataSet({f->CommodityL0}), 0);
    f->CatalogTree->reload();
    QStringList labels;
    for (int r = 0; r < model->rowCount(); ++r)
        labels << model->index(r, 0).data().toString();
    EXPECT_FALSE(labels.contains(u"Архив"_s)) << labels.join(u", "_s).toStdString();
    // Comparing the count with the table catches a filter that also drops ordinary sections, which
    // the check for the one missing label would not notice.
    EXPECT_EQ(QString::number(labels.size()),
              Select(u"select count(*) from CommodityL0 where IsDel = 0"_s).value(0).toString());
    Exec({u"delete from CommodityL0 where IDKey = 900"_s});
}

// Takes one row through three outcomes in turn: a successful save, a save refused by the server,
// and a cancel. Each stage relies on the state left by the one before.
TEST_F(CatalogTest, GridEditingCommitsKeepsARefusedRowAndCancelReReads)
{
    TCatalogFrame* f = form->CatalogFrame1;
    SelectDemoHeader();
    vorta::db::DataSet* items = f->CommodityDetails;
    ASSERT_TRUE(items->isOpen());
    ASSERT_GT(items->recordCount(), 0);
    const int key = items->value(u"IDKEY"_s).toInt();
    // Kept as text from the database so that the price can be written back by SQL at the end of
    // the stages.
    const QString original =
        Select(u"select PricePrivate from CommodityDetails where IDKey = "_s + QString::number(key))
            .value(0)
            .toString();

    // Typed into the grid and saved: a second connection sees the price at once.
    auto* model = f->GridDetails->dataSetModel();
    const int column = items->fieldIndex(u"PRICEPRIVATE"_s);
    // The grid takes the decimal comma a user types; the database must then return 123.45.
    ASSERT_TRUE(model->setData(model->index(items->currentRow(), column), u"123,45"_s));
    vorta::ui::Script script;
    // The shell's dispatcher runs the window's rules: the edited row can be saved.
    TActionDispatcher::Instance()->UpdateNow();
    EXPECT_TRUE(f->Save->isEnabled());
    f->Save->trigger();
    EXPECT_EQ(Select(u"select PricePrivate from CommodityDetails where IDKey = "_s +
                     QString::number(key)),
              QVariantList{u"123.45"_s});
    EXPECT_EQ(items->state(), vorta::db::DataSetState::Browse);

    // A category the server does not know: the message, and the row keeps the user's value.
    items->edit();
    // Setting the value only changes the row in memory. The refusal comes from the server when
    // Save is triggered.
    items->setValue(u"IDDISCOUNTCATEGORY"_s, 987654);
    form->UpdateActions();
    f->Save->trigger();
    // An assertion, not an expectation, because the next line reads the first message.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_EQ(items->state(), vorta::db::DataSetState::Edit);
    EXPECT_EQ(items->value(u"IDDISCOUNTCATEGORY"_s).toInt(), 987654);
    // A refused save must not leave the write transaction open, even though the row itself stays
    // in edit state.
    EXPECT_FALSE(FAppDM->TrWrite->isActive());

    // Cancel rolls back and reads the row again.
    items->setValue(u"PRICEPRIVATE"_s, 1);
    form->UpdateActions();
    f->Cancel->trigger();
    QApplication::processEvents();
    EXPECT_EQ(items->state(), vorta::db::DataSetState::Browse);
    EXPECT_EQ(items->value(u"PRICEPRIVATE"_s).toString(), u"123.45"_s);
    EXPECT_NE(items->value(u"IDDISCOUNTCATEGORY"_s).toInt(), 987654);
    Exec({u"update CommodityDetails set PricePrivate = "_s + original + u" where IDKey = "_s +
          QString::number(key)});

    // With grid editing off an edit opens the record dialog on the item page.
    form->ToolButton18->setChecked(false);
    // Starts at a value no page has, so the final check also fails if the dialog never appears.
    int page = -1;
    script.onDialog(
        u"AppManagerDlg"_s,
        [&page](QDialog& d) {
            page = static_cast<TAppManagerDlg&>(d).Page();
            static_cast<TAppManagerDlg&>(d).CancelBtn->click();
        },
        1);
    form->UpdateActions();
    f->EditGrid->trigger();
    EXPECT_EQ(page, 14);
}

TEST_F(CatalogTest, ViewPricesFollowTheLatestRateUpToTheDate)
{
    // Far before the demo's rates: only these rows count.
    Exec({u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
          u"('2001-03-10', 'EUR', 'UAH', 5)"_s,
          u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
          u"('2001-03-01', 'USD', 'UAH', 4)"_s,
          u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
          u"('2001-03-20', 'USD', 'UAH', 8)"_s,
          u"insert into Exchange (IDDate, IDCurrency1, IDCurrency2, Amount) values "
          u"('2001-03-20', 'RUR', 'UAH', 3)"_s});
    // One item per currency, each priced 10, so that the expected prices show the rate directly.
    MakeHeader(u"Курсы"_s,
               {{u"EUR"_s, 10, 0}, {u"USD"_s, 10, 0}, {u"RUR"_s, 10, 0}, {u"UAH"_s, 10, 0}});
    TCatalogFrame* f = form->CatalogFrame1;
    // The rate date and view currency are set before the header is selected, so its items are
    // shown for 10 March 2001 from the start.
    f->CommodityDetails->setParam(u"IDDate"_s, QDate(2001, 3, 10));
    form->CurrencyCombo->setCurrentText(u"UAH"_s);
    form->CurrencyComboChange();
    SelectPath({u"Курсы"_s, u"Курсы"_s, u"Курсы"_s, u"Курсы"_s});
    struct Case
    {
        const char16_t* Currency;
        const char16_t* Price;
    };
    // On the date; before it (the later one ignored); only after it (empty); the view currency.
    const Case cases[] = {{u"EUR", u"50"}, {u"USD", u"40"}, {u"RUR", u""}, {u"UAH", u"10"}};
    vorta::db::DataSet* items = f->CommodityDetails;
    for (const Case& c : cases) {
        ASSERT_TRUE(items->locate(u"IDCURRENCY"_s, QString::fromUtf16(c.Currency)));
        const QVariant price = items->value(u"PRICESALE"_s);
        // A missing price becomes an empty text, which keeps it distinct from a price of zero.
        EXPECT_EQ(price.isNull() ? QString() : QString::number(price.toDouble()),
                  QString::fromUtf16(c.Price))
            << QString::fromUtf16(c.Currency).toStdString();
        EXPECT_EQ(items->value(u"NEWPRICEPRIVATE"_s).isNull(), price.isNull());
    }
    // The prices shown follow the view currency chosen.
    form->CurrencyCombo->setCurrentText(u"EUR"_s);
    form->CurrencyComboChange();
    ASSERT_TRUE(items->locate(u"IDCURRENCY"_s, u"EUR"_s));
    EXPECT_EQ(items->value(u"PRICESALE"_s).toDouble(), 10);
    ASSERT_TRUE(items->locate(u"IDCURRENCY"_s, u"UAH"_s));
    // The table holds EUR to UAH but no row from UAH to EUR for these dates. The price must stay
    // empty, so the opposite rate is not inverted to fill the gap.
    EXPECT_TRUE(items->value(u"PRICESALE"_s).isNull());
    EXPECT_EQ(form->property("ViewCurrency").toString(), u"EUR"_s);
    // The cut-off date covers all four rows inserted above and spares the later demo rates.
    Exec({u"delete from Exchange where IDDate < '2002-01-01'"_s});
}

} // namespace

namespace {

// The catalogue's own registration brings its four pages, as the record protocol numbers them.
TEST(CatalogPages, TheCatalogueRegistersGroupSubgroupHeaderAndItemPages)
{
    // Needs neither form nor fixture: registration is a static call, and the pages are then looked
    // up by number.
    TCatalogForm::RegisterRecordPages();
    const QList<QPair<int, QString>> pages{{11, u"Группа товаров"_s},
                                           {12, u"Подгруппа товаров"_s},
                                           {13, u"Заголовок товаров"_s},
                                           {14, u"Товар"_s}};
    for (const auto& [page, caption] : pages) {
        // Ends the test on an unregistered page before its caption is read through a null pointer.
        ASSERT_NE(RecordPage(page), nullptr) << page;
        EXPECT_EQ(QString::fromUtf16(RecordPage(page)->Caption), caption);
    }
}

} // namespace

namespace {

// "Обновить данные" (the window's activation hook) re-reads the items another user changed.
TEST_F(CatalogTest, ActivationReReadsTheItems)
{
    SelectDemoHeader();
    vorta::db::DataSet* items = form->CatalogFrame1->CommodityDetails;
    ASSERT_TRUE(items->isOpen());
    const QString key = items->value(u"IDKEY"_s).toString();
    // Remembered for the statement that restores the row at the end.
    const QString before = items->value(u"PRICEOWNER"_s).toString();
    // Goes straight to the database, so the open data set still holds the old price until the hook
    // runs.
    Exec({u"update CommodityDetails set PriceOwner = 777 where IDKey = "_s + key});
    form->ActivateHook();
    // The item is searched for by key again, because the current row need not be the same after
    // the data has been read anew.
    ASSERT_TRUE(items->locate(u"IDKEY"_s, key.toInt()));
    EXPECT_EQ(items->value(u"PRICEOWNER"_s).toString(), u"777.00"_s);
    Exec({u"update CommodityDetails set PriceOwner = "_s + before + u" where IDKey = "_s + key});
}

} // namespace
