// Score XML of the container levels: "system" with "barCount" and "staves",
// "staff" with "extraDistance" and "voices", "voice" with "lyricsSettings" and
// "noteObjects", and the dispatcher that turns the children of "noteObjects"
// into note objects.
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/ScoreXmlContext.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TempoMarks.h"
#include "model/VozOvudo.h"

#include "drawobj/DrawObj.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "scoredoc/Score.h"

#include <QDebug>
#include <QString>

#include <cstdlib>
#include <cstring>

using namespace ScoreXml;

namespace {

// Null when there is no system or no score; the callers test for it.
const CScoreLayout* systemXmlLayout(const System* system)
{
    return system && system->score ? &system->score->layout : nullptr;
}

// Turns the notation bits into a small number: 0x10 gives 1 and 0x20 gives 2, which WriteZRDX
// writes as "short" and "long". With 0 the attribute is left out.
int systemXmlKind(const System* system)
{
    return int((system->flags & System::InstrNotationMask) >> 4);
}

void systemXmlSetFlag(System* system, quint32 flag, bool on)
{
    system->flags = on ? (system->flags | flag) : (system->flags & ~flag);
}

// Writes a plain attribute and its single-view twin. Outside a mode save the
// plain attribute carries the normal value (when normalWritten) and the twin
// is added when the values differ; during a mode save only the plain
// attribute is written, with the value in force (when chosenWritten).
struct SystemXmlPair
{
    // The reader also uses the value of this attribute as the default of its twin.
    const char* plain;
    const char* single;
    std::string normalText;
    bool normalWritten;
    std::string singleText;
    // Kept apart from normalWritten, so that the twin is written even when the normal value is
    // left out, such as a left indent of -1 beside a single one of 30.
    bool differs;
    std::string chosenText;
    bool chosenWritten;
};

void systemXmlWritePair(XmlNode e, const SystemXmlPair& p)
{
    if (xmlSinglePartWriting()) {
        if (p.chosenWritten)
            e.addAttribute(p.plain, p.chosenText.c_str());
        return;
    }
    if (p.normalWritten)
        e.addAttribute(p.plain, p.normalText.c_str());
    // A missing twin reads back as the normal value, so it can be left out when both agree.
    // writableFrom is asked only when they differ.
    if (p.differs && writableFrom(3))
        e.addAttribute(p.single, p.singleText.c_str());
}

// A stave names its layout by the description the file gave the layout.
// Several stave layouts of one file may share a description (reading makes
// them unique by appending digits): the staves of a system that name a shared
// description take its layouts in order, each the first one after the layout
// of the stave before it that no earlier stave of the system took. A stave
// whose layout name matches no stave layout takes the layout at its position
// among the staves read so far. In both cases the unique name of the layout
// is written into the element, so that the double-name check below sees the
// layout the stave really uses and a save of the kept tree writes a name that
// reopens to the same stave, wherever the staves come to stand.
void systemXmlResolveLayoutName(const System* system, XmlNode staff)
{
    const CScoreLayout* layout = systemXmlLayout(system);
    const wchar_t* w = XmlAttr::getAttributeW(staff, "layout");
    // Without the attribute there is nothing to resolve; the stave reader reports the lack.
    if (!layout || !w)
        return;
    const std::wstring name(w);
    const int count = layout->NStaveLayouts();
    // The descriptions as read can be matched by index only while there is one for each stave
    // layout.
    if (int(layout->descriptionsAsRead.size()) == count) {
        QVector<int> shared;
        for (int i = 0; i < count; ++i) {
            if (layout->descriptionsAsRead[size_t(i)] == name)
                shared.append(i);
        }
        // Entered when several layouts share the name, or when its only layout now carries another
        // description.
        if (shared.size() > 1 || (shared.size() == 1 && layout->StaveLayout(shared.front())->description != name)) {
            QVector<bool> taken(count, false);
            int last = -1;
            // Staves already read block their layouts, and last becomes the highest index among
            // them.
            for (const Stave* stave : system->staves) {
                if (stave->layoutIndex < count)
                    taken[stave->layoutIndex] = true;
                last = qMax(last, int(stave->layoutIndex));
            }
            int chosen = -1;
            // With shared layouts 0 and 3 and layout 0 taken by an earlier stave, the next stave
            // of that name gets 3.
            for (int i : qAsConst(shared)) {
                if (!taken[i] && i > last) {
                    chosen = i;
                    break;
                }
            }
            // Nothing free lies behind last, so a free layout before it is taken. This happens
            // when the staves stand in the file in another order than their layouts.
            for (int i = 0; chosen < 0 && i < shared.size(); ++i) {
                if (!taken[shared[i]])
                    chosen = shared[i];
            }
            // Every layout of the name is taken: the stave repeats one, which
            // the double-name check ignores.
            if (chosen < 0)
                chosen = shared.front();
            // The old attribute is removed first, so that the element ends up with only one of
            // that name.
            staff.deleteAttribute("layout");
            XmlAttr::addAttributeW(staff, "layout", layout->StaveLayout(chosen)->description);
            return;
        }
    }
    // A name that matches the present description of a layout stays as it is.
    for (int i = 0; i < count; ++i) {
        if (layout->StaveLayout(i)->description == name)
            return;
    }
    const int position = system->NStaves();
    if (position >= count)
        return;   // the stave reader refuses it
    staff.deleteAttribute("layout");
    XmlAttr::addAttributeW(staff, "layout", layout->StaveLayout(position)->description);
}

bool systemXmlSingleView(const System* system)
{
    const CScoreLayout* layout = systemXmlLayout(system);
    return layout && layout->singlePart;
}

} // namespace

