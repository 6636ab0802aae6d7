/*
 * Drives the launcher bar, window buttons, status bar, image list, welcome list and period picker
 * as live Qt widgets, and checks what they report through signals and accessors. Each test builds
 * its own widgets, while the application object obtained by the fixture is shared. fillLauncher
 * gives the launcher and welcome list tests the same nine items, so their row numbers and list
 * names depend on its order. Tests that click by geometry or rely on focus first wait until the
 * window is exposed or active, and signal spies count events from the moment they are attached.
 */
#include "tests/platform/widgets/WidgetsTestApp.h"
#include "platform/ui/Script.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/OutlookBar.h"
#include "platform/widgets/PeriodDialog.h"
#include "platform/widgets/PeriodPicker.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/WelcomeIconList.h"
#include "platform/widgets/WindowButtonGroup.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vorta::widgets;
using vorta::test::screenshot;
using vorta::test::widgetsApp;

namespace {

class WidgetsTest : public ::testing::Test
{
protected:
    // A QWidget can't be created without a QApplication, so this runs before every test body. The
    // application is made on the first call and the same one is returned afterwards.
    void SetUp() override { widgetsApp(); }
};

// The launcher as the main window fills it: three pages of module items.
void fillLauncher(OutlookBar& bar)
{
    // The number returned here is the page that addItem files an item under. The second argument
    // is the list name that activation signals report.
    const int work = bar.addPage(QStringLiteral("Работа"), QStringLiteral("MasterP1"));
    const int store = bar.addPage(QStringLiteral("Склад"), QStringLiteral("MasterP2"));
    const int service = bar.addPage(QStringLiteral("Сервис"), QStringLiteral("MasterP3"));
    // Rows within a page follow the order of this table: six items on the first page, two on the
    // second and one on the third. Reordering or inserting entries changes the indexes the tests
    // expect.
    const struct
    {
        int page;
        int image;
        const char16_t* caption;
    } items[] = {
        {work, ImageList::ListManager, u"Менеджер списков"},
        {work, ImageList::Catalog, u"Каталог товаров"},
        {work, ImageList::Reports, u"Документы"},
        {work, ImageList::CustomersAndOrders, u"Клиенты и заказы"},
        {work, ImageList::SupplyOrders, u"Заказы на поставку"},
        {work, ImageList::Payments, u"Оплата заказов"},
        {store, ImageList::GoodsReceipt, u"Прием товара"},
        {store, ImageList::WriteOff, u"Списание товара"},
        {service, ImageList::Connection, u"Подключение"},
    };
    for (const auto& item : items)
        bar.addItem(item.page, ImageList::icon(item.image), QString::fromUtf16(item.caption));
}

// The event sequence of a real double click: press, release, double click, release.
void doubleClick(QWidget* widget, const QPoint& pos)
{
    // The position is given in the widget's own coordinates, but a mouse event carries the global
    // one as well.
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    const QEvent::Type sequence[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                     QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : sequence) {
        // The state of the buttons after the event: a press or double click leaves the left button
        // held, a release leaves none. The button that caused the event is the left one in all
        // four.
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        // sendEvent delivers at once, so the handlers have finished when it returns and the event
        // can live on the stack.
        QApplication::sendEvent(widget, &event);
    }
}

// Renders the icon at 16 by 16 and stops at the first pixel that is not fully transparent. An icon
// can be non-null and still paint nothing, which isNull would not show. An empty image has no
// pixels to visit and gives false.
bool hasVisiblePixels(const QIcon& icon)
{
    const QImage image = icon.pixmap(16, 16).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(WidgetsTest, OutlookBarReportsItemsByPageAndListName)
{
    OutlookBar bar;
    fillLauncher(bar);
    bar.resize(110, 520);
    bar.show();
    // Item rectangles and clicks depend on a finished layout, so the bar must be on screen before
    // they are used.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Attached after the bar is filled, so signals sent while pages and items are added are not
    // counted below.
    QSignalSpy byPage(&bar, &OutlookBar::itemActivated);
    QSignalSpy byList(&bar, &OutlookBar::listItemActivated);
    QSignalSpy pages(&bar, &OutlookBar::currentPageChanged);

    EXPECT_EQ(bar.pageCount(), 3);
    EXPECT_EQ(bar.currentPage(), 0);
    // List names are matched without regard to case: masterp2 finds the page added as MasterP2. An
    // unknown name gives -1.
    EXPECT_EQ(bar.pageOfList(QStringLiteral("masterp2")), 1);
    EXPECT_EQ(bar.pageOfList(QStringLiteral("MasterP9")), -1);

    // A mouse click on the fourth item of the first page.
    QListWidget* work = bar.list(0);
    // Rows count from zero, so the fourth item is row 3. Its rectangle is in viewport coordinates,
    // which is why the click goes to the viewport and not to the list.
    const QRect rect = work->visualItemRect(work->item(3));
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(work->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(byPage.size(), 1);
    // One click is reported through both signals: by page number and row, here 0 and 3, and by
    // list name, here MasterP1.
    EXPECT_EQ(byPage[0][0].toInt(), 0);
    EXPECT_EQ(byPage[0][1].toInt(), 3);
    EXPECT_EQ(byList[0][0].toString(), QStringLiteral("MasterP1"));

    // The second page by its button, then Enter on its second item.
    QTest::mouseClick(bar.pageButton(1), Qt::LeftButton);
    EXPECT_EQ(bar.currentPage(), 1);
    ASSERT_EQ(pages.size(), 1);
    // Only the current page shows its list; switching pages hides the previous one.
    EXPECT_TRUE(bar.list(1)->isVisible());
    EXPECT_FALSE(bar.list(0)->isVisible());
    // Setting the row only moves the selection. The spy holds two entries after the key press, so
    // the row change itself reported nothing.
    bar.list(1)->setCurrentRow(1);
    QTest::keyClick(bar.list(1), Qt::Key_Return);
    ASSERT_EQ(byList.size(), 2);
    EXPECT_EQ(byList[1][0].toString(), QStringLiteral("MasterP2"));
    EXPECT_EQ(byList[1][1].toInt(), 1);

    // Items that do not exist report nothing.
    bar.activateItem(2, 5);
    bar.activateItem(7, 0);
    EXPECT_EQ(byPage.size(), 2);
    screenshot(bar, QStringLiteral("outlook-bar"));
}

TEST_F(WidgetsTest, WindowButtonsSelectTheirWindowOneAtATime)
{
    WindowButtonGroup group;
    QWidget first, second, third;
    group.addButton(&first, QStringLiteral("Менеджер констант"));
    group.addButton(&second, QStringLiteral("Заказ  № 15 от 01.02.2026 [Центральный склад]"));
    group.addButton(&third, QStringLiteral("Приступая к работе..."));
    group.resize(600, 30);
    group.show();
    QSignalSpy selected(&group, &WindowButtonGroup::windowSelected);

    // Adding buttons selects none of them; -1 means no current button.
    EXPECT_EQ(group.currentIndex(), -1);
    // A selection made by code and one made by the mouse both send the signal: select(2) reports
    // the third window, the click on button 1 the second.
    group.select(2);
    QTest::mouseClick(group.button(1), Qt::LeftButton);
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0][0].value<QWidget*>(), &third);
    EXPECT_EQ(selected[1][0].value<QWidget*>(), &second);
    EXPECT_EQ(group.currentIndex(), 1);
    // The checked state moves with the selection, so the button chosen before is released.
    EXPECT_FALSE(group.button(2)->isChecked());

    // Long captions are cut on the button, whole in the hint; no button is wider than 150.
    EXPECT_EQ(group.button(1)->toolTip(),
              QStringLiteral("Заказ  № 15 от 01.02.2026 [Центральный склад]"));
    EXPECT_NE(group.button(1)->text(), group.button(1)->toolTip());
    for (int i = 0; i < group.count(); ++i)
        EXPECT_LE(group.button(i)->width(), 150);

    // Removing a button shifts the later ones down; the window stays.
    EXPECT_TRUE(group.removeWindow(&second));
    EXPECT_EQ(group.count(), 2);
    // The third window moves from index 2 to 1 once the second is gone.
    EXPECT_EQ(group.window(1), &third);
    EXPECT_EQ(group.indexOf(&second), -1);
    // The removed button was the current one. The selection becomes empty and does not pass to a
    // neighbour.
    EXPECT_EQ(group.currentIndex(), -1);
    group.select(0);
    // Clearing the selection sends no signal: the total goes from two to three through select(0)
    // alone.
    group.select(-1);
    EXPECT_EQ(group.currentIndex(), -1);
    EXPECT_EQ(selected.size(), 3);
}

TEST_F(WidgetsTest, ManyWindowButtonsShrinkInsteadOfWideningTheWindow)
{
    WindowButtonGroup group;
    QList<QWidget*> windows;
    for (int i = 0; i < 12; ++i) {
        // Parented to the group, which deletes these widgets when it goes out of scope.
        windows.append(new QWidget(&group));
        group.addButton(windows.last(), QStringLiteral("Накл. продажи  № %1 от 01.02.2026").arg(i));
    }
    EXPECT_LE(group.minimumSizeHint().width(), 800); // twelve whole buttons need 1800
    // Twelve buttons in 800 pixels get about 66 each, far below the 150 a whole one may take, so
    // every caption has to be cut.
    group.resize(800, 30);
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    for (int i = 0; i < group.count(); ++i) {
        QPushButton* button = group.button(i);
        EXPECT_LT(button->width(), 150) << i;
        EXPECT_TRUE(button->text().endsWith(QStringLiteral("…"))) << button->text().toStdString();
        // Measured in the button's own font: a wider text would be clipped and could lose the
        // ellipsis checked above.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
    }
    screenshot(group, QStringLiteral("window-buttons"));
}

TEST_F(WidgetsTest, StatusBarPanelsAndTheLongPartOfAHint)
{
    StatusBar bar;
    // Each add call returns the panel's index, which the text, progress and panel lookups below
    // take.
    const int hint = bar.addPanel(-1, 1);
    const int clock = bar.addClockPanel(QStringLiteral("dd.MM.yyyy"));
    const int progress = bar.addProgressPanel();
    bar.setPanelText(hint,
                     StatusBar::longHint(QStringLiteral("Печать|Список отчетов текущего модуля")));
    EXPECT_EQ(bar.panelText(hint), QStringLiteral("Список отчетов текущего модуля"));
    EXPECT_EQ(bar.panelText(clock), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // An assertion that ends the test, since the next check dereferences the pointer.
    ASSERT_NE(bar.progressBar(progress), nullptr);
    EXPECT_EQ(bar.progressBar(progress)->maximum(), 100);
    // Asking for the progress bar of a text panel gives null, and so does asking for a panel index
    // that was never added.
    EXPECT_EQ(bar.progressBar(hint), nullptr);
    EXPECT_EQ(bar.panel(9), nullptr);

    // The long part is everything after the first bar, so later bars stay in it: the three-part
    // hint gives its second and third parts joined. A hint without a bar is shown whole, and an
    // empty one stays empty.
    const struct
    {
        const char16_t* hint;
        const char16_t* shown;
    } cases[] = {
        {u"Синхронизация данных", u"Синхронизация данных"},
        {u"Кратко|Подробно", u"Подробно"},
        {u"|Только длинная", u"Только длинная"},
        {u"Первая|вторая|третья", u"вторая|третья"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusBar::longHint(QString::fromUtf16(c.hint)), QString::fromUtf16(c.shown));
}

TEST_F(WidgetsTest, KeyStatePanelsFollowInsertAndNumLock)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* bar = new StatusBar(&window);
    layout->addWidget(edit);
    layout->addWidget(bar);
    const int num = bar->addNumLockPanel();
    const int insert = bar->addOverwritePanel();
    window.show();
    window.activateWindow();
    // The application's focus widget lies in the active window, so activation has to be awaited
    // before the focus can be checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    EXPECT_EQ(bar->panelText(insert), QStringLiteral("INS"));
    // The keys go to the line edit and not to the status bar, which still has to follow them.
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_TRUE(bar->overwriteMode());
    EXPECT_EQ(bar->panelText(insert), QStringLiteral("OVR"));
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); // Shift+Ins pastes; no switch
    // This shows that Shift+Ins was ignored: had it switched too, the mode would have gone OVR,
    // INS, OVR and the panel would not read INS here.
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_EQ(bar->panelText(insert), QStringLiteral("INS"));

    // The state is forced off first so that the key press has a known start, whatever the
    // keyboard's real Num Lock is. On shows NUM, off shows an empty text.
    bar->setNumLock(false);
    QTest::keyClick(edit, Qt::Key_NumLock);
    EXPECT_EQ(bar->panelText(num), QStringLiteral("NUM"));
    bar->setNumLock(false);
    EXPECT_EQ(bar->panelText(num), QString());
}

TEST_F(WidgetsTest, EveryImageNumberHasAThemePictureAndOthersADrawnOne)
{
    // The number is streamed into each check because the loop would otherwise not tell which image
    // failed.
    for (int number : ImageList::numbers()) {
        const QIcon icon = ImageList::icon(number);
        EXPECT_FALSE(icon.isNull()) << number;
        EXPECT_TRUE(ImageList::hasThemePicture(number))
            << number << " " << ImageList::iconName(number).toStdString();
        EXPECT_TRUE(hasVisiblePixels(icon)) << number;
    }
    // Numbers without a theme picture, a negative one included, must still give an icon that
    // paints something, so callers need not test the number first.
    for (int number : {-1, 62, 1000}) {
        const QIcon icon = ImageList::icon(number);
        EXPECT_FALSE(ImageList::hasThemePicture(number));
        EXPECT_FALSE(icon.isNull()) << number;
        EXPECT_TRUE(hasVisiblePixels(icon)) << number;
    }
    EXPECT_EQ(ImageList::iconName(ImageList::WindowButton), QStringLiteral("window"));

    // The launcher's pictures fill the welcome window's large icons, not a small one inside.
    const int launcher[] = {ImageList::ListManager,    ImageList::Catalog,
                            ImageList::Reports,        ImageList::CustomersAndOrders,
                            ImageList::SupplyOrders,   ImageList::Payments,
                            ImageList::GoodsReceipt,   ImageList::WriteOff,
                            ImageList::Movement,       ImageList::Sale,
                            ImageList::Inventory,      ImageList::Connection,
                            ImageList::ReportDesigner, ImageList::UsersAndRights,
                            ImageList::Options,        ImageList::Journal};
    for (int number : launcher) {
        // actualSize may answer less than the size asked for. A picture available only in a small
        // size would give less than 48 by 48 and show up here.
        EXPECT_EQ(ImageList::icon(number).actualSize(QSize(48, 48)), QSize(48, 48))
            << number << " " << ImageList::iconName(number).toStdString();
    }
}

TEST_F(WidgetsTest, WelcomeListFollowsTheLauncherAndReportsDoubleClicks)
{
    OutlookBar bar;
    fillLauncher(bar);
    WelcomeIconList list;
    list.fillFrom(bar);
    // Six, two and one items from the three pages, joined into one flat list in page order.
    ASSERT_EQ(list.count(), 9);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Менеджер списков"));
    EXPECT_EQ(list.item(6)->text(), QStringLiteral("Прием товара"));
    // Each row remembers where it came from. Row 7 is the eighth item: six belong to the first
    // page, so it is the second of MasterP2, index 1.
    EXPECT_EQ(list.listNameAt(7), QStringLiteral("MasterP2"));
    EXPECT_EQ(list.itemIndexAt(7), 1);
    EXPECT_EQ(list.listNameAt(8), QStringLiteral("MasterP3"));
    EXPECT_FALSE(list.item(0)->flags() & Qt::ItemIsEditable);

    list.resize(560, 330);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy chosen(&list, &WelcomeIconList::moduleActivated);
    // Item views may put off their layout. Forcing it now makes the rectangle below final before
    // it is used for the click.
    list.doItemsLayout();
    const QRect rect = list.visualItemRect(list.item(7));
    // The centre must lie in the visible part, or the events would be sent to a place where the
    // item is not shown.
    ASSERT_TRUE(list.viewport()->rect().contains(rect.center()));
    doubleClick(list.viewport(), rect.center());
    // Four mouse events give one signal, so the first press and release do not activate the item
    // by themselves.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("MasterP2"));
    EXPECT_EQ(chosen[0][1].toInt(), 1);
    list.setCurrentRow(8);
    // Key_Enter is the keypad key, distinct from the Key_Return used in the launcher test.
    QTest::keyClick(&list, Qt::Key_Enter);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1][0].toString(), QStringLiteral("MasterP3"));
    screenshot(list, QStringLiteral("welcome-list"));
}

