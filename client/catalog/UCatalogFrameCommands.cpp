// The catalogue panel's commands: new, edit, delete, save and cancel, pictures and descriptions,
// copies, quick search with the jump to an item, and the price recalculation's questions.
#include "client/catalog/UCatalogFrame.h"
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "client/shell/editors/SysPictureDlg.h"
#include "client/shell/editors/SysRTFDlg.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QScopeGuard>
#include <exception>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;
using vorta::db::FieldKind;
using vorta::db::FieldType;

namespace {

const QString kServerError = u"Ошибка! Сообщение сервера:\r%1"_s;
const QString kNotFound = u"Указанный фрагмент не найден!"_s;

} // namespace

// Runs one data set operation for a command and keeps its database failure from leaving the slot.
// An Error is shown with the server's text; an Abort ends quietly, which suits the post-error
// handler of CommodityDetails, since that has already shown its message. Nothing is returned, so a
// body whose outcome matters must set a captured variable, as JumpInDetails does. Exceptions of
// other types pass through.
void TCatalogFrame::RunGuarded(const std::function<void()>& Body)
{
    try {
        Body();
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(kServerError.arg(e.message()), this);
    } catch (const vorta::db::Abort&) {
    }
}

// Target is matched to its action so that the insert obeys the same flags as the button; a set
// that is none of the four tree levels falls to NewCommodityDetails. The insert leads to
// CatalogDataSetEvent, which fills the defaults and decides whether a record dialog is called for.
void TCatalogFrame::NewExecute(DataSet* Target)
{
    // Comes before the checks because they read the flags of the actions.
    CatalogActionsUpdate();
    QAction* action = Target == CommodityL0   ? NewCommodityL0
                      : Target == CommodityL1 ? NewCommodityL1
                      : Target == CommodityL2 ? NewCommodityL2
                      : Target == Commodity   ? NewCommodity
                                              : NewCommodityDetails;
    if (!action->isVisible() || !action->isEnabled() || !Target->isOpen())
        return;
    RunGuarded([Target] { Target->insert(); });
    // Items typed straight into the grid get no record dialog, so the keyboard has to go to the
    // grid.
    if (Target == CommodityDetails && m_gridEditing)
        m_currentGrid->setFocus();
}

void TCatalogFrame::EditNodeExecute()
{
    CatalogActionsUpdate();
    if (!EditNode->isVisible() || !EditNode->isEnabled())
        return;
    // Relies on EditNode being enabled just while the tree stands on a data set that can be
    // edited.
    DataSet* ds = SelectedDataSet();
    RunGuarded([ds] { ds->edit(); });
}

void TCatalogFrame::DeleteNodeExecute()
{
    CatalogActionsUpdate();
    if (!DeleteNode->isVisible() || !DeleteNode->isEnabled() || !m_context.AppDM)
        return;
    m_context.AppDM->DeleteRecordDlg(SelectedDataSet());
}

void TCatalogFrame::EditGridExecute()
{
    CatalogActionsUpdate();
    if (!EditGrid->isVisible() || !EditGrid->isEnabled())
        return;
    // In grid editing the row simply becomes editable; otherwise the AfterEdit event passes the
    // row on to AppDM.
    RunGuarded([this] { CommodityDetails->edit(); });
}

void TCatalogFrame::DeleteGridExecute()
{
    CatalogActionsUpdate();
    if (!DeleteGrid->isVisible() || !DeleteGrid->isEnabled() || !m_context.AppDM)
        return;
    m_context.AppDM->DeleteRecordDlg(CommodityDetails);
}

void TCatalogFrame::SaveExecute()
{
    CatalogActionsUpdate();
    if (!Save->isEnabled())
        return;
    // A refused post has been reported by the post-error handler; the row stays for correction.
    RunGuarded([this] { m_currentDetails->post(); });
}

void TCatalogFrame::CancelExecute()
{
    CatalogActionsUpdate();
    if (Cancel->isEnabled())
        RunGuarded([this] { m_currentDetails->cancel(); });
}

