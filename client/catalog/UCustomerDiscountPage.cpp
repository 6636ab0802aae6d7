/*
 * Shows the discount categories by section and lets the user type one customer's percentage for
 * each, holding the edits in a cached dataset until the dialog saves. Build makes the datasets and
 * controls, Opened binds and fills them, and the dataset's handlers note changed categories in
 * m_changedDiscounts. BeforeSave must run before Apply: it lifts the section filter so that the
 * write loop meets the rows of all sections. Apply writes the noted rows and commits, Drop throws
 * them away, and after a failure the filter comes back with the edits kept.
 */
#include "client/catalog/UCustomerDiscountPage.h"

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

TCustomerDiscountPage::TCustomerDiscountPage(TAppManagerDlg& Dialog) : TRecordPageHooks(Dialog) {}

TCustomerDiscountPage::~TCustomerDiscountPage()
{
    CloseDiscounts();
}

QVariant TCustomerDiscountPage::RecordKey() const
{
    // Null when no record is being edited. The key of a new customer appears only on saving, so
    // callers ask again instead of storing it.
    DataSet* record = Dialog().EditedDataSet();
    return record ? record->value(u"IDKey"_s) : QVariant();
}

void TCustomerDiscountPage::Build(QWidget*, QTabWidget* Inner)
{
    // Without an inner tab control nothing is built and the dataset pointers stay null, which is
    // why the later steps test them first.
    if (!Inner)
        return;
    auto* t = new QWidget(Inner);
    Inner->addTab(t, u"Индивидуальные скидки по категориям"_s);
    BuildDiscountPage(t);
}

void TCustomerDiscountPage::Opened()
{
    OpenDiscounts();
}

void TCustomerDiscountPage::BeforeSave()
{
    SetDiscountFilter(false);
}

void TCustomerDiscountPage::SaveFailed()
{
    SetDiscountFilter(true);
}

bool TCustomerDiscountPage::Apply()
{
    if (ApplyDiscounts())
        return true;
    // The dialog stays open: the user sees the section's categories again, edits kept.
    SetDiscountFilter(true);
    return false;
}

void TCustomerDiscountPage::Drop()
{
    // An open row edit is cancelled separately, as it is not yet among the cached updates. The key
    // set must go too: a leftover key would make a later ApplyDiscounts write a row whose edit was
    // dropped.
    if (DiscountCustomer && DiscountCustomer->isOpen()) {
        if (DiscountCustomer->isEditing())
            DiscountCustomer->cancel();
        DiscountCustomer->cancelUpdates();
    }
    m_changedDiscounts.clear();
}

