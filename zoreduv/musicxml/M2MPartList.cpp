// Parts and staff layouts: the pairing of score-parts with parts, one staff
// layout per staff (clef, key, lines, barline connection, instrument names,
// MIDI program, transposition), staff details and staves of the attributes,
// the distances between staves and the staff sizes, part groups and braces.
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <QDebug>

// Expects partCount and the parts vector to be set up beforehand, and may shrink both but not grow
// them. Each paired part gets the layout of its first staff here; further staves are added by
// handleStaffDetails once a staves count asks for them. False comes back just when addStaffLayout
// fails.
bool M2M::handlePartList(const XmlNode& root)
{
    const XmlNode partList = root.firstChild("part-list");
    std::vector<XmlNode> parts;
    for (XmlNode p = root.firstChild("part"); !p.isEmpty(); p = p.nextSibling("part"))
        parts.push_back(p);
    // The score shows instrument names on every system or on none: when
    // the file hides some part's name and shows no other name or
    // abbreviation, the systems show none and every name is kept.
    bool anyHidden = false, anyShown = false;
    for (XmlNode child = partList.firstChild("score-part"); !child.isEmpty(); child = child.nextSibling("score-part")) {
        for (const char* kind : {"part-name", "part-abbreviation"}) {
            const XmlNode text = child.firstChild(kind);
            if (QByteArray(mxText(text)).trimmed().isEmpty())
                continue;
            const bool hidden = mxAttrIs(text, "print-object", "no");
            anyHidden = anyHidden || hidden;
            anyShown = anyShown || !hidden;
        }
    }
    // Has to be settled before the loop below, because addStaffLayout reads it to decide whether a
    // hidden name is kept. One hidden name and nothing shown gives true; the same hidden name
    // beside a visible abbreviation gives false.
    m_score.layout.hidePartNames = anyHidden && !anyShown;
    int j = 0;
    for (XmlNode child = partList.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (!mxIs(child, "score-part"))
            continue;
        if (j >= m_score.partCount)
            break;
        const QByteArray id = mxAttr(child, "id");
        // The part element of the same id; parts are paired by id so that
        // parts written in another order than their score-parts still meet.
        XmlNode part;
        for (const XmlNode& p : parts) {
            if (id == mxAttr(p, "id")) {
                part = p;
                break;
            }
        }
        // The first score-part without a part ends the list, and the call still succeeds. With P1,
        // P2 and P3 listed but no part for P2, partCount becomes 1 and P3 is dropped too, so the
        // indices stay gapless and in part-list order.
        if (part.isEmpty()) {
            m_score.partCount = j;
            m_score.parts.resize(size_t(j));
            return true;
        }
        // Both nodes must be stored before addStaffLayout runs: it reads clef, key and notes from
        // element, and names and MIDI data from scorePart.
        m_score.parts[size_t(j)].element = part;
        m_score.parts[size_t(j)].scorePart = child;
        PartRecord& record = m_score.parts[size_t(j)];
        record.id = id;
        record.staffCount = 1;
        // Index into the mode table of addStaffLayout, where 3 gives "internal" for the first
        // staff.
        record.staves[0].barlineMode = 3;
        for (StaffRecord& staff : record.staves)
            staff.layoutIndex = -1;
        if (!addStaffLayout(j, id, 0, QByteArray()))
            return false;
        ++j;
    }
    // Fewer score-parts than expected: the unused records at the end are cut off so that loops up
    // to partCount meet paired parts.
    if (j < m_score.partCount) {
        m_score.partCount = j;
        m_score.parts.resize(size_t(j));
    }
    return true;
}

// A negative index yields an empty node, so the result of staffLayoutIndex can be passed straight
// in and callers test for emptiness once.
XmlNode M2M::staffLayoutElement(int index) const
{
    return index < 0 ? XmlNode() : m_score.layout.staves.child(index);
}

