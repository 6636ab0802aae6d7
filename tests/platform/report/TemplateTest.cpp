/*
 * Checks the XML form of report templates without any database: writing, reading back, defaults
 * and refusals. One template that uses nearly everything is written, read and written again, and
 * has to match both as a structure and byte for byte. Small hand-written inputs cover attribute
 * order, blank input and bytes that must be refused with an exact message.
 */
#include "platform/report/Template.h"

#include "platform/report/Error.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using vorta::report::Band;
using vorta::report::Error;
using vorta::report::ReportObject;
using vorta::report::RunParameter;
using vorta::report::Template;

namespace {

// A tiny half-transparent image, encoded in memory, gives the picture object real binary content
// to carry through the XML.
QByteArray png()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every object kind with every property away from its default.
Template everything()
{
    Template t;
    // The four margins all differ, so two of them swapped in writing or reading would show.
    t.page = {QStringLiteral("A5"), true, 150, 120, 110, 130};
    t.parameters.append({QStringLiteral("FROMDATE"),
                         RunParameter::Kind::Date,
                         QStringLiteral("С даты"),
                         QStringLiteral("Date - 30"),
                         {}});
    t.parameters.append({QStringLiteral("DEPOT"), RunParameter::Kind::List, QStringLiteral("Склад"),
                         QStringLiteral("0"),
                         QStringLiteral("select IDKEY, TEXT from DEPOT order by TEXT")});
    t.queries.append({QStringLiteral("Doc"),
                      QStringLiteral("select * from DOCS where D >= :FROMDATE"),
                      {},
                      {{QStringLiteral("FROMDATE"), QStringLiteral("FROMDATE")}}});
    // The line break, the "<", the "&" and the quotes in this SQL all need care in XML; the
    // round-trip test looks for their escaped form.
    t.queries.append({QStringLiteral("Lines"),
                      QStringLiteral("select * from LINES\nwhere IDDOC = :ID and A < 5 & \"q\""),
                      QStringLiteral("Doc"),
                      {{QStringLiteral("ID"), QStringLiteral("Doc.IDKEY")}}});
    using K = ReportObject::Kind;
    // Grows by 50 per object, which makes every name and position distinct: Obj0 at x 10, Obj50 at
    // x 60, up to Obj350 at x 360. An object lost or out of order therefore breaks the comparison.
    int y = 0;
    Band band;
    band.kind = Band::Kind::MasterData;
    band.name = QStringLiteral("Data1");
    band.height = 400;
    band.stretch = band.keepTogether = band.newPageAfter = true;
    band.query = QStringLiteral("Doc");
    for (K kind : {K::Text, K::Line, K::Rectangle, K::RoundRectangle, K::Ellipse, K::Picture,
                   K::RichText, K::CheckBox}) {
        // What follows up to the kind checks is set on all eight kinds alike, even where a kind
        // may not draw it, since storing it is what counts here.
        ReportObject o;
        o.kind = kind;
        o.name = QStringLiteral("Obj%1").arg(y);
        o.x = 10 + y;
        o.y = y;
        o.width = 500;
        o.height = 40;
        o.lineWidth = 5;
        o.lineColor = Qt::darkRed;
        o.fillColor = QColor(255, 255, 200);
        o.frameLines = ReportObject::FrameLeft | ReportObject::FrameBottom;
        o.frameWidth = 3;
        o.frameColor = Qt::blue;
        o.radius = 15;
        if (kind == K::Text) {
            // Chosen to be hard on an XML writer: the literal "&amp;" must come back as those five
            // characters and not as "&", and the line break, the tab and the two trailing spaces
            // must survive.
            o.text = QStringLiteral("Итого: [SUM(Doc.AMOUNT)] <b>&amp; 'кавычки' \"двойные\"\n"
                                    "вторая строка\tс табуляцией  ");
            o.fontFamily = QStringLiteral("DejaVu Serif");
            o.fontSize = 14;
            o.bold = o.italic = o.underline = true;
            o.textColor = Qt::darkGreen;
            o.hAlign = ReportObject::HAlign::Justify;
            o.vAlign = ReportObject::VAlign::Bottom;
            o.wordWrap = false;
            o.stretch = true;
            o.displayFormat = QStringLiteral("#,##0.00");
        }
        if (kind == K::CheckBox)
            o.text = QStringLiteral("Doc.PAID = 1");
        if (kind == K::Picture)
            o.png = png();
        if (kind == K::RichText) {
            // RTF is kept as bytes; its backslashes and the "<&>" must come back unchanged.
            o.rtf = QByteArrayLiteral("{\\rtf1\\ansi {\\b \\'c0\\'e1\\'e2} <&>}");
            o.stretch = true;
        }
        band.objects.append(o);
        y += 50;
    }
    Band title;
    title.kind = Band::Kind::ReportTitle;
    title.height = 80;
    t.bands = {title, band};
    // Together with the title and the data band this makes nine bands. The condition is given to
    // the group header and the query to the detail band, the kinds that use them.
    for (Band::Kind kind : {Band::Kind::PageHeader, Band::Kind::GroupHeader, Band::Kind::DetailData,
                            Band::Kind::GroupFooter, Band::Kind::MasterFooter,
                            Band::Kind::PageFooter, Band::Kind::Summary}) {
        Band b;
        b.kind = kind;
        b.height = 60;
        if (kind == Band::Kind::GroupHeader)
            b.condition = QStringLiteral("Doc.IDCUSTOMER");
        if (kind == Band::Kind::DetailData)
            b.query = QStringLiteral("Lines");
        t.bands.append(b);
    }
    // A picture can also come from a query field; this one has a field and no embedded image. It
    // lands in the summary band, the last one appended.
    ReportObject picture;
    picture.kind = K::Picture;
    picture.field = QStringLiteral("Doc.PHOTO");
    t.bands.last().objects.append(picture);
    return t;
}

// Bands are compared with their own operator, while queries, parameters and the page are compared
// member by member. A member added to one of those has to be added here too, or its loss would go
// unnoticed.
bool sameTemplate(const Template& a, const Template& b)
{
    // Comparing the sizes first keeps the loops below within both lists. Order counts as well: the
    // same queries in another order are a difference.
    if (a.bands != b.bands || a.queries.size() != b.queries.size() ||
        a.parameters.size() != b.parameters.size())
        return false;
    for (qsizetype i = 0; i < a.queries.size(); ++i) {
        const auto &x = a.queries[i], &y = b.queries[i];
        if (x.name != y.name || x.sql != y.sql || x.master != y.master ||
            x.params.size() != y.params.size())
            return false;
        for (qsizetype j = 0; j < x.params.size(); ++j)
            if (x.params[j].name != y.params[j].name ||
                x.params[j].expression != y.params[j].expression)
                return false;
    }
    for (qsizetype i = 0; i < a.parameters.size(); ++i) {
        const auto &x = a.parameters[i], &y = b.parameters[i];
        if (x.name != y.name || x.kind != y.kind || x.caption != y.caption ||
            x.defaultValue != y.defaultValue || x.listSql != y.listSql)
            return false;
    }
    return a.page.paper == b.page.paper && a.page.landscape == b.page.landscape &&
           a.page.left == b.page.left && a.page.top == b.page.top && a.page.right == b.page.right &&
           a.page.bottom == b.page.bottom;
}

// The two checks complement each other. Equal bytes alone would miss a property that is neither
// written nor read, and equal structures alone would miss output that changes from one save to the
// next.
TEST(TemplateTest, EveryObjectAndPropertyRoundTripsToTheSameBytes)
{
    const Template original = everything();
    const QByteArray bytes = original.toBytes();
    const Template read = Template::fromBytes(bytes);
    EXPECT_TRUE(sameTemplate(original, read));
    EXPECT_EQ(read.toBytes(), bytes);
    // Readable in a diff: SQL and text as they are, one element per line.
    EXPECT_TRUE(
        bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">"));
    // In the attribute or text the line break stays a real one, while "<", "&" and the quotes are
    // escaped.
    EXPECT_TRUE(
        bytes.contains("select * from LINES\nwhere IDDOC = :ID and A &lt; 5 &amp; &quot;q&quot;"))
        << bytes.constData();
    EXPECT_TRUE(bytes.contains(QStringLiteral("caption=\"Склад\"").toUtf8()));
}

