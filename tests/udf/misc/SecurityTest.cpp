// The password hash and the refusals and request blocks of the user maintenance, in-process.
// Its run against a real server's service manager is in ServerSqlTest.cpp.
#include "udf/Encrypt.h"
#include "udf/LibrarySettings.h"
#include "udf/User.h"

#include <crypt.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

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
    EXPECT_EQ(defaults.UserServer, "127.0.0.1");
    EXPECT_EQ(defaults.TraceFolder, "");
    const TLibrarySettings read = TLibrarySettings::FromText(
        "# comment\n  passwordsalt = ab  # trailing\nUserServer=db.local/3051\nOther = 1\n"
        "ShortDateFormat = %Y-%m-%d\ntracefolder = /var/log/vorta\n");
    EXPECT_EQ(read.PasswordSalt, "ab");
    EXPECT_EQ(read.ShortDateFormat, "%Y-%m-%d");
    EXPECT_EQ(defaults.ShortDateFormat, "");
    EXPECT_EQ(read.UserServer, "db.local/3051");
    EXPECT_EQ(read.TraceFolder, "/var/log/vorta");
    // An empty server name keeps the checked way through the network layer.
    EXPECT_EQ(TLibrarySettings::FromText("UserServer =\n").UserServer, "127.0.0.1");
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

TEST(UserMaintenance, RefusesBeforeAskingTheServer)
{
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
    };
    for (const RefusalCase& c : cases) {
        std::string user = c.user, password = c.password, admin = c.admin,
                    adminPassword = c.adminPassword, action = c.action;
        EXPECT_EQ(UserMaintenance(user.data(), password.data(), admin.data(), adminPassword.data(),
                                  action.data()),
                  c.expected)
            << c.user << '/' << c.password << '/' << c.admin << '/' << c.action;
    }
    // What passes on to the server: the password plays no part in a delete, and trailing
    // spaces are gone before the checks.
    EXPECT_EQ(TUserMaintenance::Refusal("BOB", "p\"w", "SYSDBA", "key", "D"), 0);
    EXPECT_EQ(TUserMaintenance::Refusal("BOB", "pw", "SYSDBA", "key", "Add"), 0);
}

// A parameter block from its parts: tags and lengths, then the values they announce.
std::string Block(std::initializer_list<std::string> parts)
{
    std::string block;
    for (const std::string& part : parts)
        block += part;
    return block;
}

TEST(UserMaintenance, LoginsTravelInParameterBlocksOnly)
{
    using namespace std::string_literals;
    // action, then each value with its tag and two-byte length; the name in capitals
    EXPECT_EQ(TUserMaintenance::Request("bob", "a b c", "A"),
              Block({"\x04\x07\x03\x00"s, "BOB", "\x08\x05\x00"s, "a b c"}));
    EXPECT_EQ(TUserMaintenance::Request("Bob", "x", "M"),
              Block({"\x06\x07\x03\x00"s, "BOB", "\x08\x01\x00"s, "x"}));
    EXPECT_EQ(TUserMaintenance::Request("BOB", "x", "Delete"), Block({"\x05\x07\x03\x00"s, "BOB"}));
    EXPECT_EQ(TUserMaintenance::Request("BOB", "x", "d"), "");
    const std::string longPassword(300, 'p');
    EXPECT_EQ(TUserMaintenance::Request("BOB", longPassword, "A").size(), 1u + 6 + 3 + 300);

    // version, then user name and password with one-byte lengths
    EXPECT_EQ(TUserMaintenance::Attachment("SYSDBA", "key"),
              Block({"\x02\x02\x1c\x06"s, "SYSDBA", "\x1d\x03"s, "key"}));
    EXPECT_EQ(TUserMaintenance::Attachment("SYSDBA", longPassword), "");
    std::string user = "BOB", password = "pw", admin = "SYSDBA", tooLong = longPassword,
                action = "A";
    EXPECT_EQ(
        UserMaintenance(user.data(), password.data(), admin.data(), tooLong.data(), action.data()),
        umAdminPasswordNotPassed);
    EXPECT_EQ(TUserMaintenance::ServiceName(),
              TLibrarySettings::Instance().UserServer + ":service_mgr");
}

} // namespace
