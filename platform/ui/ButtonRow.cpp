/*
 * Builds a dialog's closing row of buttons and hands them back for the caller to connect.
 */
#include "platform/ui/ButtonRow.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace vorta::ui {

QList<QPushButton*> addButtonRow(QDialog& dialog, QBoxLayout& layout,
                                 std::initializer_list<ButtonDef> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch takes up the spare width and pushes the buttons right.
    row->addStretch();
    QList<QPushButton*> made;
    for (const ButtonDef& entry : buttons) {
        auto* button = new QPushButton(entry.text, &dialog);
        button->setObjectName(entry.objectName);
        // The list is still empty only for the first button.
        button->setDefault(made.isEmpty());
        row->addWidget(button);
        made << button;
    }
    layout.addLayout(row);
    return made;
}

} // namespace vorta::ui