// ---- system ---------------------------------------------------------------------------

bool System::ReadZRDX(XmlNode element, ZipIndex* source, bool noAutoPlacement)
{
    // The default 3 is also the value that WriteZRDX leaves out.
    beamGrouping = quint8(XmlAttr::getAttributeInt(element, "beamGrouping", 3));

    if (const char* t = element.getAttribute("tempo")) {
        tempo.clear();
        bool corrected = false;
        int index = 0;
        const char* p = t;
        while (true) {
            // atof stops at the blank after a number and gives 0 for text it cannot read, so a
            // zero or unreadable tempo becomes 120. "96 0" thus passes 96 and 120 to SetTempo.
            float value = float(std::atof(p));
            if (value == 0.0f) {
                value = 120.0f;
                corrected = true;
            }
            // SetTempo stands on the left of the || so that it is called even when a correction is
            // already noted; the other way round, the tempos after it would not be set.
            corrected = SetTempo(value, index++) || corrected;
            p = std::strchr(p, ' ');
            if (!p)
                break;
            ++p;
        }
        // The corrected list goes back into the element, so that the kept tree agrees with the
        // tempos in memory.
        if (corrected)
            writeTempoAttribute(element, tempo);
    } else {
        tempo = QVector<float>{120.0f};
    }

    const bool justified = XmlAttr::getAttributeBool(element, "justified", false);
    systemXmlSetFlag(this, JustifiedFlag, justified);
    // The twin defaults to the value just read, which matches a writer that adds it only when the
    // two differ.
    systemXmlSetFlag(this, JustifiedSingleFlag, XmlAttr::getAttributeBool(element, "justifiedSingle", justified));
    const bool pageBreak = XmlAttr::getAttributeBool(element, "pageBreak", false);
    systemXmlSetFlag(this, PageBreakFlag, pageBreak);
    systemXmlSetFlag(this, PageBreakSingleFlag, XmlAttr::getAttributeBool(element, "pageBreakSingle", pageBreak));
    isCoda = XmlAttr::getAttributeBool(element, "isCoda", false);

    const char* notation = element.getAttribute("instrNotation");
    // A text other than "short" and "long" leaves the bits as they were, while a missing attribute
    // clears them.
    if (!notation)
        flags &= ~quint32(InstrNotationMask);
    else if (std::strcmp(notation, "short") == 0)
        flags = (flags & ~quint32(InstrNotationMask)) | 0x10u;
    else if (std::strcmp(notation, "long") == 0)
        flags = (flags & ~quint32(InstrNotationMask)) | 0x20u;

    // -1 stands for an indent that is not given; the writer leaves negative values out.
    leftIndent = XmlAttr::getAttributeInt(element, "leftIndent", -1);
    leftIndentSingle = XmlAttr::getAttributeInt(element, "leftIndentSingle", leftIndent);
    rightIndent = XmlAttr::getAttributeInt(element, "rightIndent", 0);
    rightIndentSingle = XmlAttr::getAttributeInt(element, "rightIndentSingle", rightIndent);
    bracketColor = quint32(XmlAttr::getAttributeColor(element, "bracketColor", 0));

    XmlNode barCountNode = element.child("barCount");
    // Without the element, nAdd and reset keep their present values.
    if (!barCountNode.isEmpty()) {
        nAdd = XmlAttr::getAttributeInt(barCountNode, "nAdd", 0);
        reset = XmlAttr::getAttributeBool(barCountNode, "reset", false);
    }

    XmlNode stavesNode = element.child("staves");
    QStringList names;
    int index = 0;
    // index moves on only past children that stay. When a child is deleted, the next one slides
    // into its place, so index must not change.
    while (!stavesNode.isEmpty() && index < stavesNode.childCount()) {
        XmlNode staff = stavesNode.child(index);
        if (std::strcmp(staff.name(), "staff") != 0) {
            ++index;
            continue;
        }
        // Must come before the name is read, as it may rewrite the attribute.
        systemXmlResolveLayoutName(this, staff);
        const wchar_t* w = XmlAttr::getAttributeW(staff, "layout");
        const QString name = w ? QString::fromWCharArray(w) : QString();
        // The repeated stave is deleted from the tree as well, so that a save of the kept tree
        // does not bring it back.
        if (w && names.contains(name)) {
            qWarning().noquote() << QStringLiteral("System::ReadZRDX(): double staff '%1' is ignored").arg(name);
            staff.deleteNode();
            continue;
        }
        if (w)
            names.append(name);
        auto* stave = new Stave(this);
        // The stave reader returns a nonzero code on failure, this method true. Staves inserted
        // before the failure stay in the system.
        if (stave->ReadZRDX(staff, source, noAutoPlacement) != 0) {
            logElementReadError(index + 1, staff);
            logElementReadError(1, stavesNode);
            delete stave;
            return true;
        }
        // The stave reader accepts an empty "voices" element, so that case is caught here and
        // reading goes on with the next child.
        if (stave->NVoices() == 0) {
            delete stave;
            staff.deleteNode();
            qWarning("System::ReadZRDX(): pStaff->NVoices() == 0. Wird repariert.");
            continue;
        }
        // Staves are kept in ascending order of layoutIndex. With 0, 2 and 3 present, a stave of
        // layout 1 goes in at position 1.
        int at = 0;
        while (at < staves.size() && staves.at(at)->layoutIndex < stave->layoutIndex)
            ++at;
        InsertStave(at, stave);
        // The element moves along, so that the tree keeps the order of the stave list. It moves
        // towards the front, past children already handled, so index still leads to the next
        // unread child after the increment.
        if (at != staves.size() - 1)
            stavesNode.attachChild(staff, at);
        ++index;
    }
    CalcStavePositions();
    return false;
}

