#pragma once

#include "platform/report/Template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

namespace vorta::report {

// Measures and breaks text in the engine's own unit, a tenth of a millimetre, on a virtual
// 254-dpi device, so that a page is laid out once and drawn alike on screen, paper and PDF.
class TextMeasure
{
public:
    // Inner margins of a text box.
    static constexpr double kPadX = 10;
    static constexpr double kPadY = 4;

    static QFont font(const ReportObject& o);
    // The font's metrics on the layout device, made once per font and kept.
    static const QFontMetricsF& metrics(const QFont& font);
    static double lineHeight(const QFont& font);
    // The lines of a text in a box of this width: broken at words when wrapping (and at line
    // breaks always), each line cut to the width with an ellipsis otherwise.
    static QStringList lines(const QString& text, const QFont& font, double width, bool wrap);
    static QStringList lines(const QString& text, const QFont& font, const QFontMetricsF& fm,
                             double width, bool wrap);
};

} // namespace vorta::report
