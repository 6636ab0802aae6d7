/*
 * Stacks bands down the pages, opening a page when something needs one and breaking when the
 * current one is full. m_y is where the next band goes and m_freshTop where bands begin below the
 * header, so comparing the two tells whether the page holds bands yet. The hooks may call place()
 * and placeAt() while a page opens or closes, so the flags around those calls decide where their
 * bands go.
 */
#include "platform/report/Pager.h"

#include "platform/report/Error.h"

namespace vorta::report {

namespace {
// Slack for floating-point sums, so that a band filling the page exactly is not pushed off it by a
// rounding error.
constexpr double kEpsilon = 0.01;
}

Pager::Pager(QSizeF paper, QRectF printable, double footerHeight, Hooks hooks)
    : m_paper(paper), m_printable(printable), m_bottom(printable.bottom() - footerHeight),
      m_hooks(std::move(hooks))
{
}

// The page is appended and marked open before the hook runs, so a place() inside the hook finds it
// open instead of opening another. m_starting sends those bands down the header path, and
// m_freshTop is taken again once they have moved m_y.
void Pager::ensurePage()
{
    if (m_open)
        return;
    m_pages.append(PreparedPage{m_paper, {}});
    m_open = true;
    m_y = m_printable.top();
    m_freshTop = m_y;
    m_starting = true;
    if (m_hooks.pageStarted)
        m_hooks.pageStarted();
    m_starting = false;
    m_freshTop = m_y;
}

// The page stays open while the footer hook runs, so placeAt() still draws on it.
void Pager::closePage()
{
    if (!m_open)
        return;
    if (m_hooks.pageEnding)
        m_hooks.pageEnding();
    m_open = false;
}

// Opens a page first if none is open, so a break with nothing placed still yields a page. The one
// after it opens when something next needs it.
void Pager::newPage()
{
    ensurePage();
    closePage();
}

void Pager::put(BandLayout band, double top)
{
    QList<Primitive>& out = m_pages.last().primitives;
    for (Primitive& p : band.items) {
        p.rect.translate(m_printable.left(), top);
        p.textRect.translate(m_printable.left(), top);
        out.append(std::move(p));
    }
}

void Pager::placeAt(BandLayout band, double top)
{
    ensurePage();
    put(std::move(band), top);
}

void Pager::place(BandLayout band)
{
    ensurePage();
    if (m_starting) {
        // The page header: whole at the top, even when it is taller than the page.
        const double height = band.height;
        put(std::move(band), m_y);
        m_y += height;
        return;
    }
    if (m_bottom - m_freshTop <= kEpsilon)
        throw Error(QStringLiteral("Заголовок и подвал страницы не оставляют места для данных"));
    while (true) {
        const double room = m_bottom - m_y;
        if (band.height <= room + kEpsilon) {
            const double height = band.height;
            put(std::move(band), m_y);
            m_y += height;
            return;
        }
        const bool pageHasBands = m_y > m_freshTop + kEpsilon;
        const double freshRoom = m_bottom - m_freshTop;
        // With the bottom at 2700, bands starting at 200 and m_y at 2500, a band of 300 moves to a
        // new page because it fits the 2500 there. One of 3000 goes on to cutAt(200), unless
        // keepTogether gives it a fresh page first.
        if (pageHasBands && (band.height <= freshRoom + kEpsilon || band.keepTogether)) {
            closePage();
            ensurePage();
            continue;
        }
        double cut = band.cutAt(room);
        if (cut <= kEpsilon) {
            if (pageHasBands) {
                closePage();
                ensurePage();
                continue;
            }
            // Not even one line fits an empty page: cut at its bottom rather than loop.
            cut = std::max(room, 1.0);
        }
        put(band.takeHead(cut), m_y);
        m_y += cut;
        closePage();
        ensurePage();
    }
}

// Opens a page if none is open, so even a report without bands gets one page, with both hooks run
// for it.
QList<PreparedPage> Pager::finish()
{
    ensurePage();
    closePage();
    return m_pages;
}

} // namespace vorta::report
