#include "udf/MiscDebug.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "udf/Common.h"

TDebugOutput& TDebugOutput::Instance()
{
    static TDebugOutput output;
    return output;
}

TDebugOutput::~TDebugOutput()
{
    CloseLocked();
}

void TDebugOutput::SetTarget(const char* target)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    CloseLocked();
    if (strcasecmp(target, "STDOUT") == 0) {
        FTarget = TTarget::Console;
        return;
    }
    // The file is replaced and written through to the disk. A link at the name is not
    // followed and only a regular file is emptied, so a trace cannot truncate a device or
    // whatever a link points at.
    const int fd =
        ::open(target, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_DSYNC | O_NONBLOCK, 0640);
    if (fd < 0)
        return;
    struct stat info
    {
    };
    // No sharing: another process holding the same trace file keeps it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FFile = fd;
    FTarget = TTarget::File;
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
    if (FTarget == TTarget::File && FFile >= 0)
        ::close(FFile);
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
    return UdfGuard(0, [&] {
        TDebugOutput::Instance().SetTarget(target);
        return 0;
    });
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
