/*
 * Edits one record of a data set in a dialog whose fields come from a registered page description.
 * The constructor builds the requested page, binds each editor to a field name in m_bindings, and
 * loads the field values. Saving runs the other way: the editors are stored into the data set,
 * required fields are checked, the record is saved, and then the page's hooks apply their own
 * changes. Cancelling the dialog, or destroying it unfinished, drops those changes and rolls back
 * DialogTrans. m_closing marks that one of the two buttons has already finished this work.
 */
#include "client/shell/UAppManagerDlg.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/URecordPages.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

const QString kEmptyLookup = u"<Укажите значение из списка>"_s;

// Picks out the fields whose editors ApplyCurrencyAndCharSet marks with the configured character
// set.
bool IsSecondLanguage(const QString& field)
{
    return field.compare(u"TEXTADD"_s, Qt::CaseInsensitive) == 0 ||
           field.compare(u"PROPERTYTEXTADD"_s, Qt::CaseInsensitive) == 0 ||
           field.compare(u"IDMEASUREADD"_s, Qt::CaseInsensitive) == 0;
}

// Colours are stored as the platform's integer colour value: red in the low byte.
QColor ColorOf(const QVariant& value)
{
    // A null colour is shown as white. Otherwise 255 gives pure red, 65280 pure green and 16711680
    // pure blue.
    if (value.isNull())
        return QColor(Qt::white);
    const qlonglong v = value.toLongLong();
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

// The inverse of ColorOf: white becomes 255 + 65280 + 16711680 = 16777215.
qlonglong ColorValue(const QColor& c)
{
    return qlonglong(c.red()) | (qlonglong(c.green()) << 8) | (qlonglong(c.blue()) << 16);
}

// A value shown for reading only looks like it: no edit background, no tab stop.
// A number field's edit takes digits, a sign and, for a field with decimals, one decimal
// separator ("," or ".") and no more decimals than the field keeps: letters never get in.
void AcceptNumbersOnly(QLineEdit* edit, const vorta::db::Field& field)
{
    // An edit that already has a validator keeps it, so a second call adds nothing.
    if (edit->validator())
        return;
    // With scale 2 the pattern becomes ^-?\d*([.,]\d{0,2})?$, which takes "-12,34" and refuses
    // "12,345"; with scale 0 no separator is allowed. A Double field may have any number of
    // decimals.
    QString decimals;
    if (field.type() == vorta::db::FieldType::Double)
        decimals = u"([.,]\\d*)?"_s;
    else if (field.scale() > 0)
        decimals = u"([.,]\\d{0,%1})?"_s.arg(field.scale());
    // The pattern also matches an empty text and a lone minus, which have to pass while the user
    // types; StoreEditors checks the finished value.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"^-?\\d*"_s + decimals + u"$"_s), edit));
}

void MarkReadOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    // Tab skips the field, while a mouse click can still focus it so that its text can be selected
    // and copied.
    edit->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

// Tab leaves the date for the next field, as in every other editor of the dialog, instead of
// walking its day, month and year.
class TDialogDateEdit : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool Next) override { return QWidget::focusNextPrevChild(Next); }
};

void PaintColorButton(QPushButton* button, const QColor& c)
{
    // The property holds the value that EditorValue reads back; the style sheet only shows it.
    button->setProperty("colorValue", ColorValue(c));
    button->setStyleSheet(u"background-color: %1"_s.arg(c.name()));
}

} // namespace

