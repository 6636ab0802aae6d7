#pragma once

#include <Qt>

namespace vorta::grid {

// Item-data roles that grid models provide beside the formatted DisplayRole.
enum GridRole {
    // The field's raw value (number, date, text) that sorting and footer sums use.
    RawValueRole = Qt::UserRole + 1,
    // Header data: the field name a model column shows (case as the data set spells it).
    FieldNameRole,
    // Header data: whether the field can be edited at all.
    FieldReadOnlyRole,
    // Header data: how many characters wide the field shows by default.
    FieldDisplayWidthRole,
    // A lookup cell: the key its row holds (data) or is given (setData).
    KeyValueRole,
};

} // namespace vorta::grid
