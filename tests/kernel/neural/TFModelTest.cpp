/*
 * Runs small models through TFModel and checks results, error texts, cancelling and progress
 * reports. Inputs are pairs of operation name and tensor; outputs are asked for by name with an
 * optional index and come back in the order asked. The two progress tests hang a hook on the
 * session's slices to slow the run down, so that reports and the cancel arrive while it is still
 * busy. A cancelled run closes the session, after which that model cannot run again.
 */
#include "neural/TFModel.h"

#include "../CancelAfterProt.h"

#include "TfAdapterExt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// The test model folders written at build time (tests/support/torch/MakeTestModels.cpp).
std::string tfModelTest_folder(const char* name)
{
    return std::string(ONDIVO_TEST_MODELS_DIR) + "/" + name;
}

// The number of values must be a multiple of 3: the division drops a remainder, and the byte size
// would then no longer fit the shape.
TFTensor tfModelTest_rows(const std::vector<float>& values)
{
    return TFTensor(TF_FLOAT, values.data(), values.size() * sizeof(float), {int64_t(values.size() / 3), 3});
}

} // namespace

TEST(TFModel, OutputsByNameAndIndex)
{
    TFModel model(tfModelTest_folder("two_outputs"));
    const TFTensor x = tfModelTest_rows({1, 2, 3, 4, 5, 6});
    // "out" is output 0 of the operation, "out:1" output 1; the order of the
    // names is the order of the results.
    const std::vector<TFTensor> r = model.run({{"in", x}}, {"out:1", "out", "out:0"}, 50.0, nullptr);
    ASSERT_EQ(r.size(), 3u);
    // Output 1 holds the row sums, 1 + 2 + 3 = 6 and 4 + 5 + 6 = 15. Output 0 multiplies the
    // columns by 1, 2 and 3, so the row 4, 5, 6 becomes 4, 10, 18.
    EXPECT_EQ(r[0].get_data(), (std::vector<float>{6, 15}));
    EXPECT_EQ(r[1].get_data(), (std::vector<float>{1, 4, 9, 4, 10, 18}));
    EXPECT_EQ(r[2].get_data(), r[1].get_data());
    EXPECT_EQ(r[0].dtype(), TF_FLOAT);
    // The input tensor can be run again.
    EXPECT_EQ(model.run({{"in:0", x}}, {"out:1"}, 50.0, nullptr)[0].get_data(), (std::vector<float>{6, 15}));
}

TEST(TFModel, NameAndRunFailures)
{
    TFModel model(tfModelTest_folder("two_outputs"));
    const TFTensor x = tfModelTest_rows({1, 2, 3});
    struct Case { std::vector<std::pair<std::string, TFTensor>> in; std::string out; const char* message; };
    // A name is split at the colon: the message for nope:0 names only the operation, and the part
    // behind the colon must be a number that fits an int. These failures are compared as whole
    // texts.
    const std::vector<Case> cases = {
        {{{"in", x}}, "missing", "No operation named \"missing\" exists"},
        {{{"nope:0", x}}, "out", "No operation named \"nope\" exists"},
        {{{"in", x}}, "out:x", "invalid stoi argument"},
        {{{"in", x}}, "out:99999999999", "stoi argument out of range"},
    };
    for (const Case& c : cases) {
        try {
            model.run(c.in, {c.out}, 50.0, nullptr);
            ADD_FAILURE() << c.message;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The engine's own failures carry its message.
    try {
        // Four floats are 16 bytes, so the tensor itself is valid as 2 by 2; it is the model that
        // refuses it, needing three columns.
        model.run({{"in", TFTensor(TF_FLOAT, std::vector<float>(4).data(), 16, {2, 2})}}, {"out"}, 50.0, nullptr);
        ADD_FAILURE() << "wrong sizes accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("expected float [?,3]"), std::string::npos) << e.what();
    }
    try {
        // Operation and number are both well formed here, so the refusal concerns the index alone:
        // the model has only out:0 and out:1.
        model.run({{"in", x}}, {"out:2"}, 50.0, nullptr);
        ADD_FAILURE() << "unknown output index accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is not an output of the model"), std::string::npos) << e.what();
    }
}

