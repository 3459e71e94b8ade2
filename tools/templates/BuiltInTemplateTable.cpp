/*
 * Turns a fixed list of staff arrangements into ready voice tables whose staff names are in
 * German, English or Finnish. One static list holds the rows, each with its staves and the
 * brackets over them, and a second holds the staff texts; a row refers to a text by its key and to
 * a sound by its program number. builtInTemplateTable joins these: it rewrites the layout XML of a
 * default VoiceTable staff by staff, loads the result into a new table and then adds colours and
 * values for the voices. Keys, program numbers and voice counts have to agree across the lists,
 * since a missing text, a missing sound or a differing number of colours makes the build return
 * false with a message.
 */
#include "BuiltInTemplateTable.h"

#include "document/VoiceColorPalette.h"
#include "document/VoiceTable.h"
#include "tools/DomToString.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>

namespace {

// Description and abbreviation of a staff per language; a null text: no file
// in that language uses the staff.
struct BuiltInTemplateTexts
{
    // The texts are held as UTF-8 bytes, so names such as "Flöte" or "Käyrätorvi" come out right
    // only when they are read with QString::fromUtf8, as builtInTemplateStaffTexts does. A
    // language needs both its name and its abbreviation; with one of the two null the staff counts
    // as having no text there.
    const char* de;
    const char* deAbbrev;
    const char* en;
    const char* enAbbrev;
    const char* fi;
    const char* fiAbbrev;
};

// Maps the text key of a staff to its names. A key stands for a label and not for a sound:
// "chordBass" and "choirBass" both read "Bass" in German, but they are separate entries because
// only the second has Finnish texts. Each staff used by a row marked as Finnish has its fi pair
// filled in, and setting that mark on a further row needs the same for all its staves.
const QHash<QString, BuiltInTemplateTexts>& builtInTemplateTexts()
{
    // Built once, on the first call, and kept until the program ends, so references to its entries
    // stay valid for callers.
    static const QHash<QString, BuiltInTemplateTexts> texts = {
        { QStringLiteral("pianoR"), { "Klavier R", "Kl. R", "Piano R", "Pno. R", "Piano O", "Pno. O" } },
        { QStringLiteral("pianoL"), { "Klavier L", "Kl. L", "Piano L", "Pno. L", "Piano V", "Pno. V" } },
        { QStringLiteral("piano1R"), { "Klavier 1 R", "Kl. 1 R", "Piano 1 R", "Pno. 1 R", nullptr, nullptr } },
        { QStringLiteral("piano1L"), { "Klavier 1 L", "Kl. 1 L", "Piano 1 L", "Pno. 1 L", nullptr, nullptr } },
        { QStringLiteral("piano2R"), { "Klavier 2 R", "Kl. 2 R", "Piano 2 R", "Pno. 2 R", nullptr, nullptr } },
        { QStringLiteral("piano2L"), { "Klavier 2 L", "Kl. 2 L", "Piano 2 L", "Pno. 2 L", nullptr, nullptr } },
        { QStringLiteral("chords"), { "Akkorde", "Akk.", "Chords", "Ch.", nullptr, nullptr } },
        { QStringLiteral("chordBass"), { "Bass", "B.", "Bass", "B.", nullptr, nullptr } },
        { QStringLiteral("violin"), { "Violine", "Vl.", "Violin", "Vn.", "Viulu", "Vl." } },
        { QStringLiteral("violin1"), { "Violine 1", "Vl. 1", "Violin 1", "Vn. 1", "Viulu 1", "Vl. 1" } },
        { QStringLiteral("violin2"), { "Violine 2", "Vl. 2", "Violin 2", "Vn. 2", "Viulu 2", "Vl. 2" } },
        { QStringLiteral("viola"), { "Viola", "Va.", "Viola", "Va.", "Alttoviulu", "Av." } },
        { QStringLiteral("cello"), { "Violoncello", "Vc.", "Violoncello", "Vc.", "Sello", "Vc." } },
        { QStringLiteral("doubleBass"), { "Kontrabass", "Kb.", "Double Bass", "Db.", "Kontrabasso", "Kb." } },
        { QStringLiteral("celloBass"), { "Cello/Bass", "Vc./Kb.", "Cello/Bass", "Vc./Db.", nullptr, nullptr } },
        { QStringLiteral("trumpet1"), { "Trompete 1", "Trp. 1", "Trumpet 1", "Tpt. 1", "Trumpetti 1", "Tr. 1" } },
        { QStringLiteral("trumpet2"), { "Trompete 2", "Trp. 2", "Trumpet 2", "Tpt. 2", "Trumpetti 2", "Tr. 2" } },
        { QStringLiteral("trombone1"), { "Posaune 1", "Pos. 1", "Trombone 1", "Tbn. 1", "Pasuuna 1", "Pas. 1" } },
        { QStringLiteral("trombone2"), { "Posaune 2", "Pos. 2", "Trombone 2", "Tbn. 2", "Pasuuna 2", "Pas. 2" } },
        { QStringLiteral("flute"), { "Flöte", "Fl.", "Flute", "Fl.", "Huilu", "Hu." } },
        { QStringLiteral("oboe"), { "Oboe", "Ob.", "Oboe", "Ob.", "Oboe", "Ob." } },
        { QStringLiteral("clarinet"), { "Klarinette", "Klar.", "Clarinet", "Cl.", "Klarinetti", "Kl." } },
        { QStringLiteral("horn"), { "Horn", "Hn.", "Horn", "Hn.", "Käyrätorvi", "Kt." } },
        { QStringLiteral("bassoon"), { "Fagott", "Fg.", "Bassoon", "Bsn.", "Fagotti", "Fag." } },
        { QStringLiteral("flutes"), { "Flöten", "Fl.", "Flutes", "Fl.", nullptr, nullptr } },
        { QStringLiteral("oboes"), { "Oboen", "Ob.", "Oboes", "Ob.", nullptr, nullptr } },
        { QStringLiteral("horns"), { "Hörner", "Hn.", "Horns", "Hn.", nullptr, nullptr } },
        { QStringLiteral("trumpets"), { "Trompeten", "Trp.", "Trumpets", "Tpts.", nullptr, nullptr } },
        { QStringLiteral("saxophone"), { "Saxophon", "Sax.", "Saxophone", "Sax.", nullptr, nullptr } },
        { QStringLiteral("strings"), { "Streicher", "Str.", "Strings", "Str.", nullptr, nullptr } },
        { QStringLiteral("guitar"), { "Gitarre", "Git.", "Guitar", "Gtr.", "Kitara", "Kit." } },
        { QStringLiteral("electricGuitar"), { "E-Gitarre", "E-Git.", "Electric Guitar", "El. Gtr.", nullptr, nullptr } },
        { QStringLiteral("slapBass"), { "Schlagbass", "Schl.-B.", "Slap Bass", "Sl. B.", nullptr, nullptr } },
        { QStringLiteral("voice"), { "Stimme", "St.", "Voice", "Vc.", "Ääni", "Ä." } },
        { QStringLiteral("manualR"), { "Manual R", "Man. R", "Manual R", "Man. R", "Manuaali O", "Man. O" } },
        { QStringLiteral("manualL"), { "Manual L", "Man. L", "Manual L", "Man. L", "Manuaali V", "Man. V" } },
        { QStringLiteral("pedal"), { "Pedal", "Ped.", "Pedal", "Ped.", "Pedaali", "Ped." } },
        { QStringLiteral("soprano"), { "Sopran", "S.", "Soprano", "S.", "Sopraano", "S." } },
        { QStringLiteral("alto"), { "Alt", "A.", "Alto", "A.", "Altto", "A." } },
        { QStringLiteral("tenor"), { "Tenor", "T.", "Tenor", "T.", "Tenori", "T." } },
        { QStringLiteral("choirBass"), { "Bass", "B.", "Bass", "B.", "Basso", "B." } },
    };
    return texts;
}

// Shorthands for the rows below: staff(text, clef, voices, program, volume,
// transposition, top, bottom).
BuiltInTemplateStaff builtInTemplateStaff(const char* text, const char* clef, int voices, int instr, int volume,
                                          int transpose = 0, int top = 4, int bottom = 4)
{
    // The initialiser follows the member order of the struct. The literal 0 is
    // volumeOtherLanguages, which has no parameter here; 0 means that the staff has the same
    // volume in each language.
    return BuiltInTemplateStaff{ text, clef, voices, instr, volume, 0, transpose, top, bottom };
}

// Works on its own copy of the staff, so a shared staff such as pianoL can be given other
// distances for one row while the remaining rows keep its default 4 and 4.
BuiltInTemplateStaff builtInTemplateDist(BuiltInTemplateStaff staff, int top, int bottom)
{
    staff.top = top;
    staff.bottom = bottom;
    return staff;
}

// Also changes a copy only. The voice count decides how many sound elements the staff gets later,
// and so how many colours the row needs.
BuiltInTemplateStaff builtInTemplateVoices(BuiltInTemplateStaff staff, int voices)
{
    staff.voices = voices;
    return staff;
}

// Builds the list of arrangements from staves that several rows share. A bracket gives the first
// and last staff it spans, counted from 0 in the order of the row's staves, and then whether it is
// curly. Inserting or moving a staff therefore means renumbering the brackets of that row. The
// row's name is also the key for its palette entries, so renaming a row or changing its voices
// concerns VoiceTable::templatePaletteEntries as well.
QVector<BuiltInTemplate> builtInTemplateRows()
{
    using S = BuiltInTemplateStaff;
    const S pianoR = builtInTemplateStaff("pianoR", "treble", 1, 1, 80);
    const S pianoL = builtInTemplateStaff("pianoL", "bass", 1, 1, 80);
    // Program 48 gives this staff the "strings" sound, at half the volume of the piano staves (40
    // against 80).
    const S chords = builtInTemplateStaff("chords", "treble", 1, 48, 40, 0, 5, 4);
    // Labelled as a bass but played with program 42, which builtInTemplateGenericSound resolves to
    // "cello".
    const S chordBass = builtInTemplateStaff("chordBass", "bass", 1, 42, 80);
    const S violin1 = builtInTemplateStaff("violin1", "treble", 1, 40, 80);
    const S violin2 = builtInTemplateStaff("violin2", "treble", 1, 40, 80);
    const S viola = builtInTemplateStaff("viola", "alto", 1, 41, 80);
    const S cello = builtInTemplateStaff("cello", "bass", 1, 42, 80);
    const S doubleBass = builtInTemplateStaff("doubleBass", "F4-", 1, 43, 80);
    const S flute = builtInTemplateStaff("flute", "treble", 1, 73, 100);
    const S oboe = builtInTemplateStaff("oboe", "treble", 1, 68, 80);
    const S clarinetMinus2 = builtInTemplateStaff("clarinet", "treble", 1, 71, 60, -2);
    // The clarinet of the piano-and-winds arrangements is noted +2, that of
    // the wind quartet and quintet -2.
    const S clarinetPlus2 = builtInTemplateStaff("clarinet", "treble", 1, 71, 60, 2);
    // The clarinet for the rows that pair it with a piano, without or with a cello: no
    // transposition, and louder than the two clarinets above (80 against 60).
    const S clarinet80 = builtInTemplateStaff("clarinet", "treble", 1, 71, 80);
    const S horn = builtInTemplateStaff("horn", "treble", 1, 60, 80, -7);
    const S bassoon = builtInTemplateStaff("bassoon", "bass", 1, 70, 80);
    const S manualR = builtInTemplateStaff("manualR", "treble", 1, 19, 80);
    const S manualL = builtInTemplateStaff("manualL", "bass", 1, 19, 80);
    const S pedal = builtInTemplateStaff("pedal", "bass", 1, 19, 80);
    // Not const like its neighbours, because the volume for other languages can only be set after
    // the helper has returned. The German choir gets its soprano at 110, the English and Finnish
    // ones at 80, level with the other three parts.
    S soprano = builtInTemplateStaff("soprano", "treble", 1, 52, 110);
    soprano.volumeOtherLanguages = 80;

    // These five staves take the indexes 0 to 4 in both band rows. The piano staves appended to
    // them are thus 5 and 6, which the curly bracket { 5, 6 } spans, and { 3, 4 } joins the two
    // guitars.
    const QVector<S> band = {
        builtInTemplateStaff("trumpets", "treble", 1, 56, 30),
        builtInTemplateStaff("saxophone", "treble", 1, 65, 30, -9),
        builtInTemplateStaff("strings", "treble", 1, 48, 40),
        builtInTemplateStaff("guitar", "G2-", 1, 24, 30, 0, 5, 5),
        builtInTemplateStaff("electricGuitar", "G2-", 1, 30, 30, 0, 5, 5),
    };
    const S bandSlapBass = builtInTemplateStaff("slapBass", "bass", 1, 36, 110, 0, 5, 4);
    const S bandPianoL = builtInTemplateDist(pianoL, 4, 5);
    // Two voices on one staff: the row "piano3" has 2 + 1 = 3 voices with it and "piano4" has 2 +
    // 2 = 4, although both have two staves.
    const S pianoRTwoVoices = builtInTemplateDist(builtInTemplateVoices(pianoR, 2), 4, 5);
    // The order matters for the brackets of the rows that add to this group. In
    // "piano2String5Wind5" five winds come first (0 to 4), then these four and the double bass (5
    // to 9), then the piano (10 and 11). Adding vectors makes a new one, so the group itself stays
    // as it is.
    const QVector<S> strings4 = { violin1, violin2, viola, cello };
    const QVector<S> winds4 = { flute, oboe, clarinetPlus2, bassoon };

    return {
        { "piano2", true, { pianoR, pianoL }, { { 0, 1, true } } },
        { "piano3", false, { pianoRTwoVoices, builtInTemplateDist(pianoL, 5, 4) }, { { 0, 1, true } } },
        { "piano4", true,
          { pianoRTwoVoices, builtInTemplateDist(builtInTemplateVoices(pianoL, 2), 5, 4) }, { { 0, 1, true } } },
        { "piano8", false,
          { builtInTemplateStaff("piano1R", "treble", 1, 1, 80), builtInTemplateStaff("piano1L", "treble", 1, 1, 80, 0, 4, 5),
            builtInTemplateStaff("piano2R", "bass", 1, 1, 80, 0, 5, 4), builtInTemplateStaff("piano2L", "bass", 1, 1, 80) },
          { { 0, 1, true }, { 2, 3, true } } },
        { "piano2ChordsBass", false, { pianoR, builtInTemplateDist(pianoL, 4, 5), chords, chordBass },
          { { 0, 1, true } } },
        { "piano3ChordsBass", false,
          { pianoRTwoVoices, builtInTemplateDist(pianoL, 5, 5), chords, chordBass }, { { 0, 1, true } } },
        { "piano4ChordsBass", false,
          { pianoRTwoVoices, builtInTemplateDist(builtInTemplateVoices(pianoL, 2), 5, 5), chords, chordBass },
          { { 0, 1, true } } },
        { "stringTrio", true, { builtInTemplateStaff("violin", "treble", 1, 40, 80), viola, cello }, { { 0, 2, false } } },
        { "stringQuartet", true, strings4, { { 0, 3, false } } },
        { "stringOrchestra", true, strings4 + QVector<S>{ doubleBass }, { { 0, 4, false } } },
        { "brassQuartet", true,
          { builtInTemplateStaff("trumpet1", "treble", 1, 56, 80), builtInTemplateStaff("trumpet2", "treble", 1, 56, 80),
            builtInTemplateStaff("trombone1", "bass", 1, 57, 80), builtInTemplateStaff("trombone2", "bass", 1, 57, 80) },
          { { 0, 3, false } } },
        { "windQuartet", false, { flute, clarinetMinus2, horn, bassoon }, { { 0, 3, false } } },
        { "windQuintet", true, { flute, oboe, clarinetMinus2, horn, bassoon }, { { 0, 4, false } } },
        { "singleVoice", true, { builtInTemplateStaff("voice", "treble", 1, 1, 80, 0, 6, 6) }, {} },
        { "guitar", true, { builtInTemplateStaff("guitar", "G2-", 2, 24, 80, 0, 6, 6) }, {} },
        { "organ3", true, { manualR, manualL, pedal }, { { 0, 1, true } } },
        { "organ4", false, { builtInTemplateVoices(manualR, 2), manualL, pedal }, { { 0, 1, true } } },
        { "organ5", true,
          { builtInTemplateVoices(manualR, 2), builtInTemplateVoices(manualL, 2), pedal }, { { 0, 1, true } } },
        { "choir", true,
          { soprano, builtInTemplateStaff("alto", "treble", 1, 52, 80), builtInTemplateStaff("tenor", "G2-", 1, 52, 80),
            builtInTemplateStaff("choirBass", "bass", 1, 52, 80) },
          { { 0, 3, false } } },
        { "orchestra", false,
          { builtInTemplateStaff("flutes", "treble", 1, 73, 40), builtInTemplateStaff("oboes", "treble", 1, 68, 40),
            builtInTemplateStaff("bassoon", "bass", 1, 70, 40, 0, 4, 5),
            builtInTemplateStaff("horns", "treble", 1, 60, 40, -7, 5, 4),
            builtInTemplateStaff("trumpets", "treble", 1, 56, 40, 0, 4, 5),
            builtInTemplateStaff("violin1", "treble", 1, 40, 110, 0, 5, 4), violin2, viola, cello, doubleBass },
          { { 0, 2, false }, { 3, 4, false }, { 5, 9, false } } },
        { "piano2Band", false,
          band + QVector<S>{ builtInTemplateStaff("pianoR", "treble", 1, 1, 110, 0, 5, 4), bandPianoL, bandSlapBass },
          { { 5, 6, true }, { 3, 4, false } } },
        { "piano3Band", false,
          band + QVector<S>{ builtInTemplateStaff("pianoR", "treble", 2, 1, 110, 0, 5, 5),
                             builtInTemplateDist(pianoL, 5, 5), bandSlapBass },
          { { 5, 6, true }, { 3, 4, false } } },
        { "piano2String4", false, strings4 + QVector<S>{ pianoR, pianoL }, { { 4, 5, true }, { 0, 3, false } } },
        { "piano2Wind4", false, winds4 + QVector<S>{ pianoR, pianoL }, { { 4, 5, true }, { 0, 3, false } } },
        { "piano2String4Wind4", false, winds4 + strings4 + QVector<S>{ pianoR, pianoL },
          { { 8, 9, true }, { 0, 3, false }, { 4, 7, false } } },
        { "piano2String5Wind5", false,
          QVector<S>{ flute, oboe, clarinetPlus2, horn, bassoon } + strings4 + QVector<S>{ doubleBass, pianoR, pianoL },
          { { 10, 11, true }, { 0, 4, false }, { 5, 9, false } } },
        { "piano2Violin", false, { builtInTemplateStaff("violin", "treble", 1, 40, 80), pianoR, pianoL },
          { { 1, 2, true } } },
        { "piano2Clarinet", false, { clarinet80, pianoR, pianoL }, { { 1, 2, true } } },
        { "piano2ClarinetCello", false,
          { clarinet80, builtInTemplateStaff("celloBass", "bass", 1, 42, 100), pianoR, pianoL }, { { 2, 3, true } } },
    };
}

// The staff's description and abbreviation in the language; false when it
// has none there.
bool builtInTemplateStaffTexts(const char* key, const QString& language, QString& description, QString& abbrev)
{
    // The hash is keyed by QString while the rows hold plain char pointers, hence the conversion.
    // The keys are pure ASCII, so Latin-1 is enough here, unlike for the texts themselves.
    const auto found = builtInTemplateTexts().constFind(QLatin1String(key));
    if (found == builtInTemplateTexts().constEnd())
        return false;
    const BuiltInTemplateTexts& texts = found.value();
    // Both pointers stay null for a language other than the three below, so an unknown language
    // ends in the same false as a staff without texts in a known one.
    const char* name = nullptr;
    const char* shortName = nullptr;
    if (language == QLatin1String("de")) {
        name = texts.de;
        shortName = texts.deAbbrev;
    } else if (language == QLatin1String("en")) {
        name = texts.en;
        shortName = texts.enAbbrev;
    } else if (language == QLatin1String("fi")) {
        name = texts.fi;
        shortName = texts.fiAbbrev;
    }
    // Returns before either output is written, so description and abbrev keep their former values
    // on failure. "chords" with "fi" ends here, for example.
    if (name == nullptr || shortName == nullptr)
        return false;
    description = QString::fromUtf8(name);
    abbrev = QString::fromUtf8(shortName);
    return true;
}

// Creates an element and hangs it in the tree as the last child of parent; an element made by
// createElement alone belongs to no parent and would be missing from the written XML. A
// QDomElement is a handle to a shared node, so attributes set on the returned value change the
// tree.
QDomElement builtInTemplateChild(QDomDocument& dom, QDomElement& parent, const QString& name)
{
    QDomElement child = dom.createElement(name);
    parent.appendChild(child);
    return child;
}

} // namespace