TAppManagerDlg::TAppManagerDlg(int Page, DataSet* DataSet, QWidget* Parent)
    : QDialog(Parent), m_page(Page), m_dataSet(DataSet)
{
    setObjectName(u"AppManagerDlg"_s);
    setWindowTitle(DataSet && DataSet->state() == vorta::db::DataSetState::Insert ? u"Новый"_s
                                                                                  : u"Правка"_s);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl);
    // Each number below RecordPageCount() gets a tab, even one without a description, so that tab
    // index and page number stay equal.
    for (int i = 0; i < RecordPageCount(); ++i) {
        auto* tab = new QWidget(PageControl);
        tab->setObjectName(u"Page%1"_s.arg(i));
        const TDlgPage* page = RecordPage(i);
        PageControl->addTab(tab, page ? QString::fromUtf16(page->Caption) : QString());
    }
    if (const TDlgPage* page = RecordPage(Page)) {
        // The hooks must exist before BuildPage, which calls their Build once the groups are laid
        // out.
        if (page->MakeHooks)
            m_hooks = page->MakeHooks(*this);
        BuildPage(Page);
    }
    // Only the edited record's page is shown.
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->setTabVisible(i, i == Page);
    if (Page >= 0 && Page < PageControl->count())
        PageControl->setCurrentIndex(Page);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SaveBtn = new QPushButton(u"&Запись"_s, this);
    SaveBtn->setObjectName(u"SaveBtn"_s);
    SaveBtn->setIcon(vorta::widgets::ImageList::icon(7));
    SaveBtn->setDefault(true);
    CancelBtn = new QPushButton(u"&Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    CancelBtn->setIcon(vorta::widgets::ImageList::icon(8));
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(SaveBtn, &QPushButton::clicked, this, &TAppManagerDlg::SaveClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TAppManagerDlg::CancelClick);

    // The order matters: labels get their currency first, the editors are filled next, the hooks
    // then see a loaded page, and the size is measured when everything is in place.
    ApplyCurrencyAndCharSet();
    LoadEditors();
    if (m_hooks)
        m_hooks->Opened();
    FitToScreen();
}

void TAppManagerDlg::FitToScreen()
{
    QSize wanted = sizeHint();
    if (m_pageScroll && m_pageScroll->widget()) {
        // The scroll area asks for little of its own: the dialog asks for the whole page.
        const QSize fields = m_pageScroll->widget()->sizeHint();
        const QSize area = m_pageScroll->sizeHint();
        // Adds what the page needs beyond the scroll area's own hint: with fields 700 high and an
        // area hint of 200, the dialog grows by 500 plus 4.
        wanted.rheight() += std::max(0, fields.height() - area.height()) + 4;
        wanted.rwidth() += std::max(0, fields.width() - area.width())
                           + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    // Wide enough for every inner tab's caption, so that none hides behind scroll arrows.
    int width = 520;
    // The outer tab bar is left out, since it shows a single page. An inner bar 600 wide asks for
    // a dialog 660 wide.
    for (const QTabBar* bar : PageControl->findChildren<QTabBar*>()) {
        if (bar->parentWidget() != PageControl)
            width = std::max(width, bar->sizeHint().width() + 60);
    }
    wanted = wanted.expandedTo(QSize(width, 360));
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame and the title bar stay on the screen too.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        // On an available area of 1366 by 768 the dialog gets at most 1350 by 720; a longer page
        // scrolls.
        wanted = wanted.boundedTo(room);
    }
    resize(wanted);
}

TAppManagerDlg::~TAppManagerDlg()
{
    // A dialog destroyed without Save or Cancel leaves no cached change and no open transaction.
    if (!m_closing)
        DropPageChanges();
    // The page's hooks close what they opened as they go with the dialog.
    delete m_hooks;
}

void TAppManagerDlg::InstallRecordDialog(TFAppDM* AppDM)
{
    if (!AppDM)
        return;
    // Gives the data module a way to open record dialogs through a plain function. The dialog
    // lives on the stack, so it is destroyed as soon as its modal run ends.
    AppDM->RecordDialogFactory = [](DataSet* DataSet, int Page) {
        TAppManagerDlg dlg(Page, DataSet, QApplication::activeWindow());
        vorta::ui::exec(dlg);
    };
}

vorta::db::DataSet* TAppManagerDlg::EditedDataSet() const
{
    return m_dataSet;
}

// The index in the result is the page number; a number without a description gives an empty
// caption.
QStringList TAppManagerDlg::PageCaptions()
{
    QStringList captions;
    for (int i = 0; i < RecordPageCount(); ++i) {
        const TDlgPage* page = RecordPage(i);
        captions.append(page ? QString::fromUtf16(page->Caption) : QString());
    }
    return captions;
}

