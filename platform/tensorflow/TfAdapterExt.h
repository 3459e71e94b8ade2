#pragma once

// Settings of the adapter behind TfCApi.h that the TensorFlow interface has
// no call for; the program itself uses none of them (tests and benchmarks do).

#include "TfCApi.h"

#ifdef __cplusplus
extern "C" {
#endif

// Threads that every later TF_SessionRun of the session gives libtorch
// (set on the thread that runs); 0, the default, means all cores.
void TFA_SetRunThreads(TF_Session* session, int threads);

// Called by TF_SessionRun before each slice of a batch (slice counts from 0),
// on the running thread; null removes it. Tests use it to slow a run down so
// that closing the session lands while the run is busy.
typedef void (*TFA_SliceHook)(void* context, int slice);
void TFA_SetSliceHook(TF_Session* session, TFA_SliceHook hook, void* context);

#ifdef __cplusplus
}
#endif
