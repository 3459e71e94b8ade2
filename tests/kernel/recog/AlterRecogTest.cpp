/*
 * Checks how AlterRecog::recogAlter spells a pitch from its key and the amplitudes of the twelve
 * pitch classes around it: 1 for sharp, -1 for flat, 0 for unaltered. Bad arguments must end in a
 * fatal error.
 */
#include "recog/AlterRecog.h"

#include <gtest/gtest.h>

#include "../FatalTest.h"

namespace {

std::vector<double> AlterRecogTest_ampl(std::initializer_list<int> classes)
{
    std::vector<double> a(12, 0.0);
    for (int c : classes)
        a[size_t(c)] = 1.0;
    return a;
}

} // namespace

TEST(AlterRecog, ChoosesFromContext)
{
    double evidence = 0.0;
    // D and A each add their amplitude of 1.0 in favour of C#, so the evidence is 2.0.
    EXPECT_EQ(AlterRecog::recogAlter(0, 61, AlterRecogTest_ampl({2, 9}), &evidence), 1);
    EXPECT_DOUBLE_EQ(evidence, 2.0);
    EXPECT_EQ(AlterRecog::recogAlter(0, 61, AlterRecogTest_ampl({5}), nullptr), -1);
    // G major: G#/Ab is a semitone above the tonic; A and B (second and third
    // degrees) speak for G#, C (fourth) for Ab.
    EXPECT_EQ(AlterRecog::recogAlter(1, 68, AlterRecogTest_ampl({9, 11}), nullptr), 1);
    EXPECT_EQ(AlterRecog::recogAlter(1, 68, AlterRecogTest_ampl({0}), nullptr), -1);
    EXPECT_EQ(AlterRecog::recogAlter(0, 64, AlterRecogTest_ampl({2}), &evidence), 0);
    EXPECT_DOUBLE_EQ(evidence, -1.0);
    // Silence leaves the evidence at 0, and pitch 66 then falls back to the sharp.
    EXPECT_EQ(AlterRecog::recogAlter(0, 66, std::vector<double>(12, 0.0), &evidence), 1);
    EXPECT_DOUBLE_EQ(evidence, 0.0);
}

TEST(AlterRecogDeath, InvalidArguments)
{
    EXPECT_FATAL(AlterRecog::recogAlter(7, 61, std::vector<double>(12, 0.0), nullptr),
                 "AlterRecog::recogAlter - Invalid key");
    EXPECT_FATAL(AlterRecog::recogAlter(0, 61, std::vector<double>(11, 0.0), nullptr),
                 "AlterRecog::recogAlter - Invalid ampl vector length");
}
