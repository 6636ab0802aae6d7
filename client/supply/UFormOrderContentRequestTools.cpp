// The commands of the supply order window that work on the whole order: the import of
// proposed quantities, the transport charge, the receipt made from the order and the receipts
// opened from it.
#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "client/shell/USetTransportDlg.h"
#include "client/shell/USystemDM.h"
#include "client/supply/UFormImport.h"
#include "client/supply/UFormOrderContentRequest.h"
#include "client/supply/USupplyDataSets.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetsContainer.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Ui.h"

#include <QDateEdit>
#include <QProgressBar>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace SupplyDataSets;
using vorta::db::DataSet;

namespace {

const QString kImported = u"Импорт завершен!"_s;
const QString kNothingImported = u"Импорт не выполнен: ни одна строка не добавлена!"_s;
const QString kLinesSkipped = u"Не импортировано строк (отказ сервера): %1"_s;
const QString kNoOrderTotal =
    u"Сумма заказа равна нулю: транспортный сбор распределить не на что!"_s;
const QString kTransportKept =
    u"Транспортный сбор не изменен в строках без количества или цены: %1"_s;
const QString kTransportFailed = u"Не сохранено строк: %1"_s;

// A null field reads as 0, so the calculations below need no null checks. Where null and 0 must
// differ, as with the slave quantities, the field is tested separately.
double Number(const DataSet& Ds, const QString& Field)
{
    return Ds.value(Field).toDouble();
}

} // namespace

// Creates the read-only queries of the import. MasterSQL lists the items of one catalogue section;
// the others are reopened with new parameters as the import moves from item to item. They are not
// in the event container, so opening and closing them has no side effects in this window.
void TFormOrderContentRequest::CreateImportDataSets()
{
    TFAppDM* appDM = Context().AppDM;
    // The item's multiplicity comes along, so that proposals can respect it.
    MasterSQL = NewDataSet(
        appDM, this, u"MasterSQL"_s,
        u"Select C.IDKey as IDCOMMODITYDETAILS, C.PricePrivate, C.SaleDiscount, C.TaxDuties, "
        u"C.TransportDuties, C.CustomerDuties, C.IDCurrency as IDCurrency1, C.QuantityPlane, "
        u"C.Factor from CommodityDetails C,CommodityL0 D,CommodityL1 E,CommodityL2 F,Commodity G "
        u"where C.idcommodity=G.IDKey and G.idcommodityl2=F.IDKey and F.idcommodityl1=E.IDKey "
        u"and E.idcommodityl0=D.IDKey and D.IDKey=?IDKey"_s);
    // Picks the newest rate dated on or before ?IDDate for the pair of currencies. If rates exist
    // for the 1st and the 10th, an order of the 7th gets the one of the 1st; an order dated before
    // the first rate gets no row.
    ExchangeImport = NewDataSet(
        appDM, this, u"ExchangeImport"_s,
        u"Select D.Amount from Exchange D where D.IDCurrency1=?IDCurrency1 and "
        u"D.IDCurrency2=?IDCurrency2 and D.IDDate = (Select Max(R.IDDate) from Exchange R where "
        u"R.IDDate<=?IDDate and R.IDCurrency1=?IDCurrency1 and R.IDCurrency2=?IDCurrency2)"_s);
    // What customers still wait for: an ordered quantity of 10 with 3 and 2 already taken from the
    // two depots counts as 5. The test for more than 0 applies to each customer line before the
    // sum, so a line delivered in excess cannot reduce the need of another. The colour is filled
    // in below, 0 for the right query and 1 for the left.
    const QString orders =
        u"Select A.IDCOMMODITYDETAILS, A.IDCOLOR, Sum(A.quantity-(A.quantitydepot1+"
        u"A.quantitydepot2)) as Quantity from ordercontent A,Orderlist B,CommodityDetails C where "
        u"A.quantity-(A.quantitydepot1+A.quantitydepot2)>0 and A.idorderlist=b.idkey and "
        u"B.ISCalculated=0 and A.IDColor=%1 and (B.IDDate between ?DateStart and ?DateEnd) and "
        u"C.IDKey=A.IDCommodityDetails and C.IDKey=?IDCommodityDetails group by "
        u"A.IDCOMMODITYDETAILS, A.IDCOLOR"_s;
    SlaveSQLRight = NewDataSet(appDM, this, u"SlaveSQLRight"_s, orders.arg(0));
    SlaveSQLLeft = NewDataSet(appDM, this, u"SlaveSQLLeft"_s, orders.arg(1));
    // The blue stock up to the order's date. A sum of 0 or less gives no row, which SlaveQuantity
    // turns into an empty value and ImportLines then treats as no stock at all.
    SlaveSQLRem = NewDataSet(
        appDM, this, u"SlaveSQLRem"_s,
        u"Select IDCOMMODITYDETAILS,Sum(Quantity) as Quantity from Remainder where "
        u"IDCommodityDetails=?IDCommodityDetails and IDColor=1 and IDDate<=?IDDate Group by "
        u"IDCOMMODITYDETAILS Having Sum(Quantity)>0"_s);
    for (DataSet* ds : {MasterSQL, ExchangeImport, SlaveSQLRight, SlaveSQLLeft, SlaveSQLRem})
        ds->setReadOnly(true);
}

