#pragma once

#include "udf/udf_glob.h"

#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

// The library's one trace target for procedures and triggers: nothing, the process's standard
// output, or a file. Every operation holds one re-entrant lock, so lines never interleave and
// the target cannot change in the middle of a write.
class TDebugOutput
{
public:
    static TDebugOutput& Instance();
    ~TDebugOutput();

    // "STDOUT" (any case) or a file of the trace folder (its plain name or its path), created
    // anew. 1 when the name is refused: outside the folder, or an existing file that no trace
    // of this library made; 0 otherwise (a file that cannot be created leaves no target).
    int SetTarget(const char* target);
    // 0 when the line was written, 1 when there is no output.
    int WriteLine(const char* text);
    void Close();

private:
    enum class TTarget { None, Console, File };

    TDebugOutput() = default;
    // A file this library created, so that setting it again may empty it: its name, its
    // identity and when the trace last wrote it (a file made anew at the name, even with a
    // reused inode number, differs there).
    struct TOwnFile
    {
        std::string Name;
        dev_t Device;
        ino_t Inode;
        timespec Modified;
    };

    void CloseLocked();
    int OpenTraceFile(int dir, const std::string& name, int* refused);
    bool IsOwnFile(const std::string& name, const struct stat& info) const;
    static bool WriteAll(int fd, const char* data, std::size_t length);

    std::recursive_mutex FLock;
    TTarget FTarget = TTarget::None;
    int FFile = -1;
    std::vector<TOwnFile> FOwnFiles;
};

UDF_EXPORT int SetDebuggerOutput(char* target);
UDF_EXPORT int Debug(char* text);
UDF_EXPORT int CloseDebuggerOutput();
UDF_EXPORT char* IBTempPath();
