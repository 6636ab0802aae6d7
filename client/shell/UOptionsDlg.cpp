/*
 * Edits one data row through plain widgets rather than bound ones. The constructor opens the row,
 * builds the four tabs, reads the counters, copies the row into the widgets and only then starts
 * editing. Building the tabs fills Switches, TextEdits and CounterEdits, and the loading and
 * storing methods walk these lists, so the tabs must come first. Widget values return to the row
 * in SaveClick alone, while the logo and description editors are given the row's fields directly.
 * Counters and the character set live outside the row and are written after it. Leaving without a
 * save gives the edited row up, in reject or in the destructor.
 */
#include "client/shell/UOptionsDlg.h"

#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "client/shell/editors/SysPictureDlg.h"
#include "client/shell/editors/SysRTFDlg.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/ButtonRow.h"
#include "platform/ui/Ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Both values serve as button ids in m_charSetGroup and as the number stored under "CharSet".
// Changing one would leave settings already stored without a matching button.
constexpr int kCharSetSystem = 1;
constexpr int kCharSetEastEurope = 238;

// Whole numbers from 0 to the largest 64-bit value, digits only; an empty box is allowed while
// typing and means "not changed".
class TCounterValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Answers only Acceptable or Invalid, so a keystroke or paste that breaks the rule is refused
    // at once and the box never holds a half-valid text.
    State validate(QString& Input, int& Pos) const override
    {
        Q_UNUSED(Pos);
        if (Input.isEmpty())
            return Acceptable;
        // The characters are checked one by one because toLongLong alone would also take a sign or
        // surrounding blanks, such as "-5" or " 5".
        for (const QChar c : std::as_const(Input)) {
            if (c < u'0' || c > u'9')
                return Invalid;
        }
        // Catches overflow among 19-digit texts: 9223372036854775807 converts, 9223372036854775808
        // does not and is refused.
        bool ok = false;
        Input.toLongLong(&ok);
        return ok ? Acceptable : Invalid;
    }
};

// Joins a switch column of the row to its caption. The counter itself is not named here: it is
// matched by position, so the table and NumberGenerators() must be reordered together.
struct TCounterRow
{
    const char16_t* Column;
    const char16_t* Caption;
};

// The counter rows in the order of TFAppDM::NumberGenerators().
const TCounterRow kCounterRows[6] = {
    {u"OP3", u"Нумеровать заказы клиентов"},
    {u"OP12", u"Нумеровать заказы на поставку"},
    {u"OP8", u"Нумеровать приходные накладные"},
    {u"OP9", u"Нумеровать акты списания"},
    {u"OP10", u"Нумеровать накладные внутреннего перемещения"},
    {u"OP11", u"Нумеровать накладные продажи"},
};

} // namespace

