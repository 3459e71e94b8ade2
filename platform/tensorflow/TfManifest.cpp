/*
 * Turns the text of a model manifest into lists of tags, inputs and outputs, and checks tensors
 * against those entries. Parsing splits each line into words, reads numbers and types through
 * small helpers that return false on bad input, and stops at the first fault with a message.
 * Checks that span several entries, such as counts and duplicates, run only after the last line.
 * The session code relies on them when it builds operations by name and cuts batches along the
 * first dimension.
 */
#include "TfManifest.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace tfAdapter {

namespace {

bool tfManifest_type(const std::string& name, TF_DataType& out)
{
    // The names must stay in step with typeName, which maps the same four types back for messages.
    static const struct { const char* name; TF_DataType type; } types[] = {
        {"float", TF_FLOAT}, {"double", TF_DOUBLE}, {"int32", TF_INT32}, {"int64", TF_INT64}};
    for (const auto& t : types) {
        if (name == t.name) {
            out = t.type;
            return true;
        }
    }
    return false;
}

// Accepts a word only if all of it is a number within lo and hi, both inclusive. The caller must
// not use out after a false return, as it may already hold a number that was refused.
bool tfManifest_int(const std::string& word, long long lo, long long hi, long long& out)
{
    if (word.empty())
        return false;
    size_t used = 0;
    try {
        // stoll stops at the first character that does not fit and throws on no digits or
        // overflow. Comparing used with the length refuses "12x", where only 2 of 3 characters
        // were read.
        out = std::stoll(word, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == word.size() && out >= lo && out <= hi;
}

// Reads "<type> <dims...>" from the words from position first on.
bool tfManifest_typeAndDims(const std::vector<std::string>& words, size_t first, TensorSpec& spec)
{
    // No words after the type is valid and leaves dims empty, which describes a scalar.
    if (words.size() <= first || !tfManifest_type(words[first], spec.type))
        return false;
    for (size_t i = first + 1; i < words.size(); ++i) {
        long long d = 0;
        // The lower bound lets -1 through as the mark for any size; 0 is accepted as a real size.
        if (!tfManifest_int(words[i], -1, INT64_MAX, d))
            return false;
        spec.dims.push_back(int64_t(d));
    }
    return true;
}

} // namespace

const char* typeName(TF_DataType t)
{
    switch (t) {
    case TF_FLOAT: return "float";
    case TF_DOUBLE: return "double";
    case TF_INT32: return "int32";
    case TF_INT64: return "int64";
    // An empty string and not null, so accepts can test the first character to detect an
    // unsupported type.
    default: return "";
    }
}

std::string TensorSpec::shapeText() const
{
    std::string s = "[";
    for (size_t i = 0; i < dims.size(); ++i) {
        if (i)
            s += ",";
        // Dimensions of -1, 28, 28 give "[?,28,28]"; a scalar gives "[]".
        s += dims[i] < 0 ? std::string("?") : std::to_string(dims[i]);
    }
    return s + "]";
}

bool TensorSpec::accepts(TF_DataType t, const std::vector<int64_t>& sizes, std::string& message) const
{
    // The rank is compared first; the loop stops as soon as ok is false, so sizes is never read
    // past its end.
    bool ok = t == type && sizes.size() == dims.size();
    for (size_t i = 0; ok && i < dims.size(); ++i)
        ok = dims[i] < 0 || dims[i] == sizes[i];
    if (!ok) {
        // A temporary spec holds the received sizes just to print them with the same shapeText.
        // The message is written only on a mismatch.
        TensorSpec got;
        got.type = t;
        got.dims = sizes;
        const char* gotType = typeName(t);
        message = "tensor of " + operation + ":" + std::to_string(index) + " is " + (*gotType ? gotType : "unsupported")
                  + " " + got.shapeText() + ", expected " + typeName(type) + " " + shapeText();
    }
    return ok;
}

bool Manifest::hasTag(const std::string& tag) const
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool Manifest::sliceable() const
{
    // A single scalar or one-dimensional tensor is enough to rule out slicing for the whole model.
    for (const auto* list : {&inputs, &outputs})
        for (const TensorSpec& s : *list)
            if (s.dims.size() < 2)
                return false;
    return true;
}

bool Manifest::parse(const std::string& text, std::string& message)
{
    *this = Manifest();
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    long long declaredOutputs = -1;
    bool header = false;
    // Captures lineNo by reference, so the checks after the loop report the number of the last
    // line read. It hides the namespace's fail function inside parse.
    auto fail = [&](const std::string& what) {
        message = "manifest line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        // getline removes only the line feed; this drops the carriage return of files with Windows
        // line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> w;
        for (std::string f; fields >> f;)
            w.push_back(f);
        if (w.empty() || w[0][0] == '#')
            continue;
        long long n = 0;
        // The first line that is neither blank nor a comment must be the header, so no entry is
        // read before the version is known to be supported.
        if (!header) {
            if (w.size() != 2 || w[0] != "ondivo-model-manifest" || !tfManifest_int(w[1], 1, INT32_MAX, n))
                return fail("not a model manifest");
            if (n > currentVersion)
                return fail("manifest version " + w[1] + " is newer than this program reads ("
                            + std::to_string(currentVersion) + ")");
            version = int(n);
            header = true;
        } else if (w[0] == "tag" && w.size() == 2) {
            tags.push_back(w[1]);
        } else if (w[0] == "slice" && w.size() == 2 && tfManifest_int(w[1], 1, 1 << 20, n)) {
            // Between 1 and 1048576 items per run of the module. A value outside fails this
            // condition and ends in the malformed-entry branch, as it does for outputs.
            sliceItems = int(n);
        } else if (w[0] == "input" && w.size() >= 3) {
            TensorSpec s;
            s.operation = w[1];
            if (!tfManifest_typeAndDims(w, 2, s))
                return fail("bad input entry");
            inputs.push_back(s);
        } else if (w[0] == "outputs" && w.size() == 2 && tfManifest_int(w[1], 1, 1 << 20, n)) {
            declaredOutputs = n;
        } else if (w[0] == "output" && w.size() >= 4) {
            TensorSpec s;
            s.operation = w[1];
            long long idx = 0;
            if (!tfManifest_int(w[2], 0, INT32_MAX, idx) || !tfManifest_typeAndDims(w, 3, s))
                return fail("bad output entry");
            s.index = int(idx);
            outputs.push_back(s);
        } else {
            return fail("unknown or malformed entry '" + w[0] + "'");
        }
    }
    if (!header)
        return fail("not a model manifest");
    if (inputs.empty() || outputs.empty())
        return fail("no input or no output");
    // Catches a file that lost output lines. Without an outputs line the declared count is still
    // -1, which never matches.
    if (declaredOutputs != (long long)outputs.size())
        return fail("the output count does not match the output entries");
    std::set<std::pair<std::string, int>> seen;
    std::set<std::string> inputNames;
    for (const TensorSpec& s : inputs) {
        if (!inputNames.insert(s.operation).second)
            return fail("input " + s.operation + " given twice");
    }
    for (const TensorSpec& s : outputs) {
        // One operation may have several outputs with different indices, but no repeated pair. A
        // name used by an input is refused too, since operations are looked up by name and the two
        // would merge into one.
        if (!seen.insert({s.operation, s.index}).second || inputNames.count(s.operation))
            return fail("output " + s.operation + ":" + std::to_string(s.index) + " given twice");
    }
    for (const auto* list : {&inputs, &outputs}) {
        for (const TensorSpec& s : *list) {
            // Slices have varying item counts, and each slice's result is checked against this
            // spec, so a fixed first size would refuse them. Scalars and one-dimensional tensors
            // are exempt.
            if (s.dims.size() >= 2 && s.dims[0] != -1)
                return fail("the first dimension of " + s.operation + " must be -1 (items)");
        }
    }
    return true;
}

} // namespace tfAdapter
