/*
 * Runs the picture and rich text dialogs on the fields of a real OPTIONS row and checks what
 * reaches the database. A script registered beforehand presses the buttons once the dialog opens;
 * the call's result then decides between post with commit and cancel. Results are read back
 * through a separate transaction, so they show committed data and not the data set's own buffer.
 * The tests share one database, while connection, transactions and data set are made anew for each
 * test.
 */
#include "tests/client/editors/QtPrinters.h"
#include "client/shell/editors/SysPictureDlg.h"
#include "client/shell/editors/SysRTFDlg.h"
#include "tests/support/TestDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/richtext/RtfReader.h"
#include "platform/ui/Script.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vorta;

namespace {

// With read_committed, a transaction that stays open sees what others commit later; nowait makes a
// lock conflict fail at once instead of hanging the test.
const QStringList kRead{u"read"_s, u"nowait"_s, u"rec_version"_s, u"read_committed"_s};
const QStringList kWrite{u"write"_s, u"nowait"_s, u"rec_version"_s, u"read_committed"_s};

// The options record's logo columns edited as the options dialog does: edit state, the
// editor on the fields, post, commit; then read back from the server.
class FieldEditors : public testing::Test
{
protected:
    // The database is created once for the suite, so a row changed by one test stays changed for
    // the next.
    static void SetUpTestSuite()
    {
        database = new test::TestDatabase(test::TestDatabase::Content::Schema);
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    void SetUp() override
    {
        db = database->connect();
        read = std::make_unique<db::Transaction>(*db, kRead);
        write = std::make_unique<db::Transaction>(*db, kWrite);
        options = std::make_unique<db::DataSet>();
        options->setName(u"Options"_s);
        options->setDatabase(db.get());
        options->setTransaction(read.get());
        options->setUpdateTransaction(write.get());
        options->setSelectSql(u"select LOGOIMAGE, LOGOIMAGEEXT, LOGOTEXT from OPTIONS"_s);
        options->setUpdateSql(
            u"update OPTIONS set LOGOIMAGE=?LOGOIMAGE, LOGOIMAGEEXT=?LOGOIMAGEEXT, "
            u"LOGOTEXT=?LOGOTEXT"_s);
        options->open();
    }
    // Tears down in reverse order of creation, because the data set holds pointers to the
    // transactions and these were made on the connection. A write transaction left open by a
    // failed test is rolled back first.
    void TearDown() override
    {
        options.reset();
        if (write->isActive())
            write->rollback();
        write.reset();
        read.reset();
        db.reset();
    }

    // Post sends the update through the write transaction; until the commit, server() would still
    // read the old row.
    void save()
    {
        options->post();
        write->commit();
    }

    // The column name is joined into the SQL text because names cannot be bound as parameters. An
    // empty table gives a null QVariant, which looks the same as a NULL column.
    QVariant server(const QString& column)
    {
        db::Transaction tr(*db, kRead);
        db::Query q(*db, tr);
        q.setSql(u"select "_s + column + u" from OPTIONS"_s);
        q.exec();
        const QVariant v = q.next() ? q.value(0) : QVariant();
        tr.rollback();
        return v;
    }

    static test::TestDatabase* database;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Transaction> read;
    std::unique_ptr<db::Transaction> write;
    std::unique_ptr<db::DataSet> options;
};

test::TestDatabase* FieldEditors::database = nullptr;

TEST_F(FieldEditors, PictureLoadedClearedAndKeptOnTheRealColumns)
{
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"logo.JPG"_s);
    ASSERT_TRUE(logo.save(path, "JPEG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();

    ui::Script script;
    // One pass through the dialog: optionally loads the file, presses the named button, then saves
    // or cancels by the result. The inner handler copies button and load, as they are parameters
    // that end with this call.
    const auto run = [&](const char* button, bool load) {
        script.onDialog(
            u"PictureDlg"_s,
            [&, button, load](QDialog& dialog) {
                if (load) {
                    // The file answer has to be queued before the click that asks for a file.
                    script.answerFile(path);
                    dialog.findChild<QPushButton*>(u"LoadBtn"_s)->click();
                }
                dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            },
            1);
        options->edit();
        const bool result = CallPictureDlg(options->fieldByName(u"LOGOIMAGE"_s),
                                           options->fieldByName(u"LOGOIMAGEEXT"_s));
        if (result)
            save();
        else
            options->cancel();
        return result;
    };

    ASSERT_TRUE(run("OkBtn", true));
    EXPECT_EQ(server(u"LOGOIMAGE"_s).toByteArray(), jpeg);
    // The extension is stored with its dot and in the file name's own case.
    EXPECT_EQ(server(u"LOGOIMAGEEXT"_s).toString(), u".JPG"_s);

    // Reopened, the stored picture shows; confirming at once keeps it.
    script.onDialog(
        u"PictureDlg"_s,
        [](QDialog& dialog) {
            auto* preview = dialog.findChild<QWidget*>(u"Image"_s);
            // A failed assertion leaves just this lambda, so the dialog would then not be
            // confirmed by it.
            ASSERT_NE(preview, nullptr);
            dialog.findChild<QPushButton*>(u"OkBtn"_s)->click();
        },
        1);
    options->edit();
    EXPECT_TRUE(CallPictureDlg(options->fieldByName(u"LOGOIMAGE"_s),
                               options->fieldByName(u"LOGOIMAGEEXT"_s)));
    save();
    EXPECT_EQ(server(u"LOGOIMAGE"_s).toByteArray(), jpeg);

    ASSERT_FALSE(run("CancelBtn", false));
    EXPECT_EQ(server(u"LOGOIMAGE"_s).toByteArray(), jpeg);

    script.onDialog(
        u"PictureDlg"_s,
        [](QDialog& dialog) {
            dialog.findChild<QPushButton*>(u"ClearBtn"_s)->click();
            dialog.findChild<QPushButton*>(u"OkBtn"_s)->click();
        },
        1);
    options->edit();
    EXPECT_TRUE(CallPictureDlg(options->fieldByName(u"LOGOIMAGE"_s),
                               options->fieldByName(u"LOGOIMAGEEXT"_s)));
    save();
    EXPECT_TRUE(server(u"LOGOIMAGE"_s).isNull());
    // Clearing makes the picture NULL but the extension an empty string. Both checks are needed,
    // since a NULL converted with toString() also compares equal to an empty string.
    EXPECT_EQ(server(u"LOGOIMAGEEXT"_s).toString(), u""_s);
    EXPECT_FALSE(server(u"LOGOIMAGEEXT"_s).isNull());
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u"; "_s).toStdString();
}

TEST_F(FieldEditors, RichTextStoredAndReopenedWithItsFormatting)
{
    ui::Script script;
    script.onDialog(
        u"RTFDlg"_s,
        [](QDialog& d) {
            auto& dialog = static_cast<TRTFDlg&>(d);
            dialog.Editor()->insertPlainText(u"Фирма "_s);
            // Nothing is selected, so the toggle affects the text typed after it: the first word
            // stays plain and the second becomes bold.
            dialog.Command(u"Утолщение"_s)->trigger();
            dialog.Editor()->insertPlainText(u"Ромашка"_s);
            dialog.Command(u"Запомнить"_s)->trigger();
        },
        1);
    options->edit();
    ASSERT_TRUE(CallRtfDlg(options->fieldByName(u"LOGOTEXT"_s)));
    save();
    const QByteArray stored = server(u"LOGOTEXT"_s).toByteArray();
    EXPECT_TRUE(stored.startsWith("{\\rtf1"));

    script.onDialog(
        u"RTFDlg"_s,
        [](QDialog& d) {
            auto& dialog = static_cast<TRTFDlg&>(d);
            EXPECT_EQ(dialog.Editor()->toPlainText(), u"Фирма Ромашка"_s);
            QTextCursor c = dialog.Editor()->textCursor();
            // The first word and its space take 6 characters, so position 8 is inside the bold
            // word and position 2 inside the plain one. The button state shows that the formatting
            // survived storing and reading.
            c.setPosition(8);
            dialog.Editor()->setTextCursor(c);
            EXPECT_TRUE(dialog.Command(u"Утолщение"_s)->isChecked());
            c.setPosition(2);
            dialog.Editor()->setTextCursor(c);
            EXPECT_FALSE(dialog.Command(u"Утолщение"_s)->isChecked());
            dialog.findChild<QAction*>(u"CancelButton"_s)->trigger();
        },
        1);
    options->edit();
    EXPECT_FALSE(CallRtfDlg(options->fieldByName(u"LOGOTEXT"_s)));
    options->cancel();
    // Compares the raw bytes, so even a rewrite of the same text in different RTF would be
    // noticed.
    EXPECT_EQ(server(u"LOGOTEXT"_s).toByteArray(), stored);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u"; "_s).toStdString();
}

} // namespace
