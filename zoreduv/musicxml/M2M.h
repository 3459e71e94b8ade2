#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"
#include "musicxml/MusicXmlLossKinds.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <climits>
#include <functional>
#include <limits>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

// The MusicXML converter: reads one score-partwise document and builds the
// score XML tree of the same music (root element "score"), which the entry
// (MusicXmlImport.cpp) writes as a score file. One converter serves one
// import.
//
// The work is split over one source file per stage:
//   M2MFiles.cpp        input kinds, encoding check, hostile input, .mxl, output
//   M2MHeader.cpp       the score header: info, page, scaling, fonts, credits
//   M2MFirstPass.cpp    barline normalisation, the first pass, voice mapping
//   M2MPartList.cpp     parts, staff layouts, brackets, braces, group names
//   M2MSecondPass.cpp   the second pass: systems, staves and voices
//   M2MMeasures.cpp     measures, clocks, short-voice fillers, barlines,
//                       post-grace notes, bars too long in some part
//   M2MNotes.cpp        a part's measure walk: notes, tuplets, grace and cue
//                       notes, lyrics, forwards, backups, attributes
//   M2MDirections.cpp   directions, notations and barlines as drawing objects
//   M2MAttributes.cpp   divisions, key, time, clefs, transposition
//   M2MChords.cpp       writing chords and rests
//
// The state is grouped by what owns it: ScoreLevel (m_score: document, parts,
// page, layout anchors, systems), one PartRecord per part (its survey and its
// reading: clock, divisions, current measure, repeat and multi-bar rest
// state, lyric line names), ColumnLevel (m_column: the part being read and
// the measure column's starts) and a MeasureWalk per part's measure. Every
// reading position and length is a PartTime: a count of the part's divisions
// of a quarter that knows them; clocks move, compare and rescale only
// through it.
class ZOREDUV_EXPORT M2M
{
public:
    static constexpr int MaxStaves = 6;      // staves of one part
    static constexpr int MaxVoices = 24;     // MusicXML voices of one part
    static constexpr int MaxStaffVoices = 6; // score voices of one staff
    static constexpr int MaxVerses = 9;
    static constexpr int MaxHeads = 14;

    // Error codes of handleFile.
    enum ErrorCode {
        Ok = 0,
        Utf16BigEndian = 1,
        BadPackedFile = 2,
        BadFile = 3,
        ConversionError = 4,
        BadPackage = 5,
        BadPackageMetaInf = 6,
        NoExtension = 7
    };

    // Bounds beyond which an input is refused as hostile before conversion.
    static constexpr qint64 MaxInputBytes = 64 * 1024 * 1024;
    static constexpr int MaxNesting = 64;
    static constexpr int MaxWholeNotes = 64;
    // The finest divisions of a quarter read: as many as keep the longest
    // duration (MaxWholeNotes) an int, as parts of the reading take it.
    // PartTime's own products are exact at any divisions (see Wide).
    static constexpr int MaxDivisions = INT_MAX / (4 * MaxWholeNotes);
    static constexpr int MaxBeats = 255;
    static constexpr int MaxMeasureCount = 10000;

    M2M();
    ~M2M();
    M2M(const M2M&) = delete;
    M2M& operator=(const M2M&) = delete;

    // Converts the file at inPath and writes the score file into outFolder
    // (a folder path; a missing final "/" is added). pageWidth and pageHeight:
    // the default paper in tenths of a millimetre (product not positive: the
    // converter's own page size). Answers an ErrorCode.
    int handleFile(const QString& inPath, const QString& outFolder, int pageWidth, int pageHeight);
    // Converts a parsed "score-partwise" element into the children of root
    // ("score"). True when at least one part was converted.
    bool handleContents(const XmlNode& musicXml, XmlNode& root, int pageWidth, int pageHeight);

    QString errorText() const { return m_sError; }
    // Warnings gathered during the conversion (one line each); empty when none.
    const QStringList& warnings() const { return m_warnings; }
    // What the file holds and the score has no place for, by kind, in the
    // order first met: each kind's key (such as "creditLaterPage", or
    // "direction:harp-pedals" for a direction the score has no mark for) with
    // its count. The kinds and what each means are declared in
    // MusicXmlLossKinds.h/.cpp (the side "importConverter").
    const QVector<QPair<QString, int>>& losses() const { return m_losses; }
    // The score XML of the last successful conversion (as written into the file).
    const QByteArray& scoreXml() const { return m_scoreXml; }

    // The reason text of an error code ("Could not read file %1: %2" takes it).
    static QString reasonText(int code, const QString& detail);

    // The part of a path after its last "/" (the whole path when it has none).
    static QString baseName(const QString& path);
    // baseName without its last extension, followed by ".zrdx".
    static QString outputName(const QString& path);

    // ---- records -----------------------------------------------------------
    // A reading position or a length in one part's clock: the time and the
    // divisions of a quarter it is counted in. Every clock of the converter
    // is one; it is moved, compared and rescaled only by its own members.
    // Times of parts with other divisions are compared by the length they
    // stand for, not by their numbers. A clock that has not moved yet is
    // zero in one division; the first length it moves by gives it its
    // part's divisions.
    struct PartTime
    {
        // Products of a count and another part's divisions: a position many
        // bars into a part in its divisions times the other part's passes 64
        // bits (at the largest divisions in two parts, 131072 quarters do).
        using Wide = __int128;

