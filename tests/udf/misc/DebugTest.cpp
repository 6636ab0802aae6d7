// The debug trace and the temporary folder, called in-process as the server calls them.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "udf/MiscDebug.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh folder for trace files and no trace target before and after each test.
class DebugTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vorta-debug-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        CloseDebuggerOutput();
    }
    void TearDown() override
    {
        CloseDebuggerOutput();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    int Set(std::string target) { return SetDebuggerOutput(target.data()); }
    int Write(std::string text) { return Debug(text.data()); }

    std::string dir;
};

TEST_F(DebugTrace, NothingIsWrittenWithoutATarget)
{
    EXPECT_EQ(Write("lost"), 1);
}

TEST_F(DebugTrace, FileGetsOneLinePerCallAndIsEmptiedWhenSetAgain)
{
    const std::string path = dir + "/trace.txt";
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
    EXPECT_EQ(Set(dir + "/missing/trace.txt"), 0);
    EXPECT_EQ(Write("x"), 1);
    // A link is not followed, so a trace cannot empty the file it points at.
    const std::string victim = dir + "/victim", link = dir + "/link";
    std::ofstream(victim) << "keep";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(Set(link), 0);
    EXPECT_EQ(Write("x"), 1);
    EXPECT_EQ(ReadFile(victim), "keep");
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
    const std::string path = dir + "/threads.txt";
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
