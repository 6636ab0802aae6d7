#include "platform/expr/Parser.h"

#include "platform/expr/Error.h"

namespace vorta::expr {

Parser::Parser(const QString& text) : m_tokens(Lexer::tokens(text)) {}

NodePtr Parser::parse()
{
    if (peek().kind == Token::Kind::End)
        throw Error(QStringLiteral("Пустое выражение"), 1);
    NodePtr root = sum();
    if (peek().kind != Token::Kind::End)
        unexpected();
    return root;
}

bool Parser::accept(Token::Kind kind)
{
    if (peek().kind != kind)
        return false;
    ++m_at;
    return true;
}

void Parser::expect(Token::Kind kind, const QString& what)
{
    if (!accept(kind))
        throw Error(QStringLiteral("Ожидается «%1»").arg(what), peek().position);
}

void Parser::unexpected() const
{
    const Token& t = peek();
    if (t.kind == Token::Kind::End)
        throw Error(QStringLiteral("Неожиданный конец выражения"), t.position);
    throw Error(QStringLiteral("Неожиданное «%1»").arg(t.text), t.position);
}

NodePtr Parser::binary(Node::Kind kind, int position, NodePtr left, NodePtr right)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->position = position;
    node->operands = {std::move(left), std::move(right)};
    return node;
}

NodePtr Parser::sum()
{
    NodePtr left = product();
    while (true) {
        const Token op = peek();
        if (accept(Token::Kind::Plus))
            left = binary(Node::Kind::Add, op.position, left, product());
        else if (accept(Token::Kind::Minus))
            left = binary(Node::Kind::Subtract, op.position, left, product());
        else
            return left;
    }
}

NodePtr Parser::product()
{
    NodePtr left = unary();
    while (true) {
        const Token op = peek();
        if (accept(Token::Kind::Star))
            left = binary(Node::Kind::Multiply, op.position, left, unary());
        else if (accept(Token::Kind::Slash))
            left = binary(Node::Kind::Divide, op.position, left, unary());
        else
            return left;
    }
}

NodePtr Parser::unary()
{
    const Token op = peek();
    if (accept(Token::Kind::Minus)) {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Negate;
        node->position = op.position;
        node->operands = {unary()};
        return node;
    }
    if (accept(Token::Kind::Plus))
        return unary();
    return primary();
}

NodePtr Parser::primary()
{
    const Token t = peek();
    auto node = std::make_shared<Node>();
    node->position = t.position;
    switch (t.kind) {
    case Token::Kind::Number:
        ++m_at;
        node->kind = Node::Kind::Literal;
        node->literal = t.number;
        return node;
    case Token::Kind::Name:
        ++m_at;
        node->kind = Node::Kind::Name;
        node->name = t.text;
        node->upperName = t.text.toUpper();
        return node;
    case Token::Kind::LeftParen: {
        ++m_at;
        NodePtr inner = sum();
        expect(Token::Kind::RightParen, QStringLiteral(")"));
        return inner;
    }
    default:
        unexpected();
    }
}

} // namespace vorta::expr
