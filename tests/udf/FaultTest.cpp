// What the engine's trap around legacy external functions buys when a function faults. With the
// stock configuration (the stock root) the engine sets signal handlers around every call, system
// calls that cost several microseconds a call; with BugcheckAbort = 1 (the client's root) it sets
// none. This test shows that a faulting function ends the engine either way, so the setting
// loses nothing but a log line.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TEnding
{
    bool Signalled = false;
    int Code = 0;
    std::string Output;
};

// Runs isql (the embedded engine inside it) over the script with the root given.
TEnding RunIsql(const fs::path& root, const fs::path& script, const fs::path& output)
{
    const std::string rootEnv = "FIREBIRD=" + root.string();
    const std::string lockEnv = "FIREBIRD_LOCK=" + (root / "lock").string();
    const std::string scriptPath = script.string();
    char* const argv[] = {const_cast<char*>(VORTA_ISQL),
                          const_cast<char*>("-q"),
                          const_cast<char*>("-user"),
                          const_cast<char*>("SYSDBA"),
                          const_cast<char*>("-i"),
                          const_cast<char*>(scriptPath.c_str()),
                          nullptr};
    char* const envp[] = {const_cast<char*>(rootEnv.c_str()), const_cast<char*>(lockEnv.c_str()),
                          const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    TEnding ending;
    const int rc = posix_spawn(&pid, VORTA_ISQL, &files, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
        return ending;
    int status = 0;
    waitpid(pid, &status, 0);
    ending.Signalled = WIFSIGNALED(status);
    ending.Code = ending.Signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    std::ifstream text(output);
    ending.Output.assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
    return ending;
}

// Left declared, wrongly, to take SQL NULL as a null pointer: the library dereferences it.
std::string Script(const fs::path& database)
{
    return "create database '" + database.string() +
           "' default character set win1251;\n"
           "declare external function f_LeftNull cstring(100) null, integer returns cstring(100) "
           "entry_point 'Left' module_name 'VortaUDFLib';\n"
           "commit;\n"
           "select f_LeftNull('before', 3) from rdb$database;\n"
           "select f_LeftNull(null, 3) from rdb$database;\n"
           "select 'still running' from rdb$database;\n";
}

TEST(UdfFault, AFaultingFunctionEndsTheEngineWithOrWithoutTheTrap)
{
    char folder[] = "/tmp/vorta-udf-fault-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const fs::path dir(folder);
    // The engines about to die leave no core files behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const fs::path roots[2] = {VORTA_STOCK_FBROOT, VORTA_CLIENT_FBROOT};
    TEnding endings[2];
    for (int value = 0; value < 2; ++value) {
        const fs::path& root = roots[value];
        std::ifstream conf(root / "firebird.conf");
        const std::string text((std::istreambuf_iterator<char>(conf)),
                               std::istreambuf_iterator<char>());
        ASSERT_NE(text.find("\nBugcheckAbort = " + std::to_string(value) + "\n"), std::string::npos)
            << root;
        const fs::path script = dir / ("fault" + std::to_string(value) + ".sql");
        std::ofstream(script) << Script(dir / ("fault" + std::to_string(value) + ".fdb"));
        endings[value] = RunIsql(root, script, dir / ("out" + std::to_string(value) + ".txt"));
    }
    for (int value = 0; value < 2; ++value) {
        const TEnding& e = endings[value];
        SCOPED_TRACE("BugcheckAbort = " + std::to_string(value) + "\n" + e.Output);
        // The call before the fault answered; the engine died in the faulting call, without an
        // SQL error to the caller and without running the next statement.
        EXPECT_NE(e.Output.find("bef"), std::string::npos);
        EXPECT_TRUE(e.Signalled);
        EXPECT_EQ(e.Output.find("still running"), std::string::npos);
        EXPECT_EQ(e.Output.find("Statement failed"), std::string::npos);
    }
    // The trap only turns the fault into an abort after its log line.
    EXPECT_EQ(endings[0].Code, SIGABRT);
    EXPECT_EQ(endings[1].Code, SIGSEGV);
    fs::remove_all(dir);
}

} // namespace
