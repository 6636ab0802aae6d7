#include "udf/Common.h"

#include <cstring>

char* ReturnString(const char* source, std::size_t length, char* buffer)
{
    if (source == nullptr)
        length = 0;
    if (buffer == nullptr) {
        TThreadLocalVariables* vars = GetThreadLocalVariables();
        char* old = vars->StringBuffer();
        // A source inside the thread's own buffer must survive the buffer's resize: move it to
        // the front first, then let the resize keep those bytes.
        const bool inside =
            source != nullptr && source >= old && source < old + vars->StringCapacity();
        if (inside && source != old) {
            std::memmove(old, source, length);
            source = old;
        }
        buffer = vars->StringBuffer(length + 1, inside ? length : 0);
        if (inside)
            source = buffer;
    }
    if (length > 0 && source != buffer)
        std::memmove(buffer, source, length);
    buffer[length] = '\0';
    return buffer;
}

char* ReturnString(const char* source, char* buffer)
{
    return ReturnString(source, source != nullptr ? std::strlen(source) : 0, buffer);
}

ISC_TIMESTAMP* ReturnDate(const ISC_TIMESTAMP& value, ISC_TIMESTAMP* buffer)
{
    if (buffer == nullptr)
        buffer = GetThreadLocalVariables()->DateBuffer();
    if (buffer != &value)
        std::memcpy(buffer, &value, sizeof(ISC_TIMESTAMP));
    return buffer;
}

char* EmptyResult()
{
    // The server only reads results, so one shared empty string serves every thread.
    static char empty[1] = {'\0'};
    return empty;
}

ISC_TIMESTAMP* ZeroDateResult()
{
    static ISC_TIMESTAMP zero{};
    return &zero;
}

locale_t RegionalLocale()
{
    // Freed when the server unloads the library, which it may load again later.
    struct TOwnedLocale
    {
        locale_t Locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
        TOwnedLocale()
        {
            if (Locale == static_cast<locale_t>(nullptr))
                Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        }
        ~TOwnedLocale()
        {
            if (Locale != static_cast<locale_t>(nullptr))
                freelocale(Locale);
        }
    };
    static const TOwnedLocale regional;
    return regional.Locale;
}
