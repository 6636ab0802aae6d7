#pragma once

#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <ibase.h>

#include "udf/FunctionTable.h"
#include "udf/UdrArgument.h"
#include "udf/UdrBlobRecord.h"
#include "udf/UdrContextHandles.h"
#include "udf/UdrMessage.h"

// One entry point of the library as a UDR function: the engine's messages are turned into the
// arguments the legacy engine would pass (pointers to values, zero-terminated strings, the
// blob-callback record), the entry point runs unchanged, and its result goes into the output
// message. A NULL argument arrives as the legacy engine passes it, 0, an empty string or the
// zero date, so both declaration sets answer alike; a null string result is SQL NULL.
namespace UdrFunction {

template <class T> constexpr UdfTable::TKind KindOf()
{
    if constexpr (std::is_same_v<T, int*> || std::is_same_v<T, int>)
        return UdfTable::TKind::Integer;
    else if constexpr (std::is_same_v<T, double*> || std::is_same_v<T, double>)
        return UdfTable::TKind::Double;
    else if constexpr (std::is_same_v<T, char*>)
        return UdfTable::TKind::CString;
    else if constexpr (std::is_same_v<T, ISC_TIMESTAMP*>)
        return UdfTable::TKind::Date;
    else
        return UdfTable::TKind::Blob;
}

template <auto Entry> struct TSignature;

// What an entry point takes and returns. A blob result is written into a blob the caller makes
// and passes last; entry points that ignore their SQL arguments take none.
template <class R, class... Args, R (*Entry)(Args...)> struct TSignature<Entry>
{
    static constexpr bool BlobResult = std::is_same_v<R, BLOBCALLBACK>;
    static constexpr std::size_t Inputs = sizeof...(Args) - (BlobResult ? 1 : 0);
    using Arguments = std::tuple<Args...>;
    using Result = R;

    // The table's row must describe this very function.
    static constexpr bool Matches(UdfTable::TType result,
                                  std::initializer_list<UdfTable::TType> arguments)
    {
        if (KindOf<R>() != result.Kind)
            return false;
        if constexpr (sizeof...(Args) == 0) {
            return true;
        } else {
            if (arguments.size() != Inputs)
                return false;
            const UdfTable::TKind kinds[] = {KindOf<Args>()...};
            std::size_t i = 0;
            for (const UdfTable::TType& argument : arguments)
                if (kinds[i++] != argument.Kind)
                    return false;
            return true;
        }
    }
};

// The routine for one declared function: its message layout, read once per attachment, and the
// argument buffers. The engine makes one per attachment and never calls it on two threads at
// once, since an attachment runs one request at a time.
template <auto Entry>
class TFunction : public ::Firebird::IExternalFunctionImpl<TFunction<Entry>, Status>
{
    using Signature = TSignature<Entry>;

public:
    TFunction(Status* status, ::Firebird::IRoutineMetadata* metadata)
    {
        ::Firebird::IMessageMetadata* in = metadata->getInputMetadata(status);
        FIn = Fields(status, in);
        in->release();
        ::Firebird::IMessageMetadata* out = metadata->getOutputMetadata(status);
        FOut = Fields(status, out);
        out->release();
        FTexts.resize(FIn.size());
    }

    void dispose() { delete this; }
    void getCharSet(Status*, ::Firebird::IExternalContext*, char*, unsigned) {}

    void execute(Status* status, ::Firebird::IExternalContext* context, void* in, void* out)
    {
        TContextHandles handles(status, context);
        Call(status, handles, static_cast<unsigned char*>(in), static_cast<unsigned char*>(out),
             std::make_index_sequence<Signature::Inputs>());
    }

private:
    template <std::size_t... I>
    void Call(Status* status, TContextHandles& handles, unsigned char* in, unsigned char* out,
              std::index_sequence<I...>)
    {
        using Arguments = typename Signature::Arguments;
        if constexpr (std::tuple_size_v<Arguments> == 0) {
            Store(status, out, Entry());
        } else {
            // Each argument is made in its place: a blob argument cannot be moved.
            std::tuple<TArgument<std::tuple_element_t<I, Arguments>>...> arguments{
                TSource{status, handles, in, FIn[I], FTexts[I]}...};
            if constexpr (Signature::BlobResult) {
                TBlobRecord result(status, handles,
                                   reinterpret_cast<ISC_QUAD*>(out + FOut[0].Offset), false, true);
                Entry(std::get<I>(arguments).Get()..., result.Record());
                (std::get<I>(arguments).Finish(), ...);
                result.Finish();
                *reinterpret_cast<short*>(out + FOut[0].NullOffset) = 0;
            } else {
                auto value = Entry(std::get<I>(arguments).Get()...);
                (std::get<I>(arguments).Finish(), ...);
                Store(status, out, value);
            }
        }
    }

    void Store(Status*, unsigned char* out, int value) { StoreInteger(out, FOut[0], value); }
    void Store(Status*, unsigned char* out, double value) { StoreDouble(out, FOut[0], value); }
    void Store(Status*, unsigned char* out, ISC_TIMESTAMP* value)
    {
        StoreDate(out, FOut[0], value);
    }
    void Store(Status* status, unsigned char* out, char* value)
    {
        StoreString(status, out, FOut[0], value);
    }

    std::vector<TField> FIn;
    std::vector<TField> FOut;
    std::vector<std::string> FTexts;
};

// One factory in the module's list of them, which the plugin's entry point hands to the engine.
// The list lives in the factories themselves: nothing is allocated for it, so nothing is left
// behind when the module is unloaded.
struct TRegistration
{
    const char* Name;
    ::Firebird::IUdrFunctionFactory* Factory;
    TRegistration* Next;
};

// The head of the list (the factory made last).
TRegistration*& Registered();

// The factory the module registers under the entry point's name. The routine's declaration is
// checked against the table's kinds once, when the engine first prepares it.
template <auto Entry>
class TFactory : public ::Firebird::IUdrFunctionFactoryImpl<TFactory<Entry>, Status>
{
public:
    TFactory(const char* name, UdfTable::TType result,
             std::initializer_list<UdfTable::TType> arguments)
        : FName(name), FResult(result), FArguments(arguments), FRegistration{name, this, Registered()}
    {
        Registered() = &FRegistration;
    }

    // The factories are static: the engine never owns them.
    void dispose() {}

    void setup(Status* status, ::Firebird::IExternalContext*,
               ::Firebird::IRoutineMetadata* metadata, ::Firebird::IMetadataBuilder*,
               ::Firebird::IMetadataBuilder*)
    {
        ::Firebird::IMessageMetadata* in = metadata->getInputMetadata(status);
        ::Firebird::IMessageMetadata* out = metadata->getOutputMetadata(status);
        bool ok = in->getCount(status) == FArguments.size() && out->getCount(status) == 1 &&
                  FieldMatches(status, out, 0, FResult.Kind);
        for (unsigned i = 0; ok && i < FArguments.size(); ++i)
            ok = FieldMatches(status, in, i, FArguments[i].Kind);
        in->release();
        out->release();
        if (!ok)
            Fail(status, std::string("VortaUDR: ") + FName +
                             " is declared with other arguments or result than database/udr.sql");
    }

    ::Firebird::IExternalFunction* newItem(Status* status, ::Firebird::IExternalContext*,
                                           ::Firebird::IRoutineMetadata* metadata)
    {
        return new TFunction<Entry>(status, metadata);
    }

private:
    const char* FName;
    UdfTable::TType FResult;
    std::vector<UdfTable::TType> FArguments;
    TRegistration FRegistration;
};

} // namespace UdrFunction