int System::WriteZRDX(XmlNode parent, ZipIndex* archive, int position, int firstStave, int firstVoice, int lastStave,
                      int lastVoice)
{
    const int mode = xmlWriteMode();
    XmlNode e = insertElement(parent, "system", position);
    if (beamGrouping != 3)
        XmlAttr::addAttributeInt(e, "beamGrouping", beamGrouping);
    writeTempoAttribute(e, tempo);

    const bool singleView = systemXmlSingleView(this);
    const bool modeSave = xmlSinglePartWriting();
    const auto boolText = [](bool b) { return std::string(b ? "true" : "false"); };
    // The single values are picked only when a mode save meets a layout in single view; a mode
    // save of the normal view writes the normal values.
    const bool pickSingle = modeSave && singleView;
    {
        const bool n = (flags & JustifiedFlag) != 0;
        const bool s = (flags & JustifiedSingleFlag) != 0;
        const bool c = pickSingle ? s : n;
        // The plain attribute needs no "false", since that is its default. The twin needs both
        // words, because its default is the normal value: justified only in the normal view gives
        // justified "true" and justifiedSingle "false".
        systemXmlWritePair(e, {"justified", "justifiedSingle", "true", n, boolText(s), n != s, "true", c});
    }
    {
        const bool n = (flags & PageBreakFlag) != 0;
        const bool s = (flags & PageBreakSingleFlag) != 0;
        const bool c = pickSingle ? s : n;
        systemXmlWritePair(e, {"pageBreak", "pageBreakSingle", "true", n, boolText(s), n != s, "true", c});
    }
    // From mode 5 on the link to the previous system is written as an attribute; below that
    // ConvertCodaLink is called in its place.
    if (mode >= 5 && IsLinkedToPrev())
        addTrue(e, "isCoda");
    else if (IsLinkedToPrev())
        ConvertCodaLink();
    const int notation = systemXmlKind(this);
    if (notation != 0)
        e.addAttribute("instrNotation", notation == 1 ? "short" : "long");
    {
        const int c = pickSingle ? leftIndentSingle : leftIndent;
        systemXmlWritePair(e, {"leftIndent", "leftIndentSingle", std::to_string(leftIndent), leftIndent >= 0,
                               std::to_string(leftIndentSingle), leftIndentSingle != leftIndent, std::to_string(c),
                               c >= 0});
    }
    if (!isBlackColor(int(bracketColor)))
        addColor(e, "bracketColor", bracketColor);
    {
        const int c = pickSingle ? rightIndentSingle : rightIndent;
        // A right indent of 0 is the default and left out, whereas a left indent of 0 is a real
        // value and is written.
        systemXmlWritePair(e, {"rightIndent", "rightIndentSingle", std::to_string(rightIndent), rightIndent != 0,
                               std::to_string(rightIndentSingle), rightIndentSingle != rightIndent,
                               std::to_string(c), c != 0});
    }
    if (nAdd != 0 || reset) {
        XmlNode bc = e.addChild("barCount");
        if (nAdd != 0)
            XmlAttr::addAttributeInt(bc, "nAdd", nAdd);
        if (reset)
            addTrue(bc, "reset");
    }

    XmlNode stavesNode = e.addChild("staves");
    const CScoreLayout* layout = systemXmlLayout(this);
    int i = 0;
    for (Stave* stave : qAsConst(staves)) {
        // In a mode save, staves whose layout sets suppressSingle drop out before the counting, so
        // firstStave and lastStave number only the staves that remain.
        if (modeSave && layout && stave->layoutIndex < layout->NStaveLayouts()
            && layout->StaveLayout(stave->layoutIndex)->suppressSingle)
            continue;
        const int running = i++;
        // A negative firstStave means the whole system. Once firstStave is given, a negative
        // lastStave lets no stave through.
        if (firstStave >= 0 && (running < firstStave || lastStave < 0 || running > lastStave))
            continue;
        int fv = -1;
        int lv = -1;
        // Only the outer staves of the range are cut. From stave 1, voice 1 to stave 3, voice 0,
        // stave 1 gets 1 and -1, stave 2 gets 0 and -1, and stave 3 gets 0 and 0. A last voice of
        // -1 sets no upper limit.
        if (firstStave >= 0) {
            fv = running == firstStave ? firstVoice : 0;
            lv = running == lastStave ? lastVoice : -1;
        }
        stave->WriteZRDX(stavesNode, archive, -1, fv, lv);
    }
    return 1;
}

