#pragma once

// The border between the adapter's light part, linked into the program, and
// its engine module (libondivo_tfengine.so, the only part linked to
// libtorch), which the light part loads on the first model load: a program
// start then does not pay for loading libtorch.

#include "TfAdapterExt.h"
#include "TfCApi.h"

#define ONDIVO_TF_ENGINE_VERSION 1

struct TfEngineApi
{
    int version; // ONDIVO_TF_ENGINE_VERSION
    TF_Session* (*load)(const TF_SessionOptions* session_options, const char* export_dir, const char* const* tags,
                        int tags_len, TF_Graph* graph, TF_Status* status);
    void (*run)(TF_Session* session, const TF_Output* inputs, TF_Tensor* const* input_values, int ninputs,
                const TF_Output* outputs, TF_Tensor** output_values, int noutputs, TF_Status* status);
    void (*close)(TF_Session* session, TF_Status* status);
    void (*destroy)(TF_Session* session, TF_Status* status);
    void (*setRunThreads)(TF_Session* session, int threads);
    void (*setSliceHook)(TF_Session* session, TFA_SliceHook hook, void* context);
};

// The file name of the engine module, searched beside the program first.
#define ONDIVO_TF_ENGINE_FILE "libondivo_tfengine.so"
// The one symbol the engine module exports.
#define ONDIVO_TF_ENGINE_SYMBOL "ondivoTfEngineApi"

extern "C" typedef const TfEngineApi* (*TfEngineApiFunction)(void);