// Editor changes fields of Target's current row and returns true to keep them. The row is put into
// edit mode, the editor runs, and SaveDataSet finishes. The call with 0 follows an accepted edit;
// the call with 1 follows a declined one, an exception from the editor or a nonzero answer to the
// first call.
void TCatalogFrame::EditBlob(DataSet* Target, const std::function<bool(DataSet*)>& Editor)
{
    if (!m_context.AppDM || !Target->isOpen() || Target->currentRow() < 0)
        return;
    // No record dialog opens for this edit; the container is switched on again however it ends.
    const bool wasActive = CatalogContainer->isActive();
    CatalogContainer->setActive(false);
    // Puts back the earlier state rather than plain true, so a container that was already off
    // stays off. The guard also covers the early returns below.
    auto resume = qScopeGuard([this, wasActive] { CatalogContainer->setActive(wasActive); });
    try {
        // RunGuarded would not do here: after a refused edit the method has to return before the
        // editor opens.
        Target->edit();
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(kServerError.arg(e.message()), this);
        return;
    } catch (const vorta::db::Abort&) {
        return;
    }
    // Stays false when the editor throws, so an exception ends like a declined edit.
    bool accepted = false;
    try {
        accepted = Editor(Target);
    } catch (const std::exception& e) {
        vorta::ui::error(QString::fromUtf8(e.what()), this);
    }
    if (!accepted || m_context.AppDM->SaveDataSet(Target, 0) != 0)
        m_context.AppDM->SaveDataSet(Target, 1);
}

void TCatalogFrame::ShowImgExecute()
{
    CatalogActionsUpdate();
    if (!ShowImg->isVisible() || !ShowImg->isEnabled())
        return;
    EditBlob(CommodityDetails, [this](DataSet* ds) {
        return CallPictureDlg(ds->findField(u"PICTURE"_s), ds->findField(u"PICTUREEXT"_s), this);
    });
}

void TCatalogFrame::CommodityImgExecute()
{
    CatalogActionsUpdate();
    if (!CommodityImg->isEnabled())
        return;
    EditBlob(Commodity, [this](DataSet* ds) {
        return CallPictureDlg(ds->findField(u"PICTURE"_s), ds->findField(u"PICTUREEXT"_s), this);
    });
}

void TCatalogFrame::ShowRtfExecute()
{
    CatalogActionsUpdate();
    if (!ShowRtf->isEnabled())
        return;
    EditBlob(CommodityDetails,
             [this](DataSet* ds) { return CallRtfDlg(ds->findField(u"SUMMARY"_s), this); });
}

void TCatalogFrame::MakeCopyTreeExecute()
{
    CatalogActionsUpdate();
    if (!MakeCopyTree->isVisible() || !MakeCopyTree->isEnabled() || !m_context.System)
        return;
    m_context.System->CreateRecordCopy(SelectedDataSet());
}

void TCatalogFrame::MakeCopyGridExecute()
{
    CatalogActionsUpdate();
    if (!MakeCopyGrid->isVisible() || !MakeCopyGrid->isEnabled() || !m_context.System)
        return;
    m_context.System->CreateRecordCopy(m_currentDetails);
}

void TCatalogFrame::QuickSearchExecute()
{
    if (!m_context.AppDM || !m_context.AppDM->IBConnect())
        return;
    QVariant key;
    // A false answer ends the command; otherwise key holds the IDKey of the chosen row. The pairs
    // give the columns to search and their captions.
    if (!m_context.AppDM->CallSearchDlg(u"Наименования"_s, u"Select * from CommodityDetails"_s, key,
                                        u"IDKey"_s,
                                        {{u"CodePrivate"_s, u"Код поставщика"_s},
                                         {u"CodeOwner"_s, u"Код товара"_s},
                                         {u"Text"_s, u"Название товара"_s},
                                         {u"PropertyText"_s, u"Х-ка товара"_s}}))
        return;
    JumpInDetails(key.toInt());
}

