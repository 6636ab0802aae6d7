// The price formulas of the catalogue items: the data set the recalculation reads and writes,
// the names a formula reads from the item, and the recalculation of a part of the catalogue.
#include "client/data/UDataSetGroup.h"
#include "client/data/UFAppDM.h"
#include "client/data/UServerError.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/expr/Error.h"
#include "platform/expr/Expression.h"
#include "platform/expr/Resolver.h"
#include "platform/expr/Value.h"
#include "platform/ui/Ui.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using vorta::db::DataSet;
using vorta::expr::Value;

namespace {

const QString kMacroSelect =
    u"Select E.IDKey, E.IDCommodity, D.IDCommodityL2, C.IDCommodityL1, B.IDCommodityL0, "
    "E.FormulaTarget, E.FormulaText, E.PricePrivate, E.PriceOwner, E.SaleDiscount, "
    "E.TransportDuties, E.TaxDuties, E.CustomerDuties from CommodityL0 A,CommodityL1 B,"
    "CommodityL2 C,Commodity D,CommodityDetails E where E.IDCommodity=D.IDKey and "
    "D.IDCommodityL2=C.IDKey and C.IDCommodityL1=B.IDKey and B.IDCommodityL0=A.IDKey and "
    "@@MacroFilter%E.IDKey>0@"_s;
const QString kMacroUpdate = u"UPDATE COMMODITYDETAILS SET PRICEPRIVATE = ?PRICEPRIVATE, "
                             "PRICEOWNER = ?PRICEOWNER WHERE IDKEY = ?OLD_IDKEY"_s;

// The formula names read straight from a column of the item.
const QHash<QString, QString>& ColumnNames()
{
    static const QHash<QString, QString> names{
        {u"PRICEIN"_s, u"PRICEPRIVATE"_s},          {u"PRICEOUT"_s, u"PRICEOWNER"_s},
        {u"SALEDISCOUNT"_s, u"SALEDISCOUNT"_s},     {u"TRANSPORTDUTIES"_s, u"TRANSPORTDUTIES"_s},
        {u"CUSTOMERDUTIES"_s, u"CUSTOMERDUTIES"_s}, {u"TAXDUTIES"_s, u"TAXDUTIES"_s}};
    return names;
}

const QString kPriceInFull = u"PRICEINFULL"_s;

double NumberOf(const DataSet& dataSet, const QString& column)
{
    const vorta::db::Field* field = dataSet.findField(column);
    return field && !field->isNull() ? field->asDouble() : 0.0;
}

// The full purchase cost: discount, then transport on the discounted price, customs on the
// price with transport, tax on the price with both, each partial amount rounded to cents.
double PriceInFull(const DataSet& item)
{
    const double price = NumberOf(item, u"PRICEPRIVATE"_s);
    const double discounted =
        RoundHalfUp(price - NumberOf(item, u"SALEDISCOUNT"_s) * price / 100, 2);
    const double transport =
        discounted + RoundHalfUp(NumberOf(item, u"TRANSPORTDUTIES"_s) * discounted / 100, 2);
    const double customs =
        transport + RoundHalfUp(NumberOf(item, u"CUSTOMERDUTIES"_s) * transport / 100, 2);
    return customs + RoundHalfUp(NumberOf(item, u"TAXDUTIES"_s) * customs / 100, 2);
}

// A number the formula can keep exact when it is a whole number of cents.
Value CentsValue(double amount)
{
    if (auto d = vorta::db::Decimal::fromDouble(amount, 2))
        return Value(*d);
    return Value(amount);
}

double ResultOf(const Value& v)
{
    // An empty formula result (a null operand) stores 0, as a formula's result starts at 0.
    return v.isNumber() ? v.toDouble() : 0.0;
}

} // namespace

void TFAppDM::CreateMacroDataSet()
{
    MacroDataSet = new DataSet(this);
    MacroDataSet->setName(u"MacroDataSet"_s);
    MacroDataSet->setDatabase(FIBAppDB);
    MacroDataSet->setTransaction(TrRead);
    MacroDataSet->setUpdateTransaction(TrWrite);
    MacroDataSet->setSelectSql(kMacroSelect);
    MacroDataSet->setUpdateSql(kMacroUpdate);
    // No post-error handler: the common one rolls back TrWrite, which would drop the rows the
    // run has already written while the loop goes on.
}

