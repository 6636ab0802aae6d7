/*
 * Turns text arguments into one request to the Firebird service manager that adds, deletes or
 * changes a login. The entry point trims the arguments, has them screened, builds an attachment
 * block and a request block, and hands both to a short-lived connection that is closed before the
 * result goes back. Screening has to come first, because the block builders check no characters
 * and give an unknown action letter no message of its own. Refusals found before connecting have
 * their own codes, while 0 and 1 report what came of asking the server.
 */
#include "udf/User.h"

#include "udf/Common.h"
#include "udf/LibrarySettings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ibase.h>

namespace {

// Cuts after the last character that is not a space, so "BOB  " gives "BOB". A value of spaces
// alone has no such character and becomes empty. Leading spaces stay, and s must not be null.
std::string TrimRight(const char* s)
{
    std::string value(s);
    const std::size_t last = value.find_last_not_of(' ');
    value.erase(last == std::string::npos ? 0 : last + 1);
    return value;
}

// A value of a service request: tag, two-byte little-endian length, bytes.
void AddRequestValue(std::string& block, char tag, const std::string& value)
{
    block += tag;
    // The low byte goes first: 300 bytes is 0x012C and is written as 2C 01. Two bytes can express
    // lengths up to 65535.
    block += static_cast<char>(value.size() & 0xff);
    block += static_cast<char>((value.size() >> 8) & 0xff);
    block += value;
}

// A value of the attachment block: tag, one-byte length, bytes.
bool AddAttachmentValue(std::string& block, char tag, const std::string& value)
{
    // The test stands before the first append, so a refused value leaves the block as it was.
    if (value.size() > 255)
        return false;
    block += tag;
    block += static_cast<char>(value.size());
    block += value;
    return true;
}

// Overwrites a copy of a password before its memory is given back.
void Wipe(std::string& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
}

// One attachment to the service manager, detached on every path.
class TServiceAttachment
{
public:
    // A failed attach raises no exception here: the handle stays 0, which IsOpen() reports and the
    // destructor takes as nothing to detach. The block goes with its length because it is binary
    // and may hold zero bytes.
    TServiceAttachment(const std::string& name, const std::string& block)
    {
        ISC_STATUS_ARRAY status{};
        isc_service_attach(status, static_cast<unsigned short>(name.size()), name.c_str(), &FHandle,
                           static_cast<unsigned short>(block.size()), block.data());
        // A status vector starting with 1 carries an error code in its second element, and a code
        // of 0 there means success.
        if (status[0] == 1 && status[1] != 0)
            FHandle = 0;
    }
    ~TServiceAttachment()
    {
        ISC_STATUS_ARRAY status{};
        if (FHandle != 0)
            isc_service_detach(status, &FHandle);
    }
    // A copy would hold the same handle and detach it a second time.
    TServiceAttachment(const TServiceAttachment&) = delete;
    TServiceAttachment& operator=(const TServiceAttachment&) = delete;

    bool IsOpen() const { return FHandle != 0; }

    // Starts the request and reads the service's answer, where the action's own failure (an
    // unknown user, a user that exists already) arrives.
    bool Perform(const std::string& request)
    {
        ISC_STATUS_ARRAY status{};
        isc_service_start(status, &FHandle, nullptr, static_cast<unsigned short>(request.size()),
                          request.data());
        // A successful start only means that the request was accepted; how the action ended shows
        // in the queries below.
        if (status[0] == 1 && status[1] != 0)
            return false;
        const char items[] = {isc_info_svc_line};
        char buffer[1024];
        for (;;) {
            isc_service_query(status, &FHandle, nullptr, 0, nullptr, sizeof items, items,
                              sizeof buffer, buffer);
            if (status[0] == 1 && status[1] != 0)
                return false;
            // The answer is the item code, a two-byte length and the text. A line of 12 bytes is
            // dropped and the next one asked for; a length of 0 means that no output is left,
            // which ends the loop as success.
            if (buffer[0] != isc_info_svc_line || isc_vax_integer(buffer + 1, 2) == 0)
                return true;
        }
    }

private:
    isc_svc_handle FHandle = 0;
};

} // namespace

