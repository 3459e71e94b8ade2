#pragma once

// A test of the library through the Python bridge whose score file reader
// keeps its messages out of the test output. The reader's handler is put
// back after the test, also when the test stops at a failed assertion.
#include "PythonTestSupport.h"

#include "scoredoc/ScoreFileContainer.h"

#include <gtest/gtest.h>

namespace pytest {

class QuietLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = ScoreFileContainer::setMessageHandler(&QuietLibraryTest::quiet);
        ASSERT_NE(python.py(), nullptr) << "the bridge plug-in must be built (bin/plugins)";
    }
    void TearDown() override { ScoreFileContainer::setMessageHandler(m_previous); }

    PythonLibrary python;

private:
    static void quiet(const QString&) {}

    ScoreFileContainer::MessageHandler m_previous = nullptr;
};

} // namespace pytest
