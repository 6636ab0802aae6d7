#pragma once

#include "platform/report/Template.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace vorta::report {

// Paper, orientation and margins of a report, edited on a copy the caller takes back.
class PageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PageSetupDialog(const PageSetup& setup, QWidget* parent = nullptr);
    PageSetup setup() const;

private:
    QComboBox* m_paper;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QDoubleSpinBox* m_margins[4];
};

} // namespace vorta::report
