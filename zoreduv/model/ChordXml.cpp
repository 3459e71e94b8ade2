// Score XML of chords ("chord"), their note heads ("head") and lyric verses
// ("verse").
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/NoteHead.h"
#include "model/ScoreXmlContext.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"

#include <cstring>

using namespace ScoreXml;

namespace {

// The index is the articulation code. Codes 1 and 2 act as bits, so 3 is both together, while 4 to
// 8 stand alone. Entry 0 has no name and must never be passed on as text.
const char* const kChordXmlArticulations[9] = {nullptr, "staccato", "tenuto", "staccato tenuto", "staccatissimo",
                                               "normalAccent", "strongAccent", "weakBeat", "strongBeat"};
// The position of a letter is its diatonic step above C, so the order matters: reading searches
// the string and writing indexes it with a remainder of 7.
const char kChordXmlLetters[] = "CDEFGAB";

// The diatonic step of the key's major tonic (C-flat major counted as 7).
int chordXmlKeyTerm(const Key& key)
{
    // One step of the code is a fifth, which is four diatonic steps: code 7 gives 28 % 7 = 0 (C)
    // and code 8 gives 32 % 7 = 4 (G). Code 0 would also give 0, hence its special case.
    const int k = key.Code();
    return k == 0 ? 7 : (4 * k) % 7;
}

// True while the single-part save writes a chord whose voice is the only one
// its stave shows.
bool chordXmlSoleVisible(const NoteObj* obj)
{
    // A chord without a voice or stave yields false, so its hiding attributes are still written.
    return xmlSinglePartWriting() && obj->voice && obj->voice->stave && obj->voice->stave->NVoicesVisible() == 1;
}

int chordXmlLegacyFallback()
{
    // Without a library context the code page is derived from character set 0.
    const LibraryContext* impl = LibraryContext::instance();
    return codePageForCharset(impl ? impl->propsGeneral().charSet : 0);
}

// The lyrics font code page of verse p of the voice (the last font when the
// voice has fewer); the legacy fallback without a voice.
int chordXmlVerseCodePage(const NoteObj* obj, int p)
{
    if (!obj->voice || obj->voice->fonts.isEmpty())
        return chordXmlLegacyFallback();
    // With two fonts, verse 3 uses font 1. The list is known not to be empty here, so the index
    // cannot become -1.
    const int i = qMin(p, obj->voice->fonts.size() - 1);
    return obj->voice->fonts.at(i).CodePage(chordXmlLegacyFallback());
}

int chordXmlFirstFontCodePage(const NoteObj* obj)
{
    return chordXmlVerseCodePage(obj, 0);
}

void chordXmlWriteHeads(NChord* chord, XmlNode heads)
{
    // A head takes its clef and key from the current chord while it is written, so the chord must
    // be set around the loop. It is reset at the end so that a later head is not measured against
    // this chord.
    setCurrentChord(chord, 0);
    for (int i = 0; i < chord->nHeads; ++i) {
        setCurrentChord(chord, i);
        chord->heads[i].WriteZRDX(heads, chord->HeadTied(i, false), chord->HeadTied(i, true));
    }
    setCurrentChord(nullptr);
}

} // namespace

// ---- note heads -----------------------------------------------------------------

