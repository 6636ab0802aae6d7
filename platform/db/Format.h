#pragma once

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vorta::db {

// Display and edit masks of fields, in the notation the modules write them.
namespace format {

// A number mask: "###,##0.00", "#,##0.00", "0.00", "0.###", with optional sections for
// negative and zero values ("0.00;(0.00);-") and quoted literals. '0' is a digit always shown,
// '#' one shown when significant, ',' in the integer part groups thousands, '.' is the decimal
// point; the locale's separators are used. An empty mask gives the plain value. The value is
// rounded half away from zero to the mask's decimals, exactly.
QString formatNumber(const QString& mask, const Decimal& value, const QLocale& locale = QLocale());
QString formatNumber(const QString& mask, double value, const QLocale& locale = QLocale());

// A date and time mask: d dd ddd dddd, m mm mmm mmmm (minutes after h), yy yyyy, h hh, n nn,
// s ss, z zzz, am/pm, quoted literals; "/" and ":" are the date and time separators.
QString formatDateTime(const QString& mask, const QDateTime& value,
                       const QLocale& locale = QLocale());

} // namespace format

} // namespace vorta::db