// Finds the layout whose description is the part's id, which belongs to the first staff, and
// counts on from there. This relies on the layouts of a part lying next to each other in staff
// order. The staff is not checked against staffCount, so callers must keep it below that; a larger
// one can land on the next part's layout.
int M2M::staffLayoutIndex(int part, int staff) const
{
    if (part < 0 || part >= m_score.partCount || staff < 0 || staff >= MaxStaves)
        return -1;
    const QByteArray& id = m_score.parts[size_t(part)].id;
    int index = 0;
    for (XmlNode s = m_score.layout.staves.firstChild("staffLayout"); !s.isEmpty(); s = s.nextSibling("staffLayout"), ++index) {
        if (id == mxAttr(s, "description")) {
            const int result = index + staff;
            return result < m_score.layout.staves.childCount() ? result : -1;
        }
    }
    return -1;
}

// Looks through the attributes of the first measure alone and returns the first match in document
// order, or an empty node. staffNumber counts from 1. An element without a number is taken for
// staff 1, so a lone unnumbered clef is found for staff 1 and not for staff 2.
XmlNode M2M::findAttributesChild(const char* name, int part, int staffNumber) const
{
    const XmlNode measure = m_score.parts[size_t(part)].element.firstChild("measure");
    for (XmlNode a = measure.firstChild("attributes"); !a.isEmpty(); a = a.nextSibling("attributes")) {
        for (XmlNode c = a.firstChild(name); !c.isEmpty(); c = c.nextSibling(name)) {
            const char* number = c.getAttribute("number");
            if ((number && mxIntText(number) == staffNumber) || (!number && staffNumber == 1))
                return c;
        }
    }
    return XmlNode();
}

