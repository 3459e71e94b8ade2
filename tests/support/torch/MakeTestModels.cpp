// Writes the model folders that the tests of the network engine adapter and
// the model runner load (platform/tensorflow/README.md) into the folder given
// as the only argument. Run at build time, so that the test programs
// themselves need no torch headers and do not load libtorch at start.
//
//   two_outputs/        input "in" float [-1,3]; output "out":0 = x * w with
//                       w = (1, 2, 3), "out":1 = the sum of each row [-1];
//                       one item per slice
//   two_outputs_slice2/ the same, two items per slice
//   two_outputs_slice8/ the same, eight items per slice
//   two_outputs_double/ the same archive; the manifest says "out":0 is double
//   onset_probe/        the onset networks' signature; output entry e, value v
//                       of every item, frame and pitch p: (0,0) harmonic 0,
//                       (0,1) harmonic 1, (1,0) harmonic 2, (1,1) harmonic 3,
//                       (2,0) harmonic 4, (2,1) harmonic 7 of the input,
//                       (3,0) the frame index, (3,1) p
//   onset_mismatch/     the onset manifest over an archive that gives
//                       [-1,3500,88,8]

#include <torch/script.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void makeTestModels_write(const std::string& dir, const torch::jit::Module& module, const std::string& manifest)
{
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir) / "variables");
    fs::create_directories(fs::path(dir) / "assets");
    module.save(dir + "/saved_model.pb");
    std::ofstream index(dir + "/variables/variables.index", std::ios::binary | std::ios::trunc);
    index << manifest;
    std::ofstream data(dir + "/variables/variables.data-00000-of-00001", std::ios::binary | std::ios::trunc);
    if (!index || !data)
        throw std::runtime_error("cannot write " + dir);
}

std::string makeTestModels_twoOutputManifest(int slice, const char* firstType)
{
    return "# two outputs of one operation\nondivo-model-manifest 1\ntag serve\nslice " + std::to_string(slice)
           + "\ninput in float -1 3\noutputs 2\noutput out 0 " + firstType + " -1 3\noutput out 1 float -1\n";
}

const char* const makeTestModels_onsetManifest = "ondivo-model-manifest 1\n"
                                                 "tag serve\n"
                                                 "input serving_default_input_1 float -1 3500 88 16\n"
                                                 "outputs 1\n"
                                                 "output StatefulPartitionedCall 0 float -1 3500 88 4 2\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_test_models <folder>\n";
        return 2;
    }
    const std::string out = argv[1];
    try {
        torch::jit::Module two("TwoOutputs");
        two.register_parameter("w", torch::tensor({1.0f, 2.0f, 3.0f}), false);
        two.define(R"JIT(
def forward(self, x):
    return x * self.w, x.sum(1)
)JIT");
        makeTestModels_write(out + "/two_outputs", two, makeTestModels_twoOutputManifest(1, "float"));
        makeTestModels_write(out + "/two_outputs_slice2", two, makeTestModels_twoOutputManifest(2, "float"));
        makeTestModels_write(out + "/two_outputs_slice8", two, makeTestModels_twoOutputManifest(8, "float"));
        makeTestModels_write(out + "/two_outputs_double", two, makeTestModels_twoOutputManifest(1, "double"));

        torch::jit::Module probe("OnsetProbe");
        probe.define(R"JIT(
def forward(self, x):
    n = x.size(0)
    frames = torch.arange(3500, dtype=x.dtype).view(1, 3500, 1).expand(n, 3500, 88)
    pitches = torch.arange(88, dtype=x.dtype).view(1, 1, 88).expand(n, 3500, 88)
    parts = [x[:, :, :, 0], x[:, :, :, 1], x[:, :, :, 2], x[:, :, :, 3], x[:, :, :, 4], x[:, :, :, 7], frames, pitches]
    return torch.stack(parts, 3).reshape(n, 3500, 88, 4, 2)
)JIT");
        makeTestModels_write(out + "/onset_probe", probe, makeTestModels_onsetManifest);

        torch::jit::Module mismatch("OnsetMismatch");
        mismatch.define(R"JIT(
def forward(self, x):
    return x[:, :, :, 0:8]
)JIT");
        makeTestModels_write(out + "/onset_mismatch", mismatch, makeTestModels_onsetManifest);
    } catch (const c10::Error& e) {
        std::cerr << "make_test_models: " << e.what_without_backtrace() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "make_test_models: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
