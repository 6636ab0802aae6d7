#pragma once

#include "platform/expr/Expression.h"

#include <vector>

namespace vorta::expr {

// The running values of one expression's aggregates (SUM, COUNT, MIN, MAX, AVG) over the rows
// added since the last reset: a report footer keeps one per expression and adds every data row.
// SUM and COUNT of no rows are 0, MIN, MAX and AVG null; null arguments are skipped.
class Totals
{
public:
    Totals() = default;
    explicit Totals(const Expression& expression);

    bool isEmpty() const { return m_slots.empty(); }
    void reset();
    // Evaluates every aggregate's argument against the row the resolver stands on.
    void add(Resolver& row);
    Value value(int slot) const;

private:
    struct Slot
    {
        QString function;
        NodePtr argument;
        Value sum;
        Value extreme;
        qint64 count = 0;
    };
    Expression m_expression;
    std::vector<Slot> m_slots;
};

} // namespace vorta::expr
