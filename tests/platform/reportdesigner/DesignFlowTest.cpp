/*
 * Runs the designer window the way a user would and checks what comes out. A test fills a
 * ui::Script with answers and dialog handlers, then calls design(), whose handler works inside the
 * open window and closes it before returning. Template bytes are compared before and after,
 * together with the returned saved flag and the messages the script recorded. A dialog's handler
 * has to be registered before the action that opens that dialog. Handlers that leave edits behind
 * either mark the undo stack clean or rely on a queued answer, because closing with changes asks a
 * question.
 */
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/designer/Designer.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/report/designer/ExpressionBuilder.h"
#include "platform/report/designer/PageScene.h"
#include "platform/report/designer/PreviewValuesDialog.h"
#include "platform/report/designer/PropertyPanel.h"
#include "platform/report/designer/RunParametersDialog.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Script.h"
#include "tests/platform/reportdesigner/DesignerFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

namespace vorta::test {
namespace {

using report::Band;
using report::ReportObject;
using report::Template;
using report::designer::Designer;
using report::designer::DesignerWindow;
using report::designer::ItemRef;

// The database is shared through the fixture's statics, while m_dir belongs to the single test, so
// files written by one test are not seen by another.
class DesignFlow : public DesignerFixture
{
protected:
    // Runs the designer over t with handler standing in for the user inside the window.
    static bool design(Template& t, ui::Script& script,
                       const std::function<void(DesignerWindow&)>& handler,
                       report::designer::DesignContext c = context())
    {
        // The cast relies on the dialog registered under this name being a DesignerWindow. The
        // handler is captured by value, so the lambda does not depend on the caller's temporary.
        script.onDialog(QStringLiteral("DesignerWindow"),
                        [handler](QDialog& d) { handler(static_cast<DesignerWindow&>(d)); });
        // Returns true when the design was saved at least once, and t then holds the last saved
        // state. Without a save t keeps its bytes.
        return Designer::design(t, QStringLiteral("Склады"), c);
    }
    // Call this just before the edit that opens the text editor. Each call registers one handler
    // for one edit, which lets a test give several texts in turn.
    static void setText(ui::Script& script, const QString& text)
    {
        script.onDialog(
            QStringLiteral("TextEditorDialog"),
            [text](QDialog& d) {
                // The text replaces whatever the editor held, and accept() hands it back to the
                // designer as if OK had been pressed.
                d.findChild<QPlainTextEdit*>(QStringLiteral("textEdit"))->setPlainText(text);
                d.accept();
            },
            1);
    }
    // Prepares the report without a window. The context carries a database and nothing else, so
    // this suits templates whose texts need just constants and query fields.
    static report::PreparedReport prepare(const Template& t)
    {
        report::RunContext c;
        c.database = &database();
        return report::Engine::prepare(t, c);
    }
    // Builds a path in the test's temporary directory; it does not create the file.
    QString file(const QString& name) const { return m_dir.filePath(name); }
};

// A user's whole design through the designer's commands: a page header with a caption, a
// master band over a new query with two texts, saved with Ctrl+S and closed.
TEST_F(DesignFlow, ADesignFromStartToEndIsSavedAndPrepares)
{
    ui::Script script;
    // The template starts without queries, so inserting the master band goes straight to the query
    // editor. This handler must therefore be in place before insertMasterData is triggered. The
    // name typed here is the one the texts below refer to as [Depots.IDKEY] and [Depots.TEXT].
    script.onDialog(
        QStringLiteral("QueryEditorDialog"),
        [](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("queryName"))->setText(QStringLiteral("Depots"));
            d.findChild<QPlainTextEdit*>(QStringLiteral("querySql"))
                ->setPlainText(QStringLiteral("select IDKEY, TEXT from DEPOT order by IDKEY"));
            d.accept();
        },
        1);
    Template t;
    const bool saved = design(t, script, [&](DesignerWindow& w) {
        w.action(QStringLiteral("insertPageHeader"))->trigger();
        // Inserting a text leaves it selected, which is why selection().first() is the object to
        // edit. The same three steps repeat for each text: insert, queue the editor's answer,
        // edit.
        w.action(QStringLiteral("insertText"))->trigger();
        setText(script, QStringLiteral("Список складов"));
        w.editItem(w.selection().first());
        w.action(QStringLiteral("insertMasterData"))->trigger();
        w.action(QStringLiteral("insertText"))->trigger();
        setText(script, QStringLiteral("[Depots.IDKEY]"));
        w.editItem(w.selection().first());
        w.action(QStringLiteral("insertText"))->trigger();
        setText(script, QStringLiteral("[Depots.TEXT]"));
        w.editItem(w.selection().first());
        // The clean state of the undo stack goes together with the asterisk in the title and the
        // question on closing. Saving makes the stack clean, so the close below must pass without
        // a message; the script has no answer ready for one.
        EXPECT_FALSE(w.undoStack()->isClean());
        EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" *")));
        EXPECT_EQ(w.action(QStringLiteral("save"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        w.action(QStringLiteral("save"))->trigger();
        EXPECT_TRUE(w.undoStack()->isClean());
        w.action(QStringLiteral("close"))->trigger();
    });
    // A fatal check, because t receives the bands through the save; without it the checks below
    // would have nothing to look at.
    ASSERT_TRUE(saved) << problems(script);
    EXPECT_TRUE(script.problems().isEmpty()) << problems(script);
    EXPECT_TRUE(script.messages().isEmpty()) << "nothing asked: no change after the save";

    ASSERT_EQ(t.bands.size(), 2);
    EXPECT_EQ(t.bands[0].kind, Band::Kind::PageHeader);
    EXPECT_EQ(t.bands[1].kind, Band::Kind::MasterData);
    EXPECT_EQ(t.bands[1].query, QStringLiteral("Depots"));
    ASSERT_EQ(t.bands[1].objects.size(), 2);
    // The two texts were inserted without naming them, so the designer has to give each a name of
    // its own.
    EXPECT_NE(t.bands[1].objects[0].name, t.bands[1].objects[1].name);
    EXPECT_FALSE(t.bands[1].objects[0].name.isEmpty());

    // The bytes read back into the same template, and they prepare over the database.
    const Template reread = Template::fromBytes(t.toBytes());
    EXPECT_EQ(reread.toBytes(), t.toBytes());
    const report::PreparedReport prepared = prepare(reread);
    ASSERT_FALSE(prepared.isEmpty());
    const QString page = prepared.pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Список складов"))) << page.toStdString();
    // Uses the same order as the query typed into the editor, so this is the depot printed first.
    // Trimming keeps any padding of the value from spoiling the search in the page text.
    const QString firstDepot =
        scalar(QStringLiteral("select first 1 TEXT from DEPOT order by IDKEY"))
            .toString()
            .trimmed();
    // Every string contains the empty string, so an empty name would let the next check pass
    // without proving anything.
    ASSERT_FALSE(firstDepot.isEmpty());
    EXPECT_TRUE(page.contains(firstDepot)) << page.toStdString();
}

TEST_F(DesignFlow, SaveAsAsksAndWritesAFileOnYesOnly)
{
    const QString path = file(QStringLiteral("depots"));
    // No comes first, so the check that the file is absent runs before the Yes round creates it.
    // Each round has its own script and a fresh template.
    for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
        ui::Script script;
        script.answer(answer);
        // A path is queued just for Yes. After No no file dialog may open; if one did, it would go
        // unanswered and be listed in problems().
        if (answer == ui::Button::Yes)
            script.answerFile(path);
        Template t = depotList();
        const QByteArray before = t.toBytes();
        const bool saved = design(t, script, [](DesignerWindow& w) {
            w.action(QStringLiteral("saveAs"))->trigger();
            EXPECT_FALSE(w.wasSaved()) << "save as is never a save";
            w.closeDesigner();
        });
        // Writing a file leaves the caller's template alone: design() returns false and t keeps
        // its bytes for both answers.
        EXPECT_FALSE(saved);
        EXPECT_EQ(t.toBytes(), before);
        // One message in all: the question of save as. Closing adds none, since nothing was
        // edited.
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_EQ(script.messages()[0].text, QStringLiteral("Сохранить отчет в виде файла?"));
        EXPECT_EQ(script.messages()[0].buttons, ui::Buttons::YesNo);
        // The path was answered without an extension, so the designer itself must have added .frf.
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".frf")), answer == ui::Button::Yes);
        EXPECT_TRUE(script.problems().isEmpty()) << problems(script);
    }
    // The file holds the template's own bytes, and the designer opens it again.
    QFile written(path + QStringLiteral(".frf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), depotList().toBytes());
    ui::Script script;
    Template t;
    design(t, script, [&](DesignerWindow& w) {
        EXPECT_TRUE(w.openFile(path + QStringLiteral(".frf")));
        EXPECT_EQ(w.design().toBytes(), depotList().toBytes());
        // Marks the opened design as saved so that closing asks nothing; this script holds no
        // answers.
        w.undoStack()->setClean();
        w.closeDesigner();
    });
}

TEST_F(DesignFlow, TheSaveDialogIsTitledAndFilteredAsFilesOfReports)
{
    // Left unanswered, the file dialog names itself in the script's problems.
    ui::Script script;
    // Yes gets past the question whether to save to a file. No path is queued after it, so the
    // file dialog stays unanswered and its title can be read from the one line in problems().
    script.answer(ui::Button::Yes);
    Template t = depotList();
    design(t, script, [](DesignerWindow& w) {
        w.saveAs();
        w.closeDesigner();
    });
    EXPECT_EQ(script.problems(),
              QStringList{QStringLiteral("unanswered file dialog \"Зберегти\"")});
}

// Closing with changes since the last save asks: Yes saves, No discards, Cancel stays.
TEST_F(DesignFlow, ClosingWithChangesAsksYesNoCancel)
{
    // Each case gives the answer, whether design() should report a save, and whether the window
    // should survive the first close.
    const struct
    {
        ui::Button answer;
        bool saved;
        bool stays;
    } cases[] = {
        {ui::Button::Yes, true, false},
        {ui::Button::No, false, false},
        {ui::Button::Cancel, false, true},
    };
    for (const auto& c : cases) {
        ui::Script script;
        script.answer(c.answer);
        // Cancel keeps the window open, so the handler closes it a second time. That second
        // question takes this No, which discards the change and lets the window go.
        if (c.stays)
            script.answer(ui::Button::No);
        Template t = depotList();
        const QByteArray before = t.toBytes();
        QByteArray edited;
        const bool saved = design(t, script, [&](DesignerWindow& w) {
            // ItemRef {0, 0} is the first object of the first band. Moving it makes the design
            // differ from the template, and the bytes are taken before closing so they can be
            // compared with what Yes writes back.
            w.setSelection({{0, 0}});
            w.moveSelection(100, 0);
            edited = w.design().toBytes();
            // closeDesigner() returns whether the window really closed, so it is false exactly in
            // the Cancel case.
            EXPECT_EQ(w.closeDesigner(), !c.stays);
            EXPECT_EQ(w.isVisible(), c.stays);
            if (c.stays)
                EXPECT_TRUE(w.closeDesigner());
        });
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(t.toBytes(), c.saved ? edited : before);
        // Cancel produces two messages, one for each close, and the other answers produce one. The
        // first message is the one examined.
        ASSERT_GE(script.messages().size(), 1);
        EXPECT_EQ(script.messages()[0].text, QStringLiteral("Сохранить изменения в отчете?"));
        EXPECT_EQ(script.messages()[0].buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(script.messages()[0].icon, ui::Icon::Confirmation);
        EXPECT_TRUE(script.problems().isEmpty()) << problems(script);
    }
}

// A save followed by more changes that are then discarded still reports the saved design.
TEST_F(DesignFlow, DiscardingLaterChangesKeepsTheSavedDesign)
{
    ui::Script script;
    // One answer is enough: save() asks nothing, and No goes to the question on closing.
    script.answer(ui::Button::No);
    Template t = depotList();
    QByteArray savedBytes;
    EXPECT_TRUE(design(t, script, [&](DesignerWindow& w) {
        w.setSelection({{0, 0}});
        // The text goes from x 0 to 100 and is saved there. The second move takes it to 200 and is
        // discarded, so the template must end with 100, and design() still returns true.
        w.moveSelection(100, 0);
        w.save();
        savedBytes = w.design().toBytes();
        w.moveSelection(100, 0);
        w.closeDesigner();
    }));
    EXPECT_EQ(t.toBytes(), savedBytes);
}

TEST_F(DesignFlow, BadInputIsRefusedAndTheDesignStaysAsItWas)
{
    // Both files hold plain text. bad.png has the name of a picture without the content of one, so
    // refusing it depends on reading the file and not on its extension.
    QFile notTemplate(file(QStringLiteral("bad.frf")));
    ASSERT_TRUE(notTemplate.open(QIODevice::WriteOnly));
    notTemplate.write("this is no report\n");
    notTemplate.close();
    QFile notImage(file(QStringLiteral("bad.png")));
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("no picture either");
    notImage.close();

    ui::Script script;
    // Four Ok answers for four refusals, in the order they occur: the template file, the picture,
    // the RTF document, the preview. The picture and the RTF button each take one file answer, and
    // both get bad.png.
    script.answer(ui::Button::Ok)
        .answer(ui::Button::Ok)
        .answer(ui::Button::Ok)
        .answer(ui::Button::Ok);
    script.answerFile(notImage.fileName()).answerFile(notImage.fileName());
    Template t = depotList();
    design(t, script, [&](DesignerWindow& w) {
        const QByteArray before = w.design().toBytes();
        EXPECT_FALSE(w.openFile(notTemplate.fileName()));
        EXPECT_EQ(w.design().toBytes(), before);

        // An object index of -1 selects the band itself, so the picture goes into band 0 as object
        // 1, after the text. The bytes are taken after the insertion, so the comparison covers the
        // refused file alone.
        w.setSelection({{0, -1}});
        w.insertObject(ReportObject::Kind::Picture);
        const QByteArray withPicture = w.design().toBytes();
        w.properties()->findChild<QPushButton*>(QStringLiteral("objectPicture"))->click();
        EXPECT_EQ(w.design().toBytes(), withPicture);
        // The reference is kept so that the rich text can be deleted again once its file has been
        // refused. The picture then remains as object 1 for the name checks below.
        const ItemRef rich = w.insertObject(ReportObject::Kind::RichText);
        const QByteArray withRich = w.design().toBytes();
        w.properties()->findChild<QPushButton*>(QStringLiteral("objectRtf"))->click();
        EXPECT_EQ(w.design().toBytes(), withRich);
        w.setSelection({rich});
        w.deleteSelection();

        // A name another object has is refused as it is typed.
        w.setSelection({{0, 1}});
        // The other object is called Text1 and the name typed is text1, so the comparison has to
        // ignore case. Typing with key clicks matters: QLineEdit sends textEdited for keys but not
        // for setText().
        auto* name = w.properties()->findChild<QLineEdit*>(QStringLiteral("objectName"));
        name->clear();
        QTest::keyClicks(name, QStringLiteral("text1"));
        // The label is found by its text. isHidden() asks whether the label itself was hidden, so
        // the result does not depend on its parents being on screen.
        bool refusalShown = false;
        for (QLabel* l : w.properties()->findChildren<QLabel*>())
            refusalShown |= l->text() == QStringLiteral("Имя уже занято") && !l->isHidden();
        EXPECT_TRUE(refusalShown);
        // The signal is sent by hand in place of Enter or a loss of focus. The refused name must
        // not reach the design, which keeps Picture1; the free name Logo typed next is taken over.
        emit name->editingFinished();
        EXPECT_EQ(w.design().bands[0].objects[1].name, QStringLiteral("Picture1"));
        name->clear();
        QTest::keyClicks(name, QStringLiteral("Logo"));
        emit name->editingFinished();
        EXPECT_EQ(w.design().bands[0].objects[1].name, QStringLiteral("Logo"));

        // A data band without a query cannot be previewed.
        w.setSelection({{0, -1}});
        auto* query = w.properties()->findChild<QComboBox*>(QStringLiteral("bandQuery"));
        // Entry 0 stands for no query. QComboBox sends activated for a user's choice and not for
        // setCurrentIndex(), so the signal is emitted explicitly to make the panel act on it.
        query->setCurrentIndex(0);
        emit query->activated(0);
        EXPECT_TRUE(w.design().bands[0].query.isEmpty());
        EXPECT_FALSE(w.preview());
        w.undoStack()->setClean();
        w.closeDesigner();
    });
    QStringList texts = script.texts();
    // The count is checked fatally before the texts are indexed. Their order follows the steps
    // above, and the first is compared by its beginning only.
    ASSERT_EQ(texts.size(), 4) << problems(script);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Шаблон отчета не распознан")))
        << problems(script);
    EXPECT_EQ(texts[1], QStringLiteral("Файл не является рисунком"));
    EXPECT_EQ(texts[2], QStringLiteral("Файл не является документом RTF"));
    EXPECT_EQ(texts[3], QStringLiteral("Не указан запрос"));
}

// The preview runs the design through the engine; the program's value names take the test
// values of "Значения для просмотра", which are kept in the settings given.
TEST_F(DesignFlow, PreviewGivesTheProgramsValuesTheirTestValues)
{
    // Declared before both designers because the context keeps a pointer to it; the second
    // designer reads what the first one wrote.
    settings::IniFile ini;
    auto c = context();
    c.settings = &ini;
    int calls = 0;
    // Stands in for the program's own function. It would answer -1, and the counter shows whether
    // it was asked at all.
    c.userFunction = [&](const QString& name,
                         const QList<expr::Value>&) -> std::optional<expr::Value> {
        ++calls;
        if (name == QStringLiteral("GETAPPVALUE"))
            return expr::Value::integer(-1);
        return std::nullopt;
    };
    Template t = depotList();
    t.queries[0].sql = QStringLiteral("select IDKEY, TEXT from DEPOT where IDKEY = :KEY");
    // The same value is named twice, as 'IDKEY' in the parameter and as 'idkey' in the text. The
    // dialog below must show one row for both, so names are matched without regard to case.
    t.queries[0].params.append({QStringLiteral("KEY"), QStringLiteral("GetAppValue('IDKEY')")});
    t.bands[0].objects[0].text = QStringLiteral("Склад [Depots.IDKEY] [GetAppValue('idkey')]");
    // The lowest key surely belongs to a depot, so the query with :KEY finds a row. If the key
    // were 5, the page would read "Склад 5 5": once from the field and once from the value
    // function.
    const QVariant first = scalar(QStringLiteral("select min(IDKEY) from DEPOT"));

    ui::Script script;
    script.onDialog(QStringLiteral("PreviewValuesDialog"), [&](QDialog& d) {
        // The name the template uses is offered, waiting for its value.
        auto* values = d.findChild<QTableWidget*>(QStringLiteral("values"));
        // Column 0 holds the name and column 1 the test value. The row count is checked first
        // because item() returns null for a cell that does not exist.
        ASSERT_EQ(values->rowCount(), 1);
        EXPECT_EQ(values->item(0, 0)->text(), QStringLiteral("IDKEY"));
        values->item(0, 1)->setText(first.toString());
        d.accept();
    });
    QString shown;
    script.onDialog(QStringLiteral("PreviewWindow"), [&](QDialog& d) {
        // The page text is copied while the preview is open, since the window can be reached only
        // through this handler's argument.
        shown = static_cast<report::PreviewWindow&>(d).report().pageText(0);
        d.reject();
    });
    design(
        t, script,
        [](DesignerWindow& w) {
            // The values must be entered before the preview runs, or the query parameter would
            // have no test value. Entering them is not an edit of the template, so the close asks
            // nothing.
            w.action(QStringLiteral("previewValues"))->trigger();
            w.action(QStringLiteral("preview"))->trigger();
            w.closeDesigner();
        },
        c);
    EXPECT_TRUE(script.problems().isEmpty()) << problems(script);
    EXPECT_EQ(shown.trimmed(), QStringLiteral("Склад %1 %1").arg(first.toString()));
    EXPECT_EQ(calls, 0) << "the test value answers before the program";
    EXPECT_EQ(ini.sectionValues(c.settingsSection + QStringLiteral(" - Значения для просмотра")),
              (QList<QPair<QString, QString>>{{QStringLiteral("IDKEY"), first.toString()}}));

    // A second designer finds the value again.
    ui::Script again;
    // No dialog is opened this time, so the one value can come only from the settings that c still
    // points to.
    design(
        t, again,
        [&](DesignerWindow& w) {
            EXPECT_EQ(w.previewValues().size(), 1);
            w.closeDesigner();
        },
        c);
}

} // namespace
} // namespace vorta::test

