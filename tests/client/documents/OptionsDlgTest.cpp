// "Параметры" opened from the service page of the main window, played by the scripted user.
#include "client/data/UFAppDM.h"
#include "client/shell/UAutoSaleDlg.h"
#include "client/shell/UOptionsDlg.h"
#include "client/shell/USystemDM.h"
#include "client/shell/editors/SysRTFDlg.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Script.h"
#include "tests/client/documents/DocumentsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::ClientRun;
using vorta::test::TestDatabase;
using vorta::ui::Button;
using vorta::ui::Icon;
using vorta::ui::Script;

namespace {

// The heading and the text are separated by a bare carriage return, so comparisons need \r and not
// \n.
const QString kInitError = u"Ошибка! Сообщение сервера:\rОшибка при иницилизации модуля!"_s;
const QString kServerError = u"Ошибка! Сообщение сервера:\r"_s;

// The question asked before a counter is lowered. The number in it is the counter's value at the
// time of saving, which may differ from what the box showed when the dialog opened.
QString lowerQuestion(qint64 current)
{
    return u"Новое значение счетчика меньше текущего (%1): номера документов могут повториться. "
           "Продолжить?"_s.arg(current);
}

// Finds a check box by its column name. An unknown name records a test failure and gives null, and
// callers use the result at once, so pass a column the dialog really has.
QCheckBox* switchOf(TOptionsDlg& dialog, const QString& column)
{
    for (const auto& [name, check] : dialog.Switches) {
        if (name == column)
            return check;
    }
    ADD_FAILURE() << "no switch " << column.toStdString();
    return nullptr;
}

QLineEdit* textOf(TOptionsDlg& dialog, const QString& column)
{
    for (const auto& [name, edit] : dialog.TextEdits) {
        if (name == column)
            return edit;
    }
    ADD_FAILURE() << "no box " << column.toStdString();
    return nullptr;
}

// CounterEdits runs parallel to NumberGenerators(), so the position of the name in that list picks
// the box. The name must be in the list: indexOf gives -1 otherwise, and the cast turns that into
// a huge index.
QLineEdit* counterOf(TOptionsDlg& dialog, const QString& generator)
{
    return dialog.CounterEdits[static_cast<size_t>(TFAppDM::NumberGenerators().indexOf(generator))];
}

// Opens "Параметры" from the service page; user plays the user while the dialog is up. True
// when the dialog was shown.
bool openOptions(ClientRun& run, Script& script, const std::function<void(TOptionsDlg&)>& user)
{
    // Set from inside the handler, so it stays false when opening the module ends in a message
    // instead of the dialog.
    bool shown = false;
    script.onDialog(
        u"OptionsDlg"_s,
        [&](QDialog& dialog) {
            shown = true;
            user(static_cast<TOptionsDlg&>(dialog));
        },
        1);
    run.master()->OpenModule(u"MasterP3"_s, 3);
    return shown;
}

// Failure output: what the script itself complains about, followed by the texts of the messages it
// saw.
std::string problems(const Script& script)
{
    return (script.problems() + script.texts()).join(u'\n').toStdString();
}

} // namespace