int NoteHead::ReadZRDX(XmlNode element, bool* tieEnd, bool* tieBegin)
{
    // While a chord is being read it is the current chord and supplies clef and key; without one
    // the reading state does. The result is 1 for a bad pitch, otherwise that of the child
    // sequence.
    NChord* owner = currentChord();
    chord = owner;
    const Clef clef = owner ? owner->clef : readingClef();
    const Key key = owner ? owner->key : readingKey();

    const char* pitchText = element.getAttribute("pitch");
    // The test for an empty text must come first, since strchr would find a null character at the
    // end of the letters. A one-letter text then fails the digit test, because its second
    // character is the terminator.
    const char* letter = pitchText && *pitchText ? std::strchr(kChordXmlLetters, pitchText[0]) : nullptr;
    if (!letter || pitchText[1] < '0' || pitchText[1] > '9') {
        xmlLog("Error: element <%s>: attribute \"%s\" malformed\n", element.name(), "pitch");
        return 1;
    }
    // The stored pitch is relative to key and clef. "G4" is 7 * 4 + 4 = 32; with a key term of 0
    // and a clef base of 28 it is stored as 4. WriteZRDX adds both terms back.
    const int stored = 7 * (pitchText[1] - '0') + int(letter - kChordXmlLetters) - chordXmlKeyTerm(key) - clef.Base();
    if (stored < -64 || stored > 63) {
        xmlLog("Error: element <%s>: attribute \"%s\" out of range\n", element.name(), "pitch");
        return 1;
    }
    SetPitch(stored);
    if (XmlAttr::getAttributeBool(element, "silent", false))
        SetSilent(true);
    if (const char* shapeText = element.getAttribute("shape")) {
        // An unknown shape name matches nothing and leaves the shape as it was; it is not an
        // error.
        for (int s = 1; s <= ShapeFilledSquare; ++s) {
            if (std::strcmp(shapeText, noteHeadShapeName(s)) == 0)
                shape = qint8(s);
        }
    }
    if (attributeIs(element, "otherSide", "true"))
        otherSide = true;
    // In a small chord the attribute is ignored, as the size already comes from the chord. The
    // owner's display flags must therefore be known before its heads are read.
    if (!owner || !owner->IsSmall())
        small = attributeIs(element, "small", "true");
    if (attributeIs(element, "notationStaff", "up"))
        notationStaff = -1;
    else if (attributeIs(element, "notationStaff", "down"))
        notationStaff = 1;

    static const XmlChildSequence::Kind kKinds[2] = {{"alter", 0, 1}, {"tie", 0, 1}};
    XmlChildSequence sequence(kKinds, 2);
    // Stays 0 when there is no "alter" child, which means an unaltered note rather than "as the
    // key says".
    int absStep = 0;
    const int result = sequence.read(element, [&](int kind, XmlNode child) {
        if (kind == 0) {
            absStep = XmlAttr::getAttributeInt(child, "step", 0);
            if (attributeIs(child, "display", "force"))
                SetAlterDisplay(1);
            else if (attributeIs(child, "display", "suppress"))
                SetAlterDisplay(2);
            else if (attributeIs(child, "display", "parenth"))
                SetAlterDisplay(3);
            const int shift = readQuarters(child, "xShift");
            // An explicit shift replaces the automatic one; keeping both would count the
            // displacement twice when an older format writes their sum.
            if (shift != 0) {
                accXShift = qint8(shift);
                accAutoXShift = 0;
            }
        } else {
            // The tie flags are only ever raised here, so the caller must start them at false.
            // Either pointer may be null.
            if (XmlAttr::getAttributeBool(child, "begin", false) && tieBegin)
                *tieBegin = true;
            if (XmlAttr::getAttributeBool(child, "end", false) && tieEnd)
                *tieEnd = true;
            if (attributeIs(child, "explicitOrientation", "up"))
                tieOrientation = 1;
            else if (attributeIs(child, "explicitOrientation", "down"))
                tieOrientation = -1;
            if (attributeIs(child, "shape", "normal"))
                tieShape = 0;
            else if (attributeIs(child, "shape", "dashed"))
                tieShape = 1;
            else if (attributeIs(child, "shape", "dotted"))
                tieShape = 2;
        }
        return true;
    });
    // The file holds the absolute alteration, the head the difference from the key. Where the key
    // raises the step by 1, a step of 1 is stored as 0 and a missing "alter" as -1.
    SetAlter(absStep - key.Alteration(stored));
    return result;
}

