#pragma once

#include "platform/report/PreparedReport.h"

class QPainter;

namespace vorta::report {

// Draws a prepared page on any painter (screen, printer, PDF), scaled so that the page's
// tenths of a millimetre fill the target rectangle of the painter's device.
class PageRenderer
{
public:
    static void paint(QPainter& painter, const PreparedPage& page, const QRectF& target);
    // Outlines one primitive (the preview's search hit).
    static void highlight(QPainter& painter, const PreparedPage& page, const QRectF& target,
                          int primitive);

private:
    static void paintText(QPainter& painter, const Primitive& p, double deviceDpi);
    static void paintFrame(QPainter& painter, const Primitive& p);
    static void paintRichText(QPainter& painter, const Primitive& p);
};

} // namespace vorta::report
