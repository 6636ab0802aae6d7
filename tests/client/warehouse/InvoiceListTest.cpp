#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/URecordPages.h"
#include "client/shell/USystemDM.h"
#include "client/warehouse/UFormInvoice.h"
#include "client/warehouse/UInvoiceListFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Transaction.h"
#include "platform/expr/Value.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/IniFile.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "platform/widgets/PeriodPicker.h"
#include "tests/client/warehouse/WarehouseFixture.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;
using vorta::test::WarehouseFixture;

namespace {

vorta::ui::Script::DialogHandler Press(bool save)
{
    return [save](QDialog& d) {
        auto& dlg = static_cast<TAppManagerDlg&>(d);
        (save ? dlg.SaveBtn : dlg.CancelBtn)->click();
    };
}

const QString kOutOfPeriod = u"Ошибка! Дата документа за границей периода просмотра!"_s;

} // namespace

using InvoiceListTest = WarehouseFixture;

// Each kind lists the headers dated on the first and the last day of the period and none
// outside; typed in the grid, the edge dates are saved and a day outside is refused with the
// row kept in edit.
TEST_F(InvoiceListTest, PeriodEdgesInEveryKind)
{
    // Within the demo's rates, so that a receipt typed in opens.
    const QDate first = QDate::currentDate().addDays(-60);
    const QDate last = first.addDays(30);
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        const int onFirst = MakeHeader(kind, first, u"T1"_s);
        const int onLast = MakeHeader(kind, last, u"T2"_s);
        MakeHeader(kind, first.addDays(-1), u"T0"_s);
        MakeHeader(kind, last.addDays(1), u"T3"_s);
        OpenList(kind);
        form->SetPeriod(first, last);
        ASSERT_TRUE(SelectPath(OwnerPath(kind)));
        TInvoiceListFrame* f = form->InvoiceListFrame1;
        ASSERT_TRUE(f->CurrentList()->isOpen());
        QList<int> keys;
        for (int r = 0; r < f->CurrentList()->recordCount(); ++r)
            keys << f->CurrentList()->value(r, f->CurrentList()->fieldIndex(u"IDKEY"_s)).toInt();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (QList<int>{onFirst, onLast}));

        form->SetGridEditing(true);
        for (const QDate& d : {first, last, last.addDays(1), first.addDays(-1)}) {
            SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
            vorta::ui::Script script;
            script.answer(vorta::ui::Button::Ok);
            Run(f->NewInvoice);
            ASSERT_TRUE(f->CurrentList()->isEditing());
            f->CurrentList()->setValue(u"IDDATE"_s, d);
            f->CurrentList()->setValue(u"IDNO"_s, u"G"_s);
            Run(f->Save);
            const bool inside = d >= first && d <= last;
            if (inside) {
                EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
                EXPECT_FALSE(f->CurrentList()->isEditing());
            } else {
                EXPECT_EQ(script.texts(), QStringList{kOutOfPeriod});
                EXPECT_TRUE(f->CurrentList()->isEditing());
                Run(f->Cancel);
            }
        }
        EXPECT_EQ(Scalar(u"select count(*) from Invoice0%1 where IDNo='G'"_s.arg(kind)).toInt(), 2);
        EXPECT_EQ(f->CurrentList()->recordCount(), 4);
    }
}

