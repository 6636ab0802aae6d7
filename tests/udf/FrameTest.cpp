/*
 * Checks how results are handed back: through a string and a date buffer kept for each thread, and
 * through a guard that turns exceptions into a fallback value. ReturnString and ReturnDate write
 * to the storage that GetThreadLocalVariables gives the calling thread, so the tests compare their
 * pointers and capacities with it. The tests that release or starve a slot make their own
 * TThreadSlot and leave the shared instance alone.
 */
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>

#include "udf/Common.h"
#include "udf/udf_glob.h"

namespace {

// length leaves out the terminating null, which also needs room; capacity is what the buffer must
// have after the call.
struct BufferStep
{
    std::size_t length;
    std::size_t capacity;
};

// The buffer follows each result: it grows to the smallest multiple of 4096 that holds the
// string and shrinks back once it is more than 4096 bytes too large.
TEST(ResultBuffer, GrowsAndShrinksInStepsOf4096)
{
    // The order matters, as each row starts from the capacity the last one left. 12287 characters
    // need 12288 bytes, exactly 4096 less than the 16384 in place, so nothing shrinks; 12000
    // characters leave 4383 bytes over, and the buffer drops to 12288.
    const BufferStep steps[] = {
        {10, 4096},     {4095, 4096},   {4096, 8192},   {5000, 8192},   {10, 4096},
        {20000, 20480}, {16000, 16384}, {12287, 16384}, {12000, 12288}, {0, 4096},
    };
    for (const BufferStep& step : steps) {
        const std::string text(step.length, 'x');
        const char* result = ReturnString(text.c_str());
        EXPECT_EQ(result, GetThreadLocalVariables()->StringBuffer());
        EXPECT_EQ(std::string(result), text) << step.length;
        EXPECT_EQ(GetThreadLocalVariables()->StringCapacity(), step.capacity) << step.length;
    }
}

TEST(ResultBuffer, SourceInsideTheBufferSurvivesAResize)
{
    // A result taken from the middle of the previous one, while the buffer shrinks.
    std::string big(9000, 'a');
    big.replace(6000, 5, "tail!");
    char* first = ReturnString(big.c_str());
    // The source starts at offset 6000 of a 12288-byte buffer that is about to shrink to 4096, so
    // its five characters must be saved before the old memory goes. first must not be used after
    // this call.
    char* second = ReturnString(first + 6000, 5);
    EXPECT_STREQ(second, "tail!");
    EXPECT_EQ(GetThreadLocalVariables()->StringCapacity(), 4096u);
    // Onto itself: nothing moves.
    char* third = ReturnString(second, 4);
    EXPECT_STREQ(third, "tail");
}

TEST(ResultBuffer, EmptyAndNullSourcesGiveAnEmptyString)
{
    // The cast gives both list entries the same type; a bare nullptr would not let the loop deduce
    // one.
    for (const char* source : {static_cast<const char*>(nullptr), ""}) {
        const char* result = ReturnString(source);
        ASSERT_NE(result, nullptr);
        EXPECT_STREQ(result, "");
    }
    char own[8];
    // Given a destination, ReturnString fills it and returns that pointer instead of the thread's
    // buffer.
    EXPECT_EQ(ReturnString("abc", own), own);
    EXPECT_STREQ(own, "abc");
}

TEST(ResultBuffer, DatesGoToTheThreadsDateBuffer)
{
    const ISC_TIMESTAMP value{12345, 678};
    ISC_TIMESTAMP* result = ReturnDate(value);
    EXPECT_EQ(result, GetThreadLocalVariables()->DateBuffer());
    EXPECT_EQ(result->timestamp_date, 12345);
    EXPECT_EQ(result->timestamp_time, 678u);
}

TEST(ThreadStorage, EachThreadHasItsOwn)
{
    TThreadLocalVariables* mine = GetThreadLocalVariables();
    // Sized before the threads start, so each writes its own element without a lock and the vector
    // never moves.
    std::vector<TThreadLocalVariables*> theirs(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < theirs.size(); ++i)
        threads.emplace_back([&theirs, i] {
            theirs[i] = GetThreadLocalVariables();
            EXPECT_EQ(theirs[i], GetThreadLocalVariables());
            EXPECT_EQ(theirs[i]->StringCapacity(), TThreadLocalVariables::BufferStep);
        });
    for (std::thread& t : threads)
        t.join();
    for (TThreadLocalVariables* other : theirs)
        EXPECT_NE(other, mine);
    EXPECT_EQ(TThreadSlot::Instance().LoadError(), nullptr);
}

TEST(ThreadStorage, FreedAtThreadEndAndAllAtRelease)
{
    TThreadSlot slot;
    ASSERT_TRUE(slot.Allocate());
    // Threads that end free their own storage.
    std::vector<std::thread> finished;
    for (int i = 0; i < 4; ++i)
        finished.emplace_back([&slot] { slot.Get()->StringBuffer(5000); });
    for (std::thread& t : finished)
        t.join();
    // This can be read only after the joins, since a thread's storage is freed while the thread
    // ends.
    EXPECT_EQ(slot.ThreadCount(), 0u);

    // Threads still running when the slot is released lose theirs with it.
    std::mutex lock;
    std::condition_variable changed;
    int ready = 0;
    bool released = false;
    std::vector<std::thread> running;
    for (int i = 0; i < 4; ++i)
        running.emplace_back([&] {
            slot.Get();
            std::unique_lock<std::mutex> guard(lock);
            ++ready;
            changed.notify_all();
            // Waiting gives up the lock but keeps the thread alive, so Release below runs while
            // all four still have storage.
            changed.wait(guard, [&] { return released; });
        });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return ready == 4; });
    }
    slot.Get();
    // Four waiting threads and this one, which called Get just above.
    EXPECT_EQ(slot.ThreadCount(), 5u);
    slot.Release();
    EXPECT_EQ(slot.ThreadCount(), 0u);
    {
        // Set under the lock so that no thread can check the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard<std::mutex> guard(lock);
        released = true;
    }
    changed.notify_all();
    for (std::thread& t : running)
        t.join();
}

TEST(ThreadStorage, NoSlotLeftGivesTheLoadErrorAndStillAnswers)
{
    // Use up every slot the system has, then try to load once more.
    std::vector<pthread_key_t> taken;
    pthread_key_t key;
    while (pthread_key_create(&key, nullptr) == 0)
        taken.push_back(key);
    TThreadSlot slot;
    // The outcome is kept and the keys are given back before any assertion, because a failed one
    // would leave the test with the process still out of keys.
    const bool allocated = slot.Allocate();
    for (pthread_key_t k : taken)
        pthread_key_delete(k);
    ASSERT_FALSE(allocated);
    ASSERT_NE(slot.LoadError(), nullptr);
    EXPECT_STREQ(slot.LoadError(), "TARNWICK: Error instantiating TLS");
    TThreadLocalVariables* vars = slot.Get();
    ASSERT_NE(vars, nullptr);
    // Without a slot, repeated calls must still give the same storage.
    EXPECT_EQ(vars, slot.Get());
}

TEST(Guard, KeepsExceptionsInside)
{
    // The lambda only throws, so its return type has to be written out to match the fallback.
    const char* result = UdfGuard(EmptyResult(), []() -> char* { throw std::bad_alloc(); });
    EXPECT_STREQ(result, "");
    EXPECT_EQ(UdfGuard(-1, [] { return std::stoi("not a number"); }), -1);
}

} // namespace
