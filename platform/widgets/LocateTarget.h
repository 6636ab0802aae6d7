#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace vorta::widgets {

// How a located value must match a field's text.
struct LocateOptions
{
    enum class Match { Whole, Start, Anywhere };
    Match match = Match::Start;
    bool caseSensitive = false;

    // The rule every locate callback applies to a field's text.
    bool matches(const QString& text, const QString& value) const
    {
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        switch (match) {
        case Match::Whole:
            return text.compare(value, cs) == 0;
        case Match::Start:
            return text.startsWith(value, cs);
        case Match::Anywhere:
            break;
        }
        return text.contains(value, cs);
    }
};

// What the locate dialog searches: the fields it offers and a callback that moves the data to
// the first row whose field matches, returning whether one did.
struct LocateTarget
{
    struct Field
    {
        QString name;
        QString caption;
    };
    QList<Field> fields;
    // The field chosen at first (the grid's current column, say); the first field when empty.
    QString currentField;
    std::function<bool(const QString& field, const QString& value, const LocateOptions& options)>
        locate;
};

} // namespace vorta::widgets
