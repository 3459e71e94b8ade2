#pragma once

// Lets GoogleTest print QString values as text in failure messages of the
// export tests (their expected results are short text forms).

#include "QtPrinters.h"
