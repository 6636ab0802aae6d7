#pragma once

#include "client/shell/USlaveForm.h"

namespace vorta::widgets {
class WelcomeIconList;
}

// The welcome window: one large icon per outlook item of every page; a double click opens the
// item's module as the outlook bar does (the main window fills the list and follows it).
class TWellComeForm : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TWellComeForm(QWidget* Owner = nullptr);

    vorta::widgets::WelcomeIconList* ModuleList = nullptr;
};
