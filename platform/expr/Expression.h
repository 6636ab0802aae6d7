#pragma once

#include "platform/expr/Node.h"
#include "platform/expr/Resolver.h"
#include "platform/expr/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vorta::expr {

class Totals;

// An expression compiled once and evaluated many times, against a resolver for its names
// (compared without regard to case) and user functions. Copies share the compiled tree.
class Expression
{
public:
    Expression() = default;
    // Throws Error (with the position) when the text is not an expression.
    static Expression compile(const QString& text);

    // Throws Error for a division by zero, a non-finite result, an unknown name or function or
    // operands that do not go together, positioned at the operator, name or function. Aggregates
    // take their values from totals; without them an aggregate is an error.
    Value evaluate(Resolver& resolver, const Totals* totals = nullptr) const;

    QString text() const { return m_text; }
    bool isNull() const { return !m_root; }
    // Every name the expression reads, in upper case, each once.
    QStringList names() const;
    // The aggregate calls, by slot.
    const std::vector<NodePtr>& aggregates() const { return m_aggregates; }

    // One node of this expression's tree (Totals evaluates aggregate arguments with it).
    Value evaluateNode(const Node& node, Resolver& resolver, const Totals* totals) const;

private:
    Value call(const Node& node, Resolver& resolver, const Totals* totals) const;

    QString m_text;
    NodePtr m_root;
    std::vector<NodePtr> m_aggregates;
};

} // namespace vorta::expr
