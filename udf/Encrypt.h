#pragma once

#include <string>

#include "udf/udf_glob.h"

// The server's traditional password hash: DES crypt(3) applied twice with a fixed salt, the
// 11 characters after the salt of the second round. Empty when the salt is not usable.
std::string TraditionalPasswordHash(const char* password, const std::string& salt);

UDF_EXPORT char* IBPassword(char* password);