// Only the leaf level lists documents: a depot under a supplier, any depot, a target depot
// under a source depot, a depot under a customer; other nodes close the list and its lines.
TEST_F(InvoiceListTest, TreeLevelsPerKind)
{
    struct Case
    {
        int kind;
        QString caption;
        int listingLevel; // -1: every level lists
    };
    const QList<Case> cases{{1, u"Поставщик->Склад"_s, 1},
                            {2, u"Список складов"_s, -1},
                            {3, u"Со склада->на склад"_s, 1},
                            {4, u"Клиент->Склад"_s, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OpenList(c.kind);
        TInvoiceListFrame* f = form->InvoiceListFrame1;
        EXPECT_EQ(f->TreeCaption->text(), c.caption);
        const QStringList path = OwnerPath(c.kind);
        for (int level = 0; level < path.size(); ++level) {
            ASSERT_TRUE(SelectPath(path.mid(0, level + 1)));
            const bool lists = c.listingLevel < 0 || level == c.listingLevel;
            EXPECT_EQ(f->CurrentList()->isOpen(), lists) << level;
            EXPECT_EQ(f->CurrentPreview()->isOpen(), lists) << level;
            EXPECT_EQ(f->PathEdit->text(), path.mid(0, level + 1).join(u'\\'));
            f->UpdateActions();
            EXPECT_EQ(f->NewInvoice->isEnabled(), lists) << level;
        }
    }
}

// The movement tree never offers a depot as its own target.
TEST_F(InvoiceListTest, MovementTreeNeverListsADepotUnderItself)
{
    OpenList(3);
    const QStringList depots = ChildLabels({});
    ASSERT_EQ(depots.size(), 3);
    for (const QString& depot : depots) {
        const QStringList targets = ChildLabels({depot});
        EXPECT_EQ(targets.size(), 2) << depot.toStdString();
        EXPECT_FALSE(targets.contains(depot)) << depot.toStdString();
    }
}

// A new receipt is in the stock turnover ("OK"), in UAH, with every percentage 0; taken out of
// the turnover it turns red in the list.
TEST_F(InvoiceListTest, NewReceiptDefaultsAndTheRedRowOutOfTurnover)
{
    OpenList(1);
    form->SetGridEditing(true);
    ASSERT_TRUE(SelectPath(OwnerPath(1)));
    TInvoiceListFrame* f = form->InvoiceListFrame1;
    vorta::db::DataSet* list = f->CurrentList();
    Run(f->NewInvoice);
    ASSERT_TRUE(list->isEditing());
    EXPECT_EQ(list->value(u"ISREAL"_s).toInt(), 1);
    EXPECT_EQ(list->value(u"IDCURRENCY"_s).toString(), u"UAH"_s);
    EXPECT_EQ(list->value(u"IDDATE"_s).toDate(), QDate::currentDate());
    EXPECT_EQ(list->value(u"IDSUPPLIER"_s).toInt(), 2);
    EXPECT_EQ(list->value(u"IDDEPOT"_s).toInt(), 3);
    for (const QString& field :
         {u"SALEDISCOUNT"_s, u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s, u"TAXDUTIES"_s})
        EXPECT_EQ(list->value(field).toDouble(), 0.0) << field.toStdString();
    Run(f->Save);
    ASSERT_FALSE(list->isEditing());
    const int key = list->value(u"IDKEY"_s).toInt();
    EXPECT_EQ(
        Scalar(u"select IsReal || IDCurrency || SaleDiscount || TransportDuties || "
               u"CustomerDuties || TaxDuties || UserName from Invoice01 where IDKey=%1"_s.arg(key))
            .toString(),
        u"1UAH0.000.000.000.00SYSDBA"_s);

    vorta::grid::DBGrid* grid = f->Grid01;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->column(0).fieldName, u"ISREAL"_s);
    EXPECT_EQ(grid->column(0).title, u"OK"_s);
    EXPECT_TRUE(grid->column(0).isCheckBox());
    EXPECT_TRUE(grid->column(0).isChecked(list->value(u"ISREAL"_s)));
    auto colour = [&] {
        grid->clearFocus();
        grid->selectionModel()->clearSelection();
        const int row = list->currentRow();
        vorta::grid::CellParams p;
        grid->cellParamsHook()(grid->model()->index(row, grid->sectionOfColumn(1)), grid->column(1),
                               p);
        return p.foreground;
    };
    EXPECT_FALSE(colour().isValid());
    // Unchecked in the grid, as the user does it: Space on the "OK" cell.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(list->currentRow(), grid->sectionOfColumn(0)));
    QTest::keyClick(grid, Qt::Key_Space);
    if (list->isEditing())
        Run(f->Save);
    EXPECT_EQ(Scalar(u"select IsReal from Invoice01 where IDKey=%1"_s.arg(key)).toInt(), 0);
    EXPECT_EQ(colour(), QColor(Qt::red));
    EXPECT_FALSE(grid->column(0).isChecked(list->value(u"ISREAL"_s)));
}

