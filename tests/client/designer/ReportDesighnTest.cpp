/*
 * Drives the report designer window as a user would and compares what it shows with what the
 * database holds. Tests select tree nodes, refresh the actions, trigger them and read the outcome
 * through a separate connection. Dialogs and messages open inside the triggering call, so a Script
 * with the answers has to exist before the trigger. Rows a test counts on are added before the
 * module opens, and the database is shared by the whole suite, so checks go by name or key and not
 * by absolute totals of reports.
 */
#include "client/data/UFAppDM.h"
#include "client/reports/UReportDesighn.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Template.h"
#include "platform/settings/IniFile.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "tests/client/designer/DesignerFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using vorta::test::DesignerFixture;
using vorta::tree::DBTreeView;
using vorta::ui::Script;

namespace {

// Adds helpers that need no open window: the expected list from the database, a handler that saves
// a record, and the image number of a tree node.
class ReportDesighnTest : public DesignerFixture
{
protected:
    // The texts of a system report list as the database has them.
    static QStringList SystemReports(const QString& unit)
    {
        QStringList texts;
        auto db = database->connect();
        vorta::db::Transaction tr(*db);
        vorta::db::Query q(*db, tr);
        // Sorted by TEXT because the result is compared with the grid's rows as a list, where the
        // order counts as well as the content.
        q.setSql(u"select TEXT from SYSTEMREPORT where UNITNAME = ?U order by TEXT"_s);
        q.setParam(u"U"_s, unit);
        q.exec();
        while (q.next())
            texts << q.value(0).toString().trimmed();
        return texts;
    }

    // Fills the record dialog's name and saves it, recording the page it showed.
    static Script::DialogHandler SaveRecord(const QString& name, QString* page)
    {
        // The handler runs later, inside the action's trigger. The name is therefore copied, while
        // page is a plain pointer whose target must outlive the script.
        return [name, page](QDialog& d) {
            auto& dialog = static_cast<TAppManagerDlg&>(d);
            *page = dialog.PageControl->tabText(dialog.Page());
            // The name field is a single line on some record pages and a memo on others, so both
            // kinds of editor are tried. With neither, the dialog would be saved without the name
            // and the caller's lookup by name would fail.
            QWidget* editor = dialog.Editor(u"TEXT"_s);
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->setText(name);
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
                memo->setPlainText(name);
            dialog.SaveClick();
        };
    }