TEST(TemplateTest, AttributesInAnyOrderReadTheSameAndWriteInTheirFixedOrder)
{
    // Single quotes and a mixed attribute order are valid XML that the writer itself does not
    // produce, as a hand-edited file might have.
    const QByteArray shuffled =
        "<report version='1'><page bottom='50' paper='A3' top='60'/>"
        "<band query='Q' height='70' kind='masterData'>"
        "<text height='40' width='300' y='5' x='10' bold='1' name='T'>[Q.A]</text></band></report>";
    const Template t = Template::fromBytes(shuffled);
    ASSERT_EQ(t.bands.size(), 1);
    const ReportObject& o = t.bands[0].objects.at(0);
    EXPECT_EQ(o.x, 10);
    EXPECT_EQ(o.width, 300);
    EXPECT_TRUE(o.bold);
    EXPECT_EQ(t.page.paper, QStringLiteral("A3"));
    EXPECT_EQ(t.page.bottom, 50);
    // The input gives no left margin, so the default of 100 applies. The written page below has no
    // left attribute either: a value equal to its default is left out.
    EXPECT_EQ(t.page.left, 100);
    const QByteArray written = t.toBytes();
    EXPECT_TRUE(written.contains("<page paper=\"A3\" top=\"60\" bottom=\"50\"/>"))
        << written.data();
    EXPECT_TRUE(written.contains("<band kind=\"masterData\" height=\"70\" query=\"Q\">"));
    EXPECT_TRUE(written.contains(
        "<text name=\"T\" x=\"10\" y=\"5\" width=\"300\" height=\"40\" bold=\"1\">[Q.A]</text>"));
    // Once written, the form is stable: reading and writing it again changes nothing.
    EXPECT_EQ(Template::fromBytes(written).toBytes(), written);
}

