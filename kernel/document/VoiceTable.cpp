/*
 * Keeps a table of staves and voices whose master copy is an XML layout string. parseLayout
 * derives the counts, clefs, colours, sounds and distances from it; the setters for single
 * properties edit the XML and the matching list instead of parsing again, so both must change
 * together. Voices are numbered through the staves in document order, and staffOfVoice and
 * voiceIndex convert between that number and a staff with a position. m_voiceValues is not part of
 * the XML: setDefaultLayout and loading replace it, while setLayoutXml leaves it as it is.
 */
#include "document/VoiceTable.h"

#include "document/VoiceColorPalette.h"
#include "serializer/SerializeWhole.h"
#include "tools/DomToString.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>

#include <algorithm>

namespace {

// The "staffLayout" elements of the layout document, in order.
QVector<QDomElement> voiceTableStaffElements(const QDomDocument& doc)
{
    // QDomElement is a handle to a node of doc, so changing a returned element changes the
    // document. Missing parents yield null elements and thus an empty list.
    QVector<QDomElement> staves;
    const QDomElement stavesElement = doc.documentElement().firstChildElement(QStringLiteral("staves"));
    for (QDomElement staff = stavesElement.firstChildElement(QStringLiteral("staffLayout")); !staff.isNull();
         staff = staff.nextSiblingElement(QStringLiteral("staffLayout")))
        staves.append(staff);
    return staves;
}

// The "sound" elements of all staves, in voice order.
QVector<QDomElement> voiceTableSoundElements(const QDomDocument& doc)
{
    // The index in this list is the voice number, so the order must match the one in which
    // parseLayout counts voices.
    QVector<QDomElement> sounds;
    for (const QDomElement& staff : voiceTableStaffElements(doc)) {
        for (QDomElement sound = staff.firstChildElement(QStringLiteral("sound")); !sound.isNull();
             sound = sound.nextSiblingElement(QStringLiteral("sound")))
            sounds.append(sound);
    }
    return sounds;
}

// The fallback serves a missing attribute. Text that is no number gives 0 instead: without a
// volume the result is 80, with volume "abc" it is 0.
int voiceTableIntAttr(const QDomElement& element, const char* name, const char* fallback)
{
    return element.attribute(QLatin1String(name), QLatin1String(fallback)).toInt();
}

ScoreSoundSound voiceTableReadSound(const QDomElement& element)
{
    ScoreSoundSound sound;
    sound.instr = voiceTableIntAttr(element, "instr", "0");
    sound.percussion =
        element.attribute(QStringLiteral("percussion"), QStringLiteral("false")).toLower() == QLatin1String("true");
    sound.volume = voiceTableIntAttr(element, "volume", "80");
    sound.panorama = voiceTableIntAttr(element, "panorama", "0");
    sound.device = element.attribute(QStringLiteral("device"));
    sound.sample = element.attribute(QStringLiteral("sample"));
    sound.genericSound = element.attribute(QStringLiteral("genericSound"));
    sound.preferredChannel = voiceTableIntAttr(element, "preferredChannel", "0");
    return sound;
}

// Leaving out an attribute stands for its default, so the keep conditions of the callers must
// match the fallbacks used when reading.
void voiceTableSetOrRemove(QDomElement& element, const QString& name, const QString& value, bool keep)
{
    if (keep)
        element.setAttribute(name, value);
    else
        element.removeAttribute(name);
}

} // namespace

// Starts with one staff in pool 0, so a new table has a voice and its values.
VoiceTable::VoiceTable()
{
    setDefaultLayout(0, 1);
}

void VoiceTable::setLayoutXml(const QString& xml)
{
    m_layoutXml = xml;
    parseLayout();
}

