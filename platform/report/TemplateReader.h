#pragma once

#include "platform/report/Template.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace vorta::report {

// Reads the XML TemplateWriter writes. Attributes may come in any order; unknown attributes are
// ignored, unknown elements refused, so nothing of a template is silently lost.
class TemplateReader
{
public:
    // Throws report::Error with "Шаблон отчета не распознан", the reason and the line.
    static Template read(const QByteArray& bytes);

private:
    explicit TemplateReader(const QByteArray& bytes) : m_xml(bytes) {}
    Template run();
    [[noreturn]] void fail(const QString& reason) const;
    void readPage(PageSetup& page);
    RunParameter readParameter();
    QueryDef readQuery();
    Band readBand();
    ReportObject readObject(ReportObject::Kind kind);

    QString text(const char* name, const QString& def = {}) const;
    int number(const char* name, int def) const;
    bool flag(const char* name, bool def) const;
    QColor color(const char* name, const QColor& def) const;
    // Skips to the end of the current element, refusing child elements.
    void noChildren();

    QXmlStreamReader m_xml;
};

} // namespace vorta::report
