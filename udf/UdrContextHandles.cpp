/*
 * Fetches the attachment and transaction on first request and keeps each pointer, so later blobs
 * of the same call reuse it; the destructor releases just what was fetched.
 */
#include "udf/UdrContextHandles.h"

namespace UdrFunction {

::Firebird::IAttachment* TContextHandles::Attachment()
{
    if (FAttachment == nullptr)
        FAttachment = FContext->getAttachment(FStatus);
    return FAttachment;
}

::Firebird::ITransaction* TContextHandles::Transaction()
{
    if (FTransaction == nullptr)
        FTransaction = FContext->getTransaction(FStatus);
    return FTransaction;
}

TContextHandles::~TContextHandles()
{
    if (FTransaction != nullptr)
        FTransaction->release();
    if (FAttachment != nullptr)
        FAttachment->release();
}

} // namespace UdrFunction
