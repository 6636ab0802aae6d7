/*
 * Lets the user edit the discount categories of one section in a grid whose changes stay cached
 * until the section is saved. Build creates the dataset, buttons and grid and also opens the rows,
 * so the record's key is read at that time. Apply posts an unfinished row, gives the section's key
 * to rows that lack one, then sends the cache and commits; Drop throws the cache away. Reads use
 * the shared read transaction, writes the dialog's own.
 */
#include "client/catalog/USectionCategoryPage.h"

#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Ui.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {


} // namespace

TSectionCategoryPage::TSectionCategoryPage(TAppManagerDlg& Dialog) : TRecordPageHooks(Dialog) {}

TSectionCategoryPage::~TSectionCategoryPage()
{
    if (DiscountCategory)
        DiscountCategory->close();
}

QVariant TSectionCategoryPage::RecordKey() const
{
    DataSet* record = Dialog().EditedDataSet();
    return record ? record->value(u"IDKey"_s) : QVariant();
}

void TSectionCategoryPage::Build(QWidget* Tab, QTabWidget*)
{
    BuildCategoryPage(Tab);
}

bool TSectionCategoryPage::Apply()
{
    return ApplyCategories();
}

void TSectionCategoryPage::Drop()
{
    // A row still being edited is not yet in the cache, so it is cancelled before the cached
    // changes are.
    if (DiscountCategory && DiscountCategory->isOpen()) {
        if (DiscountCategory->isEditing())
            DiscountCategory->cancel();
        DiscountCategory->cancelUpdates();
    }
}

void TSectionCategoryPage::BuildCategoryPage(QWidget* Host)
{
    auto* box = new QGroupBox(u"Категории скидок"_s, Host);
    auto* l = new QVBoxLayout(box);
    DiscountCategory = new DataSet(this);
    DiscountCategory->setName(u"DiscountCategory"_s);
    DiscountCategory->setSelectSql(
        u"Select * from DiscountCategory where IDCommodityL0=?IDKey order by text"_s);
    DiscountCategory->setInsertSql(
        u"insert into DiscountCategory (IDKEY, IDCOMMODITYL0, TEXT, DISCRIPTION) values "
        u"(?IDKEY, ?IDCOMMODITYL0, ?TEXT, ?DISCRIPTION)"_s);
    DiscountCategory->setUpdateSql(
        u"update DiscountCategory set IDCOMMODITYL0 = ?IDCOMMODITYL0, TEXT = ?TEXT, "
        u"DISCRIPTION = ?DISCRIPTION where IDKEY = ?OLD_IDKEY"_s);
    DiscountCategory->setDeleteSql(u"delete from DiscountCategory where IDKEY = ?OLD_IDKEY"_s);
    // The insert needs an IDKEY that no code here fills in, so the dataset is told which generator
    // to use.
    DiscountCategory->setGenerator(u"DISCOUNTCATEGORYGEN"_s);
    DiscountCategory->setCachedUpdates(true);
    // In a section not yet saved the key may still be null; ApplyCategories looks for such rows
    // and fills them.
    DiscountCategory->setHandler(DataSetEvent::OnNewRecord, [this](AbstractDataSet& ds) {
        ds.setValue(u"IDCOMMODITYL0"_s, RecordKey());
    });

    auto* nav = new QHBoxLayout;
    const QList<QPair<QString, QString>> buttons{{u"Insert"_s, u"list-add"_s},
                                                 {u"Delete"_s, u"list-remove"_s},
                                                 {u"Post"_s, u"dialog-ok-apply"_s},
                                                 {u"Cancel"_s, u"dialog-cancel"_s}};
    for (const auto& [name, icon] : buttons) {
        auto* b = new QToolButton(box);
        b->setObjectName(u"CategoryNav"_s + name);
        b->setIcon(QIcon::fromTheme(icon));
        b->setToolTip(name);
        // The name picks the action, so it must match the list above. A step that does not fit the
        // state, such as Delete without a current row or Post outside an edit, does nothing.
        connect(b, &QToolButton::clicked, this, [this, name = name] {
            if (!DiscountCategory->isOpen())
                return;
            try {
                if (name == u"Insert"_s)
                    DiscountCategory->append();
                else if (name == u"Delete"_s && DiscountCategory->currentRow() >= 0)
                    DiscountCategory->remove();
                else if (name == u"Post"_s && DiscountCategory->isEditing())
                    DiscountCategory->post();
                else if (name == u"Cancel"_s && DiscountCategory->isEditing())
                    DiscountCategory->cancel();
            } catch (const vorta::db::Error& e) {
                vorta::ui::error(ServerErrorMessage(e), &Dialog());
            } catch (const vorta::db::Abort&) {
            }
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    l->addLayout(nav);
    CategoryGrid = new vorta::grid::DBGrid(box);
    CategoryGrid->setObjectName(u"CategoryGrid"_s);
    CategoryGrid->setModel(new vorta::grid::DataSetModel(DiscountCategory, CategoryGrid));
    CategoryGrid->setColumns({vorta::grid::GridColumn(u"TEXT"_s, u"Категории скидок"_s, 300)});
    CategoryGrid->setEditing(true);
    l->addWidget(CategoryGrid);
    Host->layout()->addWidget(box);

    // Without these modules the set stays closed: the buttons do nothing and ApplyCategories
    // returns true, as there is nothing to write.
    if (!FAppDM || !SystemDM)
        return;
    DiscountCategory->setDatabase(FAppDM->FIBAppDB);
    DiscountCategory->setTransaction(FAppDM->TrRead);
    if (auto* trans = Dialog().EnsureDialogTrans())
        DiscountCategory->setUpdateTransaction(trans);
    // For a section without a key the parameter is null and matches no row, so the grid starts
    // empty.
    DiscountCategory->setParam(u"IDKey"_s, RecordKey());
    SystemDM->OpenDataSet({DiscountCategory}, true);
}

bool TSectionCategoryPage::ApplyCategories()
{
    if (!DiscountCategory || !DiscountCategory->isOpen())
        return true;
    try {
        // Posting moves a row still being typed into the cache, so that the pending test below
        // counts it.
        if (DiscountCategory->isEditing())
            DiscountCategory->post();
        if (!DiscountCategory->hasPendingUpdates())
            return true;
        // Categories of a section created in this dialog get the key it has now.
        const QVariant section = RecordKey();
        const int link = DiscountCategory->fieldIndex(u"IDCOMMODITYL0"_s);
        for (int r = 0; r < DiscountCategory->recordCount(); ++r) {
            if (DiscountCategory->value(r, link).isNull()) {
                // Edits act on the current row, so a row without a link is made current first. Two
                // categories added before the section was saved hold null; if the section now has
                // key 7, both get 7.
                DiscountCategory->setCurrentRow(r);
                DiscountCategory->edit();
                DiscountCategory->setValue(u"IDCOMMODITYL0"_s, section);
                DiscountCategory->post();
            }
        }
        auto* trans = Dialog().EnsureDialogTrans();
        if (!trans->isActive())
            trans->start();
        // The dataset's own insert, update and delete statements run here, and only the commit
        // makes their result last.
        DiscountCategory->applyUpdates();
        trans->commit();
        return true;
    } catch (const vorta::db::Error& e) {
        // Undoes the whole pass, so a failure halfway leaves no part of the category changes in
        // the database.
        if (Dialog().DialogTrans && Dialog().DialogTrans->isActive())
            Dialog().DialogTrans->rollback();
        vorta::ui::error(ServerErrorMessage(e), &Dialog());
        return false;
    }
}
