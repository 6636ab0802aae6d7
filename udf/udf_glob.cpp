/*
 * Gives each thread its own result storage through a pthread key and frees it when the thread ends
 * or the library unloads. Loading creates the key; Get makes a thread's entry on first use and
 * records it in the registry. ThreadDetach and Release both delete under the registry's lock, and
 * an entry is deleted just by the side that finds it still registered.
 */
#include "udf/udf_glob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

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
    // A fitting buffer is reused, otherwise earlier pointers to it become invalid. From 4096
    // bytes, a need of 5000 gives 8192; a later need of 100 shrinks it to 4096, since 8192 exceeds
    // 100 + 4096.
    if (FCapacity >= needed && FCapacity <= needed + BufferStep)
        return FString;
    const std::size_t capacity = (needed + BufferStep - 1) / BufferStep * BufferStep;
    // Allocate before freeing, so that a failed allocation leaves the old buffer intact.
    char* fresh = new char[capacity];
    // The copy is bounded by the new capacity alone, so keep must not exceed the old one.
    if (keep > 0)
        std::memcpy(fresh, FString, keep < capacity ? keep : capacity);
    delete[] FString;
    FString = fresh;
    FCapacity = capacity;
    return FString;
}

// One thread's storage as the slot holds it: the storage and the slot it belongs to.
struct TThreadSlot::TEntry
{
    explicit TEntry(TThreadSlot* owner) : Owner(owner) {}
    // The system passes the thread-end function nothing but the stored pointer, so the entry
    // itself must lead back to its slot.
    TThreadSlot* Owner;
    TThreadLocalVariables Vars;
};

struct TThreadSlot::TRegistry
{
    std::mutex Lock;
    std::unordered_set<TEntry*> Entries;
};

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
    FRegistry = new TRegistry;
    FAllocated = true;
    FError = nullptr;
    return true;
}

void TThreadSlot::Release()
{
    if (!FAllocated)
        return;
    const auto key = static_cast<pthread_key_t>(FKey);
    // Clears the calling thread's value, as its entry is deleted below.
    pthread_setspecific(key, nullptr);
    // After this no thread-end call reaches our (possibly unloaded) code.
    pthread_key_delete(key);
    FAllocated = false;
    {
        // The inner block releases the lock before the registry that contains the mutex is
        // deleted.
        std::lock_guard<std::mutex> guard(FRegistry->Lock);
        for (TEntry* entry : FRegistry->Entries)
            delete entry;
        FRegistry->Entries.clear();
    }
    delete FRegistry;
    FRegistry = nullptr;
}

std::size_t TThreadSlot::ThreadCount()
{
    if (FRegistry == nullptr)
        return 0;
    std::lock_guard<std::mutex> guard(FRegistry->Lock);
    return FRegistry->Entries.size();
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
    auto* entry = static_cast<TEntry*>(pthread_getspecific(key));
    if (entry == nullptr) {
        // The unique_ptr frees the entry if registering it throws.
        auto fresh = std::make_unique<TEntry>(this);
        {
            std::lock_guard<std::mutex> guard(FRegistry->Lock);
            FRegistry->Entries.insert(fresh.get());
        }
        if (pthread_setspecific(key, fresh.get()) != 0) {
            // Forget takes the entry out of the registry and deletes it, so no half-installed
            // entry remains.
            Forget(fresh.release());
            throw std::bad_alloc();
        }
        entry = fresh.release();
    }
    return &entry->Vars;
}

void TThreadSlot::Forget(TEntry* entry)
{
    std::lock_guard<std::mutex> guard(FRegistry->Lock);
    // Unloading may have freed it already.
    if (FRegistry->Entries.erase(entry) > 0)
        delete entry;
}

TThreadSlot& TThreadSlot::Instance()
{
    // Built on the first call, so LoadLibrary can use it whatever the order of static
    // initialisation.
    static TThreadSlot slot;
    return slot;
}

void TThreadSlot::ThreadDetach(void* data)
{
    auto* entry = static_cast<TEntry*>(data);
    entry->Owner->Forget(entry);
}

TThreadLocalVariables* GetThreadLocalVariables()
{
    return TThreadSlot::Instance().Get();
}

namespace {

// A plain pointer is null before any load code runs, whereas a global string might be constructed
// after LoadLibrary had set it.
std::string* TempFolder = nullptr;

void ReadTempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    // An empty variable counts as unset, which also keeps path.back() valid below. "/var/tmp"
    // becomes "/var/tmp/", so callers can append a file name.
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
    // Failure is just reported; Get then serves threads from its fallback.
    if (!TThreadSlot::Instance().Allocate())
        std::fprintf(stderr, "%s\n", TLSErrorText);
}

__attribute__((destructor)) void UnloadLibrary()
{
    TThreadSlot::Instance().Release();
    delete TempFolder;
    // GetTempFolder returns its default again after this.
    TempFolder = nullptr;
}

} // namespace

const char* GetTempFolder()
{
    return TempFolder != nullptr ? TempFolder->c_str() : "/tmp/";
}
