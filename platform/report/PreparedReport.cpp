/*
 * Searches the text primitives of prepared pages in drawing order and joins a page's lines into
 * one string.
 */
#include "platform/report/PreparedReport.h"

namespace vorta::report {

std::optional<PreparedReport::Hit> PreparedReport::find(const QString& text,
                                                        std::optional<Hit> after) const
{
    if (text.isEmpty())
        return std::nullopt;
    int page = after ? after->page : 0;
    // Continues one past the earlier hit: after page 2, primitive 5 the search resumes at
    // primitive 6, and the loop step resets the start to 0 for page 3 onwards.
    int next = after ? after->primitive + 1 : 0;
    for (; page < pageCount(); ++page, next = 0) {
        const QList<Primitive>& primitives = pages[page].primitives;
        for (int i = next; i < primitives.size(); ++i)
            if (primitives[i].kind == Primitive::Kind::Text &&
                primitives[i].searchText().contains(text, Qt::CaseInsensitive))
                return Hit{page, i};
    }
    return std::nullopt;
}

// The page index has to be in range, as at() does not accept others.
QString PreparedReport::pageText(int page) const
{
    QStringList out;
    for (const Primitive& p : pages.at(page).primitives)
        if (p.kind == Primitive::Kind::Text)
            out.append(p.lines);
    return out.join(QLatin1Char('\n'));
}

} // namespace vorta::report