        qint64 at = 0;
        qint64 divisions = 1;
        // The length of a bar of the metre numerator/denominator in d
        // divisions (rounded down); zero for a metre without one.
        static PartTime bar(int numerator, int denominator, qint64 d)
        {
            if (numerator == 0 || denominator == 0)
                return PartTime{ 0, d };
            return PartTime{ qint64(numerator) * d * 4 / denominator, d };
        }
        // A count of the file's own divisions read where they are not known
        // (a measure looked at on its own, before or apart from the reading):
        // counted in one division, it adds and compares only with counts of
        // the same measure.
        static PartTime fileCount(qint64 n) { return PartTime{ n, 1 }; }
        // 1/perQuarter of a quarter in d divisions; zero where d does not
        // count it.
        static PartTime ofQuarter(qint64 perQuarter, qint64 d)
        {
            return PartTime{ d % perQuarter == 0 ? d / perQuarter : 0, d };
        }
        // The length of n breves in d divisions.
        static PartTime breves(qint64 n, qint64 d) { return PartTime{ 8 * d * n, d }; }
        // True when this position lies later than other.
        bool after(const PartTime& other) const { return Wide(at) * other.divisions > Wide(other.at) * divisions; }
        bool before(const PartTime& other) const { return other.after(*this); }
        // True when both stand for the same length.
        bool same(const PartTime& other) const { return Wide(at) * other.divisions == Wide(other.at) * divisions; }
        bool positive() const { return at > 0; }
        // This position counted in d divisions (rounded down).
        qint64 in(qint64 d) const { return divisions > 0 ? qint64(Wide(at) * d / divisions) : 0; }
        // The same position counted in d divisions (rounded down).
        PartTime rescaled(qint64 d) const { return PartTime{ in(d), d }; }
        // The same counts read in d divisions: a clock that counted before
        // its part gave its divisions counts in the ones the part gives.
        PartTime countedIn(qint64 d) const { return PartTime{ at, d }; }
        // The length from other to this position, exact: counted in the
        // least common multiple of both divisions. Where that count passes
        // 64 bits (parts of coprime fine divisions, a long piece apart) it
        // is counted, rounded down, in the finer of the two divisions that
        // holds it.
        PartTime minus(const PartTime& other) const
        {
            if (divisions <= 0 || other.divisions <= 0)
                return PartTime{ 0, 1 };
            const Wide common = Wide(divisions / std::gcd(divisions, other.divisions)) * other.divisions;
            if (fits(common)) {
                const Wide length = Wide(at) * (common / divisions) - Wide(other.at) * (common / other.divisions);
                if (fits(length))
                    return PartTime{ qint64(length), qint64(common) };
            }
            for (const qint64 d : { std::max(divisions, other.divisions), std::min(divisions, other.divisions) }) {
                const Wide length = Wide(at) * d / divisions - Wide(other.at) * d / other.divisions;
                if (fits(length))
                    return PartTime{ qint64(length), d };
            }
            return PartTime{ 0, 1 };
        }
        static bool fits(Wide v)
        {
            return v <= std::numeric_limits<qint64>::max() && v >= -std::numeric_limits<qint64>::max();
        }
        // The same counted in common divisions, a multiple of both.
        PartTime minusIn(const PartTime& other, qint64 common) const
        {
            return PartTime{ at * (common / divisions) - other.at * (common / other.divisions), common };
        }
        // This position moved on by a length, exact (as minus counts).
        PartTime plus(const PartTime& length) const { return minus(PartTime{ -length.at, length.divisions }); }
        // The length from earlier to this position, both counted in d
        // divisions (rounded down).
        PartTime since(const PartTime& earlier, qint64 d) const { return PartTime{ in(d) - earlier.in(d), d }; }
        // This length, no longer than limit and not below zero.
        PartTime atMost(const PartTime& limit) const
        {
            if (!after(limit))
                return *this;
            return limit.at < 0 ? PartTime{ 0, limit.divisions } : limit;
        }
        // n times this length.
        PartTime times(qint64 n) const { return PartTime{ at * n, divisions }; }
        bool isZero() const { return at == 0; }
        // How many 1/perQuarter of a quarter this length is; -1 where it is
        // no whole number of them.
        qint64 countOf(qint64 perQuarter) const
        {
            return divisions > 0 && (at * perQuarter) % divisions == 0 ? at * perQuarter / divisions : -1;
        }
        // How many whole units (in the same divisions, above zero) this
        // length holds, and what is left of it (rest).
        qint64 wholeCount(const PartTime& unit, PartTime& rest) const
        {
            rest = PartTime{ at % unit.at, divisions };
            return at / unit.at;
        }
        // The same length in the fewest divisions that count it.
        PartTime reduced() const
        {
            const qint64 g = std::gcd(at, divisions);
            return g > 0 ? PartTime{ at / g, divisions / g } : *this;
        }
        // How many times unit goes into this length without a remainder
        // (both counted in the same divisions); 0 where it does not.
        qint64 wholeTimes(const PartTime& unit) const
        {
            return unit.at > 0 && unit.divisions == divisions && at % unit.at == 0 ? at / unit.at : 0;
        }
        // A length added to this one where this one is not zero.
        PartTime joined(const PartTime& length) const { return at > 0 ? plus(length) : length; }
        // Moves the clock on, or back, by a length.
        void move(const PartTime& length) { *this = plus(length); }
        void moveBack(const PartTime& length) { *this = minus(length); }
        // True when the length is a whole number of 1/256 notes (of 64ths
        // of a quarter).
        bool in256ths() const { return divisions > 0 && (at * 64) % divisions == 0; }
        // The metre of the denominator's beats (halved down to a 1/256) that
        // lasts this length: false where none does.
        bool asMetre(int denominator, qint64& beats, qint64& beatType) const
        {
            beatType = denominator;
            while (beatType < 256 && (at * beatType) % (4 * divisions) != 0)
                beatType *= 2;
            if ((at * beatType) % (4 * divisions) != 0)
                return false;
            beats = at * beatType / (4 * divisions);
            return true;
        }
        // True when plain rests down to a 1/256, triplet rests or a dotted
        // 1/256 say this length exactly (zero: said by none).
        bool saidByRests() const
        {
            if (at <= 0 || divisions <= 0)
                return at == 0;
            // In quarters: plain rests down to a 1/256 say denominators up
            // to 64, triplet rests three times those up to 16.
            const qint64 g = std::gcd(at, divisions);
            const qint64 den = divisions / g;
            auto powerOfTwo = [](qint64 v) { return v > 0 && (v & (v - 1)) == 0; };
            // A dotted 1/256 says an odd number of 1/128 from three on.
            return (powerOfTwo(den) && den <= 64) || (den % 3 == 0 && powerOfTwo(den / 3) && den / 3 <= 16)
                   || (den == 128 && at / g >= 3);
        }
        // Whole bars of the metre numerator/denominator in this length,
        // rounded to the nearest, and how far the length lies from them
        // (off, in its divisions times the denominator).
        qint64 barsOf(int numerator, int denominator, qint64& off) const
        {
            const qint64 bar = qint64(numerator) * 4 * divisions;
            const qint64 scaled = at * denominator;
            const qint64 bars = (scaled + bar / 2) / bar;
            off = std::abs(scaled - bars * bar);
            return bars;
        }
    };

    struct FontRecord
    {
        QByteArray family = "Times New Roman";
        int size = 10;
        bool bold = false;
        bool italic = false;
    };

    struct StaffRecord
    {
        int barlineMode = 0;        // 0 default, 1 none, 2 external, 3 internal
        bool hidden = false;
        double minSize = 100, maxSize = 100;
        int minDistance = INT_MAX, maxDistance = 0;
        int top = 0, bottom = 0;
        QByteArray clefStart, clefCurrent;
        int keyStart = 0, keyCurrent = 0;
        int layoutIndex = -1;
        int lines = 5;
        bool percussion = false;    // every note of the staff unpitched
        QByteArray description;
    };

    struct VoiceStats
    {
        int up = 0, down = 0, stemmed = 0;
        int notes[MaxStaves] = { 0, 0, 0, 0, 0, 0 };
        // Bit s: the voice writes on staff s + 1 while it writes on another
        // staff of the part at the same time (in some measure of the system).
        int together = 0;
        // The voice's last note (or chord) so far begins a tie: a tie
        // that goes on into the next system when the system ends here.
        bool tiedOver = false;
    };

