#pragma once

#include <cstddef>
#include <exception>

#include <locale.h>

#include <ibase.h>

#include "udf/udf_glob.h"

// Copies `length` bytes of `source` and a terminating zero into `buffer` (or, when it is null,
// into the calling thread's string buffer, resized by the 4096-byte rule) and returns the copy.
// A source that is the buffer itself is left where it is.
char* ReturnString(const char* source, std::size_t length, char* buffer = nullptr);
// The same for a zero-terminated source; a null source gives an empty string.
char* ReturnString(const char* source, char* buffer = nullptr);

// Copies the 8-byte date value into `buffer` (or the calling thread's date buffer) and returns it.
ISC_TIMESTAMP* ReturnDate(const ISC_TIMESTAMP& value, ISC_TIMESTAMP* buffer = nullptr);

// What an entry point returns when its body failed: a read-only empty string, a zero date.
char* EmptyResult();
ISC_TIMESTAMP* ZeroDateResult();

// Runs an entry point's body and keeps every exception inside the library: the server never
// sees one; the caller names the result that stands for a failure.
template <class Result, class Body> Result UdfGuard(Result onFailure, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return onFailure;
    }
}

// The server's regional settings: the locale its environment names (LC_ALL, LC_TIME, ...),
// made once; the "C" locale when the environment names none that is installed. The server's
// own process-wide locale is never changed.
locale_t RegionalLocale();
