#include "platform/grid/GridColumn.h"

namespace vorta::grid {

GridColumn::GridColumn(const QString& fieldName, const QString& title, int width)
    : fieldName(fieldName), title(title.isEmpty() ? fieldName : title), width(width)
{
}

QString GridColumn::titleTop() const
{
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
    if (index < keyList.size())
        return keyList.at(index);
    return pickList.at(index);
}

} // namespace vorta::grid
