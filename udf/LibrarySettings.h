#pragma once

#include <string>

// Settings of the server library, read once from "VortaUDFLib.conf" beside the library: lines
// "Name = Value", "#" starts a comment. Only the server's administrator can write that folder.
//   PasswordSalt     the two-character salt of IBPassword (default "9z")
//   UserToolFolder   where UserMaintenance finds gsec when IB_BIN is not set (default "/usr/bin")
//   UserToolDatabase the security database gsec works on, reached through the server so that
//                    the server checks the administrator's password (default
//                    "127.0.0.1:security.db"; empty lets gsec open the file itself, unchecked)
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
    std::string UserToolFolder = "/usr/bin";
    std::string UserToolDatabase = "127.0.0.1:security.db";
    std::string ShortDateFormat;
};