    struct PartRecord
    {
        double tempo = 0;
        QByteArray id;
        int staffCount = 1;
        int systemsBegun = 0;
        QByteArray timeText = "infinite";
        int beats = 0, beatType = 0;
        int voiceCount = 0;
        int minSystemDistance = INT_MAX;
        VoiceStats voices[MaxVoices];
        StaffRecord staves[MaxStaves];
        // The part as the second pass reads it.
        XmlNode element;             // its "part" element
        XmlNode scorePart;           // its "score-part" element
        XmlNode measure;             // its measure of the current column
        int measureIndex = 0;        // that measure's index among the part's children
        PartTime time;               // its clock, from the current system's start
        qint64 divisions = 1;        // a part that gives no divisions counts in quarters
        bool divisionsGiven = false; // the part wrote its divisions
        // Its measure of the current column lies under a multi-bar rest
        // written before (no filler rests for it, whatever remains of the rest).
        bool restingInColumn = false;
        bool repeatActive = false;
        int repeatSlashes = 0;
        qint64 multiRest = 0;        // the measures still under a multi-bar rest
        // The lyric lines named by a text, and the highest numbered line.
        struct LyricNames
        {
            bool read = false;
            int numbered = 0;
            QByteArrayList names;
        } lyricNames;
    };

    struct VoiceMapEntry
    {
        int target = -1;
        int staffInPart = 0;
        int voiceInStaff = -1;
        int notes = 0;
        int stem = 0;
        bool hidden = false;
        // The staves (within the part) on which the voice writes at the same
        // time as on its own staff: there it has a staff voice of its own
        // (its number within that staff; -1 none).
        int together = 0;
        int alsoOn[MaxStaves] = { -1, -1, -1, -1, -1, -1 };
        // The voice's last note in the system begins a tie.
        bool tiedOver = false;
    };

    struct VoiceSlot
    {
        XmlNode noteObjects;
        PartTime time;               // written in the current system
        PartTime measureTime;        // written since the last measure start or barline
        double lyricY[MaxVerses] = {};
        int lyricCount[MaxVerses] = {};
        bool extender[MaxVerses] = {};
        PartTime barPoint;           // where a scheduled bar line is due (in measureTime)
        int barKind = 0;
        // How much shorter than the file's durations the voice's last notes
        // are written (a tuplet the score has no count for, a note without
        // a type): made up by invisible rests that do not move the clocks,
        // once the tuplet's notes (actual in the time of normal) are over.
        PartTime shortfall;
        int shortActual = 0, shortNormal = 0;
        // A tuplet the score has no count for (17 in the time of 16), its
        // notes written as groups of tuplets it holds that together fill
        // the tuplet's span: its file ratio and written value, how many of
        // its notes are written, and how much longer the file's durations of
        // those are than what they are written as.
        struct TupletSplit
        {
            int actual = 0, normal = 0;
            QByteArray base;
            int dots = 0;
            int notes = 0;
            PartTime owed;
        };
        TupletSplit split;
        // The groups planned for the ratio planActual:planNormal (none where
        // no split says it), kept for the tuplet's further notes.
        struct TupletGroup
        {
            int notes = 0;
            int count = 0;   // 0: plain notes
            bool tripartite = false, prolong = false;
            int halvings = 0;
        };
        int planActual = 0, planNormal = 0;
        std::vector<TupletGroup> plan;
        // What the voice's notes of the current column are written short of
        // the clocks by a length no rest says (what a shortfall leaves):
        // said by hidden rests together with the rest of the column's fill
        // where their sum can be, else the column ends at its own bar line.
        PartTime unsaid;
        // The unsaid time is only what fills could not say on their own
        // (the file's rounding): left out at the column's end.
        bool unsaidRounding = false;
    };

    struct StaffEntry
    {
        bool unused = true;
        bool newPage = false;
        int voiceCount = 0;
        QByteArray description;
        QByteArray clef;
        QByteArray timeText;
        int key = 0;
        int top = 0;
        int part = -1, staffInPart = -1;
        XmlNode staff;
        VoiceSlot voices[MaxStaffVoices];
    };

    struct SystemRecord
    {
        std::vector<std::array<VoiceMapEntry, MaxVoices>> map;   // per part
        std::vector<int> firstVoice;                              // per part
        // Per part: the staves hidden in the system (bit s for staff s + 1),
        // as the part's attributes left them before the system's end (the
        // next system's first measure may show or hide them again).
        std::vector<int> hiddenStaves;
        int staffCount = 0;
        double tempo = 0;
        XmlNode element;      // the "system" element once made
        XmlNode staves;       // its "staves" element
        std::vector<StaffEntry> st;
        int partsToMap = 0;
        int leftIndent = 0, rightIndent = 0;
        bool open = true;
    };

    // One drawing-object request.
    struct DrawInfo
    {
        // SlurEnd draws nothing: it tells the chord or rest it is written
        // with that the slur of its index ends there.
        enum Kind { SlurEnd = -1, Text = 5, Slur = 8, Bracket = 10, Wedge = 11, Volta = 13, MusicText = 17 };
        int kind = 0;
        double x = 0, y = 0, y2 = 0;
        int number = 0;          // bold flag, bracket number or first volta number
        bool italic = false;
        int lastNumber = 0;
        bool allNumbers = false;
        int noteRange = 0;       // notes after the first one; -1 (none) for a line whose stop precedes every note
        bool countedFromNext = false;  // noteRange counts from the note after the direction
        int countVoice = -1;     // the MusicXML voice (from 0) whose notes noteRange counts; -1 any
        int height = 0;          // font height, or the decrescendo flag of a wedge
        bool leftOpen = false, rightOpen = false, upHooks = false, dotted = false;
        QByteArray face;
        QByteArray text;
        int align = 1;           // 0 centre, 1 left, 2 right
        int direction = 0;
        QByteArray hint;         // the placement hint of a text ("chordSymbol", "dynamics"); empty for none
        bool movedBack = false;  // a direction's mark that its <offset> moves back, before the next note
        int slur = -1;           // a slur's start or end: its index among the score's slurs
    };

    // A slur of the file from its start to the stop that ends it. Its range
    // is counted once the score holds both ends, in the voice the score
    // writes them in (its voice mapping, a voice's notes on the other staff,
    // chords, grace notes), not in the file's voice numbers.
    struct SlurRecord
    {
        int part = 0;
        int number = 1;
        int voice = 0;         // the file's voice (from 0) of its start
        XmlNode chord;         // the first note of the file's chord it begins on
        bool open = true;      // no stop read yet, nor begun again in its voice
        XmlNode drawObj;       // the slur as written on its first chord or rest
        XmlNode end;           // the chord or rest its stop is written with
        int endVoice = -1;     // the file's voice (from 0) of its stop
    };

