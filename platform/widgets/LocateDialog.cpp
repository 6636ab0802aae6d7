/*
 * Asks for a field, a value and a way of matching, and passes them to the target's locate
 * callback. setTarget() supplies the fields and the callback; until then the find button stays
 * disabled. find() stores the choices, accepts the dialog on a hit and keeps it open with a
 * message on a miss. The stored choices are shared by all dialogs of the run: the constructor
 * restores the values and options, setTarget() the field. The static locate() wraps the sequence
 * in one modal call.
 */
#include "platform/widgets/LocateDialog.h"

#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::widgets {

namespace {

// The last choices of this run, offered again the next time the dialog opens.
struct LastChoice
{
    // The field's name, not the caption shown to the user.
    QString field;
    // Newest first, without repeats, at most kHistory entries.
    QStringList values;
    LocateOptions options;
};

LastChoice& lastChoice()
{
    static LastChoice last;
    return last;
}

constexpr int kHistory = 10;

} // namespace

LocateDialog::LocateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LocateDialog"));
    setWindowTitle(QStringLiteral("Контекстный поиск"));
    setWindowIcon(ImageList::icon(ImageList::Find));

    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("LocateField"));
    m_value = new QComboBox(this);
    m_value->setObjectName(QStringLiteral("LocateValue"));
    m_value->setEditable(true);
    // Enter must not add the typed text to the list; find() alone maintains the history.
    m_value->setInsertPolicy(QComboBox::NoInsert);
    m_value->setMinimumWidth(240);
    m_match = new QComboBox(this);
    m_match->setObjectName(QStringLiteral("LocateMatch"));
    // Each item carries its enum value as data, so options() and setOptions() do not depend on the
    // order of the items.
    m_match->addItem(QStringLiteral("С начала значения"), int(LocateOptions::Match::Start));
    m_match->addItem(QStringLiteral("В любом месте"), int(LocateOptions::Match::Anywhere));
    m_match->addItem(QStringLiteral("Значение целиком"), int(LocateOptions::Match::Whole));
    m_case = new QCheckBox(QStringLiteral("&Учитывать регистр"), this);
    m_case->setObjectName(QStringLiteral("LocateCase"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Поле:"), m_field);
    form->addRow(QStringLiteral("&Значение:"), m_value);
    form->addRow(QStringLiteral("&Совпадение:"), m_match);
    form->addRow(QString(), m_case);

    auto* buttons = new QDialogButtonBox(this);
    m_find = buttons->addButton(QStringLiteral("&Найти"), QDialogButtonBox::AcceptRole);
    m_find->setObjectName(QStringLiteral("LocateFind"));
    m_find->setIcon(ImageList::icon(ImageList::Find));
    m_find->setDefault(true);
    QPushButton* close =
        buttons->addButton(QStringLiteral("&Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("LocateClose"));
    // The accept role alone closes nothing, as the button box's accepted signal is not connected.
    // Only find() decides whether the dialog closes.
    connect(m_find, &QPushButton::clicked, this, &LocateDialog::find);
    connect(close, &QPushButton::clicked, this, &LocateDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected after m_find exists, since updateState() uses it.
    connect(m_value, &QComboBox::editTextChanged, this, &LocateDialog::updateState);
    const LastChoice& last = lastChoice();
    m_value->addItems(last.values);
    m_value->setEditText(last.values.isEmpty() ? QString() : last.values.first());
    setOptions(last.options);
    // Needed even after setEditText(), which sends no change signal when the text is already the
    // same.
    updateState();
}

void LocateDialog::setTarget(const LocateTarget& target)
{
    m_target = target;
    m_field->clear();
    // A field without a caption shows its name. The name is always kept as item data, which is
    // what field() returns.
    for (const LocateTarget::Field& field : target.fields)
        m_field->addItem(field.caption.isEmpty() ? field.name : field.caption, field.name);
    // The caller's current field first, then the one used last, then the first.
    if (!target.currentField.isEmpty())
        setField(target.currentField);
    else if (!lastChoice().field.isEmpty())
        setField(lastChoice().field);
    // A hit from an earlier target must not count for this one.
    m_found = false;
    updateState();
}

bool LocateDialog::locate(const LocateTarget& target, QWidget* parent)
{
    LocateDialog dialog(parent);
    dialog.setTarget(target);
    // Acceptance alone is not enough: a dialog accepted without a successful search returns false.
    return ui::exec(dialog) == QDialog::Accepted && dialog.found();
}

QString LocateDialog::field() const
{
    return m_field->currentData().toString();
}

// Names are compared without regard to case. An unknown name leaves the selection as it is, which
// in setTarget() means the first field.
void LocateDialog::setField(const QString& name)
{
    for (int i = 0; i < m_field->count(); ++i) {
        if (m_field->itemData(i).toString().compare(name, Qt::CaseInsensitive) == 0) {
            m_field->setCurrentIndex(i);
            return;
        }
    }
}

QString LocateDialog::value() const
{
    return m_value->currentText();
}

void LocateDialog::setValue(const QString& value)
{
    m_value->setEditText(value);
}

LocateOptions LocateDialog::options() const
{
    LocateOptions options;
    options.match = LocateOptions::Match(m_match->currentData().toInt());
    options.caseSensitive = m_case->isChecked();
    return options;
}

void LocateDialog::setOptions(const LocateOptions& options)
{
    // findData() gives -1 for an unknown value; qMax turns that into the first item.
    m_match->setCurrentIndex(qMax(0, m_match->findData(int(options.match))));
    m_case->setChecked(options.caseSensitive);
}

void LocateDialog::updateState()
{
    m_find->setEnabled(!m_value->currentText().isEmpty() && m_field->count() > 0 &&
                       bool(m_target.locate));
}

bool LocateDialog::find()
{
    const QString text = value();
    // Repeats the conditions of updateState(), because find() can also be called without the
    // button.
    if (text.isEmpty() || m_field->count() == 0 || !m_target.locate)
        return false;
    // Stored before the search runs, so a value that is not found is remembered as well.
    LastChoice& last = lastChoice();
    last.field = field();
    last.options = options();
    // Moves a repeated value to the front: searching "b" with "a", "b" stored leaves "b", "a".
    last.values.removeAll(text);
    last.values.prepend(text);
    while (last.values.size() > kHistory)
        last.values.removeLast();

    m_found = m_target.locate(field(), text, options());
    if (m_found) {
        accept();
        return true;
    }
    ui::information(QStringLiteral("Значение \"%1\" не найдено.").arg(text), this);
    // The dialog stays open, with the cursor back in the value for another try.
    m_value->setFocus();
    return false;
}

} // namespace vorta::widgets
