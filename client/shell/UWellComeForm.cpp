/*
 * Builds the welcome window: one icon list stretched over the form without margins, with filling
 * it and reacting to it left to the main window.
 */
#include "client/shell/UWellComeForm.h"

#include "platform/widgets/WelcomeIconList.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TWellComeForm::TWellComeForm(QWidget* Owner) : TSlaveForm(Owner)
{
    setObjectName(u"WellComeForm"_s);
    SetHelpContext(70);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ModuleList = new vorta::widgets::WelcomeIconList(this);
    ModuleList->setObjectName(u"ModuleList"_s);
    layout->addWidget(ModuleList);
}
