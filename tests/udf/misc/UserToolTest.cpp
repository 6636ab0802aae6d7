// The real gsec started as UserMaintenance starts it, without a server: on a root of its own (a
// copy of the test server's template root with a private security database), which gsec opens
// itself. The user list is read back with isql from that database. UserMaintenance itself sends
// gsec through the server, which ServerSqlTest.cpp covers; here the tool runs without one.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "udf/User.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a program with an argument vector; its standard output goes to `output`.
int RunProgram(std::vector<std::string> argv, const fs::path& output)
{
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Maintain(std::string user, std::string password, std::string adminPassword, std::string action)
{
    std::string admin = "SYSDBA";
    return UserMaintenance(user.data(), password.data(), admin.data(), adminPassword.data(),
                           action.data());
}

// The tool on the security database of the inherited root, opened by the tool itself.
int RunTool(const std::string& user, const std::string& password, const char* action)
{
    return TUserMaintenance::Run(TUserMaintenance::ToolPath(),
                                 TUserMaintenance::Arguments(user, password, action), "SYSDBA",
                                 VORTA_TEST_SYSDBA_PASSWORD);
}

// A Firebird root of the test's own whose security database gsec may change.
class UserTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vorta-gsec-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        root = dir / "root";
        fs::copy(VORTA_SERVER_FBROOT, root,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const fs::path security = root / "security3.fdb";
        // The copy's settings name its own security database, never the template's.
        std::string conf = ReadFile(root / "firebird.conf"), fixed;
        std::istringstream lines(conf);
        for (std::string line; std::getline(lines, line);)
            fixed +=
                (line.rfind("SecurityDatabase", 0) == 0 ? "SecurityDatabase = " + security.string()
                                                        : line) +
                "\n";
        std::ofstream(root / "firebird.conf") << fixed;
        std::ofstream(root / "databases.conf") << "security.db = " << security.string() << "\n";
        setenv("FIREBIRD", root.c_str(), 1);
        setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
        setenv("IB_BIN", fs::path(VORTA_GSEC).parent_path().c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("IB_BIN");
        fs::remove_all(dir);
    }

    // name and verifier of every Srp user of the private security database
    std::string Users()
    {
        const fs::path script = dir / "users.sql", out = dir / "users.txt";
        std::ofstream(script) << "set heading off;\n"
                                 "select plg$user_name, plg$verifier from plg$srp "
                                 "order by plg$user_name;\n";
        EXPECT_EQ(RunProgram({VORTA_ISQL, "-q", "-user", "SYSDBA",
                              (root / "security3.fdb").string(), "-i", script.string()},
                             out),
                  0);
        std::string list;
        std::istringstream lines(ReadFile(out));
        for (std::string name, verifier; lines >> name >> verifier;)
            list += name + ":" + verifier + "\n";
        return list;
    }

    static std::string Verifier(const std::string& users, const std::string& name)
    {
        const std::size_t at = users.find(name + ":");
        return at == std::string::npos ? std::string()
                                       : users.substr(at, users.find('\n', at) - at);
    }

    fs::path dir, root;
};

TEST_F(UserTool, AddsModifiesAndDeletesAUser)
{
    ASSERT_EQ(Verifier(Users(), "VTNEW"), "");

    EXPECT_EQ(RunTool("VTNEW", "first pass", "A"), 0);
    const std::string added = Verifier(Users(), "VTNEW");
    EXPECT_NE(added, "");

    EXPECT_EQ(RunTool("VTNEW", "second", "M"), 0);
    const std::string modified = Verifier(Users(), "VTNEW");
    EXPECT_NE(modified, "");
    EXPECT_NE(modified, added);

    EXPECT_EQ(RunTool("VTNEW", "", "D"), 0);
    EXPECT_EQ(Verifier(Users(), "VTNEW"), "");
    EXPECT_NE(Verifier(Users(), "SYSDBA"), "");

    // The tool's own failure comes back as its exit code.
    const int again = RunTool("VTNEW", "", "D");
    EXPECT_NE(again, 0);
    EXPECT_LT(again, 100000);
}

TEST_F(UserTool, ToolGetsAnArgumentVectorAndAPrivateEnvironment)
{
    // A stand-in tool that records what it was given and ends with a code of its own.
    const fs::path bin = dir / "bin", record = dir / "record.txt";
    fs::create_directories(bin);
    std::ofstream(bin / "gsec")
        << "#!/bin/sh\n"
           "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '"
        << record.string()
        << "'\nprintf 'user=%s password=%s\\n' \"$ISC_USER\" \"$ISC_PASSWORD\" >> '"
        << record.string() << "'\nexit 7\n";
    fs::permissions(bin / "gsec", fs::perms::owner_all);
    setenv("IB_BIN", bin.c_str(), 1);
    setenv("ISC_USER", "SERVERUSER", 1);
    unsetenv("ISC_PASSWORD");

    EXPECT_EQ(Maintain("BOB", "two words; $(rm -rf x) 'q'", "admin key", "A"), 7);
    EXPECT_EQ(
        ReadFile(record),
        "[-database]\n[127.0.0.1:security.db]\n[-add]\n[BOB]\n[-pw]\n[two words; $(rm -rf x) 'q']\n"
        "user=SYSDBA password=admin key\n");
    // The server's own environment is untouched.
    EXPECT_STREQ(getenv("ISC_USER"), "SERVERUSER");
    EXPECT_EQ(getenv("ISC_PASSWORD"), nullptr);
    unsetenv("ISC_USER");

    fs::remove(bin / "gsec");
    EXPECT_EQ(Maintain("BOB", "pw", "key", "A"), umToolNotStarted);
}

} // namespace