    // The pending durational of one part-measure.
    struct NoteInfo
    {
        qint64 duration = 0;
        QByteArray base;
        int dots = 0;
        int tuplet = 0;
        int normal = 0;          // the tuplet's normal notes (0: not given)
        int actual = 0;          // its actual notes as the file gives them (tuplet is at most 15)
        bool tripartite = false;
        double tempo = 0;
        bool grace = false, invisible = false, small = false, churchStyle = false;
        int measureCount = 0;
        bool belowShortest = false;   // a 512th or 1024th: shorter than the score's 1/256
        int notationStaff = 0;        // a rest drawn on the staff above (1) or below (2) its voice's
        QByteArray verses[MaxVerses];
        int syllabic[MaxVerses] = {};
        std::vector<DrawInfo> requests;   // in reading order; written newest first
        void clear() { *this = NoteInfo(); }
    };

    struct Head
    {
        QByteArray alter;
        char step = 0;
        char octave = 0;
        bool force = false;
        int shape = 0;
        bool small = false;
        bool tieEnd = false, tieBegin = false;   // the note's own tie
    };

    // The pending chord of one part-measure.
    struct ChordInfo
    {
        // Ties of every head (the pieces of a note written as tied breves);
        // a note's own tie is its head's.
        bool tieEnd = false, tieBegin = false;
        int articulation = 0;
        int stem = 0;
        int notationStaff = 0;
        int tremolo = 0;
        int headCount = 0;
        bool graceSlash = false;
        int flags = 0;
        int beamEnds = 0, beamBegins = 0, beamContinues = 0;
        Head heads[MaxHeads];
        void clear() { *this = ChordInfo(); }
    };

    enum ChordState { StateNone = 0, StateChord = 1, StateRest = 2 };

    // Per stave of a system and staff voice: its last object before the
    // current measure column (empty where the column begins the voice).
    using ColumnEnds = std::vector<std::array<XmlNode, MaxStaffVoices>>;

    // ---- levels of the converter's state -----------------------------------
    // The page and its spaces, as the header reads them.
    struct PageRecord
    {
        double tenths = 40;
        double spaceTenths = 10;
        double staffDistance = 60;
        double staffScale = 0;
        double height = 1650, width = 1166;
        double leftMargin = 1000.0 / 9, rightMargin = 1000.0 / 9, topMargin = 1000.0 / 9,
               bottomMargin = 1000.0 / 9;
        double millimeters = 7.2;
        double normalSpace = 0, smallSpace = 0, pageObjSpace = 0;
        FontRecord wordFont, lyricFont;
    };
    // Where the score's layout is written, and the system distances the
    // defaults and prints give.
    struct LayoutAnchors
    {
        XmlNode layout;
        XmlNode staves;
        int systemsTop = 4;
        int systemsBetween = 4;
        // The defaults gave the first system's top line and the room between
        // systems (until the staves' own distances are known, the two hold
        // the middle line's distance below the margin and the distance from
        // middle line to middle line).
        bool topGiven = false;
        bool topFromPrint = false;   // no top in the defaults, the first print's
        bool betweenGiven = false;
        // The same two as given, for the systems whose print gives neither.
        int givenTop = 0;
        int givenBetween = 0;
        XmlNode systems;
        bool hidePartNames = false;
        XmlNode distancesSystems;
    };
    // What the whole score owns: the document, the parts, the page and the
    // systems. The header, the part list and the passes fill it.
    struct ScoreLevel
    {
        XmlNode root;                   // the MusicXML root
        XmlNode scoreRoot;              // the score XML root
        XmlNode info;
        int partCount = 0;
        std::vector<PartRecord> parts;  // one part's level each
        PageRecord page;
        LayoutAnchors layout;
        int systemCount = -1;           // the last system's index
        int systemIndex = 0;            // the current system's
        std::vector<SystemRecord> systems;
        std::vector<SlurRecord> slurs;  // in the order their starts are read
    };
    // What one measure column owns: the part being read, and per stave and
    // staff voice the last object before the column and the voice's time at
    // its start.
    struct ColumnLevel
    {
        int part = 0;                   // the part being read
        int measureNumber = -1;
        int system = -1;                // the system the column began in
        bool systemAdvanced = false;    // a print of the column began the next system
        ColumnEnds ends;
        std::vector<std::array<PartTime, MaxStaffVoices>> times;
        // The bar lines the column's measures open with (their left bar lines).
        std::vector<XmlNode> openings;
        // The column holds notes the score writes shorter than the file (a
        // tuplet the score has no count for whose durations do not say its
        // ratio) or a tuplet split into tuplets the score holds that the
        // file cuts short.
        bool inexact = false;
        // The column's voices are filled up to a column measured by what its
        // voices write: every length fillRests cannot say is kept as unsaid.
        bool trackUnsaid = false;
        // The durational just written by writeDurationalContent is a tuplet
        // note written shorter than the file has it.
        bool writtenShort = false;
        // The durational just written is a note of a split tuplet (see
        // VoiceSlot::TupletSplit): its time is kept by the tuplet's groups.
        bool writtenSplit = false;
    };

private:
    // ---- files (M2MFiles.cpp) -----------------------------------------------
    // Refuses hostile input in the raw bytes (DOCTYPE with an internal subset);
    // false with m_sError set.
    bool checkRawInput(const QByteArray& bytes);
    // Refuses hostile input in the parsed tree (nesting, divisions, durations,
    // beats, counts); false with m_sError set.
    bool checkParsedInput(const XmlNode& root);
    int readPlainFile(const QString& path, XmlNode& root);
    int readPackage(const QString& path, XmlNode& root);
    int parseScore(const QByteArray& bytes, const QString& fileName, XmlNode& root, int failCode);
    bool writeOutput(const XmlNode& score, const QString& outPath);

    // ---- header (M2MHeader.cpp) ---------------------------------------------
    // The header reads into the score level's page and layout anchors.
    bool handleDefaults(const XmlNode& root, XmlNode& layout, XmlNode& info, int pageWidth, int pageHeight,
                        PageRecord& page, LayoutAnchors& anchors);
    void readStaffLayoutDefaults(const XmlNode& root, PageRecord& page, LayoutAnchors& anchors);
    static FontRecord readFont(const XmlNode& element);
    double firstPrintTopDistance(const XmlNode& root) const;
    void settleSystemDistances(LayoutAnchors& anchors);
    static bool measuresHaveWidths(const XmlNode& root);
    void handleCredits(const XmlNode& root, XmlNode& score, const PageRecord& page);
    void writeHeaderTitles(const XmlNode& root, XmlNode& score, const PageRecord& page, double scale);
    // One credit's words as they stand on the page (M2MHeader.cpp).
    struct CreditLines;
    void writeCredit(const XmlNode& credit, XmlNode& score, const PageRecord& page, double scale);
    static void readCreditFormat(const XmlNode& words, CreditLines& lines, bool carried);
    void writePlacedCreditWords(const XmlNode& words, XmlNode& score, CreditLines& lines);
    void writeFollowingCreditWords(const XmlNode& words, XmlNode& score, CreditLines& lines);
    void addCreditLine(const QByteArray& text, double y, XmlNode& score, CreditLines& lines);
    static void liftCreditBlock(CreditLines& lines);
    XmlNode addPageText(XmlNode& score, const QByteArray& text, double x, double y, int height, bool bold, int align,
                        const QByteArray& face = "Times New Roman", bool italic = false);

