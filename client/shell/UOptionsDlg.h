#pragma once

#include "client/shell/UModuleContext.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vorta::settings {
class PropStorage;
}

// "Параметры": the company-wide switches, details, logo and system currency of the one OPTIONS
// row, the six document counters and the user's character set for second-language texts.
// Opening connects and reads; a row that cannot be read raises "Ошибка при иницилизации
// модуля!" and no dialog is shown.
class TOptionsDlg : public QDialog
{
    Q_OBJECT
public:
    TOptionsDlg(QWidget* Owner, const TModuleContext& Context);
    ~TOptionsDlg() override;

    // "Запись": saves the row, then each counter the user changed, then the character set;
    // the dialog stays open when the row is refused.
    void SaveClick();
    // "Отмена": the row goes back to what is stored.
    void reject() override;
    void LogoClick();
    void DescriptionClick();

    QTabWidget* PageControl = nullptr;
    // The switches of "Ограничения" and "Автонумерация документов" with their columns.
    QList<QPair<QString, QCheckBox*>> Switches;
    // The text columns of "Регистрационные данные".
    QList<QPair<QString, QLineEdit*>> TextEdits;
    // The counter boxes in the order of TFAppDM::NumberGenerators().
    std::array<QLineEdit*, 6> CounterEdits{};
    QPushButton* LogoBtn = nullptr;
    QPushButton* DescriptionBtn = nullptr;
    QRadioButton* CharSetSystem = nullptr;
    QRadioButton* CharSetEastEurope = nullptr;
    QComboBox* CurrencyCombo = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    QWidget* CreateLimitsPage();
    QWidget* CreateDataPage();
    QWidget* CreateNumberingPage();
    QWidget* CreateParamsPage();
    QCheckBox* AddSwitch(QWidget* Parent, const QString& Column, const QString& Caption);
    void LoadValues();
    void ReadCounters();
    void StoreValues();
    void WriteCounters();
    void StoreCharSet();
    bool CurrencyChanged() const;

    TFAppDM* m_appDM = nullptr;
    TSystemDM* m_system = nullptr;
    QButtonGroup* m_charSetGroup = nullptr;
    vorta::settings::PropStorage* m_storage = nullptr;
    // What each counter showed when the dialog opened; empty when it could not be read.
    std::array<std::optional<qint64>, 6> m_counters{};
    QString m_currency;
    bool m_saved = false;
};