// Builds the complete layout of one staff and fills its StaffRecord. The staff index counts from
// 0, hence the staff + 1 in the lookups. An empty predecessor leaves the position at -1; otherwise
// the layout goes right behind the one with that description.
bool M2M::addStaffLayout(int part, const QByteArray& description, int staff, const QByteArray& predecessor)
{
    PartRecord& record = m_score.parts[size_t(part)];
    StaffRecord& staffRecord = record.staves[staff];
    QByteArray clef = "treble";
    const XmlNode clefElement = findAttributesChild("clef", part, staff + 1);
    if (!clefElement.isEmpty()) {
        clef = clefFromMusicXml(clefElement);
        // Tested before any node is added, so a refused clef leaves no half-built layout behind.
        if (clef.isEmpty()) {
            m_sError = QStringLiteral("No support for tablature");
            return false;
        }
    }
    // With the predecessor at index 2 the new layout takes index 3, and the layouts of later parts
    // move down by one. That keeps a part's staves together, as staffLayoutIndex needs, and is why
    // layouts are looked up by description at the time of use.
    int position = -1;
    if (!predecessor.isEmpty()) {
        int index = 0;
        for (XmlNode s = m_score.layout.staves.firstChild("staffLayout"); !s.isEmpty();
             s = s.nextSibling("staffLayout"), ++index) {
            if (predecessor == mxAttr(s, "description")) {
                position = index + 1;
                break;
            }
        }
    }
    XmlNode layout = m_score.layout.staves.addChild("staffLayout", position);
    mxAdd(layout, "description", description);
    staffRecord.description = description;

    XmlNode notation = layout.addChild("notation");
    staffRecord.clefStart = clef;
    staffRecord.clefCurrent = clef;
    mxAdd(notation, "defaultClef", clef);

    const XmlNode key = findAttributesChild("key", part, staff + 1);
    if (!key.isEmpty()) {
        // The key is held within seven flats and seven sharps; a fifths value of 9 becomes 7.
        staffRecord.keyStart = staffRecord.keyCurrent = qBound(-7, mxInt(key.firstChild("fifths")), 7);
    } else if (staff > 0) {
        // An unnumbered key is found for staff 1 alone, so the other staves take over the key of
        // the first one. This needs staff 0 to have been laid out earlier.
        staffRecord.keyStart = record.staves[0].keyStart;
        staffRecord.keyCurrent = record.staves[0].keyCurrent;
    }

    staffRecord.lines = 5;
    const XmlNode details = findAttributesChild("staff-details", part, staff + 1);
    // A single line is the one case treated apart; any other count is kept as five lines.
    if (!details.isEmpty() && mxInt(details.firstChild("staff-lines")) == 1) {
        staffRecord.lines = 1;
        mxAdd(notation, "notelines", "1");
    }

    XmlNode barlines = notation.addChild("barlines");
    // The modes written here are provisional for parts with several staves: writePartBraces
    // changes those of the first and the last staff. Index 0 of the table stands for no mode
    // attribute and is kept out by the range test.
    if (staff == 0) {
        static const char* const modes[] = { nullptr, "none", "external", "internal" };
        if (staffRecord.barlineMode >= 1 && staffRecord.barlineMode <= 3)
            mxAdd(barlines, "mode", modes[staffRecord.barlineMode]);
    } else {
        mxAdd(barlines, "mode", "full");
    }
    mxAdd(barlines, "from", "3");
    mxAdd(barlines, "to", "7");

    layout.addChild("distances");

    XmlNode instrument = layout.addChild("instrument");
    const XmlNode scorePart = m_score.parts[size_t(part)].scorePart;
    const XmlNode partName = scorePart.firstChild("part-name");
    QByteArray name = mxText(partName);
    // A hidden name beside shown ones: the systems show every name they
    // hold, so this one is not kept.
    if (mxAttrIs(partName, "print-object", "no") && !m_score.layout.hidePartNames && !name.trimmed().isEmpty()) {
        // The loss is reported for the first staff alone, so a piano part with two staves counts
        // once.
        name.clear();
        if (staff == 0)
            lose(MusicXmlLossKind::hiddenPartName);
    }
    const QByteArray abbrev = mxText(scorePart.firstChild("part-abbreviation"));
    // The first staff carries the name itself, the others carry it as a pair name. writePartBraces
    // later uses the second staff's pair name to turn the first staff's name into one for the
    // whole brace.
    mxAdd(instrument, staff == 0 ? "name" : "pairName", name);
    mxAdd(instrument, staff == 0 ? "abbrev" : "pairAbbrev", abbrev);

    XmlNode sound = layout.addChild("sound");
    // A staff whose notes are all unpitched is a percussion staff, whatever
    // its clef and lines.
    m_score.parts[size_t(part)].staves[staff].percussion = staffIsUnpitched(part, staff + 1);
    if (m_score.parts[size_t(part)].staves[staff].percussion)
        mxAdd(sound, "percussion", "true");
    const XmlNode midi = scorePart.firstChild("midi-instrument");
    // MusicXML counts programs from 1 and the layout from 0, so 41 is written as 40. The lower
    // bound turns a program below 1 into 0.
    const int program = midi.isEmpty() ? 0 : qBound(0, mxInt(midi.firstChild("midi-program")) - 1, 127);
    mxAdd(sound, "instr", mxFormatInt(program));
    mxAdd(sound, "volume", "90");
    // A transposition of zero writes no attribute; others are limited to four octaves either way.
    const int transpose = mxInt(findAttributesChild("transpose", part, staff + 1).firstChild("chromatic"));
    if (transpose != 0)
        mxAdd(sound, "transpose", mxFormatInt(qBound(-48, transpose, 48)));
    return true;
}

// One pitched note on the staff settles the answer as false, so the scan covers the whole part and
// not just its first measure. Rests count for neither side: a staff holding nothing but rests is
// not percussion. Notes without a staff element belong to staff 1.
bool M2M::staffIsUnpitched(int part, int staffNumber) const
{
    bool unpitched = false;
    for (XmlNode measure = m_score.parts[size_t(part)].element.firstChild("measure"); !measure.isEmpty();
         measure = measure.nextSibling("measure")) {
        for (XmlNode note = measure.firstChild("note"); !note.isEmpty(); note = note.nextSibling("note")) {
            const XmlNode staff = note.firstChild("staff");
            if ((staff.isEmpty() ? 1 : mxInt(staff)) != staffNumber)
                continue;
            if (!note.firstChild("pitch").isEmpty())
                return false;
            unpitched = unpitched || !note.firstChild("unpitched").isEmpty();
        }
    }
    return unpitched;
}