// Uses only its arguments, so the rule can be checked without a database. Take Right 4, Left 3,
// Plan 10 and Stock 6, a shortfall of 4: choice 0 proposes red 4 and blue 3, choice 1 proposes
// blue 4, and choice 2 proposes red 4 and blue 7.
QList<TFormOrderContentRequest::TImportLine>
TFormOrderContentRequest::ImportLines(int Choice, std::optional<double> Right,
                                      std::optional<double> Left, double Plan,
                                      std::optional<double> Stock)
{
    QList<TImportLine> lines;
    if ((Choice == 0 || Choice == 2) && Right)
        lines.append({0, *Right});
    if (Choice == 0 && Left)
        lines.append({1, *Left});
    // The shortfall of the blue stock under the minimum stock.
    double shortfall = 0;
    // With no stock row the whole minimum is missing. Stock at or above the minimum leaves the
    // shortfall at 0, so a surplus is never set off against customer orders.
    if (Plan > 0 && !Stock)
        shortfall = Plan;
    else if (Plan > 0 && Plan - *Stock > 0)
        shortfall = Plan - *Stock;
    if (Choice == 1 && shortfall > 0)
        lines.append({1, shortfall});
    // Blue orders and the shortfall go into one line here, so an item gets at most one line per
    // colour.
    if (Choice == 2) {
        const double q = shortfall + (Left ? *Left : 0);
        if (q > 0)
            lines.append({1, q});
    }
    return lines;
}

double TFormOrderContentRequest::RoundUpToFactor(double Quantity, double Factor)
{
    if (Factor <= 0)
        return Quantity;
    // A quantity already a multiple (up to cents) stays as it is.
    const double units = RoundHalfUp(Quantity / Factor, 6);
    // With a factor of 10, a quantity of 25 gives 2.5 units, rounded up to 3, so 30 is proposed.
    // The units were rounded to six places first because a division can end just above a whole
    // number, and ceil would then add a full extra unit.
    return RoundHalfUp(std::ceil(units) * Factor, 2);
}

// Reads one figure for the item MasterSQL stands on. The query is closed before the parameter
// changes, since an open one would go on showing the previous item, and closed again afterwards.
// No row and a null sum both give an empty result, which ImportLines tells apart from a quantity.
std::optional<double> TFormOrderContentRequest::SlaveQuantity(DataSet* Slave)
{
    Slave->close();
    Slave->setParam(u"IDCommodityDetails"_s, MasterSQL->value(u"IDCOMMODITYDETAILS"_s));
    Slave->open();
    std::optional<double> quantity;
    if (!Slave->isEmpty() && !Slave->value(u"QUANTITY"_s).isNull())
        quantity = Slave->value(u"QUANTITY"_s).toDouble();
    Slave->close();
    return quantity;
}

