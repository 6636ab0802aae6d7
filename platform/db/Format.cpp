/*
 * Turns numbers, dates and times into display text by reading a mask character by character.
 * splitSections cuts a number mask into sections, parseMask reduces a section to digit counts and
 * literal text, and render lays out the digits of a value accordingly. formatNumber picks the
 * section from the sign and from whether the value rounds to zero, so render gets magnitudes
 * without a sign. The double overload converts to Decimal first and then takes the same path. Date
 * masks need no parsed form: one loop writes the output as it goes.
 */
#include "platform/db/Format.h"

#include <QStringList>

namespace vorta::db::format {

namespace {

// One section of a number mask, split into its parts.
struct NumberMask
{
    // Literal text in front of the first placeholder, with its quotes already removed.
    QString prefix;
    QString suffix;
    int minInteger = 0;  // '0's before the point
    int minDecimals = 0; // '0's after the point
    int maxDecimals = 0; // '0's and '#'s after the point
    // Set by a comma in the integer part; where it stands there does not matter, as groups are of
    // three digits.
    bool grouping = false;
    bool any = false; // a placeholder was seen
};

// Cuts at semicolons outside quotes. The quotes stay in the pieces because parseMask has to see
// them again. Empty pieces are kept, so there is at least one section: 0.00;;- gives 0.00, an
// empty one and -.
QStringList splitSections(const QString& mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

// Text goes to the prefix until a placeholder or the point is seen and to the suffix afterwards:
// (0.00) yields the prefix (, one integer digit, two decimals and the suffix ).
NumberMask parseMask(const QString& section)
{
    NumberMask m;
    bool afterPoint = false;
    bool seenLastPlaceholder = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (m.any ? m.suffix : m.prefix) += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder && !seenLastPlaceholder) {
            m.any = true;
            if (afterPoint) {
                ++m.maxDecimals;
                // A 0 makes the # marks before it obligatory too: .#0 ends with both counts at 2,
                // while .0# ends with a minimum of 1 and a maximum of 2.
                if (c == QLatin1Char('0'))
                    m.minDecimals = m.maxDecimals;
            } else if (c == QLatin1Char('0')) {
                ++m.minInteger;
            }
            continue;
        }
        if (c == QLatin1Char('.') && !afterPoint && !seenLastPlaceholder) {
            afterPoint = true;
            m.any = true;
            continue;
        }
        if (c == QLatin1Char(',') && !afterPoint && !seenLastPlaceholder) {
            m.grouping = true;
            continue;
        }
        // The first unquoted character that cannot belong to the number ends it; a later 0, #,
        // comma or point is plain suffix text.
        if (m.any)
            seenLastPlaceholder = true;
        (m.any ? m.suffix : m.prefix) += c;
    }
    return m;
}

// Rounds to the most decimals the mask allows, then trims or pads. When rescaled gives no result,
// the digits are used unrounded.
QString render(const NumberMask& m, const Decimal& magnitude, const QLocale& locale)
{
    const Decimal rounded = magnitude.rescaled(m.maxDecimals).value_or(magnitude);
    QString digits = rounded.toString(); // no sign: the caller passes the magnitude
    QString integer = digits;
    QString fraction;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        integer = digits.left(point);
        fraction = digits.mid(point + 1);
    }
    // With 0.0# the value 1.50 becomes 1.5, and 2.00 stops at 2.0.
    while (fraction.size() > m.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A mask without a 0 before the point drops a lone zero: #.## shows 0.5 as .5.
    if (integer == QLatin1String("0") && m.minInteger == 0)
        integer.clear();
    while (integer.size() < m.minInteger)
        integer.prepend(QLatin1Char('0'));
    // Comes after the padding so that added zeros are grouped too: 0,000 shows 5 as 0,005 where
    // the locale separates with a comma.
    if (m.grouping && integer.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const qsizetype n = integer.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += integer[i];
        }
        integer = grouped;
    }
    QString out = m.prefix + integer;
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction;
    return out + m.suffix;
}

