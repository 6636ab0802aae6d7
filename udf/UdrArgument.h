#pragma once

#include <cstring>
#include <string>

#include <ibase.h>

#include "udf/UdrBlobRecord.h"
#include "udf/UdrContextHandles.h"
#include "udf/UdrMessage.h"

// The arguments of an entry point made from the fields of a UDR input message. A NULL argument
// arrives as the legacy engine passes it: 0, an empty string, the zero date, a blob record
// without a handle.
namespace UdrFunction {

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

} // namespace UdrFunction
