/*
 * Builds one document-list window around a TInvoiceListFrame panel and derives what differs
 * between kinds from the Kind number: settings sections, help topic and panel setup. The
 * constructor's order matters: the panel comes first, then the toolbar and menus that borrow its
 * actions, then the settings handlers, then the default period, and only then are the data sets
 * opened. The panel holds the period and the list, so the picker, the navigator and the stored
 * settings all act through it. The destructor saves the settings before it closes the panel's data
 * sets.
 */
#include "client/warehouse/UFormInvoice.h"

#include "client/shell/USystemDM.h"
#include "client/warehouse/UInvoiceListFrame.h"
#include "platform/db/AbstractDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/settings/PropStorage.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PeriodPicker.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;

namespace {

// A stored date, or the fallback when it is missing, empty or not a date.
QDate StoredDate(const QString& Text, const QDate& Fallback)
{
    // fromString gives an invalid date for text in another format and for a day that does not
    // exist, such as 31 February, so both end in the fallback.
    const QDate d = QDate::fromString(Text.trimmed(), u"dd.MM.yyyy"_s);
    return d.isValid() ? d : Fallback;
}

} // namespace

QString TFormInvoice::ModuleSection(int Kind)
{
    // Kinds count from 1, so kind 4 reads index 3; a kind outside 1 to 4 gives an empty string.
    // The texts are section names in the stored settings, so changing one would leave settings
    // saved under the old name unread.
    static const QStringList sections{u"Прийом товара"_s, u"Списание товара"_s,
                                      u"Перемещение товара"_s, u"Продажа товара"_s};
    return sections.value(Kind - 1);
}

QString TFormInvoice::PanelSection(int Kind)
{
    // Kind 2 gives "Списание товара вложение", which keeps the panel's settings apart from the
    // module's in the ini file they share.
    return ModuleSection(Kind) + u" вложение"_s;
}

int TFormInvoice::HelpTopic(int Kind)
{
    // Same indexing as the sections: kind 3 gives 620, and an unknown kind gives 0.
    static const QList<int> topics{840, 1210, 620, 850};
    return topics.value(Kind - 1);
}

TFormInvoice::TFormInvoice(QWidget* Owner, const TModuleContext& ModuleContext, int Kind)
    : TSlaveForm(Owner, ModuleContext)
{
    SetHelpContext(HelpTopic(Kind));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel must exist before CreateActions, CreateSettings and SetPeriod run, because all
    // three use it without a check.
    InvoiceListFrame1 = new TInvoiceListFrame(this, PanelSection(Kind), Context());
    InvoiceListFrame1->setObjectName(u"InvoiceListFrame1"_s);
    layout->addWidget(InvoiceListFrame1);
    // Set before CreateSettings, which reads the kind back from the panel to choose the section.
    InvoiceListFrame1->SetInvoiceKind(Kind);
    CreateActions();
    CreateSettings();
    // The default period until the settings say otherwise.
    const QDate today = QDate::currentDate();
    // Index 0 asks for the start of the default period and 1 for its end. SetPeriod writes to
    // PeriodEdit, so CreateActions has to come earlier.
    SetPeriod(TSystemDM::SetPeriodView(0, today), TSystemDM::SetPeriodView(1, today));
    // A missing System and any result other than 0 from OpenDataSet both count as a failed start.
    if (!Context().System ||
        Context().System->OpenDataSet(InvoiceListFrame1->OwnerDataSets(), true) != 0)
        InitFailed();
    InvoiceListFrame1->ShowTree();
    InvoiceListFrame1->AutoViewExecute();
    // Hands the button's state to the panel, so the two agree even if no stored setting has called
    // SetGridEditing.
    SetGridEditing(ToolButtonGrid->isChecked());
}

TFormInvoice::~TFormInvoice()
{
    // Saved while the panel and the actions still exist, since the getters registered in
    // CreateSettings read both; Qt deletes these children later, in the base destructor.
    SaveSlaveSettings();
    if (Context().System)
        Context().System->CloseDataSet(InvoiceListFrame1->AllDataSets());
}