TOptionsDlg::TOptionsDlg(QWidget* Owner, const TModuleContext& Context)
    : QDialog(Owner), m_appDM(Context.AppDM), m_system(Context.System)
{
    setObjectName(u"OptionsDlg"_s);
    setWindowTitle(u"Параметры"_s);
    // The row is read (connecting first) before anything is built: an empty dialog's
    // "Запись" would overwrite every switch and counter.
    if (!m_appDM || !m_system)
        throw std::runtime_error("Ошибка при иницилизации модуля!");
    // An exception leaving the constructor means that the destructor does not run, so the data set
    // is closed by hand before each throw that follows an opening.
    if (m_system->OpenDataSet({m_appDM->Options}, true) != 0 || m_appDM->Options->isEmpty()) {
        m_system->CloseDataSet({m_appDM->Options});
        throw std::runtime_error("Ошибка при иницилизации модуля!");
    }

    auto* layout = new QVBoxLayout(this);
    // The order of the addTab calls is the order of the tabs. Each Create method also registers
    // its editors, which ReadCounters and LoadValues need below.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl"_s);
    PageControl->addTab(CreateLimitsPage(), u"Ограничения"_s);
    PageControl->addTab(CreateDataPage(), u"Данные"_s);
    PageControl->addTab(CreateNumberingPage(), u"Автонумерация документов"_s);
    PageControl->addTab(CreateParamsPage(), u"Параметры"_s);
    layout->addWidget(PageControl, 1);

    const auto buttons = vorta::ui::addButtonRow(
        *this, *layout, {{u"Запись"_s, u"SaveBtn"_s}, {u"Отмена"_s, u"CancelBtn"_s}});
    // The buttons come back in the order in which they were listed, so index 0 is "Запись" and
    // index 1 is "Отмена".
    SaveBtn = buttons.at(0);
    CancelBtn = buttons.at(1);
    connect(SaveBtn, &QPushButton::clicked, this, &TOptionsDlg::SaveClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOptionsDlg::reject);

    m_storage = TSystemDM::KeepDialogSize(this, u"TOptionsDlg"_s, sizeHint(), QSize(560, 360));
    // The widgets are filled before editing starts, as loading only reads the row.
    ReadCounters();
    LoadValues();
    try {
        // The row stays in edit mode while the dialog is open: StoreValues and the logo and
        // description editors work on it in that state.
        m_appDM->Options->edit();
    } catch (const std::exception&) {
        m_system->CloseDataSet({m_appDM->Options});
        throw std::runtime_error("Ошибка при иницилизации модуля!");
    }
}

// Also covers a dialog destroyed without passing through reject: a row still being edited is given
// up (mode 1, as in reject) before the data set is closed.
TOptionsDlg::~TOptionsDlg()
{
    if (m_storage && m_storage->iniFile())
        m_storage->save();
    if (m_appDM && m_system) {
        if (m_appDM->Options->isEditing())
            m_appDM->SaveDataSet(m_appDM->Options, 1);
        m_system->CloseDataSet({m_appDM->Options});
    }
}

// Ties a check box to its column by adding the pair to Switches. LoadValues and StoreValues handle
// whatever is in that list, so a new switch needs no other code. The object name comes from the
// column: OP1 gives "OP1Check".
QCheckBox* TOptionsDlg::AddSwitch(QWidget* Parent, const QString& Column, const QString& Caption)
{
    auto* check = new QCheckBox(Caption, Parent);
    check->setObjectName(Column + u"Check"_s);
    Switches.append({Column, check});
    return check;
}

QWidget* TOptionsDlg::CreateLimitsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // OP3 and OP8 to OP12 are absent because they belong to the counters and are added by
    // CreateNumberingPage. A column listed on both pages would get two check boxes, and the later
    // one in Switches would win on saving.
    const QPair<const char16_t*, const char16_t*> rows[] = {
        {u"OP1", u"Включить проверку целостности остатка в операциях по подразделениям"},
        {u"OP2", u"Удалять расходные накладные вместе с заказом"},
        {u"OP4", u"Каскадно применять параметры товара по умолчанию к подчиненным наименованиям"},
        {u"OP5", u"Проверять соответствие кратности в операциях по складу"},
        {u"OP6", u"Запретить продажу товара ниже себестоимости"},
        {u"OP13", u"Включить проверку задолженности клиента при формировании расходных накладных"},
        {u"OP14", u"Запретить правку заказа при наличии расходной накладной"},
    };
    for (const auto& [column, caption] : rows)
        layout->addWidget(AddSwitch(page, QString::fromUtf16(column), QString::fromUtf16(caption)));
    layout->addStretch();
    return page;
}

