#pragma once

#include <ctime>
#include <string>

#include <ibase.h>

namespace udftest {

// A server date value for a calendar date and time, as the server would pass it.
inline ISC_TIMESTAMP Stamp(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    ISC_TIMESTAMP value{};
    isc_encode_date(&t, reinterpret_cast<ISC_QUAD*>(&value));
    return value;
}

// "YYYY-MM-DD hh:mm:ss" of a server date value.
inline std::string Text(const ISC_TIMESTAMP* value)
{
    std::tm t{};
    isc_decode_date(reinterpret_cast<const ISC_QUAD*>(value), &t);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

} // namespace udftest
