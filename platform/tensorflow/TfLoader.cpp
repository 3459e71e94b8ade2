// The session functions of the adapter's light part: each loads the engine
// module (TfEngine.h) on first use and forwards to it. The module stays
// loaded for the life of the process (tensors and graphs it made refer to
// its code).

#include "TfEngine.h"
#include "TfInternal.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace {

// One process-wide record of the load attempt. After the attempt, either api is set or error says
// why it is not; both are written only inside the call_once in tfLoader_engine and read after it,
// so they need no lock of their own.
struct TfLoaderState
{
    std::once_flag once;
    const TfEngineApi* api = nullptr;
    std::string error;
};

// A function-local static is built on first use, so a session function called during another
// file's static initialization still finds a constructed state.
TfLoaderState& tfLoader_state()
{
    static TfLoaderState state;
    return state;
}

// The folder of the running program, with a trailing slash; empty if unknown.
std::string tfLoader_programDir()
{
    char path[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    // A path longer than the buffer would come back cut off.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    // Keeps the slash, so the file name can simply be appended: "/opt/app/bin/tool" gives
    // "/opt/app/bin/".
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// Tries the program's folder first, then the system's library search, and sets api only once the
// module's table has passed the version check.
void tfLoader_load(TfLoaderState& state)
{
    void* module = nullptr;
    // With an unknown program folder this is the bare file name, and the first dlopen already uses
    // the system search.
    const std::string besideProgram = tfLoader_programDir() + ONDIVO_TF_ENGINE_FILE;
    // RTLD_NOW resolves undefined functions here, so a missing dependency shows up as a load error
    // and not in the middle of a later call. RTLD_LOCAL keeps the module's symbols, libtorch's
    // included, from resolving those of libraries loaded later.
    module = dlopen(besideProgram.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // The message of this first attempt is the one reported if the second fails as well. It
        // must be fetched before the next dlopen, which replaces it.
        state.error = dlerror();
        module = dlopen(ONDIVO_TF_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
    }
    if (!module) {
        state.error = "The network engine " ONDIVO_TF_ENGINE_FILE " cannot be loaded: " + state.error;
        return;
    }
    auto entry = reinterpret_cast<TfEngineApiFunction>(dlsym(module, ONDIVO_TF_ENGINE_SYMBOL));
    const TfEngineApi* api = entry ? entry() : nullptr;
    // The version is compared before any function pointer of the table is used, since another
    // version may lay the table out differently.
    if (!api || api->version != ONDIVO_TF_ENGINE_VERSION) {
        state.error = "The network engine " ONDIVO_TF_ENGINE_FILE " does not fit this program";
        return;
    }
    state.api = api;
}

// The engine, or null with the status set to TF_UNAVAILABLE.
const TfEngineApi* tfLoader_engine(TF_Status* status)
{
    TfLoaderState& state = tfLoader_state();
    // Threads that arrive during the first load wait here until it ends. A failed attempt counts
    // as done: later calls report the stored error and do not try again.
    std::call_once(state.once, [&state] { tfLoader_load(state); });
    if (!state.api)
        tfAdapter::fail(status, TF_UNAVAILABLE, state.error);
    return state.api;
}

} // namespace

extern "C" {

TF_Session* TF_LoadSessionFromSavedModel(const TF_SessionOptions* session_options, const TF_Buffer* run_options,
                                         const char* export_dir, const char* const* tags, int tags_len,
                                         TF_Graph* graph, TF_Buffer* meta_graph_def, TF_Status* status)
{
    (void)run_options;
    (void)meta_graph_def;
    // The run options are ignored and meta_graph_def is left unfilled.
    const TfEngineApi* engine = tfLoader_engine(status);
    return engine ? engine->load(session_options, export_dir, tags, tags_len, graph, status) : nullptr;
}

void TF_SessionRun(TF_Session* session, const TF_Buffer* run_options, const TF_Output* inputs,
                   TF_Tensor* const* input_values, int ninputs, const TF_Output* outputs,
                   TF_Tensor** output_values, int noutputs, const TF_Operation* const* target_opers,
                   int ntargets, TF_Buffer* run_metadata, TF_Status* status)
{
    (void)run_options;
    (void)target_opers;
    (void)run_metadata;
    // Cleared before any check, so the caller finds null outputs, not stale pointers, on the error
    // returns below.
    if (output_values)
        for (int i = 0; i < noutputs; ++i)
            output_values[i] = nullptr;
    // Refused and not ignored, because a caller naming targets expects them to be run.
    if (ntargets != 0) {
        tfAdapter::fail(status, TF_UNIMPLEMENTED, "TF_SessionRun: target operations are not supported");
        return;
    }
    // A session exists only when the engine was loaded.
    const TfEngineApi* engine = session ? tfLoader_engine(status) : nullptr;
    if (!engine) {
        tfAdapter::fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: no session");
        return;
    }
    engine->run(session, inputs, input_values, ninputs, outputs, output_values, noutputs, status);
}

void TF_CloseSession(TF_Session* session, TF_Status* status)
{
    const TfEngineApi* engine = session ? tfLoader_engine(status) : nullptr;
    if (!engine) {
        tfAdapter::fail(status, TF_INVALID_ARGUMENT, "TF_CloseSession: no session");
        return;
    }
    engine->close(session, status);
}

void TF_DeleteSession(TF_Session* session, TF_Status* status)
{
    // Deleting no session succeeds without loading the engine, unlike TF_CloseSession, which
    // reports a null session as an error.
    if (!session) {
        tfAdapter::ok(status);
        return;
    }
    if (const TfEngineApi* engine = tfLoader_engine(status))
        engine->destroy(session, status);
}

void TFA_SetRunThreads(TF_Session* session, int threads)
{
    // There is no status parameter to report through, so a null session or an unavailable engine
    // makes this call do nothing.
    if (session)
        if (const TfEngineApi* engine = tfLoader_engine(nullptr))
            engine->setRunThreads(session, threads);
}

void TFA_SetSliceHook(TF_Session* session, TFA_SliceHook hook, void* context)
{
    if (session)
        if (const TfEngineApi* engine = tfLoader_engine(nullptr))
            engine->setSliceHook(session, hook, context);
}

} // extern "C"