// One session changes a switch, a text and a counter, and the results are read back through the
// run's own attachment. The order counter is moved by another client while the dialog is up, to
// prove that a box the user left alone is not written.
TEST(OptionsDlg, ShowsWhatIsStoredAndSavesTheSwitchTheNameAndTheSalesCounter)
{
    ClientRun run(TestDatabase::Content::Demo);
    run.exec(u"Update Options set OP5 = 0, OP11 = 1, TEXT = 'Вектор-Строй', CODE1 = '123'"_s);
    run.setGenerator(u"InvoiceList04IDNoGen"_s, 7);
    // Remembered as a base because the demo data decides the value; the check after saving is
    // relative to it.
    const qint64 orders = run.generator(u"OrderListIDNoGen"_s);
    auto other = run.connect();
    const vorta::dbtest::Ledger otherClient(*other);

    Script script;
    const bool shown = openOptions(run, script, [&](TOptionsDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Параметры"_s);
        QStringList pages;
        for (int i = 0; i < dialog.PageControl->count(); ++i)
            pages << dialog.PageControl->tabText(i);
        EXPECT_EQ(pages, QStringList({u"Ограничения"_s, u"Данные"_s, u"Автонумерация документов"_s,
                                      u"Параметры"_s}));
        // OP5 was stored as 0 and OP11 as 1 above, so both states of a switch are covered before
        // anything is clicked.
        EXPECT_FALSE(switchOf(dialog, u"OP5"_s)->isChecked());
        EXPECT_TRUE(switchOf(dialog, u"OP1"_s)->isChecked());
        EXPECT_TRUE(switchOf(dialog, u"OP11"_s)->isChecked());
        EXPECT_EQ(textOf(dialog, u"TEXT"_s)->text(), u"Вектор-Строй"_s);
        EXPECT_EQ(textOf(dialog, u"CODE1"_s)->text(), u"123"_s);
        EXPECT_EQ(dialog.CurrencyCombo->currentText(), u"USD"_s);
        EXPECT_EQ(counterOf(dialog, u"InvoiceList04IDNoGen"_s)->text(), u"7"_s);
        EXPECT_EQ(counterOf(dialog, u"OrderListIDNoGen"_s)->text(), QString::number(orders));
        EXPECT_TRUE(dialog.CharSetEastEurope->isChecked());

        // One control of each kind is changed. The box of OrderListIDNoGen is deliberately left as
        // it is.
        switchOf(dialog, u"OP5"_s)->setChecked(true);
        textOf(dialog, u"TEXT"_s)->setText(u"Вектор-Строй и К"_s);
        counterOf(dialog, u"InvoiceList04IDNoGen"_s)->setText(u"100"_s);
        // Another client takes two order numbers meanwhile.
        otherClient.value(u"Select Gen_ID(OrderListIDNoGen, 1) from RDB$Database"_s);
        otherClient.value(u"Select Gen_ID(OrderListIDNoGen, 1) from RDB$Database"_s);
        dialog.SaveBtn->click();
    });
    ASSERT_TRUE(shown) << problems(script);
    EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
    EXPECT_EQ(run.scalar(u"Select OP5 from Options"_s).toInt(), 1);
    EXPECT_EQ(run.scalar(u"Select Text from Options"_s).toString(), u"Вектор-Строй и К"_s);
    // The box went from 7 to 100, a raise, so no question was asked and the message list above is
    // empty.
    EXPECT_EQ(run.generator(u"InvoiceList04IDNoGen"_s), 100);
    // The order counter was left alone, not moved back to what the box showed.
    EXPECT_EQ(run.generator(u"OrderListIDNoGen"_s), orders + 2);
    EXPECT_FALSE(run.appDM()->Options->isOpen());

    // The next sale with an empty number takes 101.
    Script sale;
    sale.onDialog(u"AutoSaleDlg"_s, [&](QDialog& dialog) {
        // A failed ASSERT leaves just this handler, without accepting the dialog. The depot has to
        // be located first, and the number box is not touched, so the number comes from the
        // counter.
        ASSERT_TRUE(run.appDM()->DepotDlg->locate(u"TEXT"_s, u"Центральный склад"_s));
        dialog.accept();
    });
    // Queued before the call because the question is put while CreateSaleInvoice runs. No declines
    // opening the new document.
    sale.answer(Button::No);
    run.appDM()->CreateSaleInvoice(2, 3, u"UAH"_s, QDate::currentDate());
    EXPECT_EQ(sale.texts(), QStringList{u"Накладная успешно создана! Окрыть документ?"_s})
        << problems(sale);
    // The counter was saved as 100 and the sale takes the next value, 100 + 1 = 101, which shows
    // that the saved number is the last one used and not the next one to give out.
    EXPECT_EQ(run.scalar(u"Select IDNo from Invoice04 where IDCalculation = 2"_s).toString(),
              u"101"_s);
}

