#pragma once

// Waits for a condition inside a GoogleTest test. Unlike QtTest's waiting
// checks, these fail the test: the EXPECT_ forms record a failure and go on,
// the ASSERT_ forms leave the test (or the void function they are used in).
// The failure names the condition, the time waited and, for the _EQ forms,
// both values as they were last seen.
//
//     ONDIVO_EXPECT_WAIT_TRUE(view->hasFocus(), 20000);
//     ONDIVO_ASSERT_WAIT_EQ(strip->width(), 90, 5000);
//
// Between polls the wait sleeps in the event loop (woken by any event), lets
// posted events through and deletes what deleteLater() queued, so it costs
// next to no processor time while it waits. It ends as soon as the condition
// holds; the time-out only bounds a failing wait.
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

// Lets events through until cond() holds or timeoutMs have passed (at least
// one pass for any time). Returns cond()'s last answer.
bool waitFor(const std::function<bool()>& cond, int timeoutMs);

::testing::AssertionResult waitTrue(const char* text, const std::function<bool()>& cond, int timeoutMs);

template<typename GetA, typename GetB>
::testing::AssertionResult waitEqual(const char* textA, const char* textB, const GetA& a, const GetB& b,
                                     int timeoutMs)
{
    // The values seen by the last poll are the ones reported.
    std::string lastA;
    std::string lastB;
    const bool equal = waitFor(
        [&] {
            const auto va = a();
            const auto vb = b();
            if (va == vb)
                return true;
            lastA = ::testing::PrintToString(va);
            lastB = ::testing::PrintToString(vb);
            return false;
        },
        timeoutMs);
    if (equal)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for " << textA << " == " << textB
                                         << "\n  " << textA << " was " << lastA << "\n  " << textB << " was " << lastB;
}

} // namespace testsupport

#define ONDIVO_WAIT_TRUE_RESULT_(cond, ms) \
    ::testsupport::waitTrue(#cond, [&]() -> bool { return bool(cond); }, (ms))
#define ONDIVO_WAIT_EQ_RESULT_(a, b, ms) \
    ::testsupport::waitEqual(#a, #b, [&] { return (a); }, [&] { return (b); }, (ms))

// The message is the wait's own (what it waited for, for how long, what it
// saw), as GoogleTest's predicate checks report theirs.
#define ONDIVO_EXPECT_WAIT_TRUE(cond, ms) GTEST_ASSERT_(ONDIVO_WAIT_TRUE_RESULT_(cond, ms), GTEST_NONFATAL_FAILURE_)
#define ONDIVO_ASSERT_WAIT_TRUE(cond, ms) GTEST_ASSERT_(ONDIVO_WAIT_TRUE_RESULT_(cond, ms), GTEST_FATAL_FAILURE_)
#define ONDIVO_EXPECT_WAIT_EQ(a, b, ms) GTEST_ASSERT_(ONDIVO_WAIT_EQ_RESULT_(a, b, ms), GTEST_NONFATAL_FAILURE_)
#define ONDIVO_ASSERT_WAIT_EQ(a, b, ms) GTEST_ASSERT_(ONDIVO_WAIT_EQ_RESULT_(a, b, ms), GTEST_FATAL_FAILURE_)
