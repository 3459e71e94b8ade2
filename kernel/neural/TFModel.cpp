/*
 * Loads a TensorFlow SavedModel through the C API and runs it on named inputs and outputs.
 * TFTensor shares ownership of an engine handle and, once needed, of the tensor behind it.
 * TFModel::run resolves the names, starts the session on a pool thread and meanwhile reports
 * progress from the calling thread. Engine calls leave their outcome in a status object per
 * thread, which tfModel_check turns into an exception.
 */
#include "neural/TFModel.h"

#include "backgrwork/CBackgrWorkProt.h"
#include "tools/Tools.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <stdexcept>

namespace {

// The calling thread's status object of the engine, deleted when the thread ends.
class TFModelThreadStatus
{
public:
    TFModelThreadStatus() : m_status(TF_NewStatus()) {}
    ~TFModelThreadStatus() { TF_DeleteStatus(m_status); }
    TFModelThreadStatus(const TFModelThreadStatus&) = delete;
    TFModelThreadStatus& operator=(const TFModelThreadStatus&) = delete;
    TF_Status* get() const { return m_status; }

private:
    TF_Status* m_status;
};

TF_Status* tfModel_status()
{
    // Each thread reuses one status object, so the next engine call on the thread overwrites the
    // outcome. Check or copy it before making another call.
    thread_local TFModelThreadStatus status;
    if (!status.get())
        throw std::runtime_error("Out of memory for the engine's status object");
    return status.get();
}

void tfModel_check(TF_Status* status)
{
    if (TF_GetCode(status) != TF_OK)
        throw std::runtime_error(TF_Message(status));
}

// Name and output index of "name" or "name:index".
std::pair<std::string, int> tfModel_parseName(const std::string& name)
{
    // "dense:1" gives {"dense", 1} and "dense" gives {"dense", 0}.
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return {name, 0};
    try {
        return {name.substr(0, colon), std::stoi(name.substr(colon + 1))};
    } catch (const std::invalid_argument&) {
        // Thrown again with a fixed text, because the text of stoi's own exceptions differs
        // between standard libraries.
        throw std::invalid_argument("invalid stoi argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    }
}

} // namespace

// --- TFTensor ----------------------------------------------------------------

TFTensor::TFTensor(TF_DataType type, const void* data, size_t bytes, const std::vector<int64_t>& dims)
{
    // The byte count must fit the type and shape: floats with dims {2, 3} need 24 bytes.
    TF_Tensor* raw = TF_AllocateTensor(type, dims.data(), int(dims.size()), bytes);
    if (!raw)
        throw std::runtime_error("Could not allocate a tensor of type " + dataTypeName(type) + " and "
                                 + std::to_string(bytes) + " bytes");
    // The handle shares the tensor's buffer: the allocated tensor goes as
    // soon as the handle exists.
    std::unique_ptr<TF_Tensor, void (*)(TF_Tensor*)> allocated(raw, TF_DeleteTensor);
    if (bytes)
        std::memcpy(TF_TensorData(raw), data, TF_TensorByteSize(raw));
    TF_Status* status = tfModel_status();
    TFE_TensorHandle* h = TFE_NewTensorHandle(raw, status);
    // Stored before the status check, so that the handle is released if the check throws.
    if (h)
        m_handle.reset(h, TFE_DeleteTensorHandle);
    tfModel_check(status);
}

TFTensor TFTensor::fromOwnedTensor(TF_Tensor* tensor)
{
    TFTensor t;
    // Takes ownership before anything can fail, so the tensor is freed even when no handle can be
    // made. It also fills the cache that getTensor looks at first.
    t.m_tensor.reset(tensor, TF_DeleteTensor);
    TF_Status* status = tfModel_status();
    TFE_TensorHandle* h = TFE_NewTensorHandle(tensor, status);
    if (h)
        t.m_handle.reset(h, TFE_DeleteTensorHandle);
    tfModel_check(status);
    return t;
}

TF_DataType TFTensor::dtype() const
{
    return TFE_TensorHandleDataType(m_handle.get());
}

std::shared_ptr<TF_Tensor> TFTensor::getTensor() const
{
    // Resolves the handle on the first call only and keeps the tensor for later ones, so this
    // const method changes m_tensor.
    if (!m_tensor) {
        TF_Status* status = tfModel_status();
        TF_Tensor* t = TFE_TensorHandleResolve(m_handle.get(), status);
        if (t)
            m_tensor.reset(t, TF_DeleteTensor);
        tfModel_check(status);
    }
    return m_tensor;
}

std::vector<float> TFTensor::get_data() const
{
    if (dtype() != TF_FLOAT)
        throw std::runtime_error("Datatype in function get_data (" + dataTypeName(TF_FLOAT)
                                 + ") does not match tensor datatype (" + dataTypeName(dtype()) + ")");
    const std::shared_ptr<TF_Tensor> t = getTensor();
    // Counts elements over all dimensions, so 24 bytes of floats give 6 values; the shape is not
    // part of the result.
    const size_t count = TF_TensorByteSize(t.get()) / TF_DataTypeSize(TF_TensorType(t.get()));
    const float* p = static_cast<const float*>(TF_TensorData(t.get()));
    return std::vector<float>(p, p + count);
}

// --- TFModel -----------------------------------------------------------------

TFModel::TFModel(const std::string& exportDir)
{
    TF_Graph* g = TF_NewGraph();
    if (!g)
        throw std::runtime_error("Out of memory for the engine's graph");
    m_graph.reset(g, TF_DeleteGraph);

    std::unique_ptr<TF_SessionOptions, void (*)(TF_SessionOptions*)> options(TF_NewSessionOptions(),
                                                                              TF_DeleteSessionOptions);
    std::unique_ptr<TF_Buffer, void (*)(TF_Buffer*)> runOptions(TF_NewBufferFromString("", 0), TF_DeleteBuffer);
    std::unique_ptr<TF_Buffer, void (*)(TF_Buffer*)> metaGraph(TF_NewBuffer(), TF_DeleteBuffer);
    // The tag has to match the one under which the model was saved.
    const char* tags[] = {"serve"};
    TF_Status* status = tfModel_status();
    TF_Session* s = TF_LoadSessionFromSavedModel(options.get(), runOptions.get(), exportDir.c_str(), tags, 1,
                                                 m_graph.get(), metaGraph.get(), status);
    if (s) {
        // The deleter fetches the status of whichever thread drops the last reference, which need
        // not be the loading thread.
        m_session.reset(s, [](TF_Session* session) { TF_DeleteSession(session, tfModel_status()); });
    }
    tfModel_check(status);
}

TFModel::~TFModel()
{
    // The session goes before the graph it was loaded into, whatever the order of the members.
    m_session.reset();
    m_graph.reset();
}

TF_Output TFModel::output(const std::string& name) const
{
    const std::pair<std::string, int> parsed = tfModel_parseName(name);
    TF_Operation* op = TF_GraphOperationByName(m_graph.get(), parsed.first.c_str());
    if (!op)
        throw std::runtime_error("No operation named \"" + parsed.first + "\" exists");
    return TF_Output{op, parsed.second};
}

std::vector<TFTensor> TFModel::run(const std::vector<std::pair<std::string, TFTensor>>& inputs,
                                   const std::vector<std::string>& outputNames, double T, CBackgrWorkProt* prot)
{
    std::vector<TF_Output> inRefs;
    std::vector<TF_Tensor*> inValues;
    // inValues holds bare pointers; inKeep owns the tensors behind them until the task is over.
    std::vector<std::shared_ptr<TF_Tensor>> inKeep;
    for (const auto& in : inputs) {
        inRefs.push_back(output(in.first));
        inKeep.push_back(in.second.getTensor());
        inValues.push_back(inKeep.back().get());
    }
    std::vector<TF_Output> outRefs;
    for (const std::string& name : outputNames)
        outRefs.push_back(output(name));
    std::vector<TF_Tensor*> outValues(outRefs.size(), nullptr);

    // The worker's status code and message are copied out inside the task:
    // the pool thread's status object may serve another task afterwards.
    TF_Session* session = m_session.get();
    TF_Code code = TF_OK;
    std::string message;
    // The task works on this function's locals by reference, so they must outlive it. Nothing it
    // writes is read before waitForFinished has returned.
    QFuture<void> task = QtConcurrent::run(QThreadPool::globalInstance(), [&]() {
        TF_Status* status = nullptr;
        try {
            status = tfModel_status();
        } catch (const std::exception& e) {
            // A failure here is passed on as code and message, and the calling thread throws it.
            code = TF_RESOURCE_EXHAUSTED;
            message = e.what();
            return;
        }
        TF_SessionRun(session, nullptr, inRefs.data(), inValues.data(), int(inRefs.size()), outRefs.data(),
                      outValues.data(), int(outRefs.size()), nullptr, 0, nullptr, status);
        code = TF_GetCode(status);
        message = TF_Message(status);
    });

    bool cancelled = false;
    if (prot) {
        const double start = getTime();
        while (!task.isFinished()) {
            // The run gives no progress of its own, so it is estimated from the elapsed time and
            // T. Once cancelled, prot is not asked again and the session is closed only once.
            if (!cancelled && !prot->setProgress(saturate(getTime() - start, T))) {
                // Closing makes the engine abandon the run. A closed session accepts no further
                // runs, so a new TFModel is needed after a cancellation.
                TF_CloseSession(session, tfModel_status());
                cancelled = true;
            }
            QThread::msleep(20);
        }
        prot->setProgress(1.0);
    }
    task.waitForFinished();

    std::vector<TFTensor> result;
    if (cancelled || code != TF_OK) {
        for (TF_Tensor* t : outValues)
            TF_DeleteTensor(t);
        // Cancellation takes precedence over an error and gives an empty list instead of an
        // exception.
        if (cancelled)
            return result;
        throw std::runtime_error(message);
    }
    for (size_t i = 0; i < outValues.size(); ++i) {
        TF_Tensor* t = outValues[i];
        // The slot is emptied first because fromOwnedTensor owns t even when it throws. If output
        // 1 of 3 fails, the cleanup below finds only tensor 2, and nothing is freed twice.
        outValues[i] = nullptr;
        try {
            result.push_back(TFTensor::fromOwnedTensor(t));
        } catch (...) {
            for (TF_Tensor* rest : outValues)
                TF_DeleteTensor(rest);
            throw;
        }
    }
    return result;
}

TFTensor TFModel::runDefault(const TFTensor& input, double T, CBackgrWorkProt* prot)
{
    // These are the names that a Keras export usually gives to its first input and its output.
    // After a cancellation the returned tensor has no handle, so callers must check for that
    // before reading it.
    const std::vector<TFTensor> out =
        run({{"serving_default_input_1", input}}, {"StatefulPartitionedCall"}, T, prot);
    return out.empty() ? TFTensor() : out.front();
}

std::string dataTypeName(int type)
{
    static const char* const names[] = {
        "TF_FLOAT", "TF_DOUBLE", "TF_INT32", "TF_UINT8", "TF_INT16", "TF_INT8", "TF_STRING", "TF_COMPLEX64",
        "TF_INT64", "TF_BOOL", "TF_QINT8", "TF_QUINT8", "TF_QINT32", "TF_BFLOAT16", "TF_QINT16", "TF_QUINT16",
        "TF_UINT16", "TF_COMPLEX128", "TF_HALF", "TF_RESOURCE", "TF_VARIANT", "TF_UINT32", "TF_UINT64"};
    // The engine's type numbers start at 1, so 3 is looked up at index 2 and gives TF_INT32. The
    // bound 23 is the length of the table and must grow with it.
    if (type < 1 || type > 23)
        return "DATATYPE_NOT_KNOWN";
    return names[type - 1];
}
