/*
 * Exercises the message, dialog, file, font and colour helpers of the ui layer, mostly without a
 * user. While a Script is alive it answers those calls from what the test queued, and it records
 * what was asked and what went wrong. The usual order is to create the Script, queue answers or
 * handlers, call the helper, then look at the records. One test works without a Script and drives
 * a real message box from a timer, and the last one checks the nesting of wait cursors.
 */
#include "platform/ui/Ui.h"

#include "platform/ui/Script.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vorta::ui;

namespace {

// Qt allows one QApplication at a time, so the first call creates it and later calls return the
// same one. The argument variables are static because QApplication keeps a reference to argc and
// the argv pointer for as long as it lives.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "test_platform_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Widgets cannot be created before the application exists, so the fixture makes sure of it ahead
// of each test body.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override { app(); }
};

// A dialog that edits a name and refuses to close with an empty one, as record dialogs do.
class NameDialog : public QDialog
{
public:
    NameDialog()
    {
        setObjectName(QStringLiteral("NameDlg"));
        setWindowTitle(QStringLiteral("Имя"));
        edit->setObjectName(QStringLiteral("NameEdit"));
    }
    void accept() override
    {
        // A name of blanks alone counts as empty. The call then returns without reaching
        // QDialog::accept, so the dialog stays open with no result set.
        if (!edit->text().trimmed().isEmpty())
            QDialog::accept();
    }
    // This initialiser runs before the constructor body, which can therefore use the pointer. The
    // dialog is the parent and deletes the edit.
    QLineEdit* edit = new QLineEdit(this);
};

} // namespace

TEST_F(UiTest, ScriptRecordsMessagesAndAnswersFromItsQueue)
{
    Script script;
    struct Case
    {
        Icon icon;
        Buttons buttons;
        Button queued;
        Button expected;
    };
    const Case cases[] = {
        {Icon::Error, Buttons::Ok, Button::Ok, Button::Ok},
        {Icon::Confirmation, Buttons::YesNo, Button::Yes, Button::Yes},
        {Icon::Confirmation, Buttons::YesNo, Button::No, Button::No},
        {Icon::Warning, Buttons::YesNoCancel, Button::Cancel, Button::Cancel},
        {Icon::Information, Buttons::OkCancel, Button::Cancel, Button::Cancel},
    };
    int n = 0;
    for (const Case& c : cases) {
        script.answer(c.queued);
        const QString text = QStringLiteral("Сообщение %1").arg(++n);
        EXPECT_EQ(message(c.icon, text, c.buttons), c.expected) << n;
        // Each call must add exactly one record; stopping here on a mismatch also keeps last()
        // from being called on an empty list.
        ASSERT_EQ(script.messages().size(), n);
        EXPECT_EQ(script.messages().last().icon, c.icon);
        EXPECT_EQ(script.messages().last().buttons, c.buttons);
        EXPECT_EQ(script.messages().last().text, text);
    }
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'\n').toStdString();
}

TEST_F(UiTest, UnansweredOrImpossibleAnswersAreProblemsAndGiveTheEscapeButton)
{
    Script script;
    EXPECT_FALSE(confirm(QStringLiteral("Обновить данные?")));
    script.answer(Button::Yes);
    // Yes is not among the Ok and Cancel buttons, so the queued answer is refused and Cancel comes
    // back.
    EXPECT_EQ(message(Icon::Information, QStringLiteral("x"), Buttons::OkCancel), Button::Cancel);
    script.answer(Button::Ok);
    EXPECT_EQ(message(Icon::Warning, QStringLiteral("y"), Buttons::YesNoCancel), Button::Cancel);
    error(QStringLiteral("Ошибка! Сообщение сервера:\rнет связи"));
    // The four are the unanswered confirm, Yes offered to Ok/Cancel, Ok offered to Yes/No/Cancel,
    // and the unanswered error.
    EXPECT_EQ(script.problems().size(), 4);
    EXPECT_EQ(script.messages().last().text,
              QStringLiteral("Ошибка! Сообщение сервера:\rнет связи"));
    EXPECT_EQ(script.messages().last().icon, Icon::Error);
}

