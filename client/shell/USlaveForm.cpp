/*
 * Carries a window through its life inside the main window: embedding, lending its commands, and
 * keeping its settings. Activate moves the tool-bar actions to the main tool bar and records them
 * in LentControls, which Deactivate uses to bring them back. Settings pass through
 * SlavePropStorage, while grids and trees store their own layouts in the same section. The m_saved
 * flag limits saving to one pass, whether it is asked for early or left to the destructor.
 */
#include "client/shell/USlaveForm.h"

#include "client/shell/UActionDispatcher.h"
#include "client/shell/USystemDM.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/PropStorage.h"
#include "platform/tree/DBTreeView.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

TSlaveForm::TSlaveForm(QWidget* Owner, const TModuleContext& Context)
    : QWidget(Owner ? Owner : Context.WorkArea), m_context(Context)
{
    LentControls.reserve(10);
    // An embedded window: no frame of its own, filling the main window's work area.
    setWindowFlags(Qt::Widget);
    // A window given some other owner is left out of the work area's grid.
    if (m_context.WorkArea && parentWidget() == m_context.WorkArea)
        EmbedIn(m_context.WorkArea);

    SlaveToolBar = new QToolBar(this);
    SlaveToolBar->setObjectName(u"SlaveToolBar"_s);
    SlaveToolBar->hide();
    EditMenu = new QMenu(this);
    EditMenu->setObjectName(u"EditMenu"_s);

    // The window's commands follow the shell's one dispatcher while the window is visible.
    TActionDispatcher::Instance()->AddRule(this, [this] {
        if (isVisible())
            UpdateActions();
    });

    SlavePropStorage = new vorta::settings::PropStorage(this, this);
    SlavePropStorage->setObjectName(u"SlavePropStorage"_s);
    if (m_context.System)
        SlavePropStorage->setIniFile(m_context.System->AppIniFile);
}

void TSlaveForm::InitFailed()
{
    // The base destructor still runs when a derived constructor throws; the flag makes its
    // SaveSlaveSettings return at once.
    m_saved = true;
    throw std::runtime_error("Ошибка при иницилизации модуля!");
}

TSlaveForm::~TSlaveForm()
{
    // The derived part is already destroyed here, but child widgets live until the QWidget
    // destructor, so grids and trees can still be read. A derived class whose stored properties
    // read its own members has to save earlier itself.
    SaveSlaveSettings();
    // The main window drops the window from its list.
    emit Closing(this);
}

QToolButton* TSlaveForm::AddNewButton(const QList<QAction*>& NewActions, const QString& ToolTip,
                                      bool TextBeside)
{
    auto* menu = new QMenu(this);
    menu->addActions(NewActions);
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("NewButton"));
    button->setText(QStringLiteral("Создать"));
    button->setToolTip(ToolTip);
    button->setIcon(vorta::widgets::ImageList::icon(5));
    if (TextBeside)
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu directly; the button has no command of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    // addWidget returns the action that stands for the button on the tool bar. Activate and
    // Deactivate move that action, and the button goes with it.
    SlaveToolBar->addWidget(button)->setObjectName(QStringLiteral("NewButtonAction"));
    return button;
}

void TSlaveForm::EmbedIn(QWidget* WorkArea)
{
    // The work area's grid holds every window in one cell; only the current one is shown.
    if (auto* layout = qobject_cast<QGridLayout*>(WorkArea->layout()))
        layout->addWidget(this, 0, 0);
    hide();
}

void TSlaveForm::ActivateHook() {}

void TSlaveForm::UpdateActions() {}

void TSlaveForm::Activate(QToolBar* MasterToolBar)
{
    // The commands keep their order on the main tool bar; they are taken back on deactivation.
    const QList<QAction*> actions = SlaveToolBar->actions();
    // The loop runs over a copy of the list, since each pass removes an action from the tool bar.
    for (QAction* action : actions) {
        SlaveToolBar->removeAction(action);
        MasterToolBar->addAction(action);
        LentControls.append(action);
    }
    // The window is still hidden here, so the data is re-read before it appears.
    ActivateHook();
    show();
}

