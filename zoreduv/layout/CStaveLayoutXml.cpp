// The staffLayout element of a stave layout.
#include "layout/CStaveLayout.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "layout/TLogFont.h"

#include <QDebug>

#include <cstring>

namespace {

// The order is shared with the texts arrays in WriteZRDX and ReadZRDX, which pair these names with
// their members by index. From index 2 on, an empty text is left out when writing.
const char* const staveXmlInstrumentTexts[4] = {"name", "abbrev", "pairName", "pairAbbrev"};

// An absent attribute and an empty one both give an empty string here. ReadZRDX fetches the
// description without this helper, because there the two cases have to be told apart.
std::wstring staveXmlWide(XmlNode node, const char* name)
{
    const wchar_t* text = XmlAttr::getAttributeW(node, name);
    return text ? std::wstring(text) : std::wstring();
}

void staveXmlAddUtf8(XmlNode node, const char* name, const std::wstring& text)
{
    // The temporary byte array lives until the end of this statement, so the pointer is valid for
    // the whole call.
    node.addAttribute(name, QString::fromStdWString(text).toUtf8().constData());
}

// Counterpart of staveXmlAddSoundText, which writes no attribute for an empty text: absence reads
// back as the empty string.
std::wstring staveXmlUtf8(XmlNode node, const char* name)
{
    const char* value = node.getAttribute(name);
    return value ? QString::fromUtf8(value).toStdWString() : std::wstring();
}

// Sound strings are written only from mode 3 on; each non-empty one counts
// as lost below.
void staveXmlAddSoundText(XmlNode node, const char* name, const std::wstring& text, int mode)
{
    if (text.empty())
        return;
    if (mode >= 3)
        staveXmlAddUtf8(node, name, text);
    else
        addLostFeature();
}

} // namespace