// With the record dialog, a saved new header opens its document window at once, asking the
// shell for the kind and the new key; a cancelled one writes and opens nothing.
TEST_F(InvoiceListTest, CreatingOpensTheWindowAndCancellingCreatesNothing)
{
    const QStringList prefixes{u"Накл. прихода № "_s, u"Акт списания  № "_s, u"Накл. движ.  № "_s,
                               u"Накл. продажи  № "_s};
    const QStringList suffixes{u" [ООО \"Укробои\"->Склад в Лозовой] Валюта UAH"_s,
                               u" [Склад в Лозовой]"_s, u" [Склад в Лозовой->Магазин на Сумской]"_s,
                               u" [Склад в Лозовой->Иванов Сергей Петрович] Валюта UAH"_s};
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        opened.clear();
        OpenList(kind);
        ASSERT_TRUE(SelectPath(OwnerPath(kind)));
        TInvoiceListFrame* f = form->InvoiceListFrame1;
        const QString count = u"select count(*) from Invoice0%1"_s.arg(kind);
        const int before = Scalar(count).toInt();
        {
            vorta::ui::Script script;
            script.onDialog(u"AppManagerDlg"_s, Press(false), 1);
            Run(f->NewInvoice);
            EXPECT_EQ(script.dialogs().size(), 1);
        }
        EXPECT_EQ(Scalar(count).toInt(), before);
        EXPECT_TRUE(opened.isEmpty());

        vorta::ui::Script script;
        script.onDialog(u"AppManagerDlg"_s, Press(true), 1);
        Run(f->NewInvoice);
        ASSERT_EQ(Scalar(count).toInt(), before + 1) << script.texts().join(u'|').toStdString();
        ASSERT_EQ(opened.size(), 1);
        const TModuleParams& p = opened[0];
        EXPECT_EQ(p.Kind, kind);
        EXPECT_EQ(p.Key, Scalar(u"select max(IDKey) from Invoice0%1"_s.arg(kind)).toInt());
        EXPECT_EQ(p.Date.date(), QDate::currentDate());
        EXPECT_EQ(TMasterForm::DocumentCaption(p),
                  prefixes[kind - 1] + p.Number + u" от "_s +
                      QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) +
                      suffixes[kind - 1]);
        EXPECT_EQ(f->PendingDocument(), -1);
    }
}

// A header typed in the grid opens its window once saved; a server refusal keeps the row in
// edit with the server's message, and cancelling it writes nothing.
TEST_F(InvoiceListTest, GridEditingOpensTheSavedHeaderAndKeepsARefusedOne)
{
    OpenList(4);
    form->SetGridEditing(true);
    ASSERT_TRUE(SelectPath(OwnerPath(4)));
    TInvoiceListFrame* f = form->InvoiceListFrame1;
    MakeHeader(4, QDate::currentDate(), u"OLD"_s);
    form->ActivateHook();
    Run(f->NewInvoice);
    f->CurrentList()->setValue(u"IDNO"_s, u"NEW"_s);
    Run(f->Save);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].Number, u"NEW"_s);
    EXPECT_EQ(opened[0].Key, f->CurrentList()->value(u"IDKEY"_s).toInt());
    EXPECT_EQ(f->CurrentList()->recordCount(), 2);

    opened.clear();
    Run(f->NewInvoice);
    f->CurrentList()->setValue(u"IDNO"_s, QString(30, u'9'));
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Ok);
    Run(f->Save);
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts()[0].startsWith(u"Ошибка! Сообщение сервера:\r"_s))
        << script.texts()[0].toStdString();
    EXPECT_TRUE(f->CurrentList()->isEditing());
    EXPECT_EQ(f->CurrentList()->value(u"IDNO"_s).toString(), QString(30, u'9'));
    Run(f->Cancel);
    EXPECT_FALSE(f->CurrentList()->isEditing());
    EXPECT_EQ(f->PendingDocument(), -1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Scalar(u"select count(*) from Invoice04 where IDKey > 0 and IDCustomer=5 and "
                     u"IDDepot=3"_s)
                  .toInt(),
              2);
}

