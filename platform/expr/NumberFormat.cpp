#include "platform/expr/NumberFormat.h"

#include "platform/db/Format.h"

namespace vorta::expr {

// The masks are the ones the data sets' display formats use: one implementation serves both, so
// a report writes a number or a date exactly as the grid shows it.
QString NumberFormat::formatFloat(const QString& format, const Value& number)
{
    if (number.isNull())
        return {};
    return db::format::formatNumber(format, number.toDecimal());
}

QString NumberFormat::formatDateTime(const QString& format, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    return db::format::formatDateTime(format, value);
}

} // namespace vorta::expr
