#pragma once

#include "platform/report/Template.h"

#include <QByteArray>

class QXmlStreamWriter;

namespace vorta::report {

// Writes a template as UTF-8 XML. Elements and attributes always come in the same order and an
// attribute at its default is left out, so equal templates give equal bytes.
class TemplateWriter
{
public:
    static QByteArray write(const Template& t);

private:
    static void writePage(QXmlStreamWriter& xml, const PageSetup& page);
    static void writeParameter(QXmlStreamWriter& xml, const RunParameter& p);
    static void writeQuery(QXmlStreamWriter& xml, const QueryDef& q);
    static void writeBand(QXmlStreamWriter& xml, const Band& band);
    static void writeObject(QXmlStreamWriter& xml, const ReportObject& o);
};

} // namespace vorta::report
