#pragma once

#include <ostream>

#include <QString>

// Lets GoogleTest show Qt strings as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
