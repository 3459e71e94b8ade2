#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

// Expects statement to stop the program through the fatal error reporter
// with a message matching the regular expression text (the reporter's box is
// closed automatically in the dying child).
#define EXPECT_FATAL(statement, text)                                                                            \
    EXPECT_DEATH(                                                                                                \
        {                                                                                                        \
            testsupport::autoCloseModalDialogs();                                                                \
            statement;                                                                                           \
        },                                                                                                       \
        text)
