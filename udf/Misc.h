#pragma once

#include <string>

#include "udf/udf_glob.h"

// The name format language: a format run over the five parts of a personal name.
class TNameFormatter
{
public:
    struct TNameParts
    {
        const char* Prefix = "";
        const char* First = "";
        const char* Middle = "";
        const char* Last = "";
        const char* Suffix = "";
    };

    // Runs the format; false when it is invalid (Position() and State() then tell where).
    bool Run(const char* format, const TNameParts& parts);
    const std::string& Result() const { return FResult; }
    int Position() const { return FPosition; }
    int State() const { return FState; }
    // "Position: N, CurrentState: S" for the last failure.
    std::string ErrorText() const;

private:
    bool ApplyCode(char code, const TNameParts& parts);
    void Finish();

    std::string FResult;
    std::string FPrefix;
    std::string FSuffix;
    int FPosition = 0;
    int FState = 1;
    bool FUpper = false;
    char FFilter = '\0';
};

UDF_EXPORT char* GenerateFormattedName(char* format, char* prefix, char* first, char* middle,
                                       char* last, char* suffix);
UDF_EXPORT int ValidateNameFormat(char* format);
UDF_EXPORT char* GenerateSndxIndex(char* name);
UDF_EXPORT int ValidateRegularExpression();
UDF_EXPORT int ValidateStringInRE();