TEST_F(UiTest, DialogHandlersFillAndAcceptByNameOrClass)
{
    Script script;
    // The final 1 limits the handler to a single dialog, which is why the second NameDialog below
    // falls through to the next handler.
    script.onDialog(
        QStringLiteral("NameDlg"),
        [](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("NameEdit"))->setText(QStringLiteral("Склад 1"));
            d.accept();
        },
        1);
    script.rejectDialog(QStringLiteral("QDialog"), 1); // any dialog, by base class

    NameDialog first;
    EXPECT_EQ(exec(first), QDialog::Accepted);
    EXPECT_EQ(first.edit->text(), QStringLiteral("Склад 1"));
    EXPECT_FALSE(first.isVisible());

    NameDialog second; // the first handler is used up; the base-class one rejects
    EXPECT_EQ(exec(second), QDialog::Rejected);

    NameDialog third; // nobody handles it
    EXPECT_EQ(exec(third), QDialog::Rejected);
    ASSERT_EQ(script.dialogs().size(), 3);
    EXPECT_EQ(script.dialogs()[0].objectName, QStringLiteral("NameDlg"));
    EXPECT_EQ(script.dialogs()[0].title, QStringLiteral("Имя"));
    // All three dialogs are recorded, but only the third, which no handler was left to take,
    // counts as a problem.
    EXPECT_EQ(script.problems().size(), 1);
}

