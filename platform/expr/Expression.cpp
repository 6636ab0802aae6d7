/*
 * Compiles a text into a tree of shared constant nodes and evaluates it recursively from the root.
 * compile also gathers the aggregate nodes; at evaluation an aggregate's value is read from the
 * totals by its slot, while names and user functions are asked of the resolver. Null travels
 * through the logical operators and comparisons as an unknown value. Operations run inside at,
 * which gives an error thrown without a position the position of the node being worked on.
 */
#include "platform/expr/Expression.h"

#include "platform/expr/Arithmetic.h"
#include "platform/expr/Error.h"
#include "platform/expr/Functions.h"
#include "platform/expr/Parser.h"
#include "platform/expr/Totals.h"

namespace vorta::expr {

namespace {

// Visits a node before its operands, the arguments of aggregates included. A name is kept once by
// its upper-case form, an aggregate each time it occurs.
void collect(const NodePtr& node, QStringList& names, std::vector<NodePtr>& aggregates)
{
    if (node->kind == Node::Kind::Name && !names.contains(node->upperName))
        names.append(node->upperName);
    if (node->kind == Node::Kind::Aggregate)
        aggregates.push_back(node);
    for (const NodePtr& child : node->operands)
        collect(child, names, aggregates);
}

// Runs an operation, giving its errors the operator's position.
template <typename F> Value at(int position, F&& operation)
{
    try {
        return operation();
    } catch (const Error& e) {
        // A position already set points to a more exact place, so that error passes unchanged.
        if (e.position() > 0)
            throw;
        throw Error(e.message(), position);
    }
}

// Three-valued logic: null is neither true nor false.
Value logical(const Value& v)
{
    return v.isNull() ? Value() : Value(v.toBool());
}

Value compared(Node::Kind kind, const Value& a, const Value& b)
{
    const std::optional<int> c = Arithmetic::compare(a, b);
    // A comparison with null is null rather than false, even when both sides are null.
    if (!c)
        return {};
    switch (kind) {
    case Node::Kind::Equal:
        return Value(*c == 0);
    case Node::Kind::NotEqual:
        return Value(*c != 0);
    case Node::Kind::Less:
        return Value(*c < 0);
    case Node::Kind::LessEqual:
        return Value(*c <= 0);
    case Node::Kind::Greater:
        return Value(*c > 0);
    // Stands for GreaterEqual. evaluateNode sends here whatever kind it has not handled itself, so
    // a new operator needs its own case there.
    default:
        return Value(*c >= 0);
    }
}

} // namespace

Expression Expression::compile(const QString& text)
{
    Expression e;
    e.m_text = text;
    e.m_root = Parser(text).parse();
    QStringList names;
    collect(e.m_root, names, e.m_aggregates);
    // The walk need not meet the aggregates in the order of their slots, and aggregates() promises
    // slot order.
    std::sort(e.m_aggregates.begin(), e.m_aggregates.end(),
              [](const NodePtr& a, const NodePtr& b) { return a->slot < b->slot; });
    return e;
}

Value Expression::evaluate(Resolver& resolver, const Totals* totals) const
{
    // A default-constructed expression has no tree and evaluates to null.
    if (!m_root)
        return {};
    return evaluateNode(*m_root, resolver, totals);
}

QStringList Expression::names() const
{
    QStringList out;
    std::vector<NodePtr> unused;
    if (m_root)
        collect(m_root, out, unused);
    return out;
}

Value Expression::evaluateNode(const Node& node, Resolver& resolver, const Totals* totals) const
{
    // Nothing is evaluated until this is called, which is how And and Or leave out their right
    // operand.
    auto operand = [&](int i) { return evaluateNode(*node.operands[size_t(i)], resolver, totals); };
    switch (node.kind) {
    case Node::Kind::Literal:
        return node.literal;
    case Node::Kind::Name: {
        // The resolver is asked first, so its own DATE or NOW hides the built-in constant of that
        // name.
        std::optional<Value> v = resolver.value(node.upperName);
        if (!v && Functions::isConstant(node.upperName))
            v = Functions::call(node.upperName, {});
        if (!v)
            throw Error(QStringLiteral("Неизвестное имя «%1»").arg(node.name), node.position);
        return *v;
    }
    case Node::Kind::Negate: {
        const Value a = operand(0);
        return at(node.position, [&] { return Arithmetic::negate(a); });
    }
    case Node::Kind::Not: {
        const Value a = logical(operand(0));
        return a.isNull() ? a : Value(!a.toBool());
    }
    case Node::Kind::And: {
        const Value a = logical(operand(0));
        // One false decides the result whatever the other side is, so the right operand is then
        // not evaluated. Null and false is false; null and true is null.
        if (!a.isNull() && !a.toBool())
            return Value(false);
        const Value b = logical(operand(1));
        if (!b.isNull() && !b.toBool())
            return Value(false);
        return a.isNull() || b.isNull() ? Value() : Value(true);
    }
    case Node::Kind::Or: {
        const Value a = logical(operand(0));
        // Mirrors And: one true decides, even beside a null. Without a true, a null on either side
        // makes the result null.
        if (a.toBool())
            return Value(true);
        const Value b = logical(operand(1));
        if (b.toBool())
            return Value(true);
        return a.isNull() || b.isNull() ? Value() : Value(false);
    }
    case Node::Kind::Call:
        return call(node, resolver, totals);
    case Node::Kind::Aggregate:
        if (!totals)
            throw Error(QStringLiteral("Функция %1 допустима только в итогах").arg(node.upperName),
                        node.position);
        return at(node.position, [&] { return totals->value(node.slot); });
    default:
        break;
    }
    // From here on the node is a binary operator. Its operands are evaluated outside at, so an
    // error from one of them is not given this operator's position.
    const Value a = operand(0);
    const Value b = operand(1);
    return at(node.position, [&] {
        switch (node.kind) {
        case Node::Kind::Add:
            return Arithmetic::add(a, b);
        case Node::Kind::Subtract:
            return Arithmetic::subtract(a, b);
        case Node::Kind::Multiply:
            return Arithmetic::multiply(a, b);
        case Node::Kind::Divide:
            return Arithmetic::divide(a, b);
        default:
            return compared(node.kind, a, b);
        }
    });
}

Value Expression::call(const Node& node, Resolver& resolver, const Totals* totals) const
{
    // The operands are read by index, so an IIF node must hold three. It is handled before the
    // argument loop, which would evaluate both branches.
    if (node.upperName == QLatin1String("IIF")) {
        // Only the branch chosen is evaluated, so IIF(x <> 0, y / x, 0) is safe.
        const bool condition = evaluateNode(*node.operands[0], resolver, totals).toBool();
        return evaluateNode(*node.operands[condition ? 1 : 2], resolver, totals);
    }
    QList<Value> args;
    args.reserve(qsizetype(node.operands.size()));
    for (const NodePtr& child : node.operands)
        args.append(evaluateNode(*child, resolver, totals));
    return at(node.position, [&] {
        // Built-in functions come before the resolver's, the reverse of names, so a user function
        // cannot replace a built-in one. The error below is thrown with 0 and gets its position
        // from at.
        if (std::optional<Value> v = Functions::call(node.upperName, args))
            return *v;
        if (std::optional<Value> v = resolver.call(node.upperName, args))
            return *v;
        throw Error(QStringLiteral("Неизвестная функция «%1»").arg(node.name), 0);
    });
}

} // namespace vorta::expr
