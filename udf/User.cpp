#include "udf/User.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "udf/Common.h"
#include "udf/LibrarySettings.h"

extern char** environ;

namespace {

std::string TrimRight(const char* s)
{
    std::string value(s);
    const std::size_t last = value.find_last_not_of(' ');
    value.erase(last == std::string::npos ? 0 : last + 1);
    return value;
}

// The server's environment without any login of its own, plus the administrator's.
std::vector<std::string> ToolEnvironment(const std::string& adminName,
                                         const std::string& adminPassword)
{
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "ISC_USER=", 9) != 0 &&
            std::strncmp(*entry, "ISC_PASSWORD=", 13) != 0)
            env.emplace_back(*entry);
    }
    env.push_back("ISC_USER=" + adminName);
    env.push_back("ISC_PASSWORD=" + adminPassword);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Wipes the copies of the administrator's password once the tool has them.
void Wipe(std::vector<std::string>& env)
{
    for (std::string& s : env)
        if (s.compare(0, 13, "ISC_PASSWORD=") == 0)
            std::fill(s.begin(), s.end(), '\0');
}

} // namespace

std::string TUserMaintenance::ToolPath()
{
    const char* folder = std::getenv("IB_BIN");
    std::string path = folder != nullptr && *folder != '\0'
                           ? std::string(folder)
                           : TLibrarySettings::Instance().UserToolFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "gsec";
}

std::vector<std::string> TUserMaintenance::Arguments(const std::string& user,
                                                     const std::string& password,
                                                     const char* action,
                                                     const std::string& database)
{
    std::vector<std::string> arguments;
    switch (action[0]) {
    case 'A':
        arguments = {"-add", user, "-pw", password};
        break;
    case 'D':
        arguments = {"-delete", user};
        break;
    case 'M':
        arguments = {"-modify", user, "-pw", password};
        break;
    default:
        return arguments;
    }
    // Opened by the tool itself, the security database would take any administrator password:
    // through the server, the login is checked.
    if (!database.empty())
        arguments.insert(arguments.begin(), {"-database", database});
    return arguments;
}

bool TUserMaintenance::IsSafeValue(const std::string& value)
{
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '"' || b < 0x20 || b == 0x7F)
            return false;
    }
    return true;
}

int TUserMaintenance::Run(const std::string& tool, const std::vector<std::string>& arguments,
                          const std::string& adminName, const std::string& adminPassword)
{
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    try {
        env = ToolEnvironment(adminName, adminPassword);
    } catch (const std::bad_alloc&) {
        return umAdminNameNotPassed;
    }
    std::vector<char*> argp = Pointers(argv), envp = Pointers(env);

    // The tool reads nothing and inherits none of the server's open files.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, tool.c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Wipe(env);
    if (spawned != 0)
        return umToolNotStarted;

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return umToolNotStarted;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Ended by a signal: a failure of the tool, reported the way shells do.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int UserMaintenance(char* userName, char* userPassword, char* adminName, char* adminPassword,
                    char* action)
{
    return UdfGuard(static_cast<int>(umToolNotStarted), [&] {
        const std::string user = TrimRight(userName), password = TrimRight(userPassword);
        const std::string admin = TrimRight(adminName), adminPw = TrimRight(adminPassword);
        const std::vector<std::string> arguments = TUserMaintenance::Arguments(
            user, password, action, TLibrarySettings::Instance().UserToolDatabase);
        if (arguments.empty())
            return static_cast<int>(umBadAction);
        for (const std::string& value : arguments)
            if (!TUserMaintenance::IsSafeValue(value))
                return static_cast<int>(umUnsafeValue);
        if (admin != "SYSDBA")
            return static_cast<int>(umAdminNotSysdba);
        if (adminPw.empty())
            return static_cast<int>(umAdminPasswordEmpty);
        return TUserMaintenance::Run(TUserMaintenance::ToolPath(), arguments, admin, adminPw);
    });
}
