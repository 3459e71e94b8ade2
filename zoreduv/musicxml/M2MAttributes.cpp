// Attributes of the part being converted: divisions, key, time, clefs, staff
// visibility, multi-measure rests and transposition, written as clef, key
// and time signs into the voices of the current system; the pending clef
// change that later chords and rests resolve.
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <QDebug>

namespace {

// True when the measure holding attributes and the count - 1 measures after
// it hold no note that sounds: a multi-bar rest style over measures with
// notes is a mere display hint that must not swallow them.
bool m2mMeasuresRest(const XmlNode& attributes, int count)
{
    XmlNode measure = attributes.parent();
    for (int k = 0; k < count && !measure.isEmpty(); ++k, measure = measure.nextSibling("measure")) {
        for (XmlNode note = measure.firstChild("note"); !note.isEmpty(); note = note.nextSibling("note")) {
            if (note.firstChild("rest").isEmpty())
                return false;
        }
    }
    return true;
}

// The bar length of a time element as one fraction beats / beatType: the sum
// of its beats and beat-type pairs, each beats text itself a sum ("3+2").
// composite: the element gives more than one term.
void m2mTimeSum(const XmlNode& time, int& beats, int& beatType, bool& composite)
{
    qint64 numerator = 0, denominator = 1;
    int terms = 0;
    XmlNode type = time.firstChild("beat-type");
    for (XmlNode b = time.firstChild("beats"); !b.isEmpty(); b = b.nextSibling("beats")) {
        const qint64 unit = qBound(1, type.isEmpty() ? 0 : mxInt(type), 1024);
        qint64 sum = 0;
        for (const QByteArray& term : QByteArray(mxText(b)).split('+')) {
            sum += qBound(0, mxIntText(term.trimmed().constData()), M2M::MaxBeats);
            ++terms;
        }
        // Both denominators are powers of two in any sound file; the larger
        // one is the common denominator.
        if (unit > denominator) {
            numerator *= unit / denominator;
            denominator = unit;
        }
        numerator += sum * (denominator / unit);
        numerator = qMin<qint64>(numerator, 1 << 20);
        if (!type.isEmpty())
            type = type.nextSibling("beat-type");
    }
    composite = terms > 1;
    if (terms == 0) {
        beats = 0;
        beatType = 0;
        return;
    }
    beats = int(numerator);
    beatType = time.firstChild("beat-type").isEmpty() ? 0 : int(denominator);
}

// True for a clef the score draws as the file gives it: G and F clefs on
// their usual lines, plain or an octave up or down, alto and tenor C
// clefs and the percussion clef. Others (a G clef on line 1, an F clef on
// line 3, soprano and mezzo-soprano C clefs, no clef) are drawn as the
// nearest clef the score has, the notes keeping their pitches.
bool m2mClefIsHeld(const XmlNode& clef)
{
    const QByteArray sign = QByteArray(mxText(clef.firstChild("sign"))).trimmed();
    const XmlNode lineNode = clef.firstChild("line");
    const int line = lineNode.isEmpty() ? 0 : mxInt(lineNode);
    const int octave = mxInt(clef.firstChild("clef-octave-change"));
    if (sign == "G")
        return (line == 0 || line == 2) && octave >= -1 && octave <= 1;
    if (sign == "F")
        return (line == 0 || line == 4) && octave >= -1 && octave <= 1;
    if (sign == "C")
        return (line == 0 || line == 3 || line == 4) && octave == 0;
    return sign == "percussion" || sign == "TAB" || sign.isEmpty();
}

} // namespace

