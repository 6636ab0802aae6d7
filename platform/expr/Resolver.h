#pragma once

#include "platform/expr/Value.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vorta::expr {

// What gives an expression's names their values while it is evaluated. Names arrive in upper
// case, as written otherwise ("QUERY.FIELD"); nullopt means the name is unknown, which the
// evaluator reports as an error.
class Resolver
{
public:
    virtual ~Resolver() = default;
    virtual std::optional<Value> value(const QString& upperName) = 0;
    // A function none of the built-in ones: its upper-case name and evaluated arguments;
    // nullopt declines, and the function counts as unknown.
    virtual std::optional<Value> call(const QString& upperName, const QList<Value>& args)
    {
        Q_UNUSED(upperName);
        Q_UNUSED(args);
        return std::nullopt;
    }
};

// A resolver made from a function, for callers with a handful of names.
class FunctionResolver : public Resolver
{
public:
    using Function = std::function<std::optional<Value>(const QString& upperName)>;
    explicit FunctionResolver(Function f) : m_function(std::move(f)) {}
    std::optional<Value> value(const QString& upperName) override { return m_function(upperName); }

private:
    Function m_function;
};

} // namespace vorta::expr