QWidget* TOptionsDlg::CreateDataPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* details = new QGroupBox(u"Регистрационные данные"_s, page);
    auto* form = new QFormLayout(details);
    const QPair<const char16_t*, const char16_t*> rows[] = {
        {u"CODE1", u"ОКПО"},  {u"CODE2", u"№ свид. плат. НДС"}, {u"CODE3", u"Инд. налог. №"},
        {u"ADRES", u"Адрес"}, {u"PHONE", u"Телефон"},           {u"TEXT", u"Название"},
    };
    // The constructor has already opened the data set, so the field sizes can be asked for here.
    vorta::db::DataSet* options = m_appDM->Options;
    for (const auto& [column, caption] : rows) {
        auto* edit = new QLineEdit(details);
        edit->setObjectName(QString::fromUtf16(column) + u"Edit"_s);
        // The box takes no more than the column holds, so nothing is cut off by the server.
        if (const vorta::db::Field* field = options->findField(QString::fromUtf16(column));
            field && field->size() > 0)
            edit->setMaxLength(field->size());
        form->addRow(QString::fromUtf16(caption), edit);
        // From here on the box is loaded and stored through TextEdits, like the switches through
        // Switches.
        TextEdits.append({QString::fromUtf16(column), edit});
    }
    layout->addWidget(details);

    // These two buttons open editors for fields of the row itself; their contents do not pass
    // through LoadValues or StoreValues.
    auto* requisites = new QGroupBox(u"Реквизиты для документов"_s, page);
    auto* buttons = new QHBoxLayout(requisites);
    LogoBtn = new QPushButton(u"Логотип"_s, requisites);
    LogoBtn->setObjectName(u"LogoBtn"_s);
    DescriptionBtn = new QPushButton(u"Описание"_s, requisites);
    DescriptionBtn->setObjectName(u"DescriptionBtn"_s);
    buttons->addWidget(LogoBtn);
    buttons->addWidget(DescriptionBtn);
    buttons->addStretch();
    connect(LogoBtn, &QPushButton::clicked, this, &TOptionsDlg::LogoClick);
    connect(DescriptionBtn, &QPushButton::clicked, this, &TOptionsDlg::DescriptionClick);
    layout->addWidget(requisites);
    layout->addStretch();
    return page;
}

// Lays out one grid row per counter, with the switch on the left and the current value on the
// right. Row 0 holds the heading, so counter i stands in row i + 1. The same index picks the
// caption, the generator name and the slot in CounterEdits, which keeps the three in step.
QWidget* TOptionsDlg::CreateNumberingPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(u"Текущее значение счетчика"_s, page), 0, 1);
    for (int i = 0; i < 6; ++i) {
        const TCounterRow& row = kCounterRows[i];
        grid->addWidget(
            AddSwitch(page, QString::fromUtf16(row.Column), QString::fromUtf16(row.Caption)), i + 1,
            0);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(TFAppDM::NumberGenerators().at(i) + u"Edit"_s);
        edit->setValidator(new TCounterValidator(edit));
        // 19 is the number of digits in the largest 64-bit value; the validator refuses the
        // 19-digit numbers above it.
        edit->setMaxLength(19);
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(160);
        CounterEdits[static_cast<size_t>(i)] = edit;
        grid->addWidget(edit, i + 1, 1);
    }
    grid->setColumnStretch(0, 1);
    // The counters take rows 1 to 6, so the empty row 7 absorbs the spare height and keeps them
    // together at the top.
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* TOptionsDlg::CreateParamsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* charSet = new QGroupBox(u"Кодировка символов для второго языка"_s, page);
    auto* charSetLayout = new QVBoxLayout(charSet);
    CharSetSystem = new QRadioButton(u"Операционная система"_s, charSet);
    CharSetSystem->setObjectName(u"CharSetSystem"_s);
    CharSetEastEurope = new QRadioButton(u"Страны восточной Европы"_s, charSet);
    CharSetEastEurope->setObjectName(u"CharSetEastEurope"_s);
    // The ids are the character set numbers themselves: LoadValues finds a button by the number
    // and StoreCharSet takes checkedId() as the value to store, with no translation between them.
    m_charSetGroup = new QButtonGroup(this);
    m_charSetGroup->addButton(CharSetSystem, kCharSetSystem);
    m_charSetGroup->addButton(CharSetEastEurope, kCharSetEastEurope);
    charSetLayout->addWidget(CharSetSystem);
    charSetLayout->addWidget(CharSetEastEurope);
    layout->addWidget(charSet);

    auto* currency = new QGroupBox(page);
    auto* currencyLayout = new QGridLayout(currency);
    auto* label =
        new QLabel(u"Название валюты себестоимости товаров и основных расчетов "_s, currency);
    CurrencyCombo = new QComboBox(currency);
    CurrencyCombo->setObjectName(u"CurrencyCombo"_s);
    // The list must be filled before LoadValues runs, since that selects the stored currency by
    // its item data.
    TSystemDM::SetComboValues(CurrencyCombo, 1);
    label->setBuddy(CurrencyCombo);
    auto* warning =
        new QLabel(u"Внимание! Валюту нельзя менять при наличии складских операций!"_s, currency);
    warning->setStyleSheet(u"color: #b00000;"_s);
    warning->setWordWrap(true);
    currencyLayout->addWidget(label, 0, 0);
    currencyLayout->addWidget(CurrencyCombo, 0, 1);
    currencyLayout->addWidget(warning, 1, 0, 1, 2);
    currencyLayout->setColumnStretch(0, 1);
    layout->addWidget(currency);
    layout->addStretch();
    return page;
}

