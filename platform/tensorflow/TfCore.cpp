// Status objects, buffers, graphs, session options, tensors and handles of
// the adapter: everything of TfCApi.h that needs no torch header.

#include "TfInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace tfAdapter {

// Allocates the block and throws std::bad_alloc when none is to be had, so a constructed object
// holds memory. The rounded length goes only to the allocator and to madvise, while m_size keeps
// the size asked for.
TensorBytes::TensorBytes(size_t size)
    : m_size(size)
{
    // A batch of network windows is tens of megabytes, written once: fresh
    // memory of that size costs a page fault per 4 KB page, which on some
    // systems dominates the whole run. Large buffers are therefore aligned
    // to and marked for 2 MB pages. Small ones are aligned for vector loads;
    // at least one byte so that data() is valid.
    constexpr size_t large = size_t(4) << 20;
    constexpr size_t hugePage = size_t(2) << 20;
    const size_t align = size >= large ? hugePage : 64;
    // aligned_alloc wants a length that is a multiple of the alignment, hence the rounding up: 100
    // bytes become 128 with 64-byte alignment, and 5 MB become 6 MB with 2 MB alignment.
    const size_t rounded = (std::max<size_t>(size, 1) + align - 1) / align * align;
    m_data = std::aligned_alloc(align, rounded);
    if (!m_data)
        throw std::bad_alloc();
    if (size >= large)
        madvise(m_data, rounded, MADV_HUGEPAGE); // a hint: failure changes nothing
}

// Memory from aligned_alloc is released with plain free. Tensors and handles share this object, so
// this runs when the last of them lets go.
TensorBytes::~TensorBytes()
{
    std::free(m_data);
}

// Records a failure. A null status is accepted and the failure then goes unrecorded; the constant
// false lets a caller report and return in one statement.
bool fail(TF_Status* status, TF_Code code, const std::string& message)
{
    if (status) {
        status->code = code;
        status->message = message;
    }
    return false;
}

void ok(TF_Status* status)
{
    if (status) {
        status->code = TF_OK;
        status->message.clear();
    }
}

// Checks that bytes is exactly the element count times the element size. TF_FLOAT with dims {2, 3}
// needs 24; with no dims the count stays 1, so a scalar needs 4; a zero dimension needs 0.
bool bytesFit(TF_DataType type, const std::vector<int64_t>& dims, size_t bytes)
{
    const size_t elem = TF_DataTypeSize(type);
    if (elem == 0)
        return false;
    size_t count = 1;
    for (int64_t d : dims) {
        if (d < 0)
            return false;
        // Dividing tests the coming product, element size included, without overflowing itself.
        // Zero is left out because it would be a divisor.
        if (d != 0 && count > SIZE_MAX / size_t(d) / elem)
            return false;
        count *= size_t(d);
    }
    return count * elem == bytes;
}

// A new tensor or handle sharing the buffer of the tensor or handle from.
template <typename To, typename From>
To* tfCore_share(const From* from, const char* function, const char* missing, TF_Status* status)
{
    if (!from || !from->bytes) {
        fail(status, TF_INVALID_ARGUMENT, std::string(function) + ": " + missing);
        return nullptr;
    }
    auto* to = new (std::nothrow) To();
    if (!to) {
        fail(status, TF_RESOURCE_EXHAUSTED, std::string(function) + ": out of memory");
        return nullptr;
    }
    to->type = from->type;
    to->dims = from->dims;
    // Only the reference to the bytes is copied, so data written through one object is seen
    // through the other, and either may be deleted first.
    to->bytes = from->bytes;
    ok(status);
    return to;
}

} // namespace tfAdapter

using namespace tfAdapter;