namespace vorta::test {
namespace {

// Run parameters and page setup are edits like any other: through their dialogs, undone in
// one step; a narrower page keeps every object inside its band.
TEST_F(DesignFlow, RunParametersAndPageSetupAreUndoableEdits)
{
    ui::Script script;
    script.onDialog(QStringLiteral("RunParametersDialog"), [](QDialog& d) {
        auto& dialog = static_cast<report::designer::RunParametersDialog&>(d);
        // A new row has to exist before its cells can be filled. Columns 0, 2 and 3 are plain
        // items for name, caption and default value; column 1 holds a combo box whose first entry
        // is the Date kind.
        dialog.addParameter();
        auto* table = d.findChild<QTableWidget*>(QStringLiteral("parameters"));
        table->item(0, 0)->setText(QStringLiteral("DateFrom"));
        static_cast<QComboBox*>(table->cellWidget(0, 1))->setCurrentIndex(0);
        table->item(0, 2)->setText(QStringLiteral("С даты"));
        table->item(0, 3)->setText(QStringLiteral("Date"));
        d.accept();
    });
    script.onDialog(QStringLiteral("PageSetupDialog"), [](QDialog& d) {
        // All the margins get 60 mm. The template stores tenths of a millimetre, so the left
        // margin is expected as 600.
        for (QDoubleSpinBox* margin : d.findChildren<QDoubleSpinBox*>())
            margin->setValue(60);
        d.accept();
    });
    Template t = depotList();
    // Puts the object's right edge at 1300 + 500 = 1800, so the band check after the page setup
    // tests an object far to the right instead of one at x 0.
    t.bands[0].objects[0].x = 1300;
    design(t, script, [](DesignerWindow& w) {
        const QByteArray start = w.design().toBytes();
        w.action(QStringLiteral("parameters"))->trigger();
        ASSERT_EQ(w.design().parameters.size(), 1);
        const report::RunParameter& p = w.design().parameters[0];
        EXPECT_EQ(p.name, QStringLiteral("DateFrom"));
        EXPECT_EQ(p.kind, report::RunParameter::Kind::Date);
        EXPECT_EQ(p.caption, QStringLiteral("С даты"));
        EXPECT_EQ(p.defaultValue, QStringLiteral("Date"));
        const QByteArray withParameter = w.design().toBytes();

        w.action(QStringLiteral("pageSetup"))->trigger();
        EXPECT_EQ(w.design().page.left, 600);
        const ReportObject& o = w.design().bands[0].objects[0];
        EXPECT_LE(o.x + o.width, report::designer::Edits::bandWidth(w.design()));
        // One undo must bring back the margins and the position of any object that was shifted
        // with them; comparing all the bytes covers both. The second undo takes the parameter
        // away.
        w.undoStack()->undo();
        EXPECT_EQ(w.design().toBytes(), withParameter);
        w.undoStack()->undo();
        EXPECT_EQ(w.design().toBytes(), start);
        w.undoStack()->setClean();
        w.closeDesigner();
    });
    EXPECT_TRUE(script.problems().isEmpty()) << problems(script);
}

} // namespace
} // namespace vorta::test

