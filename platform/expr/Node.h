#pragma once

#include "platform/expr/Value.h"

#include <QString>
#include <memory>
#include <vector>

namespace vorta::expr {

// One node of a compiled expression.
struct Node
{
    enum class Kind {
        Literal,
        Name,
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        And,
        Or,
        Not,
        Call,
        Aggregate,
    };

    Kind kind = Kind::Literal;
    int position = 0;
    Value literal;
    // A name as written and in upper case, for the resolver.
    QString name;
    QString upperName;
    std::vector<std::shared_ptr<const Node>> operands;
    // An aggregate's place among its expression's aggregates.
    int slot = -1;
};

using NodePtr = std::shared_ptr<const Node>;

} // namespace vorta::expr