int NoteHead::WriteZRDX(XmlNode heads, bool tieEnd, bool tieBegin) const
{
    // The chord being written takes precedence over the head's own back pointer; with neither, a
    // default clef and key are used.
    const NChord* owner = currentChord() ? currentChord() : chord;
    const Clef clef = owner ? owner->clef : Clef();
    const Key key = owner ? owner->key : Key();
    XmlNode e = heads.addChild("head");

    // Pitches outside the ten octaves one digit can name are clamped to them.
    const int n = qBound(0, chordXmlKeyTerm(key) + clef.Base() + Pitch(), 69);
    // The remainder picks the letter and the quotient the octave: 32 gives "G4", and the upper
    // limit 69 gives "B9".
    const char pitchText[3] = {kChordXmlLetters[n % 7], char('0' + n / 7), 0};
    e.addAttribute("pitch", pitchText);
    if (IsSilent())
        addTrue(e, "silent");
    // Shapes below ShapeOpenDiamond go into every format, the later ones only from generation 3
    // on.
    if (shape >= 1 && shape <= ShapeFilledSquare && (shape < ShapeOpenDiamond || writableFrom(3)))
        e.addAttribute("shape", noteHeadShapeName(shape));
    // The side is written only if the chord has a manual shift or has its automatic shift turned
    // off.
    if (otherSide && owner && (owner->xShift != 0 || owner->noAutoXShift) && writableFrom(4))
        addTrue(e, "otherSide");
    if (small && owner && !owner->IsSmall() && writableFrom(5))
        addTrue(e, "small");
    if (notationStaff != 0 && writableFrom(5))
        e.addAttribute("notationStaff", notationStaff > 0 ? "down" : "up");

    const int absStep = Alter() + key.Alteration(Pitch());
    // Formats up to 3 get the manual and automatic shifts as one sum, so 2 and 3 are written as 5
    // quarters; newer ones get the manual part alone.
    const int shift = xmlWriteMode() <= 3 ? accXShift + accAutoXShift : accXShift;
    const int display = AlterDisplay();
    // The child is left out when there is nothing to say, which is lossless because reading takes
    // a missing step as 0.
    if (absStep != 0 || display != 0 || shift != 0) {
        XmlNode alter = e.addChild("alter");
        if (absStep != 0)
            XmlAttr::addAttributeInt(alter, "step", absStep);
        if (display == 1)
            alter.addAttribute("display", "force");
        else if (display == 2 && !(owner && chordXmlSoleVisible(owner)))
            alter.addAttribute("display", "suppress");
        else if (display == 3)
            alter.addAttribute("display", "parenth");
        if (shift != 0)
            XmlAttr::addAttributeScaled(alter, "xShift", shift, 4);
    }
    if (tieEnd || tieBegin) {
        XmlNode tie = e.addChild("tie");
        if (tieEnd)
            addTrue(tie, "end");
        if (tieBegin)
            addTrue(tie, "begin");
        if (tieOrientation != 0 && writableFrom(3))
            tie.addAttribute("explicitOrientation", tieOrientation > 0 ? "up" : "down");
        // The normal shape 0 is expressed by leaving the attribute out.
        if ((tieShape == 1 || tieShape == 2) && writableFrom(4))
            tie.addAttribute("shape", tieShape == 1 ? "dashed" : "dotted");
    }
    return 1;
}

// ---- lyric verses -----------------------------------------------------------------

int LyricSyllable::ReadZRDX(XmlNode element, int* verse)
{
    // The verse index goes back through the pointer, which may be null; a missing "i" counts as 0.
    if (verse)
        *verse = XmlAttr::getAttributeInt(element, "i", 0);
    leftAligned = attributeIs(element, "align", "left");
    extender = XmlAttr::getAttributeBool(element, "extender", false);
    hyphen = XmlAttr::getAttributeBool(element, "hyphen", false);
    melisms = XmlAttr::getAttributeBool(element, "melisms", false);
    const wchar_t* number = XmlAttr::getAttributeW(element, "verseNumber");
    verseNumber = number ? QString::fromWCharArray(number) : QString();
    // The file states the control positively and the field negatively, so a left-aligned verse
    // without the attribute gets noExtentControl set. For other alignments the field is not
    // touched.
    if (leftAligned)
        noExtentControl = !XmlAttr::getAttributeBool(element, "extentControl", false);
    const wchar_t* t = XmlAttr::getTextW(element);
    text = t ? QString::fromWCharArray(t) : QString();
    return 0;
}

