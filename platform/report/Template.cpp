/*
 * Turns a template into bytes and back through TemplateReader and TemplateWriter, and answers
 * lookups on its paper, queries and bands.
 */
#include "platform/report/Template.h"

#include "platform/report/TemplateReader.h"
#include "platform/report/TemplateWriter.h"

#include <QPageSize>

namespace vorta::report {

namespace {

QPageSize::PageSizeId paperId(const QString& paper)
{
    // Names are matched against Qt's own page-size names, ignoring case; one that matches none
    // falls back to A4 without an error.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto pageId = QPageSize::PageSizeId(id);
        if (QPageSize::name(pageId).compare(paper, Qt::CaseInsensitive) == 0)
            return pageId;
    }
    return QPageSize::A4;
}

} // namespace

Template Template::fromBytes(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        return {};
    return TemplateReader::read(bytes);
}

QByteArray Template::toBytes() const
{
    return TemplateWriter::write(*this);
}

QSizeF Template::paperSize() const
{
    // A4 is 210 x 297 mm, which gives 2100 x 2970 here and 2970 x 2100 in landscape.
    const QSizeF mm = QPageSize::size(paperId(page.paper), QPageSize::Millimeter);
    const QSizeF tenths = mm * 10;
    return page.landscape ? tenths.transposed() : tenths;
}

// The pointer leads into queries, so it goes stale when that list changes. Among equal names the
// first wins; null when there is none.
const QueryDef* Template::query(const QString& name) const
{
    for (const QueryDef& q : queries)
        if (q.name.compare(name, Qt::CaseInsensitive) == 0)
            return &q;
    return nullptr;
}

const Band* Template::band(Band::Kind kind) const
{
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

} // namespace vorta::report
