/*
 * Handles receipt lines, kind 1: it marks lines whose purchase price differs from the expected
 * one, fills in new lines from the header and the catalogue item, and spreads a transport sum over
 * the document. The expected price is a calculated field set through ExpectedPrice and compared in
 * the grid's cell hook. Posts made by hand and by the transport walk both pass LinesBeforePost,
 * which converts a changed cost price into PRICEOWNER at the rate from CostRate.
 */
#include "client/warehouse/UFormDealerShip01.h"

#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/shell/UCatalogPanel.h"
#include "client/shell/USetTransportDlg.h"
#include "client/shell/USystemDM.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/settings/PropStorage.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QItemSelectionModel>

using namespace Qt::StringLiterals;
using vorta::db::AbstractDataSet;
using vorta::db::DataSet;
using vorta::db::DataSetEvent;

namespace {

const QString kNoPurchaseTotal =
    u"Сумма документа в валюте документа равна нулю: транспортные расходы распределить нельзя!"_s;
const QString kNoTransport = u"Сумма транспортных расходов должна быть больше нуля!"_s;

} // namespace

// PricePlane and its handler are set up before OpenDocument, so the first read of the lines
// already calculates it. OpenDocument comes last because it calls this class's ConfigureCatalogue.
TFormDealerShip01::TFormDealerShip01(QWidget* Owner, const TModuleParams& Params,
                                     const TModuleContext& ModuleContext)
    : TFormDealerShip(Owner, Params, ModuleContext, 1)
{
    // The expected price of every line, for its red mark.
    Dealership->addField(u"PricePlane"_s, vorta::db::FieldType::Double,
                         vorta::db::FieldKind::Calculated);
    // Found once: the handler runs for every line each time the lines are read.
    Dealership->setHandler(DataSetEvent::OnCalcFields, [this](AbstractDataSet& d) {
        if (!m_priceExpect) {
            m_priceExpect = d.findField(u"PRICEEXPECT"_s);
            m_discountExpect = d.findField(u"DISCOUNTEXPECT"_s);
            m_pricePlane = d.findField(u"PricePlane"_s);
        }
        if (m_priceExpect && m_discountExpect && m_pricePlane)
            m_pricePlane->setValue(
                ExpectedPrice(m_priceExpect->value(), m_discountExpect->value()));
    });
    GridDealership->setCellParamsHook(
        [this](const QModelIndex& i, const vorta::grid::GridColumn&, vorta::grid::CellParams& p) {
            // The focused cell and selected cells keep their highlight colours.
            if (!Dealership->isOpen() ||
                (GridDealership->hasFocus() && GridDealership->currentIndex() == i) ||
                GridDealership->selectionModel()->isSelected(i))
                return;
            const int plane = Dealership->fieldIndex(u"PricePlane"_s);
            const int original = Dealership->fieldIndex(u"PRICEORIGINAL"_s);
            const double a = Dealership->value(i.row(), plane).toDouble();
            const double b = Dealership->value(i.row(), original).toDouble();
            // With prices rounded to two decimals, 0.004 lets floating-point noise pass but
            // catches a difference of 0.01. A line without an expected price has PricePlane 0, so
            // a purchase price of 12 turns red there too.
            if (qAbs(a - b) > 0.004)
                p.foreground = Qt::red;
        });
    SetTransportDuties = MakeAction(u"SetTransportDuties"_s, u"Сумма транспортных расходов"_s,
                                    u"Сумма транспортных расходов"_s, 15);
    connect(SetTransportDuties, &QAction::triggered, this,
            &TFormDealerShip01::SetTransportDutiesExecute);
    AddKindCommands({SetTransportDuties});
    SlavePropStorage->addStoredProp(u"SetTransportDuties.ShortCut"_s);
    OpenDocument();
}

