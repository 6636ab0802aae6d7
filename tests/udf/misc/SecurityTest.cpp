// The password hash and the refusals of the user maintenance, in-process. The run of the real
// user tool is in UserToolTest.cpp.
#include <string>

#include <crypt.h>
#include <gtest/gtest.h>

#include "udf/Encrypt.h"
#include "udf/LibrarySettings.h"
#include "udf/User.h"

namespace {

std::string Hash(std::string password)
{
    return IBPassword(password.data());
}

bool InCryptAlphabet(const std::string& s)
{
    return s.find_first_not_of(
               "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
           std::string::npos;
}

TEST(IBPassword, ElevenCharactersOfTheCryptAlphabetStableAndCutAtEightBytes)
{
    for (const char* password : {"masterkey", "", "a", "пароль", "with space"}) {
        const std::string h = Hash(password);
        EXPECT_EQ(h.size(), 11u) << password;
        EXPECT_TRUE(InCryptAlphabet(h)) << h;
        EXPECT_EQ(Hash(password), h);
    }
    EXPECT_EQ(Hash("masterke"), Hash("masterkey"));
    EXPECT_EQ(Hash("12345678abc"), Hash("12345678xyz"));
    EXPECT_NE(Hash("masterkey"), Hash("Masterkey"));
}

TEST(IBPassword, IsDesCryptAppliedTwiceWithTheSalt)
{
    // The same two rounds through the system's plain crypt(3), outside the library.
    for (const char* password : {"masterkey", "vorta", ""}) {
        const std::string first = std::string(crypt(password, "9z")).substr(2);
        ASSERT_EQ(first.size(), 11u);
        const std::string second = std::string(crypt(first.c_str(), "9z")).substr(2);
        EXPECT_EQ(Hash(password), second) << password;
        EXPECT_NE(TraditionalPasswordHash(password, "ab"), second);
    }
    // An unusable salt gives an empty result, not a hash with a wrong salt.
    EXPECT_EQ(TraditionalPasswordHash("masterkey", "9"), "");
    EXPECT_EQ(TraditionalPasswordHash("masterkey", "!!"), "");
}

TEST(LibrarySettings, DefaultsAndOverrides)
{
    const TLibrarySettings defaults = TLibrarySettings::FromText("");
    EXPECT_EQ(defaults.PasswordSalt, "9z");
    EXPECT_EQ(defaults.UserToolFolder, "/usr/bin");
    EXPECT_EQ(defaults.UserToolDatabase, "127.0.0.1:security.db");
    const TLibrarySettings read = TLibrarySettings::FromText(
        "# comment\n  passwordsalt = ab  # trailing\nUserToolFolder=/opt/fb/bin\nOther = 1\n"
        "ShortDateFormat = %Y-%m-%d\nUserToolDatabase =\n");
    EXPECT_EQ(read.UserToolDatabase, "");
    EXPECT_EQ(read.PasswordSalt, "ab");
    EXPECT_EQ(read.ShortDateFormat, "%Y-%m-%d");
    EXPECT_EQ(defaults.ShortDateFormat, "");
    EXPECT_EQ(read.UserToolFolder, "/opt/fb/bin");
}

struct RefusalCase
{
    const char* user;
    const char* password;
    const char* admin;
    const char* adminPassword;
    const char* action;
    int expected;
};

TEST(UserMaintenance, RefusesBeforeStartingTheTool)
{
    // IB_BIN names a folder without the tool, so anything that got as far as starting it
    // would come back as "could not be started".
    setenv("IB_BIN", "/nonexistent-folder", 1);
    const RefusalCase cases[] = {
        {"BOB", "pw", "SYSDBA", "key", "a", umBadAction},
        {"BOB", "pw", "SYSDBA", "key", "X", umBadAction},
        {"BOB", "pw", "SYSDBA", "key", "", umBadAction},
        {"BOB", "pw", "sysdba", "key", "A", umAdminNotSysdba},
        {"BOB", "pw", "ADMIN", "key", "D", umAdminNotSysdba},
        {"BOB", "pw", "SYSDBA", "", "A", umAdminPasswordEmpty},
        {"BOB", "pw", "SYSDBA   ", "   ", "M", umAdminPasswordEmpty},
        {"BO\"B", "pw", "SYSDBA", "key", "A", umUnsafeValue},
        {"BOB", "p\"w", "SYSDBA", "key", "M", umUnsafeValue},
        {"BOB", "p\nw", "SYSDBA", "key", "A", umUnsafeValue},
        {"BOB\t", "pw", "SYSDBA", "key", "D", umUnsafeValue},
        // The password plays no part in a delete.
        {"BOB", "p\"w", "SYSDBA", "key", "D", umToolNotStarted},
        {"BOB", "pw", "SYSDBA  ", "key  ", "A", umToolNotStarted},
    };
    for (const RefusalCase& c : cases) {
        std::string user = c.user, password = c.password, admin = c.admin,
                    adminPassword = c.adminPassword, action = c.action;
        EXPECT_EQ(UserMaintenance(user.data(), password.data(), admin.data(), adminPassword.data(),
                                  action.data()),
                  c.expected)
            << c.user << '/' << c.password << '/' << c.admin << '/' << c.action;
    }
    unsetenv("IB_BIN");
}

TEST(UserMaintenance, ToolArgumentsKeepEachValueWhole)
{
    EXPECT_EQ(TUserMaintenance::Arguments("BOB", "a b c", "A"),
              (std::vector<std::string>{"-add", "BOB", "-pw", "a b c"}));
    EXPECT_EQ(TUserMaintenance::Arguments("BOB", "x", "M"),
              (std::vector<std::string>{"-modify", "BOB", "-pw", "x"}));
    EXPECT_EQ(TUserMaintenance::Arguments("BOB", "x", "Delete"),
              (std::vector<std::string>{"-delete", "BOB"}));
    EXPECT_EQ(
        TUserMaintenance::Arguments("BOB", "x", "D", "127.0.0.1/3051:security.db"),
        (std::vector<std::string>{"-database", "127.0.0.1/3051:security.db", "-delete", "BOB"}));
    EXPECT_EQ(TUserMaintenance::Arguments("BOB", "x", "d", "127.0.0.1:security.db"),
              std::vector<std::string>{});
    setenv("IB_BIN", "/opt/firebird/bin", 1);
    EXPECT_EQ(TUserMaintenance::ToolPath(), "/opt/firebird/bin/gsec");
    unsetenv("IB_BIN");
    EXPECT_EQ(TUserMaintenance::ToolPath(), TLibrarySettings::Instance().UserToolFolder + "/gsec");
}

} // namespace