TEST(TFModel, LoadFailures)
{
    EXPECT_THROW(TFModel(tfModelTest_folder("nothing-here")), std::runtime_error);
    // Only the text is checked here. Without an exception this block would pass silently, which is
    // why the type is required separately above.
    try {
        TFModel m(tfModelTest_folder("nothing-here"));
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Could not find a model archive"), std::string::npos) << e.what();
    }
}

TEST(TFModel, RunDefaultFeedsAndFetchesTheStandardNames)
{
    TFModel model(tfModelTest_folder("onset_probe"));
    std::vector<float> x(size_t(3500) * 88 * 16, 0.0f);
    // The layout is frame, pitch, harmonic with the last running fastest: (10 * 88 + 5) * 16 + 1 =
    // 14161.
    x[(size_t(10) * 88 + 5) * 16 + 1] = 0.5f; // frame 10, pitch 5, harmonic 1
    const TFTensor out = model.runDefault(TFTensor(TF_FLOAT, x.data(), x.size() * 4, {1, 3500, 88, 16}), 50.0, nullptr);
    ASSERT_FALSE(out.isEmpty());
    const std::vector<float> v = out.get_data();
    // 704 is 88 pitches with 8 values each, so frame 10 and pitch 5 start at 885 * 8 = 7080. The
    // input value comes back in slot 1, while slots 6 and 7 hold the indices and prove that no
    // axis was swapped.
    ASSERT_EQ(v.size(), size_t(3500) * 704);
    EXPECT_EQ(v[(size_t(10) * 88 + 5) * 8 + 1], 0.5f);
    EXPECT_EQ(v[(size_t(10) * 88 + 5) * 8 + 6], 10.0f); // the frame index
    EXPECT_EQ(v[(size_t(10) * 88 + 5) * 8 + 7], 5.0f);  // the pitch index
    // Other operation names are not the standard ones.
    TFModel other(tfModelTest_folder("two_outputs"));
    EXPECT_THROW(other.runDefault(tfModelTest_rows({1, 2, 3}), 50.0, nullptr), std::runtime_error);
}

TEST(TFModel, CancelledRunGivesNoResultAndOneFinalReport)
{
    TFModel model(tfModelTest_folder("two_outputs"));
    // Every slice (one item each) waits until the protocol has been asked to
    // cancel, then a little longer, so the close lands while the run is busy.
    struct Gate { std::atomic<bool> asked{false}; } gate;
    // The hook blocks until progress has answered with a cancel, so progress has to be called from
    // another thread than the one running the slice, or the run would hang. This is also why the
    // flag is atomic.
    TFA_SetSliceHook(model.session(), [](void* c, int) {
        auto* g = static_cast<Gate*>(c);
        while (!g->asked)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }, &gate);
    struct GateProt : CancelAfterProt
    {
        GateProt(Gate& g) : CancelAfterProt(2), gate(g) {}
        bool progress(double x) override
        {
            // The base class decides when to cancel. The gate opens just before that answer is
            // returned, and the extra 30 ms in the hook cover the gap until the run acts on it.
            const bool go = CancelAfterProt::progress(x);
            if (!go)
                gate.asked = true;
            return go;
        }
        Gate& gate;
    } prot(gate);
    const TFTensor x = tfModelTest_rows(std::vector<float>(3 * 40, 1.0f));
    const std::vector<TFTensor> r = model.run({{"in", x}}, {"out"}, 50.0, &prot);
    // Cancelling is not an error: it gives an empty result and no exception.
    EXPECT_TRUE(r.empty());
    ASSERT_GE(prot.values.size(), 4u);
    EXPECT_EQ(prot.values.back(), 1.0);
    // The final 1.0 must come exactly once, even though the run was broken off.
    EXPECT_EQ(std::count(prot.values.begin(), prot.values.end(), 1.0), 1);
    // Reports before the cancel rise from 0 and stay below 1.
    EXPECT_GE(prot.values[0], 0.0);
    EXPECT_LT(prot.values[2], 1.0);
    EXPECT_LE(prot.values[0], prot.values[1]);
    // The closed session refuses every later run.
    TFA_SetSliceHook(model.session(), nullptr, nullptr);
    // Here it does throw, so a caller can tell a closed session from a run that was just
    // cancelled.
    EXPECT_THROW(model.run({{"in", x}}, {"out"}, 50.0, nullptr), std::runtime_error);
}