// Shows the counters and keeps each value in m_counters as the reference by which WriteCounters
// later tells a changed box from an untouched one. The arrays hold six entries and are indexed
// without a check, so NumberGenerators() must not grow beyond six without them.
void TOptionsDlg::ReadCounters()
{
    const QStringList& names = TFAppDM::NumberGenerators();
    for (int i = 0; i < names.size(); ++i) {
        QString message;
        const std::optional<qint64> value = m_appDM->GetGeneratorValue(names[i], &message);
        m_counters[static_cast<size_t>(i)] = value;
        QLineEdit* edit = CounterEdits[static_cast<size_t>(i)];
        // A counter that cannot be read stays empty and is never written: a guessed value
        // would move it and repeat document numbers.
        edit->setText(value ? QString::number(*value) : QString());
        edit->setEnabled(value.has_value());
        edit->setToolTip(value ? QString() : u"Значение счетчика недоступно: "_s + message);
    }
}

void TOptionsDlg::LoadValues()
{
    vorta::db::DataSet* options = m_appDM->Options;
    // Only 1 counts as on. A null converts to 0 and shows an unchecked box, which StoreValues then
    // writes as 0.
    for (const auto& [column, check] : std::as_const(Switches))
        check->setChecked(options->value(column).toInt() == 1);
    for (const auto& [column, edit] : std::as_const(TextEdits))
        edit->setText(options->value(column).toString());
    // Trimmed so that padding blanks in the column do not prevent a match with the list.
    m_currency = options->value(u"IDCURRENCY"_s).toString().trimmed();
    // A currency missing from the list gives index -1, an empty selection. CurrencyChanged then
    // answers false and the stored value is left alone.
    CurrencyCombo->setCurrentIndex(CurrencyCombo->findData(m_currency));
    const int charSet = m_system->GetFontCharSet();
    // A character set with no button of its own leaves both unchecked, and StoreCharSet then keeps
    // the stored setting.
    if (QAbstractButton* button = m_charSetGroup->button(charSet))
        button->setChecked(true);
}

// Copies the widgets into the row being edited but does not post it; SaveClick does that next
// through SaveDataSet.
void TOptionsDlg::StoreValues()
{
    vorta::db::DataSet* options = m_appDM->Options;
    for (const auto& [column, check] : std::as_const(Switches))
        options->setValue(column, check->isChecked() ? 1 : 0);
    for (const auto& [column, edit] : std::as_const(TextEdits)) {
        // An empty box keeps a null column null.
        if (!(edit->text().isEmpty() && options->value(column).isNull()))
            options->setValue(column, edit->text());
    }
    if (CurrencyCombo->currentIndex() >= 0 && CurrencyChanged())
        options->setValue(u"IDCURRENCY"_s, CurrencyCombo->currentData());
}

