/*
 * Translates between what a column stores and what it shows: title parts, pick-list texts and
 * check-box states, all computed from the column's public fields without changing them.
 */
#include "platform/grid/GridColumn.h"

namespace vorta::grid {

GridColumn::GridColumn(const QString& fieldName, const QString& title, int width)
    : fieldName(fieldName), title(title.isEmpty() ? fieldName : title), width(width)
{
}

QString GridColumn::titleTop() const
{
    // The first bar splits the title, so "A|B|C" gives "A" above and "B|C" below.
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? title : title.left(bar);
}

QString GridColumn::titleBottom() const
{
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? QString() : title.mid(bar + 1);
}

QString GridColumn::displayForValue(const QVariant& value, const QString& fallback) const
{
    if (keyList.isEmpty() || value.isNull())
        return fallback;
    const QString stored = value.toString();
    // Keys are compared as text, so a stored 1 finds the key "1". The first of duplicate keys
    // wins, and positions missing from either list are ignored.
    for (qsizetype i = 0; i < keyList.size() && i < pickList.size(); ++i) {
        if (keyList.at(i) == stored)
            return pickList.at(i);
    }
    return fallback;
}

QVariant GridColumn::valueForPick(int index) const
{
    if (index < 0 || index >= pickList.size())
        return {};
    // An entry without a key at its position stores its own text.
    if (index < keyList.size())
        return keyList.at(index);
    return pickList.at(index);
}

namespace {

// Stored values compare as numbers when both are numbers (a small integer field reads back as
// another integer type or as an exact decimal), else as their texts.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Checked first, because a typed null can convert to 0 and would then equal a stored 0.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

bool GridColumn::isChecked(const QVariant& value) const
{
    return sameValue(value, checkedValue);
}

QVariant GridColumn::toggledValue(const QVariant& value) const
{
    return isChecked(value) ? uncheckedValue : checkedValue;
}

} // namespace vorta::grid
