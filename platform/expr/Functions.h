#pragma once

#include "platform/expr/Value.h"

#include <QList>
#include <QString>
#include <optional>

namespace vorta::expr {

// The functions every expression knows: FormatFloat, FormatDateTime, Copy, Length, Trim,
// UpperCase, LowerCase, Pos, Round, Abs, Date, Now. IIF and the aggregates are the evaluator's
// own, since they do not evaluate their arguments once each.
class Functions
{
public:
    // nullopt when the name is none of them; throws Error (no position) on wrong arguments.
    static std::optional<Value> call(const QString& upperName, const QList<Value>& args);
    static bool isAggregate(const QString& upperName);
    // Functions without arguments that may be written without parentheses: Date, Now.
    static bool isConstant(const QString& upperName);
};

} // namespace vorta::expr