// ---- stave -----------------------------------------------------------------------------

int Stave::ReadZRDX(XmlNode element, ZipIndex* source, bool noAutoPlacement)
{
    // The result is 0 on success, 1 for an error in the layout name or a voice, and 2 when
    // "voices" is missing. After a failure the stave is only partly filled, and System::ReadZRDX
    // deletes it.
    const wchar_t* w = XmlAttr::getAttributeW(element, "layout");
    if (!w) {
        XmlAttr::reportLackingAttribute(element, "layout", nullptr);
        return 1;
    }
    const std::wstring name(w);
    const CScoreLayout* layout = systemXmlLayout(system);
    const int layoutCount = layout ? layout->NStaveLayouts() : 0;
    int found = -1;
    for (int i = 0; i < layoutCount && found < 0; ++i) {
        if (layout->StaveLayout(i)->description == name)
            found = i;
    }
    // An unknown name falls back to the layout at the position of this stave, which is the number
    // of staves already inserted, and fails only when there is no such layout.
    if (found < 0) {
        found = system ? system->NStaves() : 0;
        if (found >= layoutCount) {
            xmlLog("Error: element <%s>: no stave layout \"%s\"\n", element.name(),
                   QString::fromStdWString(name).toUtf8().constData());
            return 1;
        }
    }
    layoutIndex = quint8(found);
    lineColor = quint32(XmlAttr::getAttributeColor(element, "lineColor", 0));
    const char* time = element.getAttribute("defaultTime");
    // A lacking time is reported but is no error; reading goes on with 4/4.
    if (!time) {
        XmlAttr::reportLackingAttribute(element, "defaultTime", "4/4");
        time = "4/4";
    }
    defaultTime.FromString(time);
    onlySingle = XmlAttr::getAttributeBool(element, "onlySingle", false);

    // Repeated elements are warned about and still read: a second "extraDistance" replaces the
    // values, a second "voices" adds its voices to those of the first.
    int extraCount = 0;
    int voicesCount = 0;
    for (XmlNode child = element.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (std::strcmp(child.name(), "extraDistance") == 0) {
            if (++extraCount > 1)
                xmlLog("warning: element <%s> occurred %d times, %d times allowed\n", child.name(), extraCount, 1);
            extraDistTop = XmlAttr::getAttributeInt(child, "top", 0);
            extraDistBottom = XmlAttr::getAttributeInt(child, "bottom", 0);
        } else if (std::strcmp(child.name(), "voices") == 0) {
            if (++voicesCount > 1)
                xmlLog("warning: element <%s> occurred %d times, %d times allowed\n", child.name(), voicesCount, 1);
            // Counts children of any name, so the logged position fits the file even with other
            // elements in between.
            int k = 0;
            for (XmlNode v = child.firstChild(); !v.isEmpty(); v = v.nextSibling()) {
                ++k;
                if (std::strcmp(v.name(), "voice") != 0)
                    continue;
                auto* voice = new VozOvudo(this);
                // The voice joins the stave before it is read, so after a failure it already
                // belongs there and is not deleted here.
                voices.append(voice);
                if (voice->ReadZRDX(v, source, noAutoPlacement) != 0) {
                    logElementReadError(k, v);
                    return 1;
                }
            }
        }
    }
    if (voicesCount == 0) {
        xmlLog("element(s) lacking\n");
        return 2;
    }
    return 0;
}

