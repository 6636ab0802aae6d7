#pragma once

#include "platform/expr/Node.h"
#include "platform/expr/Resolver.h"
#include "platform/expr/Value.h"

#include <QString>
#include <QStringList>

namespace vorta::expr {

// An expression compiled once and evaluated many times, against a resolver for its names
// (compared without regard to case). Copies share the compiled tree.
class Expression
{
public:
    Expression() = default;
    // Throws Error (with the position) when the text is not an expression.
    static Expression compile(const QString& text);

    // Throws Error for a division by zero, a non-finite result, an unknown name or operands
    // that do not go together, positioned at the operator or name.
    Value evaluate(Resolver& resolver) const;

    QString text() const { return m_text; }
    bool isNull() const { return !m_root; }
    // Every name the expression reads, in upper case, each once.
    QStringList names() const;

private:
    Value evaluate(const Node& node, Resolver& resolver) const;

    QString m_text;
    NodePtr m_root;
};

} // namespace vorta::expr