// Reads the item's four parents through SearchByIDKey, then locates them from the top level down,
// because each level lists the children of the row located above it. For parents 3, 12, 40 and 75
// it finds 3 in CommodityL0, 12 in CommodityL1, 40 in CommodityL2 and 75 in Commodity. The item
// itself is left to m_pendingKey.
void TCatalogFrame::JumpInDetails(int Key)
{
    if (!m_context.System)
        return;
    SearchByIDKey->setParam(u"IDKey"_s, Key);
    if (m_context.System->OpenDataSet({SearchByIDKey}, true) != 0)
        return;
    // Set up after a successful open, so a refused open is not followed by a close.
    auto close = qScopeGuard([this] { m_context.System->CloseDataSet({SearchByIDKey}); });
    if (SearchByIDKey->isEmpty())
        return;
    const QList<AbstractDataSet*> levels = LevelDataSets();
    // The order must match LevelDataSets, since both lists are walked with one index.
    const QStringList path{SearchByIDKey->value(u"IDCOMMODITYL0"_s).toString(),
                           SearchByIDKey->value(u"IDCOMMODITYL1"_s).toString(),
                           SearchByIDKey->value(u"IDCOMMODITYL2"_s).toString(),
                           SearchByIDKey->value(u"IDCOMMODITY"_s).toString()};
    // Where the tree stood, to go back there when a level cannot be located.
    QVariantList before;
    for (AbstractDataSet* ds : levels)
        before << (ds->isOpen() && ds->currentRow() >= 0 ? ds->value(u"IDKEY"_s) : QVariant());
    bool found = true;
    RunGuarded([&] {
        // Stops at the first miss: the deeper levels would then be searched under the wrong
        // parent.
        for (int i = 0; i < levels.size() && found; ++i)
            found = levels[i]->isOpen() && levels[i]->locate(u"IDKEY"_s, path[i].toInt());
        if (!found) {
            // Also goes from the top down, as each level depends on the one above. A null entry
            // had no current row and is passed over.
            for (int i = 0; i < levels.size(); ++i) {
                if (!before[i].isNull() && levels[i]->isOpen())
                    levels[i]->locate(u"IDKEY"_s, before[i]);
            }
        }
    });
    if (!found) {
        vorta::ui::warning(kNotFound, this);
        CatalogTree->selectCurrent(3);
        return;
    }
    // The key is looked for once the tree has selected the header and the items are open.
    m_pendingKey = Key;
    const QModelIndex was = CatalogTree->currentIndex();
    CatalogTree->selectCurrent(3);
    // If the tree already stood on this header, its current index does not change and the key may
    // still be pending. The selection handler is then called by hand to take it up.
    if (m_pendingKey != -1 && CatalogTree->currentIndex() == was)
        CatalogTreeNodeSelected(CatalogTree->currentLevel());
}

void TCatalogFrame::MacroL1Execute()
{
    if (!MacroL1->isVisible())
        return;
    if (!vorta::ui::confirm(u"Пересчитать значения цен реализации для всех элементов?"_s, this))
        return;
    // This scope name stands for the whole catalogue; MacroL2Execute passes the name of one tree
    // level instead.
    ShowMacroResult(RecrusiveCall(u"CommodityL00"_s));
}

void TCatalogFrame::MacroL2Execute()
{
    CatalogActionsUpdate();
    if (!MacroL2->isVisible() || !MacroL2->isEnabled())
        return;
    const QString label = CatalogTree->currentIndex().data().toString();
    if (!vorta::ui::confirm(u"Пересчитать значения цен реализации для элементa [%1]?"_s.arg(label),
                            this))
        return;
    // Indexed by tree level, so the order matters: level 2 gives CommodityL2. A level outside the
    // list gives an empty string.
    static const QStringList scopes{u"CommodityL0"_s, u"CommodityL1"_s, u"CommodityL2"_s,
                                    u"Commodity"_s};
    ShowMacroResult(RecrusiveCall(scopes.value(CatalogTree->currentLevel())));
}

// The shown items are refreshed first, whatever the result, so the grid is already up to date when
// the message appears.
void TCatalogFrame::ShowMacroResult(const TMacroRunResult& Result)
{
    if (m_context.System)
        m_context.System->RefreshDataSetCheck({m_currentDetails});
    // A refused open or commit has shown its error; a run that changed nothing is not "done".
    if (!Result.Opened || !Result.Committed)
        return;
    QString text = u"Перерасчет окончен!"_s;
    if (Result.Skipped > 0)
        text += u"\rНе пересчитано строк: %1"_s.arg(Result.Skipped);
    vorta::ui::information(text, this);
}
