/*
 * Splits a laid-out band in two at a height. cutAt lowers a wanted limit to a place that avoids
 * cutting through primitives or text lines, and takeHead then divides the items there, returning
 * the upper part and keeping the remainder in this object, shifted to start at 0.
 */
#include "platform/report/BandLayout.h"

#include <cmath>

namespace vorta::report {

namespace {

constexpr double kEpsilon = 0.01;

bool isText(const Primitive& p)
{
    return p.kind == Primitive::Kind::Text && p.lineHeight > 0 && !p.lines.isEmpty();
}

// The first line of a text at or below y.
int lineIndexAt(const Primitive& p, double y)
{
    // Equals the number of whole lines above y. The tolerance is a hundredth of a line here and
    // absorbs rounding: with top 10, line height 12 and y 33.99, the quotient 1.999 still counts
    // as 2.
    return int(std::floor((y - p.textRect.top()) / p.lineHeight + kEpsilon));
}

} // namespace

double BandLayout::cutAt(double limit) const
{
    double cut = limit;
    bool moved = true;
    // Each lowering of the cut can make it cross a primitive that was clear before, so the items
    // are scanned again until a pass moves nothing.
    while (moved && cut > 0) {
        moved = false;
        for (const Primitive& p : items) {
            if (p.rect.top() >= cut - kEpsilon || p.rect.bottom() <= cut + kEpsilon)
                continue;
            double next = p.rect.top();
            if (isText(p)) {
                const int fitting = lineIndexAt(p, cut);
                // When not even one line fits, the cut goes to the top of the frame and the whole
                // text moves on.
                if (fitting > 0)
                    next = p.textRect.top() + fitting * p.lineHeight;
            }
            if (next < cut - kEpsilon) {
                cut = next;
                moved = true;
            }
        }
    }
    return std::max(cut, 0.0);
}

BandLayout BandLayout::takeHead(double cut)
{
    BandLayout head;
    head.height = cut;
    QList<Primitive> rest;
    for (Primitive& p : items) {
        if (p.rect.bottom() <= cut + kEpsilon) {
            head.items.append(std::move(p));
            continue;
        }
        if (p.rect.top() >= cut - kEpsilon) {
            p.rect.translate(0, -cut);
            p.textRect.translate(0, -cut);
            rest.append(std::move(p));
            continue;
        }
        // A primitive other than text is not divided: if the cut crosses it, it stays whole in the
        // head.
        if (!isText(p)) {
            head.items.append(std::move(p));
            continue;
        }
        // A text cut between two of its lines: the first lines stay, the rest move on with
        // the same frame and fill.
        const int fitting = std::clamp(lineIndexAt(p, cut), 0, int(p.lines.size()));
        Primitive top = p;
        top.lines = p.lines.mid(0, fitting);
        top.rect.setBottom(cut);
        top.textRect.setBottom(cut);
        head.items.append(std::move(top));
        p.lines = p.lines.mid(fitting);
        p.rect = QRectF(p.rect.left(), 0, p.rect.width(), p.rect.bottom() - cut);
        p.textRect =
            QRectF(p.textRect.left(), 0, p.textRect.width(), p.lines.size() * p.lineHeight);
        rest.append(std::move(p));
    }
    items = std::move(rest);
    height = std::max(0.0, height - cut);
    return head;
}

} // namespace vorta::report
