// VortaUDR: the library's functions for the engine's UDR plugin. Every row of the function table
// becomes a factory registered under its entry point's name ('VortaUDR.so!Left'), wrapping the
// same C++ entry point that VortaUDFLib exports.
#include "udf/UdrFunction.h"

#include "udf/BlobFncs.h"
#include "udf/Encrypt.h"
#include "udf/MathFncs.h"
#include "udf/Misc.h"
#include "udf/MiscDebug.h"
#include "udf/MiscExpr.h"
#include "udf/StrFncs.h"
#include "udf/TimeFncs.h"
#include "udf/User.h"

FB_UDR_IMPLEMENT_ENTRY_POINT

namespace {

using namespace UdfTable;

// One static factory per row, checked at compile time against the entry point's C++ type.
#define VORTA_UDR_HEADING(heading)
#define VORTA_UDR_ARGS(...)                                                                        \
    {                                                                                              \
        __VA_ARGS__                                                                                \
    }
#define VORTA_UDR_ROW(name, result, arguments)                                                     \
    static_assert(UdrFunction::TSignature<&::name>::Matches(result, VORTA_UDR_ARGS arguments),     \
                  #name " differs from its row in udf/FunctionTable.h");                           \
    UdrFunction::TFactory<&::name> name##Factory(#name, result, VORTA_UDR_ARGS arguments);
VORTA_UDF_FUNCTIONS(VORTA_UDR_HEADING, VORTA_UDR_ROW)
#undef VORTA_UDR_ROW
#undef VORTA_UDR_ARGS
#undef VORTA_UDR_HEADING

} // namespace