// Three counters, three questions. The first goes from 50 to 10 and is answered No, so it stays
// 50. The second goes from 50 to 20 and is answered Yes, so it becomes 20. The third is typed as
// 100 over a shown 5, but stands at 150 by the time of saving, and No keeps 150.
TEST(OptionsDlg, ALoweredCounterIsCheckedAgainstTheCurrentValueAndNoKeepsIt)
{
    ClientRun run(TestDatabase::Content::Schema);
    run.setGenerator(u"InvoiceList01IDNoGen"_s, 50);
    run.setGenerator(u"InvoiceList02IDNoGen"_s, 50);
    run.setGenerator(u"InvoiceList03IDNoGen"_s, 5);
    Script script;
    // Answers are used up in the order the questions come, which here is the order of counters 01,
    // 02 and 03.
    script.answer(Button::No).answer(Button::Yes).answer(Button::No);
    const bool shown = openOptions(run, script, [&](TOptionsDlg& dialog) {
        counterOf(dialog, u"InvoiceList01IDNoGen"_s)->setText(u"10"_s);
        counterOf(dialog, u"InvoiceList02IDNoGen"_s)->setText(u"20"_s);
        // Raised from what the box showed, but another client has gone past it meanwhile.
        counterOf(dialog, u"InvoiceList03IDNoGen"_s)->setText(u"100"_s);
        // Must happen while the dialog is up and before the click. A comparison with the shown 5
        // would take 100 for a raise, ask nothing and move the counter back from 150 to 100, so
        // that numbers already given out would repeat.
        run.setGenerator(u"InvoiceList03IDNoGen"_s, 150);
        dialog.SaveBtn->click();
    });
    ASSERT_TRUE(shown) << problems(script);
    // The third question names 150, the value in the database, and not the 5 from the box.
    EXPECT_EQ(script.texts(),
              QStringList({lowerQuestion(50), lowerQuestion(50), lowerQuestion(150)}));
    for (const Script::Message& message : script.messages())
        EXPECT_EQ(message.icon, Icon::Confirmation);
    EXPECT_EQ(run.generator(u"InvoiceList01IDNoGen"_s), 50);
    EXPECT_EQ(run.generator(u"InvoiceList02IDNoGen"_s), 20);
    EXPECT_EQ(run.generator(u"InvoiceList03IDNoGen"_s), 150);
    EXPECT_TRUE(script.problems().isEmpty()) << problems(script);
}

// Two sessions on one run: the first edits a control of each kind and cancels, the second changes
// the character set alone and saves. Both are compared with the same copy of the row taken at the
// start, so a stray write in either session would show.
TEST(OptionsDlg, CancelChangesNothingAndTheCharacterSetAloneIsStoredWithTheRowUnchanged)
{
    ClientRun run(TestDatabase::Content::Schema);
    const QStringList before = run.optionsRow();
    Script script;
    ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
        switchOf(dialog, u"OP1"_s)->setChecked(!switchOf(dialog, u"OP1"_s)->isChecked());
        textOf(dialog, u"TEXT"_s)->setText(u"Другое имя"_s);
        dialog.CurrencyCombo->setCurrentIndex(dialog.CurrencyCombo->findText(u"EUR"_s));
        counterOf(dialog, u"InvoiceList04IDNoGen"_s)->setText(u"999"_s);
        dialog.CancelBtn->click();
    }));
    EXPECT_EQ(run.optionsRow(), before);
    EXPECT_EQ(run.generator(u"InvoiceList04IDNoGen"_s), 0);
    // Cancelling must not leave the write transaction open, since it would outlive the dialog.
    EXPECT_FALSE(run.appDM()->TrWrite->isActive());
    // 238 is the value that goes with the CharSetEastEurope button, found checked in the next
    // session; CharSetSystem gives 1 after saving.
    EXPECT_EQ(run.systemDM()->GetFontCharSet(), 238);

    ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
        EXPECT_TRUE(dialog.CharSetEastEurope->isChecked());
        dialog.CharSetSystem->setChecked(true);
        dialog.SaveBtn->click();
        // click() runs the whole save before it returns, so the result can be read here, still
        // inside the handler.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }));
    EXPECT_EQ(run.systemDM()->GetFontCharSet(), 1);
    EXPECT_EQ(run.optionsRow(), before);
    EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
}