// Adds one staffLayout element below staves, its children in the order notation, distances,
// instrument, sound that ReadZRDX insists on. The write mode decides which attributes may appear;
// most set values that the mode cannot hold are counted through addLostFeature instead. The result
// is 1 in every case, whereas ReadZRDX returns 0 for success.
int CStaveLayout::WriteZRDX(XmlNode /*parent*/, XmlNode staves) const
{
    const int mode = xmlWriteMode();
    const bool singleWriting = xmlSinglePartWriting();
    XmlNode layout = staves.addChild("staffLayout");
    XmlAttr::addAttributeW(layout, "description", description);
    if (type == 1) {
        // The harmonic type needs mode 4, while the other mode-dependent items here need 3. An
        // absent attribute reads back as type 0.
        if (mode >= 4)
            layout.addAttribute("type", "harmonic");
        else
            addLostFeature();
    }

    XmlNode notation = layout.addChild("notation");
    // suppressSingle takes precedence over the voice list, and the reader likewise ignores the
    // list when it is set. In single-part writing the list is neither written nor counted as lost;
    // it decides further down which sounds are skipped.
    if (suppressSingle) {
        if (mode >= 3)
            notation.addAttribute("suppressSingle", "true");
        else
            addLostFeature();
    } else if (!singleWriting) {
        // Slots become one-based digits: suppressed slots 1 and 4 give "25". One character per
        // slot is enough because there are only six.
        std::string voices;
        for (int v = 0; v < NVoiceSlots; ++v)
            if (voiceSuppressed[v])
                voices += char('1' + v);
        if (!voices.empty()) {
            if (mode >= 3)
                notation.addAttribute("suppressSingleVoices", voices.c_str());
            else
                addLostFeature();
        }
    }
    notation.addAttribute("defaultClef", defaultClef.ToString().c_str());
    // ReadZRDX supplies "5" when this attribute is absent, so both sides have to agree on what
    // counts as normal.
    if (!notelines.IsNormal())
        notation.addAttribute("notelines", notelines.ToString().c_str());
    XmlNode barlines = notation.addChild("barlines");
    static const char* const modes[3] = {"none", "internal", "external"};
    // Mode 3 has no word in the table: the attribute is left out, and the reader takes a barlines
    // element without a known mode as 3. The test also keeps the index within the three entries.
    if (barlineMode < 3)
        barlines.addAttribute("mode", modes[barlineMode]);
    XmlAttr::addAttributeInt(barlines, "from", barlineFrom);
    XmlAttr::addAttributeInt(barlines, "to", barlineTo);

    XmlNode distances = layout.addChild("distances");
    if (small)
        distances.addAttribute("lineDist", "small");
    // The reader requires top and bottom, so they are written even when 0; group is optional there
    // with the default 0 and may be dropped.
    XmlAttr::addAttributeInt(distances, "top", top);
    XmlAttr::addAttributeInt(distances, "bottom", bottom);
    if (group != 0)
        XmlAttr::addAttributeInt(distances, "group", group);

    XmlNode instrument = layout.addChild("instrument");
    const std::wstring* texts[4] = {&name, &abbrev, &pairName, &pairAbbrev};
    for (int t = 0; t < 4; ++t) {
        if (t >= 2 && texts[t]->empty())
            continue;
        XmlAttr::addAttributeW(instrument, staveXmlInstrumentTexts[t], *texts[t]);
    }
    // From mode 3 on the same texts are repeated as child elements. The reader prefers a child to
    // the attribute, so both forms have to carry the same value.
    if (mode >= 3) {
        for (int t = 0; t < 4; ++t) {
            if (t >= 2 && texts[t]->empty())
                continue;
            XmlAttr::addTextW(instrument.addChild(staveXmlInstrumentTexts[t]), *texts[t]);
        }
    }

    int written = 0;
    for (int s = 0; s < sounds.size(); ++s) {
        // The loop ends at the second sound, so the loss is counted once however many follow: five
        // sounds in mode 2 count one lost feature, not four.
        if (mode < 3 && s > 0) {
            addLostFeature();
            break;
        }
        // Sound s belongs to voice slot s. Single-part writing skips the sounds of suppressed
        // voices, but the last sound is kept if none was written before it, because ReadZRDX
        // demands at least one. With two sounds in mode 3 and both voices suppressed, sound 0 is
        // skipped and sound 1 written.
        const bool lastChance = s == sounds.size() - 1 && written == 0;
        if (singleWriting && s < NVoiceSlots && voiceSuppressed[s] && !lastChance)
            continue;
        const StaveSound& sound = sounds.at(s);
        XmlNode node = layout.addChild("sound");
        // This means the first sound written, not index 0. Percussion, transpose and the maps
        // belong to the whole stave and are read from the first sound element only, so they have
        // to move along when leading sounds are skipped.
        const bool first = written == 0;
        ++written;
        if (first && percussion)
            node.addAttribute("percussion", "true");
        XmlAttr::addAttributeInt(node, "instr", sound.instr);
        XmlAttr::addAttributeInt(node, "volume", sound.volume);
        if (sound.panorama != 0) {
            if (mode >= 3)
                XmlAttr::addAttributeInt(node, "panorama", sound.panorama);
            else
                addLostFeature();
        }
        staveXmlAddSoundText(node, "device", sound.device, mode);
        staveXmlAddSoundText(node, "sample", sound.sample, mode);
        staveXmlAddSoundText(node, "genericSound", sound.genericSound, mode);
        staveXmlAddSoundText(node, "DataID", sound.DataID, mode);
        if (sound.preferredChannel != 0)
            XmlAttr::addAttributeInt(node, "preferredChannel", sound.preferredChannel);
        if (!first)
            continue;
        if (transpose != 0)
            XmlAttr::addAttributeInt(node, "transpose", transpose);
        if (entryMapUsed) {
            XmlNode entry = node.addChild("entryAssignment");
            for (int p = 0; p < 128; ++p) {
                // Identity pairs are implied. A used map that changes nothing thus gives an empty
                // entryAssignment, which does not set entryMapUsed on reading.
                if (entryMap[p] == p)
                    continue;
                XmlNode map = entry.addChild("map");
                XmlAttr::addAttributeInt(map, "from", p);
                XmlAttr::addAttributeInt(map, "to", entryMap[p]);
            }
        }
        if (outputMapUsed) {
            XmlNode output = node.addChild("outputAssignment");
            for (int p = 0; p < 128; ++p) {
                // Walking the numbers instead of the list writes the pairs in ascending order of
                // from, with the first assignment found for each. Unlike in the entry map,
                // identity pairs are kept, since their assignment may carry sound texts.
                const OutputAssignment* a = nullptr;
                for (const OutputAssignment& candidate : outputAssignments) {
                    if (candidate.from == p) {
                        a = &candidate;
                        break;
                    }
                }
                if (!a)
                    continue;
                XmlNode map = output.addChild("map");
                XmlAttr::addAttributeInt(map, "from", p);
                // The target comes from outputMap, not from a->to, so code that changes one has to
                // keep the other in step.
                XmlAttr::addAttributeInt(map, "to", outputMap[p]);
                staveXmlAddSoundText(map, "device", a->device, mode);
                staveXmlAddSoundText(map, "sample", a->sample, mode);
                staveXmlAddSoundText(map, "genericSound", a->genericSound, mode);
                // 256 is what the reader assumes for a missing instr. Below mode 3 the values 128
                // to 255 are dropped uncounted: 40 and 300 count as lost, 200 does not.
                if (a->instr != 256) {
                    if (mode >= 3)
                        XmlAttr::addAttributeInt(map, "instr", a->instr);
                    else if (a->instr < 128 || a->instr > 256)
                        addLostFeature();
                }
                if (a->midipitch != -1) {
                    if (mode >= 3)
                        XmlAttr::addAttributeInt(map, "midipitch", a->midipitch);
                    else
                        addLostFeature();
                }
            }
        }
    }
    return 1;
}