double TFormOrderContentRequest::ImportRate()
{
    const QString from = MasterSQL->value(u"IDCURRENCY1"_s).toString().trimmed();
    // A currency into itself needs no stored rate.
    if (!from.isEmpty() &&
        from.compare(OrderListRequest->value(u"IDCURRENCY"_s).toString().trimmed(),
                     Qt::CaseInsensitive) == 0)
        return 1;
    // Only the source currency changes from item to item. The target currency and the date were
    // set once by ImportFromContentExecute before the loop.
    ExchangeImport->close();
    ExchangeImport->setParam(u"IDCurrency1"_s, from);
    ExchangeImport->open();
    // Without a rate the result is 0, and since AppendImportLine multiplies by it, the prices of
    // that line become 0 too.
    const double rate = ExchangeImport->isEmpty() ? 0 : Number(*ExchangeImport, u"AMOUNT"_s);
    ExchangeImport->close();
    return rate;
}

// Writes one line without the help of the event handler, so it has to set the order key, the
// colour, the quantities and the prices and compute the cost itself. The post stays in the open
// write transaction; the commit for all lines is made by ImportFromContentExecute.
bool TFormOrderContentRequest::AppendImportLine(int Color, double Quantity, double Rate)
{
    DataSet* lines = OrderContentRequest;
    try {
        lines->append();
        // The price is converted first and discounted afterwards. An item price of 100 at a rate
        // of 1.2 is 120; a discount of 5 percent takes off 6, so the line gets 114 as its price
        // and 120 as the expected one.
        const double price = Number(*MasterSQL, u"PRICEPRIVATE"_s) * Rate;
        const double discount = Number(*MasterSQL, u"SALEDISCOUNT"_s);
        // As a line taken from the catalogue: the supplier's discount is in the price, and kept
        // only as the expected discount.
        const double original = price - RoundHalfUp(price * discount / 100, 2);
        lines->setValue(u"IDORDERLISTREQUEST"_s, OrderListRequest->value(u"IDKEY"_s));
        lines->setValue(u"IDCOMMODITYDETAILS"_s, MasterSQL->value(u"IDCOMMODITYDETAILS"_s));
        lines->setValue(u"IDCOLOR"_s, Color);
        lines->setValue(u"DISCOUNTEXPECT"_s, discount);
        lines->setValue(u"PRICEOWNER"_s, RoundHalfUp(original, 2));
        lines->setValue(u"PRICEORIGINAL"_s, RoundHalfUp(original, 2));
        lines->setValue(u"PRICEEXPECT"_s, RoundHalfUp(price, 2));
        lines->setValue(u"QUANTITY"_s, Quantity);
        lines->setValue(u"QUANTITYORIGINAL"_s, Quantity);
        lines->setValue(u"SALEDISCOUNT"_s, 0);
        for (const QString& f : {u"TRANSPORTDUTIES"_s, u"CUSTOMERDUTIES"_s, u"TAXDUTIES"_s})
            lines->setValue(f, Number(*MasterSQL, f));
        // The BeforePost event that normally does this is switched off during the import. The call
        // must follow the assignments above, because the cost is worked out from the line's own
        // fields.
        if (Context().AppDM)
            Context().AppDM->GetCostPrice(lines);
        lines->post();
        return true;
    } catch (const vorta::db::Error&) {
    } catch (const vorta::db::Abort&) {
    }
    // A refused line is still in its editing state and has to be given up before the next append.
    // The cancel does not roll anything back here, as the event handler is off, so the lines
    // posted earlier stay in the transaction.
    if (lines->isEditing())
        lines->cancel();
    return false;
}