int LyricSyllable::WriteZRDX(XmlNode lyric, int verse, bool symbol) const
{
    XmlNode e = lyric.addChild("verse");
    XmlAttr::addAttributeInt(e, "i", verse);
    if (leftAligned)
        e.addAttribute("align", "left");
    if (extender)
        addTrue(e, "extender");
    if (hyphen)
        addTrue(e, "hyphen");
    if (leftAligned && !noExtentControl && writableFrom(3))
        addTrue(e, "extentControl");
    if (melisms && writableFrom(4))
        addTrue(e, "melisms");
    if (!verseNumber.isEmpty())
        XmlAttr::addAttributeW(e, "verseNumber", verseNumber.toStdWString());
    if (!text.isEmpty()) {
        std::wstring w = text.toStdWString();
        // For a symbol font only the low byte of each character is kept, so 0xF041 becomes 0x41.
        // ReadZRDX of the chord applies toSymbolFontChars in the matching case.
        if (symbol) {
            for (wchar_t& c : w)
                c = wchar_t(c & 0xFF);
        }
        XmlAttr::addTextW(e, w);
    }
    return 1;
}

// ---- chords -------------------------------------------------------------------------

int NChord::ReadZRDX(XmlNode element, ZipIndex* /*source*/)
{
    // Set before any child is read, because each head computes its stored pitch from the chord's
    // clef and key.
    clef = readingClef();
    key = readingKey();
    // The heads come from the element only: an invisible chord without
    // "heads" has none.
    nHeads = 0;
    readTempoAttribute(this, element);

    // The position in this table is the case number in the switch below, so both must change
    // together. The table is not const because the display child can relax the entry for "heads".
    XmlChildSequence::Kind kinds[8] = {{"duration", 1, 1}, {"display", 0, 1}, {"stem", 0, 1}, {"beam", 0, 1},
                                       {"articulation", 0, 1}, {"lyric", 0, 1}, {"drawObjects", 0, 1},
                                       {"heads", 1, 1}};
    XmlChildSequence sequence(kinds, 8);
    // Remembers an empty "drawObjects" child, which is deleted only after the sequence has been
    // read so that the traversal does not lose its current node.
    XmlNode emptyDrawObjs;
    const int result = sequence.read(element, [&](int kind, XmlNode child) {
        switch (kind) {
        case 0:
            readDurationChild(this, child, true);
            return true;
        case 1: {
            readCommonDisplay(this, child);
            if (attributeIs(child, "notationStaff", "up"))
                SetNotationStaff(-1);
            else if (attributeIs(child, "notationStaff", "down"))
                SetNotationStaff(1);
            // Must follow readCommonDisplay, which supplies the flag. An invisible chord may then
            // come without "heads"; for others the child stays required.
            if (IsInvisible())
                kinds[7].minCount = 0;
            const int shift = readQuarters(child, "xShift");
            // The flag against automatic shifting is read only when there is no explicit shift;
            // the writer makes the same choice.
            if (shift != 0) {
                xShift = qint8(shift);
                autoXShift = 0;
            } else {
                noAutoXShift = XmlAttr::getAttributeBool(child, "noAutoXShift", false);
            }
            return true;
        }
        case 2: {
            if (attributeIs(child, "dir", "up"))
                SetStemDir(1);
            else if (attributeIs(child, "dir", "down"))
                SetStemDir(-1);
            // Tested after the direction, so an invisible stem ends as 3 whatever "dir" says.
            if (attributeIs(child, "invisible", "true"))
                SetStemDir(3);
            deltaStemLength = readQuarters(child, "lengthening");
            // Only the low three bits are kept, so a count of 9 becomes 1.
            SetTremoloBars(XmlAttr::getAttributeInt(child, "tremoloBars", 0) & 7);
            return true;
        }
        case 3:
            readBeamChild(this, child);
            return true;
        case 4: {
            const char* type = child.getAttribute("type");
            if (!type || !*type)
                return true;
            // Searching for both words makes "staccato tenuto" 1 + 2 = 3 in either order.
            // "staccatissimo" does not contain "staccato", so it stays 0 here and is found by the
            // loop as 4. An unknown name sets no articulation.
            int code = (std::strstr(type, "staccato") ? 1 : 0) + (std::strstr(type, "tenuto") ? 2 : 0);
            for (int c = 4; code == 0 && c <= 8; ++c) {
                if (std::strcmp(type, kChordXmlArticulations[c]) == 0)
                    code = c;
            }
            if (code != 0)
                SetArticulation(code);
            return true;
        }
        case 5: {
            const int mode = xmlWriteMode();
            int p = 0;
            for (XmlNode v = child.firstChild(); !v.isEmpty(); v = v.nextSibling(), ++p) {
                int previous = 0;
                // In formats up to 2 the text is read under the code page of the voice's first
                // lyrics font. The previous page is restored right after each syllable, so nothing
                // else is read under it.
                if (mode <= 2)
                    previous = setCodePage(chordXmlFirstFontCodePage(this));
                LyricSyllable syllable;
                int index = 0;
                syllable.ReadZRDX(v, &index);
                if (mode <= 2) {
                    setCodePage(previous);
                } else if (chordXmlVerseCodePage(this, p) == 42) {
                    toSymbolFontChars(syllable.text);
                    toSymbolFontChars(syllable.verseNumber);
                }
                // A verse index outside the range is dropped without failing the chord.
                if (index >= 0 && index < MaxVerses)
                    SetVerse(index, syllable);
            }
            return true;
        }
        case 6:
            if (!readDrawObjects(this, child))
                emptyDrawObjs = child;
            return true;
        default: {
            nHeads = 0;
            setCurrentChord(this);
            int k = 0;
            bool ok = true;
            // The ends of a tie each head carries: the chord is tied where
            // any head is, and a head without that end is left out of it.
            int headTies[MaxHeads] = {};
            int chordTies = 0;
            XmlNode h = child.firstChild("head");
            while (!h.isEmpty()) {
                ++k;
                // Fetched before the head may be deleted, as a deleted node can no longer lead to
                // its sibling.
                XmlNode next = h.nextSibling("head");
                // Heads beyond the array's capacity are removed from the element and reading
                // continues, so the XML keeps no more heads than the chord.
                if (nHeads >= MaxHeads) {
                    h.deleteNode();
                    h = next;
                    continue;
                }
                NoteHead& head = heads[nHeads];
                // The slot is reset first so that nothing from a head stored there earlier shows
                // through attributes this element leaves out.
                head = NoteHead();
                head.chord = this;
                bool tieEnd = false;
                bool tieBegin = false;
                if (head.ReadZRDX(h, &tieEnd, &tieBegin) != 0) {
                    logElementReadError(k, h);
                    ok = false;
                    // Leaves the loop instead of returning, so that the current chord is still
                    // reset below.
                    break;
                }
                headTies[nHeads] = (tieEnd ? NoteHead::UntiedEnd : 0) | (tieBegin ? NoteHead::UntiedBegin : 0);
                chordTies |= headTies[nHeads];
                ++nHeads;
                h = next;
            }
            setCurrentChord(nullptr);
            if (chordTies != 0) {
                SetTies((chordTies & NoteHead::UntiedEnd) != 0, (chordTies & NoteHead::UntiedBegin) != 0);
                // Each head records the tie ends it lacks: if only the first of two heads begins a
                // tie, the first gets 0 and the second UntiedBegin.
                for (int i = 0; i < nHeads; ++i)
                    heads[i].untied = qint8(chordTies & ~headTies[i]);
            }
            return ok;
        }
        }
    });
    // Done before the result is checked, so the empty child goes away even when the chord could
    // not be read.
    if (!emptyDrawObjs.isEmpty())
        emptyDrawObjs.deleteNode();
    if (result != 0)
        return result;
    OrderHeads();
    // When normalizing changed the notation staves, the heads in the element are out of date. They
    // are removed and written again from the chord, after OrderHeads, so the new elements follow
    // the sorted order.
    if (normalizeNotationStaff()) {
        XmlNode headsElement = element.child("heads");
        if (!headsElement.isEmpty()) {
            while (!headsElement.firstChild("head").isEmpty())
                headsElement.firstChild("head").deleteNode();
            chordXmlWriteHeads(this, headsElement);
        }
    }
    return 0;
}

