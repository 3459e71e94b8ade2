/*
 * Exercises a TensorFlow-style C interface that loads model folders and runs them, from plain
 * tensors and handles up to sessions closed in mid-run. A folder holds an archive, saved_model.pb,
 * and a text manifest in variables/variables.index; loading it fills a graph with the operations
 * "in" and "out" and yields a session. Tests look the operations up in the graph, feed float rows
 * of width three and compare the fetched tensors. Each outcome is read from a status object, and
 * tensors made or fetched are deleted by the test that got them.
 */
#include "TfAdapterExt.h"
#include "TfCApi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The test model folders written at build time (tests/support/torch/MakeTestModels.cpp).
std::string tfAdapterTest_model(const std::string& name)
{
    return std::string(ONDIVO_TEST_MODELS_DIR) + "/" + name;
}

// Declares one input of three columns with a free number of rows (-1) and two outputs that share
// the name "out" and differ by index. Index 0 has the input's shape, index 1 has one value per
// row.
std::string tfAdapterTest_twoOutputManifest()
{
    return "ondivo-model-manifest 1\ntag serve\ninput in float -1 3\noutputs 2\noutput out 0 float -1 3\n"
           "output out 1 float -1\n";
}

// Owns one status for the length of a scope. Calls that share it overwrite its code, so the code
// has to be checked before the next call.
struct TfAdapterTestStatus
{
    TF_Status* s = TF_NewStatus();
    ~TfAdapterTestStatus() { TF_DeleteStatus(s); }
};

// A loaded model folder with its graph and session.
struct TfAdapterTestModel
{
    TF_Graph* graph = TF_NewGraph();
    TF_Session* session = nullptr;
    // Members are destroyed after the destructor's body has run, so this status is still there
    // when TF_DeleteSession needs it.
    TfAdapterTestStatus status;

    // A failed load leaves session null and the reason in status; the constructor itself reports
    // nothing, so the tests check session before they use it.
    explicit TfAdapterTestModel(const std::string& dir, const char* tag = "serve")
    {
        const char* tags[] = {tag};
        session = TF_LoadSessionFromSavedModel(nullptr, nullptr, dir.c_str(), tags, 1, graph, nullptr, status.s);
    }
    // The session goes before the graph it was loaded into. After a failed load there is only the
    // graph to delete.
    ~TfAdapterTestModel()
    {
        if (session)
            TF_DeleteSession(session, status.s);
        TF_DeleteGraph(graph);
    }
};

// The byte count comes from the values, not from dims, so the two must agree: {5, 3} needs 15
// values, 60 bytes. The caller owns the result and deletes it.
TF_Tensor* tfAdapterTest_floats(const std::vector<int64_t>& dims, const std::vector<float>& values)
{
    TF_Tensor* t = TF_AllocateTensor(TF_FLOAT, dims.data(), int(dims.size()), values.size() * sizeof(float));
    if (t && !values.empty())
        std::memcpy(TF_TensorData(t), values.data(), values.size() * sizeof(float));
    return t;
}

