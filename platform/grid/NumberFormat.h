#pragma once

#include <QString>

namespace vorta::grid {

// Formats a number with a display format in the style the data sets use ("#,##0.00",
// "0.###", "0"): the digits after the point give the decimals ('0' always shown, '#' only when
// not zero), a comma in the integer part groups thousands. An empty format gives the shortest
// text of the value.
QString formatNumber(double value, const QString& format);

} // namespace vorta::grid
