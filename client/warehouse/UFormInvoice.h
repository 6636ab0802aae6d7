#pragma once

#include "client/shell/USlaveForm.h"

#include <QDate>

class QAction;
class QToolButton;
class TInvoiceListFrame;

namespace vorta::db {
class AbstractDataSet;
}
namespace vorta::widgets {
class PeriodPicker;
}

// The one design of the four warehouse list modules: a document-list panel configured for the
// module's kind, with the viewing period, grid editing, a navigator over the list and the
// "new" drop-down of the tree's records. TFormInvoice01 to TFormInvoice04 only name the kind.
class TFormInvoice : public TSlaveForm
{
    Q_OBJECT
public:
    ~TFormInvoice() override;

    // Registers the record-dialog pages of the four warehouse headers; called at start-up.
    static void RegisterRecordPages();
    // The module's and the panel's settings sections and the help topic of a kind.
    static QString ModuleSection(int Kind);
    static QString PanelSection(int Kind);
    static int HelpTopic(int Kind);

    void ActivateHook() override;
    void UpdateActions() override;

    // Sets the viewing period, as the picker does.
    void SetPeriod(const QDate& Start, const QDate& End);
    QDate DateStart() const;
    QDate DateEnd() const;
    void SetGridEditing(bool On);

    TInvoiceListFrame* InvoiceListFrame1 = nullptr;
    vorta::widgets::PeriodPicker* PeriodEdit = nullptr;
    QAction* SetPeriodAction = nullptr;
    QAction* ToolButtonGrid = nullptr;
    QAction* NavFirst = nullptr;
    QAction* NavPrior = nullptr;
    QAction* NavNext = nullptr;
    QAction* NavLast = nullptr;
    QAction* NavRefresh = nullptr;
    QToolButton* NewButton = nullptr;

protected:
    TFormInvoice(QWidget* Owner, const TModuleContext& Context, int Kind);

private:
    void CreateActions();
    void CreateNavigator();
    void CreateSettings();
    // The picker's period into the panel: start first, then the end, which refreshes.
    void PeriodEditChange();
    void Navigate(void (*Step)(vorta::db::AbstractDataSet&));
};
