#pragma once

#include "zoreduv_global.h"

#include <QString>
#include <QtGlobal>

class HarmonyData;
class Key;
class QFont;
class XmlNode;

namespace VezEdaviv {

class MusicMultiString;

// The ways a harmony can be written. The numbers are those of the files and
// of the document interface; any other number counts as "none".
enum HarmonyInterpretationType {
    HarmonyFunctional = 0,    // German function theory ("functional")
    HarmonyRomanNumeral = 1,  // "romanNumeral"
    HarmonyDegrees = 2,       // scale degrees ("degrees")
    HarmonyJazz = 3,          // jazz chord names ("jazz")
    HarmonyFiguredBass = 4,   // "figuredBass"
    HarmonyNone = 5
};

// The chord an interpretation stands for, as five entries in chord-member
// order (root, third, fifth, then added members). Each entry holds the letter
// step (0 C .. 6 B, -1 for an empty entry), the alteration in semitones
// against the natural letter and the member's interval number above the
// chord root (255 for an empty entry). Of the chord "with bass" the first
// entry is the bass note.
struct ZOREDUV_EXPORT ChordTones
{
    static constexpr int Size = 5;
    static constexpr quint8 EmptyMember = 255;

    int steps[Size];
    int alterations[Size];
    quint8 members[Size];

    ChordTones() { clear(); }
    void clear();
    bool isEmpty() const { return steps[0] < 0; }
    // Number of leading entries that are not empty.
    int count() const;
};

// How one harmony is written: a function-theory symbol, a Roman numeral, a
// scale degree, a jazz chord name or a figured-bass figure. Each kind knows
// its file form, the chord it stands for in a key, and its symbol's layout.
// An interpretation lives in exactly one harmony record, which owns it.
class ZOREDUV_EXPORT HarmonyInterpretation
{
public:
    HarmonyInterpretation();
    virtual ~HarmonyInterpretation();
    HarmonyInterpretation& operator=(const HarmonyInterpretation&) = delete;

    virtual int type() const = 0;
    // Reads the children of an "interpretation" element; fields whose child is
    // missing keep their values. Returns 0.
    virtual int ReadXML(XmlNode element) = 0;
    // Appends an "interpretation" element to parent. Returns 0.
    virtual int WriteXML(XmlNode parent) const = 0;
    virtual HarmonyInterpretation* Clone() const = 0;

    // Fills the record's root, bass and tones from the chord without bass and
    // the chord with bass (whose first entry is the bass note). An empty chord
    // leaves a record without root, bass or tones.
    static void buildTones(HarmonyData* record, const ChordTones& withoutBass, const ChordTones& withBass);

    // The record's root, bass and tones from this interpretation read in key.
    virtual void toHarmony(HarmonyData* record, const Key& key) const = 0;
    // The symbol laid out in font; the caller owns it.
    virtual MusicMultiString* createText(const QFont& font) const = 0;
    virtual bool isShortened() const { return false; }

    // Shown instead of a symbol by an interpretation without content.
    QString emptyText;

protected:
    HarmonyInterpretation(const HarmonyInterpretation& other) = default;
};

// A new default interpretation of the kind; null for any other number.
ZOREDUV_EXPORT HarmonyInterpretation* createInterpretation(int type);
// The kind's name in files; empty for "none" and any other number.
ZOREDUV_EXPORT QString interpretationTypeName(int type);
// The kind of a name (exact, case-sensitive); empty or unknown names give "none".
ZOREDUV_EXPORT int interpretationTypeFromName(const QString& name);
// A new interpretation read from an "interpretation" element; null when its
// "type" is missing or names no kind.
ZOREDUV_EXPORT HarmonyInterpretation* readInterpretation(XmlNode element);

} // namespace VezEdaviv
