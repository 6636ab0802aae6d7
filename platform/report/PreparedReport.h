#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace vorta::report {

// One thing drawn on a prepared page, in tenths of a millimetre from the paper's corner. Text
// comes already broken into lines, so every device draws the same lines.
struct Primitive
{
    enum class Kind { Text, Line, Rectangle, RoundRectangle, Ellipse, Image, CheckBox, RichText };

    Kind kind = Kind::Text;
    QRectF rect;

    // Text: its lines, the box they start in, the height of one line and Qt's horizontal
    // alignment flag for each line.
    QStringList lines;
    QRectF textRect;
    double lineHeight = 0;
    int alignment = Qt::AlignLeft;
    bool justify = false;
    // Shared by the texts of one object: point size as in the template.
    std::shared_ptr<const QFont> font;
    QColor color = Qt::black;

    int frameLines = 0;
    double frameWidth = 0;
    QColor frameColor;
    QColor fill;
    double lineWidth = 0;
    QColor lineColor;
    double radius = 0;
    // A line from the rectangle's top left to its bottom right.
    bool checked = false;
    QImage image;
    QByteArray rtf;

    // For exports: which printed band this belongs to (its order in the report, -1 for page
    // headers and footers), whether that band is a data band, and the typed value of a text
    // that is one insert and nothing else.
    int row = -1;
    bool dataRow = false;
    QVariant value;

    QString searchText() const { return lines.join(QLatin1Char(' ')); }
};

struct PreparedPage
{
    QSizeF size; // tenths of a millimetre
    QList<Primitive> primitives;
};

// A report prepared into pages: what the preview shows, the printer and the PDF writer draw,
// and the exporters turn into a table.
class PreparedReport
{
public:
    struct Hit
    {
        int page = 0;
        int primitive = 0;
    };

    QList<PreparedPage> pages;
    QString title;

    bool isEmpty() const { return pages.isEmpty(); }
    int pageCount() const { return int(pages.size()); }
    // The first text after `after` (or from the start) holding `text`, ignoring case.
    std::optional<Hit> find(const QString& text, std::optional<Hit> after = std::nullopt) const;
    // Every text of a page joined, for tests and search.
    QString pageText(int page) const;
};

} // namespace vorta::report
