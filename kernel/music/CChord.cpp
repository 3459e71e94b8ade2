/*
 * Names, spells, draws and stores a chord made of type, root and bass. One table supplies the
 * tones of each type; a second, built on first use, holds the spelling of a pitch class for key,
 * type and root. noteNameOf and toneDirection read the second one, textParts joins the names into
 * main, suffix and bass text, and displayParts, draw and the variant lists build on that. The
 * methods check their indexes before a table is read, because the lookup helpers do not.
 */
#include "music/CChord.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/PitchHelpers.h"
#include "music/CMusicKey.h"
#include "music/ChordGroup.h"
#include "music/PitchSpelling.h"
#include "musictext/MusicMultiString.h"
#include "musictext/MusicText.h"
#include "serializer/CSerializer.h"
#include "tools/Tools.h"

namespace {

// The intervals are semitones above the root. The weight applies to each tone alone, so a triad
// sums to 1 and a four-note chord to 1.2.
struct CChord_Type {
    const char* name;
    const char* editorSuffix;
    std::vector<int> intervals;
    double weight;
};

const CChord_Type& CChord_type(int type)
{
    // The position is the type number. Other functions here use these numbers as literals and
    // serialize stores them, so the entries must keep their places.
    static const CChord_Type types[CChord::typeCount] = {
        {QT_TRANSLATE_NOOP("CChord", "nur Grundton"), "base", {0}, 0.341},
        {QT_TRANSLATE_NOOP("CChord", "Power-Akkord ohne Terz"), "no3", {0, 7}, 0.34},
        {QT_TRANSLATE_NOOP("CChord", "Dur-Dreiklang"), "", {0, 4, 7}, 1.0 / 3.0},
        {QT_TRANSLATE_NOOP("CChord", "Moll-Dreiklang"), "m", {0, 3, 7}, 1.0 / 3.0},
        {QT_TRANSLATE_NOOP("CChord", "Dur/Moll ohne Terz mit Sekund-Vorhalt"), "sus2", {0, 2, 7}, 1.0 / 3.0},
        {QT_TRANSLATE_NOOP("CChord", "Dur/Moll ohne Terz mit Quart-Vorhalt"), "sus4", {0, 5, 7}, 1.0 / 3.0},
        {QT_TRANSLATE_NOOP("CChord", "Dur mit großer Sext"), "6", {0, 4, 7, 9}, 0.3},
        {QT_TRANSLATE_NOOP("CChord", "Moll mit großer Sext"), "m 6", {0, 3, 7, 9}, 0.3},
        {QT_TRANSLATE_NOOP("CChord", "Dur mit kleiner Septime"), "7", {0, 4, 7, 10}, 0.3},
        {QT_TRANSLATE_NOOP("CChord", "Moll mit kleiner Septime"), "m 7", {0, 3, 7, 10}, 0.3},
        {QT_TRANSLATE_NOOP("CChord", "Verminderter Septakkord mit 3 kleinen Terzen"), "dim7", {0, 3, 6, 9}, 0.3},
        {QT_TRANSLATE_NOOP("CChord", "Übermäßiger Dreiklang mit 2 großen Terzen"), "aug", {0, 4, 8}, 1.0 / 3.0},
    };
    return types[type];
}

bool CChord_isMinorType(int type)
{
    // Type 10 also has a minor third but is spelled along with the major types.
    return type == 3 || type == 7 || type == 9;
}

// Indexed by semitones above the tonic; the values are scale steps and alterations. Flat and sharp
// tables differ only at the five intervals between scale steps: 6 is the fifth lowered (4, -1) or
// the fourth raised (3, 1).
const int CChord_flatLetter[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
const int CChord_flatAlter[12] = {0, -1, 0, -1, 0, 0, -1, 0, -1, 0, -1, 0};
const int CChord_sharpLetter[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
const int CChord_sharpAlter[12] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};

// The letter of an interval above the root as a tone of the type.
int CChord_intervalLetter(int type, int interval)
{
    // 6 counts as a raised fourth; 8 is a raised fifth (letter 4) in major types and a lowered
    // sixth (letter 5) in minor ones.
    const bool sharp = interval == 6 || (!CChord_isMinorType(type) && (interval == 1 || interval == 8));
    return sharp ? CChord_sharpLetter[interval] : CChord_flatLetter[interval];
}

// The letter of a root (relative to the tonic's letter) at an interval above
// the key tonic.
int CChord_rootLetter(int type, int fifths, int interval)
{
    // The -1 at 3 here and at 6 in the next table is never returned, because the sign of fifths
    // decides those intervals first.
    static const int minorLetters[12] = {0, 0, 1, -1, 2, 3, 3, 4, 4, 5, 6, 6};
    static const int otherLetters[12] = {0, 1, 1, 2, 2, 3, -1, 4, 5, 5, 6, 6};
    if (CChord_isMinorType(type)) {
        if (interval == 3)
            return fifths > 0 ? 2 : 1;
        return minorLetters[interval];
    }
    if (interval == 6)
        return fifths > 0 ? 4 : 3;
    return otherLetters[interval];
}

// direction is 1 for a raised tone, -1 for a lowered one and 0 for a tone of the key's scale.
struct CChord_Spelling {
    std::int8_t direction;
    std::int8_t letter;
    std::int8_t alter;
};

// [fifths + 6][type][root][pitch class], built once and read-only afterwards.
using CChord_SpellingTable = std::vector<CChord_Spelling>;

size_t CChord_index(int fifths, int type, int root, int pc)
{
    // An argument outside its range would land in another entry or beyond the table.
    return ((size_t(fifths + 6) * CChord::typeCount + size_t(type)) * 12 + size_t(root)) * 12 + size_t(pc);
}

const CChord_SpellingTable& CChord_spelling()
{
    static const CChord_SpellingTable table = [] {
        CChord_SpellingTable t(13 * CChord::typeCount * 12 * 12);
        for (int f = -6; f <= 6; ++f) {
            // Each fifth adds 7 semitones and 4 letters: for f = 2 the tonic is 14 - 12 = 2 and
            // its letter 8 - 7 = 1, which is D.
            const int tonic = pitchClass(7 * f);
            const int tonicLetter = modPos(4 * f, 7);
            const std::array<int, 7> keyAlters = CMusicKey::alterations(f);
            for (int type = 0; type < CChord::typeCount; ++type)
                for (int r = 0; r < 12; ++r)
                    for (int p = 0; p < 12; ++p) {
                        const int g = pitchClass(p - tonic);
                        int direction = 0;
                        if (isBlackKey(g)) {
                            // h is the letter the tone has within the chord, counted from the
                            // tonic. In C major, tone 8 of an E major chord gets h = 2 + 2 = 4,
                            // below the flat letter 5, so it becomes G sharp; in an F minor chord
                            // h = 3 + 2 = 5 and it becomes A flat.
                            const int h = modPos(CChord_rootLetter(type, f, pitchClass(r - tonic)) +
                                                     CChord_intervalLetter(type, pitchClass(p - r)),
                                                 7);
                            direction = h < CChord_flatLetter[g] ? 1 : -1;
                        }
                        const bool flat = direction == -1;
                        const int letter = modPos(tonicLetter + (flat ? CChord_flatLetter[g] : CChord_sharpLetter[g]), 7);
                        const int alter = keyAlters[size_t(letter)] + (flat ? CChord_flatAlter[g] : CChord_sharpAlter[g]);
                        // In six sharps a raised tonic has alteration 1 + 1 = 2. Bringing that
                        // into -1..1 may change the letter, so both values are read back from the
                        // note.
                        ChordNote note(60 + letter, alter);
                        note.shiftAlterInto(-1, 1);
                        t[CChord_index(f, type, r, p)] = CChord_Spelling{
                            std::int8_t(direction), std::int8_t(stepLetter(note.step)), std::int8_t(note.alter)};
                    }
        }
        return t;
    }();
    return table;
}

bool CChord_spellable(const CChord& c)
{
    // The bass is not tested, since noteNameOf reduces its pitch itself.
    return c.type >= 0 && c.type < CChord::typeCount && c.root >= 0 && c.root < 12;
}

} // namespace

void CChord::transpose(int n)
{
    root = pitchClass(root + n);
    bass = pitchClass(bass + n);
}

void CChord::getTones(std::vector<int>& tones, std::vector<double>* weights) const
{
    // Without a valid type both outputs keep what they held.
    if (type < 0 || type >= typeCount)
        return;
    const CChord_Type& t = CChord_type(type);
    tones.clear();
    for (int iv : t.intervals)
        tones.push_back(pitchClass(root + iv));
    if (weights)
        weights->assign(t.intervals.size(), t.weight);
}

QString CChord::typeName(int type)
{
    if (type < 0 || type >= typeCount)
        return QString();
    return tr(CChord_type(type).name);
}

QString CChord::editorSuffix(int type)
{
    if (type < 0 || type >= typeCount)
        return QString();
    return QString::fromLatin1(CChord_type(type).editorSuffix);
}

void CChord::editorTypeOrder(std::vector<int>& types)
{
    // Type 0, the bare root, is not in the list.
    types = {2, 3, 1, 4, 5, 8, 9, 6, 7, 10, 11};
}

int CChord::toneDirection(int fifths, int pitch) const
{
    if (!CChord_spellable(*this))
        return 0;
    // The table ends at six flats and six sharps; keys beyond that use its edge.
    return CChord_spelling()[CChord_index(std::clamp(fifths, -6, 6), type, root, pitchClass(pitch))].direction;
}

QString CChord::noteNameOf(bool english, bool musicSigns, int fifths, int pitch) const
{
    if (!CChord_spellable(*this))
        return QString();
    const CChord_Spelling& s =
        CChord_spelling()[CChord_index(std::clamp(fifths, -6, 6), type, root, pitchClass(pitch))];
    return noteName(english, s.letter, s.alter, musicSigns);
}

void CChord::textParts(bool english, bool musicSigns, int fifths, QString& main, QString& suffix,
                       QString& bassText) const
{
    suffix.clear();
    bassText.clear();
    if (!CChord_spellable(*this)) {
        main = QStringLiteral("-");
        return;
    }
    main = noteNameOf(english, musicSigns, fifths, root);
    // The m belongs to main, so a minor seventh chord on A over G gives "Am", "7" and "/G".
    if (CChord_isMinorType(type))
        main += QLatin1Char('m');
    switch (type) {
    case 1: suffix = QStringLiteral("no3"); break;
    case 4: suffix = QStringLiteral("sus2"); break;
    case 5: suffix = QStringLiteral("sus4"); break;
    case 11: suffix = QStringLiteral("aug"); break;
    case 6:
    case 7: suffix = QStringLiteral("6"); break;
    case 8:
    case 9: suffix = QStringLiteral("7"); break;
    case 10: suffix = QStringLiteral("dim7"); break;
    default: break;
    }
    if (bass != root)
        bassText = QLatin1Char('/') + noteNameOf(english, musicSigns, fifths, bass);
}

void CChord::displayParts(bool english, int fifths, QString& main, QString& suffix, QString& bassText) const
{
    // Plain signs are requested, because the replacement below looks for the letters Hb.
    textParts(english, false, fifths, main, suffix, bassText);
    if (bassText.startsWith(QLatin1Char('/')))
        bassText.remove(0, 1);
    if (!english) {
        main.replace(QStringLiteral("Hb"), QStringLiteral("B"));
        suffix.replace(QStringLiteral("Hb"), QStringLiteral("B"));
        bassText.replace(QStringLiteral("Hb"), QStringLiteral("B"));
    }
}

void CChord::rootVariants(bool english, QStringList& mains, QStringList& suffixes, QStringList& basses,
                          int& index) const
{
    mains.clear();
    suffixes.clear();
    basses.clear();
    index = -1;
    const int bassInterval = pitchClass(bass - root);
    // Twelve steps of a fifth meet each pitch class once, from 8 at k = -4 to 1 at k = 7. Root 7
    // is met at k = 1, which gives index 5.
    for (int k = -4; k <= 7; ++k) {
        const int r = pitchClass(7 * k);
        if (r == root)
            index = mains.size();
        const CChord c(type, r, pitchClass(r + bassInterval));
        QString m, s, b;
        c.displayParts(english, 0, m, s, b);
        mains << m;
        suffixes << s;
        basses << b;
    }
}

void CChord::enharmonicVariants(bool english, int fifths, QStringList& mains, QStringList& suffixes,
                                QStringList& basses, int& index) const
{
    static const QStringList names = {"Fb", "Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F",  "C",  "G",  "D",
                                      "A",  "E",  "B",  "F#", "C#", "G#", "D#", "A#", "E#", "B#"};
    mains.clear();
    suffixes.clear();
    basses.clear();
    // The names stand in order of fifths with C at position 8, hence 7 * 8 - 56 = 0 below. A chord
    // that cannot be spelled gives index -1, and keys are then counted from C.
    index = names.indexOf(noteNameOf(true, false, fifths, root));
    const int i = index >= 0 ? index : names.indexOf(QStringLiteral("C"));
    const int bassInterval = pitchClass(bass - root);
    for (int n = 0; n < names.size(); ++n) {
        const int r = pitchClass(7 * n - 56);
        const CChord c(type, r, pitchClass(r + bassInterval));
        QString m, s, b;
        // The key moves by as many fifths as the root, so up to the clamp the chord keeps its
        // place in the key: C in C major gives G with one sharp.
        c.displayParts(english, std::clamp(fifths + n - i, -6, 6), m, s, b);
        mains << m;
        suffixes << s;
        basses << b;
    }
}

void CChord::draw(QPainter* painter, const QRectF& rect, const QColor& color, bool english, bool musicSigns,
                  int fifths) const
{
    if (rect.isEmpty())
        return;
    const int e = int(std::floor(rect.height() * 0.9 + 0.5));
    if (e <= 0)
        return;
    QFont large(QStringLiteral("Arial"));
    large.setPixelSize(e);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(std::max(1, int(std::floor(e * 0.7 + 0.5))));

    QString main, suffix, bassText;
    textParts(english, musicSigns, fifths, main, suffix, bassText);
    VezEdaviv::MusicMultiString text;
    text.addText(new VezEdaviv::MusicText(large, main), QPointF(0.0, 0.0));
    // bounds() covers the parts added so far, so they must be added from left to right. For height
    // 100, e is 90, the small font 63 and the suffix sits 27 higher.
    if (!suffix.isEmpty())
        text.addText(new VezEdaviv::MusicText(small, suffix), QPointF(text.bounds().right() + 0.05 * e, -0.3 * e));
    if (!bassText.isEmpty())
        text.addText(new VezEdaviv::MusicText(large, bassText), QPointF(text.bounds().right() + 0.05 * e, 0.0));

    painter->save();
    painter->setClipRect(rect);
    text.draw(painter, QPointF(rect.left() + 0.15 * e, rect.bottom() - 0.16 * e), color);
    painter->restore();
}

void CChord::serialize(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    if (ser.isStoring()) {
        ser.serInt32(type);
        ser.serInt32(root);
        ser.serInt32(bass);
        return;
    }
    // Read into locals, so that a bad stream leaves the chord unchanged. With type -1 any root and
    // bass pass the range check.
    int t = 0, r = 0, b = 0;
    ser.serInt32(t);
    ser.serInt32(r);
    ser.serInt32(b);
    const bool classOk = r >= 0 && r < 12 && b >= 0 && b < 12;
    if (!ser.isStreamOk() || t < -1 || t >= typeCount || (t >= 0 && !classOk)) {
        ser.setReadCorrupt();
        return;
    }
    type = t;
    root = r;
    bass = b;
}