// Takes one attributes element and merges it into the part's record, so sizes and visibility build
// up over successive calls. Returns false when a new staff cannot be laid out.
bool M2M::handleStaffDetails(const XmlNode& attributes, int part)
{
    PartRecord& record = m_score.parts[size_t(part)];
    for (XmlNode d = attributes.firstChild("staff-details"); !d.isEmpty(); d = d.nextSibling("staff-details")) {
        const int k = d.hasAttribute("number") ? mxIntAttr(d, "number") : 1;
        if (k < 1 || k > MaxStaves)
            continue;
        StaffRecord& staff = record.staves[k - 1];
        const double size = mxDouble(d.firstChild("staff-size"));
        // A missing or zero size must not enter the range, or it would pull minSize down to 0 and
        // spoil the scale worked out in calcStaffDistances.
        if (size > 0) {
            staff.minSize = qMin(staff.minSize, size);
            staff.maxSize = qMax(staff.maxSize, size);
        }
        // Only a print-object shows or hides the staff: details that give
        // its lines or size alone leave it as it was (as the second pass
        // reads them).
        if (mxAttrIs(d, "print-object", "no"))
            staff.hidden = true;
        else if (mxAttrIs(d, "print-object", "yes"))
            staff.hidden = false;
    }
    const XmlNode staves = attributes.firstChild("staves");
    const int count = qMin(mxInt(staves), MaxStaves);
    // The staff count can grow but not shrink: a part that starts with one staff and later
    // declares two gets its second layout then, while a later return to one changes nothing.
    if (!staves.isEmpty() && count > record.staffCount) {
        // Each new staff is placed behind the one before it, so the staves must be added in rising
        // order. For part P1 the descriptions are "P1-2", "P1-3" and so on; the first staff keeps
        // the bare id that staffLayoutIndex searches for.
        for (int i = record.staffCount; i < count; ++i) {
            const QByteArray description = record.id + "-" + QByteArray::number(i + 1);
            record.staves[i].description = description;
            if (!addStaffLayout(part, description, i, record.staves[i - 1].description))
                return false;
        }
        record.staffCount = count;
    }
    return true;
}

// Needs the final staff counts, distances and sizes of every part. The first pass shares out the
// gaps between neighbouring staves, across part borders too, the second finds the overall scale,
// and the third writes the results into the layouts.
void M2M::calcStaffDistances()
{
    StaffRecord* previous = nullptr;
    for (int p = 0; p < m_score.partCount; ++p) {
        PartRecord& part = m_score.parts[size_t(p)];
        for (int s = 0; s < part.staffCount; ++s) {
            StaffRecord& staff = part.staves[s];
            if (!previous) {
                staff.top = staff.maxDistance > 0 ? mxRound(staff.minDistance / 10.0) + 2 : 4;
            } else {
                // A maxDistance above zero marks a staff with a distance of its own; the smallest
                // one is used then, and the page's default otherwise.
                const double d = staff.maxDistance > 0 ? double(staff.minDistance) : m_score.page.staffDistance;
                if (d <= 0) {
                    previous->bottom = 4;
                    staff.top = 4;
                } else {
                    // Distances are in tenths, ten to a staff space. For 70, g is 7: the upper
                    // staff gets a bottom of 3 + 2 = 5 and the lower one a top of 4 + 2 = 6.
                    // Taking g - g / 2 instead of a second g / 2 keeps the odd space from being
                    // lost.
                    const int g = mxRound(d / 10);
                    previous->bottom = g / 2 + 2;
                    staff.top = g - g / 2 + 2;
                }
            }
            previous = &staff;
        }
    }
    if (previous)
        previous->bottom = 4;

    double largest = 0, smallest = 1e9;
    for (int p = 0; p < m_score.partCount; ++p) {
        const PartRecord& part = m_score.parts[size_t(p)];
        for (int s = 0; s < part.staffCount; ++s) {
            largest = qMax(largest, part.staves[s].maxSize);
            smallest = qMin(smallest, part.staves[s].minSize);
        }
    }
    // The sign tells which way the sizes differ. A largest size of 120 gives -1.2 and takes
    // precedence over any small staff; otherwise a smallest size of 70 gives 0.7, and 0 means that
    // no scaling is needed.
    m_score.page.staffScale = largest > 100 ? -largest / 100 : (smallest < 100 ? smallest / 100 : 0);

    for (int p = 0; p < m_score.partCount; ++p) {
        const PartRecord& part = m_score.parts[size_t(p)];
        for (int s = 0; s < part.staffCount; ++s) {
            const StaffRecord& staff = part.staves[s];
            XmlNode distances = staffLayoutElement(staffLayoutIndex(p, s)).firstChild("distances");
            if (distances.isEmpty())
                continue;
            // With a negative scale the enlarged staves are the normal ones, so those of 100 or
            // less are marked small. With a positive scale the mark goes to the staves that went
            // below 100.
            if ((m_score.page.staffScale < 0 && staff.maxSize <= 100) || (m_score.page.staffScale > 0 && staff.minSize < 100))
                mxSet(distances, "lineDist", "small");
            mxSet(distances, "top", mxFormatInt(staff.top));
            mxSet(distances, "bottom", mxFormatInt(staff.bottom));
        }
    }
}