    // ---- first pass (M2MFirstPass.cpp) --------------------------------------
    void normaliseBarlines(XmlNode& root);
    static void shareSystemBreaks(XmlNode& root);
    // A part whose divisions cannot say the value of a note's type (a dotted
    // quarter at one division a quarter) and that writes such a note with
    // a duration less than a division from it, which says another value
    // exactly (2, a half): the file's rounding. The part is counted in
    // divisions fine enough for its values, each such note lasts its type's
    // value, a backup or forward to a place the notes reached lands where
    // they, so read, placed it, and the notes whose duration said another
    // value are counted ("durationRoundedByDivisions").
    void readRoundedDurationsAsValues(XmlNode& root);
    // A note whose duration is below zero or beyond MaxWholeNotes lasts the
    // value of its type, dots and time modification ("durationFromType"),
    // and the backups and forwards after it land where its notes, so read,
    // reach. A forward after a backup past the measure's start that would
    // end past the furthest place the measure's clock reached, but lands
    // inside it by the file's own clock, lands there ("forwardPastBarEnd");
    // any other forward lasts at most MaxWholeNotes (the reading ends it at
    // its bar line).
    void readImpossibleDurations(XmlNode& root);
    int moveBarlineToMeasureEnd(XmlNode& measure, XmlNode& barline);
    bool scanMeasures();
    bool scanMeasureRow();
    int countVoiceStaff(const XmlNode& element, PartRecord& part);
    // Keeps in stats whether the voice's last note so far begins a tie.
    static void surveyTieOver(const XmlNode& note, VoiceStats& stats);
    // The staff voice that voice v of part p had on staff s in the system
    // before, where its last note there begins a tie; -1 otherwise.
    int previousStaffVoice(int p, int v, int s) const;
    // The staff voices (on staff s of part p) that voices keep from the
    // system before, per voice in kept (-1: none), and as a mask of taken
    // numbers.
    int keptStaffVoices(int p, int s, const std::array<VoiceMapEntry, MaxVoices>& map,
                        std::array<int, MaxVoices>& kept) const;
    bool doVoiceMapping();
    bool doVoiceMappingFinalize();
    bool surveyMeasureChild(const XmlNode& child, PartRecord& part, int& surveyStaff);
    // Per MusicXML voice of a measure: the staves (bit s for staff s + 1) on
    // which the voice's notes and rests sound while the same voice sounds on
    // another staff (a voice that writes on two staves at once, going back
    // with backup). Chord members and grace notes do not count.
    static std::array<int, MaxVoices> simultaneousStaves(const XmlNode& measure);

    // ---- parts and staff layouts (M2MPartList.cpp) --------------------------
    bool handlePartList(const XmlNode& root);
    bool addStaffLayout(int part, const QByteArray& description, int staff, const QByteArray& predecessor);
    int staffLayoutIndex(int part, int staff) const;
    // The voice of a stave that a part's MusicXML voice (from 0) writes in
    // on its own staff; -1 when that staff is another stave or the voice has none.
    int staveVoiceOf(int part, int voice, int stave) const;
    // True when the notes of a staff (number from 1) are unpitched, none pitched.
    bool staffIsUnpitched(int part, int staffNumber) const;
    XmlNode staffLayoutElement(int index) const;
    XmlNode findAttributesChild(const char* name, int part, int staffNumber) const;
    bool handleStaffDetails(const XmlNode& attributes, int part);
    void calcStaffDistances();
    void handlePartGroups(const XmlNode& root);
    void writePartBraces();

    // ---- second pass (M2MSecondPass.cpp) ------------------------------------
    void writeSystems(const XmlNode& root, XmlNode& score);
    bool handlePrint(const XmlNode& print, int chordState, bool& newSystem);
    void openSystemStaves();
    bool isTopStaffPart() const;
    void setLyricsSettings();
    void clearTrailingExtenders();
    void handleRepeatedMeasure(const XmlNode& measure, bool& newSystem, int remaining, int pattern, NoteInfo& note);

    // The walk through one part's measure: where its notes go and what is
    // pending.
    struct MeasureWalk
    {
        bool systemStart = false;
        bool leftBarlineDone = false;
        int stave = -1;
        int voice = 0;
        int chordState = StateNone;
        ChordInfo chord;
        NoteInfo note;
        std::array<int, MaxVoices> together{};   // simultaneousStaves of the measure
        int chordFileStaff = 0;   // the file's staff (from 0) of the current chord's first note
        PartTime start;     // the part's time at the measure's start (a backup goes back no further)
        // How far the measure's notes reach from its start (read at its
        // first forward, in the part's divisions then).
        PartTime noteReach;
        bool noteReachRead = false;
    };

