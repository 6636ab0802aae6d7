#pragma once

#include <string>

// Settings of the server library, read once from "VortaUDFLib.conf" beside the library: lines
// "Name = Value", "#" starts a comment. Only the server's administrator can write that folder.
//   PasswordSalt     the two-character salt of IBPassword (default "9z")
//   UserServer       the server ("host" or "host/port") whose service manager UserMaintenance
//                    asks; through the network layer the server checks the administrator's
//                    password (default "127.0.0.1", the server's own port)
//   TraceFolder      the one folder SetDebuggerOutput may write traces into (default: the
//                    server's temporary folder, the one IBTempPath reports)
//   ShortDateFormat  the evaluator's date texts as a strftime pattern, e.g. "%d.%m.%Y"
//                    (default: the D_FMT of the server's time locale, LC_ALL / LC_TIME / LANG)
class TLibrarySettings
{
public:
    static const TLibrarySettings& Instance();

    // Reads a settings text; unknown names are ignored, missing ones keep their defaults.
    static TLibrarySettings FromText(const std::string& text);
    // The settings file's path: beside the loaded library.
    static std::string FilePath();

    std::string PasswordSalt = "9z";
    std::string UserServer = "127.0.0.1";
    // Empty: the temporary folder.
    std::string TraceFolder;
    std::string ShortDateFormat;
};
