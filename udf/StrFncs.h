#pragma once

#include "udf/udf_glob.h"

// Byte classes shared by the string and name functions.
namespace StrFncs {
// The 62 ASCII letters and digits.
bool IsWordChar(unsigned char c);
// Whitespace for trimming: every byte of 32 or below.
bool IsTrimSpace(unsigned char c);
// The longest string the server handles; widths beyond it are taken as it.
constexpr int MaxStringLength = 32765;
} // namespace StrFncs

UDF_EXPORT char* Character(int* code);
UDF_EXPORT char* CRLF();
UDF_EXPORT char* FindNthWord(char* s, int* n);
UDF_EXPORT char* FindWord(char* s, int* start);
UDF_EXPORT char* Left(char* s, int* n);
UDF_EXPORT char* Right(char* s, int* n);
UDF_EXPORT int FindWordIndex(char* s, int* start);
UDF_EXPORT char* LineWrap(char* s, int* start, int* width);
UDF_EXPORT char* Mid(char* s, int* start, int* n);
UDF_EXPORT char* lrTrim(char* s);
UDF_EXPORT char* lTrim(char* s);
UDF_EXPORT char* rTrim(char* s);
UDF_EXPORT char* ProperCase(char* s);
UDF_EXPORT char* PadLeft(char* s, char* pad, int* width);
UDF_EXPORT char* PadRight(char* s, char* pad, int* width);
UDF_EXPORT int StringLength(char* s);
UDF_EXPORT char* StripString(char* s, char* chars);
UDF_EXPORT int SubStr(char* needle, char* s);
