#pragma once

#include "udf/UdrMessage.h"

namespace UdrFunction {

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

} // namespace UdrFunction