// Goes through the items in order and asks for quantities, rate and lines of each. A refused line
// only raises Skipped, whereas a database error in one of the queries leaves this method and ends
// the whole import.
void TFormOrderContentRequest::ImportItems(int Choice, bool Factors, int& Skipped)
{
    QProgressBar* progress = Context().System ? Context().System->ProgressBar() : nullptr;
    const int rows = MasterSQL->recordCount();
    if (progress) {
        // The last value set below is the number of rows, one short of the maximum, so the bar
        // does not count as complete until the caller resets it.
        progress->setRange(0, rows + 1);
        progress->setValue(0);
    }
    for (int row = 0; row < rows; ++row) {
        // SlaveQuantity, ImportRate and AppendImportLine all read the current row of MasterSQL, so
        // the position must not change until the item is done.
        MasterSQL->setCurrentRow(row);
        const std::optional<double> right = SlaveQuantity(SlaveSQLRight);
        const std::optional<double> left = SlaveQuantity(SlaveSQLLeft);
        const std::optional<double> stock = SlaveQuantity(SlaveSQLRem);
        const double plan = Number(*MasterSQL, u"QUANTITYPLANE"_s);
        const QList<TImportLine> lines = ImportLines(Choice, right, left, plan, stock);
        // An item that needs nothing costs no query for its rate.
        const double rate = lines.isEmpty() ? 0 : ImportRate();
        for (const TImportLine& line : lines) {
            // Rounding is applied to each proposed line by itself. With a factor of 10, red 4 and
            // blue 7 become 10 and 10, not 20 split in some other way.
            const double quantity =
                Factors ? RoundUpToFactor(line.Quantity, Number(*MasterSQL, u"FACTOR"_s))
                        : line.Quantity;
            if (!AppendImportLine(line.Color, quantity, rate))
                ++Skipped;
        }
        if (progress)
            progress->setValue(row + 1);
    }
}

// Runs in phases: save a line being edited, ask for section, period and choice, set the
// parameters, then post all lines in one transaction with the event handler switched off. After
// that the normal state is restored before anything is refreshed or reported, whether the import
// succeeded or failed.
void TFormOrderContentRequest::ImportFromContentExecute()
{
    TFAppDM* appDM = Context().AppDM;
    TSystemDM* system = Context().System;
    if (!appDM || !system || !OrderListRequest->isOpen() || !OrderContentRequest->isOpen())
        return;
    // A line being edited is saved the usual way (its cost computed) before the import's own
    // posts, or the import does not start.
    if (OrderContentRequest->isEditing()) {
        // This post still runs with the events switched on. If it is refused the line stays in
        // editing, which is how the test below notices it.
        RunGuarded([this] { OrderContentRequest->post(); });
        if (OrderContentRequest->isEditing())
            return;
    }
    DataSet* sections = appDM->CommodityL0Dlg;
    system->OpenDataSet({sections}, true);
    const QDate date = OrderListRequest->value(u"IDDATE"_s).toDate();
    TFormImport dialog(sections, this);
    dialog.DateStartEdit->setDate(TSystemDM::SetPeriodView(0, date));
    dialog.DateEndEdit->setDate(date);
    const bool confirmed = vorta::ui::exec(dialog) == QDialog::Accepted;
    // The dialog was built on the sections data set, so its choice of section is read before that
    // data set is closed. A confirmed dialog without a section ends the command like a cancelled
    // one.
    const QVariant section = dialog.SectionKey();
    const int choice = dialog.Choice();
    system->CloseDataSet({sections});
    if (!confirmed || section.isNull())
        return;

    // These parameters are the same for every item and are set once. The item key and the source
    // currency are set by SlaveQuantity and ImportRate.
    ExchangeImport->setParam(u"IDCurrency2"_s, OrderListRequest->value(u"IDCURRENCY"_s));
    ExchangeImport->setParam(u"IDDate"_s, date);
    SlaveSQLRem->setParam(u"IDDate"_s, date);
    for (DataSet* ds : {SlaveSQLRight, SlaveSQLLeft}) {
        ds->setParam(u"DateStart"_s, dialog.DateStart());
        ds->setParam(u"DateEnd"_s, dialog.DateEnd());
    }
    MasterSQL->setParam(u"IDKey"_s, section);
    if (system->OpenDataSet({MasterSQL}, true) != 0)
        return;

    // No defaults of a new line, no record dialog and no commit per line: the import commits
    // once, at its end.
    DealershipCont->setActive(false);
    // Makes the post error handler hand errors back without a message and without a rollback. In
    // grid mode a rollback after one refused line would also take back the lines imported before
    // it.
    m_importing = true;
    int skipped = 0;
    std::optional<QString> failure;
    try {
        // Rounding to the item's factor is the default. It is switched off only by a stored option
        // of 0; a missing row or a null leaves it on.
        bool factors = true;
        vorta::db::Query options(*appDM->FIBAppDB, *appDM->TrRead);
        options.setSql(u"Select Op5 from Options"_s);
        options.exec();
        if (options.next() && !options.value(0).isNull())
            factors = options.value(0).toInt() != 0;
        options.close();
        ImportItems(choice, factors, skipped);
        // One commit for all accepted lines. If no line was written there may be no active
        // transaction to commit.
        if (appDM->TrWrite->isActive())
            appDM->TrWrite->commit();
    } catch (const vorta::db::Error& e) {
        // The text is taken before the cleanup, which can raise an error of its own. The rollback
        // below removes every line posted by this import, so a failure leaves none of them behind.
        failure = ServerErrorMessage(e);
        try {
            if (OrderContentRequest->isEditing())
                OrderContentRequest->cancel();
            if (appDM->TrWrite->isActive())
                appDM->TrWrite->rollback();
        } catch (const vorta::db::Error&) {
            // The first error is the one the user needs.
        }
    }
    if (QProgressBar* progress = system->ProgressBar()) {
        progress->setRange(0, 100);
        progress->setValue(0);
    }
    // Both switches go back before the refresh, so that the events of the reopened lines reach the
    // handler again, and a later edit is treated normally.
    m_importing = false;
    DealershipCont->setActive(true);
    system->CloseDataSet({MasterSQL, ExchangeImport, SlaveSQLRight, SlaveSQLLeft, SlaveSQLRem});
    system->RefreshDataSet({OrderContentRequest});
    system->RefreshDataSetCheck({OrderListRequest});
    // Two messages are shown on failure: the server's reason first, then the fact that no line was
    // added. Refused single lines are not a failure; they are reported as a count after the
    // success message.
    if (failure) {
        vorta::ui::error(*failure, this);
        vorta::ui::error(kNothingImported, this);
        return;
    }
    vorta::ui::information(kImported, this);
    if (skipped > 0)
        vorta::ui::warning(kLinesSkipped.arg(skipped), this);
}

