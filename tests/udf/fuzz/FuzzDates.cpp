// libFuzzer target: every date entry point on timestamps and counts taken from the input, the
// day numbers far outside the calendar included (the server hands over whatever a column holds).
#include "udf/TimeFncs.h"

#include <climits>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Days around the calendar's edges (1 January of year 1, 31 December 9999, the day-number
// epoch) as often as anywhere in the integer's range.
ISC_TIMESTAMP Timestamp(FuzzedDataProvider& in)
{
    ISC_TIMESTAMP t{};
    t.timestamp_date = in.ConsumeBool()
                           ? in.PickValueInArray<ISC_DATE>({-678575, -678576, 2973483, 2973484, 0,
                                                            -1, 40587, INT_MIN, INT_MAX})
                           : in.ConsumeIntegral<ISC_DATE>();
    t.timestamp_time = in.ConsumeBool() ? in.ConsumeIntegralInRange<ISC_TIME>(0, 864000000)
                                        : in.ConsumeIntegral<ISC_TIME>();
    return t;
}

int Count(FuzzedDataProvider& in)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-200000, 200000)
                            : in.PickValueInArray({INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    ISC_TIMESTAMP a = Timestamp(in), b = Timestamp(in);
    int n = Count(in), min = Count(in), max = Count(in);
    int useMin = in.ConsumeIntegralInRange<int>(0, 1),
        useMax = in.ConsumeIntegralInRange<int>(0, 1);
    ISC_TIMESTAMP copy = a;
    AddMonth(&copy, &n);
    copy = a;
    AddYear(&copy, &n);
    AgeInDays(&a, &b);
    AgeInMonths(&a, &b);
    AgeInWeeks(&a, &b);
    AgeInDaysThreshold(&a, &b, &min, &useMin, &max, &useMax);
    AgeInMonthsThreshold(&a, &b, &min, &useMin, &max, &useMax);
    AgeInWeeksThreshold(&a, &b, &min, &useMin, &max, &useMax);
    CDOWLong(&a);
    CDOWShort(&a);
    CMonthLong(&a);
    CMonthShort(&a);
    WOY(&a);
    DayOfMonth(&a);
    DayOfWeek(&a);
    DayOfYear(&a);
    Month(&a);
    Quarter(&a);
    WeekOfYear(&a);
    Year(&a);
    YearOfYear(&a);
    MaxDate(&a, &b);
    MinDate(&a, &b);
    copy = a;
    StripDate(&copy);
    copy = a;
    StripTime(&copy);
    return 0;
}