// Types into a counter box key by key. A key that would make the text invalid is dropped and the
// keys after it are still tried, so "12a3" gives 123 and "-5" gives 5. The largest number is then
// saved, to show that it reaches the generator without loss.
TEST(OptionsDlg, ACounterBoxTakesDigitsOnlyUpToTheLargest64BitNumber)
{
    ClientRun run(TestDatabase::Content::Schema);
    Script script;
    ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
        QLineEdit* box = counterOf(dialog, u"OrderListIDNoGen"_s);
        // The largest value has 19 digits. In ...808 the last digit would pass it by one and is
        // dropped, which leaves 18 digits. With twenty nines the 19th already goes past the limit,
        // and so does the 20th, which leaves 18 nines.
        const struct
        {
            QString typed;
            QString shown;
        } cases[] = {
            {u"12a3"_s, u"123"_s},
            {u"-5"_s, u"5"_s},
            {u"9223372036854775807"_s, u"9223372036854775807"_s},
            {u"9223372036854775808"_s, u"922337203685477580"_s},
            {u"99999999999999999999"_s, u"9999999999999999999"_s.left(18)},
        };
        for (const auto& c : cases) {
            // The cases share one box, so what the previous case typed has to go first.
            box->clear();
            QTest::keyClicks(box, c.typed);
            EXPECT_EQ(box->text(), c.shown) << c.typed.toStdString();
        }
        // The last case left 18 nines in the box, so the limit itself is put in before saving.
        box->setText(u"9223372036854775807"_s);
        dialog.SaveBtn->click();
    }));
    EXPECT_EQ(run.generator(u"OrderListIDNoGen"_s), Q_INT64_C(9223372036854775807));
    EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
}

// Two ways for the options to be unreadable: a user without rights on the table, and a database
// that cannot be reached. In both the module's own message comes last and the dialog does not
// appear.
TEST(OptionsDlg, OptionsThatCannotBeReadShowTheMessageAndNoDialog)
{
    auto database = std::make_shared<TestDatabase>(TestDatabase::Content::Schema);
    {
        // The block ends this run and its attachments before the next user starts; the database
        // itself lives on through the shared pointer.
        ClientRun setup(database, u"SYSDBA"_s);
        // The grant on UserProfile leaves the missing right on OPTIONS as the obstacle this test
        // is about.
        setup.exec(u"Grant Select, Insert, Update on UserProfile to NOBODY"_s);
        setup.setGenerator(u"InvoiceList04IDNoGen"_s, 12);
    }
    {
        // A user who may not read OPTIONS.
        ClientRun run(database, u"NOBODY"_s);
        Script script;
        // One answer more than the two messages required below, as the refusal may be shown more
        // than once.
        script.answer(Button::Ok).answer(Button::Ok).answer(Button::Ok);
        // The handler is not expected to run. Should the dialog appear after all, reject() closes
        // it and the test fails instead of waiting for a user.
        EXPECT_FALSE(openOptions(run, script, [](TOptionsDlg& dialog) { dialog.reject(); }));
        // The server's refusal (the error hook shows privilege errors as well), then the
        // module's message.
        ASSERT_GE(script.messages().size(), 2) << problems(script);
        EXPECT_TRUE(script.messages()[0].text.startsWith(kServerError));
        EXPECT_TRUE(script.messages()[0].text.contains(u"OPTIONS"_s));
        EXPECT_EQ(script.messages().last().text, kInitError);
        EXPECT_EQ(script.messages().last().icon, Icon::Error);
        EXPECT_TRUE(script.dialogs().isEmpty());
        EXPECT_EQ(run.generator(u"InvoiceList04IDNoGen"_s), 12);
    }
    {
        // The database is gone.
        ClientRun run(database, u"SYSDBA"_s);
        // Changed after construction but before the client first connects, so the wrong path is
        // the one it uses. The run's own attachment was opened earlier and is not affected.
        run.systemDM()->StartAppIniFile->setValue(u"Database Location"_s, u"DataBase"_s,
                                                  database->path() + u".gone"_s);
        Script script;
        script.answer(Button::Ok).answer(Button::Ok);
        EXPECT_FALSE(openOptions(run, script, [](TOptionsDlg& dialog) { dialog.reject(); }));
        // An exact count here: the failed connection and the module's message, with nothing
        // between them.
        ASSERT_EQ(script.messages().size(), 2) << problems(script);
        EXPECT_TRUE(script.messages()[0].text.startsWith(u"Ошибка при попытке подключения!"_s));
        EXPECT_EQ(script.messages()[1].text, kInitError);
        EXPECT_TRUE(script.dialogs().isEmpty());
    }
}