int Stave::WriteZRDX(XmlNode parent, ZipIndex* archive, int position, int firstVoice, int lastVoice)
{
    XmlNode e = insertElement(parent, "staff", position);
    const CScoreLayout* layout = systemXmlLayout(system);
    // The index is compared with the count before it is used. Without a layout the name is written
    // empty.
    const CStaveLayout* sl = layout && layoutIndex < layout->NStaveLayouts() ? layout->StaveLayout(layoutIndex)
                                                                             : nullptr;
    XmlAttr::addAttributeW(e, "layout", sl ? sl->description : std::wstring());
    if (!isBlackColor(int(lineColor)))
        addColor(e, "lineColor", lineColor);
    e.addAttribute("defaultTime", defaultTime.ToString().c_str());
    if (onlySingle && xmlWriteMode() >= 3)
        addTrue(e, "onlySingle");
    if (extraDistTop != 0 || extraDistBottom != 0) {
        XmlNode extra = e.addChild("extraDistance");
        if (extraDistTop != 0)
            XmlAttr::addAttributeInt(extra, "top", extraDistTop);
        if (extraDistBottom != 0)
            XmlAttr::addAttributeInt(extra, "bottom", extraDistBottom);
    }
    XmlNode voicesNode = e.addChild("voices");
    const bool modeSave = xmlSinglePartWriting();
    int i = 0;
    for (int v = 0; v < voices.size(); ++v) {
        // The slot is tested before voiceSuppressed is read; a voice beyond the slots counts as
        // not suppressed.
        if (modeSave && sl && v < CStaveLayout::NVoiceSlots && sl->voiceSuppressed[v])
            continue;
        // As with the staves, numbering starts after the suppressed voices have dropped out, and
        // firstVoice and lastVoice refer to it. A negative firstVoice writes the voices without
        // any limit.
        const int running = i++;
        if (firstVoice >= 0 && (running < firstVoice || (lastVoice >= 0 && running > lastVoice)))
            continue;
        voices.at(v)->WriteZRDX(voicesNode, archive, -1);
    }
    return 1;
}

