#pragma once

// The manifest of a model folder (variables/variables.index): which tags the
// model carries, which operations feed and fetch its tensors, and their types
// and shapes. The format is described in platform/tensorflow/README.md.

#include "TfCApi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tfAdapter {

struct TensorSpec
{
    std::string operation;
    int index = 0;                // output index of the operation (inputs: 0)
    TF_DataType type = TF_FLOAT;
    std::vector<int64_t> dims;    // -1: any size

    // Whether a tensor of that type and these sizes fits; else a message.
    bool accepts(TF_DataType t, const std::vector<int64_t>& sizes, std::string& message) const;
    std::string shapeText() const;
};

struct Manifest
{
    static constexpr int currentVersion = 1;

    int version = 0;
    std::vector<std::string> tags;
    int sliceItems = 1;
    std::vector<TensorSpec> inputs;  // in the order of forward's arguments
    std::vector<TensorSpec> outputs; // in the order of forward's results

    // Reads the manifest text; false with a message on any fault.
    bool parse(const std::string& text, std::string& message);
    bool hasTag(const std::string& tag) const;
    // Whether the batch can be cut along the first dimension (every input
    // and output has two or more dimensions).
    bool sliceable() const;
};

// The type's manifest name ("float", ...); empty for unsupported types.
const char* typeName(TF_DataType t);

} // namespace tfAdapter