void VoiceTable::parseLayout()
{
    // The lists are appended to below, so each one has to be emptied first; otherwise a second
    // parse would add its staves to the old ones.
    m_staffCount = 0;
    m_voiceCount = 0;
    m_voicesPerStaff.clear();
    m_staffDescrs.clear();
    m_staffClefs.clear();
    m_staffTransposes.clear();
    m_voiceColors.clear();
    m_voiceSounds.clear();
    m_staffDistTop.clear();
    m_staffDistBottom.clear();
    m_staffDistGroup.clear();

    QDomDocument doc;
    // Text that cannot be parsed leaves an empty document, and the table ends up with no staves
    // and zero distances.
    if (!doc.setContent(m_layoutXml))
        doc.clear();
    const QDomElement root = doc.documentElement();
    const QDomElement distances = root.firstChildElement(QStringLiteral("distances"));
    m_staffSpace = distances.firstChildElement(QStringLiteral("staffLines"))
                       .attribute(QStringLiteral("normal"), QStringLiteral("0.0"))
                       .toDouble();
    const QDomElement systems = distances.firstChildElement(QStringLiteral("systems"));
    m_systemsTop = voiceTableIntAttr(systems, "top", "0");
    m_systemsBetween = voiceTableIntAttr(systems, "between", "0");

    for (const QDomElement& staff : voiceTableStaffElements(doc)) {
        ++m_staffCount;
        m_staffDescrs.append(staff.attribute(QStringLiteral("description")));
        Clef clef(Clef::FORM_G, Clef::LINE_3, Clef::OCT_NORMAL);
        clef.fromQString(staff.firstChildElement(QStringLiteral("notation"))
                             .attribute(QStringLiteral("defaultClef"), QStringLiteral("treble")));
        m_staffClefs.append(clef);
        const QDomElement staffDistances = staff.firstChildElement(QStringLiteral("distances"));
        m_staffDistTop.append(voiceTableIntAttr(staffDistances, "top", "0"));
        m_staffDistBottom.append(voiceTableIntAttr(staffDistances, "bottom", "0"));
        m_staffDistGroup.append(voiceTableIntAttr(staffDistances, "group", "0"));
        int transpose = 0;
        int sounds = 0;
        for (QDomElement sound = staff.firstChildElement(QStringLiteral("sound")); !sound.isNull();
             sound = sound.nextSiblingElement(QStringLiteral("sound"))) {
            ++m_voiceCount;
            // The attribute holds the colour without the number sign, and a missing one means
            // black; setColors relies on this when it leaves out black.
            m_voiceColors.append(
                QColor(QLatin1Char('#') + sound.attribute(QStringLiteral("_color"), QStringLiteral("000000"))));
            m_voiceSounds.append(voiceTableReadSound(sound));
            // The transposition belongs to the staff but is stored with the sounds; the first
            // sound decides and a staff without sounds gets 0.
            if (sounds == 0)
                transpose = voiceTableIntAttr(sound, "transpose", "0");
            ++sounds;
        }
        m_staffTransposes.append(transpose);
        m_voicesPerStaff.append(sounds);
    }
    // The group distance is the gap to the next staff, which the last staff does not have, so it
    // must not add to the height.
    if (m_staffCount > 0)
        m_staffDistGroup.last() = 0;
}

void VoiceTable::setDefaultLayout(int pool, int staffCount)
{
    QString xml = QStringLiteral("<layout><distances><staffLines small='1.2' normal='1.8' pageObj='1.8'/>"
                                 "<systems top='8' between='5'/></distances>"
                                 "<instrumentNames><font face='Times New Roman' height='12' charSet='1'/>"
                                 "</instrumentNames><staves>");
    for (int i = 1; i <= staffCount; ++i) {
        // Escaping keeps a double quote, an ampersand or an angle bracket in a translated text
        // from breaking the markup it is inserted into.
        const QString description = tr("Stimme %1").arg(i).toHtmlEscaped();
        const QString abbrev = tr("St. %1").arg(i).toHtmlEscaped();
        // Passing both texts in one arg call replaces the markers in a single pass, so a "%2"
        // inside the description would stay untouched.
        xml += QStringLiteral("<staffLayout description='%1'>"
                              "<notation defaultClef='treble'><barlines mode='internal' from='3' to='7'/></notation>"
                              "<distances top='4' bottom='4'/>"
                              "<instrument name='%1' abbrev='%2'><name>%1</name><abbrev>%2</abbrev></instrument>"
                              "<sound instr='1' volume='80' genericSound='hammer.piano.piano' DataID='Piano'/>"
                              "</staffLayout>")
                   .arg(description, abbrev);
    }
    xml += QStringLiteral("</staves></layout>");
    xml.replace(QLatin1Char('\''), QLatin1Char('"'));
    m_layoutXml = xml;
    // The order matters: defaultColors and the size of m_voiceValues need the voice count from
    // this parse. Each default staff has one sound, so three staves give three voices.
    parseLayout();
    setColors(defaultColors());
    m_instrPool = pool;
    m_voiceValues = QVector<VoiceValues>(m_voiceCount, VoiceValues(pool));
}