// ---- voice ------------------------------------------------------------------------------

int VozOvudo::ReadZRDX(XmlNode element, ZipIndex* source, bool noAutoPlacement)
{
    // The results are those of the stave reader: 0 for success, 1 for an error further down, 2 for
    // a missing or misplaced element. A stem direction that is absent or unknown leaves stemDir as
    // it is.
    if (attributeIs(element, "stemDir", "up"))
        stemDir = 1;
    else if (attributeIs(element, "stemDir", "down"))
        stemDir = -1;
    int settingsCount = 0;
    int objectsCount = 0;
    for (XmlNode child = element.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (std::strcmp(child.name(), "lyricsSettings") == 0) {
            if (++settingsCount > 1)
                xmlLog("warning: element <%s> occurred %d times, %d times allowed\n", child.name(), settingsCount, 1);
            // 0 is automatic placement, 1 manual. noAutoPlacement forces 1 even where the file
            // says "auto".
            placement = attributeIs(child, "placement", "auto") && !noAutoPlacement ? 0 : 1;
            // Any other text, or none, gives 0, for which the writer adds no attribute.
            yPlacement = attributeIs(child, "yPlacement", "above") ? 1
                         : attributeIs(child, "yPlacement", "below") ? 2
                                                                     : 0;
            centerY = attributeIs(child, "centerY", "true");
            // Bounded before the conversion, so that no value (not even a NaN) leaves int's range.
            firstLine = qint8(int(qBound(-50.0, XmlAttr::getRequiredAttributeFloat(child, "firstLine", 5.0) * 2, 100.0)));
            // Like firstLine, the value is kept in halves: 1.5 is stored as 3, while 1.7 becomes
            // 3.4 and is cut to 3. WriteZRDX passes the same factor 2.
            lineDist = qint8(int(qBound(-50.0, XmlAttr::getRequiredAttributeFloat(child, "lineDist", 1.5) * 2, 50.0)));
            int f = 0;
            // Fonts already present are overwritten in order and further ones appended; those
            // beyond the fonts in the file are kept.
            for (XmlNode font = child.firstChild("font"); !font.isEmpty(); font = font.nextSibling("font"), ++f) {
                if (f >= fonts.size())
                    fonts.append(FontRef());
                if (fonts[f].ReadZRDX(font) != 0) {
                    logElementReadError(1, font);
                    return 1;
                }
            }
        } else if (std::strcmp(child.name(), "noteObjects") == 0) {
            // The settings have to stand before the objects; the other order ends the reading with
            // 2.
            if (settingsCount == 0) {
                xmlLog("predecessor of element <%s> lacking\n", child.name());
                return 2;
            }
            if (++objectsCount > 1)
                xmlLog("warning: element <%s> occurred %d times, %d times allowed\n", child.name(), objectsCount, 1);
            if (ReadNoteObjects(this, child, source, -1, noAutoPlacement)) {
                logElementReadError(1, child);
                return 1;
            }
        }
    }
    if (settingsCount == 0 || objectsCount == 0) {
        xmlLog("element(s) lacking\n");
        return 2;
    }
    return 0;
}

