/*
 * Renders the catalogue window, its record dialog and its panel, and writes them as PNG files into
 * VORTA_SCREENSHOT_DIR for checking by eye. The first fixture moves the catalogue form into a
 * plain main window and hands it a tool bar; its tests select a product, bring the form into a
 * state and then grab it. One test builds panels of its own instead, and the last goes through the
 * real main window and its unit registry. The few assertions cover sizes, successful opening and
 * command placement, not the look of the pictures.
 */
#include "client/catalog/UCatalogForm.h"
#include "client/catalog/UCatalogFrame.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/client/catalog/CatalogFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::CatalogFixture;

namespace {

// Pictures of the catalogue window at the screen size users have (1366x768, less the main
// window's frame), in each view type, with a grid cell being edited, and of the panel in the
// three modes a document window uses.
class CatalogScreenshots : public CatalogFixture
{
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
        window = std::make_unique<QMainWindow>();
        toolBar = window->addToolBar(u"Tools"_s);
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The base SetUp has to run first because it provides form. From here the window is the
        // form's Qt parent, although the fixture's smart pointer still holds it too.
        form->setParent(window.get());
        window->setCentralWidget(form.get());
        form->Activate(toolBar);
        window->resize(1366, 700);
        window->show();
        // Delivers the pending show and layout events, so that the tests start from a window laid
        // out at its final size.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form->Deactivate(toolBar);
        // A QMainWindow deletes its children. Without this detachment, window.reset() would
        // destroy the form and the fixture's smart pointer would then delete it a second time.
        // Deactivate comes earlier still, while the tool bar it receives exists.
        form->setParent(nullptr);
        window.reset();
        CatalogFixture::TearDown();
    }

    // Grabs the widget with its children but without the system's window frame. A failed assertion
    // here leaves only this function; the calling test goes on.
    void Save(QWidget& widget, const QString& name)
    {
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        image.save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/"_s + name + u".png"_s);
    }

    std::unique_ptr<QMainWindow> window;
    // Belongs to window, so it dangles once TearDown has reset that.
    QToolBar* toolBar = nullptr;
};

TEST_F(CatalogScreenshots, ViewTypesAndGridEditing)
{
    SelectPath({u"Лакокрасочные материалы"_s, u"Краски"_s, u"Эконом"_s, u"Товар 1.1.1.1"_s});
    form->CurrencyCombo->setCurrentText(u"USD"_s);
    // The change handler is called by hand after the combo box is set, so the picture does not
    // depend on a signal arriving.
    form->CurrencyComboChange();
    const char16_t* names[] = {u"catalog-view-none", u"catalog-view-sale", u"catalog-view-all"};
    for (int type = 0; type < 3; ++type) {
        form->ViewTypeCombo->setCurrentIndex(type);
        form->ViewTypeComboChange();
        Save(*window, QString::fromUtf16(names[type]));
    }
    form->ViewTypeCombo->setCurrentIndex(0);
    form->ViewTypeComboChange();
    vorta::grid::DBGrid* grid = form->CatalogFrame1->GridDetails;
    grid->setFocus();
    // The model's columns follow the field order of the data set, hence the lookup by name. Rows 1
    // and 2 are edited below, so the chosen product needs at least three items.
    const QModelIndex cell = grid->model()->index(
        1, form->CatalogFrame1->CommodityDetails->fieldIndex(u"LookDiscountCategory"_s));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    Save(*window, u"catalog-grid-editing"_s);
    // The lookup's drop-down list with its title.
    if (auto* combo = grid->viewport()->findChild<QComboBox*>()) {
        combo->showPopup();
        QApplication::processEvents();
        // The drop-down list is a top-level window of its own and would be missing from a grab of
        // the main window.
        Save(*combo->view()->window(), u"catalog-grid-lookup-list"_s);
        combo->hidePopup();
    }
    const QModelIndex price = grid->model()->index(
        2, form->CatalogFrame1->CommodityDetails->fieldIndex(u"PRICEPRIVATE"_s));
    grid->setCurrentIndex(price);
    grid->edit(price);
    Save(*window, u"catalog-grid-editing-price"_s);
}