    // ---- measures (M2MMeasures.cpp) -----------------------------------------
    // One measure column: every part's current measure into the voices of
    // the current system, then the column's short voices filled and its
    // clocks closed.
    void handleMeasure(std::vector<int>& repeatCountdown);
    // Notes where each staff voice stands before the column; answers the
    // column's system.
    int beginColumn(ColumnLevel& column);
    // One part's measure of the column (countdown: the measures still to
    // be written as a measure repeat; systemStart carried from part to part).
    void handlePartMeasure(PartRecord& part, int p, int& countdown, bool& systemStart);
    void readHiddenPartMeasure(PartRecord& part, const XmlNode& measure, MeasureWalk& walk);
    void readVisiblePartMeasure(PartRecord& part, const XmlNode& measure, MeasureWalk& walk, int& countdown);
    // The measure repeat a measure's first attributes begin or stop.
    void readMeasureRepeatStyle(PartRecord& part, const XmlNode& measure);
    // Directions after the part's last note of the measure.
    void hangTrailingRequests(MeasureWalk& walk);
    void flushColumnShortfalls();
    // What a staff voice wrote in the column, by its clock, and what its
    // written values say of it.
    PartTime columnTime(const ColumnLevel& column, int stave, int voice) const;
    PartTime columnWrittenTime(const ColumnLevel& column, int stave, int voice) const;
    void fillShortVoicesOfColumn(ColumnLevel& column);
    // The length a column longer than its bar is written as: the longest
    // voice's, or the longest written one's where only that says a meter.
    PartTime overfullColumnLength(const ColumnLevel& column, const PartTime& longest, int longestStave);
    void closeMeasuredColumn(ColumnLevel& column, const PartTime& longest, int longestStave);
    void writeColumnBarlines(ColumnLevel& column, const PartTime& longest, const PartTime& length);
    // The part clocks go on from their voices; the measure clocks begin again.
    void endColumn(ColumnLevel& column);
    // A staff of the column whose voices are measured: in use, of a part
    // with divisions, not under a multi-bar rest.
    bool isCountedStaff(const StaffEntry& st) const;
    // Calls visit for each counted staff of the column (its stave) or for
    // each of their voices with notes (stave and staff voice); with
    // readPart, the part being read becomes the staff's part first (and
    // stays the last one's).
    void forEachCountedStave(const std::function<void(int)>& visit, bool readPart);
    void forEachCountedVoice(const std::function<void(int, int)>& visit, bool readPart);
    // Fills voice v of a stave that wrote less than the column's longest
    // voice up to it, before a bar line the column wrote at its end.
    void fillColumnVoice(int stave, int voice, const PartTime& gap);
    // A forward whose time the following backups take back (before any note).
    bool forwardIsUndone(const XmlNode& forward) const;
    // The <duration> of a note, forward or backup in the part being read.
    PartTime durationOf(const XmlNode& element) const;
    // How far a measure's notes reach from its start (its backups going
    // back no further than the start), in the part being read.
    PartTime measureNoteReach(const XmlNode& measure) const;
    // Consumes the children after such a forward up to its backup (cursor
    // ends on it); directions among them go into note.
    bool handleForwardGroup(XmlNode& cursor, NoteInfo& note);
    // Invisible rests of the given length (counted in its own divisions)
    // in a staff voice, split at a bar line due in the voice.
    // Answers what no rest says, as fillRests.
    PartTime fillRestsSplit(int stave, int voice, const PartTime& length);
    // The rests' values are read in the length's own divisions; the voice's
    // clocks, in its part's divisions, move with them by the length rounded
    // down (a sixteenth in a part of two divisions a quarter still gets its
    // rest).
    // Answers what no rest says (the clocks count it all the same).
    PartTime fillRests(int stave, int voice, const PartTime& length);
    // Says the voice's unsaid time together with length where rests say
    // both (the clocks move by length alone); false where they do not.
    bool sayUnsaidWith(int stave, int voice, const PartTime& length);
    void writeHiddenMeasureRest(int stave, int voice, const PartTime& length);
    void flushPendingBarline(int stave, int voice);
    // A bar line of kind in every voice (of the current part only, or of all
    // parts). opening: the left bar line of the current measure, which stays
    // before the rests that fill a voice of the column later.
    void writeBarlineAll(int kind, bool currentPartOnly, bool opening = false);
    // Fills the voices of a part that are short of its longest voice in the
    // current measure with invisible rests.
    void fillShortVoicesOfPart(int part);
    void writeBarlineMid(int kind, int stave, int voice);
    // A column longer than its bar in some part (a part that miscounts its
    // bar): the bar keeps its length in every part between invisible time
    // signatures, the column's own length before it and the meter after it,
    // so that no part's later bars move. longest is in divisions.
    // Grace notes after a staff voice's last note or rest of the column are
    // post-grace notes of that note: they stay in its bar.
    void markPostGraceNotes(const ColumnEnds& columnEnds);
    void markOverfullColumn(const PartTime& longest, int longestStave, const ColumnEnds& columnEnds);
    // The invisible meter that closes the previous system's last bar on this
    // staff and voice, when that bar was too long by the same meter text and
    // first, the column's first note or rest, begins the current system;
    // else an empty node.
    XmlNode carriedOverfullMeter(int stave, int voice, const XmlNode& first, const QByteArray& text) const;
    // The meter that says a column's length over the bar's denominator (in
    // beats of it, halved down to a 1/256), empty where none does.
    QByteArray overfullMeter(const PartTime& length, int stave) const;
    // The bar length of a stave's metre in its part's divisions; zero for
    // a staff without a metre.
    PartTime measureLength(int stave) const;
    // The stave a part's measure begins on (-1 for a part hidden there): in
    // the system the measure's print begins, with the staves its leading
    // attributes show or hide.
    int firstStaveOfMeasure(int p, const XmlNode& measure) const;

    // ---- notes (M2MNotes.cpp) -----------------------------------------------
    // Walks a measure's children: notes, forwards, backups, prints, marks,
    // bar lines and attributes, each by a step below.
    void handleMeasureContent(const XmlNode& measure, MeasureWalk& walk);
    // A sound, direction or harmony, for the next note or rest.
    void readMark(const XmlNode& child, MeasureWalk& walk);
    // A forward: invisible rests in the voice it names (child moves on past
    // a forward group that its backups undo).
    void readForward(XmlNode& child, MeasureWalk& walk);
    void selectForwardVoice(const XmlNode& forward, MeasureWalk& walk);
    void writeForwardRests(PartTime d, MeasureWalk& walk);
    void readBackup(const XmlNode& child, MeasureWalk& walk);
    // False where a multi-bar rest ends the measure's walk.
    bool readMeasureAttributes(const XmlNode& child, const XmlNode& measure, MeasureWalk& walk);
    void writeMultiRest(int multiRest, MeasureWalk& walk);
    // One note element read child by child: the steps below, one per
    // child; those that answer false end the reading of the note.
    void handle1mNote(const XmlNode& noteElement, MeasureWalk& walk);
    // What reading one note element keeps between its children.
    struct NoteReading
    {
        bool member = false;     // the note is a chord member (after its <chord>)
        int lyricCounter = 0;    // the line of the next lyric whose number is no line
        int voice = 0;           // the note's MusicXML voice (from 0)
    };
    bool readChordMember(NoteReading& reading, const MeasureWalk& walk);
    // A pitch or an unpitched head: writes the open chord before a first
    // head, then adds the head.
    bool readHead(const XmlNode& noteElement, const XmlNode& child, const NoteReading& reading, MeasureWalk& walk);
    // A head's step, octave and alteration (of a pitch, or of an unpitched
    // note's display); false where the pitch says no step or octave.
    bool readHeadPitch(const XmlNode& child, bool pitch, Head& head);
    void readRestElement(const XmlNode& noteElement, MeasureWalk& walk);
    void readDuration(const XmlNode& child, const NoteReading& reading, NoteInfo& note);
    void readTie(const XmlNode& child, MeasureWalk& walk);
    // The note's voice and staff: the stave and staff voice it goes into.
    void readNoteVoice(const XmlNode& noteElement, const XmlNode& child, NoteReading& reading, MeasureWalk& walk);
    bool readNoteType(const XmlNode& child, MeasureWalk& walk);
    void readTimeModification(const XmlNode& child, MeasureWalk& walk);
    void readAccidental(const XmlNode& child, ChordInfo& chord);
    void readNotehead(const XmlNode& child, MeasureWalk& walk);
    static void readBeam(const XmlNode& child, ChordInfo& chord);
    static void readStem(const XmlNode& child, ChordInfo& chord);
    void readLyric(const XmlNode& noteElement, const XmlNode& child, NoteReading& reading, MeasureWalk& walk);
    // A lyric's syllables joined by their elisions.
    QByteArray lyricText(const XmlNode& lyric);
    void readNoteFlags(const XmlNode& noteElement, ChordInfo& chord, NoteInfo& note);
    static qint64 durationFromBase(const NoteInfo& note, qint64 divisions);
    // The line (0-based) of a lyric's number text: a plain number n gives
    // n - 1, a name a line after the part's numbered lines; -1 for none.
    int lyricLine(const char* number);
    // For a second lyric of line taken on one note: the first line after it
    // (then before it) that none of the note's lyrics names and that holds
    // no syllable of the note yet; -1 when every line is taken.
    int freeLyricLine(const XmlNode& noteElement, const NoteInfo& note, int taken);
    void writeSystemStart(MeasureWalk& walk);
    void handleLeftBarline(const XmlNode& measure, MeasureWalk& walk);
    // The bar of the first part's metre in the current part's divisions.
    PartTime firstPartMeasureLength() const;

