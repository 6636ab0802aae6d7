/*
 * Checks that string and date functions which return pointers to text keep their results apart
 * between threads. In the first test sixteen workers call them on inputs of their own and count
 * mismatches in one atomic counter, which is read after all have joined. The second holds two
 * results at the same time and compares both text and address.
 */
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "udf/Misc.h"
#include "udf/StrFncs.h"
#include "udf/TimeFncs.h"
#include "tests/udf/UdfTestUtil.h"

namespace {

constexpr int Threads = 16;
constexpr int Rounds = 2000;

// Each thread works on text and dates of its own and checks every result at once, before its
// next call may reuse the buffer; the results of other threads must never show through.
void Worker(int id, std::atomic<int>& failures)
{
    char tag[32];
    std::snprintf(tag, sizeof tag, "thread%02d", id);
    // The run of x grows with the id, from 1 to 4501 characters, so the results differ between
    // threads in length as well as in tag.
    std::string text = std::string("  ") + tag + " " + std::string(id * 300 + 1, 'x') + "  ";
    std::vector<char> s(text.begin(), text.end());
    s.push_back('\0');
    const std::string trimmed = text.substr(2, text.size() - 4);
    for (int round = 0; round < Rounds; ++round) {
        // Ten characters are the two leading spaces and the eight of the tag, such as thread05, so
        // the result differs for each thread.
        int n = 10;
        if (std::string(Left(s.data(), &n)) != text.substr(0, 10))
            ++failures;
        if (std::string(lrTrim(s.data())) != trimmed)
            ++failures;
        int one = 1;
        if (std::string(FindNthWord(s.data(), &one)) != tag)
            ++failures;
        char name[] = "Robert";
        if (std::strcmp(GenerateSndxIndex(name), "R1630") != 0)
            ++failures;

        const int month = 1 + round % 12;
        // Day 28 exists in every month, so adding a month never has to shorten the date. For id 3
        // and round 11, 2003-12-28 becomes 2004-01-28, both at 03:00.
        ISC_TIMESTAMP d = udftest::Stamp(2000 + id, month, 28, id % 24);
        int months = 1;
        const std::string next = udftest::Text(AddMonth(&d, &months));
        char wanted[40];
        std::snprintf(wanted, sizeof wanted, "%04d-%02d-28 %02d:00:00",
                      2000 + id + (month == 12 ? 1 : 0), month % 12 + 1, id % 24);
        if (next != wanted)
            ++failures;
        if (Year(&d) != 2000 + id || Month(&d) != month)
            ++failures;
        char expected[16];
        int week = 0;
        int weekYear = 0;
        std::tm dt{};
        isc_decode_date(reinterpret_cast<const ISC_QUAD*>(&d), &dt);
        TimeFncs::WeekOfYear(dt, week, weekYear);
        // The week takes two digits after its own year, so week 5 of 2003 reads 200305.
        std::snprintf(expected, sizeof expected, "%d%.2d", weekYear, week);
        if (std::strcmp(WOY(&d), expected) != 0)
            ++failures;
    }
}

TEST(Concurrency, ThreadsKeepTheirOwnResults)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back(Worker, i, std::ref(failures));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Concurrency, ResultsOfTwoThreadsLiveInDifferentBuffers)
{
    // Both threads hold their result while the other computes its own.
    std::atomic<int> arrived{0};
    const char* results[2] = {};
    std::string seen[2];
    auto run = [&](int i, const char* input) {
        std::vector<char> s(input, input + std::strlen(input) + 1);
        int n = 3;
        results[i] = Left(s.data(), &n);
        ++arrived;
        // Neither thread reads its result back until both have called Left. With a shared buffer,
        // one text would show up in both.
        while (arrived.load() < 2)
            std::this_thread::yield();
        seen[i] = results[i];
    };
    std::thread a(run, 0, "aaaaaa");
    std::thread b(run, 1, "bbbbbb");
    a.join();
    b.join();
    EXPECT_EQ(seen[0], "aaa");
    EXPECT_EQ(seen[1], "bbb");
    // Only the addresses are compared here. The texts were copied while the threads ran, since a
    // thread's own buffer need not outlive it.
    EXPECT_NE(results[0], results[1]);
}

} // namespace