// A receipt in a currency without a rate into the system currency on its date does not open;
// a sale in the same currency and on the same day opens without a rate check.
TEST_F(InvoiceListTest, ReceiptWithoutRateDoesNotOpen)
{
    const QDate old = QDate::currentDate().addYears(-2);
    MakeHeader(1, old, u"R"_s);
    MakeHeader(4, old, u"S"_s);
    OpenList(1);
    form->SetPeriod(old.addDays(-1), old.addDays(1));
    ASSERT_TRUE(SelectPath(OwnerPath(1)));
    TInvoiceListFrame* f = form->InvoiceListFrame1;
    ASSERT_EQ(f->CurrentList()->recordCount(), 1);
    {
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::Ok);
        Run(f->OpenInvoice);
        EXPECT_EQ(script.texts(),
                  QStringList{u"Не найдено курсовое соотношение Валюта закупки - USD"_s});
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(f->CurrentList()->recordCount(), 1);

    OpenList(4);
    form->SetPeriod(old.addDays(-1), old.addDays(1));
    ASSERT_TRUE(SelectPath(OwnerPath(4)));
    Run(form->InvoiceListFrame1->OpenInvoice);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].Kind, 4);
    EXPECT_EQ(opened[0].Number, u"S"_s);
}

// Movements draw their keys from the sales' generator: a movement and a sale made one after
// the other get consecutive keys of INVOICE04GEN, and no key is in both tables.
TEST_F(InvoiceListTest, MovementsAndSalesShareOneGenerator)
{
    const int start = Scalar(u"select gen_id(INVOICE04GEN, 0) from rdb$database"_s).toInt();
    QList<int> keys;
    for (int kind : {3, 4, 3}) {
        OpenList(kind);
        form->SetGridEditing(true);
        ASSERT_TRUE(SelectPath(OwnerPath(kind)));
        Run(form->InvoiceListFrame1->NewInvoice);
        keys << form->InvoiceListFrame1->CurrentList()->value(u"IDKEY"_s).toInt();
        Run(form->InvoiceListFrame1->Save);
    }
    EXPECT_EQ(keys, (QList<int>{start + 1, start + 2, start + 3}));
    EXPECT_EQ(
        Scalar(u"select count(*) from Invoice03 A join Invoice04 B on A.IDKey=B.IDKey"_s).toInt(),
        0);
    EXPECT_EQ(Scalar(u"select count(*) from Invoice03 where IDKey in (%1, %2)"_s.arg(keys[0]).arg(
                         keys[2]))
                  .toInt(),
              2);
}