void TCustomerDiscountPage::BuildDiscountPage(QWidget* Tab)
{
    auto* l = new QVBoxLayout(Tab);
    CommodityL0SQL = new DataSet(this);
    CommodityL0SQL->setName(u"CommodityL0SQL"_s);
    CommodityL0SQL->setSelectSql(u"Select * from commodityL0 where Isdel=0 order by text"_s);
    DiscountCustomer = new DataSet(this);
    DiscountCustomer->setName(u"DiscountCustomer"_s);
    // The left join keeps categories without a discount in the list, with the B columns null; a
    // null customer key matches nothing, so all categories then arrive without a discount.
    // Inserted is a second copy of B.IDCustomer that the AfterEdit handler does not fill, so it
    // still tells after an edit whether the row exists in DISCOUNTCUSTOMER.
    DiscountCustomer->setSelectSql(
        u"Select A.IDKey,A.Text,A.IDCommodityL0,B.IDCustomer,B.IDDiscountCategory,B.Discount,"
        u"B.IDCustomer as Inserted from DiscountCategory A left join DiscountCustomer B on "
        u"A.IDKey=B.IDDiscountCategory and B.IDCustomer=?IDKey Order by A.Text"_s);
    // The rows are written by ApplyDiscounts, each with the statement its row needs; this one
    // only makes the cached rows editable.
    DiscountCustomer->setUpdateSql(
        u"UPDATE DISCOUNTCUSTOMER SET IDCUSTOMER = ?IDCUSTOMER,IDDISCOUNTCATEGORY = "
        u"?IDDISCOUNTCATEGORY, DISCOUNT = ?DISCOUNT WHERE IDCUSTOMER = ?OLD_IDCUSTOMER and "
        u"IDDISCOUNTCATEGORY = ?OLD_IDDISCOUNTCATEGORY"_s);
    DiscountCustomer->setCachedUpdates(true);
    DiscountCustomer->setHandler(DataSetEvent::AfterOpen, [](AbstractDataSet& ds) {
        const QList<QPair<QString, QString>> labels{{u"TEXT"_s, u"Название категории"_s},
                                                    {u"DISCOUNT"_s, u"Скидва %"_s}};
        for (const auto& [name, label] : labels) {
            if (vorta::db::Field* f = ds.findField(name))
                f->setLabel(label);
        }
        if (vorta::db::Field* f = ds.findField(u"DISCOUNT"_s))
            f->setDisplayFormat(u"0.00"_s);
    });
    DiscountCustomer->setHandler(DataSetEvent::AfterEdit, [this](AbstractDataSet& ds) {
        // A row the join left empty gets its link fields on the first edit. For a new customer the
        // key may still be null here, so ApplyDiscounts reads it again.
        if (ds.value(u"IDDiscountCategory"_s).isNull()) {
            ds.setValue(u"IDDiscountCategory"_s, ds.value(u"IDKey"_s));
            ds.setValue(u"IDCUSTOMER"_s, RecordKey());
        }
    });
    DiscountCustomer->setHandler(DataSetEvent::AfterPost, [this](AbstractDataSet& ds) {
        // IDKey is the category's key, not the customer's. The set holds it once however often the
        // row is posted.
        m_changedDiscounts.insert(ds.value(u"IDKey"_s).toLongLong());
    });
    // Passes only the categories of the current section: with section 3 current, a row with
    // IDCOMMODITYL0 3 stays and one with 4 is hidden. Without a current section nothing passes.
    DiscountCustomer->setFilter([this](const vorta::db::RowRef& row) {
        const int current = CommodityL0SQL->currentRow();
        if (current < 0)
            return false;
        return row.value(u"IDCOMMODITYL0"_s) ==
               CommodityL0SQL->value(current, CommodityL0SQL->fieldIndex(u"IDKEY"_s));
    });
    // Moving to another section re-applies the filter.
    connect(CommodityL0SQL, &AbstractDataSet::currentRowChanged, this, [this] {
        // The filter depends on a row of another dataset, so it is switched off and on to be
        // evaluated again. If BeforeSave has lifted it, it stays off.
        if (DiscountCustomer->isOpen() && DiscountCustomer->isFiltered()) {
            DiscountCustomer->setFiltered(false);
            DiscountCustomer->setFiltered(true);
        }
    });

    DiscountTree = new vorta::tree::DBTreeView(Tab);
    DiscountTree->setObjectName(u"DiscountTree"_s);
    l->addWidget(DiscountTree, 1);

    auto* nav = new QHBoxLayout;
    struct NavButton
    {
        const char16_t* Name;
        const char16_t* Hint;
        const char16_t* Icon;
        std::function<void()> Run;
    };
    const QList<NavButton> navButtons{
        {u"First", u"Первая", u"go-first", [this] { DiscountCustomer->first(); }},
        {u"Prior", u"Предыдущая", u"go-previous", [this] { DiscountCustomer->prior(); }},
        {u"Next", u"Следующая", u"go-next", [this] { DiscountCustomer->next(); }},
        {u"Last", u"Последняя", u"go-last", [this] { DiscountCustomer->last(); }},
        {u"Edit", u"Правка", u"document-edit", [this] { DiscountCustomer->edit(); }},
        {u"Post", u"Запись", u"dialog-ok-apply", [this] { DiscountCustomer->post(); }},
        {u"Cancel", u"Отмена", u"dialog-cancel", [this] { DiscountCustomer->cancel(); }},
        {u"Refresh", u"Обновить", u"view-refresh",
         [this] {
             // Refresh is ignored while changes are cached, so that a reread does not replace
             // discounts not yet written.
             if (!DiscountCustomer->hasPendingUpdates())
                 DiscountCustomer->refresh();
         }},
    };
    for (const NavButton& n : navButtons) {
        auto* b = new QToolButton(Tab);
        b->setObjectName(u"DiscountNav"_s + QString::fromUtf16(n.Name));
        b->setToolTip(QString::fromUtf16(n.Hint));
        b->setIcon(QIcon::fromTheme(QString::fromUtf16(n.Icon)));
        // The button list is local to this method, so the click handler takes its own copy of the
        // function; a reference would dangle once the build is over.
        const auto run = n.Run;
        connect(b, &QToolButton::clicked, this, [this, run] {
            if (!DiscountCustomer->isOpen())
                return;
            // A database error is shown to the user, while an Abort ends the step without a
            // message; the edit is updated after either.
            try {
                run();
            } catch (const vorta::db::Error& e) {
                vorta::ui::error(ServerErrorMessage(e), &Dialog());
            } catch (const vorta::db::Abort&) {
            }
            ShowCurrentDiscount();
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    l->addLayout(nav);
    auto* form = new QFormLayout;
    DiscountEdit = new QLineEdit(Tab);
    DiscountEdit->setObjectName(u"DiscountEdit"_s);
    form->addRow(new QLabel(u"Скидка"_s, Tab), DiscountEdit);
    l->addLayout(form);
    // textEdited fires only for the user's typing, so the setText in ShowCurrentDiscount does not
    // come back as an edit.
    connect(DiscountEdit, &QLineEdit::textEdited, this,
            &TCustomerDiscountPage::DiscountEditChanged);
    connect(DiscountCustomer, &AbstractDataSet::currentRowChanged, this,
            &TCustomerDiscountPage::ShowCurrentDiscount);
    connect(DiscountCustomer, &AbstractDataSet::layoutReset, this,
            &TCustomerDiscountPage::ShowCurrentDiscount);
}

void TCustomerDiscountPage::OpenDiscounts()
{
    if (!CommodityL0SQL || !FAppDM || !SystemDM)
        return;
    auto* trans = Dialog().EnsureDialogTrans();
    if (!trans)
        return;
    for (DataSet* ds : {CommodityL0SQL, DiscountCustomer}) {
        ds->setDatabase(FAppDM->FIBAppDB);
        ds->setTransaction(FAppDM->TrRead);
    }
    DiscountCustomer->setUpdateTransaction(trans);
    DiscountCustomer->setParam(u"IDKey"_s, RecordKey());
    if (SystemDM->OpenDataSet({CommodityL0SQL, DiscountCustomer}, true) != 0)
        return;
    m_discountsOpen = true;
    // Switched on only after both sets are open, because the filter reads the current section.
    SetDiscountFilter(true);
    DiscountTree->setLevels(
        {{CommodityL0SQL, vorta::tree::LabelTemplate(u"TEXT"_s), 32},
         {DiscountCustomer, vorta::tree::LabelTemplate(u"\"TEXT\" \"DISCOUNT\" %"_s), 51}});
    ShowCurrentDiscount();
}

void TCustomerDiscountPage::CloseDiscounts()
{
    if (!m_discountsOpen || !SystemDM)
        return;
    // The flag falls first, so a second call returns at once. The tree gives up its levels before
    // the datasets behind them close.
    m_discountsOpen = false;
    if (DiscountTree)
        DiscountTree->setLevels({});
    SystemDM->CloseDataSet({DiscountCustomer, CommodityL0SQL});
}

void TCustomerDiscountPage::SetDiscountFilter(bool On)
{
    if (DiscountCustomer && DiscountCustomer->isOpen()) {
        if (On && DiscountCustomer->isFiltered())
            DiscountCustomer->setFiltered(false);
        DiscountCustomer->setFiltered(On);
    }
}

void TCustomerDiscountPage::ShowCurrentDiscount()
{
    if (!DiscountEdit || !DiscountCustomer)
        return;
    vorta::db::Field* f = DiscountCustomer->isOpen() && DiscountCustomer->currentRow() >= 0
                              ? DiscountCustomer->findField(u"DISCOUNT"_s)
                              : nullptr;
    DiscountEdit->setEnabled(f != nullptr);
    const QString text = f ? f->displayText(true) : QString();
    // The text is left alone while the edit has focus, since rewriting it from the field after a
    // keystroke would disturb the entry.
    if (DiscountEdit->text() != text && !DiscountEdit->hasFocus())
        DiscountEdit->setText(text);
}

void TCustomerDiscountPage::DiscountEditChanged(const QString& Text)
{
    if (!DiscountCustomer || !DiscountCustomer->isOpen() || DiscountCustomer->currentRow() < 0)
        return;
    try {
        // The first keystroke opens the row for editing, which runs the AfterEdit handler; later
        // ones only change the value. The value counts as changed once the row is posted.
        if (!DiscountCustomer->isEditing())
            DiscountCustomer->edit();
        DiscountCustomer->setValue(u"DISCOUNT"_s, Text);
    } catch (const vorta::db::Error& e) {
        vorta::ui::error(ServerErrorMessage(e), &Dialog());
    }
}

bool TCustomerDiscountPage::ApplyDiscounts()
{
    if (!DiscountCustomer || !DiscountCustomer->isOpen())
        return true;
    try {
        // A row still being typed is posted first: that puts its key into the set tested next, and
        // without it the last discount would be missed.
        if (DiscountCustomer->isEditing())
            DiscountCustomer->post();
        if (m_changedDiscounts.isEmpty())
            return true;
        // A new customer has its key only now that it is saved.
        const QVariant customer = RecordKey();
        auto* trans = Dialog().EnsureDialogTrans();
        if (!trans->isActive())
            trans->start();
        vorta::db::Query insert(*FAppDM->FIBAppDB, *trans);
        insert.setSql(u"INSERT INTO DISCOUNTCUSTOMER(IDCUSTOMER,IDDISCOUNTCATEGORY,DISCOUNT) "
                      u"VALUES(?IDCUSTOMER,?IDDISCOUNTCATEGORY,?DISCOUNT)"_s);
        vorta::db::Query update(*FAppDM->FIBAppDB, *trans);
        // Runs the statement given to the dataset in BuildDiscountPage, so its parameter names
        // must agree with those set below.
        update.setSql(DiscountCustomer->updateSql());
        const int key = DiscountCustomer->fieldIndex(u"IDKEY"_s);
        const int discount = DiscountCustomer->fieldIndex(u"DISCOUNT"_s);
        const int inserted = DiscountCustomer->fieldIndex(u"INSERTED"_s);
        const int oldCustomer = DiscountCustomer->fieldIndex(u"IDCUSTOMER"_s);
        // Say categories 5 and 8 were posted for customer 12. Row 5 has Inserted null and is
        // inserted with 12, 5 and its discount; row 8 has Inserted 12 and is updated; the other
        // rows are skipped.
        for (int r = 0; r < DiscountCustomer->recordCount(); ++r) {
            const QVariant category = DiscountCustomer->value(r, key);
            if (!m_changedDiscounts.contains(category.toLongLong()))
                continue;
            const QVariant value = DiscountCustomer->value(r, discount);
            if (DiscountCustomer->value(r, inserted).isNull()) {
                insert.setParam(u"IDCUSTOMER"_s, customer);
                insert.setParam(u"IDDISCOUNTCATEGORY"_s, category);
                insert.setParam(u"DISCOUNT"_s, value);
                insert.exec();
            } else {
                update.setParam(u"IDCUSTOMER"_s, customer);
                update.setParam(u"IDDISCOUNTCATEGORY"_s, category);
                update.setParam(u"DISCOUNT"_s, value);
                update.setParam(u"OLD_IDCUSTOMER"_s, DiscountCustomer->value(r, oldCustomer));
                update.setParam(u"OLD_IDDISCOUNTCATEGORY"_s, category);
                update.exec();
            }
        }
        trans->commit();
        // The cached edits and the key set are cleared only after the commit. An earlier failure
        // skips both lines, so the next save tries the same rows again.
        DiscountCustomer->cancelUpdates();
        m_changedDiscounts.clear();
        return true;
    } catch (const vorta::db::Error& e) {
        // The rollback undoes rows already sent in this pass, so a retry does not insert them
        // twice.
        if (Dialog().DialogTrans && Dialog().DialogTrans->isActive())
            Dialog().DialogTrans->rollback();
        vorta::ui::error(ServerErrorMessage(e), &Dialog());
        return false;
    }
}
