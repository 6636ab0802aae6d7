#pragma once

#include <stdexcept>

namespace VortaEval {

// A failure inside a generated scanner (its memory could not be obtained) that must not end
// the server process; the evaluator catches it.
class EScannerFatal : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ThrowScannerFatal(const char* message)
{
    throw EScannerFatal(message);
}

} // namespace VortaEval
