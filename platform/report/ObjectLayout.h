#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

class QFontMetricsF;

namespace vorta::report {

// Turns a template object into what it draws, relative to its band, once its values are known:
// the box, pen, fill and frame of every kind, and a text broken into the lines that fit (all of
// them when the object stretches).
class ObjectLayout
{
public:
    // The kind, box, pen, fill and frame; the caller adds what the kind evaluates.
    static Primitive shape(const ReportObject& o, int row, bool dataRow);
    static void text(Primitive& p, const ReportObject& o, const std::shared_ptr<const QFont>& font,
                     const QFontMetricsF& metrics, const QString& content);
    // A band's printed height: its own, grown by as much as an object grew below its design.
    static double bandHeight(const Band& band, const QList<Primitive>& items);
};

} // namespace vorta::report
