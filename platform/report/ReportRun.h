#pragma once

#include "platform/report/Engine.h"

#include <QByteArray>

class QWidget;

namespace vorta::report {

// A report run as the user sees it: the parameters dialog, a progress window that can cancel a
// long preparation, then the preview or the print dialog. Errors (a template not recognised, a
// bad expression, a server error) are thrown as report::Error for the caller to show; a
// cancelled run returns false and says nothing.
class ReportRun
{
public:
    // A context with the parameters dialog and the progress window, over this connection.
    static RunContext interactive(db::Database* database, QWidget* parent);

    // Null or empty bytes show an empty page.
    static bool preview(const QByteArray& templateBytes, RunContext context,
                        QWidget* parent = nullptr);
    static bool print(const QByteArray& templateBytes, RunContext context,
                      QWidget* parent = nullptr);
};

} // namespace vorta::report