// The page must have a description; the constructor calls this only after RecordPage returned one.
void TAppManagerDlg::BuildPage(int Page)
{
    const TDlgPage& page = *RecordPage(Page);
    QWidget* pageWidget = PageControl->widget(Page);
    auto* outer = new QVBoxLayout(pageWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    // The fields sit in a scroll area because FitToScreen may make the dialog shorter than the
    // page.
    m_pageScroll = new QScrollArea(pageWidget);
    m_pageScroll->setObjectName(u"PageScroll"_s);
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    QWidget* tab = new QWidget;
    tab->setObjectName(pageWidget->objectName() + u"Fields"_s);
    m_pageScroll->setWidget(tab);
    outer->addWidget(m_pageScroll);
    auto* pageLayout = new QVBoxLayout(tab);
    QTabWidget* inner = nullptr;
    QHash<QString, QWidget*> innerTabs;
    for (const TDlgGroup& group : page.Groups) {
        QWidget* host = tab;
        QBoxLayout* hostLayout = pageLayout;
        const QString tabName = QString::fromUtf16(group.Tab);
        // The inner tab widget is made at the first group that names a tab. Groups with the same
        // tab name share one tab, even when other groups stand between them; groups without a name
        // go directly on the page.
        if (!tabName.isEmpty()) {
            if (!inner) {
                inner = new QTabWidget(tab);
                inner->setObjectName(u"InnerPages"_s);
                pageLayout->addWidget(inner);
            }
            if (!innerTabs.contains(tabName)) {
                auto* t = new QWidget(inner);
                new QVBoxLayout(t);
                inner->addTab(t, tabName);
                innerTabs.insert(tabName, t);
            }
            host = innerTabs.value(tabName);
            hostLayout = static_cast<QBoxLayout*>(host->layout());
        }
        QWidget* box = host;
        const QString caption = QString::fromUtf16(group.Caption);
        auto* boxWidget = caption.isEmpty() ? new QWidget(host) : new QGroupBox(caption, host);
        box = boxWidget;
        auto* form = new QFormLayout(box);
        for (const TDlgField& f : group.Fields) {
            QWidget* editor = BuildEditor(f, box);
            // A check box, button or note shows its own caption, so it takes the whole row without
            // a separate label.
            if (f.Kind == Check || f.Kind == Button || f.Kind == Note ||
                QString::fromUtf16(f.Label).isEmpty()) {
                form->addRow(editor);
                for (Binding& b : m_bindings) {
                    if (b.Widget == editor && f.Kind != Check && f.Kind != Note &&
                        f.Kind != Button &&
                        QString::fromUtf16(f.Field).compare(u"FORMULATEXT"_s,
                                                            Qt::CaseInsensitive) != 0) {
                        b.Label = nullptr;
                    }
                }
            } else {
                auto* label = new QLabel(QString::fromUtf16(f.Label), box);
                // For a lookup the focus proxy is its drop-down; the label's mnemonic must lead
                // there and not to the bare holder.
                label->setBuddy(editor->focusProxy() ? editor->focusProxy() : editor);
                form->addRow(label, editor);
                // BuildEditor has just appended the binding for this editor, so the last one is
                // the one to label. CheckRequired and FieldCaption depend on this link.
                if (!m_bindings.isEmpty() && m_bindings.last().Widget == editor)
                    m_bindings.last().Label = label;
            }
        }
        hostLayout->addWidget(box);
    }
    // The second argument is null when no group named a tab, and the hooks must be ready for that.
    if (m_hooks)
        m_hooks->Build(tab, inner);
    if (page.HasNote) {
        auto* note = new QGroupBox(u"Примечание"_s, tab);
        auto* l = new QVBoxLayout(note);
        // The note's binding gets no label, so CheckRequired passes it over.
        QWidget* memo = BuildEditor({Memo, u"DISCRIPTION", u""}, note);
        memo->setMaximumHeight(90);
        l->addWidget(memo);
        pageLayout->addWidget(note);
    }
    // Runs after the hooks, so that tabs they added are packed to the top too. Each tab found here
    // must have a box layout, because the cast is not checked.
    for (QTabWidget* t : tab->findChildren<QTabWidget*>()) {
        for (int i = 0; i < t->count(); ++i)
            static_cast<QBoxLayout*>(t->widget(i)->layout())->addStretch();
    }
    pageLayout->addStretch();
}

// Makes the editor for one field and records it in m_bindings, through which loading and saving
// find it. Notes and buttons return early: they hold no field value and are left out of the
// bindings.
QWidget* TAppManagerDlg::BuildEditor(const TDlgField& Def, QWidget* Parent)
{
    const QString field = QString::fromUtf16(Def.Field);
    QWidget* w = nullptr;
    switch (Def.Kind) {
    case Edit:
    case ReadOnly: {
        auto* e = new QLineEdit(Parent);
        if (Def.Kind == ReadOnly)
            MarkReadOnly(e);
        w = e;
        break;
    }
    case Memo:
        w = new QPlainTextEdit(Parent);
        break;
    case Lookup: {
        // The drop-down of the lookup list and the extended-search button beside it.
        auto* holder = new QWidget(Parent);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        auto* combo = new QComboBox(holder);
        combo->setObjectName(u"Lookup"_s + field);
        combo->setMinimumWidth(220);
        auto* search = new QToolButton(holder);
        search->setObjectName(u"Search"_s + field);
        search->setText(u"…"_s);
        search->setToolTip(QString::fromUtf16(Def.SearchTitle));
        h->addWidget(combo, 1);
        h->addWidget(search);
        // Setting the focus on the holder moves it to the drop-down, so callers need not know that
        // the lookup is a compound widget.
        holder->setFocusProxy(combo);
        // SearchClick and FillLookup read these properties back instead of going to the page
        // description again.
        holder->setProperty("searchTitle", QString::fromUtf16(Def.SearchTitle));
        holder->setProperty("searchSql", QString::fromUtf16(Def.SearchSql));
        holder->setProperty("emptyText", Def.EmptyText);
        connect(search, &QToolButton::clicked, this, [this, field] { SearchClick(field); });
        // The key is upper case because LoadEditors asks for it in upper case and QHash compares
        // strings exactly.
        m_lookupOf.insert(field.toUpper(), QString::fromUtf16(Def.Lookup));
        w = holder;
        break;
    }
    case Units:
    case Currency: {
        auto* combo = new QComboBox(Parent);
        // A unit may be typed freely; a currency can only be chosen from the list.
        combo->setEditable(Def.Kind == Units);
        TSystemDM::SetComboItems(combo, Def.Kind == Units ? 0 : 1);
        w = combo;
        break;
    }
    case Choice: {
        auto* combo = new QComboBox(Parent);
        // The stored value is the item's position: choosing the third item writes 2. Reordering
        // the items of a page would change the meaning of saved records.
        int value = 0;
        for (const char16_t* item : Def.Items)
            combo->addItem(QString::fromUtf16(item), value++);
        w = combo;
        break;
    }
    case Check:
        w = new QCheckBox(QString::fromUtf16(Def.Label), Parent);
        break;
    case Color: {
        auto* b = new QPushButton(Parent);
        b->setMinimumWidth(120);
        PaintColorButton(b, Qt::white);
        connect(b, &QPushButton::clicked, this, [this, b] {
            const QColor c = vorta::ui::chooseColor(ColorOf(b->property("colorValue")), this);
            // An invalid colour changes nothing; a valid one stays on the button until
            // StoreEditors writes it to the field.
            if (c.isValid())
                PaintColorButton(b, c);
        });
        w = b;
        break;
    }
    case Date: {
        auto* d = new TDialogDateEdit(Parent);
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd.MM.yyyy"_s);
        w = d;
        break;
    }
    case Note: {
        auto* l = new QLabel(QString::fromUtf16(Def.Label), Parent);
        l->setWordWrap(true);
        return l;
    }
    case Button: {
        // What the button does is the page's own (its hooks find it by name): the report form
        // comes with the report storage, the formula check with the catalogue's pages.
        auto* b = new QPushButton(QString::fromUtf16(Def.Label), Parent);
        // The caption decides the name: only the exact text "Форма отчета" gives ReportFormBtn.
        b->setObjectName(Def.Label == std::u16string_view(u"Форма отчета") ? u"ReportFormBtn"_s
                                                                           : u"FormulaCheckBtn"_s);
        return b;
    }
    }
    // For IDREPORTL1 the lookup's holder becomes EditIDREPORTL1, while its parts keep the names
    // LookupIDREPORTL1 and SearchIDREPORTL1.
    w->setObjectName(w->objectName().isEmpty() ? u"Edit"_s + field : w->objectName());
    m_bindings.append({field, int(Def.Kind), w, nullptr});
    return w;
}

// Finds the first binding of the field. For a lookup this is the holder, not the drop-down; an
// unbound name gives null.
QWidget* TAppManagerDlg::Editor(const QString& FieldName) const
{
    for (const Binding& b : m_bindings) {
        if (b.Field.compare(FieldName, Qt::CaseInsensitive) == 0)
            return b.Widget;
    }
    return nullptr;
}

// Null means either that the field has no editor here or that its editor has no separate label.
QLabel* TAppManagerDlg::EditorLabel(const QString& FieldName) const
{
    for (const Binding& b : m_bindings) {
        if (b.Field.compare(FieldName, Qt::CaseInsensitive) == 0)
            return b.Label;
    }
    return nullptr;
}

void TAppManagerDlg::ApplyCurrencyAndCharSet()
{
    QString currency = u"USD"_s;
    // The currency name is asked for only when the database is open; otherwise the labels keep
    // USD.
    if (SystemDM && FAppDM && FAppDM->FIBAppDB && FAppDM->FIBAppDB->isOpen())
        currency = SystemDM->GetCurrencyName();
    QWidget* page = PageControl->widget(m_page);
    if (!page)
        return;
    // With the currency EUR, a label "Цена, USD" becomes "Цена, EUR". Only labels are searched;
    // the captions of check boxes and group boxes stay as they are.
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->text().contains(u"USD"_s))
            label->setText(TSystemDM::ReplaceStr(label->text(), u"USD"_s, currency));
    }
    // Second-language edits carry the configured character set; Qt's fonts cover every script,
    // so the value is kept on the editor for whoever needs the code page.
    const int charSet = SystemDM ? SystemDM->GetFontCharSet() : 1;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (IsSecondLanguage(b.Field) && b.Widget)
            b.Widget->setProperty("charSet", charSet);
    }
}

