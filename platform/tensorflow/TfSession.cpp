// The engine module of the adapter: loading and running model folders over
// libtorch. The only source of the adapter that includes torch headers; it
// exports one function, the table of its entry points (TfEngine.h).

#include "TfEngine.h"
#include "TfInternal.h"

#include <torch/script.h>

#include <ATen/Parallel.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

// What a session handle points to. The atomic members can be changed by another thread while a run
// is in progress; ops and module are set during loading and not reassigned afterwards.
struct TF_Session
{
    // Shared with the graph, so the TF_Operation pointers callers got from the graph are the same
    // objects a run compares against.
    std::shared_ptr<tfAdapter::GraphOps> ops;
    torch::jit::Module module;
    // Set once by close and never cleared; a closed session can only be deleted.
    std::atomic<bool> closed{false};
    // Zero or less means one thread per hardware thread, decided at each run.
    std::atomic<int> threads{0};
    std::atomic<TFA_SliceHook> hook{nullptr};
    std::atomic<void*> hookContext{nullptr};
};

namespace {

using namespace tfAdapter;

// An empty file reads successfully as empty text; Manifest::parse then refuses it for having no
// header.
bool tfSession_readText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

bool tfSession_isFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bool(in);
}

// The default branch stands for float. Run inputs get here only after matching a manifest spec,
// whose type is one of the four supported.
c10::ScalarType tfSession_scalarType(TF_DataType t)
{
    switch (t) {
    case TF_DOUBLE: return torch::kFloat64;
    case TF_INT32: return torch::kInt32;
    case TF_INT64: return torch::kInt64;
    default: return torch::kFloat32;
    }
}

// The reverse mapping, but without a fallback: a result of another type, such as half or bool,
// must be refused because its bytes could not be described to the caller.
bool tfSession_dataType(c10::ScalarType s, TF_DataType& out)
{
    switch (s) {
    case torch::kFloat32: out = TF_FLOAT; return true;
    case torch::kFloat64: out = TF_DOUBLE; return true;
    case torch::kInt32: out = TF_INT32; return true;
    case torch::kInt64: out = TF_INT64; return true;
    default: return false;
    }
}

// The operations of the manifest: one per input, one per output operation.
std::shared_ptr<GraphOps> tfSession_makeOps(const Manifest& m)
{
    auto ops = std::make_shared<GraphOps>();
    ops->manifest = m;
    for (size_t i = 0; i < m.inputs.size(); ++i) {
        auto op = std::make_unique<TF_Operation>();
        op->name = m.inputs[i].operation;
        op->input = int(i);
        ops->operations.push_back(std::move(op));
    }
    for (size_t k = 0; k < m.outputs.size(); ++k) {
        const TensorSpec& s = m.outputs[k];
        TF_Operation* op = nullptr;
        // Finds the operation made for an earlier output of the same name, so outputs "net" 0 and
        // "net" 1 share one TF_Operation.
        for (auto& o : ops->operations)
            if (o->name == s.operation)
                op = o.get();
        if (!op) {
            ops->operations.push_back(std::make_unique<TF_Operation>());
            op = ops->operations.back().get();
            op->name = s.operation;
        }
        // Indices may come in any order and with gaps. If only index 2 is listed, outputs becomes
        // -1, -1, k, and the -1 entries are refused when a run asks for them.
        if (int(op->outputs.size()) <= s.index)
            op->outputs.resize(size_t(s.index) + 1, -1);
        op->outputs[size_t(s.index)] = int(k);
    }
    return ops;
}

// The results of forward as a list of tensors; false with a message when the
// result is neither a tensor nor a tuple or list of tensors of the manifest's
// number.
bool tfSession_results(const c10::IValue& v, size_t count, std::vector<at::Tensor>& out, std::string& message)
{
    out.clear();
    if (v.isTensor()) {
        out.push_back(v.toTensor());
    } else if (v.isTuple()) {
        for (const c10::IValue& e : v.toTupleRef().elements()) {
            // Stops collecting at the first element that is not a tensor; the count check below
            // then sees just the ones before it.
            if (!e.isTensor())
                break;
            out.push_back(e.toTensor());
        }
    } else if (v.isTensorList()) {
        for (const at::Tensor& t : v.toTensorVector())
            out.push_back(t);
    }
    // A result that is no tensor, tuple or tensor list leaves out empty and fails here too, as a
    // manifest has at least one output.
    if (out.size() != count) {
        message = "mismatched archive: forward gives " + std::to_string(out.size()) + " tensors, the manifest names "
                  + std::to_string(count);
        return false;
    }
    return true;
}