// Only the from values listed in the element are changed, so both arrays need their starting
// contents before the call. A used flag is set by the first valid pair, not by the mere presence
// of the element.
void CStaveLayout::readMaps(XmlNode sound)
{
    for (XmlNode entry = sound.firstChild("entryAssignment"); !entry.isEmpty(); entry = entry.nextSibling("entryAssignment")) {
        for (XmlNode map = entry.firstChild(); !map.isEmpty(); map = map.nextSibling()) {
            const int from = XmlAttr::getRequiredAttributeInt(map, "from", 0);
            const int to = XmlAttr::getRequiredAttributeInt(map, "to", from);
            // from indexes an array of 128 entries and to is narrowed to a byte, so both are
            // checked first. A bad pair is skipped and the rest are still read; a missing to
            // repeats from and gives an identity pair.
            if (from < 0 || from > 127 || to < 0 || to > 127)
                continue;
            entryMap[from] = quint8(to);
            entryMapUsed = true;
        }
    }
    for (XmlNode output = sound.firstChild("outputAssignment"); !output.isEmpty();
         output = output.nextSibling("outputAssignment")) {
        for (XmlNode map = output.firstChild(); !map.isEmpty(); map = map.nextSibling()) {
            const int from = XmlAttr::getRequiredAttributeInt(map, "from", 0);
            const int to = XmlAttr::getRequiredAttributeInt(map, "to", from);
            if (from < 0 || from > 127 || to < 0 || to > 127)
                continue;
            outputMap[from] = quint8(to);
            outputMapUsed = true;
            OutputAssignment a;
            a.from = from;
            a.to = to;
            // 256 and -1 stand for absent values; WriteZRDX tests for the same two numbers.
            a.instr = XmlAttr::getAttributeInt(map, "instr", 256);
            a.midipitch = XmlAttr::getAttributeInt(map, "midipitch", -1);
            a.device = staveXmlUtf8(map, "device");
            a.sample = staveXmlUtf8(map, "sample");
            a.genericSound = staveXmlUtf8(map, "genericSound");
            outputAssignments.append(a);
        }
    }
}

