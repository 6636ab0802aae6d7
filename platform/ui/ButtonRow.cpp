#include "platform/ui/ButtonRow.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace vorta::ui {

QList<QPushButton*> addButtonRow(QDialog& dialog, QBoxLayout& layout,
                                 std::initializer_list<ButtonSpec> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    QList<QPushButton*> made;
    for (const ButtonSpec& spec : buttons) {
        auto* button = new QPushButton(spec.text, &dialog);
        button->setObjectName(spec.objectName);
        button->setDefault(made.isEmpty());
        row->addWidget(button);
        made << button;
    }
    layout.addLayout(row);
    return made;
}

} // namespace vorta::ui
