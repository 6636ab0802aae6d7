/*
 * Lists a window's commands and edits the keyboard shortcut of the selected one. The constructor
 * collects the actions into m_commands and makes one row for each, so a row number is also an
 * index into that list. Selecting a row shows its present shortcut; key presses in the lower edit
 * reach CaptureKey through the event filter and wait in m_newKey until the assign button is
 * pressed. Changes go straight to the live QAction objects, so closing the dialog does not undo
 * them.
 */
#include "client/shell/UAppActionsParamsDlg.h"

#include <algorithm>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/shell/USystemDM.h"
#include "platform/settings/PropStorage.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Команды в диалоге"_s;

// A command the dialog lists: visible and not a separator.
bool isListed(const QAction* action)
{
    return action->isVisible() && !action->isSeparator() && !action->text().isEmpty();
}

// Pressing Ctrl+S first sends a key press for Ctrl alone; this test lets CaptureKey ignore it and
// wait for S.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
           || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_unknown;
}

} // namespace

TAppActionsParamsDlg::TAppActionsParamsDlg(QWidget* Window, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(u"AppActionsParamsDlg"_s);
    setWindowTitle(u"Настройка"_s);
    auto* layout = new QVBoxLayout(this);
    CommandList = new QTreeWidget(this);
    CommandList->setObjectName(u"CommandList"_s);
    CommandList->setHeaderLabels({u"Команда"_s, u"Соч. клав."_s, u"Описание"_s});
    CommandList->setRootIsDecorated(false);
    CommandList->setAllColumnsShowFocus(true);
    CommandList->header()->setStretchLastSection(true);
    layout->addWidget(CommandList, 1);

    auto* keys = new QGridLayout;
    keys->addWidget(new QLabel(u"Текущее сочетание клавиш"_s, this), 0, 0);
    CurrentEdit = new QLineEdit(this);
    CurrentEdit->setObjectName(u"CurrentEdit"_s);
    CurrentEdit->setReadOnly(true);
    keys->addWidget(CurrentEdit, 0, 1);
    ClearBtn = new QPushButton(u"&Очистить"_s, this);
    ClearBtn->setObjectName(u"ClearBtn"_s);
    keys->addWidget(ClearBtn, 0, 2);
    keys->addWidget(new QLabel(u"Новое сочетание клавиш"_s, this), 1, 0);
    NewEdit = new QLineEdit(this);
    NewEdit->setObjectName(u"NewEdit"_s);
    NewEdit->setReadOnly(true); // typing goes through the key filter only
    NewEdit->installEventFilter(this);
    keys->addWidget(NewEdit, 1, 1);
    AssignBtn = new QPushButton(u"&Назначить"_s, this);
    AssignBtn->setObjectName(u"AssignBtn"_s);
    keys->addWidget(AssignBtn, 1, 2);
    layout->addLayout(keys);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    CloseBtn = new QPushButton(u"&Закрыть"_s, this);
    CloseBtn->setObjectName(u"CloseBtn"_s);
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);

    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AssignBtn, &QPushButton::clicked, this, &TAppActionsParamsDlg::AssignBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TAppActionsParamsDlg::ClearBtnClick);
    // SelectRow sets the current item only when it differs from the requested row, so this signal
    // and SelectRow do not call each other endlessly.
    connect(CommandList, &QTreeWidget::currentItemChanged, this,
            [this] { SelectRow(CommandList->indexOfTopLevelItem(CommandList->currentItem())); });

    // Rows are added in list order and must keep it: FillRow, SelectRow and SelectedCommand
    // translate between row and command by position alone.
    m_commands = CollectCommands(Window);
    for (int row = 0; row < m_commands.size(); ++row) {
        new QTreeWidgetItem(CommandList);
        FillRow(row);
    }
    CommandList->resizeColumnToContents(0);
    CommandList->resizeColumnToContents(1);
    UpdateButtons();

    // The size the user last gave the dialog.
    m_storage = TSystemDM::KeepDialogSize(this, kSection, QSize(560, 420), QSize(320, 240));
}

TAppActionsParamsDlg::~TAppActionsParamsDlg()
{
    // Without a settings file there is nowhere to write the size, so saving is skipped.
    if (m_storage->iniFile())
        m_storage->save();
}