    static int ImageOf(const QModelIndex& node) { return node.data(DBTreeView::ImageRole).toInt(); }
};

TEST_F(ReportDesighnTest, EachNodeListsItsOwnReportsAndOnlyTheSelectedNodeOpens)
{
    // Two rows under different window classes: the first must appear in the list of the selected
    // node and the second must not, which shows that the list is filtered by the node.
    AddSystemReport(u"TAppManager"_s, u"Второй список"_s);
    AddSystemReport(u"TOrderList"_s, u"Отчет заказов"_s);
    ASSERT_NE(OpenModule(), nullptr);
    EXPECT_EQ(form->HelpContext(), 340);
    // The window opens on the system family.
    EXPECT_EQ(form->Family(), 0);
    EXPECT_EQ(form->Level(), 0);
    auto* model = form->ReportIndex->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(ImageOf(model->index(0, 0)), 27);
    EXPECT_EQ(ImageOf(model->index(1, 0)), 28);
    // The enabled states are brought up to date by hand before they are read; the same call comes
    // before the other checks of isEnabled in this test.
    form->UpdateActions();
    EXPECT_FALSE(form->ReportL1New->isEnabled());
    EXPECT_FALSE(form->ReportNew->isEnabled());
    EXPECT_TRUE(GridTexts().isEmpty());

    // A node that is not selected stays closed.
    form->ReportIndex->expand(model->index(1, 0));
    QApplication::processEvents();
    EXPECT_FALSE(form->ReportIndex->isExpanded(model->index(1, 0)));

    const QModelIndex manager = SelectNode({u"Системные отчеты"_s, u"Менеджер списков"_s});
    EXPECT_EQ(ImageOf(manager), 28);
    EXPECT_EQ(form->Level(), 1);
    EXPECT_EQ(form->ReportPath->text(), u"Системные отчеты\\Менеджер списков"_s);
    // The expected list is read straight from the table, so demo rows and rows added by other
    // tests do not upset the comparison.
    EXPECT_EQ(GridTexts(), SystemReports(u"TAppManager"_s));
    EXPECT_TRUE(GridTexts().contains(u"Второй список"_s));
    EXPECT_FALSE(GridTexts().contains(u"Отчет заказов"_s));
    form->UpdateActions();
    EXPECT_TRUE(form->ReportNew->isEnabled());
    EXPECT_TRUE(form->DesReport->isEnabled());
    EXPECT_TRUE(form->Preview->isEnabled());
    EXPECT_FALSE(form->ReportL1New->isEnabled());
    EXPECT_FALSE(form->ReportL2Edit->isEnabled());
    // Moving to another row of the data set is enough to change the description below; the grid
    // itself is not touched.
    ASSERT_TRUE(form->GridDataSet()->locate(u"TEXT"_s, u"Список подразделений"_s));
    EXPECT_EQ(form->DiscriptionMemo->toPlainText(),
              u"Подразделения (склады и магазины) с их кодами"_s);

    SelectNode({u"Системные отчеты"_s, u"Список заказов"_s});
    EXPECT_EQ(GridTexts(), SystemReports(u"TOrderList"_s));

    // The general family: a group lists nothing, a subgroup its reports.
    SelectNode({u"Общие отчеты"_s});
    EXPECT_EQ(form->Family(), 1);
    EXPECT_EQ(form->Level(), 0);
    form->UpdateActions();
    EXPECT_TRUE(form->ReportL1New->isEnabled());
    EXPECT_FALSE(form->ReportL2Edit->isEnabled());
    // The system family's node closed with the change of family.
    EXPECT_FALSE(form->ReportIndex->isExpanded(model->index(0, 0)));
    // A group holds subgroups and no reports of its own, so the subgroup commands are on here
    // while creating and designing a report are off.
    const QModelIndex group = SelectNode({u"Общие отчеты"_s, u"Продажи"_s});
    EXPECT_EQ(ImageOf(group), 24);
    EXPECT_EQ(form->Level(), 1);
    EXPECT_TRUE(GridTexts().isEmpty());
    form->UpdateActions();
    EXPECT_TRUE(form->ReportL2New->isEnabled());
    EXPECT_TRUE(form->ReportL2Edit->isEnabled());
    EXPECT_FALSE(form->ReportNew->isEnabled());
    EXPECT_FALSE(form->DesReport->isEnabled());
    // Level counts the steps below the family node: 0 for the family, 1 for a group or a window, 2
    // for a subgroup. Reports hang at level 1 in the system family but at level 2 in the general
    // one, so the level alone does not tell whether a node lists reports.
    const QModelIndex subgroup = SelectNode({u"Общие отчеты"_s, u"Продажи"_s, u"Аналитика"_s});
    EXPECT_EQ(ImageOf(subgroup), 25);
    EXPECT_EQ(form->Level(), 2);
    EXPECT_EQ(form->ReportPath->text(), u"Общие отчеты\\Продажи\\Аналитика"_s);
    EXPECT_TRUE(GridTexts().contains(u"Остатки по подразделениям"_s));
    form->UpdateActions();
    EXPECT_TRUE(form->ReportNew->isEnabled());
    EXPECT_TRUE(form->ReportL2Delete->isEnabled());

    // Back to the system family: its reports again, "Группа отчетов" off.
    SelectNode({u"Системные отчеты"_s, u"Менеджер списков"_s});
    // Coming back must undo the state of the general family: the family number, the list and the
    // two commands that create groups.
    EXPECT_EQ(form->Family(), 0);
    EXPECT_EQ(GridTexts(), SystemReports(u"TAppManager"_s));
    form->UpdateActions();
    EXPECT_FALSE(form->ReportL1New->isEnabled());
    EXPECT_FALSE(form->ReportL2New->isEnabled());
}

TEST_F(ReportDesighnTest, NewRowsAreLinkedToTheSelectedNode)
{
    ASSERT_NE(OpenModule(), nullptr);
    struct Case
    {
        QStringList node;
        // A pointer to a member, so the table can name a command without holding the window's
        // action itself; form->*c.action looks it up in the loop.
        QAction* TReportDesighn::*action;
        QString name;
        QString page;
        QString check; // ?P1 is the name; gives the link the row got
        QVariant link;
    };
    // The parent keys are looked up by text, as the table needs the numbers the new rows should
    // carry as their link.
    const int sales = Scalar(u"select IDKEY from REPORTL1 where TEXT = 'Продажи'"_s).toInt();
    const int analytics = Scalar(u"select IDKEY from REPORTL2 where TEXT = 'Аналитика'"_s).toInt();
    // Each case names the node to stand on, the command, the text to type, the page expected in
    // the dialog and a query for the link. A top group has no parent to link to, so its query
    // counts the rows of that name and expects 1.
    const Case cases[] = {
        {{u"Системные отчеты"_s, u"Каталог"_s},
         &TReportDesighn::ReportNew,
         u"Новый прайс"_s,
         u"Системный отчет"_s,
         u"select UNITNAME from SYSTEMREPORT where TEXT = ?P1"_s,
         u"TCatalogForm"_s},
        {{u"Общие отчеты"_s, u"Продажи"_s},
         &TReportDesighn::ReportL2New,
         u"Сводки"_s,
         u"Подгруппа отчетов"_s,
         u"select IDREPORTL1 from REPORTL2 where TEXT = ?P1"_s,
         sales},
        {{u"Общие отчеты"_s, u"Продажи"_s, u"Аналитика"_s},
         &TReportDesighn::ReportNew,
         u"Обороты"_s,
         u"Отчет"_s,
         u"select IDREPORTL2 from REPORT where TEXT = ?P1"_s,
         analytics},
        {{u"Общие отчеты"_s},
         &TReportDesighn::ReportL1New,
         u"Склад"_s,
         u"Группа отчетов"_s,
         u"select count(*) from REPORTL1 where TEXT = ?P1"_s,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        SelectNode(c.node);
        QString page;
        Script script;
        // Registered before the trigger, because the dialog is opened and closed within that call.
        script.onDialog(u"AppManagerDlg"_s, SaveRecord(c.name, &page));
        QAction* action = form->*c.action;
        form->UpdateActions();
        // Checked before the trigger, so a command that is wrongly off fails here with a clear
        // cause and not later as a dialog that did not appear.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QApplication::processEvents();
        EXPECT_EQ(page, c.page);
        EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
        // Both sides are compared as text, which lets one line serve a window class name such as
        // TCatalogForm and the integer keys of groups alike.
        EXPECT_EQ(Scalar(c.check, {c.name}).toString(), c.link.toString());
    }
    // The new system report is listed under its window, the new subgroup under its group.
    SelectNode({u"Системные отчеты"_s, u"Каталог"_s});
    EXPECT_TRUE(GridTexts().contains(u"Новый прайс"_s));
    SelectNode({u"Общие отчеты"_s, u"Продажи"_s, u"Сводки"_s});
    // A subgroup just created is reachable in the tree by its name and has no reports yet.
    EXPECT_EQ(form->Level(), 2);
    EXPECT_TRUE(GridTexts().isEmpty());
}

TEST_F(ReportDesighnTest, DeletingAReportAsksWithItsName)
{
    // The test deletes a row of its own, so the demo reports other tests look for stay in place.
    const int key = AddSystemReport(u"TFormPayment"_s, u"Лишний"_s);
    ASSERT_NE(OpenModule(), nullptr);
    SelectNode({u"Системные отчеты"_s, u"Оплата заказов"_s});
    ASSERT_TRUE(form->GridDataSet()->locate(u"TEXT"_s, u"Лишний"_s));
    {
        // Each answer has a script in its own scope, so the first one is gone before the second
        // starts and the No cannot be taken for the second question.
        Script script;
        script.answer(vorta::ui::Button::No);
        form->ReportDelete->trigger();
        EXPECT_EQ(script.texts(), QStringList{u"Удалить строку [Лишний]? Вы уверены?"_s});
    }
    // Counted by key through another connection: after No the row is still there, and after Yes it
    // is gone for other clients too, which means the deletion was committed.
    EXPECT_EQ(Scalar(u"select count(*) from SYSTEMREPORT where IDKEY = ?P1"_s, {key}).toInt(), 1);
    {
        Script script;
        script.answer(vorta::ui::Button::Yes);
        form->ReportDelete->trigger();
    }
    EXPECT_EQ(Scalar(u"select count(*) from SYSTEMREPORT where IDKEY = ?P1"_s, {key}).toInt(), 0);
    EXPECT_FALSE(GridTexts().contains(u"Лишний"_s));
}

TEST_F(ReportDesighnTest, AStoredTemplateThatCannotBeReadIsSaidAndNotDesigned)
{
    // The text breaks off inside a tag, so it is not well-formed XML. The same bytes are compared
    // at the end to show that the failed attempt did not write to the row.
    const QByteArray broken("<report version=\"1\"><band kind=\"nonsense\"");
    const int key = AddSystemReport(u"TInventoryForm"_s, u"Испорченный"_s, broken);
    ASSERT_NE(OpenModule(), nullptr);
    SelectNode({u"Системные отчеты"_s, u"Инвентаризация"_s});
    vorta::db::DataSet* reports = form->GridDataSet();
    ASSERT_TRUE(reports->locate(u"TEXT"_s, u"Испорченный"_s));
    Script script;
    form->UpdateActions();
    form->DesReport->trigger();
    // Has to be fatal: the lines below read messages()[0], which does not exist in an empty list.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].icon, vorta::ui::Icon::Error);
    // The message is a fixed heading, a carriage return and then the cause. The heading is checked
    // as a prefix and the cause as a part, which leaves room for further detail.
    EXPECT_TRUE(script.messages()[0].text.startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(script.messages()[0].text.contains(u"Шаблон отчета не распознан"_s))
        << script.messages()[0].text.toStdString();
    // No designer, the row in browse, the routing of the record protocol back on.
    EXPECT_TRUE(script.dialogs().isEmpty());
    EXPECT_FALSE(reports->isEditing());
    EXPECT_TRUE(FAppDM->CommonApp->isActive());
    // Read through a separate connection, so this is the stored value and not the copy in the
    // window's data set.
    EXPECT_EQ(StoredForm(key), broken);
}

TEST_F(ReportDesighnTest, SaveAsWritesAFileAndNeverCountsAsSaved)
{
    vorta::report::Template t;
    // A margin set by hand serves as the mark to look for: the file is parsed again at the end and
    // must give 200 back.
    t.page.left = 200;
    QTemporaryDir dir;
    // Given without an extension on purpose; the checks look for the same name with .frf added.
    const QString file = dir.filePath(u"отчет"_s);
    struct Case
    {
        const char* name;
        // With false the call must ask nothing and write no file; with true it asks whether to
        // write one.
        bool saveAs;
        QList<vorta::ui::Button> answers;
        // Tells whether the file dialog returns a name or an empty string, which stands for a user
        // who closed it without choosing.
        bool answerFile;
        bool saved;
        QStringList messages;
        bool written;
    };
    const QStringList question{u"Сохранить отчет в виде файла?"_s};
    // The plain save is the one case that ends with saved at true. Each save-as case ends with
    // false, even the last one, which does write the file: a copy on disk does not count as
    // storing the report.
    const Case cases[] = {
        {"save", false, {}, false, true, {}, false},
        {"save as, No", true, {vorta::ui::Button::No}, false, false, question, false},
        {"save as, Yes, no file chosen",
         true,
         {vorta::ui::Button::Yes},
         false,
         false,
         question,
         false},
        {"save as, Yes", true, {vorta::ui::Button::Yes}, true, false, question, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears a file left by an earlier case, so that exists() below speaks of this case alone.
        // Removing a file that is not there just returns false.
        QFile::remove(file + u".frf"_s);
        Script script;
        for (vorta::ui::Button b : c.answers)
            script.answer(b);
        // A file answer is queued just for the cases that say Yes, as after No there is no file
        // dialog to use it up.
        if (c.saveAs && !c.answers.isEmpty() && c.answers[0] == vorta::ui::Button::Yes)
            script.answerFile(c.answerFile ? file : QString());
        // Starts as true, so a false afterwards can only have been set by the call.
        bool saved = true;
        TSystemDM::IBDesignerSaveReport(t, u"Отчет"_s, c.saveAs, saved);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(script.texts(), c.messages);
        EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'|').toStdString();
        // The extension comes with the name; the file holds the template's own bytes.
        QFile written(file + u".frf"_s);
        EXPECT_EQ(written.exists(), c.written);
        if (c.written) {
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            // First the bytes are compared, then they are parsed, so the file is shown to be
            // complete and readable as a template.
            EXPECT_EQ(bytes, t.toBytes());
            EXPECT_EQ(vorta::report::Template::fromBytes(bytes).page.left, 200);
        }
    }
}

TEST_F(ReportDesighnTest, CtrlPPreviewsTheCurrentReport)
{
    master->resize(1366, 740);
    master->show();
    // Qt delivers shortcuts to the active window, so the key press below would be lost if the
    // window were not active yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(master.get()));
    ASSERT_NE(OpenModule(), nullptr);
    SelectNode({u"Системные отчеты"_s, u"Менеджер списков"_s});
    ASSERT_TRUE(form->GridDataSet()->locate(u"TEXT"_s, u"Список подразделений"_s));
    form->ReportGrid->setFocus();
    QApplication::processEvents();
    // The shared actions are refreshed with the focus already in this window's grid, as their
    // state is expected to depend on it. Qt treats one key on two enabled actions as ambiguous and
    // triggers neither, so the shared one must be off before Ctrl+P is pressed.
    SystemDM->SystemActionsUpdate();
    form->UpdateActions();
    // The shared "Печать" steps back here: its key is this window's "Просмотр".
    EXPECT_FALSE(SystemDM->Print->isEnabled());
    EXPECT_FALSE(master->MasterToolBar->actions().contains(SystemDM->Print));
    QStringList pages;
    Script script;
    // The report asks for its parameters first; they are accepted as offered so that the preview
    // can follow.
    script.acceptDialog(u"ParameterDialog"_s);
    script.onDialog(u"PreviewWindow"_s, [&](QDialog& d) {
        pages << static_cast<vorta::report::PreviewWindow&>(d).report().pageText(0);
    });
    QTest::keyClick(form->ReportGrid, Qt::Key_P, Qt::ControlModifier);
    QApplication::processEvents();
    // One entry means one preview was opened. None would mean that the key did not reach the
    // action or that the report stopped earlier, and the script's texts then say why.
    ASSERT_EQ(pages.size(), 1) << script.texts().join(u'|').toStdString();
    EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
}

TEST_F(ReportDesighnTest, TheCommandsAndWhereTheUserFindsThem)
{
    ASSERT_NE(OpenModule(), nullptr);
    struct Row
    {
        QAction* TReportDesighn::*action;
        QString caption;
        QKeySequence key;
    };
    // An empty key stands for a command without a shortcut, and the comparison then demands that
    // none is set.
    const Row rows[] = {
        {&TReportDesighn::ReportL1New, u"Группа отчетов"_s, {}},
        {&TReportDesighn::ReportL2New, u"Подгруппа отчетов"_s, {}},
        {&TReportDesighn::ReportL2Edit, u"Правка"_s, {}},
        {&TReportDesighn::ReportL2Delete, u"Удалить"_s, {}},
        {&TReportDesighn::ReportNew, u"Создать отчет"_s, QKeySequence(u"Ctrl+Ins"_s)},
        {&TReportDesighn::ReportEdit, u"Правка"_s, QKeySequence(u"F2"_s)},
        {&TReportDesighn::ReportDelete, u"Удалить отчет"_s, QKeySequence(u"Ctrl+Del"_s)},
        {&TReportDesighn::DesReport, u"Конструктор"_s, QKeySequence(u"Ctrl+Return"_s)},
        {&TReportDesighn::Preview, u"Просмотр"_s, QKeySequence(u"Ctrl+P"_s)},
    };
    for (const Row& r : rows) {
        QAction* a = form->*r.action;
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_EQ(a->text(), r.caption);
        EXPECT_EQ(a->shortcut(), r.key);
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_TRUE(form->EditMenu->actions().contains(a));
    }
    EXPECT_EQ(form->ReportL1New->toolTip(), u"Создать группу отчетов"_s);
    EXPECT_EQ(form->ReportL2New->toolTip(), u"Создать подгруппу отчетов"_s);
    // The drop-down "Підгрупа звітів" first, then the commands in their order.
    EXPECT_EQ(form->GroupButton->text(), u"Підгрупа звітів"_s);
    // Compared as a whole list, so an extra entry or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(form->GroupButton->menu()->actions(),
              (QList<QAction*>{form->ReportL1New, form->ReportL2New}));
    QList<QAction*> commands;
    // Separators and entries without text are left out, so the comparison covers the named
    // commands and their order. The two commands that create groups are absent from the expected
    // list, as they sit in the drop-down.
    for (QAction* a : form->LentControls) {
        if (!a->isSeparator() && !a->text().isEmpty())
            commands << a;
    }
    EXPECT_EQ(commands, (QList<QAction*>{form->ReportL2Edit, form->ReportL2Delete, form->ReportNew,
                                         form->DesReport, form->ReportEdit, form->ReportDelete,
                                         form->Preview}));
    // A context menu is found by a naming rule: the object name of its widget with "Popup" added.
    // A menu named otherwise gives a null pointer, hence the assertions before each use.
    auto popup = [](QWidget* w) { return w->findChild<QMenu*>(w->objectName() + u"Popup"_s); };
    ASSERT_NE(popup(form->ReportIndex), nullptr);
    EXPECT_TRUE(popup(form->ReportIndex)->actions().contains(SystemDM->TreeFont));
    EXPECT_TRUE(popup(form->ReportIndex)->actions().contains(form->ReportNew));
    ASSERT_NE(popup(form->ReportGrid), nullptr);
    EXPECT_TRUE(popup(form->ReportGrid)->actions().contains(SystemDM->GridColor));
    EXPECT_TRUE(popup(form->ReportGrid)->actions().contains(form->DesReport));
}

TEST_F(ReportDesighnTest, TheWindowKeepsItsShortcutsMemoAndPanelWithinBounds)
{
    ASSERT_NE(OpenModule(), nullptr);
    // A changed key is set on the live window and must come back in windows opened later, through
    // the settings file.
    form->Preview->setShortcut(QKeySequence(Qt::Key_F9));
    // Destroying the window is what writes its settings, so the file is read after this. The form
    // pointer is left dangling until OpenModule sets it again.
    delete form;
    QApplication::processEvents();
    const QString section = u"Дизайнер отчетов"_s;
    vorta::settings::IniFile& file = *SystemDM->AppIniFile;
    EXPECT_EQ(file.value(section, u"Preview.ShortCut"_s), u"F9"_s);
    EXPECT_FALSE(file.value(section, u"DiscriptionMemo.Height"_s).isEmpty());
    // The left panel keeps between 100 and 350 whatever the file says.
    for (const auto& [stored, width] :
         {std::pair{u"40"_s, 100}, std::pair{u"900"_s, 350}, std::pair{u"220"_s, 220}}) {
        // Written while no window is open, so the next one reads it on opening. A stored 40 is
        // raised to 100, 900 is cut to 350, and 220 lies within the bounds and stays.
        file.setValue(section, u"PanelLeft.Width"_s, stored);
        file.setValue(section, u"DiscriptionMemo.Height"_s, u"120"_s);
        // Sized and shown before the module opens, so the splitter is laid out at a real width
        // when its sizes are read.
        master->resize(1366, 740);
        master->show();
        ASSERT_NE(OpenModule(), nullptr);
        QApplication::processEvents();
        EXPECT_EQ(form->Preview->shortcut(), QKeySequence(Qt::Key_F9));
        // The first entry of the splitter's sizes is the left pane, in pixels.
        EXPECT_EQ(form->PanelLeft->sizes().value(0), width) << stored.toStdString();
        delete form;
        QApplication::processEvents();
    }
}

} // namespace

namespace {

// The module as the user sees it: the whole screen where there is one (run under Xvfb), else
// the windows themselves.
TEST_F(ReportDesighnTest, Screenshots)
{
    // QPixmap::save does not create folders, so the folder has to exist before the first picture.
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    auto save = [](QWidget& top, const QString& name) {
        // Several rounds, because handling one event may queue others such as layout and repaint
        // requests.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        QScreen* screen = QGuiApplication::primaryScreen();
        // Window 0 stands for the whole screen under X11, so dialogs over the main window are in
        // the picture. On other platforms just the given widget is drawn.
        QPixmap shot = QGuiApplication::platformName() == u"xcb"_s && screen ? screen->grabWindow(0)
                                                                             : top.grab();
        EXPECT_FALSE(shot.isNull());
        shot.save(QStringLiteral(VORTA_SCREENSHOT_DIR "/") + name + u".png"_s);
    };
    master->move(0, 0);
    master->resize(1366, 740);
    master->show();
    ASSERT_NE(OpenModule(), nullptr);
    SelectNode({u"Системные отчеты"_s, u"Продажа содержание документа"_s});
    save(*master, u"designer-module-system"_s);
    // The demo sale invoice in the template designer, closed without changes.
    ASSERT_TRUE(form->GridDataSet()->locate(u"TEXT"_s, u"Накладная продажи"_s));
    {
        Script designer;
        // The designer runs inside the trigger below, so the picture is taken from the handler
        // while the dialog is open. reject() then closes it without accepting, and no message may
        // follow.
        designer.onDialog(u"DesignerWindow"_s, [&](QDialog& d) {
            d.move(0, 0);
            d.resize(1366, 740);
            d.show();
            save(d, u"designer-sale-invoice"_s);
            d.reject();
        });
        form->DesReport->trigger();
        EXPECT_TRUE(designer.messages().isEmpty()) << designer.texts().join(u'|').toStdString();
    }
    SelectNode({u"Общие отчеты"_s, u"Продажи"_s, u"Аналитика"_s});
    form->ReportGrid->setFocus();
    save(*master, u"designer-module-general"_s);
    Script script;
    script.onDialog(u"AppManagerDlg"_s, [&](QDialog& d) {
        // Shown first so that its size is settled; the centre of the dialog is then subtracted
        // from the centre of the main window to get the top left corner.
        d.show();
        d.move(master->geometry().center() - d.rect().center());
        save(*master, u"designer-report-page"_s);
        // Leaves through the dialog's own cancel command, so the report being edited is not saved.
        static_cast<TAppManagerDlg&>(d).CancelClick();
    });
    form->ReportEdit->trigger();
}

} // namespace
