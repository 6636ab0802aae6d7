#include "platform/expr/NumberFormat.h"

#include <QLocale>
#include <QStringList>

namespace vorta::expr {

namespace {

// One section of a FormatFloat pattern.
struct Pattern
{
    QString prefix;
    QString suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool hasDigits = false;
};

QStringList sections(const QString& format)
{
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.append(current);
    return out;
}

Pattern parse(const QString& section)
{
    Pattern p;
    bool inDecimals = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (p.hasDigits ? p.suffix : p.prefix) += c;
            continue;
        }
        switch (c.unicode()) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            p.hasDigits = true;
            if (inDecimals) {
                ++p.maxDecimals;
                if (c == QLatin1Char('0'))
                    p.minDecimals = p.maxDecimals;
            } else if (c == QLatin1Char('0')) {
                ++p.minInteger;
            }
            break;
        case ',':
            p.grouping = true;
            break;
        case '.':
            inDecimals = true;
            p.hasDigits = true;
            break;
        default:
            (p.hasDigits ? p.suffix : p.prefix) += c;
        }
    }
    return p;
}

QString digits(const Value& magnitude, const Pattern& p)
{
    const QLocale locale;
    const db::Decimal d = magnitude.toDecimal();
    const int scale = p.maxDecimals;
    QString plain = d.rescaled(scale).value_or(db::Decimal()).toString();
    if (plain.startsWith(QLatin1Char('-')))
        plain.remove(0, 1);
    QString whole = plain.section(QLatin1Char('.'), 0, 0);
    QString fraction = plain.section(QLatin1Char('.'), 1);
    while (fraction.size() > p.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole == QLatin1String("0") && p.minInteger == 0)
        whole.clear();
    while (whole.size() < p.minInteger)
        whole.prepend(QLatin1Char('0'));
    if (p.grouping) {
        const QString separator = locale.groupSeparator();
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, separator);
    }
    if (fraction.isEmpty())
        return whole;
    return whole + locale.decimalPoint() + fraction;
}

bool isZeroAt(const Value& number, int decimals)
{
    return number.toDecimal().rescaled(decimals).value_or(db::Decimal(1, 0)).units() == 0;
}

} // namespace

QString NumberFormat::formatFloat(const QString& format, const Value& number)
{
    if (number.isNull())
        return {};
    const QStringList parts = sections(format);
    Pattern p = parse(parts[0]);
    const bool negative = number.toDouble() < 0;
    if (parts.size() > 2 && !parts[2].isEmpty() && isZeroAt(number, p.maxDecimals))
        return parse(parts[2]).prefix;
    bool sign = negative;
    if (negative && parts.size() > 1 && !parts[1].isEmpty()) {
        p = parse(parts[1]);
        sign = false;
    }
    if (!p.hasDigits)
        return p.prefix;
    const Value magnitude = negative ? Value(-number.toDecimal()) : number;
    QString text = digits(magnitude, p);
    if (sign && !isZeroAt(number, p.maxDecimals))
        text.prepend(QLatin1Char('-'));
    return p.prefix + text + p.suffix;
}

QString NumberFormat::formatDateTime(const QString& format, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QLocale locale;
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        return n;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < format.size()) {
        const QChar c = format[i].toLower();
        if (format[i] == QLatin1Char('"') || format[i] == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(format[i], i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        qsizetype n = run(c);
        switch (c.unicode()) {
        case 'y':
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year());
            break;
        case 'm':
            if (afterHour && n <= 2) {
                out += n == 2 ? two(time.minute()) : QString::number(time.minute());
                afterHour = false;
            } else if (n >= 4) {
                out += locale.standaloneMonthName(date.month(), QLocale::LongFormat);
            } else if (n == 3) {
                out += locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
            } else {
                out += n == 2 ? two(date.month()) : QString::number(date.month());
            }
            break;
        case 'd':
            if (n >= 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += n == 2 ? two(date.day()) : QString::number(date.day());
            break;
        case 'h':
            out += n >= 2 ? two(time.hour()) : QString::number(time.hour());
            afterHour = true;
            break;
        case 'n':
            out += n >= 2 ? two(time.minute()) : QString::number(time.minute());
            break;
        case 's':
            out += n >= 2 ? two(time.second()) : QString::number(time.second());
            break;
        case 'z':
            out += QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
            break;
        default:
            n = 1;
            out += format[i];
        }
        i += n;
    }
    return out;
}

} // namespace vorta::expr
