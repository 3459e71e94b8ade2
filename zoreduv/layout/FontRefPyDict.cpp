// The script-dictionary form of a font handle: the plain-value form of
// FontRef::WriteDict and FontRef::ReadDict carried into and out of the
// bridge's dictionaries.
#include "layout/FontRef.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"

namespace {

const char* const kFontKeys[] = {"face",      "height",   "width",          "weight", "italic",
                                 "underline", "strikeOut", "charSet", "pitchAndFamily", "color"};

} // namespace

PyObject* FontRef::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    if (!dict)
        return nullptr;
    const QVariantMap values = WriteDict();
    for (const char* key : kFontKeys) {
        const auto it = values.constFind(QLatin1String(key));
        if (it != values.constEnd())
            pyDictSetVariant(dict, key, it.value());
    }
    return dict;
}

bool FontRef::ReadPyDict(PyObject* dict)
{
    QVariantMap values;
    for (const char* key : kFontKeys) {
        const QVariant value = scriptDictValue(dict, key);
        if (value.isValid())
            values.insert(QLatin1String(key), value);
    }
    return ReadDict(values);
}
