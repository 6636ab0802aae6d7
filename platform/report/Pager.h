#pragma once

#include "platform/report/BandLayout.h"
#include "platform/report/PreparedReport.h"

#include <functional>

namespace vorta::report {

// Lays printed bands down the pages: a band that does not fit goes to the next page, one too
// tall for any page is cut between objects or lines of text. The hooks print each page's header
// when it opens and its footer when it closes.
class Pager
{
public:
    struct Hooks
    {
        std::function<void()> pageStarted;
        std::function<void()> pageEnding;
    };

    // paper and printable area in tenths of a millimetre; footerHeight is kept free at the
    // bottom of every page.
    Pager(QSizeF paper, QRectF printable, double footerHeight, Hooks hooks);

    void place(BandLayout band);
    // Puts a band at a fixed place of the current page, outside the flow (the page footer).
    void placeAt(BandLayout band, double top);
    void newPage();
    // Closes the last page; the pages are then complete.
    QList<PreparedPage> finish();

    int pageNumber() const { return int(m_pages.size()); }
    double bottomOfPrintable() const { return m_printable.bottom(); }

private:
    void ensurePage();
    void put(BandLayout band, double top);
    void closePage();

    QSizeF m_paper;
    QRectF m_printable;
    double m_bottom;
    Hooks m_hooks;
    QList<PreparedPage> m_pages;
    bool m_open = false;
    double m_y = 0;
    double m_freshTop = 0;
    bool m_starting = false;
};

} // namespace vorta::report