// The stored period: each end that is missing or no date falls back to its own default; the
// panel's section restores the preview switch and keeps the tree panel within its widths.
TEST_F(InvoiceListTest, StoredSettingsOfModuleAndPanel)
{
    const QDate today = QDate::currentDate();
    OpenList(2, {u"KSDateStart=01.02.2020"_s, u"KSDateEnd=31.13.2020"_s},
             {u"AutoView.Checked=0"_s, u"PanelLeft.Width=900"_s});
    EXPECT_EQ(form->DateStart(), QDate(2020, 2, 1));
    EXPECT_EQ(form->DateEnd(), TSystemDM::SetPeriodView(1, today));
    EXPECT_EQ(form->PeriodEdit->start(), QDate(2020, 2, 1));
    EXPECT_EQ(form->InvoiceListFrame1->CurrentList()->param(u"DateStart"_s).toDate(),
              QDate(2020, 2, 1));
    EXPECT_FALSE(form->InvoiceListFrame1->AutoView->isChecked());
    EXPECT_FALSE(form->InvoiceListFrame1->CurrentPreviewGrid()->isVisibleTo(form.get()));
    EXPECT_LE(form->InvoiceListFrame1->InvoiceTree->parentWidget()->width(), 300);

    OpenList(2, {u"KSDateStart="_s, u"KSDateEnd=30.06.2031"_s});
    EXPECT_EQ(form->DateStart(), TSystemDM::SetPeriodView(0, today));
    EXPECT_EQ(form->DateEnd(), QDate(2031, 6, 30));
    EXPECT_TRUE(form->InvoiceListFrame1->AutoView->isChecked());

    // What the module writes back: its period, its grid button, and the panel's own section.
    form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 6, 30));
    form->SetGridEditing(true);
    form->SaveSlaveSettings();
    const QString module = TFormInvoice::ModuleSection(2);
    const QString panel = TFormInvoice::PanelSection(2);
    EXPECT_EQ(module, u"Списание товара"_s);
    EXPECT_EQ(settingsFile->value(module, u"KSDateStart"_s), u"01.01.2024"_s);
    EXPECT_EQ(settingsFile->value(module, u"KSDateEnd"_s), u"30.06.2024"_s);
    EXPECT_EQ(settingsFile->value(module, u"ToolButtonGrid.Down"_s), u"1"_s);
    EXPECT_EQ(settingsFile->value(panel, u"AutoView.Checked"_s), u"1"_s);
    EXPECT_FALSE(settingsFile->value(panel, u"NewInvoice.ShortCut"_s).isEmpty());
}

// The kind decides which commands the tree offers and the sections and help topics it uses.
TEST_F(InvoiceListTest, CommandsAndSectionsPerKind)
{
    struct Case
    {
        int kind;
        bool supplier;
        bool customers;
        QString module;
        int help;
    };
    const QList<Case> cases{{1, true, false, u"Прийом товара"_s, 840},
                            {2, false, false, u"Списание товара"_s, 1210},
                            {3, false, false, u"Перемещение товара"_s, 620},
                            {4, false, true, u"Продажа товара"_s, 850}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OpenList(c.kind);
        TInvoiceListFrame* f = form->InvoiceListFrame1;
        EXPECT_EQ(f->NewSupplier->isVisible(), c.supplier);
        EXPECT_EQ(f->NewCustomerL1->isVisible(), c.customers);
        EXPECT_EQ(f->NewCustomer->isVisible(), c.customers);
        EXPECT_TRUE(f->NewDepot->isVisible());
        EXPECT_EQ(TFormInvoice::ModuleSection(c.kind), c.module);
        EXPECT_EQ(TFormInvoice::PanelSection(c.kind), c.module + u" вложение"_s);
        EXPECT_EQ(form->HelpContext(), c.help);
        EXPECT_EQ(f->NewInvoice->text(), u"Создать документ"_s);
        EXPECT_EQ(form->SetPeriodAction->text(), u"Период просмотра"_s);
        EXPECT_EQ(form->PeriodEdit->toolTip(), u"Период просмотра списка документов"_s);
        // "Печать" is on the module's tool bar.
        ASSERT_NE(systemDM->Print, nullptr);
        EXPECT_TRUE(form->SlaveToolBar->actions().contains(systemDM->Print));
        // The grids of the other kinds are never made.
        const QList<vorta::grid::DBGrid*> grids{f->Grid01, f->Grid02, f->Grid03, f->Grid04};
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(grids[k - 1] != nullptr, k == c.kind) << k;
        EXPECT_EQ(f->CurrentGrid()->objectName(), u"Grid0%1"_s.arg(c.kind));
        EXPECT_EQ(f->CurrentPreviewGrid()->objectName(), u"GridDealership0%1"_s.arg(c.kind));
    }
}