// The window's direct actions come first, then those of its outermost panels. A null window gives
// an empty list.
QList<QAction*> TAppActionsParamsDlg::CollectCommands(QWidget* Window)
{
    QList<QAction*> result;
    if (!Window)
        return result;
    for (QAction* action : Window->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (isListed(action))
            result << action;
    }
    // Panels embedded in the window own their commands; a panel inside a panel is not looked
    // into. A panel is any widget of the window that owns commands itself.
    const QList<QWidget*> widgets = Window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QList<QAction*> own = widget->findChildren<QAction*>(Qt::FindDirectChildrenOnly);
        if (own.isEmpty())
            continue;
        bool nested = false;
        // Climbs from the panel to the window; an ancestor that has actions of its own makes this
        // panel nested. When a toolbar panel with actions contains a second panel with actions,
        // the outer one is listed and the inner one is skipped.
        for (QWidget* up = widget->parentWidget(); up && up != Window; up = up->parentWidget()) {
            if (!up->findChildren<QAction*>(Qt::FindDirectChildrenOnly).isEmpty())
                nested = true;
        }
        if (nested)
            continue;
        for (QAction* action : own) {
            if (isListed(action) && !result.contains(action))
                result << action;
        }
    }
    return result;
}

void TAppActionsParamsDlg::FillRow(int Row)
{
    QTreeWidgetItem* item = CommandList->topLevelItem(Row);
    const QAction* action = m_commands.at(Row);
    QString caption = action->text();
    caption.remove(u'&');
    item->setIcon(0, action->icon());
    item->setText(0, caption);
    item->setText(1, action->shortcut().toString(QKeySequence::NativeText));
    // Qt derives a missing tooltip from the caption, so for "&Печать" it is "Печать". A tooltip
    // that only repeats the caption tells the user nothing new, and the status tip is shown
    // instead.
    item->setText(2, action->toolTip() == action->text() || action->toolTip() == caption
                         ? action->statusTip()
                         : action->toolTip());
}

// With no current item the index is -1 and the result is null; callers test for that.
QAction* TAppActionsParamsDlg::SelectedCommand() const
{
    const int row = CommandList->indexOfTopLevelItem(CommandList->currentItem());
    return row >= 0 && row < m_commands.size() ? m_commands.at(row) : nullptr;
}

void TAppActionsParamsDlg::SelectRow(int Row)
{
    if (Row >= 0 && Row < m_commands.size()) {
        if (CommandList->indexOfTopLevelItem(CommandList->currentItem()) != Row)
            CommandList->setCurrentItem(CommandList->topLevelItem(Row));
        CurrentEdit->setText(m_commands.at(Row)->shortcut().toString(QKeySequence::NativeText));
    } else {
        CurrentEdit->clear();
    }
    UpdateButtons();
}

void TAppActionsParamsDlg::CaptureKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    if (isModifierKey(Key))
        return;
    // Only the four modifiers named here are kept, so the keypad flag drops out: Ctrl with 5 on
    // the number pad is stored as plain Ctrl+5.
    m_newKey = QKeySequence(QKeyCombination(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier
                                                         | Qt::AltModifier | Qt::MetaModifier),
                                            Qt::Key(Key)));
    NewEdit->setText(m_newKey.toString(QKeySequence::NativeText));
    UpdateButtons();
}

bool TAppActionsParamsDlg::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == NewEdit && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Tab keeps moving the focus; every other key is captured and swallowed.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && key->modifiers() == Qt::NoModifier)
            return false;
        // Esc and Enter are captured as well and therefore do not close the dialog while this edit
        // has the focus.
        CaptureKey(key->key(), key->modifiers());
        return true;
    }
    if (Watched == NewEdit && Event->type() == QEvent::ShortcutOverride) {
        Event->accept(); // no shortcut of the window fires while a combination is typed here
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TAppActionsParamsDlg::AssignBtnClick()
{
    QAction* action = SelectedCommand();
    if (!action || m_newKey.isEmpty())
        return;
    // Shortcuts are not checked against each other: the window's dispatch decides.
    action->setShortcut(m_newKey);
    FillRow(int(m_commands.indexOf(action)));
    CurrentEdit->setText(m_newKey.toString(QKeySequence::NativeText));
    // m_newKey and the edit's text are cleared together, since UpdateButtons judges by the text
    // and this method by m_newKey.
    m_newKey = QKeySequence();
    NewEdit->clear();
    UpdateButtons();
}

void TAppActionsParamsDlg::ClearBtnClick()
{
    QAction* action = SelectedCommand();
    if (!action)
        return;
    action->setShortcut(QKeySequence());
    FillRow(int(m_commands.indexOf(action)));
    CurrentEdit->clear();
    UpdateButtons();
}

// Works from the text of the two edits, so it must run after a change to either of them or to the
// selection.
void TAppActionsParamsDlg::UpdateButtons()
{
    ClearBtn->setEnabled(!CurrentEdit->text().isEmpty());
    AssignBtn->setEnabled(!NewEdit->text().isEmpty() && SelectedCommand() != nullptr);
}
