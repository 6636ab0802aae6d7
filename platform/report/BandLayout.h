#pragma once

#include "platform/report/PreparedReport.h"

#include <QList>

namespace vorta::report {

// One printed band before it finds its page: its primitives relative to the band's top.
struct BandLayout
{
    QList<Primitive> items;
    double height = 0;
    bool keepTogether = false;

    // Where the band may be cut at `limit` or above without cutting through an object or a
    // line of text; 0 when nothing fits above it.
    double cutAt(double limit) const;
    // Takes off the part above `cut` and returns it; this keeps the rest, moved up.
    BandLayout takeHead(double cut);
};

} // namespace vorta::report