void M2M::rescalePartClocks(int p, qint64 to)
{
    if (divisionsOf(p) <= 0 || to <= 0)
        return;
    const bool given = m_score.parts[size_t(p)].divisionsGiven;
    const auto scale = [&](PartTime& clock) { clock = given ? clock.rescaled(to) : clock.countedIn(to); };
    scale(m_score.parts[size_t(p)].time);
    if (m_score.systemIndex < 0 || m_score.systemIndex >= int(m_score.systems.size()))
        return;
    SystemRecord& system = currentSystem();
    for (int i = 0; i < int(system.st.size()); ++i) {
        StaffEntry& st = system.st[size_t(i)];
        if (st.part != p)
            continue;
        for (int v = 0; v < MaxStaffVoices; ++v) {
            VoiceSlot& slot = st.voices[v];
            scale(slot.time);
            scale(slot.measureTime);
            scale(slot.barPoint);
            if (m_score.systemIndex == m_column.system && i < int(m_column.times.size()))
                scale(m_column.times[size_t(i)][size_t(v)]);
        }
    }
}

QByteArray M2M::clefFromMusicXml(const XmlNode& clef)
{
    const QByteArray sign = QByteArray(mxText(clef.firstChild("sign"))).trimmed();
    if (sign.isEmpty())
        return QByteArray();
    const int line = mxInt(clef.firstChild("line"));
    const int octave = mxInt(clef.firstChild("clef-octave-change"));
    if (sign == "TAB") {
        m_sError = QStringLiteral("No support for tablature");
        return QByteArray();
    }
    if (sign == "G")
        return octave == 0 ? "treble" : octave == -1 ? "G2-" : "G2+";
    if (sign == "F")
        return octave == 0 ? "bass" : octave == -1 ? "F4-" : "F4+";
    if (sign == "C")
        return line == 3 || line == 0 ? "alto" : line == 4 ? "tenor" : "treble";
    if (sign == "percussion")
        return "P3";
    return "treble";
}

void M2M::readTimeSignature(const QByteArray& timeText, int& numerator, int& denominator)
{
    if (timeText == "allaBreve") {
        numerator = 2;
        denominator = 2;
    } else if (timeText == "longAllaBreve") {
        numerator = 4;
        denominator = 2;
    } else if (timeText == "C") {
        numerator = 4;
        denominator = 4;
    } else if (timeText == "infinite") {
        numerator = 0;
        denominator = 1;
    } else {
        denominator = 1;
        numerator = 0;
        const int slash = timeText.indexOf('/');
        if (timeText.isEmpty() || timeText[0] < '0' || timeText[0] > '9')
            return;
        numerator = mxIntText(timeText.constData());
        if (slash > 0)
            denominator = mxIntText(timeText.constData() + slash + 1);
    }
}