// Three users with growing or shrinking rights on one database. CLERK may change the row but not
// read counters, COUNTER may also read two of the counters, and READER may just read the row. Each
// case checks both what the user is told and what is stored afterwards.
TEST(OptionsDlg, UsersWithoutRightsOnTheCountersOrTheRowAreToldAndLoseNothing)
{
    auto database = std::make_shared<TestDatabase>(TestDatabase::Content::Schema);
    {
        ClientRun setup(database, u"SYSDBA"_s);
        for (const QString& user : {u"CLERK"_s, u"COUNTER"_s, u"READER"_s})
            setup.exec(u"Grant Select, Insert, Update on UserProfile to %1"_s.arg(user));
        setup.exec(u"Grant Select, Update on Options to CLERK"_s);
        setup.exec(u"Grant Select, Update on Options to COUNTER"_s);
        setup.exec(u"Grant Usage on Generator InvoiceList01IDNoGen to COUNTER"_s);
        setup.exec(u"Grant Usage on Generator InvoiceList04IDNoGen to COUNTER"_s);
        setup.exec(u"Grant Select on Options to READER"_s);
        // A value other than 0, so that a box showing the real counter can be told from one
        // showing a default. InvoiceList04IDNoGen stays at 0.
        setup.setGenerator(u"InvoiceList01IDNoGen"_s, 3);
    }
    {
        // The options row only: reading a counter needs USAGE, so every box is empty and
        // disabled, and the row is saved.
        ClientRun run(database, u"CLERK"_s);
        Script script;
        ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
            // An unreadable counter must not look like a counter at 0, so the box is empty as well
            // as disabled.
            for (QLineEdit* box : dialog.CounterEdits) {
                EXPECT_TRUE(box->text().isEmpty());
                EXPECT_FALSE(box->isEnabled());
            }
            textOf(dialog, u"TEXT"_s)->setText(u"Фирма клерка"_s);
            dialog.SaveBtn->click();
        })) << problems(script);
        EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
        EXPECT_EQ(run.scalar(u"Select Text from Options"_s).toString(), u"Фирма клерка"_s);
        // Read through the SYSDBA attachment, which is why it works although CLERK has no right to
        // the counter.
        EXPECT_EQ(run.generator(u"InvoiceList01IDNoGen"_s), 3);
    }
    {
        // USAGE without ALTER: the boxes show their values, each write gets the server's
        // privilege message and the next one still runs.
        ClientRun run(database, u"COUNTER"_s);
        Script script;
        script.answer(Button::Ok).answer(Button::Ok);
        ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
            EXPECT_EQ(counterOf(dialog, u"InvoiceList01IDNoGen"_s)->text(), u"3"_s);
            EXPECT_TRUE(counterOf(dialog, u"InvoiceList04IDNoGen"_s)->isEnabled());
            EXPECT_FALSE(counterOf(dialog, u"OrderListIDNoGen"_s)->isEnabled());
            // Both values are raises, 3 to 30 and 0 to 40, so no question about lowering comes up
            // and the two queued answers are left for the server's two refusals.
            counterOf(dialog, u"InvoiceList01IDNoGen"_s)->setText(u"30"_s);
            counterOf(dialog, u"InvoiceList04IDNoGen"_s)->setText(u"40"_s);
            textOf(dialog, u"PHONE"_s)->setText(u"555-01-02"_s);
            dialog.SaveBtn->click();
        })) << problems(script);
        ASSERT_EQ(script.messages().size(), 2) << problems(script);
        for (const Script::Message& message : script.messages()) {
            EXPECT_TRUE(message.text.startsWith(kServerError)) << message.text.toStdString();
            EXPECT_TRUE(message.text.contains(u"ALTER"_s, Qt::CaseInsensitive))
                << message.text.toStdString();
            EXPECT_EQ(message.icon, Icon::Error);
        }
        // The row is kept although both counters were refused, because it is committed before them
        // and apart from them.
        EXPECT_EQ(run.scalar(u"Select Phone from Options"_s).toString(), u"555-01-02"_s);
        EXPECT_EQ(run.generator(u"InvoiceList01IDNoGen"_s), 3);
        EXPECT_EQ(run.generator(u"InvoiceList04IDNoGen"_s), 0);
    }
    {
        // A refused row keeps the dialog open with the user's values.
        ClientRun run(database, u"READER"_s);
        const QStringList before = run.optionsRow();
        Script script;
        script.answer(Button::Ok).answer(Button::Ok);
        ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
            textOf(dialog, u"ADRES"_s)->setText(u"ул. Новая, 1"_s);
            switchOf(dialog, u"OP6"_s)->setChecked(true);
            // The update is refused, so control comes back here with the dialog still up. The
            // checks up to the cancel have to run inside the handler, while the controls still
            // exist.
            dialog.SaveBtn->click();
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(textOf(dialog, u"ADRES"_s)->text(), u"ул. Новая, 1"_s);
            EXPECT_TRUE(switchOf(dialog, u"OP6"_s)->isChecked());
            // The record stays in edit state, so the user can try again or cancel; Cancel then
            // discards the edit and the stored row stays as it was.
            EXPECT_TRUE(run.appDM()->Options->isEditing());
            dialog.CancelBtn->click();
        })) << problems(script);
        // The refusal, once more from the error hook that shows every privilege error.
        ASSERT_GE(script.messages().size(), 1) << problems(script);
        for (const Script::Message& message : script.messages())
            EXPECT_TRUE(message.text.startsWith(kServerError + u"no permission for UPDATE"_s));
        EXPECT_EQ(run.optionsRow(), before);
    }
}

