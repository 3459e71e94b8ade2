/*
 * Turns a jazz chord name into chord tones, drawn text and XML. The builder derives a triad from
 * the chord type that opens the first suffix, then lets the suffix parser edit one shared member
 * list, with the rest of the first suffix and after that with the second. The bass is moved to the
 * front last, and each member is then spelled as a letter with an alteration. The harmony is built
 * in the key the caller passes, while the note names in the text follow the key stored in the
 * object.
 */
#include "harmony/InterpretationJazz.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/HarmonyTools.h"
#include "musictext/MusicMultiString.h"

#include <QByteArray>

namespace VezEdaviv {

using namespace HarmonyTools;

namespace {

// The chord members a suffix parser builds: interval numbers above the root
// (1, 3, 5, 7, 9, 11, 13; 2, 4, 6 for suspended and added tones) with their
// alterations against the major scale, in member order.
class JazzMembers
{
public:
    // Number of filled entries in the two parallel arrays; entries from count on are not
    // initialised and must not be read.
    int count = 0;
    int numbers[ChordTones::Size];
    int alterations[ChordTones::Size];
    // Alterations that added sevenths and sixths (also thirteenths) receive.
    int defaults[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    // Folds compound intervals onto 1..7: 9 gives 8 mod 7 + 1 = 2, and 13 gives 6. A 9 therefore
    // counts as already present when the list holds a 2.
    static int classOf(int n) { return mod(n - 1, 7) + 1; }

    int find(int intervalClass) const
    {
        for (int i = 0; i < count; ++i)
            if (classOf(numbers[i]) == intervalClass)
                return i;
        return -1;
    }

    // Has no capacity test of its own, so the caller must leave a free slot. The shift runs from
    // the end down because a forward loop would overwrite entries not yet moved.
    void insertAt(int at, int n, int alteration)
    {
        for (int i = count; i > at; --i) {
            numbers[i] = numbers[i - 1];
            alterations[i] = alterations[i - 1];
        }
        numbers[at] = n;
        alterations[at] = alteration;
        ++count;
    }

    // Adds member n in member order; a class already present only changes
    // when an accidental was given.
    void add(int n, int accidental, bool accidentalGiven, int defaultAlteration)
    {
        const int existing = find(classOf(n));
        if (existing >= 0) {
            // The member keeps its number and gets a new alteration: #9 on a list holding 2 gives
            // a raised 2.
            if (accidentalGiven)
                alterations[existing] = accidental + defaultAlteration;
            return;
        }
        // A full list drops the new member without notice.
        if (count >= ChordTones::Size)
            return;
        // Walks back past larger numbers: 7 joining 1, 3, 5, 9 lands between 5 and 9.
        int at = count;
        while (at > 0 && numbers[at - 1] > n)
            --at;
        insertAt(at, n, accidental + defaultAlteration);
    }
    void add(int n, int accidental, bool accidentalGiven)
    {
        // Looks up the default by class, so 13 shares the entry of 6; on a diminished chord both
        // start from -1.
        add(n, accidental, accidentalGiven, defaults[classOf(n)]);
    }

    void remove(int intervalClass)
    {
        const int at = find(intervalClass);
        if (at < 0)
            return;
        for (int i = at; i + 1 < count; ++i) {
            numbers[i] = numbers[i + 1];
            alterations[i] = alterations[i + 1];
        }
        --count;
    }

    // Moves the first member to the end until member `at` is first.
    void rotateToFront(int at)
    {
        // Turns 1, 3, 5, 7 with at = 1 into 3, 5, 7, 1. The ascending order that add() relies on
        // is lost, so rotation has to wait until both suffixes are read.
        for (int r = 0; r < at; ++r) {
            const int n = numbers[0];
            const int a = alterations[0];
            for (int i = 0; i + 1 < count; ++i) {
                numbers[i] = numbers[i + 1];
                alterations[i] = alterations[i + 1];
            }
            numbers[count - 1] = n;
            alterations[count - 1] = a;
        }
    }
};

// None and Major start from the same triad; they differ in the default seventh (lowered for None)
// and in how an 11 in the first text is read.
enum JazzChordType { JazzTypeNone, JazzTypeMajor, JazzTypeMinor, JazzTypeAugmented, JazzTypeDiminished };

// One suffix text as an item: prefix, accidental and number.
void jazzReadSuffixItem(const QString& text, bool firstText, JazzChordType chordType, JazzMembers* members)
{
    // An item without a usable number leaves the members as they are. Spaces go first so that the
    // tests below see prefix, accidental and digits side by side.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            s.append(c);
    // The slash must go before the bracket, since each test looks at the first character: "/(b9)"
    // becomes "b9".
    if (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    if (s.startsWith(QLatin1Char('(')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char(')')))
        s.chop(1);

    // The caller has already cut the chord type off the first text, so a maj found here can follow
    // another type, as in "mmaj7".
    enum { PrefixNone, PrefixSus, PrefixAdd, PrefixMaj } prefix = PrefixNone;
    if (s.startsWith(QLatin1String("sus"))) {
        prefix = PrefixSus;
        s.remove(0, 3);
    } else if (s.startsWith(QLatin1String("add"))) {
        prefix = PrefixAdd;
        s.remove(0, 3);
    } else if (s.startsWith(QLatin1String("maj"))) {
        prefix = PrefixMaj;
        s.remove(0, 3);
    }
    // The double signs are tested before the single ones; otherwise "##9" would keep a # in front
    // and the digit scan would find nothing.
    int accidental = 0;
    bool accidentalGiven = true;
    if (s.startsWith(QLatin1String("##"))) {
        accidental = 2;
        s.remove(0, 2);
    } else if (s.startsWith(QLatin1Char('#'))) {
        accidental = 1;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1String("bb"))) {
        accidental = -2;
        s.remove(0, 2);
    } else if (s.startsWith(QLatin1Char('b'))) {
        accidental = -1;
        s.remove(0, 1);
    } else {
        accidentalGiven = false;
    }
    int digits = 0;
    while (digits < s.size() && s.at(digits) >= QLatin1Char('0') && s.at(digits) <= QLatin1Char('9'))
        ++digits;
    // No digits is the normal case of a plain triad such as "m". The limit of nine digits keeps
    // the value within int.
    if (digits == 0 || digits > 9)
        return;
    int n = s.left(digits).toInt();
    if (n < 1 || n > 13)
        return;
    // A 6 in the second text counts as 13, so it sorts above a seventh, and without the add prefix
    // it brings a seventh to a bare triad.
    if (!firstText && n == 6)
        n = 13;

    if (prefix == PrefixSus) {
        if (n != 2 && n != 4)
            return;
        const int third = members->find(3);
        // The suspended tone takes the slot of the third, which keeps the order: sus4 turns 1, 3,
        // 5 into 1, 4, 5.
        if (third >= 0) {
            members->numbers[third] = n;
            members->alterations[third] = accidental;
        } else {
            members->add(n, accidental, true, 0);
        }
        return;
    }
    // Adds the tone alone: add9 gives 1, 3, 5, 9, whereas a plain 9 brings the seventh too.
    if (prefix == PrefixAdd) {
        members->add(n, accidental, accidentalGiven);
        return;
    }
    if (n == 5 && !accidentalGiven && members->find(5) >= 0) {
        members->remove(3); // a power chord
        return;
    }
    // Without a prefix these numbers change a present member but add none. The accidental replaces
    // the old alteration, so b5 on an augmented chord turns +1 into -1.
    if (n >= 2 && n <= 5) {
        const int present = members->find(n);
        if (accidentalGiven && present >= 0)
            members->alterations[present] = accidental + members->defaults[n];
        return;
    }
    switch (n) {
    case 6:
        members->add(6, accidental, accidentalGiven);
        break;
    case 7: {
        // A maj prefix cancels the lowered default: "mmaj7" has a lowered third and an unaltered
        // seventh.
        int seventhDefault = members->defaults[7];
        if (prefix == PrefixMaj && seventhDefault == -1)
            seventhDefault = 0;
        members->add(7, accidental, accidentalGiven, seventhDefault);
        break;
    }
    case 9:
    case 13:
        // Three members or fewer means a bare chord, so the seventh is filled in: m9 becomes 1,
        // b3, 5, b7, 9. After a first text "6" the count is 4, and a second text "9" adds no
        // seventh.
        if (members->count <= 3)
            members->add(7, 0, false);
        members->add(n, accidental, accidentalGiven);
        break;
    case 11:
        // A plain 11 drops the third and fills in 7 and 9, giving 1, 5, b7, 9, 11. With a type
        // such as m the third stays and no 9 is added: 1, b3, 5, b7, 11.
        if (firstText && chordType == JazzTypeNone && prefix != PrefixMaj) {
            members->remove(3);
            members->add(7, 0, false);
            members->add(9, 0, false);
            members->add(11, accidental, accidentalGiven);
        } else {
            if (members->count <= 3)
                members->add(7, 0, false);
            members->add(11, accidental, accidentalGiven);
        }
        break;
    default:
        break;
    }
}

const char* const jazzLetters[6] = {"C", "D", "E", "F", "G", "A"};

} // namespace

// The return value 0 stands for a root on pitch class 0 as well as for a rejected degree, so it
// can't serve as an error test.
int InterpretationJazz::buildJazzChord(int fifths, bool minor, int rootDegree, int rootAlteration, const QString& info1,
                                       const QString& info2, int bassDegree, int bassAlteration, ChordTones* tones)
{
    tones->clear();
    // No root, or a root or bass outside the scale (foreign files): no chord.
    if (rootDegree < 1 || rootDegree > 7 || bassDegree < 0 || bassDegree > 7)
        return 0;
    const int* scale = minor ? minorScale : majorScale;
    const int tonic = HarmonyTools::tonicPitchClass(fifths, minor);
    const int tonicLetter = letterOfPitchClass(tonic, fifths);
    // The letter follows the degree alone, while the alteration moves the pitch. For the lowered
    // third degree of C major the letter is 0 + 3 - 1 = 2 (E) and the pitch 0 + 4 + 11 = 15, which
    // is 3.
    const int rootLetter = mod(tonicLetter + rootDegree - 1, 7);
    const int rootPitch = mod(tonic + scale[rootDegree - 1] + mod(rootAlteration, 12), 12);

    JazzMembers members;
    QString first = info1;
    JazzChordType chordType = JazzTypeNone;
    int third = 0, fifth = 0;
    // "maj" must be tested before "m", which would match it as well.
    if (first.startsWith(QLatin1String("maj"))) {
        chordType = JazzTypeMajor;
        first.remove(0, 3);
    } else if (first.startsWith(QLatin1Char('m'))) {
        chordType = JazzTypeMinor;
        third = -1;
        members.defaults[7] = -1;
        first.remove(0, 1);
    } else if (first.startsWith(QLatin1String("aug"))) {
        chordType = JazzTypeAugmented;
        fifth = 1;
        members.defaults[7] = -1;
        first.remove(0, 3);
    } else if (first.startsWith(QLatin1String("dim"))) {
        chordType = JazzTypeDiminished;
        third = -1;
        fifth = -1;
        // An unaltered seventh is 11 semitones, so -2 gives dim7 its seventh of 9.
        members.defaults[7] = -2;
        members.defaults[6] = -1;
        first.remove(0, 3);
    } else {
        members.defaults[7] = -1;
    }
    members.insertAt(0, 1, 0);
    members.insertAt(1, 3, third);
    members.insertAt(2, 5, fifth);
    // Order matters: the second text is judged by the members the first one left.
    jazzReadSuffixItem(first, true, chordType, &members);
    jazzReadSuffixItem(info2, false, chordType, &members);

    if (bassDegree != 0 && members.count > 0) {
        // Zero-based interval from root to bass: root degree 5 with bass degree 7 gives 2, which
        // matches member 3.
        const int c = mod(bassDegree - rootDegree, 7);
        int at = -1;
        for (int i = 0; i < members.count && at < 0; ++i)
            if (mod(members.numbers[i] - 1, 7) == c)
                at = i;
        if (at < 0 && members.count < ChordTones::Size) {
            const int alteration = accidentalOf(mod(bassAlteration, 12) + majorScale[bassDegree - 1]
                                                - majorScale[rootDegree - 1] - majorScale[c]);
            // A bass outside the chord becomes an extra member and then moves to the front. In a
            // major key, root 2 with an unaltered bass 1 has c = 6 and the sum 0 - 2 - 11 = -13,
            // or -1 modulo 12: a lowered seventh.
            members.insertAt(members.count, c + 1, alteration);
            at = members.count - 1;
        }
        // Index 0 means the root is already first; -1 means the bass found no free slot.
        if (at > 0)
            members.rotateToFront(at);
    }

    for (int i = 0; i < members.count; ++i) {
        const int n = members.numbers[i];
        // For the lowered third on D, pitch is 4 + 2 = 6 and letter 1 + 3 - 1 = 3 (F); 11 + 6 - 5
        // = 12 is a whole octave, so F needs no accidental.
        const int pitch = majorScale[mod(n - 1, 7)] + rootPitch;
        const int letter = mod(rootLetter + n - 1, 7);
        tones->steps[i] = letter;
        tones->alterations[i] = accidentalOf(mod(members.alterations[i], 12) + pitch - majorScale[letter]);
        // Stores the number above the root, so the root can still be told by its 1 after a
        // rotation.
        tones->members[i] = quint8(n);
    }
    return rootPitch;
}

int InterpretationJazz::tonicPitchClass() const
{
    // The qualifier is required: unqualified, the name would find this member function, which
    // takes no arguments.
    return HarmonyTools::tonicPitchClass(keyFifths, keyMinor);
}

QString InterpretationJazz::noteName(int degree, int alteration) const
{
    if (degree == 0)
        return QString();
    if (degree < 1 || degree > 7)
        return emptyText;
    const int tonic = tonicPitchClass();
    const int* scale = keyMinor ? minorScale : majorScale;
    int letter = mod(letterOfPitchClass(tonic, keyFifths) + degree - 1, 7);
    const int wanted = mod(tonic + mod(alteration, 12) + scale[degree - 1], 12);
    // Distance from the natural letter to the wanted pitch: the lowered degree 3 in C major wants
    // 3 and E is 4, so e is -1 and the name "Eb".
    int e = accidentalOf(wanted - majorScale[letter]);
    // Spelled with at most two accidentals: the neighbouring letter otherwise.
    for (int guard = 0; guard < 7 && (e > 2 || e < -2); ++guard) {
        // The next letter up lies one or two semitones higher and lowers e by as much; the next
        // one down raises it.
        letter = mod(letter + (e > 2 ? 1 : -1), 7);
        e = accidentalOf(wanted - majorScale[letter]);
    }
    // The array holds six names; the seventh goes through tr() so that a translation can supply
    // its own letter.
    QString name = letter < 6 ? QString::fromLatin1(jazzLetters[letter]) : tr("H");
    static const char* const accidentals[5] = {"bb", "b", "", "#", "##"};
    // Maps -2..2 to the indexes 0..4, so it depends on the loop above having brought e into that
    // range.
    name += QString::fromLatin1(accidentals[e + 2]);
    return name;
}

void InterpretationJazz::toHarmony(HarmonyData* record, const Key& key) const
{
    ChordTones withoutBass;
    ChordTones withBass;
    // Bass degree 0 skips the bass step, so the two runs differ in the bass alone. The key is the
    // caller's, not keyFifths and keyMinor.
    buildJazzChord(key.Signature(), key.IsMinor(), baseDegree, baseAlteration, info1, info2, 0, 0, &withoutBass);
    buildJazzChord(key.Signature(), key.IsMinor(), baseDegree, baseAlteration, info1, info2, bassDegree,
                   bassAlteration, &withBass);
    buildTones(record, withoutBass, withBass);
}

MusicMultiString* InterpretationJazz::createText(const QFont& font) const
{
    if (baseDegree == 0 && baseAlteration == 0)
        return singleText(font, emptyText);
    // A root or bass outside the scale (foreign files) has no name.
    if (baseDegree < 1 || baseDegree > 7 || bassDegree < 0 || bassDegree > 7)
        return singleText(font, emptyText);

    const int P = pixelSize(font);
    const QFont small = smallFont(font);
    // Pieces go in from left to right, because each one after the root is placed from the right
    // edge of the symbol so far. The caller receives the new object; no pointer is kept here.
    auto* symbol = new MusicMultiString;
    addPiece(symbol, font, noteName(baseDegree, baseAlteration), QPointF(0, 0));
    if (!info1.isEmpty())
        addPiece(symbol, small, info1, QPointF(symbol->bounds().right() + R(0.05 * P), -R(0.4 * P)));
    if (!info2.isEmpty())
        addPiece(symbol, small, info2, QPointF(symbol->bounds().right() + R(0.05 * P), -R(0.4 * P)));
    if (bassDegree != 0 || bassAlteration != 0)
        addPiece(symbol, font, QStringLiteral("/") + noteName(bassDegree, bassAlteration),
                 QPointF(symbol->bounds().right() + R(0.05 * P), 0));
    return symbol;
}

int InterpretationJazz::ReadXML(XmlNode element)
{
    readDegreeChild(element, "base", &baseDegree, &baseAlteration);
    // A missing info or modulation child leaves the field as it was, so a freshly made object
    // keeps its default.
    const XmlNode first = element.child("info1");
    if (!first.isEmpty())
        info1 = QString::fromUtf8(first.text());
    const XmlNode second = element.child("info2");
    if (!second.isEmpty())
        info2 = QString::fromUtf8(second.text());
    readDegreeChild(element, "bass", &bassDegree, &bassAlteration);
    const XmlNode modulation = element.child("modulation");
    if (!modulation.isEmpty()) {
        keyFifths = parseInt(modulation.getAttribute("key"));
        keyMinor = parseInt(modulation.getAttribute("minor")) != 0;
    }
    return 0;
}

// Uses the child names that ReadXML looks for, so the two must change together. The UTF-8
// temporaries live until the end of each statement, long enough for the call.
int InterpretationJazz::WriteXML(XmlNode parent) const
{
    XmlNode element = parent.addChild("interpretation");
    element.addAttribute("type", "jazz");
    writeDegreeChild(element, "base", baseDegree, baseAlteration);
    element.addChild("info1").setText(info1.toUtf8().constData());
    element.addChild("info2").setText(info2.toUtf8().constData());
    writeDegreeChild(element, "bass", bassDegree, bassAlteration);
    XmlNode modulation = element.addChild("modulation");
    modulation.addAttribute("key", QByteArray::number(keyFifths).constData());
    modulation.addAttribute("minor", keyMinor ? "1" : "0");
    return 0;
}

} // namespace VezEdaviv
