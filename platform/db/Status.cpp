#include "platform/db/Status.h"

#include <QList>

namespace vorta::db::detail {

namespace {

// Collects the GDS code of every cluster: each starts with isc_arg_gds followed by its code.
QList<long> clusterCodes(const ISC_STATUS* status)
{
    QList<long> codes;
    const ISC_STATUS* p = status;
    while (*p != isc_arg_end) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_gds)
            codes.append(static_cast<long>(p[1]));
        // Each argument is one pair, except an interpreted string with its length (three).
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

} // namespace

Error statusError(const ISC_STATUS* status, const Charset& charset)
{
    QString message;
    const ISC_STATUS* p = status;
    char buffer[2048];
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
        if (!message.isEmpty())
            message += QLatin1Char('\n');
        message += charset.decode(buffer, static_cast<qsizetype>(qstrlen(buffer)));
    }
    Error error(message, static_cast<long>(status[1]), static_cast<int>(isc_sqlcode(status)));
    error.setErrorCodes(clusterCodes(status));
    return error;
}

} // namespace vorta::db::detail
