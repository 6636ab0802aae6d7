/*
 * Runs the report designer from the system reports module and checks what reaches the database.
 * The fixture adds a report row, the module is opened on a tree node, and the designer window is
 * worked from a script handler while the action that opened it is still running. The design is
 * captured as bytes inside the handler and compared afterwards with the stored form or with a
 * file. The tests cover saving, closing without saving, saving to a file, a post the server
 * refuses, and designing from the record dialog.
 */
#include "client/data/UFAppDM.h"
#include "client/reports/UReportDesighn.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/report/Engine.h"
#include "platform/report/Template.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/ui/Script.h"
#include "tests/client/designer/DesignerFixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using vorta::report::Band;
using vorta::report::ReportObject;
using vorta::report::Template;
using vorta::report::designer::DesignerWindow;
using vorta::report::designer::ItemRef;
using vorta::test::DesignerFixture;
using vorta::ui::Button;
using vorta::ui::Script;

namespace {

// The questions are compared word for word with what the script recorded, so a change of wording
// in the program has to be made here too.
const QString kCloseQuestion = u"Сохранить изменения в отчете?"_s;
const QString kFileQuestion = u"Сохранить отчет в виде файла?"_s;

// An ASSERT that fails inside one of these helpers ends only the helper; the test that called it
// goes on.
class DesignTest : public DesignerFixture
{
protected:
    // The designer's query editor gives every new data band the depots.
    static void AnswerQueries(Script& script)
    {
        // This has to be registered before a data band is inserted, because the query dialog opens
        // during that insertion. The name Depots is the one the text objects use in fields such as
        // [Depots.TEXT].
        script.onDialog(u"QueryEditorDialog"_s, [](QDialog& d) {
            d.findChild<QLineEdit*>(u"queryName"_s)->setText(u"Depots"_s);
            d.findChild<QPlainTextEdit*>(u"querySql"_s)
                ->setPlainText(u"select IDKEY, TEXT from DEPOT order by TEXT"_s);
            d.accept();
        });
    }

    // What a new user designs: a page header with a title, a master band over the depots
    // with two text objects.
    static void DesignDepotList(DesignerWindow& w)
    {
        const ItemRef header = w.insertBand(Band::Kind::PageHeader);
        // A new object goes to the selected band, so the band is selected before insertObject is
        // called.
        w.setSelection({header});
        SetText(w, w.insertObject(ReportObject::Kind::Text), u"Подразделения"_s);
        const ItemRef master = w.insertBand(Band::Kind::MasterData);
        ASSERT_GE(master.band, 0);
        w.setSelection({master});
        SetText(w, w.insertObject(ReportObject::Kind::Text), u"[Depots.IDKEY]"_s);
        // An object index of -1 stands for the band itself. The band is selected again because the
        // first text has been inserted and changed since.
        w.setSelection({ItemRef{master.band, -1}});
        const ItemRef name = w.insertObject(ReportObject::Kind::Text);
        // The object is copied, altered and handed back through changeObject, so the design is
        // changed by the window and not behind it. The second text runs from 400 to 1600.
        ReportObject moved = w.design().bands[name.band].objects[name.object];
        moved.x = 400;
        moved.width = 1200;
        moved.text = u"[Depots.TEXT]"_s;
        w.changeObject(name, moved, u"Текст"_s);
    }

    static void SetText(DesignerWindow& w, const ItemRef& item, const QString& text)
    {
        // A negative object index means there is no object to change, and using it as an index
        // below would be out of range.
        ASSERT_GE(item.object, 0);
        ReportObject o = w.design().bands[item.band].objects[item.object];
        o.text = text;
        w.changeObject(item, o, u"Текст"_s);
    }

