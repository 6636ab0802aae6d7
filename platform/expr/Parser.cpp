/*
 * Turns expression text into a node tree with one method per precedence level, each calling the
 * next tighter level for its operands. The constructor splits the whole text into tokens; parse()
 * then starts at disjunction(), and parentheses and call arguments lead back to that loosest
 * level. The methods share the cursor m_at, which moves past a token once it has been matched, so
 * a method that declines leaves the token for its caller. Errors are thrown with a text position,
 * and aggregate calls are numbered on the way. parse() reads from the cursor's current place, so a
 * parser serves for one run.
 */
#include "platform/expr/Parser.h"

#include "platform/expr/Error.h"
#include "platform/expr/Functions.h"

namespace vorta::expr {

Parser::Parser(const QString& text) : m_tokens(Lexer::tokens(text)) {}

NodePtr Parser::parse()
{
    // Tested before descending, so that blank text gets its own message instead of the unexpected
    // end primary() would report.
    if (peek().kind == Token::Kind::End)
        throw Error(QStringLiteral("Пустое выражение"), 1);
    NodePtr root = disjunction();
    // Whatever the grammar could not absorb is an error here: "a b" stops at b, and "1 < 2 < 3"
    // stops at the second "<".
    if (peek().kind != Token::Kind::End)
        unexpected();
    return root;
}

// Steps over the token only on a match. No caller asks for End, so the cursor stays on the closing
// End token that peek() relies on.
bool Parser::accept(Token::Kind kind)
{
    if (peek().kind != kind)
        return false;
    ++m_at;
    return true;
}

// and, or, not reach the parser as ordinary Name tokens; this keeps primary() from taking them for
// field names.
bool Parser::isWord(const Token& t) const
{
    if (t.kind != Token::Kind::Name)
        return false;
    const QString upper = t.text.toUpper();
    return upper == QLatin1String("AND") || upper == QLatin1String("OR") ||
           upper == QLatin1String("NOT");
}

bool Parser::acceptWord(const char* word)
{
    if (peek().kind != Token::Kind::Name ||
        peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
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
    // At the end of the text there is no token to quote, hence the separate message.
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

NodePtr Parser::disjunction()
{
    NodePtr left = conjunction();
    while (true) {
        // Copied before acceptWord() moves the cursor, because the node records the operator's
        // position and not its operand's.
        const Token op = peek();
        if (!acceptWord("or"))
            return left;
        // The tree built so far becomes the left operand: "a or b or c" gives Or(Or(a, b), c).
        left = binary(Node::Kind::Or, op.position, left, conjunction());
    }
}

NodePtr Parser::conjunction()
{
    NodePtr left = negation();
    while (true) {
        const Token op = peek();
        if (!acceptWord("and"))
            return left;
        left = binary(Node::Kind::And, op.position, left, negation());
    }
}

// Binds looser than a comparison: "not a = 1" is Not(Equal(a, 1)). The recursion admits "not not
// a".
NodePtr Parser::negation()
{
    const Token op = peek();
    if (acceptWord("not")) {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Not;
        node->position = op.position;
        node->operands = {negation()};
        return node;
    }
    return comparison();
}

NodePtr Parser::comparison()
{
    NodePtr left = sum();
    const Token op = peek();
    Node::Kind kind;
    switch (op.kind) {
    case Token::Kind::Equal:
        kind = Node::Kind::Equal;
        break;
    case Token::Kind::NotEqual:
        kind = Node::Kind::NotEqual;
        break;
    case Token::Kind::Less:
        kind = Node::Kind::Less;
        break;
    case Token::Kind::LessEqual:
        kind = Node::Kind::LessEqual;
        break;
    case Token::Kind::Greater:
        kind = Node::Kind::Greater;
        break;
    case Token::Kind::GreaterEqual:
        kind = Node::Kind::GreaterEqual;
        break;
    // No comparison sign: the sum passes through unchanged, without a wrapping node.
    default:
        return left;
    }
    ++m_at;
    // The right side is a sum and there is no loop, so comparisons do not chain without
    // parentheses.
    return binary(kind, op.position, left, sum());
}

// Looping instead of recursing on the right keeps subtraction correct: "10 - 4 - 3" is (10 - 4) -
// 3 = 3, not 10 - (4 - 3) = 9.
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

// A sign binds tighter than "*": "-2 * 3" is Multiply(Negate(2), 3). A leading plus leaves no
// node.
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
    case Token::Kind::String:
        ++m_at;
        node->kind = Node::Kind::Literal;
        node->literal = Value(t.text);
        return node;
    case Token::Kind::Name:
        if (isWord(t))
            unexpected();
        ++m_at;
        // An opening parenthesis right after the name decides between a call and a plain name;
        // call() consumes the parenthesis itself.
        if (peek().kind == Token::Kind::LeftParen)
            return call(t);
        node->kind = Node::Kind::Name;
        node->name = t.text;
        node->upperName = t.text.toUpper();
        return node;
    case Token::Kind::LeftParen: {
        ++m_at;
        // Parentheses only steer the grouping: the inner tree is returned as it is and keeps its
        // own position.
        NodePtr inner = disjunction();
        expect(Token::Kind::RightParen, QStringLiteral(")"));
        return inner;
    }
    default:
        unexpected();
    }
}

NodePtr Parser::call(const Token& name)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Call;
    node->position = name.position;
    node->name = name.text;
    node->upperName = name.text.toUpper();
    const bool aggregate = Functions::isAggregate(node->upperName);
    if (aggregate) {
        // The flag is up while an aggregate's arguments are read, so "SUM(MAX(x))" is refused
        // here.
        if (m_inAggregate)
            throw Error(QStringLiteral("Агрегатная функция внутри агрегатной"), name.position);
        node->kind = Node::Kind::Aggregate;
        // Taken before the arguments are parsed, so slots follow the order of the names: in
        // "SUM(a) / COUNT()" SUM has 0 and COUNT 1.
        node->slot = m_slots++;
        m_inAggregate = true;
    }
    expect(Token::Kind::LeftParen, QStringLiteral("("));
    if (!accept(Token::Kind::RightParen)) {
        do {
            // After a comma another operand is required: "F(a,)" fails in primary() at the closing
            // parenthesis.
            node->operands.push_back(disjunction());
        } while (accept(Token::Kind::Comma));
        expect(Token::Kind::RightParen, QStringLiteral(")"));
    }
    m_inAggregate = false;
    // COUNT() without an argument is the one aggregate allowed to have no operand; Totals counts
    // rows for it.
    const bool countAll = node->upperName == QLatin1String("COUNT") && node->operands.empty();
    if (aggregate && node->operands.size() != 1 && !countAll)
        throw Error(QStringLiteral("Неверное число аргументов функции %1").arg(node->upperName),
                    name.position);
    if (node->upperName == QLatin1String("IIF") && node->operands.size() != 3)
        throw Error(QStringLiteral("Неверное число аргументов функции IIF"), name.position);
    return node;
}

} // namespace vorta::expr