    // ---- directions, notations, barlines (M2MDirections.cpp) ----------------
    void handleDirection(const XmlNode& direction, NoteInfo& note);
    // A harmony element as the text of a chord symbol on the next note.
    void handleHarmony(const XmlNode& harmony, NoteInfo& note);
    void dynamicsToDrawInfo(const XmlNode& dynamics, const QByteArray& placement, NoteInfo& note);
    void handleNotations(const XmlNode& noteElement, const XmlNode& notations, NoteInfo& note, ChordInfo& chord,
                         int voice);
    void handleBarline(const XmlNode& barline, NoteInfo& note, int stave, int voice);
    // The notes of the staff and voice after the first note that follows
    // direction, up to the direction that stops the line of that kind and
    // number (lines of one number begun again before their stops take the
    // stops in the order they begin); -1 where the stop comes before any
    // note or never.
    int directionSpan(const char* kind, const XmlNode& direction, int number, int staff, int voice, double& y2,
                      int startBack = 0) const;
    // The staff (from 0) whose voice the score writes a note of a part's
    // voice in, in the current system: a note the file puts on another
    // staff than the voice's own goes into the voice on its own staff (drawn
    // on the other), unless the voice writes on both staves at once in that
    // measure.
    class ScoreStaffOfNote
    {
    public:
        ScoreStaffOfNote(const M2M& converter, int voice);
        int of(const XmlNode& note) const;

    private:
        int m_voice = 0;
        int m_home = -1;
        mutable XmlNode m_measure;
        mutable int m_together = 0;
    };
    // Hangs a line whose start its <offset> moves back over notes already
    // written (back of them) on the first of its notes; false where it
    // stays for the note after its direction.
    bool hangStartMovedBack(DrawInfo& request, const XmlNode& direction, int staff, int back);
    // A wedge's or line's start (kind "wedge" or "bracket"): its notes
    // counted up to its stop (y2 told the stop's height), hung on the note
    // its <offset> moves it back to or left in note for the note after its
    // direction.
    void placeLineStart(const char* kind, DrawInfo& request, const XmlNode& direction, int number, int staff,
                        double& y2, NoteInfo& note);
    int nextNoteVoice(const XmlNode& direction) const;
    // The notes after noteElement in its voice up to the one that stops the
    // mark of that kind and number (a later head of a chord ends on its
    // chord). Without a stop in the voice: -1, where the file stops it in
    // another voice, begins it again before any stop, or never stops it.
    int notationSpan(const char* kind, const XmlNode& noteElement, int number, int voice) const;
    // A slur's start on noteElement: a request whose range the score's
    // voices give once they hold its end (joinSlurEnds). A slur of the same
    // number still open in the same voice was begun again before its stop:
    // it gets none.
    void beginSlur(const XmlNode& noteElement, const XmlNode& slur, int voice, NoteInfo& note);
    // A slur's stop on noteElement ends the slurs of its number still open
    // in the part and begun on an earlier chord (those of its own voice
    // where there are some): each is told where it ends by a request of
    // note.
    void endSlurs(const XmlNode& noteElement, const XmlNode& slur, int voice, NoteInfo& note);
    // Gives each slur written its range: the chords and rests up to the one
    // its stop is written with, in the voice of the score that holds its
    // start. One without a written end, or ending on its own chord, is
    // removed and counted ("slurEndNotInVoice"), as is one whose end the
    // score writes in another voice, one the file stops in another voice
    // ("slurJoinsVoices"). One the file stops in its own voice that the
    // score writes as another staff voice there ("slurOverVoiceChange")
    // spans the notes of its file voice in the staff voice it begins in.
    void joinSlurEnds();
    // For a tuplet begun at noteElement that the file does not stop in its
    // voice: the notes after it with its time modification, up to a note
    // that begins the tuplet's number again or one of another ratio, or
    // until their durations fill the ratio's actual notes of one of their
    // lengths; -1 where no note of them takes time.
    int tupletRunSpan(const XmlNode& noteElement, int number, int voice) const;
    int endingSpan(const XmlNode& barline, bool& discontinued) const;
    int fontSizeOf(const XmlNode& element, int defaultSize) const;
    static double offsetX(const XmlNode& element);
    static double offsetY(const XmlNode& element, double preset);
    // Writing a slur's start or end notes where it is written in its record.
    void writeDrawObj(const DrawInfo& request, XmlNode& drawObjects);
    void writeDrawObjChain(const std::vector<DrawInfo>& requests, XmlNode& drawObjects);
    // Writes requests as drawing objects of a chord or rest written already.
    void hangRequests(XmlNode durational, const std::vector<DrawInfo>& requests);
    XmlNode nextInPart(const XmlNode& element) const;

    // ---- attributes (M2MAttributes.cpp) -------------------------------------
    void handleAttributes(const XmlNode& attributes, int& multiRest);
    // Counts the clocks of part p (its time, its voices' times in the current
    // system and column) in new divisions of the quarter in place of old ones;
    // clocks read before the part gave its divisions keep their counts.
    void rescalePartClocks(int p, qint64 to);
    QByteArray clefFromMusicXml(const XmlNode& clef);
    static void readTimeSignature(const QByteArray& timeText, int& numerator, int& denominator);
    void writeClef(int stave, const QByteArray& name);
    // The first note or rest of the current measure in a staff voice that
    // has gone past the part's time while that time is the measure's start
    // (a staff written before a backup to the start); empty otherwise.
    XmlNode measureStartObject(int stave, int voice);
    void writeKeySign(int stave, int fifths);
    void writeTimeSign(int stave, const QByteArray& text);
    XmlNode appendDurational(XmlNode& voiceNode, const char* name, int stave, int voice, qint64 duration);

