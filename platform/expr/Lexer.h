#pragma once

#include "platform/expr/Value.h"

#include <QList>
#include <QString>

namespace vorta::expr {

// One token of an expression text. Positions are 1-based characters.
struct Token
{
    enum class Kind {
        End,
        Number,
        String,
        Name,
        Plus,
        Minus,
        Star,
        Slash,
        LeftParen,
        RightParen,
        Comma,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
    };
    Kind kind = Kind::End;
    int position = 0;
    // The name as written (Name), the text of a string, or the number's value.
    QString text;
    Value number;
};

// Splits an expression into tokens. Numbers are decimal literals ("12", "0.5"; exact); names
// start with a letter or '_' and may hold letters, digits, '_', '#' and dots ("Query.FIELD",
// "PAGE#"); strings are in single quotes with '' for a quote.
class Lexer
{
public:
    // Throws Error at the first character that starts no token.
    static QList<Token> tokens(const QString& text);
};

} // namespace vorta::expr
