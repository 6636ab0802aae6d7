#include "udf/Encrypt.h"

#include <cstring>
#include <memory>

#include <crypt.h>

#include "udf/Common.h"
#include "udf/LibrarySettings.h"

namespace {

// One round: crypt(3) with the two-character salt, without the salt in front.
bool CryptRound(const char* text, const std::string& salt, crypt_data& work, std::string& out)
{
    std::memset(&work, 0, sizeof work);
    const char* hashed = crypt_r(text, salt.c_str(), &work);
    // A refused salt or method gives null or a text beginning with "*".
    if (hashed == nullptr || hashed[0] == '*' || std::strlen(hashed) != 13)
        return false;
    out.assign(hashed + 2, 11);
    return true;
}

} // namespace

std::string TraditionalPasswordHash(const char* password, const std::string& salt)
{
    if (salt.size() != 2)
        return std::string();
    // The work area is large (tens of kilobytes): kept off the server thread's stack.
    const auto work = std::make_unique<crypt_data>();
    std::string first, second;
    if (!CryptRound(password, salt, *work, first) ||
        !CryptRound(first.c_str(), salt, *work, second))
        return std::string();
    return second;
}

char* IBPassword(char* password)
{
    return UdfGuard(EmptyResult(), [&] {
        const std::string hash =
            TraditionalPasswordHash(password, TLibrarySettings::Instance().PasswordSalt);
        return ReturnString(hash.data(), hash.size());
    });
}
