/*
 * Turns a double into text in the default locale, deriving the number of decimals and the grouping
 * from the format string.
 */
#include "platform/grid/NumberFormat.h"

#include <cmath>

#include <QLocale>

namespace vorta::grid {

QString formatNumber(double value, const QString& format)
{
    const QLocale locale;
    if (format.isEmpty()) {
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads as 0.3.
        QString text = locale.toString(value, 'g', 15);
        return text;
    }
    const qsizetype point = format.indexOf(u'.');
    const QString integerPart = point < 0 ? format : format.left(point);
    const QString fraction = point < 0 ? QString() : format.mid(point + 1);
    const int required = int(fraction.count(u'0'));
    const int optional = int(fraction.count(u'#'));
    const bool grouped = integerPart.contains(u',');

    QLocale numberLocale = locale;
    numberLocale.setNumberOptions(grouped ? QLocale::DefaultNumberOptions
                                          : QLocale::OmitGroupSeparator);
    QString text = numberLocale.toString(value, 'f', required + optional);
    if (optional > 0) {
        // Drop the trailing zeros that only '#' positions would show.
        const QChar decimalPoint = numberLocale.decimalPoint().at(0);
        const qsizetype dot = text.lastIndexOf(decimalPoint);
        if (dot >= 0) {
            qsizetype keep = text.size();
            // Zeros are cut back as far as the required decimals. With "0.0##" the value 1.5 goes
            // from "1.500" to "1.5".
            const qsizetype minimum = dot + 1 + required;
            while (keep > minimum && text.at(keep - 1) == u'0')
                --keep;
            // No decimals are left, so the point goes too: 2 with "0.###" becomes "2".
            if (keep == dot + 1)
                keep = dot;
            text.truncate(keep);
        }
    }
    // The limit is half a unit of the last decimal. With two decimals it is 0.005, so -0.004 shows
    // "0.00" while -0.006 keeps its sign as "-0.01".
    if (text.startsWith(u'-') && std::abs(value) < 0.5 * std::pow(10.0, -(required + optional)))
        text.remove(0, 1); // "-0.00" reads as an error to users
    return text;
}

} // namespace vorta::grid
