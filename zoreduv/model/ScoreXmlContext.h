#pragma once

#include "base/Clef.h"
#include "base/Key.h"
#include "fileformat/XmlNode.h"
#include "zoreduv_global.h"

#include <string>

class DurationalObj;
class NChord;
class NoteObj;
class Tuplet;

// Process-wide state of the score XML readers and writers beside the write
// mode, code page, log and lost-feature count of XmlValues: the clef and key in
// effect while a voice's objects are read, the page-object context, the chord
// whose heads are read or written, and the writers' system range. GUI thread
// only; one score is read or written at a time.
namespace ScoreXml {

// ---- state -------------------------------------------------------------------
ZOREDUV_EXPORT void setReadingClef(const Clef& clef);
ZOREDUV_EXPORT void setReadingKey(const Key& key);
ZOREDUV_EXPORT Clef readingClef();
ZOREDUV_EXPORT Key readingKey();

// True only while the page background reads or writes its list.
ZOREDUV_EXPORT void setPageObjectContext(bool on);
ZOREDUV_EXPORT bool pageObjectContext();

// The chord whose heads are being read or written (null outside), and the head index.
ZOREDUV_EXPORT void setCurrentChord(NChord* chord, int head = -1);
ZOREDUV_EXPORT NChord* currentChord();
ZOREDUV_EXPORT int currentHeadIndex();

// The systems the score writer writes; first below 0 means all.
ZOREDUV_EXPORT void setSystemRange(int first, int last);
ZOREDUV_EXPORT int systemRangeFirst();
ZOREDUV_EXPORT int systemRangeLast();

// ---- small value helpers -------------------------------------------------------
// Adds an element at position (0 or more inserts before that child, anything
// else appends).
ZOREDUV_EXPORT XmlNode insertElement(XmlNode parent, const char* name, int position);
// A decimal in staff spaces as quarters: value x 4, truncated toward zero; 0
// when absent.
ZOREDUV_EXPORT int readQuarters(XmlNode node, const char* name);
// Appends a colour as six hex digits red, green, blue.
ZOREDUV_EXPORT void addColor(XmlNode node, const char* name, quint32 color);
// Appends "true".
ZOREDUV_EXPORT void addTrue(XmlNode node, const char* name);
// True when the attribute is exactly the text.
ZOREDUV_EXPORT bool attributeIs(XmlNode node, const char* name, const char* text);
// Raises the lost-feature count by count when mode is below minMode; answers
// whether the feature may be written.
ZOREDUV_EXPORT bool writableFrom(int minMode, int count = 1);

// ---- shared pieces of the durational elements ----------------------------------
// The note value step of a "base" text: "2/1" gives -1, "1/N" the number of
// halvings of N down to 1, clamped to 8 (1/256); missing or short gives 0.
ZOREDUV_EXPORT int stepFromBase(const char* base);
// Reads the "tempo" attribute of a chord or rest; rewrites it in the tree when
// a value was clamped.
ZOREDUV_EXPORT void readTempoAttribute(DurationalObj* obj, XmlNode element);
ZOREDUV_EXPORT void writeTempoAttribute(const DurationalObj* obj, XmlNode element);
// "base" (step), "dots", optionally "noDuration", and the "tuplet" child.
ZOREDUV_EXPORT void readDurationChild(DurationalObj* obj, XmlNode duration, bool withNoDuration);
ZOREDUV_EXPORT void readTupletChild(DurationalObj* obj, XmlNode duration);
ZOREDUV_EXPORT void writeBase(XmlNode duration, int step);
ZOREDUV_EXPORT void writeTupletChild(XmlNode duration, const Tuplet& tuplet);
// The display attributes every durational element shares (not "xShift").
ZOREDUV_EXPORT void readCommonDisplay(DurationalObj* obj, XmlNode display);
// "small", "postGrace" and "invisible" for the set flags.
ZOREDUV_EXPORT void writeCommonDisplayFlags(const DurationalObj* obj, XmlNode display);
// The "beam" child of chords and rests.
ZOREDUV_EXPORT void readBeamChild(DurationalObj* obj, XmlNode beam);
ZOREDUV_EXPORT void writeBeamChild(const DurationalObj* obj, XmlNode element, int shift);

// ---- drawing-object lists ------------------------------------------------------
// Reads a list element into the object's drawing objects, replacing the ones
// it held; an object of a kind that cannot be read is logged and left out, in
// the tree too. Answers false when no object was read (the caller removes the
// element from the tree).
ZOREDUV_EXPORT bool readDrawObjects(NoteObj* obj, XmlNode element);
// Writes the object's list under elementName at position; nothing without objects.
ZOREDUV_EXPORT void writeDrawObjects(const NoteObj* obj, XmlNode parent, const char* elementName, int position);

} // namespace ScoreXml
