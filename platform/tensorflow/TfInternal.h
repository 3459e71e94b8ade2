#pragma once

// The objects behind the opaque types of TfCApi.h. Shared by the adapter's
// own sources only.

#include "TfCApi.h"
#include "TfManifest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tfAdapter {

// The bytes of a tensor, shared by the tensors and handles that refer to it.
class TensorBytes
{
public:
    explicit TensorBytes(size_t size);
    ~TensorBytes();
    TensorBytes(const TensorBytes&) = delete;
    TensorBytes& operator=(const TensorBytes&) = delete;

    void* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    size_t m_size = 0;
};

// The operations of a loaded model, shared by its graph and its sessions so
// that either may be deleted first.
struct GraphOps
{
    Manifest manifest;
    // One per input, then one per distinct output operation.
    std::vector<std::unique_ptr<TF_Operation>> operations;
};

// Sets the status; returns false for convenience.
bool fail(TF_Status* status, TF_Code code, const std::string& message);
void ok(TF_Status* status);

// Whether the element count of the dimensions times the type's size is
// bytes, and the count fits into memory.
bool bytesFit(TF_DataType type, const std::vector<int64_t>& dims, size_t bytes);

} // namespace tfAdapter

struct TF_Status
{
    TF_Code code = TF_OK;
    std::string message;
};

struct TF_Operation
{
    std::string name;
    int input = -1;               // argument of forward, or -1
    std::vector<int> outputs;     // result of forward per output index (-1: none)
};

struct TF_Graph
{
    std::shared_ptr<tfAdapter::GraphOps> ops;
};

struct TF_SessionOptions
{
    int threads = 0;
};

struct TF_Tensor
{
    TF_DataType type = TF_FLOAT;
    std::vector<int64_t> dims;
    std::shared_ptr<tfAdapter::TensorBytes> bytes;
};

struct TFE_TensorHandle
{
    TF_DataType type = TF_FLOAT;
    std::vector<int64_t> dims;
    std::shared_ptr<tfAdapter::TensorBytes> bytes;
};