QVector<QColor> VoiceTable::defaultColors() const
{
    const QVector<QColor>& palette = voiceColorPalette();
    QVector<QColor> colors;
    colors.reserve(m_voiceCount);
    for (int i = 0; i < m_voiceCount; ++i)
        colors.append(palette.at(i % palette.size()));
    return colors;
}

void VoiceTable::setColors(const QVector<QColor>& colors)
{
    QDomDocument doc;
    doc.setContent(m_layoutXml);
    QVector<QDomElement> sounds = voiceTableSoundElements(doc);
    // Voices beyond the given colours keep their attribute, and surplus colours find no element.
    const int count = std::min(sounds.size(), colors.size());
    for (int g = 0; g < count; ++g) {
        const QColor& color = colors.at(g);
        // Opaque black is the reading default and is therefore stored by removing the attribute.
        // Another colour such as "#ff8000" is written as "FF8000".
        const bool black = color.red() == 0 && color.green() == 0 && color.blue() == 0 && color.alpha() == 255;
        voiceTableSetOrRemove(sounds[g], QStringLiteral("_color"), color.name().mid(1).toUpper(), !black);
    }
    m_layoutXml = domToString(doc, 1);
    m_voiceColors = colors;
}

void VoiceTable::setSound(int voice, const ScoreSoundSound& sound)
{
    QDomDocument doc;
    doc.setContent(m_layoutXml);
    QVector<QDomElement> sounds = voiceTableSoundElements(doc);
    if (voice >= 0 && voice < sounds.size()) {
        QDomElement& element = sounds[voice];
        // A program number outside 0 to 127 is written as 0.
        element.setAttribute(QStringLiteral("instr"), sound.instr >= 0 && sound.instr <= 127 ? sound.instr : 0);
        voiceTableSetOrRemove(element, QStringLiteral("percussion"), QStringLiteral("true"), sound.percussion);
        element.setAttribute(QStringLiteral("volume"), sound.volume);
        // Panorama 0, like an empty text or channel 0 below, is what reading supplies for a
        // missing attribute, so the attribute is removed.
        voiceTableSetOrRemove(element, QStringLiteral("panorama"), QString::number(sound.panorama),
                              sound.panorama != 0);
        voiceTableSetOrRemove(element, QStringLiteral("device"), sound.device, !sound.device.isEmpty());
        voiceTableSetOrRemove(element, QStringLiteral("sample"), sound.sample, !sound.sample.isEmpty());
        voiceTableSetOrRemove(element, QStringLiteral("genericSound"), sound.genericSound,
                              !sound.genericSound.isEmpty());
        voiceTableSetOrRemove(element, QStringLiteral("preferredChannel"), QString::number(sound.preferredChannel),
                              sound.preferredChannel != 0);
        m_layoutXml = domToString(doc, 1);
    }
    if (voice >= 0 && voice < m_voiceSounds.size())
        m_voiceSounds[voice] = sound;
}

void VoiceTable::setStaffClef(int staff, Clef clef)
{
    QDomDocument doc;
    doc.setContent(m_layoutXml);
    const QVector<QDomElement> staves = voiceTableStaffElements(doc);
    if (staff >= 0 && staff < staves.size()) {
        // The local element still refers to the node in doc, so setting the attribute here reaches
        // the text written below. A staff without a notation element leaves the XML as it was.
        QDomElement notation = staves.at(staff).firstChildElement(QStringLiteral("notation"));
        if (!notation.isNull()) {
            notation.setAttribute(QStringLiteral("defaultClef"), clef.toQString());
            m_layoutXml = domToString(doc, 1);
        }
    }
    // Only the stored clef of a staff outside the table changes nothing else.
    if (staff >= 0 && staff < m_staffClefs.size())
        m_staffClefs[staff] = clef;
}