// A new depot of these modules starts out with ISDEL 1; a new customer belongs to the current
// group with no credit.
TEST_F(InvoiceListTest, NewTreeRecordsTakeTheirDefaults)
{
    OpenList(4);
    ASSERT_TRUE(SelectPath({u"Магазины"_s}));
    TInvoiceListFrame* f = form->InvoiceListFrame1;
    vorta::ui::Script script;
    QVariant depotDel, customerGroup, customerLimit;
    script.onDialog(u"AppManagerDlg"_s, [&](QDialog& d) {
        depotDel = f->Depot->isEditing() ? f->Depot->value(u"ISDEL"_s) : depotDel;
        if (f->Customer->isEditing()) {
            customerGroup = f->Customer->value(u"IDCUSTOMERL1"_s);
            customerLimit = f->Customer->value(u"AMOUNTLIMIT"_s);
        }
        Press(false)(d);
    });
    Run(f->NewDepot);
    Run(f->NewCustomer);
    EXPECT_EQ(script.dialogs().size(), 2);
    EXPECT_EQ(depotDel.toInt(), 1);
    EXPECT_EQ(customerGroup.toInt(), 2);
    EXPECT_EQ(customerLimit.toInt(), 0);
}

// The expected purchase price of a receipt line and its red rows: any difference from the
// purchase price, even a cent; a line without expectations expects 0.
TEST(InvoiceListRules, ExpectedPriceAndUnexpectedLines)
{
    struct Case
    {
        QVariant expect, discount;
        double original;
        double plane;
        bool red;
    };
    const QList<Case> cases{
        {100.0, 10.0, 90.0, 90.0, false},          {100.0, 10.0, 90.01, 90.0, true},
        {19.99, 0.0, 19.99, 19.99, false},         {33.33, 33.0, 22.33, 22.33, false},
        {QVariant(), QVariant(), 0.0, 0.0, false}, {QVariant(), 5.0, 12.0, 0.0, true}};
    vorta::db::MemoryDataSet lines;
    lines.addDataField(u"PRICEORIGINAL"_s, vorta::db::FieldType::Double);
    lines.addDataField(u"PricePlane"_s, vorta::db::FieldType::Double);
    std::vector<std::vector<QVariant>> rows;
    for (const Case& c : cases) {
        const double plane = TInvoiceListFrame::PricePlane(c.expect, c.discount);
        EXPECT_DOUBLE_EQ(plane, c.plane) << c.expect.toDouble();
        rows.push_back({c.original, plane});
    }
    lines.setInitialRows(rows);
    lines.open();
    for (int r = 0; r < int(cases.size()); ++r)
        EXPECT_EQ(TInvoiceListFrame::IsUnexpectedPrice(lines, r), cases[r].red) << r;
}

// The header pages of the lists come with the module's registration.
TEST(InvoiceListRules, RecordPagesOfTheHeaders)
{
    TFormInvoice::RegisterRecordPages();
    const QStringList captions{u"Приход"_s, u"Списание"_s, u"Перемещение"_s, u"Продажа"_s};
    for (int kind = 1; kind <= 4; ++kind) {
        const int page = 16 + kind;
        ASSERT_NE(RecordPage(page), nullptr) << page;
        EXPECT_EQ(QString::fromUtf16(RecordPage(page)->Caption), captions[kind - 1]);
        EXPECT_EQ(QString::fromLatin1(EditDialogTable[size_t(page)].DataSetName),
                  u"INVOICE0%1"_s.arg(kind));
    }
}