// The demo database holds stock operations and refuses a new currency, while the bare schema has
// none and accepts it. The refusal stops the whole save: the name typed in the same session is not
// stored either.
TEST(OptionsDlg, TheSystemCurrencyCannotChangeOnceStockHasMoved)
{
    const QString refused = u"Валюту нельзя менять при наличии складских операций!"_s;
    {
        ClientRun run(TestDatabase::Content::Demo);
        const QStringList before = run.optionsRow();
        Script script;
        script.answer(Button::Ok);
        ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
            textOf(dialog, u"TEXT"_s)->setText(u"Новое имя"_s);
            // findText gives -1 when EUR is not in the list, which would clear the selection; the
            // check of currentText below would then fail.
            dialog.CurrencyCombo->setCurrentIndex(dialog.CurrencyCombo->findText(u"EUR"_s));
            dialog.SaveBtn->click();
            // Still open, with what the user typed.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(textOf(dialog, u"TEXT"_s)->text(), u"Новое имя"_s);
            EXPECT_EQ(dialog.CurrencyCombo->currentText(), u"EUR"_s);
            dialog.CancelBtn->click();
        }));
        EXPECT_EQ(script.texts(), QStringList{refused});
        // The full row is compared, which covers the name as well as the currency.
        EXPECT_EQ(run.optionsRow(), before);
    }
    {
        ClientRun run(TestDatabase::Content::Schema);
        Script script;
        ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
            dialog.CurrencyCombo->setCurrentIndex(dialog.CurrencyCombo->findText(u"EUR"_s));
            dialog.SaveBtn->click();
        }));
        EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
        // The same choice of EUR goes through without a message when nothing has moved in stock.
        EXPECT_EQ(run.scalar(u"Select IDCurrency from Options"_s).toString(), u"EUR"_s);
    }
}