void M2M::handleAttributes(const XmlNode& attributes, int& multiRest)
{
    const int p = m_column.part;
    PartRecord& part = m_score.parts[size_t(p)];
    m_score.parts[size_t(p)].repeatSlashes = 0;
    for (XmlNode style = attributes.firstChild("measure-style"); !style.isEmpty();
         style = style.nextSibling("measure-style")) {
        const XmlNode rest = style.firstChild("multiple-rest");
        const int value = mxInt(rest);
        if (rest.isEmpty() || value <= 0)
            continue;
        if (m2mMeasuresRest(attributes, qMin(value, MaxMeasureCount)))
            multiRest = qMin(value, MaxMeasureCount);
        else
            lose(MusicXmlLossKind::multiRestOverNotes);
    }
    const int divisions = mxInt(attributes.firstChild("divisions"));
    if (divisions != 0) {
        // A part that changes its divisions goes on counting where it is.
        // (A part's clocks read before its first divisions count in them.)
        if (qBound(1, divisions, MaxDivisions) != m_score.parts[size_t(p)].divisions)
            rescalePartClocks(p, qBound(1, divisions, MaxDivisions));
        m_score.parts[size_t(p)].divisions = qBound(1, divisions, MaxDivisions);
        m_score.parts[size_t(p)].divisionsGiven = 1;
    }

    for (XmlNode d = attributes.firstChild("staff-details"); !d.isEmpty(); d = d.nextSibling("staff-details")) {
        const int k = d.hasAttribute("number") ? mxIntAttr(d, "number") : 1;
        if (k < 1 || k > MaxStaves)
            continue;
        // A staff has five lines, or one (a percussion staff, read with
        // the part list); other counts are drawn with five.
        const XmlNode lines = d.firstChild("staff-lines");
        if (!lines.isEmpty() && mxInt(lines) != 5 && mxInt(lines) != 1)
            lose(MusicXmlLossKind::staffLines);
        if (mxAttrIs(d, "print-object", "no"))
            part.staves[k - 1].hidden = true;
        else if (mxAttrIs(d, "print-object", "yes"))
            part.staves[k - 1].hidden = false;
    }

    // The stave of a staff of the part in the current system; -1 when none.
    auto staveOf = [&](int staff) {
        const int index = staffLayoutIndex(p, staff);
        const StaffEntry* entry = staffEntry(index);
        return entry ? index : -1;
    };

    // Every key: a part whose staves have keys of their own gives one per
    // staff, each with its staff number.
    for (XmlNode key = attributes.firstChild("key"); !key.isEmpty(); key = key.nextSibling("key")) {
        const int written = mxInt(key.firstChild("fifths"));
        const int fifths = qBound(-7, written, 7);
        // A key holds at most seven sharps or flats.
        if (written != fifths)
            lose(MusicXmlLossKind::keyBeyondSeven);
        const int number = key.hasAttribute("number") ? mxIntAttr(key, "number") : 0;
        for (int s = 0; s < part.staffCount; ++s) {
            if (number != 0 && number != s + 1)
                continue;
            part.staves[s].keyCurrent = fifths;
            const int stave = staveOf(s);
            StaffEntry* entry = staffEntry(stave);
            if (entry && !entry->unused) {
                entry->key = fifths;
                writeKeySign(stave, fifths);
            }
        }
    }

    const XmlNode time = attributes.firstChild("time");
    if (!time.isEmpty()) {
        bool composite = false;
        m2mTimeSum(time, part.beats, part.beatType, composite);
        part.beats = qBound(0, part.beats, MaxBeats);
        part.beatType = qBound(0, part.beatType, 1024);
        QByteArray text;
        if (part.beats != 0) {
            text = QByteArray::number(part.beats) + "/" + QByteArray::number(part.beatType);
        } else {
            text = "infinite";
            if (time.firstChild("senza-misura").isEmpty())
                qDebug() << "M2M::handleAttributes(): senzamisura.isEmpty()";
        }
        // A meter is one fraction: a composite one (3+2/8, 3/8 + 2/4) is
        // written as its sum, and a symbol is drawn only where it says the
        // numbers (common time 4/4, cut time 2/2 or 4/2); the numbers win.
        if (composite)
            lose(MusicXmlLossKind::compositeMeter);
        const QByteArray symbol = mxAttr(time, "symbol");
        if (symbol == "cut" && part.beats == 2 && part.beatType == 2)
            text = "allaBreve";
        else if (symbol == "cut" && part.beats == 4 && part.beatType == 2)
            text = "longAllaBreve";
        else if (symbol == "common" && part.beats == 4 && part.beatType == 4)
            text = "C";
        else if (!symbol.isEmpty() && symbol != "normal" && part.beats != 0)
            lose(MusicXmlLossKind::timeSymbol);
        for (int s = 0; s < part.staffCount; ++s) {
            const int stave = staveOf(s);
            StaffEntry* entry = staffEntry(stave);
            if (!entry || entry->unused)
                continue;
            writeTimeSign(stave, text);
            part.timeText = text;
            entry->timeText = text;
        }
        part.timeText = text;
    }

    for (int i = 0; i < part.staffCount; ++i) {
        const XmlNode clef = attributes.child("clef", i);
        if (clef.isEmpty())
            break;
        const int number = clef.hasAttribute("number") ? mxIntAttr(clef, "number") : 1;
        if (number < 1 || number > part.staffCount)
            continue;
        const QByteArray name = clefFromMusicXml(clef);
        if (name.isEmpty())
            continue;
        if (!m2mClefIsHeld(clef))
            lose(MusicXmlLossKind::clefNotHeld);
        StaffRecord& staff = part.staves[number - 1];
        const int stave = staveOf(number - 1);
        StaffEntry* entry = staffEntry(stave);
        if (!entry) {
            staff.clefCurrent = name;
            continue;
        }
        if (name != entry->clef && !entry->unused) {
            entry->clef = name;
            staff.clefStart = name;
            staff.clefCurrent = name;
            writeClef(stave, name);
        }
    }

    const XmlNode transpose = attributes.firstChild("transpose");
    if (!transpose.isEmpty()) {
        const int index = staffLayoutIndex(p, 0);
        XmlNode layout = staffLayoutElement(index);
        if (!layout.isEmpty()) {
            XmlNode sound = layout.firstChild("sound");
            if (sound.isEmpty())
                sound = layout.addChild("sound");
            mxSet(sound, "transpose", mxFormatInt(qBound(-48, mxInt(transpose.firstChild("chromatic")), 48)));
        }
    }
}