// Copies the content out, so the vector stays valid after the tensor is deleted. The element count
// follows from the byte size, 60 / 4 = 15, and the type is taken to be float without a check.
std::vector<float> tfAdapterTest_values(const TF_Tensor* t)
{
    const float* p = static_cast<const float*>(TF_TensorData(t));
    return std::vector<float>(p, p + TF_TensorByteSize(t) / sizeof(float));
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty temporary
// folder. A fatal failure in SetUp keeps the test body from running.
class TfAdapter : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(TfAdapterBasics, StatusBuffersTensorsAndHandles)
{
    TfAdapterTestStatus st;
    EXPECT_EQ(TF_GetCode(st.s), TF_OK);
    EXPECT_STREQ(TF_Message(st.s), "");

    TF_Buffer* empty = TF_NewBuffer();
    EXPECT_EQ(empty->length, 0u);
    TF_DeleteBuffer(empty);
    TF_Buffer* copy = TF_NewBufferFromString("abc", 3);
    ASSERT_EQ(copy->length, 3u);
    EXPECT_EQ(std::memcmp(copy->data, "abc", 3), 0);
    TF_DeleteBuffer(copy);

    // Expected element sizes in bytes. Zero is the answer for types without a fixed size, such as
    // strings, and for the type codes 0 and 24.
    struct Size { TF_DataType type; size_t bytes; };
    for (const Size& s : {Size{TF_FLOAT, 4}, Size{TF_DOUBLE, 8}, Size{TF_INT32, 4}, Size{TF_INT64, 8},
                          Size{TF_UINT8, 1}, Size{TF_HALF, 2}, Size{TF_COMPLEX128, 16}, Size{TF_STRING, 0},
                          Size{TF_DataType(0), 0}, Size{TF_DataType(24), 0}})
        EXPECT_EQ(TF_DataTypeSize(s.type), s.bytes) << s.type;

    // Two by three floats take 6 * 4 = 24 bytes, so 23 must be refused.
    const int64_t dims[] = {2, 3};
    EXPECT_EQ(TF_AllocateTensor(TF_FLOAT, dims, 2, 23), nullptr);   // wrong byte count
    EXPECT_EQ(TF_AllocateTensor(TF_STRING, dims, 2, 0), nullptr);   // unsupported type
    // The byte count 12 would suit three floats, but a negative dimension is refused whatever the
    // count.
    const int64_t negative[] = {-1, 3};
    EXPECT_EQ(TF_AllocateTensor(TF_FLOAT, negative, 2, 12), nullptr);
    for (TF_DataType type : {TF_FLOAT, TF_DOUBLE, TF_INT32, TF_INT64}) {
        TF_Tensor* t = TF_AllocateTensor(type, dims, 2, 6 * TF_DataTypeSize(type));
        ASSERT_NE(t, nullptr) << type;
        EXPECT_EQ(TF_TensorType(t), type);
        EXPECT_EQ(TF_TensorByteSize(t), 6 * TF_DataTypeSize(type));
        // A known pattern in the buffer shows later that the content survived the deletion of the
        // tensor.
        std::memset(TF_TensorData(t), 7, TF_TensorByteSize(t));
        // The handle shares the buffer and outlives the tensor.
        TFE_TensorHandle* h = TFE_NewTensorHandle(t, st.s);
        ASSERT_EQ(TF_GetCode(st.s), TF_OK);
        // The address is noted while the tensor still exists; finding it again in the resolved
        // tensor proves that the data was shared and not copied.
        void* data = TF_TensorData(t);
        TF_DeleteTensor(t);
        EXPECT_EQ(TFE_TensorHandleDataType(h), type);
        // Resolving yields a tensor that has to be deleted separately from the handle.
        TF_Tensor* r = TFE_TensorHandleResolve(h, st.s);
        ASSERT_EQ(TF_GetCode(st.s), TF_OK);
        EXPECT_EQ(TF_TensorData(r), data);
        EXPECT_EQ(static_cast<unsigned char*>(TF_TensorData(r))[5], 7);
        TFE_DeleteTensorHandle(h);
        TF_DeleteTensor(r);
    }
    // Null input gives a null result and an error code instead of a crash, in both directions.
    EXPECT_EQ(TFE_NewTensorHandle(nullptr, st.s), nullptr);
    EXPECT_EQ(TF_GetCode(st.s), TF_INVALID_ARGUMENT);
    EXPECT_EQ(TFE_TensorHandleResolve(nullptr, st.s), nullptr);
    EXPECT_EQ(TF_GetCode(st.s), TF_INVALID_ARGUMENT);
}

// Each case gets a folder with one flaw, or a tag the model lacks. A failed load must return no
// session, set the matching code with a message, and leave the graph without operations.
TEST_F(TfAdapter, LoadFailuresHaveCodesAndMessages)
{
    const std::string good = tfAdapterTest_model("two_outputs");
    // An empty manifest stands for the valid two-output one, so that "damaged" and "otherTag" fail
    // for their own reason and not for the manifest. The tag is the one asked for when loading.
    struct Case { std::string name; std::string manifest; bool damageArchive; const char* tag; TF_Code code; };
    // The manifest without its version line; the "newer" case puts version 2 in front of it, so
    // only the version is wrong.
    const std::string body = "tag serve\ninput in float -1 3\noutputs 1\noutput out 0 float -1 3\n";
    // Among the flawed manifests, "countWrong" announces two outputs but lists one, "itemsFixed"
    // fixes the number of rows at 4 where -1 is required, and "badType" asks for half-precision
    // input.
    const std::vector<Case> cases = {
        {"missing", "", false, "serve", TF_NOT_FOUND},
        {"notManifest", "hello\n", false, "serve", TF_INVALID_ARGUMENT},
        {"newer", "ondivo-model-manifest 2\n" + body, false, "serve", TF_INVALID_ARGUMENT},
        {"countWrong", "ondivo-model-manifest 1\ntag serve\ninput in float -1 3\noutputs 2\noutput out 0 float -1 3\n",
         false, "serve", TF_INVALID_ARGUMENT},
        {"itemsFixed", "ondivo-model-manifest 1\ntag serve\ninput in float 4 3\noutputs 1\noutput out 0 float -1 3\n",
         false, "serve", TF_INVALID_ARGUMENT},
        {"badType", "ondivo-model-manifest 1\ntag serve\ninput in half -1 3\noutputs 1\noutput out 0 float -1 3\n",
         false, "serve", TF_INVALID_ARGUMENT},
        {"damaged", "", true, "serve", TF_DATA_LOSS},
        {"otherTag", "", false, "train", TF_NOT_FOUND},
    };
    for (const Case& c : cases) {
        std::string dir = m_dir.path().toStdString() + "/" + c.name;
        if (c.name == "missing") {
            // This path is never created, so the load finds no folder at all.
            dir += "/nothing";
        } else {
            // Creates the case's folder along with its variables subfolder; QFile::copy does not
            // create folders, so this has to come first.
            QDir().mkpath(QString::fromStdString(dir + "/variables"));
            QFile::copy(QString::fromStdString(good + "/saved_model.pb"), QString::fromStdString(dir + "/saved_model.pb"));
            QFile index(QString::fromStdString(dir + "/variables/variables.index"));
            ASSERT_TRUE(index.open(QIODevice::WriteOnly));
            index.write(QByteArray::fromStdString(c.manifest.empty() ? tfAdapterTest_twoOutputManifest() : c.manifest));
            index.close();
            if (c.damageArchive) {
                QFile pb(QString::fromStdString(dir + "/saved_model.pb"));
                ASSERT_TRUE(pb.open(QIODevice::ReadWrite));
                QByteArray bytes = pb.readAll();
                // readAll left the position at the end, so writing without the seek would append.
                // After the resize only the first half of the archive remains.
                pb.seek(0);
                pb.write(bytes.left(bytes.size() / 2));
                pb.resize(bytes.size() / 2);
            }
        }
        TfAdapterTestModel m(dir, c.tag);
        EXPECT_EQ(m.session, nullptr) << c.name;
        EXPECT_EQ(TF_GetCode(m.status.s), c.code) << c.name;
        EXPECT_STRNE(TF_Message(m.status.s), "") << c.name;
        EXPECT_EQ(TF_GraphOperationByName(m.graph, "in"), nullptr) << c.name;
    }
}

// The same five rows are run through three model folders. The expected values do not depend on the
// slice size, so slicing must not show in the results.
TEST_F(TfAdapter, RunFetchesOutputsByIndexInSlices)
{
    for (int slice : {1, 2, 8}) {
        TfAdapterTestModel m(tfAdapterTest_model(slice == 1 ? "two_outputs" : "two_outputs_slice" + std::to_string(slice)));
        ASSERT_NE(m.session, nullptr) << TF_Message(m.status.s);
        TF_Operation* in = TF_GraphOperationByName(m.graph, "in");
        TF_Operation* out = TF_GraphOperationByName(m.graph, "out");
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(TF_GraphOperationByName(m.graph, "nothing"), nullptr);

        std::vector<float> x;
        for (int i = 0; i < 15; ++i)
            x.push_back(float(i));
        TF_Tensor* input = tfAdapterTest_floats({5, 3}, x);
        const TF_Output inputs[] = {{in, 0}};
        // The outputs are asked for in reverse order, index 1 first, to show that values follows
        // the order of the request and not that of the model.
        const TF_Output outputs[] = {{out, 1}, {out, 0}};
        TF_Tensor* values[2] = {nullptr, nullptr};
        TF_SessionRun(m.session, nullptr, inputs, &input, 1, outputs, values, 2, nullptr, 0, nullptr, m.status.s);
        ASSERT_EQ(TF_GetCode(m.status.s), TF_OK) << TF_Message(m.status.s);
        // Output 1 is the sum of each row: row 1 holds 3, 4 and 5, which gives 12.
        EXPECT_EQ(tfAdapterTest_values(values[0]), (std::vector<float>{3, 12, 21, 30, 39}));
        std::vector<float> scaled;
        // Output 0 multiplies the columns by 1, 2 and 3. Element 5 lies in row 1, column 2, and
        // becomes 5 * 3 = 15.
        for (int i = 0; i < 15; ++i)
            scaled.push_back(float(i) * float(i % 3 + 1));
        EXPECT_EQ(tfAdapterTest_values(values[1]), scaled);
        TF_DeleteTensor(values[0]);
        TF_DeleteTensor(values[1]);
        TF_DeleteTensor(input);
    }
}

TEST_F(TfAdapter, RunRefusesBadFeedsAndMismatchedArchives)
{
    TfAdapterTestModel m(tfAdapterTest_model("two_outputs"));
    ASSERT_NE(m.session, nullptr);
    // This model loads without complaint; its mismatch only shows when it is run with its own
    // operations.
    TfAdapterTestModel wrongType(tfAdapterTest_model("two_outputs_double"));
    ASSERT_NE(wrongType.session, nullptr);
    TF_Operation* in = TF_GraphOperationByName(m.graph, "in");
    TF_Operation* out = TF_GraphOperationByName(m.graph, "out");
    TF_Tensor* good = tfAdapterTest_floats({2, 3}, {1, 2, 3, 4, 5, 6});
    // Two columns where the model takes three.
    TF_Tensor* narrow = tfAdapterTest_floats({2, 2}, {1, 2, 3, 4});
    const int64_t dims[] = {2, 3};
    // The shape is right, 2 * 3 * 4 = 24 bytes, so the element type is the only thing wrong with
    // this tensor.
    TF_Tensor* ints = TF_AllocateTensor(TF_INT32, dims, 2, 24);
    std::memset(TF_TensorData(ints), 0, 24);

    struct Case { const char* what; TF_Session* session; TF_Output input; TF_Tensor* value; TF_Output output; TF_Code code; };
    // Each row breaks one rule. Output index 2 is one past the last, as the model has outputs 0
    // and 1, and "foreign operation" hands one graph's operations to the session of another.
    const std::vector<Case> cases = {
        {"wrong sizes", m.session, {in, 0}, narrow, {out, 0}, TF_INVALID_ARGUMENT},
        {"wrong type", m.session, {in, 0}, ints, {out, 0}, TF_INVALID_ARGUMENT},
        {"no tensor", m.session, {in, 0}, nullptr, {out, 0}, TF_INVALID_ARGUMENT},
        {"output index", m.session, {in, 0}, good, {out, 2}, TF_INVALID_ARGUMENT},
        {"input as output", m.session, {in, 0}, good, {in, 0}, TF_INVALID_ARGUMENT},
        {"output as input", m.session, {out, 0}, good, {out, 0}, TF_INVALID_ARGUMENT},
        {"foreign operation", wrongType.session, {in, 0}, good, {out, 0}, TF_INVALID_ARGUMENT},
        {"mismatched archive", wrongType.session, {TF_GraphOperationByName(wrongType.graph, "in"), 0}, good,
         {TF_GraphOperationByName(wrongType.graph, "out"), 0}, TF_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        TF_Tensor* result = reinterpret_cast<TF_Tensor*>(&m); // must be reset to null
        // All cases report into m's status, also those that run the other session.
        TF_SessionRun(c.session, nullptr, &c.input, &c.value, 1, &c.output, &result, 1, nullptr, 0, nullptr,
                      m.status.s);
        EXPECT_EQ(TF_GetCode(m.status.s), c.code) << c.what;
        EXPECT_STRNE(TF_Message(m.status.s), "") << c.what;
        EXPECT_EQ(result, nullptr) << c.what;
    }
    // No input fed at all.
    TF_Output o{out, 0};
    // With no feeds the code alone would not tell this from the cases above, so the message is
    // checked too.
    TF_Tensor* result = nullptr;
    TF_SessionRun(m.session, nullptr, nullptr, nullptr, 0, &o, &result, 1, nullptr, 0, nullptr, m.status.s);
    EXPECT_EQ(TF_GetCode(m.status.s), TF_INVALID_ARGUMENT);
    EXPECT_NE(std::string(TF_Message(m.status.s)).find("not fed"), std::string::npos);
    TF_DeleteTensor(good);
    TF_DeleteTensor(narrow);
    TF_DeleteTensor(ints);
}

// Closing must cancel a run in progress without waiting for it, and must make later runs fail as
// well. A hook holds the run inside a slice so that the close is certain to meet a busy session.
TEST_F(TfAdapter, ClosingEndsABusyRunAndEveryLaterOne)
{
    TfAdapterTestModel m(tfAdapterTest_model("two_outputs"));
    ASSERT_NE(m.session, nullptr);
    TF_Operation* in = TF_GraphOperationByName(m.graph, "in");
    TF_Operation* out = TF_GraphOperationByName(m.graph, "out");
    // Slice 0 waits until the test has closed the session.
    struct Gate { std::atomic<bool> closed{false}; std::atomic<int> slices{0}; } gate;
    // A lambda without captures converts to a plain function pointer, so the gate travels through
    // the context argument. The hook counts the slice first and then blocks, which lets the test
    // see that the run has begun.
    TFA_SetSliceHook(m.session, [](void* c, int) {
        auto* g = static_cast<Gate*>(c);
        g->slices++;
        while (!g->closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, &gate);
    TF_Tensor* input = tfAdapterTest_floats({6, 3}, std::vector<float>(18, 1.0f));
    const TF_Output inputs[] = {{in, 0}};
    const TF_Output outputs[] = {{out, 0}};
    TF_Tensor* result = nullptr;
    TfAdapterTestStatus runStatus;
    // The run blocks in the hook and therefore needs its own thread. It also has its own status,
    // because the test uses m.status for the close at the same time.
    std::thread runner([&] {
        TF_SessionRun(m.session, nullptr, inputs, &input, 1, outputs, &result, 1, nullptr, 0, nullptr, runStatus.s);
    });
    // Without this wait the close could come before the run had started, and the busy case would
    // not be tested.
    while (gate.slices == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The gate opens only after this call returns. A close that waited for the run to end would
    // hang here.
    TF_CloseSession(m.session, m.status.s);
    EXPECT_EQ(TF_GetCode(m.status.s), TF_OK);
    gate.closed = true;
    // runStatus and result belong to the runner until it has been joined.
    runner.join();
    EXPECT_EQ(TF_GetCode(runStatus.s), TF_CANCELLED);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(gate.slices, 1); // ended after the slice that was busy

    // With the hook gone nothing holds up the second run; it must still be cancelled, since a
    // closed session does not open again.
    TFA_SetSliceHook(m.session, nullptr, nullptr);
    TF_SessionRun(m.session, nullptr, inputs, &input, 1, outputs, &result, 1, nullptr, 0, nullptr, runStatus.s);
    EXPECT_EQ(TF_GetCode(runStatus.s), TF_CANCELLED);
    EXPECT_EQ(result, nullptr);
    TF_DeleteTensor(input);
}

// A session must keep what it needs of its model, so that deleting the graph first does no harm.
TEST_F(TfAdapter, GraphMayGoBeforeTheSession)
{
    TF_Graph* graph = TF_NewGraph();
    TfAdapterTestStatus st;
    const char* tags[] = {"serve"};
    const std::string dir = tfAdapterTest_model("two_outputs");
    TF_Session* session = TF_LoadSessionFromSavedModel(nullptr, nullptr, dir.c_str(), tags, 1, graph, nullptr, st.s);
    ASSERT_NE(session, nullptr);
    // The operations have to be looked up while the graph exists; the run below uses them after it
    // is gone.
    TF_Output in{TF_GraphOperationByName(graph, "in"), 0};
    TF_Output out{TF_GraphOperationByName(graph, "out"), 1};
    // A graph holds one model.
    EXPECT_EQ(TF_LoadSessionFromSavedModel(nullptr, nullptr, dir.c_str(), tags, 1, graph, nullptr, st.s), nullptr);
    EXPECT_EQ(TF_GetCode(st.s), TF_INVALID_ARGUMENT);
    TF_DeleteGraph(graph);
    TFA_SetRunThreads(session, 1);
    TF_Tensor* input = tfAdapterTest_floats({1, 3}, {1, 2, 3});
    TF_Tensor* result = nullptr;
    TF_SessionRun(session, nullptr, &in, &input, 1, &out, &result, 1, nullptr, 0, nullptr, st.s);
    ASSERT_EQ(TF_GetCode(st.s), TF_OK) << TF_Message(st.s);
    // Output 1 for the single row is 1 + 2 + 3 = 6.
    EXPECT_EQ(tfAdapterTest_values(result), std::vector<float>{6});
    TF_DeleteTensor(result);
    TF_DeleteTensor(input);
    TF_DeleteSession(session, st.s);
    EXPECT_EQ(TF_GetCode(st.s), TF_OK);
}
