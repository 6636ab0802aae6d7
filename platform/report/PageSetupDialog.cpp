/*
 * Fills a small form from a PageSetup and reads it back into a new one, so cancelling leaves the
 * caller's setup as it was. The constructor puts the given values into the widgets, and setup()
 * collects their current state. Margins are stored in tenths of a millimetre but edited in
 * millimetres, so the two convert in opposite directions and have to be changed together.
 */
#include "platform/report/PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vorta::report {

PageSetupDialog::PageSetupDialog(const PageSetup& setup, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Параметры страницы"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_paper = new QComboBox(this);
    for (const char* paper : {"A3", "A4", "A5", "B5", "Letter", "Legal"})
        m_paper->addItem(QString::fromLatin1(paper));
    m_paper->setCurrentText(setup.paper);
    form->addRow(QStringLiteral("Размер бумаги:"), m_paper);
    auto* orientation = new QHBoxLayout;
    // Both buttons have the dialog as parent, so Qt makes them exclude each other without a button
    // group, and setup() needs to look at just one of them.
    m_portrait = new QRadioButton(QStringLiteral("Книжная"), this);
    m_landscape = new QRadioButton(QStringLiteral("Альбомная"), this);
    (setup.landscape ? m_landscape : m_portrait)->setChecked(true);
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    form->addRow(QStringLiteral("Ориентация:"), orientation);
    layout->addLayout(form);
    auto* margins = new QGroupBox(QStringLiteral("Поля, мм"), this);
    auto* marginForm = new QFormLayout(margins);
    const QString captions[4] = {QStringLiteral("Левое:"), QStringLiteral("Верхнее:"),
                                 QStringLiteral("Правое:"), QStringLiteral("Нижнее:")};
    // Left, top, right, bottom: the captions, these values and the pointers in setup() share this
    // order, and changing one alone would swap margins.
    const int values[4] = {setup.left, setup.top, setup.right, setup.bottom};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(margins);
        m_margins[i]->setRange(0, 100);
        m_margins[i]->setDecimals(1);
        // A stored 155 is shown as 15.5; one decimal is exactly the stored precision.
        m_margins[i]->setValue(values[i] / 10.0);
        marginForm->addRow(captions[i], m_margins[i]);
    }
    layout->addWidget(margins);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

PageSetup PageSetupDialog::setup() const
{
    PageSetup s;
    s.paper = m_paper->currentText();
    s.landscape = m_landscape->isChecked();
    // Rounded rather than cast, because a product a hair below a whole number would otherwise lose
    // a tenth.
    int* values[4] = {&s.left, &s.top, &s.right, &s.bottom};
    for (int i = 0; i < 4; ++i)
        *values[i] = int(std::lround(m_margins[i]->value() * 10));
    return s;
}

} // namespace vorta::report