// Walks the part-list in order, remembering where groups start and writing a bracket when they
// stop. It must run after the staves have been added, because a bracket's end depends on the
// staffCount of its last part.
void M2M::handlePartGroups(const XmlNode& root)
{
    struct OpenGroup
    {
        bool open = false;
        int number = 0;
        int firstPart = 0;
    };
    // One slot for each symbol, so a bracket and a brace can be open at the same time. A new start
    // takes over the slot of its symbol.
    OpenGroup groups[3];   // bracket, brace, square
    struct NamedGroup
    {
        bool set = false;
        int number = 0;
        int firstPart = 0;
        QByteArray name, abbrev;
        bool hasName = false, hasAbbrev = false;
    } named;
    int seen = 0;
    int lastPart = -1;
    const XmlNode partList = root.firstChild("part-list");
    for (XmlNode child = partList.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (mxIs(child, "score-part")) {
            // handlePartList may have cut the list short. From the first score-part without a
            // record on, the indices would no longer fit, so groups that reach beyond that point
            // get no bracket.
            if (seen >= m_score.partCount || m_score.parts[size_t(seen)].id != mxAttr(child, "id"))
                return;
            lastPart = seen++;
            continue;
        }
        if (!mxIs(child, "part-group"))
            continue;
        const int g = child.hasAttribute("number") ? mxIntAttr(child, "number") : 1;
        if (mxAttrIs(child, "type", "start")) {
            const QByteArray symbol = mxText(child.firstChild("group-symbol"));
            const int which = symbol == "bracket" ? 0 : symbol == "brace" ? 1 : symbol == "square" ? 2 : -1;
            // At this point seen is the index of the score-part that comes next, which is the
            // group's first part.
            if (which >= 0)
                groups[which] = OpenGroup{ true, g, seen };
            const XmlNode name = child.firstChild("group-name");
            const XmlNode abbrev = child.firstChild("group-abbreviation");
            if (!name.isEmpty() || !abbrev.isEmpty()) {
                // Names are tracked apart from the symbols, so a group without a drawn symbol can
                // still pass on its name.
                named = NamedGroup{ true, g, seen, mxText(name), mxText(abbrev), !name.isEmpty(), !abbrev.isEmpty() };
            }
            continue;
        }
        // From here on any type other than "start" closes the group of that number.
        if (!child.hasAttribute("type"))
            continue;
        for (int which = 0; which < 3; ++which) {
            OpenGroup& group = groups[which];
            if (!group.open || group.number != g)
                continue;
            group.open = false;
            // The group closed before a part followed its start, so there is nothing to span.
            if (lastPart < group.firstPart)
                break;
            XmlNode brackets = m_score.layout.layout.firstChild("brackets");
            if (brackets.isEmpty())
                brackets = m_score.layout.layout.addChild("brackets");
            XmlNode bracket = brackets.addChild("bracket");
            const PartRecord& last = m_score.parts[size_t(lastPart)];
            mxAdd(bracket, "from", mxFormatInt(staffLayoutIndex(group.firstPart, 0)));
            // The end is the last staff of the last part. A group over a part with one staff and a
            // part with two runs from layout 0 to layout 2.
            mxAdd(bracket, "to", mxFormatInt(staffLayoutIndex(lastPart, last.staffCount - 1)));
            if (which == 1)
                mxAdd(bracket, "curly", "true");
            else if (which == 2)
                mxAdd(bracket, "line", "true");
            break;
        }
        if (named.set && named.number == g) {
            XmlNode instrument = staffLayoutElement(staffLayoutIndex(named.firstPart, 0)).firstChild("instrument");
            // The group name needs at least two parts to stand for; on a single part it would just
            // sit beside that part's own name.
            if (!instrument.isEmpty() && lastPart > named.firstPart) {
                if (named.hasName)
                    mxSet(instrument, "pairName", named.name);
                if (named.hasAbbrev)
                    mxSet(instrument, "pairAbbrev", named.abbrev);
            }
            named.set = false;
        }
    }
}