void TAppManagerDlg::FillLookup(const Binding& B, const QString& LookupName)
{
    auto* combo = B.Widget->findChild<QComboBox*>();
    if (!combo)
        return;
    combo->clear();
    if (B.Widget->property("emptyText").toBool())
        combo->setPlaceholderText(kEmptyLookup);
    AbstractDataSet* list = FAppDM ? FAppDM->FindDataSet(LookupName) : nullptr;
    // A list that is not open leaves the drop-down empty; the search button can still add a key.
    if (!list || !list->isOpen())
        return;
    const int key = list->fieldIndex(u"IDKEY"_s);
    const int text = list->fieldIndex(u"TEXT"_s);
    if (key < 0 || text < 0)
        return;
    // Each row carries its IDKEY as item data, which SetEditorValue searches for. QComboBox may
    // select the first row by itself, so LoadEditors sets the value after this call.
    for (int r = 0; r < list->recordCount(); ++r)
        combo->addItem(list->displayText(r, text), list->value(r, key));
}

void TAppManagerDlg::SetEditorValue(const Binding& B, const QVariant& Value)
{
    vorta::db::Field* f = m_dataSet ? m_dataSet->findField(B.Field) : nullptr;
    switch (B.Kind) {
    case Edit:
    case ReadOnly:
        // The text comes from the field's own formatting, not from Value; StoreEditors compares
        // against the same text to detect a change.
        static_cast<QLineEdit*>(B.Widget.data())->setText(f ? f->displayText(true) : QString());
        break;
    case Memo:
        static_cast<QPlainTextEdit*>(B.Widget.data())->setPlainText(Value.toString());
        break;
    case Lookup: {
        auto* combo = B.Widget->findChild<QComboBox*>();
        // Index -1 selects nothing, which EditorValue later turns back into null.
        const int i = Value.isNull() ? -1 : combo->findData(Value.toLongLong());
        combo->setCurrentIndex(i);
        break;
    }
    case Units:
    case Currency: {
        auto* combo = static_cast<QComboBox*>(B.Widget.data());
        const QString text = Value.toString();
        int i = combo->findText(text);
        // A stored unit or currency that the list lacks is added, so that opening the record does
        // not lose it.
        if (i < 0 && !text.isEmpty()) {
            combo->addItem(text);
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
        break;
    }
    case Choice: {
        auto* combo = static_cast<QComboBox*>(B.Widget.data());
        combo->setCurrentIndex(Value.isNull() ? -1 : combo->findData(Value.toInt()));
        break;
    }
    case Check:
        // Only 1 counts as checked; null and other numbers show an empty box.
        static_cast<QCheckBox*>(B.Widget.data())->setChecked(Value.toInt() == 1);
        break;
    case Color:
        PaintColorButton(static_cast<QPushButton*>(B.Widget.data()), ColorOf(Value));
        break;
    case Date: {
        auto* d = static_cast<QDateEdit*>(B.Widget.data());
        const QDate date = Value.toDate();
        // A date edit cannot be empty, so a field without a valid date shows today.
        d->setDate(date.isValid() ? date : QDate::currentDate());
        break;
    }
    default:
        break;
    }
}

QVariant TAppManagerDlg::EditorValue(const Binding& B) const
{
    switch (B.Kind) {
    case Edit:
    case ReadOnly: {
        const QString text = static_cast<QLineEdit*>(B.Widget.data())->text();
        return text;
    }
    case Memo:
        return static_cast<QPlainTextEdit*>(B.Widget.data())->toPlainText();
    case Lookup: {
        auto* combo = B.Widget->findChild<QComboBox*>();
        // No selection means null rather than a key of 0.
        return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    }
    case Units:
        // The text shown counts, whether or not it is in the list.
        return static_cast<QComboBox*>(B.Widget.data())->currentText();
    case Currency: {
        auto* combo = static_cast<QComboBox*>(B.Widget.data());
        return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentText());
    }
    case Choice: {
        auto* combo = static_cast<QComboBox*>(B.Widget.data());
        return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    }
    case Check:
        return static_cast<QCheckBox*>(B.Widget.data())->isChecked() ? 1 : 0;
    case Color:
        return B.Widget->property("colorValue");
    case Date:
        return static_cast<QDateEdit*>(B.Widget.data())->date();
    default:
        return {};
    }
}