// A missing price or discount gives 0. A price of 200 with a discount of 15 gives 200 - 15 * 200 /
// 100 = 170; a negative discount raises the price.
double TFormDealerShip01::ExpectedPrice(const QVariant& PriceExpect, const QVariant& DiscountExpect)
{
    if (PriceExpect.isNull() || DiscountExpect.isNull())
        return 0;
    const double price = PriceExpect.toDouble();
    return RoundHalfUp(price - DiscountExpect.toDouble() * price / 100, 2);
}

void TFormDealerShip01::ConfigureCatalogue()
{
    // Purchase prices are shown in the document currency at the rate of the document date.
    DataSet* items = CatalogItems();
    items->setParam(u"IDDate"_s, HeaderValue(u"IDDATE"_s).toDate());
    items->setParam(u"IDCurrencyDlg"_s, HeaderValue(u"IDCURRENCY"_s));
}

// Without a catalogue item the line gets just its document link, the header's values and neutral
// start values. With one, a price of 100 and a discount of 20 store PRICEORIGINAL 80, PRICEEXPECT
// 100 and DISCOUNTEXPECT 20; ExpectedPrice then also gives 80, so the new line is not red.
void TFormDealerShip01::NewLineDefaults(DataSet* Item)
{
    Dealership->setValue(u"IDINVOICE01"_s, HeaderValue(u"IDKEY"_s));
    TakeHeader({u"IDDATE"_s, u"IDCURRENCY"_s, u"IDDEPOT"_s});
    Dealership->setValue(u"IDCOLOR"_s, 0);
    Dealership->setValue(u"QUANTITY"_s, 1);
    Dealership->setValue(u"PRICEOWNER"_s, 0);
    Dealership->setValue(u"SALEDISCOUNT"_s, 0);
    if (!Item)
        return;
    TakeItem(*Item);
    // The supplier's discount is already in the purchase price: the line's own starts at 0.
    const QVariant expect = Item->value(u"NEWPRICEPRIVATE"_s);
    const double price = expect.isNull() ? 0.0 : expect.toDouble();
    const double discount = Item->value(u"SALEDISCOUNT"_s).toDouble();
    const double original = RoundHalfUp(price - discount * price / 100, 2);
    Dealership->setValue(u"PRICEORIGINAL"_s, original);
    Dealership->setValue(u"PRICEEXPECT"_s,
                         expect.isNull() ? QVariant() : QVariant(RoundHalfUp(price, 2)));
    Dealership->setValue(u"DISCOUNTEXPECT"_s, Item->value(u"SALEDISCOUNT"_s));
    Dealership->setValue(u"PRICECOST"_s, original);
    for (const QString& f : {u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s, u"TAXDUTIES"_s})
        Dealership->setValue(f, Item->value(f));
}

// The rate is kept in m_rate once found; a null answer is not kept, so the next call asks again.
QVariant TFormDealerShip01::CostRate()
{
    if (m_rate.isNull() && Context().AppDM && Context().System)
        m_rate = Context().AppDM->GetCurs(HeaderValue(u"IDCURRENCY"_s).toString(),
                                          Context().System->GetCurrencyName(),
                                          HeaderValue(u"IDDATE"_s).toDate());
    return m_rate;
}

// GetCostPrice runs first so that the comparison sees the cost price about to be stored. Old 100
// and new 105 at a rate of 1.2 give PRICEOWNER 126, while old 100 and new 100.003 count as
// unchanged. Going from null to a value counts as a change even if the value is 0. Without a rate
// PRICEOWNER stays as it is.
void TFormDealerShip01::LinesBeforePost()
{
    if (TFAppDM* appDM = Context().AppDM)
        appDM->GetCostPrice(Dealership);
    // The stock is booked at the cost price in the system currency: a changed cost price
    // carries its conversion along, a cost price left alone keeps what the user typed there.
    vorta::db::Field* cost = Dealership->findField(u"PRICECOST"_s);
    if (!cost)
        return;
    const QVariant before = cost->oldValue();
    const bool changed =
        before.isNull() != cost->isNull() || qAbs(before.toDouble() - cost->asDouble()) > 0.004;
    if (!changed)
        return;
    const QVariant rate = CostRate();
    if (!rate.isNull())
        Dealership->setValue(u"PRICEOWNER"_s, RoundHalfUp(cost->asDouble() * rate.toDouble(), 2));
}