TEST_F(UiTest, ADialogThatRefusesToCloseCountsAsCancelled)
{
    Script script;
    script.acceptDialog(QStringLiteral("NameDlg"));
    NameDialog dialog; // empty name: its accept keeps it open
    // The dialog is still open after the handler's attempt, so exec has to end it itself rather
    // than wait for a user who is not there.
    EXPECT_EQ(exec(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(modalDialogs().isEmpty());
}

TEST_F(UiTest, OpenModalDialogsAreListedAndClosedAsCancelled)
{
    Script script;
    int seenInside = 0;
    script.onDialog(QStringLiteral("NameDlg"), [&](QDialog& dialog) {
        seenInside = int(modalDialogs().size());
        // Stay open until someone closes us, as a user who walked away would.
        QEventLoop loop;
        // The handler blocks in its own loop, and only the dialog's finished signal ends it. The
        // connection has to exist before the loop starts.
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        // A zero timer fires only once the loop below is running, so the close arrives while the
        // handler is still waiting. The returned 1 is the number of dialogs closed.
        QTimer::singleShot(0, &loop, [&] { EXPECT_EQ(closeModalDialogs(), 1); });
        loop.exec();
    });
    NameDialog dialog;
    // With a name filled in, accept would succeed, so the Rejected result can only come from the
    // dialog being closed from outside.
    dialog.edit->setText(QStringLiteral("ready"));
    EXPECT_EQ(exec(dialog), QDialog::Rejected);
    EXPECT_EQ(seenInside, 1);
    EXPECT_TRUE(modalDialogs().isEmpty());
}

TEST_F(UiTest, RealMessageBoxShowsRussianButtonsAndReturnsTheClickedOne)
{
    struct Case
    {
        Buttons buttons;
        const char16_t* click; // empty: closed from outside
        Button expected;
        const char16_t* captions;
    };
    const Case cases[] = {
        {Buttons::YesNo, u"Да", Button::Yes, u"Да/Нет"},
        {Buttons::YesNoCancel, u"Нет", Button::No, u"Да/Нет/Отмена"},
        {Buttons::YesNoCancel, u"", Button::Cancel, u"Да/Нет/Отмена"},
        {Buttons::OkCancel, u"", Button::Cancel, u"OK/Отмена"},
        {Buttons::Ok, u"", Button::Ok, u"OK"},
    };
    for (const Case& c : cases) {
        QString shownText;
        QStringList captions;
        // No Script is alive here, so message opens a real box and blocks. The timer is set up
        // first and its callback runs inside the box's own event loop; the captured locals outlive
        // it because message returns only after the box has closed.
        QTimer::singleShot(0, qApp, [&] {
            const QList<QDialog*> open = modalDialogs();
            ASSERT_EQ(open.size(), 1);
            auto* box = qobject_cast<QMessageBox*>(open.first());
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            // Pictures are saved only when the variable names a folder; the checks do not depend
            // on it.
            if (const QString dir = qEnvironmentVariable("VORTA_SCREENSHOT_DIR"); !dir.isEmpty())
                box->grab().save(dir + QStringLiteral("/message-box-%1.png").arg(int(c.buttons)));
            QPushButton* target = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                captions.append(button->text());
                // An empty click text matches no caption, so target stays null and the box is
                // closed from outside. The expected result is then Cancel where there is such a
                // button, and Ok for the box that has only Ok.
                if (button->text() == QString::fromUtf16(c.click))
                    target = qobject_cast<QPushButton*>(button);
            }
            if (target)
                target->click();
            else
                closeModalDialogs();
        });
        EXPECT_EQ(message(Icon::Confirmation, QStringLiteral("Первая строка\rвторая"), c.buttons),
                  c.expected);
        // The real box shows a carriage return as a line feed, whereas a Script records the text
        // unchanged.
        EXPECT_EQ(shownText, QStringLiteral("Первая строка\nвторая"));
        // The order of the buttons depends on the platform's style, so both lists are sorted
        // before they are compared.
        captions.sort();
        QStringList expected = QString::fromUtf16(c.captions).split(u'/');
        expected.sort();
        EXPECT_EQ(captions, expected);
    }
}

TEST_F(UiTest, FileFontAndColourAnswers)
{
    Script script;
    const QStringList filters{QStringLiteral("Text files (*.txt)"),
                              QStringLiteral("Microsoft Excel Workbook (*.xls)")};
    // The first answer gives a name and filter index 1, the second an empty name, which stands for
    // a cancelled dialog. The save call below takes the first and the open call the second.
    script.answerFile(QStringLiteral("/tmp/file1"), 1).answerFile(QString());
    int filter = 0;
    EXPECT_EQ(saveFileName(QStringLiteral("Зберегти"), filters, QStringLiteral("file1"), &filter),
              QStringLiteral("/tmp/file1"));
    EXPECT_EQ(filter, 1);
    EXPECT_TRUE(openFileName(QStringLiteral("Открыть"), filters, QString()).isEmpty());

    QFont font(QStringLiteral("DejaVu Sans"), 9);
    QFont chosen(QStringLiteral("DejaVu Serif"), 14);
    // Three answers for three calls in this order: the font goes to chooseFont, the cancel to the
    // first chooseColor, which returns an invalid colour, and red to the second.
    script.answerFont(chosen).cancelFontOrColor().answerColor(QColor(Qt::red));
    EXPECT_TRUE(chooseFont(font));
    EXPECT_EQ(font.family(), chosen.family());
    EXPECT_FALSE(chooseColor(QColor(Qt::blue)).isValid());
    EXPECT_EQ(chooseColor(QColor(Qt::blue)), QColor(Qt::red));
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join(u'\n').toStdString();
    EXPECT_FALSE(chooseFont(font)); // nothing queued
    EXPECT_EQ(script.problems().size(), 1);
}

TEST_F(UiTest, NestedScriptsAnswerInnermostFirst)
{
    Script outer;
    outer.answer(Button::Yes);
    {
        // The inner script takes over while it lives, and its end makes the outer one current
        // again. The outer queue and records stay untouched meanwhile, so its Yes is still there
        // for the last confirm.
        Script inner;
        inner.answer(Button::No);
        EXPECT_FALSE(confirm(QStringLiteral("inner")));
        EXPECT_EQ(Script::current(), &inner);
    }
    EXPECT_EQ(Script::current(), &outer);
    EXPECT_TRUE(confirm(QStringLiteral("outer")));
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("outer")});
}

TEST_F(UiTest, WaitCursorsStackAndRestore)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            // An early release removes the inner cursor, and the destructor must not remove
            // another one. If it did, the outer cursor would be gone at the shape check below.
            inner.release();
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