namespace vorta::test {
namespace {

// A second data band asks which query it runs over, or makes a new one there; a text's insert
// is built in the expression builder.
TEST_F(DesignFlow, ANewDataBandAsksForItsQueryAndTextsTakeBuiltExpressions)
{
    // The dialogs nest, so all handlers are registered before the window opens. The band dialog's
    // handler clicks newQuery, which runs the query editor's handler before returning; the text
    // editor's handler opens the expression builder in the same way.
    ui::Script script;
    script.onDialog(
        QStringLiteral("BandQueryDialog"),
        [](QDialog& d) {
            auto* queries = d.findChild<QComboBox*>(QStringLiteral("bandQuery"));
            // The list starts with the template's one query. The editor's handler types no name,
            // so Query1 is the name the designer gave, and it is selected as soon as the editor
            // closes.
            EXPECT_EQ(queries->count(), 1);
            d.findChild<QPushButton*>(QStringLiteral("newQuery"))->click();
            EXPECT_EQ(queries->currentText(), QStringLiteral("Query1"));
            d.accept();
        },
        1);
    script.onDialog(
        QStringLiteral("QueryEditorDialog"),
        [](QDialog& d) {
            d.findChild<QPlainTextEdit*>(QStringLiteral("querySql"))
                ->setPlainText(QStringLiteral("select IDKEY, TEXT from CUSTOMER where IDKEY = 0"));
            d.accept();
        },
        1);
    script.onDialog(QStringLiteral("TextEditorDialog"), [](QDialog& d) {
        d.findChild<QPlainTextEdit*>(QStringLiteral("textEdit"))
            ->setPlainText(QStringLiteral("Имя: "));
        // setPlainText() leaves the cursor at the start. Moving it to the end makes the expression
        // follow the typed words: "Имя: " becomes "Имя: [Query1.TEXT]".
        d.findChild<QPlainTextEdit*>(QStringLiteral("textEdit"))->moveCursor(QTextCursor::End);
        d.findChild<QPushButton*>(QStringLiteral("buildExpression"))->click();
        d.accept();
    });
    script.onDialog(QStringLiteral("ExpressionBuilder"), [](QDialog& d) {
        // The builder is given the bare field name; the square brackets in the final text are
        // added on the way back.
        static_cast<report::designer::ExpressionBuilder&>(d).insert(QStringLiteral("Query1.TEXT"));
        d.accept();
    });
    Template t = depotList();
    design(t, script, [](DesignerWindow& w) {
        const ItemRef band = w.insertBand(Band::Kind::DetailData);
        // Stops here if no band was inserted, because the index is used in the design right below.
        ASSERT_GE(band.band, 0);
        EXPECT_EQ(w.design().bands[band.band].query, QStringLiteral("Query1"));
        EXPECT_EQ(w.design().queries.size(), 2);
        const ItemRef text = w.insertObject(ReportObject::Kind::Text);
        EXPECT_EQ(text.band, band.band) << "a new object goes into the band selected";
        EXPECT_TRUE(w.editText(text));
        EXPECT_EQ(w.design().bands[text.band].objects[text.object].text,
                  QStringLiteral("Имя: [Query1.TEXT]"));
        w.undoStack()->setClean();
        w.closeDesigner();
    });
    EXPECT_TRUE(script.problems().isEmpty()) << problems(script);
}

// The window keeps its place and the grid switch in the settings it is given.
TEST_F(DesignFlow, TheWindowRemembersItselfInTheSettings)
{
    settings::IniFile ini;
    auto c = context();
    c.settings = &ini;
    ui::Script script;
    Template t = depotList();
    design(
        t, script,
        [](DesignerWindow& w) {
            w.setGeometry(40, 50, 900, 600);
            w.action(QStringLiteral("grid"))->setChecked(false);
            w.closeDesigner();
        },
        c);
    // The geometry is in the settings once design() has returned, under the section named by the
    // context.
    EXPECT_FALSE(ini.value(c.settingsSection, QStringLiteral("Geometry")).isEmpty());
    design(
        t, script,
        [](DesignerWindow& w) {
            // The second window must restore its size and the switched-off grid. The scene's
            // snapping is checked as well as the action, since both have to follow the stored
            // switch.
            EXPECT_EQ(w.size(), QSize(900, 600));
            EXPECT_FALSE(w.action(QStringLiteral("grid"))->isChecked());
            EXPECT_FALSE(w.scene()->snap());
            w.closeDesigner();
        },
        c);
}

} // namespace
} // namespace vorta::test
