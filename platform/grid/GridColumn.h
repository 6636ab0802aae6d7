#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorta::grid {

// What a column's footer cell shows.
enum class FooterKind { None, Sum, Count, Average, StaticText };

// How a cell of the column is edited in the grid.
// CheckBox draws a check box for two stored values and toggles between them.
enum class EditorKind { Default, PickList, UpDown, CheckBox };

// Sort marker of a column title: Down sorts ascending, Up descending.
enum class SortMarker { None, Down, Up };

// One column of a DBGrid: the field it shows and how it looks, edits and sums.
class GridColumn
{
public:
    GridColumn() = default;
    explicit GridColumn(const QString& fieldName, const QString& title = {}, int width = 0);

    QString fieldName;
    // The title; "Upper|Lower" draws a two-line title whose upper parts merge across neighbours.
    QString title;
    int width = 0; // 0: the grid's default width
    bool visible = true;
    bool readOnly = false;
    // Empty: the field's own alignment (numbers to the right).
    Qt::Alignment alignment;
    std::optional<QFont> font;
    std::optional<QColor> color;

    // Texts offered by the pick list, and the values stored for them (same positions). With no
    // stored values the text itself is stored.
    QStringList pickList;
    QStringList keyList;
    EditorKind editor = EditorKind::Default;
    double minValue = 0;
    double maxValue = 0; // minValue == maxValue: no limit
    double step = 1;
    int decimals = 0;
    // The values a check-box column stores when checked and when not; any other value (null
    // included) shows unchecked and a toggle turns it into the checked value.
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    // A lookup column is edited through a drop-down list of its lookup data set: the list's
    // title and how many rows it shows at once.
    QString dropDownTitle;
    int dropDownRows = 12;

    FooterKind footer = FooterKind::None;
    QString footerText;          // for StaticText
    QString footerDisplayFormat; // a numeric format such as "#,##0.00"; empty: plain number

    // The upper and lower part of a two-line title (lower is empty for a one-line title).
    QString titleTop() const;
    QString titleBottom() const;
    bool hasTwoLineTitle() const { return title.contains(u'|'); }

    // The text a stored value shows, through the pick list when it has stored values.
    QString displayForValue(const QVariant& value, const QString& fallback) const;
    // The value stored when the user picks the given entry of the pick list.
    QVariant valueForPick(int index) const;

    bool isCheckBox() const { return editor == EditorKind::CheckBox; }
    // Whether a stored value is the check-box column's checked value.
    bool isChecked(const QVariant& value) const;
    // The value a toggle stores in place of the given one.
    QVariant toggledValue(const QVariant& value) const;
};

} // namespace vorta::grid
