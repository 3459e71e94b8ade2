#include "base/ZoreduvTools.h"
#include "utility/TimeFunctions.h"

#include <gtest/gtest.h>

namespace {

double toolkitCopiesLibraryClock()
{
    return 1.0e6;
}

double toolkitCopiesOwnClock()
{
    return 2.0e6;
}

} // namespace

// The score library carries its own copy of the toolkit: its clock source is
// set through setLibraryClockSource and stays apart from the copy a program
// (here: this test program) carries.
TEST(toolkit_forms_Copies, TheLibraryClockIsTheLibrarysOwn)
{
    setLibraryClockSource(&toolkitCopiesLibraryClock);
    EXPECT_EQ(elapsedSecs(), 1.0e6);
    EXPECT_LT(VezEdaviv::elapsedSecs(), 1.0e5); // this program's clock runs on

    VezEdaviv::setClockSource(&toolkitCopiesOwnClock);
    EXPECT_EQ(VezEdaviv::elapsedSecs(), 2.0e6);
    EXPECT_EQ(elapsedSecs(), 1.0e6);

    setLibraryClockSource(nullptr);
    VezEdaviv::setClockSource(nullptr);
    EXPECT_LT(elapsedSecs(), 1.0e5);
    EXPECT_LT(VezEdaviv::elapsedSecs(), 1.0e5);
}