int NChord::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    const int mode = xmlWriteMode();
    XmlNode e = insertElement(parent, "chord", position);
    writeTempoAttribute(this, e);

    XmlNode duration = e.addChild("duration");
    writeBase(duration, step);
    if (HasNoDuration())
        addTrue(duration, "noDuration");
    if (NDots() != 0)
        XmlAttr::addAttributeInt(duration, "dots", NDots());
    writeTupletChild(duration, tuplet);

    const int shiftValue = mode <= 3 ? xShift + autoXShift : xShift;
    // Hidden dots matter only if the chord has dots; otherwise the flag alone creates no display
    // child.
    const bool dotsHidden = NDots() != 0 && dotsInvisible;
    if (color != 0 || NotationStaff() != 0 || IsSmall() || IsPostGrace() || IsInvisible() || dotsHidden
        || shiftValue != 0 || noAutoXShift) {
        XmlNode display = e.addChild("display");
        if (!isBlackColor(int(color)))
            addColor(display, "color", color);
        if (NotationStaff() != 0)
            display.addAttribute("notationStaff", NotationStaff() < 0 ? "up" : "down");
        writeCommonDisplayFlags(this, display);
        if (dotsHidden && !chordXmlSoleVisible(this))
            addTrue(display, "dotsInvisible");
        if (shiftValue != 0) {
            XmlAttr::addAttributeScaled(display, "xShift", shiftValue, 4);
        } else if (noAutoXShift) {
            // Formats before 4 cannot express the flag. If it was the only reason for the display
            // child, that child is now empty and is taken out again.
            if (writableFrom(4))
                addTrue(display, "noAutoXShift");
            else if (display.attributeCount() == 0)
                display.deleteNode();
        }
    }

    // The stem and beam compensations of the older generations need the
    // engraving's recorded stem and beam values; they are 0 here.
    const int stemDir = StemDir();
    if (stemDir != 0 || deltaStemLength != 0 || TremoloBars() != 0) {
        XmlNode stem = e.addChild("stem");
        // Direction 3 means an invisible stem, so it must be tested before the sign, which would
        // write it as "up".
        if (stemDir == 3)
            addTrue(stem, "invisible");
        else if (stemDir != 0)
            stem.addAttribute("dir", stemDir > 0 ? "up" : "down");
        if (deltaStemLength != 0)
            XmlAttr::addAttributeScaled(stem, "lengthening", deltaStemLength, 4);
        if (TremoloBars() != 0)
            XmlAttr::addAttributeInt(stem, "tremoloBars", TremoloBars());
    }
    if (Step() >= 3 && (BeamOffset() != 0 || BeamSlope() != 0 || beam != BeamAuto))
        writeBeamChild(this, e, BeamOffset());
    const int art = Articulation();
    // The range check keeps the table's null entry and anything past its end from being used.
    if (art >= 1 && art <= 8)
        e.addChild("articulation").addAttribute("type", kChordXmlArticulations[art]);

    const int nVerses = NVerses();
    // The verse list is touched only when there are verses. Empty places are skipped but keep
    // their number: with verses 0 and 2 present, "i" is 0 and 2, so the gap survives reading.
    if (nVerses > 0) {
        XmlNode lyric = e.addChild("lyric");
        for (int i = 0; i < nVerses; ++i) {
            const LyricSyllable* syllable = verses->at(i);
            if (!syllable)
                continue;
            if (mode <= 2) {
                const int previous = setCodePage(chordXmlFirstFontCodePage(this));
                syllable->WriteZRDX(lyric, i, false);
                setCodePage(previous);
            } else {
                syllable->WriteZRDX(lyric, i, chordXmlVerseCodePage(this, i) == 42);
            }
        }
    }
    writeDrawObjects(this, e, "drawObjects", -1);
    // The child is added even for a chord without heads, because reading requires it unless the
    // chord is invisible. It comes last, as in the reader's table.
    chordXmlWriteHeads(this, e.addChild("heads"));
    return 1;
}
