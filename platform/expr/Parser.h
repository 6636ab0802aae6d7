#pragma once

#include "platform/expr/Lexer.h"
#include "platform/expr/Node.h"

namespace vorta::expr {

// Builds the node tree of an expression by recursive descent:
//   disjunction := conjunction ('or' conjunction)*
//   conjunction := negation ('and' negation)*
//   negation    := 'not' negation | comparison
//   comparison  := sum (('=' | '<>' | '<' | '<=' | '>' | '>=') sum)?
//   sum         := product (('+' | '-') product)*
//   product     := unary (('*' | '/') unary)*
//   unary       := '-' unary | '+' unary | primary
//   primary     := number | string | name | name '(' [disjunction (',' disjunction)*] ')'
//                | '(' disjunction ')'
// Operators of one level group from the left; and, or, not are words in any case. The
// aggregates SUM, COUNT, MIN, MAX and AVG get slots in the order they appear.
class Parser
{
public:
    explicit Parser(const QString& text);
    // Throws Error at the first token that does not fit.
    NodePtr parse();
    int aggregateCount() const { return m_slots; }

private:
    const Token& peek() const { return m_tokens[m_at]; }
    bool accept(Token::Kind kind);
    bool acceptWord(const char* word);
    bool isWord(const Token& t) const;
    void expect(Token::Kind kind, const QString& what);
    [[noreturn]] void unexpected() const;

    NodePtr disjunction();
    NodePtr conjunction();
    NodePtr negation();
    NodePtr comparison();
    NodePtr sum();
    NodePtr product();
    NodePtr unary();
    NodePtr primary();
    NodePtr call(const Token& name);
    static NodePtr binary(Node::Kind kind, int position, NodePtr left, NodePtr right);

    QList<Token> m_tokens;
    qsizetype m_at = 0;
    int m_slots = 0;
    bool m_inAggregate = false;
};

} // namespace vorta::expr
