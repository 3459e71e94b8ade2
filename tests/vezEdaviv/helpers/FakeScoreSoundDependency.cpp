// A stand-in for a library that the score-sound library needs: it notes
// its loading in the call log.
#include "ScoreSoundCallLog.h"

#ifndef FAKE_DEPENDENCY_NAME
#define FAKE_DEPENDENCY_NAME "dependency"
#endif

namespace {
struct Announce
{
    Announce() { callLogAppend("load " FAKE_DEPENDENCY_NAME); }
} announce;
}
