#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

namespace vorta::report {

// Lengths in a template are tenths of a millimetre.

// Where the page lies and how much of it is printed on.
struct PageSetup
{
    QString paper = QStringLiteral("A4");
    bool landscape = false;
    int left = 100;
    int top = 100;
    int right = 100;
    int bottom = 100;
};

// A parameter of a query: the name it has in the SQL and the expression giving its value.
struct QueryParam
{
    QString name;
    QString expression;
};

// A named select the report reads. A query with a master runs again for every row of its
// master, its parameters usually naming the master's fields.
struct QueryDef
{
    QString name;
    QString sql;
    QString master;
    QList<QueryParam> params;
};

// A value asked for before the run; queries and texts read it by its name.
struct RunParameter
{
    enum class Kind { Date, Number, Text, List };
    QString name;
    Kind kind = Kind::Text;
    QString caption;
    // An expression ("Date", "0", "'Склад'").
    QString defaultValue;
    // For a list: a select whose first column is the value and last column the text shown.
    QString listSql;
};

struct ReportObject
{
    enum class Kind { Text, Line, Rectangle, RoundRectangle, Ellipse, Picture, RichText, CheckBox };
    enum class HAlign { Left, Center, Right, Justify };
    enum class VAlign { Top, Middle, Bottom };
    enum FrameLine { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8 };

    Kind kind = Kind::Text;
    QString name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Text: the content with [expression] inserts; check box: its expression.
    QString text;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    int fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor textColor = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    // The object grows with its text, and its band with it.
    bool stretch = false;
    int frameLines = 0;
    int frameWidth = 2;
    QColor frameColor = Qt::black;
    // Invalid: no fill.
    QColor fillColor;
    QString displayFormat;

    // Line, shapes: the pen; a line runs from (x, y) to (x + width, y + height).
    int lineWidth = 2;
    QColor lineColor = Qt::black;
    int radius = 30;

    // Picture: PNG bytes, or an expression naming a blob field.
    QByteArray png;
    QString field;

    // Rich text: the RTF source.
    QByteArray rtf;

    friend bool operator==(const ReportObject&, const ReportObject&) = default;
};

struct Band
{
    enum class Kind {
        ReportTitle,
        PageHeader,
        GroupHeader,
        MasterData,
        DetailData,
        GroupFooter,
        MasterFooter,
        PageFooter,
        Summary,
    };
    Kind kind = Kind::MasterData;
    QString name;
    int height = 50;
    bool stretch = false;
    bool keepTogether = false;
    bool newPageAfter = false;
    // Group header: the expression whose change starts a new group.
    QString condition;
    // Data bands: the query they run over.
    QString query;
    QList<ReportObject> objects;

    friend bool operator==(const Band&, const Band&) = default;
};

// A report template as it is stored: page setup, queries, run parameters and bands. The same
// bytes go into the database and into ".frf" files: UTF-8 XML written with a fixed order of
// elements and attributes, so an unchanged template always gives the same bytes.
class Template
{
public:
    static constexpr int kVersion = 1;

    PageSetup page;
    QList<QueryDef> queries;
    QList<RunParameter> parameters;
    QList<Band> bands;

    // Null or empty bytes give a blank A4 page. Throws report::Error ("Шаблон отчета не
    // распознан" with the reason and line) for anything else that is not a template.
    static Template fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // The paper in tenths of a millimetre, turned for landscape.
    QSizeF paperSize() const;
    const QueryDef* query(const QString& name) const;
    const Band* band(Band::Kind kind) const;
};

} // namespace vorta::report
