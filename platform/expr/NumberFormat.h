#pragma once

#include "platform/expr/Value.h"

#include <QString>

namespace vorta::expr {

// Numbers and dates written by the format strings report templates use: FormatFloat's
// "#,##0.00" (sections for positive;negative;zero, '0' a digit always shown, '#' one shown when
// needed, ',' thousands grouping, '.' the decimal point, quoted or other characters as they
// stand) and FormatDateTime's "dd.mm.yyyy hh:nn:ss" (m after h is minutes). Halves round away
// from zero; separators are the locale's.
class NumberFormat
{
public:
    static QString formatFloat(const QString& format, const Value& number);
    static QString formatDateTime(const QString& format, const QDateTime& value);
};

} // namespace vorta::expr
