// The debug trace and the temporary folder, called in-process as the server calls them.
#include "udf/MiscDebug.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Trace files of the test's own in the trace folder (the temporary folder, as no settings file
// names another), removed afterwards; no trace target before and after each test.
class DebugTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = IBTempPath();
        prefix = folder + "vorta-debug-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
        CloseDebuggerOutput();
    }
    void TearDown() override
    {
        CloseDebuggerOutput();
        for (const std::string& path : made)
            std::remove(path.c_str());
    }
    // A name in the trace folder, removed at the end.
    std::string Path(const std::string& name)
    {
        made.push_back(prefix + name);
        return made.back();
    }
    int Set(std::string target) { return SetDebuggerOutput(target.data()); }
    int Write(std::string text) { return Debug(text.data()); }

    std::string folder, prefix;
    std::vector<std::string> made;
};

TEST_F(DebugTrace, NothingIsWrittenWithoutATarget)
{
    EXPECT_EQ(Write("lost"), 1);
}

TEST_F(DebugTrace, FileGetsOneLinePerCallAndIsEmptiedWhenSetAgain)
{
    const std::string path = Path("trace.txt");
    EXPECT_EQ(Set(path), 0);
    EXPECT_EQ(Write("first"), 0);
    EXPECT_EQ(Write("второй"), 0);
    EXPECT_EQ(CloseDebuggerOutput(), 0);
    EXPECT_EQ(ReadFile(path), "first\r\nвторой\r\n");
    EXPECT_EQ(Write("after close"), 1);
    EXPECT_EQ(Set(path), 0);
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(Write("again"), 0);
    EXPECT_EQ(ReadFile(path), "again\r\n");
}

TEST_F(DebugTrace, FileThatCannotBeCreatedLeavesNoTarget)
{
    // The folder is right but unusable as a file name.
    EXPECT_EQ(Set(folder), 1);
    EXPECT_EQ(Write("x"), 1);
    const std::string sub = Path("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    made.pop_back();
    made.push_back(sub + "/trace.txt");
    made.push_back(sub);
    EXPECT_EQ(Set(sub), 1);
    EXPECT_EQ(Write("x"), 1);
}

// What a trace must never empty: names outside its folder, and whatever is already at a name
// in it (another database, a link to a file elsewhere) unless an earlier trace made it.
TEST_F(DebugTrace, RefusesNamesOutsideItsFolderAndFilesItDidNotMake)
{
    const std::string victim = Path("victim.fdb"), link = Path("link");
    std::ofstream(victim) << "keep";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    const std::string sub = Path("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    made.pop_back();
    made.push_back(sub + "/inner.txt");
    made.push_back(sub);
    const std::string relativeName = victim.substr(folder.size());
    for (const std::string& target :
         {victim, link, relativeName, sub + "/inner.txt", sub + "/../" + relativeName,
          std::string("/etc/vorta-trace.txt"), std::string("/proc/self/fd/1"), std::string("..")}) {
        EXPECT_EQ(Set(target), 1) << target;
        EXPECT_EQ(Write("x"), 1) << target;
    }
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_EQ(access((sub + "/inner.txt").c_str(), F_OK), -1);

    // A bare name goes into the folder; the trace's own file may be emptied again.
    const std::string own = Path("own.txt");
    EXPECT_EQ(Set(own.substr(folder.size())), 0);
    EXPECT_EQ(Write("one"), 0);
    EXPECT_EQ(ReadFile(own), "one\r\n");
    EXPECT_EQ(Set(own), 0);
    EXPECT_EQ(ReadFile(own), "");
    // The same name made anew by someone else is no longer the trace's file.
    CloseDebuggerOutput();
    std::remove(own.c_str());
    std::ofstream(own) << "someone else's";
    EXPECT_EQ(Set(own), 1);
    EXPECT_EQ(ReadFile(own), "someone else's");
}

TEST_F(DebugTrace, StdoutInAnyCaseSelectsTheConsole)
{
    for (const char* name : {"STDOUT", "stdout", "StdOut"}) {
        EXPECT_EQ(Set(name), 0);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(Write("to the console"), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to the console\r\n") << name;
    }
    // Closing the console target leaves the process's standard output open.
    EXPECT_EQ(CloseDebuggerOutput(), 0);
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST_F(DebugTrace, LinesOfConcurrentThreadsNeverInterleave)
{
    const std::string path = Path("threads.txt");
    Set(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            std::string line(200, static_cast<char>('a' + t));
            for (int i = 0; i < 50; ++i)
                Debug(line.data());
        });
    for (std::thread& thread : threads)
        thread.join();
    CloseDebuggerOutput();
    std::istringstream lines(ReadFile(path));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.size(), 201u);
        EXPECT_EQ(line.back(), '\r');
        EXPECT_EQ(line.find_first_not_of(line[0]), 200u);
        ++count;
    }
    EXPECT_EQ(count, 300);
}

TEST(IBTempPath, TheFolderReadAtLoadWithItsSeparator)
{
    const std::string first = IBTempPath();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), '/');
    struct stat info
    {
    };
    EXPECT_EQ(stat(first.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    setenv("TMPDIR", "/somewhere/else", 1);
    EXPECT_EQ(IBTempPath(), first);
}

} // namespace
