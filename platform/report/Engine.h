#pragma once

#include "platform/expr/Value.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>

namespace vorta::db {
class Database;
}

namespace vorta::report {

// What a run needs from its caller.
struct RunContext
{
    // The connection the template's queries read; none: a template without queries only.
    db::Database* database = nullptr;
    // Functions of the program: the upper-case name and the evaluated arguments; nullopt
    // declines, and the function is unknown.
    std::function<std::optional<expr::Value>(const QString&, const QList<expr::Value>&)>
        userFunction;
    // Asks for the run parameters, given their defaults; false cancels the run. Unset: the
    // defaults are used.
    std::function<bool(const Template&, QHash<QString, expr::Value>&)> askParameters;
    // Told how far the data band has come; false cancels the run.
    std::function<bool(qsizetype done, qsizetype total)> progress;
};

// Thrown when the user cancels a run: nothing is shown and nothing is said.
struct Cancelled
{
};

// Prepares a template into pages. Every query of a run reads one snapshot in a read-only
// transaction, parameters bound by name; a statement that is not a select is refused before it
// runs. Bands stretch with their texts and go to the next page when they do not fit, the page
// header and footer repeating on every page; detail bands run once per master row.
class Engine
{
public:
    // Throws report::Error with a message for the user (a server's own message for a server
    // error; the object and expression for a bad expression) and Cancelled.
    static PreparedReport prepare(const Template& t, const RunContext& context);
};

} // namespace vorta::report