bool TUserMaintenance::IsSafeValue(const std::string& value)
{
    for (const char c : value) {
        // As a signed char, bytes from 0x80 up would be negative and fall below 0x20, so accented
        // letters would be refused. An empty value passes.
        const auto b = static_cast<unsigned char>(c);
        if (b == '"' || b < 0x20 || b == 0x7F)
            return false;
    }
    return true;
}

// The first failing check decides the code: a bad action together with an empty administrator
// password gives umBadAction. Only the first letter of the action counts, so "Add" works as 'A',
// while 'a' is refused.
int TUserMaintenance::Refusal(const std::string& user, const std::string& password,
                              const std::string& admin, const std::string& adminPassword,
                              const char* action)
{
    const char kind = action[0];
    if (kind != 'A' && kind != 'D' && kind != 'M')
        return umBadAction;
    // The password plays no part in a delete.
    if (!IsSafeValue(user) || (kind != 'D' && !IsSafeValue(password)))
        return umUnsafeValue;
    // The comparison is exact, so "sysdba" in small letters is refused.
    if (admin != "SYSDBA")
        return umAdminNotSysdba;
    if (adminPassword.empty())
        return umAdminPasswordEmpty;
    return 0;
}

std::string TUserMaintenance::Request(const std::string& user, const std::string& password,
                                      const char* action)
{
    std::string block;
    switch (action[0]) {
    case 'A':
        block += static_cast<char>(isc_action_svc_add_user);
        break;
    case 'D':
        block += static_cast<char>(isc_action_svc_delete_user);
        break;
    case 'M':
        block += static_cast<char>(isc_action_svc_modify_user);
        break;
    default:
        return block;
    }
    // Logins are kept in capitals, as the server's own user tool stores them.
    std::string name = user;
    // toupper is undefined for negative values, hence the step through unsigned char.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    AddRequestValue(block, isc_spb_sec_username, name);
    if (action[0] != 'D')
        AddRequestValue(block, isc_spb_sec_password, password);
    return block;
}

// The version bytes must lead, followed by the two tagged values; "SYSDBA" becomes its tag, the
// byte 6 and six letters. A value that does not fit discards what was built so far, so an empty
// result is the one sign of failure.
std::string TUserMaintenance::Attachment(const std::string& admin, const std::string& adminPassword)
{
    std::string block;
    block += static_cast<char>(isc_spb_version);
    block += static_cast<char>(isc_spb_current_version);
    if (!AddAttachmentValue(block, isc_spb_user_name, admin) ||
        !AddAttachmentValue(block, isc_spb_password, adminPassword))
        return std::string();
    return block;
}

std::string TUserMaintenance::ServiceName()
{
    return TLibrarySettings::Instance().UserServer + ":service_mgr";
}

// The attachment is a local object, so it is detached on both outcomes. A failed attach and a
// failed action both give 1 and cannot be told apart.
int TUserMaintenance::Run(const std::string& serviceName, const std::string& attachment,
                          const std::string& request)
{
    TServiceAttachment service(serviceName, attachment);
    if (!service.IsOpen())
        return 1;
    return service.Perform(request) ? 0 : 1;
}

int UserMaintenance(char* userName, char* userPassword, char* adminName, char* adminPassword,
                    char* action)
{
    return UdfGuard(static_cast<int>(umToolNotStarted), [&] {
        std::string password = TrimRight(userPassword), adminPw = TrimRight(adminPassword);
        const std::string user = TrimRight(userName), admin = TrimRight(adminName);
        int result = TUserMaintenance::Refusal(user, password, admin, adminPw, action);
        if (result == 0) {
            // Both blocks contain a password, so they are kept in variables that can be
            // overwritten below.
            std::string attachment = TUserMaintenance::Attachment(admin, adminPw);
            std::string request = TUserMaintenance::Request(user, password, action);
            if (attachment.empty())
                result = admin.size() > 255 ? umAdminNameNotPassed : umAdminPasswordNotPassed;
            else
                result =
                    TUserMaintenance::Run(TUserMaintenance::ServiceName(), attachment, request);
            Wipe(attachment);
            Wipe(request);
        }
        // These two run for refused calls as well, since the copies exist from the trimming on.
        Wipe(password);
        Wipe(adminPw);
        return result;
    });
}