// Runs the module over the items [first, first + count) of the inputs and
// writes the results into the outputs (allocated on the first slice).
bool tfSession_runSlice(TF_Session* s, const std::vector<const TF_Tensor*>& in, int64_t first, int64_t count,
                        int64_t items, bool sliced, std::vector<TF_Tensor*>& outByResult, TF_Status* status)
{
    // On failure some entries of outByResult may already be allocated. They belong to the caller,
    // which has to release them.
    const Manifest& m = s->ops->manifest;
    std::vector<c10::IValue> args;
    args.reserve(in.size());
    for (const TF_Tensor* t : in) {
        std::vector<int64_t> dims = t->dims;
        size_t offset = 0;
        if (sliced) {
            // Items lie one after another along the first dimension, so an item's bytes are the
            // total divided by the item count. For 10 items of 28 floats that is 1120 / 10 = 112
            // bytes, and a slice starting at item 4 begins at byte 448.
            offset = size_t(first) * (t->bytes->size() / size_t(items));
            dims[0] = count;
        }
        char* base = static_cast<char*>(t->bytes->data()) + offset;
        // from_blob wraps the memory without copying or owning it, so the input tensors must stay
        // alive until forward and the use of its results are over.
        args.emplace_back(torch::from_blob(base, dims, torch::TensorOptions().dtype(tfSession_scalarType(t->type))));
    }
    std::vector<at::Tensor> results;
    std::string message;
    if (!tfSession_results(s->module.forward(args), m.outputs.size(), results, message))
        return fail(status, TF_INVALID_ARGUMENT, message);
    for (size_t k = 0; k < results.size(); ++k) {
        // A result may be a view with strides, such as a transpose. contiguous gives dense
        // row-major memory, which the single memcpy below needs.
        at::Tensor r = results[k].contiguous();
        TF_DataType type = TF_FLOAT;
        std::vector<int64_t> sizes(r.sizes().begin(), r.sizes().end());
        if (!tfSession_dataType(r.scalar_type(), type)) {
            return fail(status, TF_INVALID_ARGUMENT,
                        "mismatched archive: result " + std::to_string(k) + " has an unsupported type");
        }
        // The order matters: accepts has confirmed the rank, and sliced implies two or more
        // dimensions, before sizes[0] is read. The extra test is needed because the manifest
        // leaves the first dimension open.
        if (!m.outputs[k].accepts(type, sizes, message) || (sliced && sizes[0] != count))
            return fail(status, TF_INVALID_ARGUMENT, "mismatched archive: " + message);
        // The first slice fixes the size of the whole result. With 10 items and slices of 4, a
        // first result of 4 x 5 allocates 10 x 5, and later slices fill in the remaining rows.
        if (!outByResult[k]) {
            std::vector<int64_t> full = sizes;
            if (sliced)
                full[0] = items;
            // Starts from the size of one element, so a scalar, which has no dimensions, gets
            // exactly one element's bytes.
            size_t bytes = TF_DataTypeSize(type);
            for (int64_t d : full)
                bytes *= size_t(d);
            outByResult[k] = TF_AllocateTensor(type, full.data(), int(full.size()), bytes);
            if (!outByResult[k])
                return fail(status, TF_RESOURCE_EXHAUSTED, "out of memory for the result tensors");
        }
        TF_Tensor* o = outByResult[k];
        const size_t sliceBytes = size_t(r.numel()) * TF_DataTypeSize(type);
        const size_t offset = sliced ? size_t(first) * (o->bytes->size() / size_t(items)) : 0;
        // Dimensions the manifest leaves open may differ from slice to slice. This keeps a larger
        // later result from being written past the end of the buffer allocated for the first.
        if (offset + sliceBytes > o->bytes->size())
            return fail(status, TF_INVALID_ARGUMENT, "mismatched archive: result sizes change between slices");
        // An empty tensor may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (sliceBytes)
            std::memcpy(static_cast<char*>(o->bytes->data()) + offset, r.data_ptr(), sliceBytes);
    }
    return true;
}

