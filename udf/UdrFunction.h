#pragma once

#include <cstring>
#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <ibase.h>

// The status wrapper the UDR header's templates use: engine errors arrive as exceptions.
#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>

#include "udf/FunctionTable.h"

// One entry point of the library as a UDR function: the engine's messages are turned into the
// arguments the legacy engine would pass (pointers to values, zero-terminated strings, the
// blob-callback record), the entry point runs unchanged, and its result goes into the output
// message. A NULL argument arrives as the legacy engine passes it, 0, an empty string or the
// zero date, so both declaration sets answer alike; a null string result is SQL NULL.
namespace UdrFunction {

using Status = ::Firebird::ThrowStatusWrapper;

// Where one field of a message lies.
struct TField
{
    unsigned Offset = 0;
    unsigned NullOffset = 0;
    unsigned Length = 0;
};

// The fields of a message, read from the engine's metadata.
std::vector<TField> Fields(Status* status, ::Firebird::IMessageMetadata* metadata);
// Puts an error with this text into the status (the engine raises it as an SQL error).
void Fail(Status* status, const std::string& text);
// The SQL kind a message field must have for the table's kind, and whether it has it.
bool FieldMatches(Status* status, ::Firebird::IMessageMetadata* metadata, unsigned index,
                  UdfTable::TKind kind);

// The calling context's attachment and transaction, asked for when a blob needs them and held
// for the time of one call (the other functions never pay for them).
class TContextHandles
{
public:
    TContextHandles(Status* status, ::Firebird::IExternalContext* context)
        : FStatus(status), FContext(context)
    {
    }
    ~TContextHandles();
    TContextHandles(const TContextHandles&) = delete;
    TContextHandles& operator=(const TContextHandles&) = delete;
    ::Firebird::IAttachment* Attachment();
    ::Firebird::ITransaction* Transaction();

private:
    Status* FStatus;
    ::Firebird::IExternalContext* FContext;
    ::Firebird::IAttachment* FAttachment = nullptr;
    ::Firebird::ITransaction* FTransaction = nullptr;
};

// A blob of the call as the legacy library sees it: the callback record over the engine's blob.
// An argument blob is opened for reading (a NULL one gives a record without a handle); a result
// blob is created for writing. The engine's errors inside a callback are kept and raised when
// the entry point has returned, since they cannot cross the library's C calls.
class TBlobRecord
{
public:
    TBlobRecord(Status* status, TContextHandles& handles, ISC_QUAD* id, bool isNull, bool create);
    ~TBlobRecord();
    TBlobRecord(const TBlobRecord&) = delete;
    TBlobRecord& operator=(const TBlobRecord&) = delete;

    BLOBCALLBACK Record() { return &FRecord; }
    // Closes the blob; rethrows an engine error met inside a callback.
    void Finish();

private:
    static short GetSegment(void* handle, ISC_UCHAR* buffer, ISC_USHORT size, ISC_USHORT* got);
    static void PutSegment(void* handle, const ISC_UCHAR* buffer, ISC_USHORT size);
    void ReadInfo();

    Status* FStatus;
    ::Firebird::IBlob* FBlob = nullptr;
    blobcallback FRecord{};
    std::exception_ptr FError;
};

// What an argument is made from: its field of the input message and a text buffer of its own.
struct TSource
{
    Status* status;
    TContextHandles& handles;
    unsigned char* in;
    const TField& field;
    std::string& text;

    bool IsNull() const { return *reinterpret_cast<const short*>(in + field.NullOffset) != 0; }
    unsigned char* Data() const { return in + field.Offset; }
};

// One argument of the entry point, made in place from its source.
template <class T> class TArgument;

template <> class TArgument<int*>
{
public:
    explicit TArgument(const TSource& source)
    {
        if (!source.IsNull())
            std::memcpy(&FValue, source.Data(), sizeof FValue);
    }
    int* Get() { return &FValue; }
    void Finish() {}

private:
    int FValue = 0;
};

template <> class TArgument<double*>
{
public:
    explicit TArgument(const TSource& source)
    {
        if (!source.IsNull())
            std::memcpy(&FValue, source.Data(), sizeof FValue);
    }
    double* Get() { return &FValue; }
    void Finish() {}

private:
    double FValue = 0;
};

template <> class TArgument<ISC_TIMESTAMP*>
{
public:
    explicit TArgument(const TSource& source)
    {
        if (!source.IsNull())
            std::memcpy(&FValue, source.Data(), sizeof FValue);
    }
    ISC_TIMESTAMP* Get() { return &FValue; }
    void Finish() {}

private:
    ISC_TIMESTAMP FValue{};
};

// A VARCHAR field copied, zero-terminated, into its position's buffer of the routine: after
// the first calls no allocation is made. (Not a thread_local: a thread-local object with a
// destructor would keep the module loaded as long as any thread that called it lives.)
template <> class TArgument<char*>
{
public:
    explicit TArgument(const TSource& source) : FText(source.text)
    {
        FText.clear();
        if (!source.IsNull()) {
            ISC_USHORT length = 0;
            std::memcpy(&length, source.Data(), sizeof length);
            FText.assign(reinterpret_cast<const char*>(source.Data() + sizeof length), length);
        }
    }
    char* Get() { return &FText[0]; }
    void Finish() {}

private:
    std::string& FText;
};

template <> class TArgument<BLOBCALLBACK>
{
public:
    explicit TArgument(const TSource& source)
        : FBlob(source.status, source.handles, reinterpret_cast<ISC_QUAD*>(source.Data()),
                source.IsNull(), false)
    {
    }
    BLOBCALLBACK Get() { return FBlob.Record(); }
    void Finish() { FBlob.Finish(); }

private:
    TBlobRecord FBlob;
};

// Stores an entry point's result into the output message.
void StoreInteger(unsigned char* out, const TField& f, int value);
void StoreDouble(unsigned char* out, const TField& f, double value);
void StoreDate(unsigned char* out, const TField& f, const ISC_TIMESTAMP* value);
void StoreString(Status* status, unsigned char* out, const TField& f, const char* value);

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

// The factory the module registers under the entry point's name. The routine's declaration is
// checked against the table's kinds once, when the engine first prepares it.
template <auto Entry>
class TFactory : public ::Firebird::IUdrFunctionFactoryImpl<TFactory<Entry>, Status>
{
public:
    TFactory(const char* name, UdfTable::TType result,
             std::initializer_list<UdfTable::TType> arguments)
        : FName(name), FResult(result), FArguments(arguments)
    {
        ::Firebird::Udr::FactoryRegistration::schedule<::Firebird::IUdrFunctionFactory>(
            name, this, &::Firebird::Udr::regFunctions);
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
};

} // namespace UdrFunction
