#pragma once

// The library's 75 functions in one table. The legacy declarations (database/udf.sql), the UDR
// declarations (database/udr.sql) and the UDR module's wrappers are all made from it, so the
// three cannot drift apart. A row names the entry point, its SQL result and its SQL arguments;
// a heading row starts a family in the SQL files.
namespace UdfTable {

enum class TKind { Integer, Double, CString, Date, Blob };

struct TType
{
    TKind Kind;
    // Characters of a string; 0 for the other kinds.
    int Length;
};

constexpr TType Int{TKind::Integer, 0};
constexpr TType Dbl{TKind::Double, 0};
constexpr TType Date{TKind::Date, 0};
// An argument: a text blob read through the server's blob-callback record. A result: the blob
// the server created for it, which the legacy form takes as an extra last argument.
constexpr TType Blob{TKind::Blob, 0};
constexpr TType Str(int length)
{
    return {TKind::CString, length};
}

} // namespace UdfTable

// G(heading) starts a family; F(EntryPoint, Result, (Arguments...)) is one function. The types
// are the constants above.
#define VORTA_UDF_FUNCTIONS(G, F) \
  G("Dates") \
  F(AddMonth, Date, (Date, Int)) \
  F(AddYear, Date, (Date, Int)) \
  F(AgeInDays, Int, (Date, Date)) \
  F(AgeInMonths, Int, (Date, Date)) \
  F(AgeInWeeks, Int, (Date, Date)) \
  F(AgeInDaysThreshold, Int, (Date, Date, Int, Int, Int, Int)) \
  F(AgeInMonthsThreshold, Int, (Date, Date, Int, Int, Int, Int)) \
  F(AgeInWeeksThreshold, Int, (Date, Date, Int, Int, Int, Int)) \
  F(CDOWLong, Str(64), (Date)) \
  F(CDOWShort, Str(64), (Date)) \
  F(CMonthLong, Str(64), (Date)) \
  F(CMonthShort, Str(64), (Date)) \
  F(WOY, Str(16), (Date)) \
  F(DayOfMonth, Int, (Date)) \
  F(DayOfWeek, Int, (Date)) \
  F(DayOfYear, Int, (Date)) \
  F(Month, Int, (Date)) \
  F(Quarter, Int, (Date)) \
  F(WeekOfYear, Int, (Date)) \
  F(Year, Int, (Date)) \
  F(YearOfYear, Int, (Date)) \
  F(MaxDate, Date, (Date, Date)) \
  F(MinDate, Date, (Date, Date)) \
  F(StripDate, Date, (Date)) \
  F(StripTime, Date, (Date)) \
  G("Numbers") \
  F(DollarVal, Str(512), (Dbl)) \
  F(FixedPoint, Str(512), (Dbl, Int)) \
  F(DoubleAbs, Dbl, (Dbl)) \
  F(RoundFloat, Dbl, (Dbl, Dbl)) \
  F(Truncate, Int, (Dbl)) \
  F(IntegerAbs, Int, (Int)) \
  F(Modulo, Int, (Int, Int)) \
  F(IsDivisibleBy, Int, (Int, Int)) \
  G("Strings") \
  F(Character, Str(2), (Int)) \
  F(CRLF, Str(3), ()) \
  F(FindNthWord, Str(8190), (Str(8190), Int)) \
  F(FindWord, Str(8190), (Str(8190), Int)) \
  F(Left, Str(8190), (Str(8190), Int)) \
  F(Right, Str(8190), (Str(8190), Int)) \
  F(FindWordIndex, Int, (Str(8190), Int)) \
  F(LineWrap, Str(8190), (Str(8190), Int, Int)) \
  F(Mid, Str(8190), (Str(8190), Int, Int)) \
  F(lrTrim, Str(8190), (Str(8190))) \
  F(lTrim, Str(8190), (Str(8190))) \
  F(rTrim, Str(8190), (Str(8190))) \
  F(ProperCase, Str(8190), (Str(8190))) \
  F(PadLeft, Str(8190), (Str(8190), Str(8190), Int)) \
  F(PadRight, Str(8190), (Str(8190), Str(8190), Int)) \
  F(StringLength, Int, (Str(8190))) \
  F(StripString, Str(8190), (Str(8190), Str(8190))) \
  F(SubStr, Int, (Str(8190), Str(8190))) \
  G("Names and patterns") \
  F(GenerateFormattedName, Str(8190), (Str(8190), Str(1024), Str(1024), Str(1024), Str(1024), Str(1024))) \
  F(ValidateNameFormat, Int, (Str(8190))) \
  F(ValidateRegularExpression, Int, (Str(8190))) \
  F(ValidateStringInRE, Int, (Str(8190), Str(8190))) \
  F(GenerateSndxIndex, Str(6), (Str(8190))) \
  G("Blobs") \
  F(BlobAsPChar, Str(32765), (Blob)) \
  F(BlobLeft, Str(16383), (Blob, Int)) \
  F(BlobLine, Str(16383), (Blob, Int)) \
  F(BlobRight, Str(16383), (Blob, Int)) \
  F(BlobMid, Str(16383), (Blob, Int, Int)) \
  F(BlobMaxSegmentLength, Int, (Blob)) \
  F(BlobSegmentCount, Int, (Blob)) \
  F(BlobSize, Int, (Blob)) \
  F(BlobBinCmp, Int, (Blob, Blob)) \
  F(StrBlob, Blob, (Str(32765))) \
  G("Expressions") \
  F(EvaluateExpression, Str(8190), (Str(8190), Str(8190))) \
  F(EvaluateCycleExpression, Int, (Str(8190), Int, Date, Date, Dbl)) \
  F(ValidateCycleExpression, Int, (Str(8190), Int)) \
  G("Debug trace and temporary folder") \
  F(Debug, Int, (Str(8190))) \
  F(SetDebuggerOutput, Int, (Str(8190))) \
  F(CloseDebuggerOutput, Int, ()) \
  F(IBTempPath, Str(1024), ()) \
  G("Security helpers") \
  F(UserMaintenance, Int, (Str(256), Str(256), Str(256), Str(256), Str(256))) \
  F(IBPassword, Str(12), (Str(256)))

