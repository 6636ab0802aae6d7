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

UdrFunction::TRegistration*& UdrFunction::Registered()
{
    static TRegistration* head = nullptr;
    return head;
}

namespace {

// Tells the engine, through the flag it handed over, that the module has been unloaded (the
// static object's destructor runs when the module goes), unless the engine itself unloaded it.
class TUnloadDetector
{
public:
    explicit TUnloadDetector(FB_BOOLEAN* theirFlag) : FTheirFlag(theirFlag) {}
    ~TUnloadDetector()
    {
        if (!FMine)
            *FTheirFlag = FB_TRUE;
    }
    TUnloadDetector(const TUnloadDetector&) = delete;
    TUnloadDetector& operator=(const TUnloadDetector&) = delete;
    FB_BOOLEAN* Mine() { return &FMine; }

private:
    FB_BOOLEAN FMine = FB_FALSE;
    FB_BOOLEAN* FTheirFlag;
};

} // namespace

// The plugin's entry point: registers every factory, then hands back the module's unload flag.
extern "C" FB_DLL_EXPORT FB_BOOLEAN* FB_UDR_PLUGIN_ENTRY_POINT(::Firebird::IStatus* status,
                                                              FB_BOOLEAN* theirUnloadFlag,
                                                              ::Firebird::IUdrPlugin* udrPlugin)
{
    ::Firebird::CheckStatusWrapper checked(status);
    for (UdrFunction::TRegistration* r = UdrFunction::Registered(); r != nullptr; r = r->Next) {
        udrPlugin->registerFunction(&checked, r->Name, r->Factory);
        if (checked.getState() & ::Firebird::IStatus::STATE_ERRORS)
            break;
    }
    static TUnloadDetector detector(theirUnloadFlag);
    return detector.Mine();
}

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