// The two editors open from inside the options dialog, so their handlers are registered before it
// is opened. What they produce is looked for in the row after the options dialog saves, not after
// each editor closes.
TEST(OptionsDlg, TheLogoAndTheDescriptionBecomePartOfTheSavedRow)
{
    ClientRun run(TestDatabase::Content::Schema);
    QTemporaryDir dir;
    const QString logo = dir.filePath(u"logo.bmp"_s);
    // Width and height differ, so the size check at the end would notice a swap as well as a wrong
    // picture.
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(logo, "BMP"));
    Script script;
    script.onDialog(
        u"PictureDlg"_s,
        [&](QDialog& dialog) {
            // The answer for the file dialog has to be waiting before LoadBtn is clicked, as the
            // click does not return until a file is chosen.
            script.answerFile(logo);
            dialog.findChild<QPushButton*>(u"LoadBtn"_s)->click();
            dialog.findChild<QPushButton*>(u"OkBtn"_s)->click();
        },
        1);
    script.onDialog(
        u"RTFDlg"_s,
        [&](QDialog& dialog) {
            auto& rtf = static_cast<TRTFDlg&>(dialog);
            rtf.Editor()->insertPlainText(u"Шапка документа"_s);
            rtf.Command(u"Запомнить"_s)->trigger();
        },
        1);
    ASSERT_TRUE(openOptions(run, script, [&](TOptionsDlg& dialog) {
        dialog.LogoBtn->click();
        dialog.DescriptionBtn->click();
        dialog.SaveBtn->click();
    }));
    EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
    EXPECT_EQ(run.scalar(u"Select LogoImageExt from Options"_s).toString(), u".bmp"_s);
    QImage stored;
    // The stored bytes are decoded instead of compared with the file, so the check holds even if
    // the picture is encoded anew on the way.
    ASSERT_TRUE(stored.loadFromData(run.scalar(u"Select LogoImage from Options"_s).toByteArray()));
    EXPECT_EQ(stored.size(), QSize(24, 16));
    // The description was typed as plain text but is stored as RTF, so its opening mark is what
    // can be checked without depending on the formatting.
    const QByteArray text = run.scalar(u"Select LogoText from Options"_s).toByteArray();
    EXPECT_TRUE(text.startsWith("{\\rtf")) << text.left(40).toStdString();
}

TEST(OptionsDlg, ACounterIsSetInAStepOfItsOwnThatCommitsAtOnce)
{
    // What the engine does with a counter set inside a transaction: it takes effect when the
    // transaction commits and a rollback drops it. Each counter is therefore committed on its
    // own, after the row, so that one refused counter neither undoes the row nor the others.
    ClientRun run(TestDatabase::Content::Schema);
    // An attachment apart from the one that reads the result, so the value checked is what others
    // see after the rollback.
    auto connection = run.connect();
    vorta::db::Transaction tr(*connection);
    vorta::db::Query query(*connection, tr);
    query.setSql(u"SET GENERATOR InvoiceList02IDNoGen TO 77"_s);
    query.exec();
    tr.rollback();
    // Still the 0 of a fresh schema and not 77. This differs from Gen_ID, whose steps a rollback
    // does not take back.
    EXPECT_EQ(run.generator(u"InvoiceList02IDNoGen"_s), 0);

    // The data module's own step commits at once and refuses names outside the six.
    Script script;
    // No dialog is opened in this test, so the data module has to be connected by hand before its
    // counter methods are used.
    ASSERT_TRUE(run.appDM()->IBConnect());
    // The result is 0 when the value was set and -1 when the call was refused, as the checks below
    // show.
    EXPECT_EQ(run.appDM()->SetGeneratorValue(u"InvoiceList02IDNoGen"_s, 5), 0);
    EXPECT_FALSE(run.appDM()->TrWrite->isActive());
    EXPECT_EQ(run.generator(u"InvoiceList02IDNoGen"_s), 5);
    // DepotGen is refused because it is not a document counter. The name has to match a listed one
    // in full, so a listed name with more text after it is refused too, and a negative value is
    // refused even for a proper name.
    EXPECT_EQ(run.appDM()->SetGeneratorValue(u"DepotGen"_s, 1), -1);
    EXPECT_EQ(run.appDM()->SetGeneratorValue(u"InvoiceList02IDNoGen; drop table Depot"_s, 1), -1);
    EXPECT_EQ(run.appDM()->SetGeneratorValue(u"InvoiceList02IDNoGen"_s, -1), -1);
    // None of the three refused calls touched the counter: it still holds the 5 set above.
    EXPECT_EQ(run.generator(u"InvoiceList02IDNoGen"_s), 5);
    // Reading follows the same list of names. An empty result means that there is no value to
    // show, which a plain 0 could not express.
    EXPECT_FALSE(run.appDM()->GetGeneratorValue(u"DepotGen"_s).has_value());
    EXPECT_EQ(run.appDM()->GetGeneratorValue(u"InvoiceList02IDNoGen"_s), 5);
    // The refusals are reported by the return value alone, without a message to the user.
    EXPECT_TRUE(script.messages().isEmpty()) << problems(script);
}