// Compares with the currency loaded at opening, so choosing another one and then going back counts
// as no change.
bool TOptionsDlg::CurrencyChanged() const
{
    return CurrencyCombo->currentIndex() >= 0 &&
           CurrencyCombo->currentData().toString() != m_currency;
}

void TOptionsDlg::SaveClick()
{
    // Stored costs are in the system currency: with stock movements they would change meaning.
    if (CurrencyChanged() && !m_appDM->CanChangeCurrency()) {
        vorta::ui::warning(u"Валюту нельзя менять при наличии складских операций!"_s, this);
        return;
    }
    StoreValues();
    // Any result but 0 means that the row was refused. The dialog stays open with the user's
    // input, and neither counters nor character set have been touched.
    if (m_appDM->SaveDataSet(m_appDM->Options, 0) != 0)
        return;
    // From here on reject() no longer tries to give the row up.
    m_saved = true;
    // The row is saved first and each counter is a step of its own, committed at once: a
    // refused counter neither undoes the row nor keeps the other counters from being set.
    WriteCounters();
    StoreCharSet();
    accept();
}

// Writes the counters whose boxes differ from what was shown at opening. With 100 shown and 100
// left in the box nothing is written, even if other clients have moved the counter to 120. Typing
// 150 sets it without a question, while typing 110 asks first, because numbers up to 120 may be in
// use.
void TOptionsDlg::WriteCounters()
{
    const QStringList& names = TFAppDM::NumberGenerators();
    for (int i = 0; i < names.size(); ++i) {
        const std::optional<qint64>& shown = m_counters[static_cast<size_t>(i)];
        QLineEdit* edit = CounterEdits[static_cast<size_t>(i)];
        bool ok = false;
        // An emptied box fails to convert and is skipped below, so clearing it leaves the counter
        // as it is.
        const qint64 wanted = edit->text().toLongLong(&ok);
        // Only what the user changed is written: other clients keep taking numbers meanwhile.
        if (!shown || !ok || wanted < 0 || wanted == *shown)
            continue;
        // Read again because the value shown may be out of date by now; the question must compare
        // with the counter as it stands.
        const std::optional<qint64> current = m_appDM->GetGeneratorValue(names[i]);
        if (current && wanted < *current &&
            !vorta::ui::confirm(u"Новое значение счетчика меньше текущего (%1): номера документов "
                                "могут повториться. Продолжить?"_s.arg(*current),
                                this))
            continue;
        // Reached only for a changed value that raises the counter or that the user confirmed; a
        // declined question skips just its own counter.
        m_appDM->SetGeneratorValue(names[i], wanted);
    }
}

void TOptionsDlg::StoreCharSet()
{
    // checkedId() is -1 when no button is checked, and the test below then leaves the stored
    // setting untouched.
    const int charSet = m_charSetGroup->checkedId();
    if (charSet != kCharSetSystem && charSet != kCharSetEastEurope)
        return;
    vorta::settings::PropStorage* storage = m_system->SystemPropStorage;
    storage->setStoredValue(u"CharSet"_s, charSet);
    storage->save();
}

// Escape and the window's close button also arrive here through QDialog, so each of these ways out
// gives the row up like "Отмена".
void TOptionsDlg::reject()
{
    if (!m_saved && m_appDM->Options->isEditing())
        m_appDM->SaveDataSet(m_appDM->Options, 1);
    QDialog::reject();
}

void TOptionsDlg::LogoClick()
{
    // Whatever goes wrong in the editor leaves the row as it was.
    try {
        // The picture and its extension are two columns that describe one logo, so both fields go
        // to the editor together.
        CallPictureDlg(m_appDM->Options->findField(u"LOGOIMAGE"_s),
                       m_appDM->Options->findField(u"LOGOIMAGEEXT"_s), this);
    } catch (const std::exception&) {
    }
}

void TOptionsDlg::DescriptionClick()
{
    try {
        CallRtfDlg(m_appDM->Options->findField(u"LOGOTEXT"_s), this);
    } catch (const std::exception&) {
    }
}
