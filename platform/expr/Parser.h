#pragma once

#include "platform/expr/Lexer.h"
#include "platform/expr/Node.h"

namespace vorta::expr {

// Builds the node tree of an expression by recursive descent:
//   sum     := product (('+' | '-') product)*
//   product := unary (('*' | '/') unary)*
//   unary   := '-' unary | '+' unary | primary
//   primary := number | name | '(' sum ')'
// Operators of one level group from the left.
class Parser
{
public:
    explicit Parser(const QString& text);
    // Throws Error at the first token that does not fit.
    NodePtr parse();

private:
    const Token& peek() const { return m_tokens[m_at]; }
    bool accept(Token::Kind kind);
    void expect(Token::Kind kind, const QString& what);
    [[noreturn]] void unexpected() const;

    NodePtr sum();
    NodePtr product();
    NodePtr unary();
    NodePtr primary();
    static NodePtr binary(Node::Kind kind, int position, NodePtr left, NodePtr right);

    QList<Token> m_tokens;
    qsizetype m_at = 0;
};

} // namespace vorta::expr