TEST(TemplateTest, NullOrEmptyBytesGiveABlankA4Page)
{
    // A null array, an empty one and one with nothing but white space all count as "no template
    // yet", not as an error.
    for (const QByteArray& bytes : {QByteArray(), QByteArray(""), QByteArray(" \n")}) {
        const Template t = Template::fromBytes(bytes);
        EXPECT_TRUE(t.bands.isEmpty());
        EXPECT_EQ(t.page.paper, QStringLiteral("A4"));
        // Sizes are in tenths of a millimetre, so A4's 210 x 297 mm gives 2100 x 2970; the
        // tolerance of 1 allows for rounding.
        EXPECT_NEAR(t.paperSize().width(), 2100, 1);
        EXPECT_NEAR(t.paperSize().height(), 2970, 1);
    }
}

// An input that must be refused, with the whole message expected for it.
struct BadCase
{
    QByteArray bytes;
    const char* message;
};

TEST(TemplateTest, BytesThatAreNoTemplateAreRefusedWithReasonAndLine)
{
    const BadCase cases[] = {
        {QByteArray("TPF0\x0bTfrReport\x00\x01\x02", 17),
         "Шаблон отчета не распознан: Start tag expected. (строка 1)"},
        {QByteArray("<report version=\"1\">\n<band kind=\"masterData\" height=\"5\">\n<text x=\"1"),
         "Шаблон отчета не распознан: Premature end of document. (строка 3)"},
        {QByteArray("<html><body/></html>"),
         "Шаблон отчета не распознан: ожидается элемент report, а не html (строка 1)"},
        {QByteArray(
             "<report version=\"1\">\n<band kind=\"masterData\">\n<crossTab/></band></report>"),
         "Шаблон отчета не распознан: объекты «crossTab» не поддерживаются (строка 3)"},
        {QByteArray("<report version=\"1\"><band kind=\"masterData\"><chart/></band></report>"),
         "Шаблон отчета не распознан: объекты «chart» не поддерживаются (строка 1)"},
        {QByteArray("<report version=\"1\"><band kind=\"sideBand\"/></report>"),
         "Шаблон отчета не распознан: неизвестная полоса «sideBand» (строка 1)"},
        {QByteArray("<report version=\"1\"><page left=\"wide\"/></report>"),
         "Шаблон отчета не распознан: атрибут left не число: «wide» (строка 1)"},
        {QByteArray("<report version=\"3\"><page/></report>"),
         "Шаблон отчета создан более новой версией программы (версия шаблона 3, поддерживается 1)"},
    };
    for (const BadCase& c : cases) {
        try {
            Template::fromBytes(c.bytes);
            // Reached when the bytes were accepted: the failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << c.bytes.constData() << " was read";
        } catch (const Error& e) {
            // Compared as UTF-8 strings, so a mismatch prints readable Russian text.
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
    }
}

} // namespace
