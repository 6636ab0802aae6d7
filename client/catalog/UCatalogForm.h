#pragma once

#include "client/shell/USlaveForm.h"

#include <QString>
#include <memory>

class QAction;
class QComboBox;
class QToolButton;
class TCatalogFrame;

namespace vorta::settings {
class IniFile;
}

// The module window "Каталог товаров": the catalogue panel in its editing mode with a view
// currency for the selling prices and a choice of the editing grid's columns, the panel's
// commands on the window's tool bar and menus.
class TCatalogForm : public TSlaveForm
{
    Q_OBJECT
    // The currency in which the catalogue shows its prices now (read by the report functions).
    Q_PROPERTY(QString ViewCurrency READ ViewCurrency)
public:
    explicit TCatalogForm(QWidget* Owner = nullptr,
                          const TModuleContext& Context = TModuleContext::Current());
    ~TCatalogForm() override;

    // Registers the catalogue's record-dialog pages (group, subgroup, header, item).
    static void RegisterRecordPages();

    // The panel's enabling rules, run by the shell's action dispatcher.
    void UpdateActions() override;
    // Re-reads the items and the two category lists, each if open.
    void ActivateHook() override;

    QString ViewCurrency() const;
    // The view-currency combo's choice: sets the panel's view currency.
    void CurrencyComboChange();
    // The view-type combo's choice: 0 the user's layout, 1 "Продажа", 2 every column.
    void ViewTypeComboChange();
    // The grid-editing check button's state passed to the panel.
    void GridEditingClick();

    TCatalogFrame* CatalogFrame1 = nullptr;
    QComboBox* CurrencyCombo = nullptr;
    QComboBox* ViewTypeCombo = nullptr;
    QAction* ToolButton18 = nullptr; // "Режим редактирования (Сетка/Форма)"
    QAction* N3 = nullptr;           // the edit menu's "Создать" entry
    QToolButton* NewButton = nullptr;

private:
    void CreateToolBar();
    void CreateMenus();
    void CreateSettings();
    // The user's own layout of the editing grid, kept while another view type is shown.
    void KeepUserLayout();
    void RestoreUserLayout();

    std::unique_ptr<vorta::settings::IniFile> m_userLayout;
    int m_viewType = 0;
};