void TFormInvoice::CreateActions()
{
    TInvoiceListFrame* f = InvoiceListFrame1;
    auto make = [this](const QString& name, const QString& caption, const QString& hint,
                       int image) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        // Such a shortcut works only while the focus is inside a widget that holds the action,
        // which is why the action is also added to the form itself and not just to a menu or
        // toolbar.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    // The object name is the one used by the stored property SetPeriod.ShortCut in CreateSettings,
    // so the two must change together.
    SetPeriodAction = make(u"SetPeriod"_s, u"Период просмотра"_s,
                           u"Установить период просмотра документов"_s, 47);
    // PeriodEdit is still null here; the lambda reads the member only when triggered, after the
    // picker has been made below.
    connect(SetPeriodAction, &QAction::triggered, this, [this] { PeriodEdit->choosePeriod(); });
    ToolButtonGrid = make(u"ToolButtonGrid"_s, u"Режим редактирования (Сетка/Форма)"_s,
                          u"Режим редактирования (Сетка/Форма)"_s, 0);
    ToolButtonGrid->setCheckable(true);
    connect(ToolButtonGrid, &QAction::triggered, this, &TFormInvoice::SetGridEditing);

    // The "new" drop-down: the actions the kind hides are not shown in it.
    auto* newMenu = new QMenu(this);
    newMenu->setObjectName(u"NewMenu"_s);
    newMenu->addActions({f->NewSupplier, f->NewCustomerL1, f->NewCustomer, f->NewDepot});
    NewButton = new QToolButton(this);
    NewButton->setObjectName(u"NewButton"_s);
    NewButton->setText(u"Создать"_s);
    NewButton->setToolTip(u"Создать элемент дерева"_s);
    NewButton->setIcon(vorta::widgets::ImageList::icon(5));
    NewButton->setPopupMode(QToolButton::InstantPopup);
    NewButton->setMenu(newMenu);
    SlaveToolBar->addWidget(NewButton)->setObjectName(u"NewButtonAction"_s);
    SlaveToolBar->addActions({f->EditTree, f->DeleteTree});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addActions({f->NewInvoice, f->EditInvoice, f->DeleteInvoice, f->Save, f->Cancel});
    SlaveToolBar->addSeparator();
    SlaveToolBar->addAction(f->OpenInvoice);
    // The shared "Печать": the reports bound to this window.
    if (Context().System)
        SlaveToolBar->addAction(Context().System->Print);
    SlaveToolBar->addActions({ToolButtonGrid, f->AutoView});
    SlaveToolBar->addSeparator();
    // Adds its buttons to the end of SlaveToolBar, so the place of this call decides where the
    // navigator stands.
    CreateNavigator();
    SlaveToolBar->addSeparator();
    PeriodEdit = new vorta::widgets::PeriodPicker(this);
    PeriodEdit->setObjectName(u"PeriodEdit"_s);
    PeriodEdit->setToolTip(u"Период просмотра списка документов"_s);
    PeriodEdit->setMaximumWidth(230);
    // Connected before the constructor sets the default period, so that change already reaches the
    // panel.
    connect(PeriodEdit, &vorta::widgets::PeriodPicker::periodChanged, this,
            &TFormInvoice::PeriodEditChange);
    SlaveToolBar->addWidget(PeriodEdit)->setObjectName(u"PeriodEditAction"_s);

    // The menu shares its QAction objects with the toolbar and the drop-down, so enabling or
    // hiding one takes effect in each of them.
    EditMenu->addActions({f->NewSupplier, f->NewCustomerL1, f->NewCustomer, f->NewDepot,
                          f->EditTree, f->DeleteTree});
    EditMenu->addSeparator();
    EditMenu->addActions(
        {f->NewInvoice, f->EditInvoice, f->DeleteInvoice, f->OpenInvoice, f->Save, f->Cancel});
    EditMenu->addSeparator();
    EditMenu->addActions({SetPeriodAction, ToolButtonGrid, f->AutoView});
}