void TFormDealerShip01::SetTransportDutiesExecute()
{
    double amount = 0;
    if (!TSetTransportDlg::Execute(this, amount))
        return;
    const std::optional<TTransportWalk> walk = SpreadTransport(amount);
    if (!walk)
        return;
    vorta::ui::information(u"Транспортные расходы распределены по строкам документа.\r"
                           u"Изменено строк: %1\r"
                           u"Без изменений (количество или цена закупки равны 0): %2\r"
                           u"Не удалось сохранить: %3"_s.arg(walk->Changed)
                               .arg(walk->Kept)
                               .arg(walk->Failed),
                           this);
}

// Posts an open edit first and then re-reads the header, so that the total takes that line in.
// Returns nullopt when no walk was made, otherwise the counts.
std::optional<TFormDealerShip01::TTransportWalk> TFormDealerShip01::SpreadTransport(double S)
{
    if (!Invoice->isOpen() || !Dealership->isOpen() || !Context().System)
        return std::nullopt;
    if (Dealership->isEditing() && !RunGuarded([this] { Dealership->post(); }))
        return std::nullopt;
    if (Context().System->RefreshDataSet({Invoice}) != 0)
        return std::nullopt;
    const QVariant total = Invoice->value(u"AMOUNTORIGINAL"_s);
    const double a = total.isNull() ? 0.0 : total.toDouble();
    if (a == 0) {
        vorta::ui::information(kNoPurchaseTotal, this);
        return std::nullopt;
    }
    const std::optional<double> rate = TSetTransportDlg::TransportRate(S, a);
    if (!rate) {
        vorta::ui::information(kNoTransport, this);
        return std::nullopt;
    }
    TTransportWalk walk;
    QList<vorta::db::Bookmark> rows;
    // The bookmarks are taken before the first post because a post may move a line in the sorted
    // rows; walking by row number could then skip or repeat lines.
    for (int r = 0; r < Dealership->recordCount(); ++r) {
        Dealership->setCurrentRow(r);
        rows << Dealership->bookmark();
    }
    // Each line is committed on its own; a refused one is cancelled and the walk goes on.
    m_walking = true;
    // While m_walking is set, the event handler commits each post without queueing a refresh, no
    // record dialog is called for, and the error handler rolls back without a message.
    Dealership->disableControls();
    for (const vorta::db::Bookmark& mark : std::as_const(rows)) {
        if (!Dealership->gotoBookmark(mark))
            continue;
        const std::optional<double> t = TSetTransportDlg::LineTransportDuties(
            *rate, Number(u"AMOUNTORIGINAL"_s), Number(u"QUANTITY"_s), Number(u"PRICEORIGINAL"_s));
        if (!t) {
            ++walk.Kept;
            continue;
        }
        try {
            Dealership->edit();
            Dealership->setValue(u"TRANSPORTDUTIES"_s, *t);
            Dealership->post();
            ++walk.Changed;
        } catch (const vorta::db::Error&) {
            ++walk.Failed;
        } catch (const vorta::db::Abort&) {
            ++walk.Failed;
        }
        // A refused post can leave the line in edit state. Cancelling it raises AfterCancel, which
        // rolls back, and frees the dataset for the next bookmark.
        if (Dealership->isEditing())
            Dealership->cancel();
    }
    m_walking = false;
    // The lines are re-read while the views are still switched off, so the grid redraws once, with
    // the final values.
    Context().System->RefreshDataSet({Dealership});
    Dealership->enableControls();
    return walk;
}
