/*
 * Builds the row through ui::addButtonRow() and connects its outer buttons to accept() and
 * reject(), leaving the middle one for the caller to connect.
 */
#include "platform/report/designer/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace vorta::report::designer {

QPushButton* addDialogButtons(QDialog& dialog, QBoxLayout& layout, const ui::ButtonDef* command)
{
    const ui::ButtonDef ok{QStringLiteral("ОК"), QStringLiteral("ok")};
    const ui::ButtonDef cancel{QStringLiteral("Отмена"), QStringLiteral("cancel")};
    const QList<QPushButton*> buttons =
        command ? ui::addButtonRow(dialog, layout, {ok, *command, cancel})
                : ui::addButtonRow(dialog, layout, {ok, cancel});
    // The first and last positions hold with or without a command, which sits at index 1.
    QObject::connect(buttons.first(), &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(buttons.last(), &QPushButton::clicked, &dialog, &QDialog::reject);
    return command ? buttons[1] : nullptr;
}

} // namespace vorta::report::designer
