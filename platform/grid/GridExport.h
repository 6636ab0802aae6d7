#pragma once

#include "platform/grid/export/ExportTable.h"

namespace vorta::grid {

class DBGrid;

// The grid's visible columns with their titles and its rows (only the selected ones when
// selectedOnly), as the export writers take them: typed values beside the shown text.
gridexport::ExportTable exportTable(const DBGrid& grid, bool selectedOnly);

} // namespace vorta::grid
