// libFuzzer target: the name format language and the sound-alike key.
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "udf/Misc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string parts[6];
    // Once the input is used up, the remaining parts come out as empty strings.
    for (std::string& part : parts)
        part = in.ConsumeRandomLengthString(300);
    GenerateFormattedName(parts[0].data(), parts[1].data(), parts[2].data(), parts[3].data(),
                          parts[4].data(), parts[5].data());
    // The validator gets the same text as the formatter's first argument, so one input takes both
    // through it.
    ValidateNameFormat(parts[0].data());
    GenerateSndxIndex(parts[1].data());
    return 0;
}