void VoiceTable::setStaffDescriptions(const QStringList& descriptions)
{
    QDomDocument doc;
    doc.setContent(m_layoutXml);
    QVector<QDomElement> staves = voiceTableStaffElements(doc);
    const int count = std::min(staves.size(), descriptions.size());
    for (int i = 0; i < count; ++i)
        staves[i].setAttribute(QStringLiteral("description"), descriptions.at(i));
    m_layoutXml = domToString(doc, 1);
    // The list is taken over whole, so it needs one text per staff: voiceName reads an entry for
    // any staff of the table.
    m_staffDescrs = descriptions;
}

// Adds up the voices staff by staff until v falls inside one. With 2, 1 and 2 voices, v = 3 passes
// the sums 2 and 3 and ends in staff 2 at position 0. Staves without voices are skipped. A v past
// the end gives s = m_staffCount, n = 0 and returns the voice count, so callers test s before they
// use it as an index.
int VoiceTable::staffOfVoice(int v, int& s, int& n) const
{
    int first = 0;
    for (s = 0; s < m_staffCount; ++s) {
        const int count = m_voicesPerStaff.at(s);
        if (v < first + count) {
            n = v - first;
            return v;
        }
        first += count;
    }
    s = m_staffCount;
    n = 0;
    return m_voiceCount;
}

// The inverse of staffOfVoice: with 2, 1 and 2 voices, staff 2 and position 0 give 3. The position
// is not checked against the staff.
int VoiceTable::voiceIndex(int s, int n) const
{
    int index = n;
    for (int k = 0; k < s && k < m_voicesPerStaff.size(); ++k)
        index += m_voicesPerStaff.at(k);
    return index;
}

// The number is added just where a staff has several voices: the second voice of "Klavier" becomes
// "Klavier (2)", while a lone voice carries the plain description.
QString VoiceTable::voiceName(int v) const
{
    int s = 0;
    int n = 0;
    staffOfVoice(v, s, n);
    if (s >= m_staffCount)
        return QString();
    QString name = m_staffDescrs.at(s);
    if (m_voicesPerStaff.at(s) > 1)
        name += QStringLiteral(" (%1)").arg(n + 1);
    return name;
}

QStringList VoiceTable::voiceNames() const
{
    QStringList names;
    for (int v = 0; v < m_voiceCount; ++v)
        names.append(voiceName(v));
    return names;
}

// Descriptions need not be unique; the first match counts, and -1 means none.
int VoiceTable::staffIndex(const QString& description) const
{
    return m_staffDescrs.indexOf(description);
}

CMusicKey VoiceTable::staffKey(int staff, CMusicKey key) const
{
    // The key is a copy, so the caller's stays unchanged. The sign is reversed: a staff with
    // transpose -2 moves the key by +2. The staff must exist.
    key.transpose(-m_staffTransposes.at(staff), 0);
    return key;
}

bool VoiceTable::isMelodyWithAccStaff(int staff) const
{
    if (staff < 0 || staff >= m_staffCount || m_voicesPerStaff.at(staff) != 2)
        return false;
    const int first = voiceIndex(staff, 0);
    // The values may be fewer than the voices in the layout, so the second voice is checked before
    // both are read.
    if (first + 1 >= m_voiceValues.size())
        return false;
    // The first test relies on the enumeration order of the types: the ones before Acc count as
    // melody here.
    return m_voiceValues.at(first).type < VoiceValues::Acc &&
           m_voiceValues.at(first + 1).type == VoiceValues::AccForMel;
}