// The rows are built on the first call and then shared, so references to the list and its rows
// stay valid while the program runs.
const QVector<BuiltInTemplate>& builtInTemplates()
{
    static const QVector<BuiltInTemplate> rows = builtInTemplateRows();
    return rows;
}

// German and English need no mark because each staff text has both. For a language not in this
// list builtInTemplateTable can fail: "piano8" has no Finnish mark, and its staves have no Finnish
// texts.
QStringList builtInTemplateLanguages(const BuiltInTemplate& templ)
{
    QStringList languages = { QStringLiteral("de"), QStringLiteral("en") };
    if (templ.finnish)
        languages.append(QStringLiteral("fi"));
    return languages;
}

// Gives the sound name written beside the program number, or an empty string for a number without
// an entry. Each program used in the rows is listed; a row with a new one needs an entry here, or
// its table can't be built.
QString builtInTemplateGenericSound(int instr)
{
    static const QHash<int, const char*> sounds = {
        { 1, "piano" },       { 19, "organ" },      { 24, "guitar" },   { 30, "electricGuitar" },
        { 36, "slapBass" },   { 40, "violin" },     { 41, "viola" },    { 42, "cello" },
        { 43, "doubleBass" }, { 48, "strings" },    { 52, "choir" },    { 56, "trumpet" },
        { 57, "trombone" },   { 60, "horn" },       { 65, "saxophone" }, { 68, "oboe" },
        { 70, "bassoon" },    { 71, "clarinet" },   { 73, "flute" },
    };
    const char* sound = sounds.value(instr, nullptr);
    return sound != nullptr ? QString::fromLatin1(sound) : QString();
}