TEST_F(CatalogScreenshots, ItemAndHeaderPagesOfTheRecordDialog)
{
    SelectPath({u"Лакокрасочные материалы"_s, u"Краски"_s, u"Эконом"_s, u"Товар 1.1.1.1"_s});
    form->ToolButton18->setChecked(false);
    vorta::ui::Script script;
    QSize size;
    // Installed before the actions are triggered, because the dialog is answered while trigger()
    // is still running. The same handler serves both dialogs: each overwrites size, and the page
    // number in the file name keeps the pictures apart.
    script.onDialog(u"AppManagerDlg"_s, [this, &size](QDialog& d) {
        QApplication::processEvents();
        size = d.frameGeometry().size();
        Save(d, u"catalog-dialog-page-%1"_s.arg(static_cast<TAppManagerDlg&>(d).Page()));
        static_cast<TAppManagerDlg&>(d).CancelBtn->click();
    });
    // Brings the enabled states up to date first, since triggering a disabled QAction does
    // nothing.
    form->UpdateActions();
    form->CatalogFrame1->EditGrid->trigger();
    EXPECT_LE(size.width(), 1366);
    EXPECT_LE(size.height(), 768);
    form->CatalogFrame1->EditNode->trigger();
    EXPECT_LE(size.height(), 768);
    form->ToolButton18->setChecked(true);
}

TEST_F(CatalogScreenshots, DocumentModes)
{
    for (int mode = 1; mode <= 3; ++mode) {
        QWidget host;
        // The frame is a child of host, so each pass frees its panel along with the host.
        auto* frame = new TCatalogFrame(&host, u"Тест вставка"_s);
        frame->SetCatalogMode(mode);
        vorta::db::DataSet* ds = frame->CurrentDetails();
        ds->setParam(u"IDDate"_s, QDate::currentDate());
        ds->setParam(u"IDCurrencyDlg"_s, u"UAH"_s);
        ds->setParam(u"IDCustomer"_s, 1);
        ds->setParam(u"IDDepot"_s, 1);
        frame->CommodityL0->setCondition(u"SupplierFilter"_s, u"ISDel=0"_s);
        // The parameters and the section filter must be in place before this opens the data sets;
        // 0 means success. The tree is reloaded only afterwards, from the opened data.
        ASSERT_EQ(SystemDM->OpenDataSet(frame->LevelDataSets(), true), 0);
        frame->CatalogTree->reload();
        host.resize(1366, 600);
        host.show();
        // The host has no layout, so the panel has to be stretched over it by hand.
        frame->setGeometry(host.rect());
        frame->CommodityL0->first();
        frame->CatalogTree->selectCurrent(3);
        frame->CatalogTree->expandAll();
        Save(host, u"catalog-mode-%1"_s.arg(mode));
    }
}

} // namespace

namespace {

// The catalogue is reached from the main window's first page, second entry, as the registry
// row MasterP1 1, and opens there with its commands on the main tool bar.
TEST_F(CatalogFixture, MainWindowOpensTheCatalogueFromItsFirstPage)
{
    // Drops the fixture's form, leaving the one opened by the main window as the catalogue under
    // test.
    form.reset();
    TMasterForm master;
    TMasterForm::RegisterUnit<TCatalogForm>(u"MasterP1"_s, 1);
    master.resize(1366, 768);
    master.show();
    master.OpenModule(u"MasterP1"_s, 1);
    auto* opened = qobject_cast<TCatalogForm*>(master.CurrentWindow());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->HelpContext(), 180);
    EXPECT_EQ(master.WindowCaptions(), QStringList{u"Каталог товаров"_s});
    EXPECT_TRUE(
        master.MasterToolBar->actions().contains(opened->CatalogFrame1->NewCommodityDetails));
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    master.grab().toImage().save(QStringLiteral(VORTA_SCREENSHOT_DIR) +
                                 u"/catalog-main-window.png"_s);
    master.CloseAllWindowsExecute();
    // The registry is static and outlives master, so the entry is overwritten with an empty one
    // for the tests that follow.
    TMasterForm::RegisterUnit(u"MasterP1"_s, 1, nullptr, {});
}

} // namespace