// Sums whole units and scales once at the end. One default staff with both options gives 8 + 5 + 4
// + 4 = 21 units, times 1.8 is 37.8. A sum of zero counts as one unit, so a layout without staves
// still has a height if the staff space is not zero.
double VoiceTable::layoutHeight(bool withSystemsTop, bool withBetween) const
{
    int c = (withSystemsTop ? m_systemsTop : 0) + (withBetween ? m_systemsBetween : 0);
    for (int k = 0; k < m_staffCount; ++k)
        c += m_staffDistTop.at(k) + m_staffDistBottom.at(k) + m_staffDistGroup.at(k);
    return (c <= 0 ? 1 : c) * m_staffSpace;
}

void VoiceTable::staffYRange(int staff, double& top, double& bottom, bool withSystemsTop) const
{
    // Counts the staves above, including their group gaps; the gap below the staff itself stays
    // outside its range. For the second of two default staves with the top distance this gives 16
    // to 24 units, or 28.8 to 43.2. A staff past the end gets an empty range at the bottom.
    int b = withSystemsTop ? m_systemsTop : 0;
    for (int k = 0; k < staff && k < m_staffCount; ++k)
        b += m_staffDistTop.at(k) + m_staffDistBottom.at(k) + m_staffDistGroup.at(k);
    top = b * m_staffSpace;
    bottom = top;
    if (staff >= 0 && staff < m_staffCount)
        bottom = (b + m_staffDistTop.at(staff) + m_staffDistBottom.at(staff)) * m_staffSpace;
}

void VoiceTable::voiceYRange(int voice, double& top, double& bottom, bool withSystemsTop) const
{
    int s = 0;
    int n = 0;
    staffOfVoice(voice, s, n);
    staffYRange(s, top, bottom, withSystemsTop);
    // Two voices share a staff by splitting it at its top distance: a default staff from 0 to 14.4
    // is cut at 7.2. With one voice, or three and more, each voice gets the whole staff.
    if (s < m_staffCount && m_voicesPerStaff.at(s) == 2) {
        const double middle = top + m_staffDistTop.at(s) * m_staffSpace;
        if (n == 0)
            bottom = middle;
        else
            top = middle;
    }
}

CQuantSettings VoiceTable::quantSettings(int voice, const CQuantSettings& fallback) const
{
    const VoiceValues& values = m_voiceValues.at(voice);
    // A raster equal to that of the undefined settings means that the voice has none of its own,
    // and the fallback applies. The voice must have an entry in m_voiceValues.
    const auto undefinedRaster = CQuantSettings(CQuantSettings::undefined).raster;
    if (values.type == VoiceValues::Ensemble && values.ensQuant.raster != undefinedRaster)
        return values.ensQuant;
    if (values.type == VoiceValues::Singing && values.singingQuant.raster != undefinedRaster)
        return values.singingQuant;
    return fallback;
}

// Entry n belongs to the voice that ensembleVoiceIndex(n) returns, since both count the Ensemble
// voices in the same order.
QVector<EnsRecogValues> VoiceTable::ensRecogValues() const
{
    QVector<EnsRecogValues> list;
    for (const VoiceValues& values : m_voiceValues) {
        if (values.type == VoiceValues::Ensemble)
            list.append(values.ensRecog);
    }
    return list;
}

int VoiceTable::ensembleVoiceIndex(int n) const
{
    for (int v = 0; v < m_voiceValues.size(); ++v) {
        // n is counted down just on Ensemble voices, because the type test comes first. With
        // Ensemble, Acc, Ensemble and n = 1 the result is voice 2; a negative n never reaches 0
        // and gives -1.
        if (m_voiceValues.at(v).type == VoiceValues::Ensemble && n-- == 0)
            return v;
    }
    return -1;
}

QVector<int> VoiceTable::ensemblePartners() const
{
    QVector<int> partners;
    for (int j = 0; j < m_voiceValues.size(); ++j) {
        const VoiceValues& values = m_voiceValues.at(j);
        if (values.type != VoiceValues::Ensemble)
            continue;
        int s = 0;
        int n = 0;
        staffOfVoice(j, s, n);
        // n == 1 makes sure that the voice before lies in the same staff, as its upper voice.
        const bool partnered = values.ensRecog.accLowerVoice && n == 1 && j > 0 &&
                               m_voiceValues.at(j - 1).type == VoiceValues::Ensemble;
        // Partners are numbered among the Ensemble voices, not among all voices. The partner was
        // appended in the step before, so its number is size - 1: for Acc, Ensemble, Ensemble with
        // a partnered last voice the list is -1, 0.
        partners.append(partnered ? partners.size() - 1 : -1);
    }
    return partners;
}