TEST(TFModel, CompletedRunReportsOneAtTheEnd)
{
    TFModel model(tfModelTest_folder("two_outputs"));
    TFA_SetSliceHook(model.session(), [](void*, int) { std::this_thread::sleep_for(std::chrono::milliseconds(15)); },
                     nullptr);
    // The limit is set high so that this run is not cancelled.
    CancelAfterProt prot(1000);
    const TFTensor x = tfModelTest_rows(std::vector<float>(3 * 6, 1.0f));
    const std::vector<TFTensor> r = model.run({{"in", x}}, {"out:1"}, 0.05, &prot);
    ASSERT_EQ(r.size(), 1u);
    // Six rows of three ones, each with the sum 3.
    EXPECT_EQ(r[0].get_data(), std::vector<float>(6, 3.0f));
    ASSERT_GE(prot.values.size(), 2u);
    EXPECT_EQ(prot.values.back(), 1.0);
    EXPECT_EQ(std::count(prot.values.begin(), prot.values.end(), 1.0), 1);
}

TEST(TFTensor, DataOfAFloatMatrixAndTypeChecks)
{
    const std::vector<float> v = {1, 2, 3, 4, 5, 6};
    // The byte size has to agree with type and shape: 2 * 3 floats of 4 bytes are 24. The 5 bytes
    // given further down for the same shape are refused.
    const TFTensor t(TF_FLOAT, v.data(), v.size() * sizeof(float), {2, 3});
    EXPECT_FALSE(t.isEmpty());
    EXPECT_EQ(t.dtype(), TF_FLOAT);
    EXPECT_EQ(t.get_data(), v);
    EXPECT_EQ(t.getTensor(), t.getTensor()); // resolved once

    const std::vector<int32_t> ints = {1, 2};
    const TFTensor i(TF_INT32, ints.data(), 8, {2});
    try {
        // get_data hands out floats only, and a tensor of another type is refused rather than
        // converted, with both types named in the message.
        i.get_data();
        ADD_FAILURE() << "int tensor read as float";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Datatype in function get_data (TF_FLOAT) does not match tensor datatype (TF_INT32)");
    }
    EXPECT_THROW(TFTensor(TF_FLOAT, v.data(), 5, {2, 3}), std::runtime_error);
    EXPECT_TRUE(TFTensor().isEmpty());
}

TEST(TFModel, DataTypeNames)
{
    struct Name { int code; const char* name; };
    // 24 and -1 lie outside the known codes, so the lookup must be bounded at both ends and give
    // the same text as code 0.
    for (const Name& n : {Name{0, "DATATYPE_NOT_KNOWN"}, Name{1, "TF_FLOAT"}, Name{2, "TF_DOUBLE"}, Name{3, "TF_INT32"},
                          Name{7, "TF_STRING"}, Name{9, "TF_INT64"}, Name{14, "TF_BFLOAT16"}, Name{19, "TF_HALF"},
                          Name{23, "TF_UINT64"}, Name{24, "DATATYPE_NOT_KNOWN"}, Name{-1, "DATATYPE_NOT_KNOWN"}})
        EXPECT_EQ(dataTypeName(n.code), n.name) << n.code;
}
