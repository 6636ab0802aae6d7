#pragma once

#include <string>
#include <vector>

#include "udf/udf_glob.h"

// Result codes of UserMaintenance beside the user tool's own exit codes.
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

// Runs the server's command-line user tool (gsec) with an argument vector and a private
// environment that carries the administrator's login; the server's own environment is untouched.
class TUserMaintenance
{
public:
    // The tool: gsec in the folder named by IB_BIN, else in the library's UserToolFolder.
    static std::string ToolPath();
    // The tool's arguments for an action ("A", "D" or "M"), on the security database named
    // (none: the tool's default); empty for any other action.
    static std::vector<std::string> Arguments(const std::string& user, const std::string& password,
                                              const char* action,
                                              const std::string& database = std::string());
    static bool IsSafeValue(const std::string& value);
    // Starts the tool and waits for it: its exit code, or umToolNotStarted.
    static int Run(const std::string& tool, const std::vector<std::string>& arguments,
                   const std::string& adminName, const std::string& adminPassword);
};

UDF_EXPORT int UserMaintenance(char* userName, char* userPassword, char* adminName,
                               char* adminPassword, char* action);