// Checks the arguments, files, manifest and tags before the costly load of the archive. The graph
// is filled only at the end, so a load refused on the way leaves it empty and usable for another
// attempt.
TF_Session* tfSession_load(const TF_SessionOptions* session_options, const char* export_dir, const char* const* tags,
                           int tags_len, TF_Graph* graph, TF_Status* status)
{
    // The callers use a C interface, so exceptions are turned into status codes here.
    try {
        if (!export_dir || !graph || (tags_len > 0 && !tags)) {
            fail(status, TF_INVALID_ARGUMENT, "TF_LoadSessionFromSavedModel: missing argument");
            return nullptr;
        }
        // A graph takes one model only; replacing ops would invalidate operation pointers already
        // handed out from it.
        if (graph->ops) {
            fail(status, TF_INVALID_ARGUMENT, "TF_LoadSessionFromSavedModel: the graph already holds a model");
            return nullptr;
        }
        const std::string dir = export_dir;
        // The folder follows TensorFlow's SavedModel layout, but this file is read as a
        // TorchScript archive and the index file as the text manifest.
        const std::string archivePath = dir + "/saved_model.pb";
        const std::string manifestPath = dir + "/variables/variables.index";
        if (!tfSession_isFile(archivePath)) {
            fail(status, TF_NOT_FOUND, "Could not find a model archive in " + dir);
            return nullptr;
        }
        std::string text;
        if (!tfSession_readText(manifestPath, text)) {
            fail(status, TF_NOT_FOUND, "Could not read the model manifest " + manifestPath);
            return nullptr;
        }
        Manifest manifest;
        std::string message;
        if (!manifest.parse(text, message)) {
            fail(status, TF_INVALID_ARGUMENT, manifestPath + ": " + message);
            return nullptr;
        }
        // Without requested tags any model is accepted; otherwise one matching tag is enough, and
        // null entries are skipped.
        bool tagFound = tags_len == 0;
        for (int i = 0; i < tags_len; ++i)
            tagFound = tagFound || (tags[i] && manifest.hasTag(tags[i]));
        if (!tagFound) {
            fail(status, TF_NOT_FOUND, "The model in " + dir + " carries none of the requested tags");
            return nullptr;
        }
        auto session = std::make_unique<TF_Session>();
        // The inner try reports an unreadable archive as TF_DATA_LOSS; without it the outer
        // handler would report TF_INTERNAL.
        try {
            session->module = torch::jit::load(archivePath, torch::kCPU);
        } catch (const c10::Error& e) {
            fail(status, TF_DATA_LOSS, "Could not read the model archive " + archivePath + ": "
                                           + e.what_without_backtrace());
            return nullptr;
        }
        // Switches layers such as dropout and batch normalization to inference behaviour.
        session->module.eval();
        session->ops = tfSession_makeOps(manifest);
        session->threads = session_options ? session_options->threads : 0;
        graph->ops = session->ops;
        ok(status);
        // From here the caller owns the session and gives it back through tfSession_destroy.
        return session.release();
    } catch (const std::bad_alloc&) {
        fail(status, TF_RESOURCE_EXHAUSTED, "TF_LoadSessionFromSavedModel: out of memory");
    } catch (const std::exception& e) {
        fail(status, TF_INTERNAL, std::string("TF_LoadSessionFromSavedModel: ") + e.what());
    }
    return nullptr;
}