// Returns 0 on success, 1 without a description and 2 when a required child is missing or comes
// too late. Result 1 leaves the object untouched. After that, fields are assigned while the
// children are walked, so with result 2 it may be partly changed.
int CStaveLayout::ReadZRDX(XmlNode staffLayout, CScoreLayout* scoreLayout)
{
    const wchar_t* descr = XmlAttr::getAttributeW(staffLayout, "description");
    if (!descr) {
        XmlAttr::reportLackingAttribute(staffLayout, "description", nullptr);
        return 1;
    }
    description = descr;
    const char* typeText = staffLayout.getAttribute("type");
    type = typeText && std::strcmp(typeText, "harmonic") == 0 ? 1 : 0;
    sounds.clear();

    // The position in this table is both the case number of the switch and the required order of
    // the elements; the count arrays use the same index.
    static const char* const kinds[4] = {"notation", "distances", "instrument", "sound"};
    static const int minCounts[4] = {1, 1, 1, 1};
    static const int maxCounts[4] = {1, 1, 1, NVoiceSlots};
    int counts[4] = {0, 0, 0, 0};
    const int mode = xmlWriteMode();
    for (XmlNode child = staffLayout.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        const int kind = indexOfElementName(child, kinds, 4);
        if (kind < 0)
            continue;
        // Each earlier kind must have occurred already. An instrument directly after notation
        // finds counts[1] at 0 and ends the reading with 2.
        for (int k = 0; k < kind; ++k) {
            if (counts[k] < minCounts[k]) {
                xmlLog("predecessor of element <%s> lacking\n", child.name());
                return 2;
            }
        }
        // A repeated notation, distances or instrument only causes the warning; it is read again
        // and overwrites the earlier values.
        if (++counts[kind] > maxCounts[kind]) {
            xmlLog("warning: element <%s> occurred %d times, %d times allowed\n", child.name(), counts[kind],
                   maxCounts[kind]);
            // A stave layout holds at most six sounds: further ones are skipped.
            if (kind == 3)
                continue;
        }
        switch (kind) {
        case 0: {
            suppressSingle = XmlAttr::getAttributeBool(child, "suppressSingle", false);
            std::fill(std::begin(voiceSuppressed), std::end(voiceSuppressed), false);
            if (!suppressSingle) {
                const char* voices = child.getAttribute("suppressSingleVoices");
                // The bound limits the characters looked at, not the voices found, and characters
                // other than 1 to 6 are passed over. "25" sets slots 1 and 4; an absent attribute
                // sets none.
                for (int i = 0; voices && i < NVoiceSlots && voices[i]; ++i)
                    if (voices[i] >= '1' && voices[i] <= '6')
                        voiceSuppressed[voices[i] - '1'] = true;
            }
            const char* clef = child.getAttribute("defaultClef");
            if (!clef) {
                XmlAttr::reportLackingAttribute(child, "defaultClef", "treble");
                clef = "treble";
            }
            defaultClef.FromString(clef);
            const char* lines = child.getAttribute("notelines");
            notelines.FromString(lines ? lines : "5");
            XmlNode barlines = child.firstChild("barlines");
            // Without a barlines element the three barline fields keep their previous values.
            if (!barlines.isEmpty()) {
                const char* m = barlines.getAttribute("mode");
                barlineMode = 3;
                if (m && std::strcmp(m, "none") == 0)
                    barlineMode = 0;
                else if (m && std::strcmp(m, "internal") == 0)
                    barlineMode = 1;
                else if (m && std::strcmp(m, "external") == 0)
                    barlineMode = 2;
                barlineFrom = quint8(XmlAttr::getRequiredAttributeInt(barlines, "from", 3));
                barlineTo = quint8(XmlAttr::getRequiredAttributeInt(barlines, "to", 7));
            }
            break;
        }
        case 1: {
            const char* lineDist = child.getAttribute("lineDist");
            small = lineDist && std::strcmp(lineDist, "small") == 0;
            top = XmlAttr::getRequiredAttributeInt(child, "top", 0);
            bottom = XmlAttr::getRequiredAttributeInt(child, "bottom", 0);
            group = XmlAttr::getAttributeInt(child, "group", 0);
            break;
        }
        case 2: {
            // From mode 3 on the texts are UTF-8 (65001). Below that the name font's character set
            // decides, then the library's; a null scoreLayout or library instance is allowed for.
            int codePage = 65001;
            if (mode < 3) {
                const LibraryContext* impl = LibraryContext::instance();
                const int fallback = impl ? codePageFromCharset(impl->propsGeneral().charSet, 65001) : 65001;
                codePage = scoreLayout ? scoreLayout->nameFont.CodePage(fallback) : fallback;
            }
            // The code page is switched only for these four texts, so nothing may leave this case
            // before the call that restores it.
            const int previous = setCodePage(codePage);
            std::wstring* texts[4] = {&name, &abbrev, &pairName, &pairAbbrev};
            for (int t = 0; t < 4; ++t) {
                XmlNode textChild = child.firstChild(staveXmlInstrumentTexts[t]);
                const wchar_t* text = textChild.isEmpty() ? nullptr : XmlAttr::getTextW(textChild);
                // An existing child wins even when it has no text: the result is then empty and
                // the attribute is not consulted.
                if (!textChild.isEmpty())
                    *texts[t] = text ? std::wstring(text) : std::wstring();
                else
                    *texts[t] = staveXmlWide(child, staveXmlInstrumentTexts[t]);
            }
            setCodePage(previous);
            break;
        }
        default: {
            StaveSound sound;
            // Has to be taken before the append below, which would make it false. Later sounds
            // cannot change the stave-wide values.
            const bool first = sounds.isEmpty();
            if (first)
                percussion = XmlAttr::getAttributeBool(child, "percussion", false);
            sound.instr = XmlAttr::getRequiredAttributeInt(child, "instr", 0);
            // Values outside 0 to 127 go to the nearer limit: 200 becomes 127, -3 becomes 0.
            if (sound.instr > 127) {
                qDebug() << "CStaveLayout::ReadZRDX(): instr auf 127 reduziert";
                sound.instr = 127;
            } else if (sound.instr < 0) {
                qDebug() << "CStaveLayout::ReadZRDX(): instr auf 0 erhöht";
                sound.instr = 0;
            }
            sound.volume = XmlAttr::getRequiredAttributeInt(child, "volume", 80);
            // The low byte is taken as signed, so -20 and 236 both read as -20.
            sound.panorama = qint8(XmlAttr::getAttributeInt(child, "panorama", 0) & 0xFF);
            sound.device = staveXmlUtf8(child, "device");
            sound.sample = staveXmlUtf8(child, "sample");
            sound.genericSound = staveXmlUtf8(child, "genericSound");
            sound.DataID = staveXmlUtf8(child, "DataID");
            // The mask comes before the range test: 17 becomes 0, and so does -1, which is 255
            // after masking.
            const int channel = XmlAttr::getAttributeInt(child, "preferredChannel", 0) & 0xFF;
            sound.preferredChannel = quint8(channel > 16 ? 0 : channel);
            if (first) {
                transpose = XmlAttr::getAttributeInt(child, "transpose", 0);
                readMaps(child);
            }
            sounds.append(sound);
            break;
        }
        }
    }
    // Catches what the order check cannot see: kinds missing at the end, such as a staffLayout
    // that stops after its instrument.
    for (int k = 0; k < 4; ++k) {
        if (counts[k] < minCounts[k]) {
            xmlLog("element(s) lacking\n");
            return 2;
        }
    }
    // The line range is not part of the element; it follows from the notelines just read.
    UpdateLineRange();
    return 0;
}