std::optional<Value> TFAppDM::ConstValue(const QString& Name) const
{
    const QString name = Name.toUpper();
    if (name == kPriceInFull)
        return CentsValue(PriceInFull(*MacroDataSet));
    const auto column = ColumnNames().constFind(name);
    if (column == ColumnNames().constEnd())
        return std::nullopt;
    const vorta::db::Field* field = MacroDataSet->findField(*column);
    if (!field || field->isNull())
        return Value::integer(0);
    return Value::fromVariant(field->value());
}

const vorta::expr::Expression& TFAppDM::CompiledMacro(const QString& FormulaText)
{
    if (auto found = m_macros.constFind(FormulaText); found != m_macros.constEnd())
        return **found;
    if (auto failed = m_macroErrors.constFind(FormulaText); failed != m_macroErrors.constEnd())
        throw **failed;
    try {
        auto compiled = std::make_shared<const vorta::expr::Expression>(
            vorta::expr::Expression::compile(FormulaText));
        return **m_macros.insert(FormulaText, compiled);
    } catch (const vorta::expr::Error& e) {
        m_macroErrors.insert(FormulaText, std::make_shared<const vorta::expr::Error>(e));
        throw;
    }
}

double TFAppDM::RunMacro(const QString& FormulaText)
{
    vorta::expr::FunctionResolver names([this](const QString& name) { return ConstValue(name); });
    return ResultOf(CompiledMacro(FormulaText).evaluate(names));
}

std::optional<QString> TFAppDM::CheckFormula(const QString& FormulaText)
{
    vorta::expr::FunctionResolver ones([](const QString& name) -> std::optional<Value> {
        if (name == kPriceInFull || ColumnNames().contains(name))
            return Value::integer(1);
        return std::nullopt;
    });
    try {
        vorta::expr::Expression::compile(FormulaText).evaluate(ones);
        return std::nullopt;
    } catch (const vorta::expr::Error& e) {
        return e.text();
    }
}

TMacroRunResult TFAppDM::RecalculatePrices(const std::function<void(int, int)>& Progress)
{
    TMacroRunResult result;
    MacroDataSet->setCachedUpdates(false);
    if (OpenDataSet({MacroDataSet}, true) != 0)
        return result;
    result.Opened = true;
    const auto done = qScopeGuard([&] {
        if (Progress)
            Progress(0, 100);
        MacroDataSet->close();
        m_macros.clear();
        m_macroErrors.clear();
    });
    const int count = MacroDataSet->recordCount();
    if (Progress)
        Progress(0, count + 1);
    MacroDataSet->disableControls();
    const auto enable = qScopeGuard([&] { MacroDataSet->enableControls(); });
    vorta::db::Field* text = MacroDataSet->fieldByName(u"FORMULATEXT"_s);
    vorta::db::Field* target = MacroDataSet->fieldByName(u"FORMULATARGET"_s);
    const QString priceColumn[2] = {u"PRICEPRIVATE"_s, u"PRICEOWNER"_s};
    for (int row = 0; row < count; ++row) {
        MacroDataSet->setCurrentRow(row);
        ++result.Rows;
        try {
            MacroDataSet->edit();
            const QString formula = text->asString();
            if (!formula.trimmed().isEmpty()) {
                const double price = RoundHalfUp(RunMacro(formula), 2);
                const bool toOwner = !target->isNull() && target->asInteger() != 0;
                const auto cents = vorta::db::Decimal::fromDouble(price, 2);
                if (!cents)
                    throw vorta::expr::Error(u"Результат вне допустимого диапазона"_s, 0);
                MacroDataSet->setValue(priceColumn[toOwner ? 1 : 0], cents->toVariant());
            }
            MacroDataSet->post();
        } catch (const std::exception&) {
            // Only this row is dropped; the run goes on and reports how many were skipped.
            ++result.Skipped;
            if (MacroDataSet->isEditing())
                MacroDataSet->cancel();
        }
        if (Progress)
            Progress(row + 1, count + 1);
    }
    try {
        if (TrWrite->isActive())
            TrWrite->commit();
        result.Committed = true;
    } catch (const vorta::db::Error& e) {
        try {
            if (TrWrite->isActive())
                TrWrite->rollback();
        } catch (const vorta::db::Error&) {
            // A transaction the server refuses to commit is gone with its connection.
        }
        vorta::ui::error(ServerErrorMessage(e));
    }
    return result;
}