// Returns true with the finished arrangement in table. On false, error says which template failed
// and why, and table is left as the caller passed it. error isn't cleared on success, so the
// return value is what tells the two cases apart.
bool builtInTemplateTable(const BuiltInTemplate& templ, const QString& language, VoiceTable& table, QString& error)
{
    // The layout settings of a default table (distances, instrument-name
    // font) with the arrangement's staves and brackets in place of its one
    // staff.
    QDomDocument dom;
    dom.setContent(VoiceTable().layoutXml());
    QDomElement root = dom.documentElement();
    QDomElement staves = root.firstChildElement(QStringLiteral("staves"));
    // Takes the first child again after each removal instead of stepping through siblings, because
    // a removed node no longer leads to the next one.
    while (!staves.firstChild().isNull())
        staves.removeChild(staves.firstChild());

    // Staves are appended in row order, which is what makes the bracket indexes further down point
    // at the right ones.
    for (const BuiltInTemplateStaff& staff : templ.staves) {
        QString description;
        QString abbrev;
        if (!builtInTemplateStaffTexts(staff.text, language, description, abbrev)) {
            // A request for "piano8" in "fi" stops at its first staff with "piano8: no fi texts
            // for staff 'piano1R'". The document built so far is local and is simply dropped.
            error = QStringLiteral("%1: no %2 texts for staff '%3'")
                        .arg(QLatin1String(templ.name), language, QLatin1String(staff.text));
            return false;
        }
        const QString sound = builtInTemplateGenericSound(staff.instr);
        if (sound.isEmpty()) {
            error = QStringLiteral("%1: no generic sound for program %2").arg(QLatin1String(templ.name)).arg(staff.instr);
            return false;
        }
        QDomElement layout = builtInTemplateChild(dom, staves, QStringLiteral("staffLayout"));
        layout.setAttribute(QStringLiteral("description"), description);
        QDomElement notation = builtInTemplateChild(dom, layout, QStringLiteral("notation"));
        notation.setAttribute(QStringLiteral("defaultClef"), QLatin1String(staff.clef));
        // The barline settings are the same for each staff of each template; the rows have no
        // field for them.
        QDomElement barlines = builtInTemplateChild(dom, notation, QStringLiteral("barlines"));
        barlines.setAttribute(QStringLiteral("mode"), QStringLiteral("internal"));
        barlines.setAttribute(QStringLiteral("from"), 3);
        barlines.setAttribute(QStringLiteral("to"), 7);
        QDomElement distances = builtInTemplateChild(dom, layout, QStringLiteral("distances"));
        distances.setAttribute(QStringLiteral("top"), staff.top);
        distances.setAttribute(QStringLiteral("bottom"), staff.bottom);
        QDomElement instrument = builtInTemplateChild(dom, layout, QStringLiteral("instrument"));
        // Name and abbreviation are written twice, as attributes of the instrument and below as
        // child elements holding the same text. A change to one form has to be made to the other
        // too, or the two disagree.
        instrument.setAttribute(QStringLiteral("name"), description);
        instrument.setAttribute(QStringLiteral("abbrev"), abbrev);
        builtInTemplateChild(dom, instrument, QStringLiteral("name")).appendChild(dom.createTextNode(description));
        builtInTemplateChild(dom, instrument, QStringLiteral("abbrev")).appendChild(dom.createTextNode(abbrev));
        // The second volume counts only outside German and only when it is above 0. The soprano
        // thus gets 110 for "de" and 80 for "en", while a staff with 0 there, such as the alto,
        // keeps its one volume throughout.
        const int volume = language != QLatin1String("de") && staff.volumeOtherLanguages > 0
                               ? staff.volumeOtherLanguages
                               : staff.volume;
        // Writes one sound element per voice, all with the same program, volume and sound name.
        // The transposition goes on the first one alone and is left out when it is 0; the
        // transposed staves in the rows (clarinet, horn, horns, saxophone) have a single voice
        // each.
        for (int v = 0; v < staff.voices; ++v) {
            QDomElement element = builtInTemplateChild(dom, layout, QStringLiteral("sound"));
            element.setAttribute(QStringLiteral("instr"), staff.instr);
            element.setAttribute(QStringLiteral("volume"), volume);
            element.setAttribute(QStringLiteral("genericSound"), sound);
            if (v == 0 && staff.transpose != 0)
                element.setAttribute(QStringLiteral("transpose"), staff.transpose);
        }
    }
    // Templates without brackets, such as "singleVoice" and "guitar", get no brackets element at
    // all instead of an empty one.
    if (!templ.brackets.isEmpty()) {
        // Created by hand and not through builtInTemplateChild, which would append it at the end
        // of the root; insertAfter puts it directly behind the staves, ahead of whatever follows
        // them in the default layout.
        QDomElement brackets = dom.createElement(QStringLiteral("brackets"));
        root.insertAfter(brackets, staves);
        for (const BuiltInTemplateBracket& bracket : templ.brackets) {
            QDomElement element = builtInTemplateChild(dom, brackets, QStringLiteral("bracket"));
            element.setAttribute(QStringLiteral("from"), bracket.from);
            element.setAttribute(QStringLiteral("to"), bracket.to);
            // The attribute is written for curly brackets only; for the others its absence carries
            // the meaning.
            if (bracket.curly)
                element.setAttribute(QStringLiteral("curly"), QStringLiteral("true"));
        }
    }

    // Filled separately from the caller's table so that the colour check below can still fail
    // without leaving a half-built result. The layout has to be set first, as the voice count used
    // from here on comes from it.
    VoiceTable built;
    built.setLayoutXml(domToString(dom, 1));
    const QVector<int> entries = VoiceTable::templatePaletteEntries(QLatin1String(templ.name));
    // The colours are kept apart from the rows, under the template's name, so this catches the two
    // drifting apart. Giving a staff of "piano4" a third voice without adding a palette entry
    // would end here.
    if (entries.size() != built.voiceCount()) {
        error = QStringLiteral("%1: %2 colours for %3 voices")
                    .arg(QLatin1String(templ.name))
                    .arg(entries.size())
                    .arg(built.voiceCount());
        return false;
    }
    // The entries are positions in the shared palette, not colours. They are looked up in order,
    // so the first entry colours the first voice, and each must lie within the palette.
    QVector<QColor> colors;
    for (int entry : entries)
        colors.append(voiceColorPalette().at(entry));
    built.setColors(colors);
    // One VoiceValues(0) per voice, so that this list has the same length as the colours.
    built.setVoiceValues(QVector<VoiceValues>(built.voiceCount(), VoiceValues(0)));
    // The only write to the caller's table, made after the last check that can fail.
    table = built;
    return true;
}