void TAppManagerDlg::LoadEditors()
{
    for (const Binding& b : std::as_const(m_bindings)) {
        if (!b.Widget)
            continue;
        vorta::db::Field* f = m_dataSet ? m_dataSet->findField(b.Field) : nullptr;
        // The drop-down has to be filled before SetEditorValue below can find the key in it.
        if (b.Kind == Lookup)
            FillLookup(b, m_lookupOf.value(b.Field.toUpper()));
        // A field the data set does not have leaves its editor disabled.
        b.Widget->setEnabled(f != nullptr);
        if (f && (f->isReadOnly() || f->isCalculated()) && b.Kind == Edit)
            MarkReadOnly(static_cast<QLineEdit*>(b.Widget.data()));
        if (f && f->isNumeric() && b.Kind == Edit)
            AcceptNumbersOnly(static_cast<QLineEdit*>(b.Widget.data()), *f);
        SetEditorValue(b, f ? f->value() : QVariant());
    }
}

// Returns false at the first refused value, after telling the user and focusing its editor. Fields
// stored earlier in the loop keep their new values in the data set. A data set that is absent or
// not in edit has nothing to store and counts as success.
bool TAppManagerDlg::StoreEditors()
{
    if (!m_dataSet || !m_dataSet->isEditing())
        return true;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (!b.Widget || b.Kind == ReadOnly)
            continue;
        vorta::db::Field* f = m_dataSet->findField(b.Field);
        if (!f || f->isReadOnly() || f->isCalculated())
            continue;
        if (b.Kind == Edit && static_cast<QLineEdit*>(b.Widget.data())->isReadOnly())
            continue;
        const QVariant value = EditorValue(b);
        // Unchanged text keeps the stored value exactly (no round trip through formatting).
        if ((b.Kind == Edit) && value.toString() == f->displayText(true))
            continue;
        // A value the field cannot hold (letters in a number) is refused in the user's words,
        // before the data set is touched.
        bool convertible = false;
        // A trial conversion: the converted value is dropped and only the flag is used.
        f->convert(value, &convertible);
        if (!convertible) {
            vorta::ui::error(u"Ошибка! Значение \"%1\" не подходит для поля \"%2\"!"_s.arg(
                                 value.toString(), FieldCaption(b)),
                             this);
            b.Widget->setFocus();
            return false;
        }
        try {
            f->setValue(value);
        } catch (const vorta::db::Error& e) {
            vorta::ui::error(ServerErrorMessage(e), this);
            b.Widget->setFocus();
            return false;
        }
    }
    return true;
}