// Adds a brace for each part with several staves and corrects the names and barline modes that
// addStaffLayout gave those staves one by one. Staff counts must be final.
void M2M::writePartBraces()
{
    bool several = false;
    for (const PartRecord& part : m_score.parts)
        several = several || part.staffCount > 1;
    if (!several)
        return;
    // Number of staves in the parts already passed, which equals the layout index of this part's
    // first staff. With 1, 2 and 1 staves, the second part's brace runs from 1 to 2.
    int before = 0;
    for (int p = 0; p < m_score.partCount; ++p) {
        PartRecord& part = m_score.parts[size_t(p)];
        const int n = part.staffCount;
        if (n > 1) {
            XmlNode brackets = m_score.layout.layout.firstChild("brackets");
            if (brackets.isEmpty())
                brackets = m_score.layout.layout.addChild("brackets");
            XmlNode bracket = brackets.addChild("bracket");
            mxAdd(bracket, "from", mxFormatInt(before));
            mxAdd(bracket, "to", mxFormatInt(before + n - 1));
            mxAdd(bracket, "curly", "true");

            XmlNode first = staffLayoutElement(staffLayoutIndex(p, 0));
            XmlNode second = staffLayoutElement(staffLayoutIndex(p, 1));
            XmlNode lastLayout = staffLayoutElement(staffLayoutIndex(p, n - 1));
            XmlNode firstInstrument = first.firstChild("instrument");
            const XmlNode secondInstrument = second.firstChild("instrument");
            // The pair names have to be read before they are removed from the last staff below,
            // since in a part with two staves the second staff is also the last. The first staff
            // then carries the pair name in place of its own name.
            if (const char* pairName = secondInstrument.getAttribute("pairName")) {
                const QByteArray value = pairName;
                mxSet(firstInstrument, "pairName", value);
                firstInstrument.deleteAttribute("name");
            }
            if (const char* pairAbbrev = secondInstrument.getAttribute("pairAbbrev")) {
                const QByteArray value = pairAbbrev;
                mxSet(firstInstrument, "pairAbbrev", value);
                firstInstrument.deleteAttribute("abbrev");
            }
            XmlNode lastInstrument = lastLayout.firstChild("instrument");
            lastInstrument.deleteAttribute("pairName");
            lastInstrument.deleteAttribute("pairAbbrev");

            part.staves[0].barlineMode = 0;
            XmlNode firstBarlines = first.firstChild("notation").firstChild("barlines");
            // The staves of a part end up with no mode on the first, "full" on those between and
            // "internal" on the last; with two staves that is no mode and "internal".
            if (!mxAttrIs(firstBarlines, "mode", "full"))
                firstBarlines.deleteAttribute("mode");
            XmlNode lastBarlines = lastLayout.firstChild("notation").firstChild("barlines");
            mxSet(lastBarlines, "mode", "internal");
        }
        before += n;
    }
}
