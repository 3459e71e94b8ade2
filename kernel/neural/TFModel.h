#pragma once

#include "TfCApi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBackgrWorkProt;

// One tensor value of the network engine: an eager tensor handle and, once
// resolved, the tensor behind it. A TFTensor without a handle stands for no
// result (a cancelled run gives one). Copies share the handle and tensor.
class TFTensor
{
public:
    TFTensor() = default;
    // A tensor of the type and dimensions holding a copy of bytes bytes of
    // data; throws std::runtime_error when the engine refuses it.
    TFTensor(TF_DataType type, const void* data, size_t bytes, const std::vector<int64_t>& dims);
    // Takes ownership of a tensor the engine gave out (a run's output).
    static TFTensor fromOwnedTensor(TF_Tensor* tensor);

    bool isEmpty() const { return !m_handle; }
    TF_DataType dtype() const;
    // The tensor; resolved from the handle on the first call.
    std::shared_ptr<TF_Tensor> getTensor() const;
    // The values of a TF_FLOAT tensor in row-major order; throws for other types.
    std::vector<float> get_data() const;

private:
    std::shared_ptr<TFE_TensorHandle> m_handle;
    mutable std::shared_ptr<TF_Tensor> m_tensor;
};

// A network loaded from a model folder (platform/tensorflow/README.md): a
// graph and a session of the engine. Every engine failure is thrown as a
// std::runtime_error carrying the engine's message.
class TFModel
{
public:
    // Loads the folder (path in UTF-8) with the tag "serve".
    explicit TFModel(const std::string& exportDir);
    ~TFModel();

    TFModel(const TFModel&) = delete;
    TFModel& operator=(const TFModel&) = delete;

    // Feeds the named inputs and fetches the named outputs ("name" or
    // "name:index") in one session run on Qt's global thread pool. With a
    // protocol, the calling thread reports an estimate of the progress
    // (time constant T seconds) every 20 ms and closes the session when the
    // protocol asks for cancellation; after the run the protocol gets 1.0.
    // Returns one tensor per output name, or an empty list when cancelled
    // (the model cannot run again then).
    std::vector<TFTensor> run(const std::vector<std::pair<std::string, TFTensor>>& inputs,
                              const std::vector<std::string>& outputNames, double T, CBackgrWorkProt* prot);
    // run with the single input "serving_default_input_1" and the single
    // output "StatefulPartitionedCall"; an empty tensor when cancelled.
    TFTensor runDefault(const TFTensor& input, double T, CBackgrWorkProt* prot);

    // The engine session, for the adapter's own settings (TfAdapterExt.h).
    TF_Session* session() const { return m_session.get(); }

private:
    TF_Output output(const std::string& name) const;

    // Declared in this order so that the session is released before the graph.
    std::shared_ptr<TF_Graph> m_graph;
    std::shared_ptr<TF_Session> m_session;
};

// The engine's name of a data type code ("TF_FLOAT" ...); "DATATYPE_NOT_KNOWN"
// for codes outside 1 .. 23.
std::string dataTypeName(int type);