// Without a label the field name stands in; a label such as "&Название:" is reported as
// "Название".
QString TAppManagerDlg::FieldCaption(const Binding& B) const
{
    if (!B.Label)
        return B.Field;
    QString label = B.Label->text();
    label.remove(u'&');
    if (label.endsWith(u':'))
        label.chop(1);
    return label.trimmed();
}

// Reads the values from the data set and not from the editors, so StoreEditors must have succeeded
// first. Editors without a label are not checked.
bool TAppManagerDlg::CheckRequired()
{
    if (!m_dataSet || !m_dataSet->isEditing())
        return true;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (!b.Widget || !b.Label || b.Kind == ReadOnly)
            continue;
        const vorta::db::Field* f = m_dataSet->findField(b.Field);
        // A record's name (its TEXT) is what lists and trees show it by: a nameless record
        // would be a blank node. Other columns count where the data set marks them required.
        const bool required =
            f && (f->isRequired() || b.Field.compare(u"TEXT"_s, Qt::CaseInsensitive) == 0);
        // Text made only of spaces counts as empty too.
        if (!required || !f->value().toString().trimmed().isEmpty())
            continue;
        vorta::ui::error(u"Не заполнено поле \"%1\"!"_s.arg(FieldCaption(b)), this);
        b.Widget->setFocus();
        return false;
    }
    return true;
}

