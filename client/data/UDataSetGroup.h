#pragma once

#include <QList>
#include <functional>

namespace vorta::db {
class AbstractDataSet;
class DataSet;
} // namespace vorta::db

// An ordered group of data sets handled one after another by the group helpers; entries may be
// null for the refresh operations, which skip them.
using TDataSetGroup = QList<vorta::db::AbstractDataSet*>;

// Rounds to Decimals places, halves away from zero with the bias 0.5000001, through a signed
// 32-bit integer step. Every price computation of the client uses it.
double RoundHalfUp(double Value, int Decimals);

// The group helpers of the data layer. Each shows the server message of a failure through
// platform/ui and goes on with the next data set; the system data module forwards to them.

// Where the helpers report their progress over a group: the position being processed and the
// group's size, then (0, 100) when the group is done. The shell points it at the main window's
// progress bar; unset, nothing is reported.
void SetDataSetGroupProgress(std::function<void(int Position, int Maximum)> Progress);
// Where OpenDataSet reports the rows a server data set has read so far while it opens (about
// ten times a second); returning false cancels that open. Unset, nothing is reported.
void SetDataSetOpenProgress(std::function<bool(int Rows)> Progress);

// How the helpers make sure of the connection when asked to (true: connected). The application
// data module installs its IBConnect; unset, no connection can be made.
void SetDataSetGroupConnect(std::function<bool()> Connect);

// 0 when every data set opened, -1 after showing the server message of each failure. Connect
// first makes sure of the connection.
int OpenDataSet(const TDataSetGroup& DataSets, bool Connect);
void CloseDataSet(const TDataSetGroup& DataSets);
int PrepareDataSet(const TDataSetGroup& DataSets);
int RefreshDataSet(const TDataSetGroup& DataSets);
// Refreshes only the open members of the group; closed ones stay closed.
int RefreshDataSetCheck(const TDataSetGroup& DataSets);
