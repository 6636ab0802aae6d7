/*
 * Ties the page's check button to a test of the text in the FORMULATEXT editor and shows the
 * verdict in a message box.
 */
#include "client/catalog/UFormulaCheckPage.h"

#include "client/data/UFAppDM.h"
#include "client/shell/UAppManagerDlg.h"
#include "platform/ui/Ui.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFormulaCheckPage::TFormulaCheckPage(TAppManagerDlg& Dialog) : TRecordPageHooks(Dialog) {}

void TFormulaCheckPage::Build(QWidget* Tab, QTabWidget* Inner)
{
    Q_UNUSED(Inner);
    // A page without this button is left as it is.
    if (auto* button = Tab->findChild<QPushButton*>(u"FormulaCheckBtn"_s))
        connect(button, &QPushButton::clicked, this, &TFormulaCheckPage::FormulaCheckBtnClick);
}

void TFormulaCheckPage::FormulaCheckBtnClick()
{
    auto* edit = qobject_cast<QLineEdit*>(Dialog().Editor(u"FORMULATEXT"_s));
    if (!edit || edit->text().trimmed().isEmpty())
        return;
    // A true result means the formula is wrong, so the error message stands in the first branch.
    if (TFAppDM::CheckFormula(edit->text()))
        vorta::ui::error(u"Ошибка! Формула составлена не верно!"_s, &Dialog());
    else
        vorta::ui::information(u"Формула составлена верно!"_s, &Dialog());
}
