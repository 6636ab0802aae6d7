/*
 * Splits an expression text into tokens in one pass from left to right. run skips white space and
 * calls next, which picks the kind of token from its first character and leaves longer ones to
 * number and string. Each token is built by make, which also moves the shared index m_at past it,
 * so the following call starts in the right place. An End token closes the list, and a character
 * that fits nothing throws with its position.
 */
#include "platform/expr/Lexer.h"

#include "platform/expr/Error.h"

namespace vorta::expr {

namespace {

bool startsName(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool continuesName(QChar c)
{
    // A trailing dot is taken too, so 'a.' is a single name.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') ||
           c == QLatin1Char('.');
}

class Scanner
{
public:
    explicit Scanner(const QString& text) : m_text(text) {}

    QList<Token> run()
    {
        QList<Token> out;
        while (true) {
            while (m_at < m_text.size() && m_text[m_at].isSpace())
                ++m_at;
            if (m_at >= m_text.size())
                break;
            out.append(next());
        }
        Token end;
        // One past the last character, so an error about a missing operand can still point
        // somewhere.
        end.position = int(m_text.size()) + 1;
        out.append(end);
        return out;
    }

private:
    Token make(Token::Kind kind, qsizetype start, qsizetype length)
    {
        // start is a 0-based index, while positions count from 1. The index moves to the end of
        // the given span, whatever text the caller puts in the token afterwards.
        Token t;
        t.kind = kind;
        t.position = int(start) + 1;
        t.text = m_text.mid(start, length);
        m_at = start + length;
        return t;
    }

    QChar peek(qsizetype offset = 0) const
    {
        // Past the end this gives a null character, which equals none of those tested for, so
        // callers need no bounds check.
        return m_at + offset < m_text.size() ? m_text[m_at + offset] : QChar();
    }

    Token next()
    {
        const qsizetype start = m_at;
        const QChar c = m_text[m_at];
        // A dot starts a number only when a digit follows, as in '.5'; any other dot here ends in
        // the error below.
        if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit()))
            return number(start);
        if (startsName(c)) {
            qsizetype end = start + 1;
            while (end < m_text.size() && continuesName(m_text[end]))
                ++end;
            return make(Token::Kind::Name, start, end - start);
        }
        if (c == QLatin1Char('\''))
            return string(start);
        switch (c.unicode()) {
        case '+':
            return make(Token::Kind::Plus, start, 1);
        case '-':
            return make(Token::Kind::Minus, start, 1);
        case '*':
            return make(Token::Kind::Star, start, 1);
        case '/':
            return make(Token::Kind::Slash, start, 1);
        case '(':
            return make(Token::Kind::LeftParen, start, 1);
        case ')':
            return make(Token::Kind::RightParen, start, 1);
        case ',':
        case ';':
            return make(Token::Kind::Comma, start, 1);
        case '=':
            return make(Token::Kind::Equal, start, 1);
        case '<':
            // The two-character operators are tried first, otherwise '<=' would come out as '<'
            // and '='.
            if (peek(1) == QLatin1Char('>'))
                return make(Token::Kind::NotEqual, start, 2);
            if (peek(1) == QLatin1Char('='))
                return make(Token::Kind::LessEqual, start, 2);
            return make(Token::Kind::Less, start, 1);
        case '>':
            if (peek(1) == QLatin1Char('='))
                return make(Token::Kind::GreaterEqual, start, 2);
            return make(Token::Kind::Greater, start, 1);
        default:
            throw Error(QStringLiteral("Недопустимый символ «%1»").arg(c), int(start) + 1);
        }
    }

    Token number(qsizetype start)
    {
        // Takes digits, then a dot with any digits after it, so '12.' is accepted whole. There is
        // no exponent: '1e5' becomes the number 1 and the name e5.
        qsizetype end = start;
        while (end < m_text.size() && m_text[end].isDigit())
            ++end;
        if (end < m_text.size() && m_text[end] == QLatin1Char('.')) {
            ++end;
            while (end < m_text.size() && m_text[end].isDigit())
                ++end;
        }
        Token t = make(Token::Kind::Number, start, end - start);
        const auto exact = db::Decimal::fromString(t.text);
        // A literal that is not a decimal, or has too many places for one, becomes a double and
        // loses its exactness.
        if (exact && exact->scale() <= db::Decimal::kMaxScale)
            t.number = Value(*exact);
        else
            t.number = Value(t.text.toDouble());
        return t;
    }

    Token string(qsizetype start)
    {
        QString value;
        qsizetype at = start + 1;
        while (true) {
            // The error points at the opening quote, not at the end of the text.
            if (at >= m_text.size())
                throw Error(QStringLiteral("Строка не закрыта кавычкой"), int(start) + 1);
            if (m_text[at] == QLatin1Char('\'')) {
                // A doubled quote adds one quote and steps over both; a single one closes the
                // string. 'it''s' has seven characters in the source and gives the text it's.
                if (at + 1 < m_text.size() && m_text[at + 1] == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    at += 2;
                    continue;
                }
                break;
            }
            value += m_text[at++];
        }
        // The span covers both quotes so that scanning goes on after the closing one; the text is
        // then replaced by the unescaped value.
        Token t = make(Token::Kind::String, start, at + 1 - start);
        t.text = value;
        return t;
    }

    // A reference, not a copy, so the text must outlive the scanner.
    const QString& m_text;
    qsizetype m_at = 0;
};

} // namespace

QList<Token> Lexer::tokens(const QString& text)
{
    return Scanner(text).run();
}

} // namespace vorta::expr