    // ---- chords and rests (M2MChords.cpp) -----------------------------------
    void writeChord(ChordInfo& chord, NoteInfo& note, int stave, int voice);
    // Counts as "tieIntoOtherPitch" each tie a head begins into the voice's
    // next chord (grace notes aside, across systems) that ends ties on other
    // heads but lacks that pitch, and as "tieFromOtherPitch" each tie a head
    // ends whose pitch the voice's chord before does not tie while it ties
    // others: the score draws no tie there.
    void countTiesIntoOtherPitches(const XmlNode& score);
    void writeRest(NoteInfo& note, int stave, int voice, bool filler);
    // Counts as "noteInsideVoice" a durational the file starts a 1/256 or
    // more before its staff voice's notes of the measure end (a backup into
    // the voice's own last note): the voice writes it after them.
    void countStartInsideVoice(const VoiceSlot& slot);
    // The file's clock is its durations: a note without a tuplet whose type
    // (and dots) say another length than its duration gets the plain or
    // dotted value of its duration, where one has it.
    void matchValueToDuration(NoteInfo& note) const;
    // A hidden rest (no tuplet's) whose type says a length longer than its
    // duration by more than a 1/256, which no plain value of up to two dots
    // says: the file's error, such as a dotted quarter that lasts a quarter
    // and a sixteenth. It is written as the hidden rests that say its
    // duration, so that its bar keeps its length.
    bool hiddenRestTypedLonger(const NoteInfo& note) const;
    // A hidden rest (without marks) that a backup in its own voice puts
    // before the end of what the voice wrote by more than a 1/256: only the
    // time after that end is written, as hidden rests; true when so written.
    bool writeHiddenRestOverlap(NoteInfo& note, int stave, int voice);
    // Gives note the plain value of up to maxDots dots that lasts its
    // duration exactly (compared at a finer clock, so that a value the
    // divisions cannot say does not pass for one they can); false, note
    // unchanged, where none does.
    static bool exactValue(NoteInfo& note, qint64 divisions, int maxDots);
    // How valueForDuration searches the plain values from the longest (a
    // breve, or a whole) down to a 1/256, each with up to maxDots dots.
    struct ValueSearch
    {
        bool fromBreve = false;      // begin at the breve, else at the whole
        int maxDots = 0;
        bool dotsOuter = false;      // every value at one count of dots before the next count
        bool mostDotsFirst = false;  // the counts of dots from maxDots down, else from none up
        bool longestFitting = false; // the first value no longer than the duration, else the first exact one
        qint64 fine = 1;             // compared at a clock this many times finer than the divisions
    };
    // The first value (base and dots) in the search's order that lasts a
    // duration of divisions a quarter as how asks; false, base and dots
    // unchanged, where none does.
    static bool valueForDuration(qint64 duration, qint64 divisions, const ValueSearch& how, QByteArray& base,
                                 int& dots);
    // Longer than a dotted breve (a long, a maxima): the number of breves
    // the note is written as, tied (the rest of a breve written after them
    // as the plain value that says it); 0 for a note of one value.
    int brevesOf(const NoteInfo& note, NoteInfo& remainder) const;
    // A note or rest shorter than the score holds: not written, its time
    // passed as invisible rests where they can say it; its marks kept on
    // the voice's chord or rest before it (those moved back by an <offset>)
    // or after it.
    void skipBelowShortest(NoteInfo& note, int stave, int voice);
    void writeDurationalContent(const NoteInfo& note, XmlNode& element, VoiceSlot& slot);
    // Before a durational of note in a staff voice: a split tuplet that note
    // does not continue ends, and what its notes are written short of the
    // file joins the voice's shortfall.
    void endTupletSplitBefore(VoiceSlot& slot, const NoteInfo& note);
    // After a note of a split tuplet: what its duration is longer than its
    // written value joins the tuplet's, which at the tuplet's end is the
    // file's rounding or joins the voice's shortfall.
    void oweTupletSplit(VoiceSlot& slot, const NoteInfo& note, const XmlNode& element);
    // A forward d of one division amid the notes of a staff voice's split
    // tuplet, which the file writes to make up its rounding of their
    // durations: written already, the clocks move past it; else d.
    PartTime forwardPastTupletSplit(VoiceSlot& slot, PartTime d);
    static void writeNotationStaff(XmlNode& element, int notationStaff);
    // Counts what a written durational lasts less than its duration says
    // into its voice's shortfall: written short on purpose (a tuplet the
    // score has no count for, a note without a type), or a type shorter by
    // more than a division.
    void addShortfall(int stave, int voice, const XmlNode& element, const NoteInfo& note, bool written);
    // Writes a staff voice's shortfall as invisible rests (the clocks stay);
    // what no rest says waits for more, or at the bar's end (final) leaves
    // the column a little short.
    void flushShortfall(int stave, int voice, bool final);
    // Before a durational of note in a staff voice: the shortfall of notes
    // before it that note does not continue.
    void flushShortfallBefore(int stave, int voice, const NoteInfo& note);
    // True when invisible rests say the length exactly.
    static bool restsSay(const PartTime& length);
    // Writes a staff voice's unsaid time as invisible rests (the clocks
    // stay) where rests say it exactly.
    void sayUnsaid(int stave, int voice);
    static void splitPreviousBeam(XmlNode& element);
    void closeExtenders(int stave, int voice, int verse);

    // ---- shared helpers -----------------------------------------------------
    SystemRecord& currentSystem() { return m_score.systems[size_t(m_score.systemIndex)]; }
    const SystemRecord& currentSystem() const { return m_score.systems[size_t(m_score.systemIndex)]; }
    StaffEntry* staffEntry(int stave);
    VoiceSlot* voiceSlot(int stave, int voice);
    // The last chord or rest written in a stave's voice; empty where none.
    XmlNode lastChordOrRest(int stave, int voice);
    int partOfStave(int stave) const;
    // The divisions of a quarter of part p, and a length of n of them in the
    // part being read.
    qint64 divisionsOf(int p) const { return m_score.parts[size_t(p)].divisions; }
    PartTime noteLength(qint64 n) const { return PartTime{ n, m_score.parts[size_t(m_column.part)].divisions }; }
    // The clock of the part being read.
    PartTime& partTime() { return m_score.parts[size_t(m_column.part)].time; }
    void warn(const QString& text);
    // Counts one thing of a kind the score cannot keep (see losses()); detail
    // for a kind that takes one (the direction kind's MusicXML element).
    void lose(MusicXmlLossKind kind, const char* detail = nullptr);

    // ---- state --------------------------------------------------------------
    // The converter's state, by what owns it (see the records above).
    ScoreLevel m_score;
    ColumnLevel m_column;
    // What the conversion gives back.
    QString m_sError;
    QStringList m_warnings;
    QVector<QPair<QString, int>> m_losses;
    QByteArray m_scoreXml;
};
