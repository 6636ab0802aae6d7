#pragma once

#include <exception>

namespace vorta::db {

// Thrown by a handler to stop the operation silently (the row stays as it was, no message).
class Abort : public std::exception
{
public:
    const char* what() const noexcept override { return "aborted"; }
};

} // namespace vorta::db
