#pragma once

#include "udf/udf_glob.h"

#include <string>

// Result codes of UserMaintenance beside the server's own answer (0 done, 1 refused or failed).
enum TUserMaintenanceCode {
    umToolNotStarted = 100001,
    umBadAction = 100002,
    umAdminNameNotPassed = 100003,
    umAdminPasswordNotPassed = 100004,
    umAdminNotSysdba = 100005,
    umAdminPasswordEmpty = 100006,
    // A user name or password with a double quote or a control character.
    umUnsafeValue = 100007,
};

// Adds, deletes or changes a server login through the server's service manager. The
// administrator's login and the new password travel only inside the parameter blocks of the
// client library, never on a command line or in an environment.
class TUserMaintenance
{
public:
    // The code of a call refused before the server is asked, 0 when it may go on. The values
    // have their trailing spaces removed already.
    static int Refusal(const std::string& user, const std::string& password,
                       const std::string& admin, const std::string& adminPassword,
                       const char* action);
    // The service request for an action ("A", "D" or "M"): empty for any other action.
    static std::string Request(const std::string& user, const std::string& password,
                               const char* action);
    // The service manager's attachment block for the administrator; empty when a value is too
    // long for it.
    static std::string Attachment(const std::string& admin, const std::string& adminPassword);
    // "host[/port]:service_mgr" of the server named by the library's UserServer setting.
    static std::string ServiceName();
    // Runs a request: 0 when the server did it, 1 when it refused or could not be reached.
    static int Run(const std::string& serviceName, const std::string& attachment,
                   const std::string& request);
    static bool IsSafeValue(const std::string& value);
};

UDF_EXPORT int UserMaintenance(char* userName, char* userPassword, char* adminName,
                               char* adminPassword, char* action);