void VoiceTable::clampPitchRanges(int minPitch, int maxPitch)
{
    for (VoiceValues& values : m_voiceValues) {
        // With limits 36 and 84, a pitch of 30 becomes 36 and one of 90 becomes 84. If the limits
        // cross, minPitch wins.
        values.minPitch = std::max(std::min(values.minPitch, maxPitch), minPitch);
        values.maxPitch = std::max(std::min(values.maxPitch, maxPitch), minPitch);
        // Has to follow both assignments, so that it works with the new limits.
        values.syncEnsRecog();
    }
}

void VoiceTable::serialize(CSerializer& ser)
{
    serializeWhole(ser, *this, VoiceTable(*this), [](VoiceTable& r, CSerializer& s) { r.serializeFields(s); });
}

void VoiceTable::serializeFields(CSerializer& ser)
{
    int version = 3;
    ser.serVersion(version);
    ser.serString32(m_layoutXml);
    if (!ser.isStoring()) {
        // Runs before the colours are set, because defaultColors needs the voice count. Data
        // before version 2 gets the palette colours in place of those in its XML.
        parseLayout();
        if (version < 2)
            setColors(defaultColors());
    }
    if (version >= 3) {
        // The pool comes before the voice values because their construction and reading depend on
        // it; data before version 3 has no pool field and belongs to pool 0.
        ser.serInt32(m_instrPool);
        if (!ser.isStoring() && m_instrPool > 1)
            throw WrongVersionException();
    } else {
        m_instrPool = 0;
    }
    int count = m_voiceValues.size();
    ser.serInt32(count);
    if (!ser.isStoring()) {
        // One stored voice record takes at least its version and a few fields.
        if (!ser.canReadCount(count, 8))
            return;
        m_voiceValues = QVector<VoiceValues>(count, VoiceValues(m_instrPool));
    }
    for (VoiceValues& values : m_voiceValues) {
        values.serialize(ser, m_instrPool);
        // Stops at the first failed record instead of running through the rest of the list on a
        // broken stream.
        if (!ser.isStreamOk())
            return;
    }
}

bool VoiceTable::operator==(const VoiceTable& other) const
{
    // The lists derived from the XML are not compared. The layouts are compared as text, so the
    // same layout with other spacing counts as different.
    return m_layoutXml == other.m_layoutXml && m_instrPool == other.m_instrPool &&
           m_voiceValues == other.m_voiceValues;
}

// Built from the same three members as operator==, so equal tables give equal hashes. Within a
// voice the values are joined by XOR, so limits 60/72 and 72/60 collide, which operator== has to
// sort out.
unsigned int VoiceTable::hash(unsigned int seed) const
{
    quint32 h = 0;
    for (const VoiceValues& v : m_voiceValues) {
        quint32 x = quint32(v.minPitch) ^ quint32(v.maxPitch) ^ quint32(v.type) ^ quint32(v.active);
        x ^= quint32(v.singingRecog.details) ^ quint32(v.singingRecog.oct) ^ quint32(v.singingRecog.octNums) ^
             qHash(v.singingRecog.volThreshF, 0);
        x ^= v.accForMel.hash();
        x ^= qHash(v.acc, 0);
        x ^= v.ensQuant.hash() ^ v.singingQuant.hash();
        x ^= v.ensRecog.hash();
        // Shifting the running value before mixing in the next voice makes the order of the voices
        // count; the unsigned arithmetic may wrap around.
        h ^= (h >> 2) + (h << 6) + x + 0x9E3779B9u;
    }
    return h ^ qHash(m_layoutXml, 0) ^ quint32(m_instrPool) ^ seed;
}