void M2M::writeClef(int stave, const QByteArray& name)
{
    StaffEntry* entry = staffEntry(stave);
    if (!entry)
        return;
    const PartTime now = partTime();
    for (VoiceSlot& slot : entry->voices) {
        XmlNode& node = slot.noteObjects;
        if (node.isEmpty())
            continue;
        bool done = false;
        for (XmlNode c = node.lastChild(); !c.isEmpty() && !done; c = c.previousSibling()) {
            if (mxIs(c, "chord") || mxIs(c, "rest") || mxIs(c, "barline"))
                break;
            if (mxIs(c, "clefSign")) {
                const char* clef = c.getAttribute("clef");
                if (!clef || name == clef) {
                    done = true;
                } else if (slot.time.same(now)) {
                    mxSet(c, "clef", name);
                    done = true;
                }
                break;
            }
        }
        if (done)
            continue;
        if (slot.time.before(now)) {
            XmlNode pending = node.addChild("clefPending");
            mxAdd(pending, "clef", name);
            mxAdd(pending, "mDuration", mxFormatInt(now.at));
        } else {
            XmlNode clef = node.addChild("clefSign");
            mxAdd(clef, "clef", name);
        }
    }
}

XmlNode M2M::measureStartObject(int stave, int voice)
{
    const VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->noteObjects.isEmpty() || m_score.systemIndex != m_column.system || stave >= int(m_column.times.size()))
        return XmlNode();
    const PartTime now = partTime();
    if (!now.before(slot->time) || !now.same(m_column.times[size_t(stave)][size_t(voice)]))
        return XmlNode();
    const XmlNode end = stave < int(m_column.ends.size()) ? m_column.ends[size_t(stave)][size_t(voice)] : XmlNode();
    XmlNode first = end.isEmpty() ? slot->noteObjects.firstChild() : end.nextSibling();
    while (!first.isEmpty() && !mxIs(first, "chord") && !mxIs(first, "rest"))
        first = first.nextSibling();
    return first;
}

void M2M::writeKeySign(int stave, int fifths)
{
    StaffEntry* entry = staffEntry(stave);
    if (!entry || entry->staff.isEmpty())
        return;
    for (int v = 0; v < MaxStaffVoices; ++v) {
        VoiceSlot& slot = entry->voices[v];
        if (slot.noteObjects.isEmpty())
            continue;
        // A voice already past the measure's start (the staff written before
        // a backup): the key goes before its first note or rest there.
        const XmlNode first = measureStartObject(stave, v);
        if (!first.isEmpty()) {
            XmlNode before = first;
            if (mxIs(first.previousSibling(), "timeSign"))
                before = first.previousSibling();
            XmlNode key = slot.noteObjects.insertChildBefore("keySign", before);
            mxAdd(key, "fifths", mxFormatInt(fifths));
            continue;
        }
        const XmlNode last = slot.noteObjects.lastChild();
        XmlNode key = mxIs(last, "timeSign") ? slot.noteObjects.insertChildBefore("keySign", last)
                                             : slot.noteObjects.addChild("keySign");
        mxAdd(key, "fifths", mxFormatInt(fifths));
    }
}

