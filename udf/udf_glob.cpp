#include "udf_glob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <pthread.h>

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned), "slot key must fit its holder");

TThreadLocalVariables::TThreadLocalVariables()
    : FString(new char[BufferStep]), FCapacity(BufferStep)
{
    FString[0] = '\0';
}

TThreadLocalVariables::~TThreadLocalVariables()
{
    delete[] FString;
}

char* TThreadLocalVariables::StringBuffer(std::size_t needed, std::size_t keep)
{
    if (needed == 0)
        needed = 1;
    if (FCapacity >= needed && FCapacity <= needed + BufferStep)
        return FString;
    const std::size_t capacity = (needed + BufferStep - 1) / BufferStep * BufferStep;
    // Allocate before freeing, so that a failed allocation leaves the old buffer intact.
    char* fresh = new char[capacity];
    if (keep > 0)
        std::memcpy(fresh, FString, keep < capacity ? keep : capacity);
    delete[] FString;
    FString = fresh;
    FCapacity = capacity;
    return FString;
}

bool TThreadSlot::Allocate()
{
    if (FAllocated)
        return true;
    pthread_key_t key;
    if (pthread_key_create(&key, &TThreadSlot::ThreadDetach) != 0) {
        FError = TLSErrorText;
        return false;
    }
    FKey = static_cast<unsigned>(key);
    FAllocated = true;
    FError = nullptr;
    return true;
}

void TThreadSlot::Release()
{
    if (!FAllocated)
        return;
    const auto key = static_cast<pthread_key_t>(FKey);
    delete static_cast<TThreadLocalVariables*>(pthread_getspecific(key));
    pthread_setspecific(key, nullptr);
    // After this no thread-end call reaches our (possibly unloaded) code.
    pthread_key_delete(key);
    FAllocated = false;
}

TThreadLocalVariables* TThreadSlot::Get()
{
    if (!FAllocated) {
        // Without a slot the library still answers: each thread keeps its storage in the
        // runtime's own thread-local area instead.
        thread_local TThreadLocalVariables fallback;
        return &fallback;
    }
    const auto key = static_cast<pthread_key_t>(FKey);
    auto* vars = static_cast<TThreadLocalVariables*>(pthread_getspecific(key));
    if (vars == nullptr) {
        vars = new TThreadLocalVariables;
        if (pthread_setspecific(key, vars) != 0) {
            delete vars;
            throw std::bad_alloc();
        }
    }
    return vars;
}

TThreadSlot& TThreadSlot::Instance()
{
    static TThreadSlot slot;
    return slot;
}

void TThreadSlot::ThreadDetach(void* data)
{
    delete static_cast<TThreadLocalVariables*>(data);
}

TThreadLocalVariables* GetThreadLocalVariables()
{
    return TThreadSlot::Instance().Get();
}

namespace {

std::string* TempFolder = nullptr;

void ReadTempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0')
        dir = "/tmp";
    std::string path(dir);
    if (path.back() != '/')
        path += '/';
    TempFolder = new std::string(std::move(path));
}

__attribute__((constructor)) void LoadLibrary()
{
    ReadTempFolder();
    if (!TThreadSlot::Instance().Allocate())
        std::fprintf(stderr, "%s\n", TLSErrorText);
}

__attribute__((destructor)) void UnloadLibrary()
{
    TThreadSlot::Instance().Release();
    delete TempFolder;
    TempFolder = nullptr;
}

} // namespace

const char* GetTempFolder()
{
    return TempFolder != nullptr ? TempFolder->c_str() : "/tmp/";
}
