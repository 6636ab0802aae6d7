#include "udf/MiscDebug.h"

#include "udf/Common.h"
#include "udf/LibrarySettings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TDebugOutput& TDebugOutput::Instance()
{
    static TDebugOutput output;
    return output;
}

TDebugOutput::~TDebugOutput()
{
    CloseLocked();
}

namespace {

// The one folder traces may go into, as the system resolves it: the library's setting, else
// the temporary folder. Empty when it does not exist.
std::string TraceFolder()
{
    const std::string& configured = TLibrarySettings::Instance().TraceFolder;
    const std::string folder = configured.empty() ? std::string(GetTempFolder()) : configured;
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The plain file name a target names inside the trace folder: a bare name, or a path whose
// folder is the trace folder itself. Empty for anything else.
std::string NameInFolder(const std::string& target, const std::string& folder)
{
    const std::size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::string();
    if (slash == std::string::npos)
        return name;
    const std::string parent = slash == 0 ? std::string("/") : target.substr(0, slash);
    char resolved[PATH_MAX];
    if (::realpath(parent.c_str(), resolved) == nullptr || folder != resolved)
        return std::string();
    return name;
}

} // namespace

int TDebugOutput::SetTarget(const char* target)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    CloseLocked();
    if (strcasecmp(target, "STDOUT") == 0) {
        FTarget = TTarget::Console;
        return 0;
    }
    const std::string folder = TraceFolder();
    const std::string name = folder.empty() ? std::string() : NameInFolder(target, folder);
    if (name.empty())
        return 1;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    int refused = 0;
    const int fd = OpenTraceFile(dir, name, &refused);
    ::close(dir);
    if (fd < 0)
        return refused;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FFile = fd;
    FTarget = TTarget::File;
    return 0;
}

int TDebugOutput::OpenTraceFile(int dir, const std::string& name, int* refused)
{
    // Written through to the disk; a link at the name is never followed.
    const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_DSYNC | O_NONBLOCK;
    int fd = ::openat(dir, name.c_str(), flags | O_CREAT | O_EXCL, 0640);
    const bool created = fd >= 0;
    if (!created) {
        if (errno != EEXIST)
            return -1;
        // Only a file an earlier trace made is replaced: anything else at the name (another
        // database, a link, a device) stays as it is.
        struct stat before
        {
        };
        if (::fstatat(dir, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(before.st_mode) || !IsOwnFile(name, before)) {
            *refused = 1;
            return -1;
        }
        fd = ::openat(dir, name.c_str(), flags);
        if (fd < 0)
            return -1;
    }
    struct stat info
    {
    };
    // No sharing: another process holding the same trace file keeps it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (!created && !IsOwnFile(name, info)) ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    if (created)
        FOwnFiles.push_back({name, info.st_dev, info.st_ino, info.st_mtim});
    return fd;
}

bool TDebugOutput::IsOwnFile(const std::string& name, const struct stat& info) const
{
    for (const TOwnFile& own : FOwnFiles)
        if (own.Name == name && own.Device == info.st_dev && own.Inode == info.st_ino &&
            own.Modified.tv_sec == info.st_mtim.tv_sec &&
            own.Modified.tv_nsec == info.st_mtim.tv_nsec)
            return true;
    return false;
}

int TDebugOutput::WriteLine(const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    int fd = -1;
    switch (FTarget) {
    case TTarget::None:
        return 1;
    case TTarget::Console:
        // The console is the process's standard output; a process without one has none.
        if (::fcntl(STDOUT_FILENO, F_GETFD) == -1)
            return 1;
        fd = STDOUT_FILENO;
        break;
    case TTarget::File:
        fd = FFile;
        break;
    }
    std::string line(text);
    line += "\r\n";
    WriteAll(fd, line.data(), line.size());
    return 0;
}

void TDebugOutput::Close()
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    CloseLocked();
}

void TDebugOutput::CloseLocked()
{
    // The process's standard output is not ours to close.
    if (FTarget == TTarget::File && FFile >= 0) {
        struct stat info
        {
        };
        if (::fstat(FFile, &info) == 0) {
            for (TOwnFile& own : FOwnFiles)
                if (own.Device == info.st_dev && own.Inode == info.st_ino)
                    own.Modified = info.st_mtim;
        }
        ::close(FFile);
    }
    FFile = -1;
    FTarget = TTarget::None;
}

bool TDebugOutput::WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

int SetDebuggerOutput(char* target)
{
    return UdfGuard(0, [&] { return TDebugOutput::Instance().SetTarget(target); });
}

int Debug(char* text)
{
    return UdfGuard(1, [&] { return TDebugOutput::Instance().WriteLine(text); });
}

int CloseDebuggerOutput()
{
    return UdfGuard(0, [&] {
        TDebugOutput::Instance().Close();
        return 0;
    });
}

char* IBTempPath()
{
    return UdfGuard(EmptyResult(), [&] { return ReturnString(GetTempFolder()); });
}
