#pragma once

#include <mutex>

#include "udf/udf_glob.h"

// The library's one trace target for procedures and triggers: nothing, the process's standard
// output, or a file. Every operation holds one re-entrant lock, so lines never interleave and
// the target cannot change in the middle of a write.
class TDebugOutput
{
public:
    static TDebugOutput& Instance();
    ~TDebugOutput();

    // "STDOUT" (any case) or a file name, which is created anew.
    void SetTarget(const char* target);
    // 0 when the line was written, 1 when there is no output.
    int WriteLine(const char* text);
    void Close();

private:
    enum class TTarget { None, Console, File };

    TDebugOutput() = default;
    void CloseLocked();
    static bool WriteAll(int fd, const char* data, std::size_t length);

    std::recursive_mutex FLock;
    TTarget FTarget = TTarget::None;
    int FFile = -1;
};

UDF_EXPORT int SetDebuggerOutput(char* target);
UDF_EXPORT int Debug(char* text);
UDF_EXPORT int CloseDebuggerOutput();
UDF_EXPORT char* IBTempPath();
