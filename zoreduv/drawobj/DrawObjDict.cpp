// The dictionary form of the common attributes (the scripting interface) and
// the accessors every kind's dictionary form uses. Values are checked for
// their type and range; a missing key or a value that does not fit gives the
// field's default.
#include "drawobj/DrawObj.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"
#include "model/ScoreXmlContext.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace {

bool dictPageContext(const DrawObj& obj)
{
    return obj.IsPageObject() || ScoreXml::pageObjectContext();
}

} // namespace

// A kind that does not override this gives the script the integer 0 in place of a dictionary.
PyObject* DrawObj::WritePyDict() const
{
    return scriptIntObject(0);
}

bool DrawObj::DictGetBool(PyObject* dict, const char* key, bool def)
{
    double value = 0.0;
    return scriptDictNumber(dict, key, value) ? value != 0.0 : def;
}

QString DrawObj::DictGetString(PyObject* dict, const char* key, const QString& def)
{
    QString value;
    return scriptDictText(dict, key, value) ? value : def;
}

int DrawObj::DictGetScaled(PyObject* dict, const char* key, int factor, int def)
{
    double value = 0.0;
    if (!scriptDictNumber(dict, key, value))
        return def;
    // Truncation goes towards zero: -2.75 with factor 10 gives -27. The checks must come before
    // the cast, since converting NaN or a value beyond the int range is undefined, and NaN would
    // pass both range comparisons.
    const double scaled = std::trunc(value * factor);
    if (!std::isfinite(scaled) || scaled < double(std::numeric_limits<int>::min())
        || scaled > double(std::numeric_limits<int>::max()))
        return def;
    return int(scaled);
}

void DrawObj::DictSetBool(PyObject* dict, const char* key, bool value)
{
    pyDictSetVariant(dict, key, value);
}

void DrawObj::DictSetInt(PyObject* dict, const char* key, int value)
{
    pyDictSetVariant(dict, key, value);
}

void DrawObj::DictSetString(PyObject* dict, const char* key, const QString& value)
{
    pyDictSetVariant(dict, key, value);
}

void DrawObj::DictSetScaled(PyObject* dict, const char* key, int value, int divisor)
{
    // The division is done in double, so 15 with divisor 10 is stored as 1.5. A divisor of 0
    // stores nothing.
    if (divisor != 0)
        pyDictSetVariant(dict, key, double(value) / divisor);
}

void DrawObj::DictSetColor(PyObject* dict, const char* key, int color, int def)
{
    // Both colours are masked, so a difference in the top byte alone counts as equal. A missing
    // key stands for def, so the reading side needs the same default.
    const int rgb = color & 0xFFFFFF;
    if (rgb != (def & 0xFFFFFF))
        pyDictSetVariant(dict, key, rgb);
}

void DrawObj::ReadBasicDict(PyObject* dict)
{
    if (dictPageContext(*this)) {
        SetPageFilter(DictGetBool(dict, "firstPage", true), DictGetBool(dict, "oddPagesExceptFirst", true),
                      DictGetBool(dict, "evenPages", true));
    }
    QString tagText;
    // A missing tag keeps the present one, while the attributes read below fall back to their
    // defaults.
    if (scriptDictText(dict, "tag", tagText))
        SetTagFromText(tagText.toLatin1().constData());
    anchorMode.ReadDict(dict);
    const int range = pyDictGetInt(dict, "noteRange", 0);
    // A value outside 0 to 4095 becomes 0 and is not masked: masking would turn -1 into 4095 and
    // 4097 into 1.
    SetNoteRange(range >= 0 && range <= NoteRangeMask ? range : 0);
    noAdjust = DictGetBool(dict, "noAdjust", false);
    if (DictGetBool(dict, "behindNotes", false))
        flags |= BehindNotesFlag;
    else
        flags &= ~BehindNotesFlag;
    continued = DictGetBool(dict, "continued", false);
    // Depends on continued from the line above, so the two must stay in this order.
    drawNormal = continued && DictGetBool(dict, "drawNormal", false);
}

// Stores only what differs from the defaults ReadBasicDict assumes. The page form and the note
// form exclude each other here, whereas WriteBasic can write both into one element: in a page
// context no anchor mode, note range, noAdjust or continued is stored.
void DrawObj::WriteBasicDict(PyObject* dict) const
{
    const bool behind = flags & BehindNotesFlag;
    if (dictPageContext(*this)) {
        // A value below 0xE000 means that at least one page bit is cleared.
        if (behind || flags < 0xE000) {
            if (!(flags & FirstPageFlag))
                DictSetBool(dict, "firstPage", false);
            if (!(flags & OddPagesExceptFirstFlag))
                DictSetBool(dict, "oddPagesExceptFirst", false);
            if (!(flags & EvenPagesFlag))
                DictSetBool(dict, "evenPages", false);
            if (behind)
                DictSetBool(dict, "behindNotes", true);
        }
    } else if (!(anchorMode.IsDefault() && !behind && NoteRange() == 0 && !continued && tag == 0 && !noAdjust)) {
        anchorMode.WriteDict(dict);
        if (NoteRange() != 0)
            DictSetInt(dict, "noteRange", NoteRange());
        // For an object without two points noAdjust is not stored, even though it lets the branch
        // be entered.
        if (IsTwoPointObj() && noAdjust)
            DictSetBool(dict, "noAdjust", true);
        if (behind)
            DictSetBool(dict, "behindNotes", true);
        if (continued) {
            DictSetBool(dict, "continued", true);
            if (drawNormal)
                DictSetBool(dict, "drawNormal", true);
        }
    }
    // Stands outside both branches because the tag is stored in either context.
    if (tag != 0)
        DictSetString(dict, "tag", TagText());
}