QString plain(const Decimal& value, const QLocale& locale)
{
    QString text = value.toString();
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

} // namespace

QString formatNumber(const QString& mask, const Decimal& value, const QLocale& locale)
{
    if (mask.trimmed().isEmpty())
        return plain(value, locale);
    const QStringList sections = splitSections(mask);
    const bool negative = value.units() < 0;
    const Decimal magnitude = negative ? -value : value;
    const NumberMask positiveMask = parseMask(sections[0]);
    // The zero section applies to values that round to zero with the positive mask.
    const bool roundsToZero =
        magnitude.rescaled(positiveMask.maxDecimals).value_or(magnitude).units() == 0;
    // An empty zero section falls through to the sections below. One without a placeholder, such
    // as -, is shown as its text alone.
    if (roundsToZero && sections.size() >= 3 && !sections[2].isEmpty()) {
        const NumberMask zero = parseMask(sections[2]);
        return zero.any ? render(zero, Decimal(), locale) : zero.prefix;
    }
    // A negative value that rounds to zero does not get here and shows no minus: -0.001 with 0.00
    // gives 0.00. A negative section supplies its own sign, so -5 with (0.00) gives (5.00).
    if (negative && !roundsToZero) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return render(parseMask(sections[1]), magnitude, locale);
        return QLatin1Char('-') + render(positiveMask, magnitude, locale);
    }
    return render(positiveMask, magnitude, locale);
}

QString formatNumber(const QString& mask, double value, const QLocale& locale)
{
    if (mask.trimmed().isEmpty()) {
        QString text = QString::number(value, 'g', 15);
        text.replace(QLatin1Char('.'), locale.decimalPoint());
        return text;
    }
    // At most ten decimals are taken from a double. When no Decimal comes back, the mask is left
    // aside and up to 15 significant digits are shown.
    const auto d = Decimal::fromDouble(value, Decimal::kMaxScale > 10 ? 10 : Decimal::kMaxScale);
    if (!d)
        return QString::number(value, 'g', 15);
    return formatNumber(mask, *d, locale);
}

QString formatDateTime(const QString& mask, const QDateTime& value, const QLocale& locale)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    const qsizetype n = mask.size();
    // Turns a following m or mm into minutes. Separators and literals leave it set, so hh:mm dd.mm
    // can give 14:05 09.03: the first mm clears it and the second is the month.
    bool lastWasHour = false;
    auto count = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && mask[j].toLower() == c)
            ++j;
        return j - i;
    };
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = mask[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = mask.indexOf(c, i + 1);
            // Without a closing quote the literal runs to the end of the mask.
            const qsizetype stop = end < 0 ? n : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Tested before the single letters, or the m after the a would be read as a month or
        // minute.
        if (mask.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const qsizetype k = count(i, lc);
        if (lc == QLatin1Char('d')) {
            if (k == 1)
                out += QString::number(date.day());
            else if (k == 2)
                out += two(date.day());
            else if (k == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // Three or more m's name a month even right after an hour.
            if (lastWasHour && k <= 2) {
                out += k == 1 ? QString::number(time.minute()) : two(time.minute());
            } else if (k == 1) {
                out += QString::number(date.month());
            } else if (k == 2) {
                out += two(date.month());
            } else if (k == 3) {
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += locale.standaloneMonthName(date.month(), QLocale::LongFormat);
            }
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // One or two y's give two digits, so 2007 becomes 07; longer runs give at least four.
            out += k <= 2 ? two(date.year() % 100)
                          : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += k == 1 ? QString::number(time.hour()) : two(time.hour());
            i += k;
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += k == 1 ? QString::number(time.minute()) : two(time.minute());
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += k == 1 ? QString::number(time.second()) : two(time.second());
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += k >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0'))
                          : QString::number(time.msec());
            i += k;
        } else if (c == QLatin1Char('/')) {
            // The date separator comes out as a full stop whatever the locale.
            out += QLatin1Char('.');
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace vorta::db::format
