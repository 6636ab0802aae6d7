#pragma once

#include "client/data/UModuleParams.h"
#include "client/shell/USlaveForm.h"

#include <functional>

class QAction;
class QSplitter;
class TCatalogPanel;
struct TDealerShipKind;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class DataSetsContainer;
class Transaction;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
}

// The lines of one warehouse document: the catalogue panel above, the lines' tool bar and grid
// below. Receipts, write-offs, movements and sales are one design over the kind's table
// (UFormDealerShipKinds.h); each kind's class adds its defaults, its checks before post and its
// own commands. The lines are written in the window's own transaction, so that a refused line
// never takes another window's work with it.
class TFormDealerShip : public TSlaveForm
{
    Q_OBJECT
public:
    ~TFormDealerShip() override;

    // The record-dialog pages of the four kinds' lines (UFormDealerShipPages.cpp).
    static void RegisterRecordPages();

    const TModuleParams& Params() const { return m_params; }
    const TDealerShipKind& KindTable() const { return m_kind; }
    void ActivateHook() override;
    void UpdateActions() override;
    void SetGridEditing(bool On);
    bool GridEditing() const;

    void NewDealershipExecute();
    void EditDealershipExecute();
    void DeleteDealershipExecute();
    void MakeCopyRecordExecute();
    void SaveExecute();
    void CancelExecute();

    TCatalogPanel* CatalogFrame1 = nullptr;
    vorta::db::DataSet* Invoice = nullptr;
    // Dealership01 ... Dealership04.
    vorta::db::DataSet* Dealership = nullptr;
    vorta::db::DataSetsContainer* DealershipCont = nullptr;
    // The lines' write transaction: write, no wait, record versions, read committed.
    vorta::db::Transaction* LockTrans = nullptr;
    vorta::grid::DBGrid* GridDealership = nullptr;
    QSplitter* Splitter = nullptr;
    QToolBar* LinesToolBar = nullptr;

    QAction* NewDealership = nullptr;
    QAction* EditDealership = nullptr;
    QAction* DeleteDealership = nullptr;
    QAction* MakeCopyRecord = nullptr;
    QAction* Save = nullptr;
    QAction* Cancel = nullptr;
    // "Режим редактирования (Сетка/Форма)".
    QAction* ToolButton7 = nullptr;

protected:
    TFormDealerShip(QWidget* Owner, const TModuleParams& Params, const TModuleContext& Context,
                    int Kind);
    // Opens the header and the lines and sets the catalogue up for the document; the kind's
    // constructor calls it last. A document that cannot be opened ends the constructor.
    void OpenDocument();

    // The kind's catalogue parameters (date, depot, currency, customer) from the header.
    virtual void ConfigureCatalogue() = 0;
    // A new line's values from the header and from the catalogue's current item (Item is null
    // when the catalogue has no current item).
    virtual void NewLineDefaults(vorta::db::DataSet* Item) = 0;
    // The kind's computations before a line is posted.
    virtual void LinesBeforePost() {}
    // The kind's own commands are placed on the line tool bar, the edit menu and the pop-up.
    void AddKindCommands(const QList<QAction*>& Commands);
    QAction* MakeAction(const QString& Name, const QString& Caption, const QString& Hint, int Image,
                        const QKeySequence& Key = {});

    // Runs a data operation, showing a server error once.
    bool RunGuarded(const std::function<void()>& Body);
    // Ends the lines' transaction.
    void CommitLines();
    void RollbackLines();
    // Re-reads the lines (and in the stock kinds the catalogue's stock) after a change.
    void RefreshAfterChange();
    // Reads the lines with the views told once at the end instead of row by row, which costs a
    // document of thousands of lines more than the reading itself.
    int WithLinesQuiet(const std::function<int()>& Read);
    // The catalogue's items of the kind's mode.
    vorta::db::DataSet* CatalogItems() const;
    // A field of the current line as a number (0 when empty or absent).
    double Number(const QString& Field) const;
    QVariant HeaderValue(const QString& Field) const;
    // Copies the header's values into the new line under the same names.
    void TakeHeader(const QStringList& Fields);
    // The item's key and texts into the new line; Price the stock's cost price (kinds 2-4).
    void TakeItem(vorta::db::DataSet& Item);
    // Runs a statement over the whole document in the data module's write transaction and
    // commits it; false after the server's message (nothing changed).
    bool RunDocumentStatement(const QString& Sql);
    // True while a command walks the lines: no refresh after each post.
    bool m_walking = false;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void DealershipDataSetEvent(vorta::db::AbstractDataSet& DataSet, int Event);
    bool LineBrowsing() const;
    void ApplyFormats();

    const TDealerShipKind& m_kind;
    TModuleParams m_params;
    QMenu* m_popup = nullptr;
};