void TAppManagerDlg::SearchClick(const QString& FieldName)
{
    QWidget* holder = Editor(FieldName);
    if (!holder || !FAppDM || !m_dataSet)
        return;
    QVariant key;
    // A search that returns false, or a null key, leaves the editor and the field as they were.
    if (!FAppDM->CallSearchDlg(holder->property("searchTitle").toString(),
                               holder->property("searchSql").toString(), key, u"IDKey"_s,
                               {{u"TEXT"_s, u"Название"_s}}))
        return;
    if (key.isNull())
        return;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (b.Field.compare(FieldName, Qt::CaseInsensitive) != 0)
            continue;
        auto* combo = b.Widget->findChild<QComboBox*>();
        // A key missing from the drop-down (a list not opened for this page) is still shown.
        if (combo->findData(key.toLongLong()) < 0)
            combo->addItem(key.toString(), key.toLongLong());
        // The chosen key is shown at once and, when the record is being edited, also set in the
        // field without waiting for the save.
        SetEditorValue(b, key.toLongLong());
        if (vorta::db::Field* f = m_dataSet->findField(FieldName)) {
            try {
                if (m_dataSet->isEditing())
                    f->setValue(key);
            } catch (const vorta::db::Error& e) {
                vorta::ui::error(ServerErrorMessage(e), this);
            }
        }
    }
}