void M2M::writeTimeSign(int stave, const QByteArray& text)
{
    StaffEntry* entry = staffEntry(stave);
    if (!entry)
        return;
    const PartTime now = partTime();
    for (int v = 0; v < MaxStaffVoices; ++v) {
        VoiceSlot& slot = entry->voices[v];
        XmlNode& node = slot.noteObjects;
        if (node.isEmpty())
            continue;
        bool done = false;
        // A voice already past the measure's start, as the staff written
        // before a backup is: the sign goes before its first note or rest of
        // the measure.
        {
            const XmlNode first = measureStartObject(stave, v);
            if (!first.isEmpty()) {
                XmlNode sign = first.previousSibling();
                if (mxIs(sign, "timeSign")) {
                    mxSet(sign, "time", text);
                    sign.deleteAttribute("invisible");
                } else {
                    sign = node.insertChildBefore("timeSign", first);
                    mxAdd(sign, "time", text);
                }
                bool opening = true;
                for (XmlNode c = sign.previousSibling(); !c.isEmpty() && opening; c = c.previousSibling())
                    opening = !mxIs(c, "chord") && !mxIs(c, "rest") && !mxIs(c, "barline");
                if (opening && !entry->staff.isEmpty())
                    mxSet(entry->staff, "defaultTime", text);
                continue;
            }
        }
        for (XmlNode c = node.lastChild(); !c.isEmpty(); c = c.previousSibling()) {
            if (mxIs(c, "chord") || mxIs(c, "rest") || mxIs(c, "barline"))
                break;
            if (mxIs(c, "timeSign")) {
                if (const char* time = c.getAttribute("time")) {
                    if (text != time)
                        mxSet(c, "time", text);
                }
                // The meter that closes a bar too long is shown where the
                // file changes its meter there.
                c.deleteAttribute("invisible");
                done = true;
                break;
            }
        }
        if (!done && !now.before(slot.time)) {
            XmlNode time = node.addChild("timeSign");
            mxAdd(time, "time", text);
            done = true;
        }
        // A sign before the first chord, rest or barline of the voice is the
        // meter the staff begins with: the staff's default meter (the first
        // system's staves are opened before the first measure's attributes).
        if (done && slot.time.isZero() && !entry->staff.isEmpty() && node.firstChild("chord").isEmpty()
            && node.firstChild("rest").isEmpty() && node.firstChild("barline").isEmpty())
            mxSet(entry->staff, "defaultTime", text);
    }
}

XmlNode M2M::appendDurational(XmlNode& voiceNode, const char* name, int stave, int voice, qint64 duration)
{
    const VoiceSlot* slot = voiceSlot(stave, voice);
    const PartTime end = slot ? slot->time.plus(noteLength(duration)) : noteLength(duration);
    XmlNode last = voiceNode.lastChild();
    if (mxIs(last, "clefPending")) {
        // The clef's place, counted in the voice's divisions.
        const PartTime at{ mxLongText(last.getAttribute("mDuration")), end.divisions };
        if (end.before(at))
            return voiceNode.insertChildBefore(name, last);
        const QByteArray clefName = mxAttr(last, "clef");
        last.deleteNode();
        XmlNode element = voiceNode.addChild(name);
        XmlNode clef = voiceNode.addChild("clefSign");
        mxAdd(clef, "clef", clefName);
        if (end.after(at))
            mxAdd(clef, "invisible", "true");
        return element;
    }
    return voiceNode.addChild(name);
}
