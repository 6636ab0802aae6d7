/*
 * Loads the library's settings into one object that lives as long as the process. Instance() gets
 * the path from FilePath(), reads the whole file and passes its text to FromText(), which starts
 * from the defaults in the class and overwrites those the text names. A file that cannot be opened
 * yields an empty text, and so the plain defaults.
 */
#include "udf/LibrarySettings.h"

#include <fstream>
#include <sstream>

#include <dlfcn.h>
#include <strings.h>

namespace {

std::string Trim(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

TLibrarySettings TLibrarySettings::FromText(const std::string& text)
{
    TLibrarySettings settings;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The cut comes before the split at '=', so a value cannot contain '#'.
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        // When a name is repeated, the last line wins. An empty value replaces the earlier one,
        // except for UserServer.
        if (strcasecmp(name.c_str(), "PasswordSalt") == 0)
            settings.PasswordSalt = value;
        else if (strcasecmp(name.c_str(), "UserServer") == 0 && !value.empty())
            settings.UserServer = value;
        else if (strcasecmp(name.c_str(), "TraceFolder") == 0)
            settings.TraceFolder = value;
        else if (strcasecmp(name.c_str(), "ShortDateFormat") == 0)
            settings.ShortDateFormat = value;
    }
    return settings;
}

std::string TLibrarySettings::FilePath()
{
    Dl_info info{};
    // Looks up the loaded module by an address inside it, which works wherever the library is
    // installed.
    if (dladdr(reinterpret_cast<void*>(&TLibrarySettings::FilePath), &info) == 0 ||
        info.dli_fname == nullptr)
        return std::string();
    std::string path(info.dli_fname);
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "VortaUDFLib.conf";
}

const TLibrarySettings& TLibrarySettings::Instance()
{
    // Runs on the first call only; later edits of the file have no effect in this process.
    static const TLibrarySettings settings = [] {
        std::ifstream file(FilePath());
        std::stringstream text;
        if (file)
            text << file.rdbuf();
        return FromText(text.str());
    }();
    return settings;
}