bool VozOvudo::ReadNoteObjects(VozOvudo* voice, XmlNode noteObjects, ZipIndex* source, int index,
                               bool noAutoPlacement)
{
    // A negative index appends to the voice; otherwise the objects go in one after another from
    // index on.
    int running = index >= 0 ? index : 0;
    int insertAt = index;
    // Clef and key in force at the insertion point are set before an object is read, so that
    // reading starts from them and not from what an earlier call left behind.
    setReadingClef(voice->CurrentClef(running));
    setReadingKey(voice->CurrentKey(running));
    int position = 0;
    // running starts at the insertion point and counts the children whether known or not. Once it
    // passes 65534, the remaining ones are left unread without an error.
    for (XmlNode child = noteObjects.firstChild(); !child.isEmpty() && running <= 0xFFFE;
         child = child.nextSibling(), ++running) {
        ++position;
        const char* name = child.name();
        NoteObj* obj = nullptr;
        if (std::strcmp(name, "chord") == 0)
            obj = new NChord(2, 0, 0, 0, 0);
        else if (std::strcmp(name, "rest") == 0)
            obj = new Rest(2, 0);
        else if (std::strcmp(name, "harmony") == 0)
            obj = new HarmonyObj(2, 0);
        else if (std::strcmp(name, "clefSign") == 0)
            obj = new ClefObj;
        else if (std::strcmp(name, "keySign") == 0)
            obj = new KeyObj;
        else if (std::strcmp(name, "timeSign") == 0)
            obj = new MeterObj(Meter(4, 2));
        else if (std::strcmp(name, "barline") == 0)
            obj = new ExplicitBarline(ExplicitBarline::Single, ExplicitBarline::RangeStave);
        // An unknown element is skipped without advancing insertAt, so the objects around it stay
        // neighbours.
        if (!obj)
            continue;
        // The object is inserted before it is read, so it already belongs to the voice while its
        // own reader runs. After a failure it stays there, together with those read before it.
        voice->InsertElem(obj, insertAt >= 0 ? insertAt++ : -1);
        if (obj->ReadZRDX(child, source) != 0) {
            logElementReadError(position, child);
            return true;
        }
        // A fragment pasted into a score without automatic placement brings its
        // drawing objects in manually placed.
        if (noAutoPlacement && obj->IsMusical()) {
            for (int k = 0; k < obj->NDrawObjs(); ++k)
                obj->GetDrawObj(k)->SetPlacement(AnchorMode::PlacementManual);
        }
    }
    return false;
}

int VozOvudo::WriteZRDX(XmlNode parent, ZipIndex* archive, int position)
{
    const int mode = xmlWriteMode();
    XmlNode e = insertElement(parent, "voice", position);
    // In a mode save the only visible voice of a stave gets no stem direction, as a fixed
    // direction serves to tell several voices apart.
    const bool sole = xmlSinglePartWriting() && stave && stave->NVoicesVisible() == 1;
    if (stemDir != 0 && !sole)
        e.addAttribute("stemDir", stemDir > 0 ? "up" : "down");
    XmlNode settings = e.addChild("lyricsSettings");
    // Below mode 6 centerY is counted as a lost feature, and placement is not written in that case
    // either.
    if (centerY && mode < 6) {
        addLostFeature();
    } else {
        if (placement == 0 && writableFrom(5))
            settings.addAttribute("placement", "auto");
    }
    if (yPlacement != 0 && writableFrom(5))
        settings.addAttribute("yPlacement", yPlacement == 1 ? "above" : "below");
    if (centerY && mode >= 6)
        addTrue(settings, "centerY");
    XmlAttr::addAttributeScaled(settings, "firstLine", firstLine, 2);
    XmlAttr::addAttributeScaled(settings, "lineDist", lineDist, 2);
    // Modes up to 2 take one font only. Of three fonts one is written and two are counted as lost.
    const int nFonts = mode <= 2 ? qMin(1, fonts.size()) : fonts.size();
    if (fonts.size() > nFonts)
        addLostFeature(fonts.size() - nFonts);
    for (int f = 0; f < nFonts; ++f)
        fonts.at(f).WriteZRDX(settings);
    XmlNode objs = e.addChild("noteObjects");
    // Each object is appended in the order of the voice, which is the order in which
    // ReadNoteObjects puts them back.
    for (NoteObj* obj : qAsConst(objects))
        obj->WriteZRDX(objs, archive, -1);
    return 1;
}
