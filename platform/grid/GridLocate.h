#pragma once

#include "platform/widgets/LocateTarget.h"

namespace vorta::grid {

class DBGrid;

// What the locate dialog searches in a grid: its visible columns, starting at the current one,
// and a callback that moves the grid (and so its data set) to the first matching row.
widgets::LocateTarget locateTarget(DBGrid& grid);

} // namespace vorta::grid
