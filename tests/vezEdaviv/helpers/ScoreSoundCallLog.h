#pragma once

// A process-wide log shared by the score-sound binding tests and the stand-in
// libraries they load: the libraries append what was called, the tests read
// it and set the results the libraries answer with.

#define CALLLOG_API extern "C" __attribute__((visibility("default")))

CALLLOG_API void callLogAppend(const char* entry);
// The entries so far, each followed by '\n'.
CALLLOG_API const char* callLogText();
CALLLOG_API void callLogClear();
// Results by name (entry name): the value set, or fallback.
CALLLOG_API void callLogSetInt(const char* name, long long value);
CALLLOG_API long long callLogInt(const char* name, long long fallback);
// Raw bytes a library kept for the test (e.g. the last descriptor seen).
CALLLOG_API void callLogSetBytes(const char* name, const void* data, int size);
CALLLOG_API int callLogBytes(const char* name, void* out, int size);