void TSlaveForm::Deactivate(QToolBar* MasterToolBar)
{
    hide();
    // Only lent actions are taken off, so the main tool bar's own commands stay. Returning them in
    // lending order gives the next Activate the same order.
    for (QAction* action : std::as_const(LentControls)) {
        MasterToolBar->removeAction(action);
        SlaveToolBar->addAction(action);
    }
    LentControls.clear();
}

void TSlaveForm::KeepPaneSize(const QString& Key, QSplitter* Splitter, int Pane, int Min, int Max)
{
    // Both functions keep the bare Splitter pointer and run later, so the splitter must exist at
    // every save and restore. A Pane out of range is written as 0, which the reading side ignores.
    SlavePropStorage->addCustomProp(
        Key, [Splitter, Pane] { return QString::number(Splitter->sizes().value(Pane)); },
        [Splitter, Pane, Min, Max](const QString& Text) {
            bool ok = false;
            const int stored = Text.trimmed().toInt(&ok);
            QList<int> sizes = Splitter->sizes();
            // Only splitters with exactly two panes are handled, because the other pane is found
            // as 1 - Pane.
            if (!ok || stored <= 0 || Pane < 0 || Pane >= sizes.size() || sizes.size() != 2)
                return;
            // The other pane takes what is left of the splitter, and keeps something.
            const int total = std::max(sizes[0] + sizes[1], std::clamp(stored, Min, Max) + 50);
            // With sizes 300 and 100, Pane 1 and 250 stored, the total stays 400 and the panes
            // become 150 and 250. With 500 stored the total grows to 550, giving 50 and 500, which
            // QSplitter then scales to its real width.
            sizes[Pane] = std::clamp(stored, Min, Max);
            sizes[1 - Pane] = total - sizes[Pane];
            Splitter->setSizes(sizes);
        });
}

QMenu* TSlaveForm::AddPopupMenu(QWidget* Control, const QList<QAction*>& Commands)
{
    auto* menu = new QMenu(Control);
    // The name is read now, so Control must be named before this call.
    menu->setObjectName(Control->objectName() + u"Popup"_s);
    for (QAction* command : Commands) {
        if (command)
            menu->addAction(command);
        else
            menu->addSeparator();
    }
    Control->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the menu as the context object, the connection ends when the menu is destroyed.
    connect(Control, &QWidget::customContextMenuRequested, menu,
            [Control, menu](const QPoint& pos) { menu->popup(Control->mapToGlobal(pos)); });
    return menu;
}

void TSlaveForm::RestoreSlaveSettings()
{
    // Settings are kept per section; a window that names none has nothing to restore.
    if (SlavePropStorage->section().isEmpty() || !SlavePropStorage->iniFile())
        return;
    SlavePropStorage->restore();
    // Column layouts and tree looks travel in the same section, keyed by each view's name.
    const QString section = SlavePropStorage->section();
    auto& file = *SlavePropStorage->iniFile();
    // The search covers nested children too; a view without a name has no key for its layout and
    // is skipped.
    for (auto* grid : findChildren<vorta::grid::DBGrid*>())
        if (!grid->objectName().isEmpty())
            grid->restoreLayout(file, section);
    for (auto* tree : findChildren<vorta::tree::DBTreeView*>())
        if (!tree->objectName().isEmpty())
            tree->restoreLayout(file, section);
}

void TSlaveForm::SaveSlaveSettings()
{
    if (m_saved)
        return;
    // Set before the section test, so a first call without a section or file also uses up the
    // single save.
    m_saved = true;
    if (SlavePropStorage->section().isEmpty() || !SlavePropStorage->iniFile())
        return;
    SlavePropStorage->save();
    const QString section = SlavePropStorage->section();
    auto& file = *SlavePropStorage->iniFile();
    for (const auto* grid : findChildren<vorta::grid::DBGrid*>())
        if (!grid->objectName().isEmpty())
            grid->saveLayout(file, section);
    for (const auto* tree : findChildren<vorta::tree::DBTreeView*>())
        if (!tree->objectName().isEmpty())
            tree->saveLayout(file, section);
}