// Checks all inputs and outputs first, then runs the module slice by slice into full-size results,
// and finally hands out the requested ones. Outputs are filled only after every slice has
// succeeded, so a cancelled or failed run leaves them null.
void tfSession_run(TF_Session* session, const TF_Output* inputs, TF_Tensor* const* input_values, int ninputs,
                   const TF_Output* outputs, TF_Tensor** output_values, int noutputs, TF_Status* status)
{
    if (output_values)
        for (int i = 0; i < noutputs; ++i)
            output_values[i] = nullptr;
    if (!session || !session->ops || ninputs < 0 || noutputs < 0 || (ninputs && (!inputs || !input_values))
        || (noutputs && (!outputs || !output_values))) {
        fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: missing argument");
        return;
    }
    if (session->closed) {
        fail(status, TF_CANCELLED, "Session has been closed");
        return;
    }
    const Manifest& m = session->ops->manifest;
    const auto& ops = session->ops->operations;
    // Compares addresses without reading through op, so an operation of another graph is refused
    // before its fields are used.
    auto ownOp = [&](const TF_Operation* op) {
        for (const auto& o : ops)
            if (o.get() == op)
                return true;
        return false;
    };

    // Inputs: every argument of forward fed exactly once, of the right type and sizes.
    std::vector<const TF_Tensor*> in(m.inputs.size(), nullptr);
    // Stays -1 until an input with two or more dimensions sets it; scalars and one-dimensional
    // inputs have no say in the item count.
    int64_t items = -1;
    for (int i = 0; i < ninputs; ++i) {
        const TF_Operation* op = inputs[i].oper;
        if (!op || !ownOp(op) || op->input < 0 || inputs[i].index != 0) {
            fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: input " + std::to_string(i) + " is not an input of the model");
            return;
        }
        const TF_Tensor* t = input_values[i];
        std::string message;
        if (!t || !t->bytes) {
            fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: no tensor for input " + op->name);
            return;
        }
        if (!m.inputs[size_t(op->input)].accepts(t->type, t->dims, message)) {
            fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: " + message);
            return;
        }
        // The slot is still null unless an earlier input named the same operation. Together with
        // the check for empty slots after the loop, this gives one tensor per argument.
        if (in[size_t(op->input)]) {
            fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: input " + op->name + " fed twice");
            return;
        }
        in[size_t(op->input)] = t;
        if (t->dims.size() >= 2) {
            // Slicing cuts all inputs at the same item positions, so inputs of 10 and 8 items
            // cannot run together.
            if (items >= 0 && items != t->dims[0]) {
                fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: the inputs differ in their number of items");
                return;
            }
            items = t->dims[0];
        }
    }
    for (size_t k = 0; k < in.size(); ++k) {
        if (!in[k]) {
            fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: input " + m.inputs[k].operation + " is not fed");
            return;
        }
    }
    // Outputs: which result of forward each requested output is.
    std::vector<int> resultOf(size_t(noutputs), -1);
    for (int i = 0; i < noutputs; ++i) {
        const TF_Operation* op = outputs[i].oper;
        const int idx = outputs[i].index;
        // The conditions are ordered so that op is known to be valid before outputs is read and
        // idx is in range before it is used. A negative entry is a gap in the manifest's indices.
        if (!op || !ownOp(op) || idx < 0 || idx >= int(op->outputs.size()) || op->outputs[size_t(idx)] < 0) {
            fail(status, TF_INVALID_ARGUMENT, "TF_SessionRun: output " + std::to_string(i) + " ("
                                                  + (op && ownOp(op) ? op->name : std::string("?")) + ":"
                                                  + std::to_string(idx) + ") is not an output of the model");
            return;
        }
        resultOf[size_t(i)] = op->outputs[size_t(idx)];
    }

    // One slot per result of forward, requested or not, since the module computes them all. These
    // tensors belong to the run until dropResults releases them.
    std::vector<TF_Tensor*> results(m.outputs.size(), nullptr);
    auto dropResults = [&]() {
        for (TF_Tensor*& t : results) {
            TF_DeleteTensor(t);
            t = nullptr;
        }
    };
    try {
        // libtorch's thread settings belong to the calling thread. Setting
        // them also empties libtorch's cache of compiled kernels, so only a
        // change is set.
        const int threads = session->threads > 0 ? session->threads.load()
                                                 : int(std::max(1u, std::thread::hardware_concurrency()));
        if (at::get_num_threads() != threads)
            at::set_num_threads(threads);
        // Turns off gradient tracking on this thread until the try block is left.
        c10::InferenceMode inference;
        const bool sliced = m.sliceable() && items > 0;
        // Ten items with sliceItems 4 run as first = 0, 4, 8 with counts 4, 4, 2. Without slicing,
        // step and total are equal, so the module runs once over the whole input, also when there
        // are zero items.
        const int64_t step = sliced ? m.sliceItems : std::max<int64_t>(items, 1);
        const int64_t total = sliced ? items : step;
        int slice = 0;
        for (int64_t first = 0; first < total || (first == 0 && total == 0); first += step, ++slice) {
            // A running forward is not interrupted; closing takes effect at the next slice.
            if (session->closed) {
                dropResults();
                fail(status, TF_CANCELLED, "Session has been closed");
                return;
            }
            // Called on the running thread before each slice with its number from 0, also for the
            // single pass of an unsliced run. A slow hook delays the run.
            if (TFA_SliceHook hook = session->hook.load())
                hook(session->hookContext.load(), slice);
            const int64_t count = std::min(step, total - first);
            if (!tfSession_runSlice(session, in, first, count, items, sliced, results, status)) {
                dropResults();
                return;
            }
            if (total == 0)
                break;
        }
        // Covers a close during the last slice: the results are complete but are dropped, so the
        // caller sees the cancellation.
        if (session->closed) {
            dropResults();
            fail(status, TF_CANCELLED, "Session has been closed");
            return;
        }
    } catch (const std::bad_alloc&) {
        // This handler and the next come before std::exception because both types derive from it
        // and would otherwise lose their own status codes.
        dropResults();
        fail(status, TF_RESOURCE_EXHAUSTED, "TF_SessionRun: out of memory");
        return;
    } catch (const c10::Error& e) {
        dropResults();
        fail(status, TF_INVALID_ARGUMENT, std::string("TF_SessionRun: ") + e.what_without_backtrace());
        return;
    } catch (const std::exception& e) {
        dropResults();
        fail(status, TF_INTERNAL, std::string("TF_SessionRun: ") + e.what());
        return;
    }
    // Hand out the requested results; a result asked for twice is shared.
    for (int i = 0; i < noutputs; ++i) {
        const TF_Tensor* r = results[size_t(resultOf[size_t(i)])];
        // This is outside the try block, so the nothrow form is used and null is checked.
        auto* t = new (std::nothrow) TF_Tensor();
        if (!t) {
            // Takes back the outputs already handed out, so the caller gets either all of them or
            // none.
            for (int j = 0; j < i; ++j) {
                TF_DeleteTensor(output_values[j]);
                output_values[j] = nullptr;
            }
            dropResults();
            fail(status, TF_RESOURCE_EXHAUSTED, "TF_SessionRun: out of memory");
            return;
        }
        *t = *r;
        // The copy shares the bytes with the result through the shared pointer, so no tensor data
        // is copied. Each output is still its own TF_Tensor to delete.
        output_values[i] = t;
    }
    // Gives up the run's own references. Requested bytes live on in the outputs; results nobody
    // asked for are freed here.
    dropResults();
    ok(status);
}