extern "C" {

TF_Status* TF_NewStatus(void)
{
    return new (std::nothrow) TF_Status();
}

void TF_DeleteStatus(TF_Status* s)
{
    delete s;
}

TF_Code TF_GetCode(const TF_Status* s)
{
    // A null status reads as an error, so it can't be mistaken for TF_OK.
    return s ? s->code : TF_INVALID_ARGUMENT;
}

const char* TF_Message(const TF_Status* s)
{
    return s ? s->message.c_str() : "";
}

TF_Buffer* TF_NewBuffer(void)
{
    return new (std::nothrow) TF_Buffer{nullptr, 0, nullptr};
}

static void tfCore_freeBytes(void* data, size_t)
{
    std::free(data);
}

TF_Buffer* TF_NewBufferFromString(const void* proto, size_t proto_len)
{
    TF_Buffer* b = TF_NewBuffer();
    // With nothing to copy, the result is an empty buffer without a deallocator; null means that
    // memory ran out.
    if (!b || proto_len == 0 || !proto)
        return b;
    void* copy = std::malloc(proto_len);
    if (!copy) {
        delete b;
        return nullptr;
    }
    std::memcpy(copy, proto, proto_len);
    b->data = copy;
    b->length = proto_len;
    b->data_deallocator = tfCore_freeBytes;
    return b;
}

void TF_DeleteBuffer(TF_Buffer* b)
{
    if (!b)
        return;
    // Without a deallocator, data is left alone and stays with whoever owns it.
    if (b->data_deallocator)
        b->data_deallocator(const_cast<void*>(b->data), b->length);
    delete b;
}

TF_Graph* TF_NewGraph(void)
{
    return new (std::nothrow) TF_Graph();
}

void TF_DeleteGraph(TF_Graph* g)
{
    delete g;
}

// Searches linearly for an exact name, and the first match wins. The graph's operation list keeps
// ownership of the result, so the caller must not delete it.
TF_Operation* TF_GraphOperationByName(TF_Graph* graph, const char* oper_name)
{
    if (!graph || !graph->ops || !oper_name)
        return nullptr;
    for (const auto& op : graph->ops->operations)
        if (op->name == oper_name)
            return op.get();
    return nullptr;
}

TF_SessionOptions* TF_NewSessionOptions(void)
{
    return new (std::nothrow) TF_SessionOptions();
}

void TF_DeleteSessionOptions(TF_SessionOptions* opts)
{
    delete opts;
}

TF_Tensor* TF_AllocateTensor(TF_DataType dtype, const int64_t* dims, int num_dims, size_t len)
{
    // Null dims are accepted only when num_dims is 0, which describes a scalar.
    if (*typeName(dtype) == '\0' || num_dims < 0 || (num_dims > 0 && !dims))
        return nullptr;
    std::vector<int64_t> d(dims, dims + num_dims);
    if (!bytesFit(dtype, d, len))
        return nullptr;
    try {
        auto* t = new TF_Tensor();
        t->type = dtype;
        t->dims = std::move(d);
        t->bytes = std::make_shared<TensorBytes>(len);
        return t;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TF_DeleteTensor(TF_Tensor* t)
{
    delete t;
}

TF_DataType TF_TensorType(const TF_Tensor* t)
{
    // 0 is no TF_DataType code, as those start at 1, so it marks a null tensor.
    return t ? t->type : TF_DataType(0);
}

size_t TF_TensorByteSize(const TF_Tensor* t)
{
    return t && t->bytes ? t->bytes->size() : 0;
}

void* TF_TensorData(const TF_Tensor* t)
{
    return t && t->bytes ? t->bytes->data() : nullptr;
}

// bytesFit relies on the 0 returned here to refuse types without a fixed size. A size alone
// doesn't make a type allocatable, since TF_AllocateTensor also checks typeName.
size_t TF_DataTypeSize(TF_DataType dt)
{
    switch (dt) {
    case TF_FLOAT: case TF_INT32: case TF_QINT32: case TF_UINT32: return 4;
    case TF_DOUBLE: case TF_INT64: case TF_COMPLEX64: case TF_UINT64: return 8;
    case TF_UINT8: case TF_INT8: case TF_BOOL: case TF_QINT8: case TF_QUINT8: return 1;
    case TF_INT16: case TF_BFLOAT16: case TF_QINT16: case TF_QUINT16: case TF_UINT16: case TF_HALF: return 2;
    case TF_COMPLEX128: return 16;
    default: return 0; // TF_STRING, TF_RESOURCE, TF_VARIANT and unknown codes
    }
}

TFE_TensorHandle* TFE_NewTensorHandle(const TF_Tensor* t, TF_Status* status)
{
    return tfCore_share<TFE_TensorHandle>(t, "TFE_NewTensorHandle", "no tensor", status);
}

void TFE_DeleteTensorHandle(TFE_TensorHandle* h)
{
    delete h;
}

TF_DataType TFE_TensorHandleDataType(TFE_TensorHandle* h)
{
    return h ? h->type : TF_DataType(0);
}

TF_Tensor* TFE_TensorHandleResolve(TFE_TensorHandle* h, TF_Status* status)
{
    return tfCore_share<TF_Tensor>(h, "TFE_TensorHandleResolve", "no tensor handle", status);
}

} // extern "C"
