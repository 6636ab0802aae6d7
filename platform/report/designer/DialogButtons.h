#pragma once

#include "platform/ui/ButtonRow.h"

class QBoxLayout;
class QDialog;
class QPushButton;

namespace vorta::report::designer {

// The closing row of the designer's dialogs: "ОК" (the default, accepting), the dialog's own
// command when it has one, and "Отмена". Returns the command's button, or null without one.
QPushButton* addDialogButtons(QDialog& dialog, QBoxLayout& layout,
                              const ui::ButtonDef* command = nullptr);

} // namespace vorta::report::designer