// Spreads a transport total over the lines in proportion to a rate taken from the order's amount.
// Each line is saved on its own, so an error in one line does not take back those already done,
// and the counts at the end tell the user which part was left.
void TFormOrderContentRequest::SetTransportDutiesExecute()
{
    TSystemDM* system = Context().System;
    double amount = 0;
    if (!TSetTransportDlg::Execute(this, amount) || !system || !OrderListRequest->isOpen() ||
        !OrderContentRequest->isOpen())
        return;
    // The rate is worked out from the order's stored amount, so the row is read again in case
    // lines were changed since it was loaded.
    if (system->RefreshDataSet({OrderListRequest}) != 0)
        return;
    // The amount is the divisor of the spread. It is compared after rounding to cents, so a
    // remainder such as 0.001 also counts as zero.
    const QVariant total = OrderListRequest->value(u"AMOUNT"_s);
    if (total.isNull() || RoundHalfUp(total.toDouble(), 2) == 0) {
        vorta::ui::warning(kNoOrderTotal, this);
        return;
    }
    const std::optional<double> rate = TSetTransportDlg::TransportRate(amount, total.toDouble());
    if (!rate)
        return;
    // The keys first: a post may move its line when the lines are sorted by a changed column.
    QList<int> keys;
    // Reads the keys by row number, which leaves the current row where it is.
    for (int row = 0; row < OrderContentRequest->recordCount(); ++row)
        keys
            << OrderContentRequest->value(row, OrderContentRequest->fieldIndex(u"IDKEY"_s)).toInt();
    // The walk needs grid mode whatever the user has chosen: edit() then does not pass the line to
    // the form handler, and every post is committed by the event handler. The user's mode is put
    // back afterwards.
    const bool wasGrid = GridEditing();
    SetGridEditing(true);
    m_walking = true;
    int kept = 0;
    int failed = 0;
    for (int key : std::as_const(keys)) {
        // A line that can no longer be found by its key is passed over and appears in neither
        // count.
        if (!OrderContentRequest->locate(u"IDKEY"_s, key))
            continue;
        const double price = Number(*OrderContentRequest, u"PRICEORIGINAL"_s);
        const double quantity = Number(*OrderContentRequest, u"QUANTITYORIGINAL"_s);
        const std::optional<double> duties =
            TSetTransportDlg::LineTransportDuties(*rate, price * quantity, quantity, price);
        // No charge can be worked out for such a line, so it keeps its old value and is counted
        // for the closing note.
        if (!duties) {
            ++kept;
            continue;
        }
        try {
            // The post goes through BeforePost, so the cost price is computed again with the new
            // transport charge.
            OrderContentRequest->edit();
            OrderContentRequest->setValue(u"TRANSPORTDUTIES"_s, *duties);
            OrderContentRequest->post();
        } catch (const vorta::db::Error& e) {
            // Refused before the post (the edit itself): the message the post would show.
            vorta::ui::error(ServerErrorMessage(e), this);
            ++failed;
        } catch (const vorta::db::Abort&) {
            ++failed;
        }
        // After a refused post the line is still being edited. It is given up so that the next
        // locate and edit start from a clean state.
        if (OrderContentRequest->isEditing())
            OrderContentRequest->cancel();
    }
    // The flag held back the refresh that normally follows each saved line. It is cleared before
    // the single refresh below, which shows all new charges and the order's new amount together.
    m_walking = false;
    SetGridEditing(wasGrid);
    system->RefreshDataSet({OrderContentRequest, OrderListRequest});
    QStringList notes;
    if (kept > 0)
        notes << kTransportKept.arg(kept);
    if (failed > 0)
        notes << kTransportFailed.arg(failed);
    if (!notes.isEmpty())
        vorta::ui::warning(notes.join(u"\r"_s), this);
}

