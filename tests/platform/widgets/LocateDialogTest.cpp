/*
 * Drives the search dialog against a small in-memory table. Rows hands out a LocateTarget whose
 * callback scans a column and moves the cursor, and the dialog calls it with the chosen field,
 * value and options. The first test goes through the static locate call, with a Script handler
 * filling in the dialog and pressing its button; the second works on dialog objects directly and
 * checks field choice, button state and what is remembered between dialogs.
 */
#include "platform/widgets/LocateDialog.h"

#include "tests/platform/widgets/WidgetsTestApp.h"
#include "platform/ui/Script.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta::widgets;
using vorta::ui::Button;
using vorta::ui::Script;

namespace {

// A few rows of a customer list and a cursor, as a data set offers them.
struct Rows
{
    QStringList names{QStringLiteral("ООО Ромашка"), QStringLiteral("Василёк и К"),
                      QStringLiteral("ромашка-2"), QStringLiteral("Иванов")};
    QStringList cities{QStringLiteral("Киев"), QStringLiteral("Харьков"), QStringLiteral("Одесса"),
                       QStringLiteral("Киев")};
    int current = -1;

    // The callback captures this, so the Rows object must outlive every target taken from it.
    LocateTarget target()
    {
        LocateTarget t;
        t.fields = {{QStringLiteral("TEXT"), QStringLiteral("Название")},
                    {QStringLiteral("CITY"), QStringLiteral("Город")}};
        t.locate = [this](const QString& field, const QString& value, const LocateOptions& o) {
            const QStringList& column = field == u"CITY" ? cities : names;
            // The scan always starts at the top and stops at the first match, wherever the cursor
            // was. On failure the cursor is left alone, so it still holds -1 in a fresh Rows.
            for (int i = 0; i < column.size(); ++i) {
                if (o.matches(column[i], value)) {
                    current = i;
                    return true;
                }
            }
            return false;
        };
        return t;
    }
};

} // namespace

TEST(LocateDialog, MovesToTheFirstMatchingRow)
{
    vorta::test::widgetsApp();
    using Match = LocateOptions::Match;
    // Searching "ромашка" anywhere without regard to case stops at row 0, "ООО Ромашка". With case
    // it passes over the capital letter and reaches row 2, "ромашка-2"; matching at the start also
    // gives row 2, because row 0 begins with "ООО".
    const struct
    {
        const char* field;
        const char16_t* value;
        Match match;
        bool caseSensitive;
        int row; // -1: nothing found
    } cases[] = {
        {"TEXT", u"ромашка", Match::Anywhere, false, 0},
        {"TEXT", u"ромашка", Match::Anywhere, true, 2},
        {"TEXT", u"ромашка", Match::Start, false, 2},
        {"TEXT", u"ИВАНОВ", Match::Whole, false, 3},
        {"TEXT", u"Иван", Match::Whole, false, -1},
        {"TEXT", u"василек", Match::Start, false, -1}, // ё and е stay different letters
        {"CITY", u"киев", Match::Whole, false, 0},
        {"CITY", u"рьк", Match::Anywhere, false, 1},
    };
    for (const auto& c : cases) {
        // A fresh table and script for each case keep the cursor, queued answers and recorded
        // messages of one case out of the next.
        Rows rows;
        Script script;
        script.answer(Button::Ok); // the "not found" note, if it comes
        script.onDialog(QStringLiteral("LocateDialog"), [&](QDialog& d) {
            auto& dialog = static_cast<LocateDialog&>(d);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Контекстный поиск"));
            dialog.setField(QString::fromLatin1(c.field));
            dialog.setValue(QString::fromUtf16(c.value));
            LocateOptions options;
            options.match = c.match;
            options.caseSensitive = c.caseSensitive;
            dialog.setOptions(options);
            dialog.findChild<QPushButton*>(QStringLiteral("LocateFind"))->click();
            // A successful search has already closed the dialog. After a failed one it stays open
            // for another try, so the handler rejects it, and locate then returns false.
            if (dialog.isVisible())
                dialog.reject();
        });
        const bool found = LocateDialog::locate(rows.target());
        EXPECT_EQ(found, c.row >= 0) << c.field << " " << QString::fromUtf16(c.value).toStdString();
        EXPECT_EQ(rows.current, c.row) << QString::fromUtf16(c.value).toStdString();
        EXPECT_EQ(script.messages().size(), c.row >= 0 ? 0 : 1);
        if (c.row < 0) {
            EXPECT_EQ(
                script.messages().first().text,
                QStringLiteral("Значение \"%1\" не найдено.").arg(QString::fromUtf16(c.value)));
        }
    }
}

TEST(LocateDialog, OffersTheCallersFieldAndRemembersTheLastValue)
{
    vorta::test::widgetsApp();
    Rows rows;
    LocateTarget target = rows.target();
    // The lower-case name must still select the field declared as CITY.
    target.currentField = QStringLiteral("city");
    {
        LocateDialog dialog;
        dialog.setTarget(target);
        EXPECT_EQ(dialog.field(), QStringLiteral("CITY"));
        auto* find = dialog.findChild<QPushButton*>(QStringLiteral("LocateFind"));
        dialog.setValue(QString());
        EXPECT_FALSE(find->isEnabled()); // nothing to look for
        dialog.setValue(QStringLiteral("Одесса"));
        EXPECT_TRUE(find->isEnabled());
        // Enter in the value box searches, as the default button does.
        dialog.show();
        // The key goes to the combo box's inner line edit, which is the widget that takes the
        // typing.
        QTest::keyClick(dialog.findChild<QComboBox*>(QStringLiteral("LocateValue"))->lineEdit(),
                        Qt::Key_Return);
        EXPECT_TRUE(dialog.found());
        EXPECT_EQ(rows.current, 2);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        dialog.resize(dialog.sizeHint());
        vorta::test::screenshot(dialog, QStringLiteral("locate-dialog"));
    }
    // A new dialog starts from the last search. This target names no current field, so CITY can
    // only come from what was remembered; otherwise the first field, TEXT, would be the natural
    // choice.
    LocateDialog again;
    again.setTarget(rows.target());
    EXPECT_EQ(again.value(), QStringLiteral("Одесса"));
    EXPECT_EQ(again.field(), QStringLiteral("CITY"));

    LocateDialog unbound; // a target without a callback cannot search
    unbound.setValue(QStringLiteral("x"));
    EXPECT_FALSE(unbound.findChild<QPushButton*>(QStringLiteral("LocateFind"))->isEnabled());
    EXPECT_FALSE(unbound.find());
}
