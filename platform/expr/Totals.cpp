/*
 * Accumulates an expression's aggregates row by row. The constructor makes one slot per aggregate
 * node, add() feeds the slots from the current row, and value() derives a result without changing
 * the slot, so it can be read between rows. reset() clears the figures for the next group and
 * keeps the slots.
 */
#include "platform/expr/Totals.h"

#include "platform/expr/Arithmetic.h"

namespace vorta::expr {

Totals::Totals(const Expression& expression) : m_expression(expression)
{
    for (const NodePtr& node : expression.aggregates())
        m_slots.push_back(
            {node->upperName, node->operands.empty() ? nullptr : node->operands[0], {}, {}, 0});
}

void Totals::reset()
{
    for (Slot& s : m_slots) {
        s.sum = Value();
        s.extreme = Value();
        s.count = 0;
    }
}

void Totals::add(Resolver& row)
{
    for (Slot& s : m_slots) {
        // COUNT() has no argument to evaluate, so the row counts whatever its fields hold.
        if (!s.argument) {
            ++s.count;
            continue;
        }
        const Value v = m_expression.evaluateNode(*s.argument, row, nullptr);
        if (v.isNull())
            continue;
        // Nulls never get here, so AVG divides by the non-null values: 10, null, 20 give 30 / 2 =
        // 15.
        ++s.count;
        if (s.function == QLatin1String("SUM") || s.function == QLatin1String("AVG")) {
            // The first value is taken as it is, not added to a zero, and so keeps its own type.
            s.sum = s.sum.isNull() ? v : Arithmetic::add(s.sum, v);
        } else if (s.function == QLatin1String("MIN") || s.function == QLatin1String("MAX")) {
            const bool max = s.function == QLatin1String("MAX");
            const std::optional<int> c = Arithmetic::compare(v, s.extreme);
            // The first value always wins; later ones replace it only when the comparison has a
            // result, and ties keep the earlier one.
            if (s.extreme.isNull() || (c && (max ? *c > 0 : *c < 0)))
                s.extreme = v;
        }
    }
}

Value Totals::value(int slot) const
{
    // at() throws for a slot number outside the list.
    const Slot& s = m_slots.at(size_t(slot));
    if (s.function == QLatin1String("COUNT"))
        return Value::integer(s.count);
    if (s.function == QLatin1String("SUM"))
        return s.sum.isNull() ? Value::integer(0) : s.sum;
    if (s.function == QLatin1String("AVG"))
        return s.count == 0 ? Value() : Arithmetic::divide(s.sum, Value::integer(s.count));
    return s.extreme;
}

} // namespace vorta::expr