// Hands the order's key, supplier, currency and date to the application module, which makes the
// receipt. The action is enabled only while a line is current and not being edited, so an order
// without lines does not get this far.
void TFormOrderContentRequest::CreateInvoiceExecute()
{
    UpdateActions();
    if (!CreateInvoice->isEnabled() || !Context().AppDM)
        return;
    Context().AppDM->CreateInputInvoice(OrderListRequest->value(u"IDKEY"_s).toInt(),
                                        OrderListRequest->value(u"IDSUPPLIER"_s).toInt(),
                                        OrderListRequest->value(u"IDCURRENCY"_s).toString(),
                                        OrderListRequest->value(u"IDDATE"_s).toDate());
    // A new receipt can change figures of the order and its lines, so both are checked again.
    if (Context().System)
        Context().System->RefreshDataSetCheck({OrderContentRequest, OrderListRequest});
}

// Announces each receipt of the order through a signal and opens no window itself. With no
// receipts the loops have nothing to do and the command ends without a message.
void TFormOrderContentRequest::OpenInvoiceExecute()
{
    if (!Context().System || !Context().AppDM)
        return;
    AllInvoice->setParam(u"IDKey"_s, m_params.Key);
    if (Context().System->OpenDataSet({AllInvoice}, true) != 0)
        return;
    // The receipts are copied into a list first, and the signals are sent only after AllInvoice is
    // closed. A receiver that runs at once, or even starts this command again, then cannot disturb
    // the walk through the rows.
    QList<TModuleParams> invoices;
    const int rows = AllInvoice->recordCount();
    for (int row = 0; row < rows; ++row) {
        AllInvoice->setCurrentRow(row);
        TModuleParams p;
        p.Kind = 1;
        p.Key = AllInvoice->value(u"IDKEY"_s).toInt();
        p.Number = AllInvoice->value(u"IDNO"_s).toString();
        p.Date = AllInvoice->value(u"IDDATE"_s).toDateTime();
        // Gives a suffix such as " [S->D] Валюта EUR" for supplier S, depot D and currency EUR, so
        // that several opened receipts can be told apart by their titles.
        p.TitleSuffix = u" ["_s + AllInvoice->value(u"SUPPLIERTEXT"_s).toString() + u"->"_s +
                        AllInvoice->value(u"DEPOTTEXT"_s).toString() + u"]"_s + u" Валюта "_s +
                        AllInvoice->value(u"IDCURRENCY"_s).toString();
        invoices << p;
    }
    Context().System->CloseDataSet({AllInvoice});
    for (const TModuleParams& p : std::as_const(invoices))
        emit Context().AppDM->OpenDocumentRequested(p);
}
