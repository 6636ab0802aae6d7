#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The entry points that database/udf.sql binds to the library.
std::set<std::string> DeclaredEntryPoints()
{
    std::ifstream in(VORTA_UDF_SQL);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex entry(R"(ENTRY_POINT\s+'([^']+)'\s+MODULE_NAME\s+'VortaUDFLib')");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

using LeftFn = char* (*)(char*, int*);

// The library loaded the way the server loads it.
TEST(Exports, EveryDeclaredEntryPointIsExportedAsACSymbol)
{
    const std::set<std::string> names = DeclaredEntryPoints();
    EXPECT_EQ(names.size(), 75u);
    void* module = dlopen(VORTA_UDF_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const std::string& name : names)
        EXPECT_NE(dlsym(module, name.c_str()), nullptr) << name;
    // The frame's helpers are not part of the interface.
    EXPECT_EQ(dlsym(module, "ReturnString"), nullptr);
    EXPECT_EQ(dlsym(module, "_Z21GetThreadLocalVariablesv"), nullptr);
    dlclose(module);
}

TEST(Exports, UnloadAndLoadAgainWhileThreadsHaveStorage)
{
    for (int round = 0; round < 3; ++round) {
        void* module = dlopen(VORTA_UDF_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto left = reinterpret_cast<LeftFn>(dlsym(module, "Left"));
        ASSERT_NE(left, nullptr);
        char text[] = "abcdef";
        int n = 3;
        EXPECT_STREQ(left(text, &n), "abc");
        // A thread that used the library ends only after the library is gone: its storage must
        // not call back into unloaded code at the thread's end.
        std::mutex lock;
        std::condition_variable changed;
        bool called = false;
        bool unloaded = false;
        std::string seen;
        std::thread worker([&] {
            int two = 2;
            std::unique_lock<std::mutex> guard(lock);
            seen = left(text, &two);
            called = true;
            changed.notify_all();
            changed.wait(guard, [&] { return unloaded; });
        });
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return called; });
        }
        dlclose(module);
        {
            std::lock_guard<std::mutex> guard(lock);
            unloaded = true;
        }
        changed.notify_all();
        worker.join();
        EXPECT_EQ(seen, "ab");
    }
}

// The UDR module shows the engine its plugin entry point and nothing else: neither the legacy
// entry points nor the frame's helpers.
TEST(Exports, TheUdrModuleExportsOnlyThePluginEntryPoint)
{
    void* module = dlopen(VORTA_UDR_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "firebird_udr_plugin"), nullptr);
    for (const std::string& name : DeclaredEntryPoints())
        EXPECT_EQ(dlsym(module, name.c_str()), nullptr) << name;
    EXPECT_EQ(dlsym(module, "ReturnString"), nullptr);
    dlclose(module);
}

} // namespace