    // Runs "Конструктор" on the system report with the designer handled by the body.
    void Design(int key, const std::function<void(DesignerWindow&)>& body, Script& script)
    {
        vorta::db::DataSet* reports = form->GridDataSet();
        ASSERT_TRUE(reports->locate(u"IDKEY"_s, key));
        // The checks in the body run only if the designer opens, so the count proves that it did,
        // and just once.
        int shown = 0;
        // The handler refers to the counter and the body of this call, so it may only be used
        // while Design is running. A further designer window needs a new handler.
        script.onDialog(u"DesignerWindow"_s, [&](QDialog& d) {
            ++shown;
            body(static_cast<DesignerWindow&>(d));
        });
        // The actions are updated after the row is located, so that the enabled state belongs to
        // that row.
        form->UpdateActions();
        ASSERT_TRUE(form->DesReport->isEnabled());
        form->DesReport->trigger();
        // Anything queued while the designer was closing runs before the state of the row is
        // checked.
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
        // However it ended, the row is back in browse and the record protocol routes again.
        EXPECT_FALSE(reports->isEditing());
        EXPECT_TRUE(FAppDM->CommonApp->isActive());
    }

    void OpenOnModule(const QString& module)
    {
        ASSERT_NE(OpenModule(), nullptr);
        SelectNode({u"Системные отчеты"_s, module});
    }
};

TEST_F(DesignTest, ADesignSavedInTheDesignerIsStoredAndPrepares)
{
    const int key = AddSystemReport(u"TAppManager"_s, u"Склады по кодам"_s);
    OpenOnModule(u"Менеджер списков"_s);
    QByteArray expected;
    {
        Script script;
        AnswerQueries(script);
        Design(
            key,
            [&](DesignerWindow& w) {
                EXPECT_TRUE(w.windowTitle().contains(u"Склады по кодам"_s))
                    << w.windowTitle().toStdString();
                DesignDepotList(w);
                // The bytes are taken before the save, so the comparison below shows that saving
                // stores the design unchanged.
                expected = w.design().toBytes();
                EXPECT_TRUE(w.save());
                EXPECT_TRUE(w.closeDesigner());
            },
            script);
        // An empty message list shows that closing after a save asks no question.
        EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
    }
    // Read through an attachment of its own: the template's own bytes, and they prepare.
    const QByteArray stored = StoredForm(key);
    EXPECT_EQ(stored, expected);
    const Template t = Template::fromBytes(stored);
    // The two bands are the page header and the master band of DesignDepotList.
    ASSERT_EQ(t.bands.size(), 2);
    auto db = database->connect();
    vorta::report::RunContext context;
    // The context holds a plain pointer, so the connection has to stay alive until the report is
    // prepared.
    context.database = db.get();
    const auto prepared = vorta::report::Engine::prepare(t, context);
    EXPECT_TRUE(prepared.pageText(0).contains(u"Подразделения"_s));
}

// What a new user does: a system report for the list manager made in the module, a depot list
// with a count in its footer designed and saved; it is the list manager's report and prints.
TEST_F(DesignTest, ANewDepotListWithACountIsTheListManagersReport)
{
    OpenOnModule(u"Менеджер списков"_s);
    {
        Script script;
        script.onDialog(u"AppManagerDlg"_s, [](QDialog& d) {
            auto& dialog = static_cast<TAppManagerDlg&>(d);
            // Only the name is typed in the dialog. The unit name checked below is not entered
            // here, so it has to come from the module node selected in the tree.
            qobject_cast<QLineEdit*>(dialog.Editor(u"TEXT"_s))->setText(u"Склады со счетом"_s);
            dialog.SaveClick();
        });
        form->UpdateActions();
        form->ReportNew->trigger();
        EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
    }
    const int key =
        Scalar(u"select IDKEY from SYSTEMREPORT where TEXT = 'Склады со счетом'"_s).toInt();
    // The key is looked up by name because the dialog created the row. A key of 0 would mean no
    // such row, and the designer steps would have nothing to work on.
    ASSERT_GT(key, 0);
    EXPECT_EQ(Scalar(u"select UNITNAME from SYSTEMREPORT where IDKEY = ?P1"_s, {key}).toString(),
              u"TAppManager"_s);
    {
        Script script;
        AnswerQueries(script);
        Design(key, [&](DesignerWindow& w) {
            const ItemRef master = w.insertBand(Band::Kind::MasterData);
            ASSERT_GE(master.band, 0);
            w.setSelection({master});
            SetText(w, w.insertObject(ReportObject::Kind::Text), u"[Depots.TEXT]"_s);
            const ItemRef footer = w.insertBand(Band::Kind::MasterFooter);
            ASSERT_GE(footer.band, 0);
            w.setSelection({footer});
            SetText(w, w.insertObject(ReportObject::Kind::Text),
                    u"Всего: [COUNT(Depots.IDKEY)]"_s);
            EXPECT_TRUE(w.save());
            EXPECT_TRUE(w.closeDesigner());
        }, script);
        EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
    }
    auto db = database->connect();
    vorta::report::RunContext context;
    context.database = db.get();
    const auto prepared = vorta::report::Engine::prepare(Template::fromBytes(StoredForm(key)), context);
    // The expected number is counted in the database, so the test does not depend on how many
    // depots there are.
    const int depots = Scalar(u"select count(*) from DEPOT"_s).toInt();
    EXPECT_TRUE(prepared.pageText(0).contains(u"Всего: %1"_s.arg(depots)))
        << prepared.pageText(0).toStdString();
}

TEST_F(DesignTest, ClosingWithoutSavingAndSavingAsAFileLeaveTheDatabaseAlone)
{
    Template start;
    // The left margin of 150 marks this template: finding it in the designer shows that the stored
    // form was loaded and not an empty one.
    start.page.left = 150;
    const QByteArray before = start.toBytes();
    const int key = AddSystemReport(u"TCatalogForm"_s, u"Прайс без изменений"_s, before);
    OpenOnModule(u"Каталог"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"копия.frf"_s);
    QByteArray savedAs;

    // Closed with changes, answered No: nothing is written.
    {
        Script script;
        AnswerQueries(script);
        script.answer(Button::No);
        Design(
            key,
            [&](DesignerWindow& w) {
                EXPECT_EQ(w.design().page.left, 150);
                DesignDepotList(w);
                // Answering No to the question lets the window close, so closeDesigner returns
                // true although nothing was saved.
                EXPECT_TRUE(w.closeDesigner());
            },
            script);
        EXPECT_EQ(script.texts(), QStringList{kCloseQuestion});
    }
    EXPECT_EQ(StoredForm(key), before);

    // Save as, No: no file; Yes: a file with the template's bytes. Neither is a save.
    for (const Button answer : {Button::No, Button::Yes}) {
        Script script;
        AnswerQueries(script);
        // Answers are given in the order they are needed: first the file question, then the path
        // if it was Yes, and last the No to the closing question.
        script.answer(answer);
        if (answer == Button::Yes)
            script.answerFile(path);
        script.answer(Button::No);
        Design(
            key,
            [&](DesignerWindow& w) {
                DesignDepotList(w);
                savedAs = w.design().toBytes();
                // The result is false even when the file is written: the design still counts as
                // unsaved, which is why the closing question follows in both passes.
                EXPECT_FALSE(w.saveAs());
                EXPECT_TRUE(w.closeDesigner());
            },
            script);
        EXPECT_EQ(script.texts(), (QStringList{kFileQuestion, kCloseQuestion}));
        EXPECT_EQ(QFile::exists(path), answer == Button::Yes);
        EXPECT_EQ(StoredForm(key), before);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The Yes pass comes last, so savedAs holds the design that went into the file.
    EXPECT_EQ(file.readAll(), savedAs);

    // The file opens again in the designer.
    {
        Script script;
        script.answer(Button::No);
        Design(
            key,
            [&](DesignerWindow& w) {
                EXPECT_TRUE(w.openFile(path));
                // The opened file must give back the same bytes, and opening it must not touch the
                // stored form, which is checked after the window is closed.
                EXPECT_EQ(w.design().toBytes(), savedAs);
                w.closeDesigner();
            },
            script);
    }
    EXPECT_EQ(StoredForm(key), before);
}

TEST_F(DesignTest, APostRefusedAfterASavedDesignOffersTheFileAndCancelsTheRow)
{
    Exec(u"create exception E_DESIGNER_TEST 'Отчет заблокирован'"_s);
    // The trigger refuses updates of the row with this name but not inserts, so AddSystemReport
    // can still create it.
    Exec(u"create trigger SYSTEMREPORT_DESIGNER_TEST for SYSTEMREPORT before update as begin "
         "if (new.TEXT = 'Заблокированный') then exception E_DESIGNER_TEST; end"_s);
    const int key = AddSystemReport(u"TFormOrderContent"_s, u"Заблокированный"_s);
    OpenOnModule(u"Содержание заказа"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"спасенный.frf"_s);
    QByteArray designed;
    Script script;
    AnswerQueries(script);
    // The Ok is for the server's error, the Yes for the offer to save a file, and the path for the
    // file dialog after it.
    script.answer(Button::Ok).answer(Button::Yes).answerFile(path);
    Design(
        key,
        [&](DesignerWindow& w) {
            DesignDepotList(w);
            designed = w.design().toBytes();
            // Saving succeeds inside the designer although the row is refused, so the refusal is
            // only met when the row is posted.
            EXPECT_TRUE(w.save());
            EXPECT_TRUE(w.closeDesigner());
        },
        script);
    // The count is asserted because the lines below index both messages.
    ASSERT_EQ(script.messages().size(), 2) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(script.messages()[0].icon, vorta::ui::Icon::Error);
    EXPECT_TRUE(script.messages()[0].text.startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(script.messages()[0].text.contains(u"Отчет заблокирован"_s))
        << script.messages()[0].text.toStdString();
    EXPECT_EQ(script.messages()[1].text, kFileQuestion);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The design survives in the file while the row keeps its empty form, and no write transaction
    // stays open after the refusal.
    EXPECT_EQ(file.readAll(), designed);
    EXPECT_TRUE(StoredForm(key).isEmpty());
    EXPECT_FALSE(FAppDM->TrWrite->isActive());
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'|').toStdString();
    // The trigger uses the exception, so it has to be dropped first.
    Exec(u"drop trigger SYSTEMREPORT_DESIGNER_TEST"_s);
    Exec(u"drop exception E_DESIGNER_TEST"_s);
}

TEST_F(DesignTest, TheRecordDialogsReportFormGoesIntoItsRow)
{
    const int key = AddSystemReport(u"TOrderList"_s, u"Форма из диалога"_s);
    OpenOnModule(u"Список заказов"_s);
    ASSERT_TRUE(form->GridDataSet()->locate(u"IDKEY"_s, key));
    // Designed and saved, then the dialog cancelled: nothing; then saved with "&Запись".
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "Запись" : "Отмена");
        QByteArray designed;
        Script script;
        AnswerQueries(script);
        // The designer opens from within the record dialog, so both handlers must be in place
        // before ReportEdit is triggered.
        script.onDialog(u"DesignerWindow"_s, [&](QDialog& d) {
            auto& w = static_cast<DesignerWindow&>(d);
            EXPECT_TRUE(w.windowTitle().contains(u"Форма из диалога"_s));
            DesignDepotList(w);
            designed = w.design().toBytes();
            w.save();
            w.closeDesigner();
        });
        script.onDialog(u"AppManagerDlg"_s, [&](QDialog& d) {
            auto& dialog = static_cast<TAppManagerDlg&>(d);
            EXPECT_EQ(dialog.PageControl->tabText(dialog.Page()), u"Системный отчет"_s);
            auto* button = dialog.findChild<QPushButton*>(u"ReportFormBtn"_s);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), u"Форма отчета"_s);
            // The click returns after the designer's handler has finished, so the design is
            // already saved in the dialog when the stored form is checked.
            button->click();
            // Nothing is written before the dialog is saved.
            EXPECT_TRUE(StoredForm(key).isEmpty());
            if (keep)
                dialog.SaveClick();
            else
                dialog.CancelClick();
        });
        form->ReportEdit->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(script.messages().isEmpty()) << script.texts().join(u'|').toStdString();
        // The cancelled dialog discards a design that was saved in the designer; only the dialog's
        // own save puts it into the row.
        EXPECT_EQ(StoredForm(key), keep ? designed : QByteArray());
    }
}

} // namespace
