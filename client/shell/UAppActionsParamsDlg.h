#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QList>

class QAction;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vorta::settings {
class PropStorage;
}

// "Настройка": the visible commands of a module window and its embedded panels, where the user
// gives a command a new keyboard shortcut or clears it.
class TAppActionsParamsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TAppActionsParamsDlg(QWidget* Window, QWidget* Parent = nullptr);
    ~TAppActionsParamsDlg() override;

    // The commands listed, in row order.
    QList<QAction*> Commands() const { return m_commands; }
    // The window's own visible commands and those of its panels, one level deep.
    static QList<QAction*> CollectCommands(QWidget* Window);

    // What "Новое сочетание клавиш" shows after the user pressed a combination.
    void CaptureKey(int Key, Qt::KeyboardModifiers Modifiers);
    void SelectRow(int Row);
    void AssignBtnClick();
    void ClearBtnClick();

    QTreeWidget* CommandList = nullptr;
    QLineEdit* CurrentEdit = nullptr; // "Текущее сочетание клавиш"
    QLineEdit* NewEdit = nullptr;     // "Новое сочетание клавиш"
    QPushButton* AssignBtn = nullptr; // "&Назначить"
    QPushButton* ClearBtn = nullptr;  // "&Очистить"
    QPushButton* CloseBtn = nullptr;  // "&Закрыть"

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FillRow(int Row);
    void UpdateButtons();
    QAction* SelectedCommand() const;

    QList<QAction*> m_commands;
    QKeySequence m_newKey;
    // The dialog's size, kept in the per-user settings.
    vorta::settings::PropStorage* m_storage = nullptr;
};