TEST_F(WidgetsTest, PeriodPickerTakesTheConfirmedPeriodOnly)
{
    PeriodPicker picker;
    picker.setPeriod(QDate(2026, 1, 1), QDate(2027, 12, 31));
    picker.resize(picker.sizeHint());
    screenshot(picker, QStringLiteral("period-picker"));
    EXPECT_EQ(picker.text(), QStringLiteral("01.01.2026 - 31.12.2027"));
    QSignalSpy changed(&picker, &PeriodPicker::periodChanged);

    vorta::ui::Script script;
    // The handler has to be registered before choosePeriod is called, because it acts on the
    // dialog while that call is still in progress.
    script.onDialog(
        QStringLiteral("PeriodDialog"),
        [](QDialog& dialog) {
            auto& period = static_cast<PeriodDialog&>(dialog);
            EXPECT_EQ(period.start(), QDate(2026, 1, 1));
            period.setPeriod(QDate(2026, 5, 10), QDate(2026, 5, 1)); // start after end: refused
            period.accept();
        },
        1);
    // The refused period makes the call return false, and the single signal counted further down
    // shows that none was sent for it.
    EXPECT_FALSE(picker.choosePeriod());
    script.onDialog(
        QStringLiteral("PeriodDialog"),
        [](QDialog& dialog) {
            auto& period = static_cast<PeriodDialog&>(dialog);
            // Start and end are the same day, so the quarter is the same whichever of them the
            // button goes by: 10 May lies in the second quarter, which gives 1 April to 30 June.
            period.setPeriod(QDate(2026, 5, 10), QDate(2026, 5, 10));
            period.findChild<QPushButton*>(QStringLiteral("QuarterButton"))->click();
            screenshot(period, QStringLiteral("period-dialog"));
            period.accept();
        },
        1);
    EXPECT_TRUE(picker.choosePeriod());
    EXPECT_EQ(picker.start(), QDate(2026, 4, 1));
    EXPECT_EQ(picker.end(), QDate(2026, 6, 30));
    ASSERT_EQ(changed.size(), 1);
    script.rejectDialog(QStringLiteral("PeriodDialog"));
    EXPECT_FALSE(picker.choosePeriod());
    // Three runs of the dialog, refused, confirmed and rejected, leave one signal in total, the
    // one for the confirmed period.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(script.problems().isEmpty());

    // The days sit at the edges of the calendar rules: February of a leap year ending on the 29th,
    // the last day of a year, and the first day of a quarter's last month.
    const struct
    {
        QDate day;
        QDate quarterStart, quarterEnd, monthEnd;
    } cases[] = {
        {QDate(2024, 2, 10), QDate(2024, 1, 1), QDate(2024, 3, 31), QDate(2024, 2, 29)},
        {QDate(2026, 12, 31), QDate(2026, 10, 1), QDate(2026, 12, 31), QDate(2026, 12, 31)},
        {QDate(2026, 9, 1), QDate(2026, 7, 1), QDate(2026, 9, 30), QDate(2026, 9, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PeriodDialog::quarterOf(c.day), qMakePair(c.quarterStart, c.quarterEnd));
        EXPECT_EQ(PeriodDialog::monthOf(c.day).second, c.monthEnd);
        EXPECT_EQ(PeriodDialog::yearOf(c.day),
                  qMakePair(QDate(c.day.year(), 1, 1), QDate(c.day.year(), 12, 31)));
    }
}
