/*
 * Supplies musical terms, translated at run time, and composes pitch, clef, instrument and
 * interval names from them. init() splits long translated strings into shared static tables and
 * checks the item count of each one it splits; the lookup functions call it first, so the first
 * lookup fixes the language of the tables. noteName() turns a pitch into step, alteration and
 * octave and leaves the composing to noteNameOfStep(), while instrumentName() hands keys above the
 * programs to drumName(). An item's position in its string is its index, so a translation must
 * keep the order as well as the count.
 */
#include "notes/NoteLib.h"

#include "utility/ToolsErr.h"

#include <QCoreApplication>

namespace VezEdaviv {

// The outer index is the alteration index, the inner one the diatonic step 0 to 6:
// m_noteNames[3].at(0) is "Cis" in the source language.
QStringList NoteLib::m_noteNames[5];
QStringList NoteLib::m_keyNamesMajor;
QStringList NoteLib::m_keyNamesMajorShort;
QStringList NoteLib::m_keyNamesMinor;
QStringList NoteLib::m_keyNamesMinorShort;
QStringList NoteLib::m_octaveSymbols;
QStringList NoteLib::m_clefPartNames;
QStringList NoteLib::m_clefShapeHints;
QStringList NoteLib::m_clefPositionHints;
QStringList NoteLib::m_clefOctaveHints;
QStringList NoteLib::m_clefDialogHeaders;
QStringList NoteLib::m_transposIntervalShort;
QStringList NoteLib::m_transposIntervalAbbrev;
QStringList NoteLib::m_transposOctav;
QStringList NoteLib::m_transposOctavShort;
QStringList NoteLib::m_instrumentNames;
QStringList NoteLib::m_drumNames;
QVector<NoteHeadShape> NoteLib::m_noteHeads;
// Set once at the end of init(). A translator installed after the first lookup therefore no longer
// changes the tables.
bool NoteLib::s_bInit = false;

namespace {

// Has to equal the context literal in the QT_TRANSLATE_NOOP marks. The macro only marks a text for
// extraction; translate() later finds it by this context and the source text, and returns the
// source text itself when there is no translation.
const char* const noteLibContext = "VezEdaviv::NoteLib";

// Translates one joined string and splits it into table. The count check matters because the
// lookups use at() with indexes that are limited by fixed numbers, not by the table size.
// tableName serves only the error text; comment goes to translate() as its disambiguation.
void noteLibFill(QStringList& table, const char* source, QChar separator, int count, const char* tableName,
                 const char* comment = nullptr)
{
    // Empty parts are kept so that a blank item still counts and the items behind it keep their
    // indexes.
    table = QCoreApplication::translate(noteLibContext, source, comment).split(separator, Qt::KeepEmptyParts);
    if (table.size() != count)
        Tools_ERR(QStringLiteral("NoteLib: Internal string inconsistency, perhaps due to translation - ")
                  + QLatin1String(tableName));
}

// Spelling per pitch class: step and alteration index of the first
// spelling, then of the second (-1: none).
struct NoteLibSpelling
{
    // The step counts from 0 for C to 6 for H; the alteration is an index into m_noteNames, where
    // 2 is natural, 1 flat and 3 sharp.
    int step1, alt1, step2, alt2;
};

// One row per pitch class, starting at C. Row 1 is { 0, 3, 1, 1 }: step 0 sharp is "Cis", step 1
// flat is "Des". The five black keys carry the sharp spelling first and the flat one second, an
// order on which the modes of noteName() rely.
const NoteLibSpelling noteLibSpellings[12] = {
    { 0, 2, -1, -1 }, { 0, 3, 1, 1 }, { 1, 2, -1, -1 }, { 1, 3, 2, 1 },
    { 2, 2, -1, -1 }, { 3, 2, -1, -1 }, { 3, 3, 4, 1 }, { 4, 2, -1, -1 },
    { 4, 3, 5, 1 },   { 5, 2, -1, -1 }, { 5, 3, 6, 1 }, { 6, 2, -1, -1 },
};

// The names stay untranslated here and are translated at each lookup, so unlike the split tables
// they follow a later change of language.
struct NoteLibClef
{
    int code;
    const char* name;
};

// clefName() searches from the top and takes the first match, so the codes have to be unique; the
// order of the rows is otherwise free for it.
const NoteLibClef noteLibClefs[] = {
    { 255, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Verschieden") },
    { 24, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Violinschlüssel oktavierend nach oben") },
    { 96, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "französischer Violinschlüssel") },
    { 88, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Violinschlüssel") },
    { 97, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Sopranschlüssel") },
    { 89, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Mezzosopranschlüssel") },
    { 81, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Altschlüssel (Bratsche)") },
    { 152, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Violinschlüssel oktavierend nach unten") },
    { 73, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Tenorschlüssel") },
    { 82, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Baritonschlüssel (F)") },
    { 65, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Baritonschlüssel (C)") },
    { 74, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Bassschlüssel") },
    { 66, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Subbassschlüssel") },
    { 138, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Bassschlüssel oktavierend nach unten") },
    { 83, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Schlagzeugschlüssel") },
    { 92, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Kein Schlüssel") },
};

// General MIDI programs; no maker names (Clavi, E-Piano 1, Zugriegelorgel).
const char* const noteLibInstruments =
    QT_TRANSLATE_NOOP("VezEdaviv::NoteLib",
                      "Konzertflügel|Klavier|Elektrischer Flügel|Honkey-Tonk Piano|E-Piano 1|"
                      "Piano mit Chorus-Effekt|Cembalo|Clavi|Celesta|Glockenspiel|Music Box|Vibraphon|Marimba|"
                      "Xylophon|Röhrenglocken|Hackbrett|Zugriegelorgel|Perkussive Orgel|Rock-Orgel|Kirchenorgel|"
                      "Zungenorgel|Akkordeon|Mundharmonika|Tango-Akkordeon|Akustische Gitarre(Nylon)|"
                      "Akustische Gitarre (Stahl)|E-Gitarre (Jazz)|E-Gitarre|E-Gitarre, gedämpft|"
                      "E-Gitarre, übersteuert|E-Gitarre, stark verzerrt|Gitarren-Akkorde|Kontrabass, gezupft|"
                      "E-Bass, gezupft|E-Bass, Plektrum|Bundloser Bass|Schlagbass 1|Schlagbass 2|"
                      "Synthesizer-Bass 1|Synthesizer-Bass 2|Geige|Bratsche|Cello|Kontrabass|Geigen, tremolo|"
                      "Geigen, pizzicato|Orchesterharfe|Pauken|Streicherensemble 1|Streicherensemble 2|"
                      "Synthesizer Strings 1|Synthesizer Strings 2|Chor a singend|Stimme o singend|"
                      "Synthesizerstimme|Orchester komplett|Trompete|Posaune|Tuba|Gedämpfte Trompete|Horn|"
                      "Bläsersatz|Synthesizer-Bläser 1|Synthesizer-Bläser 2|Sopransaxophon|Altsaxophon|"
                      "Tenorsaxophon|Baritonsaxophon|Oboe|Englisch Horn|Fagott|Klarinette|Piccolo-Flöte|"
                      "Querflöte|Blockflöte|Panflöte|Bottle Blow|Shakuhachi|Pfeifen|Okarina|Lead 1 (Rechteck)|"
                      "Lead 2 (Sägezahn)|Lead 3 (caliope lead)|Lead 4 (chiff lead)|Lead 5 (charang)|"
                      "Lead 6 (voice)|Lead 7 (fifth)|Lead 8 (brass+lead)|Pad 1 (new age)|Pad 2 (warm)|"
                      "Pad 3 (polysynth)|Pad 4 (choir)|Pad 5 (bowed)|Pad 6 (metallic)|Pad 7 (halo)|"
                      "Pad 8 (sweep)|FX 1 (rain)|FX 2 (soundtrack)|FX 3 (crystal)|FX 4 (atmosphere)|"
                      "FX 5 (brightness)|FX 6 (goblins)|FX 7 (echoes)|FX 8 (sci-fi)|Sitar|Banjo|Shamisen|Koto|"
                      "Kalimba|Dudelsack|Fidel (Western-Violine)|Shanai|Tinkle Bell|Agogo|Stahltrommeln|"
                      "Klangholz|Taiko-Trommel|Melodische Trommel|Synth. Trommel|Schließendes Hi-Hat|"
                      "Gitarrenbund-Geräusch|Atemgeräusch|Brandung|Vogelgezwitscher|Telefonklingeln|"
                      "Hubschrauber|Applaus|Gewehrschuss");

// The first item belongs to key 27 and the keys follow without gaps: "Acoustic Bass Drum" is item
// 8, hence key 35. The adjacent literals form one string, so each line but the last has to end
// with its separator. The whole string is the translation key; changing one name detaches the
// existing translation of them all.
const char* const noteLibDrums =
    QT_TRANSLATE_NOOP("VezEdaviv::NoteLib",
                      "High Q|Slap|Scratch Push|Scratch Pull|Sticks|Square Click|Metronome Click|Metronome Bell|"
                      "Acoustic Bass Drum|Bass Drum 1|Side Stick|Acoustic Snare|Hand Clap|Electric Snare|"
                      "Low Floor Tom|Closed High-Hat|High Floor Tom|Pedal High-Hat|Low Tom|Open High-Hat|"
                      "Low-Mid Tom|High-Mid Tom|Crash Cymbal 1|High Tom|Ride Cymbal 1|Chinese Cymbal|Ride Bell|"
                      "Tambourine|Splash Cymbal|Cowbell|Crash Cymbal 2|Vibraslap|Ride Cymbal 2|High Bongo|"
                      "Low Bongo|Mute High Conga|Open High Conga|Low Conga|High Timbale|Low Timbale|High Agogo|"
                      "Low Agogo|Cabasa|Maracas|Short Whistle|Long Whistle|Short Guiro|Long Guiro|Claves|"
                      "High Wood Block|Low Wood Block|Mute Cuica|Open Cuica|Mute Triangle|Open Triangle|Shaker|"
                      "Jingle Bell|Belltree|Castanets|Mute Surdo|Open Surdo");

} // namespace

namespace {

// The head shapes of the score: glyphs of a quarter (filled) and a half note
// (open), German name, name in the score file.
struct NoteLibHeadRow
{
    // Both glyph codes may be equal; then quarter and half notes look the same, as in the rows
    // from "Kein Kopf" on.
    quint16 filled;
    quint16 open;
    const char* name;
    // Is copied without translation, because the name in a score file must not depend on the
    // language.
    const char* xmlName;
};

// The row index is the shape number, so a new shape belongs at the end, together with a higher
// noteHeadCount. More rows than the count do not compile, but missing rows would be filled with
// zeros and null names.
const NoteLibHeadRow noteLibHeadRows[NoteLib::noteHeadCount] = {
    {0xE5, 0xE4, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Normal"), "auto"},
    {0xF1, 0xF0, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Rhombus"), "diamond"},
    {0xF2, 0xF3, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Kreuz"), "crossCircle"},
    {0xF2, 0xF0, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Kreuz/Rhombus"), "crossDiamond"},
    {0xEF, 0xEE, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Triangel"), "triangle"},
    {0xF5, 0xF4, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Quadrat"), "square"},
    {0x20, 0x20, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Kein Kopf"), "none"},
    {0xF0, 0xF0, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Offener Rhombus"), "openDiamond"},
    {0xF3, 0xF3, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Kreuz mit Ring"), "crossCircle2"},
    {0xEE, 0xEE, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Offenes Dreieck"), "openTriangle"},
    {0xF4, 0xF4, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Offenes Quadrat"), "openSquare"},
    {0x54, 0x54, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Doppelkreuz"), "thickCross"},
    {0xD9, 0xD9, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Doppelkreuz mit Ring"), "thickCrossCircle"},
    {0xD8, 0xD8, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Diagonaler Balken"), "slash"},
    {0xE5, 0xE5, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Gefüllter Kopf"), "filledNote"},
    {0xF1, 0xF1, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Gefüllter Rhombus"), "filledDiamond"},
    {0xEF, 0xEF, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Gefülltes Dreieck"), "filledTriangle"},
    {0xF5, 0xF5, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Gefülltes Quadrat"), "filledSquare"},
};

} // namespace

// Cheap after the first call, so each lookup function can begin with it. The flag is a plain bool
// without a lock, which ties the first use to one thread.
void NoteLib::init()
{
    if (s_bInit)
        return;
    m_noteHeads.clear();
    for (const NoteLibHeadRow& r : noteLibHeadRows)
        m_noteHeads.append(NoteHeadShape{r.filled, r.open, QCoreApplication::translate(noteLibContext, r.name),
                                         QLatin1String(r.xmlName)});
    // Lists whose items contain commas need the bar as separator: "E-Gitarre, gedämpft" would
    // otherwise become two instruments.
    const QChar comma(QLatin1Char(','));
    const QChar bar(QLatin1Char('|'));
    noteLibFill(m_noteNames[noteNamesNatural], QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "C,D,E,F,G,A,H"), comma, 7,
                "m_noteNames[noteNamesNatural]");
    // German naming makes the last step irregular: natural is "H", flat is "B" and double flat is
    // "Bes".
    noteLibFill(m_noteNames[noteNamesFlat], QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Ces,Des,Es,Fes,Ges,As,B"),
                comma, 7, "m_noteNames[noteNamesFlat]");
    noteLibFill(m_noteNames[noteNamesSharp],
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Cis,Dis,Eis,Fis,Gis,Ais,His"), comma, 7,
                "m_noteNames[noteNamesSharp]");
    noteLibFill(m_noteNames[noteNamesDoubleFlat],
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Ceses,Deses,Eses,Feses,Geses,Ases,Bes"), comma, 7,
                "m_noteNames[noteNamesDoubleFlat]");
    noteLibFill(m_noteNames[noteNamesDoubleSharp],
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Cisis,Disis,Eisis,Fisis,Gisis,Aisis,Hisis"), comma, 7,
                "m_noteNames[noteNamesDoubleSharp]");
    // Runs from seven sharps to seven flats, so C major without accidentals is at index 7 and the
    // index is 7 minus the number of sharps: D with two sharps is at 5.
    noteLibFill(m_keyNamesMajor,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Cis,Fis,H,E,A,D,G,C,F,B,Es,As,Des,Ges,Ces"), comma, 15,
                "m_keyNamesMajor");
    noteLibFill(m_keyNamesMajorShort,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "C♯,F♯,H,E,A,D,G,C,F,H♭,E♭,A♭,D♭,G♭,C♭"), comma,
                15, "m_keyNamesMajorShort");
    // Uses the same index as the major table, which puts relative keys at the same place: index 7
    // is C and a, index 10 is Es and c.
    noteLibFill(m_keyNamesMinor,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "ais,dis,gis,cis,fis,h,e,a,d,g,c,f,b,es,as"), comma, 15,
                "m_keyNamesMinor");
    noteLibFill(m_keyNamesMinorShort,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "a♯,d♯,g♯,c♯,f♯,h,e,a,d,g,c,f,h♭,e♭,a♭"), comma,
                15, "m_keyNamesMinorShort");
    // Each pattern holds one wildcard letter whose case tells noteNameOfStep() how to write the
    // first letter of the name. The low quotation marks look like commas but are other characters.
    // Index 7, "c'", is the octave of pitch 60.
    noteLibFill(m_octaveSymbols,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib",
                                  "‚„„C|„„C|‚„C|„C|‚C|C|c|c'|c\"|c\"'|c\"\"|c\"\"'|c\"\"\"|c\"\"\"'|c\"\"\"\""),
                bar, 15, "m_octaveSymbols",
                "c and C are wildcards for lower and upper case note names respectively.");
    noteLibFill(m_clefPartNames, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Form,Lage,Oktave"), comma, 3,
                "m_clefPartNames");
    noteLibFill(m_clefShapeHints,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib",
                                  "G-Schlüssel,C-Schlüssel,F-Schlüssel,Schlagzeugschlüssel,Kein Schlüssel"),
                comma, 5, "m_clefShapeHints");
    noteLibFill(m_clefPositionHints,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib",
                                  "auf oberster Linie,auf zweitoberster Linie,auf mittlerer Linie,"
                                  "auf zweitunterster Linie,auf unterster Linie"),
                comma, 5, "m_clefPositionHints");
    noteLibFill(m_clefOctaveHints,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib",
                                  "Oktavierung nach oben,Keine Oktavierung,Oktavierung nach unten"),
                comma, 3, "m_clefOctaveHints");
    noteLibFill(m_clefDialogHeaders, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Schnellwahl,Vorschau,Details"),
                comma, 3, "m_clefDialogHeaders");
    noteLibFill(m_transposIntervalShort,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib",
                                  "kl. Sekunde,gr. Sekunde,kl. Terz,gr. Terz,Quarte,Tritonus,Quinte,kl. Sexte,"
                                  "gr. Sexte,kl. Septime,gr. Septime"),
                comma, 11, "m_transposIntervalShort");
    noteLibFill(m_transposIntervalAbbrev,
                QT_TRANSLATE_NOOP("VezEdaviv::NoteLib",
                                  "kl. Sek.,gr. Sek.,kl. Terz,gr. Terz,Quarte,Tritonus,Quinte,kl. Sexte,gr. Sexte,"
                                  "kl. Sept.,gr. Sept."),
                comma, 11, "m_transposIntervalAbbrev");
    noteLibFill(m_transposOctav, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Oktave,2 Oktaven,3 Oktaven"), comma, 3,
                "m_transposOctav");
    // The trailing blank of each item belongs to the text, since transposIntervalName() appends
    // the interval name directly. The split does not trim, so a translation has to keep it.
    noteLibFill(m_transposOctavShort, QT_TRANSLATE_NOOP("VezEdaviv::NoteLib", "Okt. + ,2 Okt. + ,3 Okt. + "),
                comma, 3, "m_transposOctavShort");
    noteLibFill(m_instrumentNames, noteLibInstruments, bar, 128, "m_instrumentNames");
    noteLibFill(m_drumNames, noteLibDrums, bar, 61, "m_drumNames");
    s_bInit = true;
}

QString NoteLib::noteNameOfStep(int step, int alterationIndex, int octaveIndex)
{
    init();
    if (alterationIndex > 4 || alterationIndex < 0)
        return QString();
    // Rounds down for negative steps as well, where plain integer division would round towards
    // zero. Step -1 gives shift -1 and becomes step 6 one octave lower; -7 gives -1 and step 0; -8
    // gives -2 and step 6.
    const int shift = step >= 0 ? step / 7 : -((6 - step) / 7);
    step -= shift * 7;
    octaveIndex += shift;
    const QString name = m_noteNames[alterationIndex].at(step);
    // An octave without marks still yields the bare name as it stands in the table, with its
    // capital letter.
    if (octaveIndex < 0 || octaveIndex >= m_octaveSymbols.size() || name.isEmpty())
        return name;
    QString pattern = m_octaveSymbols.at(octaveIndex);
    // Replaces the wildcard and keeps the marks around it: "Cis" with "c'" gives "cis'", and "H"
    // with "‚C" gives "‚H". Only the first letter of the name changes case. Replaced text is not
    // searched again, so a "c" inside the name does no harm.
    if (pattern.contains(QLatin1Char('c'))) {
        const QString lower = name.left(1).toLower() + name.mid(1);
        return pattern.replace(QLatin1Char('c'), lower);
    }
    if (pattern.contains(QLatin1Char('C'))) {
        const QString upper = name.left(1).toUpper() + name.mid(1);
        return pattern.replace(QLatin1Char('C'), upper);
    }
    return name;
}

QString NoteLib::noteName(int pitch, int mode)
{
    init();
    // The second addition keeps the class in 0 to 11 even for pitches below -120.
    const int pc = ((pitch + 120) % 12 + 12) % 12;
    // Adding 120 keeps the division on non-negative numbers down to pitch -120. Pitch 60 gives 180
    // / 12 - 8 = 7, and the MIDI range 0 to 127 gives 2 to 12, so each MIDI pitch has octave
    // marks.
    const int octaveIndex = (pitch + 120) / 12 - 8;
    const NoteLibSpelling& s = noteLibSpellings[pc];
    const QString first = noteNameOfStep(s.step1, s.alt1, octaveIndex);
    // White keys have one spelling and leave here, whatever the mode.
    if (s.step2 < 0)
        return first;
    const QString second = noteNameOfStep(s.step2, s.alt2, octaveIndex);
    // For pitch 61 mode 0 gives "des'", mode 2 "cis'/des'" and modes 1 and 3 "cis'". Mode 3
    // differs from the sharp spelling only at classes 3 and 10, where it gives "es" and "b" forms.
    switch (mode) {
    case 0:
        return second;
    case 2:
        return first + QLatin1Char('/') + second;
    case 3:
        return (pc == 3 || pc == 10) ? second : first;
    default:
        return first;
    }
}

QString NoteLib::clefName(quint8 code)
{
    init();
    for (const NoteLibClef& c : noteLibClefs) {
        if (c.code == code)
            return QCoreApplication::translate(noteLibContext, c.name);
    }
    return QString();
}

QString NoteLib::instrumentName(int program)
{
    init();
    if (program >= 0 && program <= 127)
        return m_instrumentNames.at(program);
    // Needs its own test before the fall-through, which would make it key 128 and return an empty
    // name.
    if (program == 256)
        return QCoreApplication::translate(noteLibContext, "MIDI-Schlagzeugkanal");
    // Program 163 becomes key 35, "Acoustic Bass Drum". Negative programs and those outside 155 to
    // 215 end up outside the key range and give an empty string.
    return drumName(program - 128);
}

QString NoteLib::drumName(int key)
{
    init();
    if (key < 27 || key > 87)
        return QString();
    return m_drumNames.at(key - 27);
}

QString NoteLib::transposIntervalName(int semitones, bool abbreviated)
{
    init();
    const int n = semitones;
    // The upper limit comes from the octave tables with their three items: 48 would ask for a
    // fourth.
    if (n < 1 || n > 47)
        return QString();
    const QStringList& list = abbreviated ? m_transposIntervalAbbrev : m_transposIntervalShort;
    if (n <= 11)
        return list.at(n - 1);
    // Whole octaves have to leave here, because (n - 1) % 12 would be 11 for them, one past the
    // end of the interval list.
    if (n % 12 == 0)
        return m_transposOctav.at(n / 12 - 1);
    // 19 semitones take item 19 / 12 - 1 = 0, "Okt. + ", and item 18 % 12 = 6, "Quinte", which
    // gives "Okt. + Quinte".
    return m_transposOctavShort.at(n / 12 - 1) + list.at((n - 1) % 12);
}

} // namespace VezEdaviv