void TFormInvoice::CreateNavigator()
{
    auto make = [this](const QString& name, const QString& caption, int image,
                       void (*step)(AbstractDataSet&)) {
        auto* a = new QAction(vorta::widgets::ImageList::icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(caption);
        // Step is a plain function pointer, so the lambdas passed below must capture nothing.
        connect(a, &QAction::triggered, this, [this, step] { Navigate(step); });
        SlaveToolBar->addAction(a);
        return a;
    };
    NavFirst = make(u"NavFirst"_s, u"Первая запись"_s, vorta::widgets::ImageList::NavFirst,
                    [](AbstractDataSet& d) { d.first(); });
    NavPrior = make(u"NavPrior"_s, u"Предыдущая запись"_s, vorta::widgets::ImageList::NavPrior,
                    [](AbstractDataSet& d) { d.prior(); });
    NavNext = make(u"NavNext"_s, u"Следующая запись"_s, vorta::widgets::ImageList::NavNext,
                   [](AbstractDataSet& d) { d.next(); });
    NavLast = make(u"NavLast"_s, u"Последняя запись"_s, vorta::widgets::ImageList::NavLast,
                   [](AbstractDataSet& d) { d.last(); });
    // The null step is the mark by which Navigate tells a refresh from a cursor move.
    NavRefresh = make(u"NavRefresh"_s, u"Обновить список документов"_s,
                      vorta::widgets::ImageList::Refresh, nullptr);
}

void TFormInvoice::Navigate(void (*Step)(AbstractDataSet&))
{
    // Handled before the check for an open list, so a refresh request is passed to the panel in
    // any case.
    if (!Step) {
        InvoiceListFrame1->RefreshList();
        return;
    }
    vorta::db::DataSet* list = InvoiceListFrame1->CurrentList();
    if (!list || !list->isOpen())
        return;
    try {
        Step(*list);
    } catch (const std::exception&) {
        // A row that cannot be posted keeps the cursor where it is; its message was shown.
    }
}

void TFormInvoice::CreateSettings()
{
    SlavePropStorage->setSection(ModuleSection(InvoiceListFrame1->InvoiceKind()));
    SlavePropStorage->setStoredProps({u"SetPeriod.ShortCut"_s});
    // Any stored text other than "1" turns grid editing off.
    SlavePropStorage->addCustomProp(
        u"ToolButtonGrid.Down"_s, [this] { return ToolButtonGrid->isChecked() ? u"1"_s : u"0"_s; },
        [this](const QString& t) { SetGridEditing(t.trimmed() == u"1"_s); });
    // Each end of the period falls back to its own default alone.
    SlavePropStorage->addCustomProp(
        u"KSDateStart"_s, [this] { return DateStart().toString(u"dd.MM.yyyy"_s); },
        [this](const QString& t) {
            // Only the start is replaced; the end passed along is the one the panel holds at that
            // moment. The KSDateEnd setter does the reverse, so the two can be restored in either
            // order.
            SetPeriod(StoredDate(t, TSystemDM::SetPeriodView(0, QDate::currentDate())), DateEnd());
        });
    SlavePropStorage->addCustomProp(
        u"KSDateEnd"_s, [this] { return DateEnd().toString(u"dd.MM.yyyy"_s); },
        [this](const QString& t) {
            SetPeriod(DateStart(),
                      StoredDate(t, TSystemDM::SetPeriodView(1, QDate::currentDate())));
        });
    // The panel's section travels with the module's: read and written with it.
    vorta::settings::PropStorage* panel = InvoiceListFrame1->FramePropStorage;
    connect(SlavePropStorage, &vorta::settings::PropStorage::restored, this, [this, panel] {
        panel->setIniFile(SlavePropStorage->iniFile());
        panel->setWriteFile(false);
        panel->restore();
    });
    // The file is passed on again here, so saving does not depend on a restore having run before.
    connect(SlavePropStorage, &vorta::settings::PropStorage::saving, this, [this, panel] {
        panel->setIniFile(SlavePropStorage->iniFile());
        panel->setWriteFile(false);
        panel->save();
    });
}

void TFormInvoice::SetPeriod(const QDate& Start, const QDate& End)
{
    // The picker reports a change itself; an unchanged picker may still differ from the panel.
    PeriodEdit->setPeriod(Start, End);
    // If the signal has already copied the dates, both comparisons are equal and the panel is not
    // updated a second time.
    if (PeriodEdit->start() != DateStart() || PeriodEdit->end() != DateEnd())
        PeriodEditChange();
}

void TFormInvoice::PeriodEditChange()
{
    // The dates are read back from the picker rather than from SetPeriod's arguments, so the panel
    // follows what the picker actually shows.
    InvoiceListFrame1->SetDateStart(PeriodEdit->start());
    InvoiceListFrame1->SetDateEnd(PeriodEdit->end());
}

QDate TFormInvoice::DateStart() const
{
    return InvoiceListFrame1->DateStart();
}

QDate TFormInvoice::DateEnd() const
{
    return InvoiceListFrame1->DateEnd();
}

void TFormInvoice::SetGridEditing(bool On)
{
    // setChecked emits toggled but not triggered, so this does not call the method again through
    // the connection made in CreateActions.
    if (ToolButtonGrid->isChecked() != On)
        ToolButtonGrid->setChecked(On);
    InvoiceListFrame1->SetGridEditing(On);
}

void TFormInvoice::UpdateActions()
{
    InvoiceListFrame1->UpdateActions();
    const vorta::db::DataSet* list = InvoiceListFrame1->CurrentList();
    const bool open = list && list->isOpen();
    // Rows count from 0. In a list of 10, row 0 disables first and prior, and row 9 disables last
    // and next, since 9 + 1 is not below 10.
    NavFirst->setEnabled(open && !list->isEmpty() && list->currentRow() > 0);
    NavPrior->setEnabled(NavFirst->isEnabled());
    NavLast->setEnabled(open && list->currentRow() + 1 < list->recordCount());
    NavNext->setEnabled(NavLast->isEnabled());
    // An open list can be refreshed even when it is empty.
    NavRefresh->setEnabled(open);
}

void TFormInvoice::ActivateHook()
{
    InvoiceListFrame1->RefreshList();
}