void tfSession_close(TF_Session* session, TF_Status* status)
{
    if (!session) {
        fail(status, TF_INVALID_ARGUMENT, "TF_CloseSession: no session");
        return;
    }
    // Only sets the flag and does not wait for a run in progress, which notices it at its next
    // check. Closing twice is harmless.
    session->closed = true;
    ok(status);
}

// The graph keeps its own share of the operations, so it may outlive the session. No run may still
// be using the session, since a run reads its members to the end.
void tfSession_destroy(TF_Session* session, TF_Status* status)
{
    try {
        delete session;
        ok(status);
    } catch (const std::exception& e) {
        fail(status, TF_INTERNAL, std::string("TF_DeleteSession: ") + e.what());
    }
}

void tfSession_setRunThreads(TF_Session* session, int threads)
{
    // Negative numbers become 0, the mark for the hardware's thread count.
    if (session)
        session->threads = std::max(0, threads);
}

void tfSession_setSliceHook(TF_Session* session, TFA_SliceHook hook, void* context)
{
    if (session) {
        // The context is stored before the hook, while a run loads the hook first. A run that sees
        // the new hook therefore does not pair it with the older context.
        session->hookContext = context;
        session->hook = hook;
    }
}

} // namespace

// Marked visible explicitly so that dlsym finds it even when the module is built with hidden
// symbols; extern "C" keeps the name unmangled.
extern "C" __attribute__((visibility("default"))) const TfEngineApi* ondivoTfEngineApi(void)
{
    // The entries are matched by position, so their order must follow TfEngineApi. The table is
    // static because the light part keeps the pointer for the life of the process.
    static const TfEngineApi api = {ONDIVO_TF_ENGINE_VERSION, tfSession_load,          tfSession_run,
                                    tfSession_close,          tfSession_destroy,       tfSession_setRunThreads,
                                    tfSession_setSliceHook};
    return &api;
}
