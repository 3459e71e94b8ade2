#pragma once

// The C interface through which the model runner (kernel/neural/TFModel)
// loads and runs the onset networks: the subset of the TensorFlow C library's
// interface that the runner calls, with the same names, argument lists and
// numeric values, implemented over the PyTorch C++ library (libtorch).
//
// No C++ exception leaves these functions: every failure is reported through
// the TF_Status argument (code and message), or, for the functions without
// one, by a null result.
//
// Model folders keep the SavedModel layout; their content is our own. See
// platform/tensorflow/README.md for the layout and the manifest format in
// variables/variables.index.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// --- codes -----------------------------------------------------------------

typedef enum TF_Code {
    TF_OK = 0,
    TF_CANCELLED = 1,
    TF_UNKNOWN = 2,
    TF_INVALID_ARGUMENT = 3,
    TF_DEADLINE_EXCEEDED = 4,
    TF_NOT_FOUND = 5,
    TF_ALREADY_EXISTS = 6,
    TF_PERMISSION_DENIED = 7,
    TF_RESOURCE_EXHAUSTED = 8,
    TF_FAILED_PRECONDITION = 9,
    TF_ABORTED = 10,
    TF_OUT_OF_RANGE = 11,
    TF_UNIMPLEMENTED = 12,
    TF_INTERNAL = 13,
    TF_UNAVAILABLE = 14,
    TF_DATA_LOSS = 15,
    TF_UNAUTHENTICATED = 16
} TF_Code;

// Tensor element types. Tensors of TF_FLOAT, TF_DOUBLE, TF_INT32 and
// TF_INT64 can be allocated and run; the other codes are known by name and
// size only.
typedef enum TF_DataType {
    TF_FLOAT = 1,
    TF_DOUBLE = 2,
    TF_INT32 = 3,
    TF_UINT8 = 4,
    TF_INT16 = 5,
    TF_INT8 = 6,
    TF_STRING = 7,
    TF_COMPLEX64 = 8,
    TF_INT64 = 9,
    TF_BOOL = 10,
    TF_QINT8 = 11,
    TF_QUINT8 = 12,
    TF_QINT32 = 13,
    TF_BFLOAT16 = 14,
    TF_QINT16 = 15,
    TF_QUINT16 = 16,
    TF_UINT16 = 17,
    TF_COMPLEX128 = 18,
    TF_HALF = 19,
    TF_RESOURCE = 20,
    TF_VARIANT = 21,
    TF_UINT32 = 22,
    TF_UINT64 = 23
} TF_DataType;

// --- opaque objects ----------------------------------------------------------

typedef struct TF_Status TF_Status;
typedef struct TF_Graph TF_Graph;
typedef struct TF_Operation TF_Operation;
typedef struct TF_SessionOptions TF_SessionOptions;
typedef struct TF_Session TF_Session;
typedef struct TF_Tensor TF_Tensor;
typedef struct TFE_TensorHandle TFE_TensorHandle;

// A byte buffer; data_deallocator (may be null) releases data.
typedef struct TF_Buffer {
    const void* data;
    size_t length;
    void (*data_deallocator)(void* data, size_t length);
} TF_Buffer;

// One output of an operation: the operation and the output's index.
typedef struct TF_Output {
    TF_Operation* oper;
    int index;
} TF_Output;

// --- status ------------------------------------------------------------------

TF_Status* TF_NewStatus(void);
void TF_DeleteStatus(TF_Status* s);
TF_Code TF_GetCode(const TF_Status* s);
// The message of the last failure ("" when TF_OK); valid until the status
// is changed or deleted.
const char* TF_Message(const TF_Status* s);

// --- buffers -----------------------------------------------------------------

TF_Buffer* TF_NewBuffer(void);
// A buffer holding a copy of the proto_len bytes at proto.
TF_Buffer* TF_NewBufferFromString(const void* proto, size_t proto_len);
void TF_DeleteBuffer(TF_Buffer* b);

// --- graph, session options, session -------------------------------------------

TF_Graph* TF_NewGraph(void);
// The graph may be deleted before or after the sessions loaded into it.
void TF_DeleteGraph(TF_Graph* g);
// The operation of that name; null when the graph holds none.
TF_Operation* TF_GraphOperationByName(TF_Graph* graph, const char* oper_name);

TF_SessionOptions* TF_NewSessionOptions(void);
void TF_DeleteSessionOptions(TF_SessionOptions* opts);

// Loads the model folder export_dir whose manifest carries one of the tags
// and enters its operations into graph. run_options and meta_graph_def may
// be null; meta_graph_def is left empty. Null on failure (status set).
TF_Session* TF_LoadSessionFromSavedModel(const TF_SessionOptions* session_options, const TF_Buffer* run_options,
                                         const char* export_dir, const char* const* tags, int tags_len,
                                         TF_Graph* graph, TF_Buffer* meta_graph_def, TF_Status* status);

// Feeds every input operation of the model with one tensor and fetches the
// requested outputs into output_values (new tensors that the caller
// deletes; null on failure). The run uses all cores (see TfAdapterExt.h for
// another count). Target operations and run metadata are not supported
// (ntargets must be 0). The items of a batch (the first dimension) are run in
// slices; a session closed while the run is busy ends the run after the
// current slice with TF_CANCELLED.
void TF_SessionRun(TF_Session* session, const TF_Buffer* run_options, const TF_Output* inputs,
                   TF_Tensor* const* input_values, int ninputs, const TF_Output* outputs,
                   TF_Tensor** output_values, int noutputs, const TF_Operation* const* target_opers,
                   int ntargets, TF_Buffer* run_metadata, TF_Status* status);

// Marks the session closed: a run in progress ends early, every later run
// fails with TF_CANCELLED. May be called from any thread.
void TF_CloseSession(TF_Session* session, TF_Status* status);
// Deletes the session; not while a run of it is busy.
void TF_DeleteSession(TF_Session* session, TF_Status* status);

// --- tensors -------------------------------------------------------------------

// A tensor of the given type and dimensions with len bytes of uninitialised
// data; null when the type is not supported or len differs from the
// element count times the element size.
TF_Tensor* TF_AllocateTensor(TF_DataType dtype, const int64_t* dims, int num_dims, size_t len);
void TF_DeleteTensor(TF_Tensor* t);
TF_DataType TF_TensorType(const TF_Tensor* t);
size_t TF_TensorByteSize(const TF_Tensor* t);
void* TF_TensorData(const TF_Tensor* t);
// Bytes per element of the type; 0 for variable-size and unknown types.
size_t TF_DataTypeSize(TF_DataType dt);

// --- eager tensor handles --------------------------------------------------------

// A handle sharing the tensor's buffer (the tensor may be deleted afterwards).
TFE_TensorHandle* TFE_NewTensorHandle(const TF_Tensor* t, TF_Status* status);
void TFE_DeleteTensorHandle(TFE_TensorHandle* h);
TF_DataType TFE_TensorHandleDataType(TFE_TensorHandle* h);
// A new tensor sharing the handle's buffer; the caller deletes it.
TF_Tensor* TFE_TensorHandleResolve(TFE_TensorHandle* h, TF_Status* status);

#ifdef __cplusplus
}
#endif
