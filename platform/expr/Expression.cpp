#include "platform/expr/Expression.h"

#include "platform/expr/Arithmetic.h"
#include "platform/expr/Error.h"
#include "platform/expr/Parser.h"

namespace vorta::expr {

namespace {

void collectNames(const Node& node, QStringList& out)
{
    if (node.kind == Node::Kind::Name && !out.contains(node.upperName))
        out.append(node.upperName);
    for (const NodePtr& child : node.operands)
        collectNames(*child, out);
}

// Runs an operation, giving its errors the operator's position.
template <typename F> Value at(int position, F&& operation)
{
    try {
        return operation();
    } catch (const Error& e) {
        if (e.position() > 0)
            throw;
        throw Error(e.message(), position);
    }
}

} // namespace

Expression Expression::compile(const QString& text)
{
    Expression e;
    e.m_text = text;
    e.m_root = Parser(text).parse();
    return e;
}

Value Expression::evaluate(Resolver& resolver) const
{
    if (!m_root)
        return {};
    return evaluate(*m_root, resolver);
}

QStringList Expression::names() const
{
    QStringList out;
    if (m_root)
        collectNames(*m_root, out);
    return out;
}

Value Expression::evaluate(const Node& node, Resolver& resolver) const
{
    switch (node.kind) {
    case Node::Kind::Literal:
        return node.literal;
    case Node::Kind::Name: {
        std::optional<Value> v = resolver.value(node.upperName);
        if (!v)
            throw Error(QStringLiteral("Неизвестное имя «%1»").arg(node.name), node.position);
        return *v;
    }
    case Node::Kind::Negate: {
        const Value a = evaluate(*node.operands[0], resolver);
        return at(node.position, [&] { return Arithmetic::negate(a); });
    }
    default:
        break;
    }
    const Value a = evaluate(*node.operands[0], resolver);
    const Value b = evaluate(*node.operands[1], resolver);
    return at(node.position, [&] {
        switch (node.kind) {
        case Node::Kind::Add:
            return Arithmetic::add(a, b);
        case Node::Kind::Subtract:
            return Arithmetic::subtract(a, b);
        case Node::Kind::Multiply:
            return Arithmetic::multiply(a, b);
        default:
            return Arithmetic::divide(a, b);
        }
    });
}

} // namespace vorta::expr