void TAppManagerDlg::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The focus moves from the page tab to the page's first field.
    QTimer::singleShot(0, this, [this] {
        // This step matters for a page with no enabled bound editor; otherwise the loop below
        // moves the focus again.
        if (QWidget* page = PageControl->currentWidget())
            page->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        for (const Binding& b : std::as_const(m_bindings)) {
            if (b.Widget && b.Widget->isEnabled() && b.Kind != Note) {
                b.Widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    });
}

// --- saving and cancelling

void TAppManagerDlg::SaveClick()
{
    if (!m_dataSet || !FAppDM)
        return;
    // The order is fixed: CheckRequired reads what StoreEditors has just written, and the hooks
    // are called only when both succeed.
    if (!StoreEditors() || !CheckRequired())
        return;
    if (m_hooks)
        m_hooks->BeforeSave();
    // When the data set is not in edit the record needs no saving, but the hooks still apply their
    // changes.
    if (m_dataSet->isEditing() && FAppDM->SaveDataSet(m_dataSet, 0) != 0) {
        // The record stays in its edit state; the user may correct it or cancel.
        if (m_hooks)
            m_hooks->SaveFailed();
        return;
    }
    // The record is saved; when the page's own changes cannot be written the dialog stays open
    // with the user's values, the record back in edit so that a second save writes both.
    if (m_hooks && !m_hooks->Apply()) {
        try {
            if (!m_dataSet->isEditing())
                m_dataSet->edit();
        } catch (const vorta::db::Error& e) {
            vorta::ui::error(ServerErrorMessage(e), this);
        }
        return;
    }
    // Set before closing, so that the destructor does not drop changes already written. The
    // qualified call goes past the override of done.
    m_closing = true;
    QDialog::done(QDialog::Accepted);
}

void TAppManagerDlg::CancelClick()
{
    // SaveDataSet gets 1 here where SaveClick passes 0; the record is dealt with before the page's
    // own changes are dropped.
    if (m_dataSet && FAppDM && m_dataSet->isEditing())
        FAppDM->SaveDataSet(m_dataSet, 1);
    DropPageChanges();
    m_closing = true;
    QDialog::done(QDialog::Rejected);
}

void TAppManagerDlg::done(int Result)
{
    // Esc, the window's close button and a dialog closed by the program cancel as "&Отмена"
    // does; the two buttons end the dialog themselves.
    if (Result == QDialog::Rejected && !m_closing) {
        // CancelClick ends in QDialog::done and not in this override, so there is no recursion.
        CancelClick();
        return;
    }
    QDialog::done(Result);
}

// The hooks drop their changes first, while a transaction they may have used is still active; only
// then is it rolled back.
void TAppManagerDlg::DropPageChanges()
{
    if (m_hooks)
        m_hooks->Drop();
    if (DialogTrans && DialogTrans->isActive())
        DialogTrans->rollback();
}

TRecordPageHooks* TAppManagerDlg::PageHooks() const
{
    return m_hooks;
}

// Made on first demand and owned by the dialog; later calls return the same one, and without a
// database the result is null. With nowait a locked record fails at once instead of hanging the
// dialog, and rec_version reads the last committed version of a row that another user is changing.
vorta::db::Transaction* TAppManagerDlg::EnsureDialogTrans()
{
    if (!DialogTrans && FAppDM && FAppDM->FIBAppDB) {
        DialogTrans = new vorta::db::Transaction(
            *FAppDM->FIBAppDB, {u"write"_s, u"nowait"_s, u"rec_version"_s, u"read_committed"_s},
            this);
        DialogTrans->setObjectName(u"DialogTrans"_s);
    }
    return DialogTrans;
}
