#pragma once

#include <cstddef>

#include <ibase.h>

// Marks a function as an entry point of the library: C linkage, visible to the server's loader.
#define UDF_EXPORT extern "C" __attribute__((visibility("default")))

// The text the library reports when it cannot get its thread-local storage slot at load.
inline constexpr const char* TLSErrorText = "TARNWICK: Error instantiating TLS";

// Per-thread result storage: the last cstring and the last date result of one server thread.
class TThreadLocalVariables
{
public:
    static constexpr std::size_t BufferStep = 4096;

    TThreadLocalVariables();
    ~TThreadLocalVariables();
    TThreadLocalVariables(const TThreadLocalVariables&) = delete;
    TThreadLocalVariables& operator=(const TThreadLocalVariables&) = delete;

    // The string buffer sized for `needed` bytes (terminator included). The capacity becomes the
    // smallest multiple of BufferStep that holds them when it is too small, or larger than
    // needed + BufferStep. `keep` bytes of the old content survive a resize.
    char* StringBuffer(std::size_t needed, std::size_t keep = 0);
    char* StringBuffer() const { return FString; }
    std::size_t StringCapacity() const { return FCapacity; }
    ISC_TIMESTAMP* DateBuffer() { return &FDate; }

private:
    char* FString;
    std::size_t FCapacity;
    ISC_TIMESTAMP FDate{};
};

// The one thread-local storage slot of the library, allocated once when the library loads.
class TThreadSlot
{
public:
    // Allocates the slot; false (and LoadError() set) when the system has none left.
    bool Allocate();
    // Frees the calling thread's storage, clears the slot and gives the slot back. The storage
    // of threads still running is freed too: once the library is unloaded nothing reaches it.
    void Release();
    // How many threads hold storage in this slot now.
    std::size_t ThreadCount();
    bool IsAllocated() const { return FAllocated; }
    // Null after a successful load, else the load error text.
    const char* LoadError() const { return FError; }

    // The calling thread's storage, created on first use.
    TThreadLocalVariables* Get();

    // The library's own slot.
    static TThreadSlot& Instance();

private:
    struct TEntry;
    struct TRegistry;

    static void ThreadDetach(void* data);
    void Forget(TEntry* entry);

    unsigned FKey = 0;
    bool FAllocated = false;
    const char* FError = nullptr;
    // Every thread's storage, so that unloading frees it all; made with the slot and freed with
    // it, never by a static destructor whose order against unloading is not known.
    TRegistry* FRegistry = nullptr;
};

// The calling thread's result storage (the library's slot).
TThreadLocalVariables* GetThreadLocalVariables();

// The system's temporary folder, read once when the library loads.
const char* GetTempFolder();