// A report printed from a list learns the key of the list's current document.
TEST_F(InvoiceListTest, ReportsReadTheCurrentDocumentKey)
{
    const int key = MakeHeader(2, QDate::currentDate(), u"P"_s);
    OpenList(2);
    ASSERT_TRUE(SelectPath(OwnerPath(2)));
    ASSERT_TRUE(form->InvoiceListFrame1->CurrentList()->locate(u"IDKEY"_s, key));
    systemDM->ShownWindow = [this] { return form.get(); };
    vorta::expr::Value result;
    ASSERT_TRUE(
        systemDM->IBReportUserFunction(u"GETAPPVALUE"_s, {vorta::expr::Value(u"IDKEY"_s)}, result));
    EXPECT_EQ(result.toVariant().toInt(), key);
}

// The tree's own records: a supplier is edited on its page, a target depot of the movement
// tree cannot be edited or deleted from here; a document is deleted only when confirmed.
TEST_F(InvoiceListTest, EditingTreeRecordsAndDeletingDocuments)
{
    OpenList(1);
    ASSERT_TRUE(SelectPath({u"ООО \"Укробои\""_s}));
    TInvoiceListFrame* f = form->InvoiceListFrame1;
    {
        vorta::ui::Script script;
        QString page;
        script.onDialog(u"AppManagerDlg"_s, [&](QDialog& d) {
            page = d.findChild<QTabWidget*>()->tabText(d.findChild<QTabWidget*>()->currentIndex());
            Press(false)(d);
        });
        Run(f->EditTree);
        EXPECT_EQ(page, u"Поставщик"_s);
    }

    OpenList(3);
    f = form->InvoiceListFrame1;
    ASSERT_TRUE(SelectPath({u"Склад в Лозовой"_s}));
    EXPECT_TRUE(f->EditTree->isEnabled());
    ASSERT_TRUE(SelectPath(OwnerPath(3)));
    EXPECT_FALSE(f->EditTree->isEnabled());
    EXPECT_FALSE(f->DeleteTree->isEnabled());

    const int key = MakeHeader(3, QDate::currentDate(), u"D"_s);
    form->ActivateHook();
    ASSERT_TRUE(f->CurrentList()->locate(u"IDKEY"_s, key));
    const QString exists = u"select count(*) from Invoice03 where IDKey=%1"_s.arg(key);
    for (vorta::ui::Button answer : {vorta::ui::Button::No, vorta::ui::Button::Yes}) {
        vorta::ui::Script script;
        script.answer(answer);
        Run(f->DeleteInvoice);
        EXPECT_EQ(script.texts(), QStringList{u"Удалить строку? Вы уверены?"_s});
        EXPECT_EQ(Scalar(exists).toInt(), answer == vorta::ui::Button::Yes ? 0 : 1);
    }
    EXPECT_TRUE(f->CurrentList()->isEmpty());
}

// The sort the user chose by a title click survives the list being read again.
TEST_F(InvoiceListTest, ListKeepsItsSortAcrossRefreshes)
{
    for (const QString& number : {u"B"_s, u"C"_s, u"A"_s})
        MakeHeader(2, QDate::currentDate(), number);
    OpenList(2);
    ASSERT_TRUE(SelectPath(OwnerPath(2)));
    TInvoiceListFrame* f = form->InvoiceListFrame1;
    vorta::grid::DBGrid* grid = f->CurrentGrid();
    auto numbers = [f] {
        QStringList n;
        vorta::db::DataSet* list = f->CurrentList();
        for (int r = 0; r < list->recordCount(); ++r)
            n << list->value(r, list->fieldIndex(u"IDNO"_s)).toString();
        return n;
    };
    grid->titleClick(grid->columnByField(u"IDNO"_s));
    QApplication::processEvents();
    const QStringList sorted = numbers();
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_TRUE(sorted == (QStringList{u"A"_s, u"B"_s, u"C"_s}) ||
                sorted == (QStringList{u"C"_s, u"B"_s, u"A"_s}))
        << sorted.join(u',').toStdString();
    form->ActivateHook();
    EXPECT_EQ(numbers(), sorted);
    SelectPath({u"Центральный склад"_s});
    SelectPath(OwnerPath(2));
    EXPECT_EQ(numbers(), sorted);
}
