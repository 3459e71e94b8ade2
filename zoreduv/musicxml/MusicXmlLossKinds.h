#pragma once

#include "zoreduv_global.h"

#include <QString>

#include <array>

// The kinds of what a MusicXML import or export cannot keep, declared once.
// The converter counts them while it reads a file (M2M::lose), the library's
// import adds its own once the score is laid out (ZoreduvMusicXmlImport.cpp),
// the export script reports its own (py-ext/musicxml/losses.py, LOSS_KINDS,
// in the order declared here), and a MusicXML save names each with the German
// texts of its entry (ZoreduvMusicXmlExport.cpp). Each enumerator is spelled
// as the key the counts and the script's report carry; a new kind is one
// enumerator here and one entry of the table in MusicXmlLossKinds.cpp (in the
// same place), and a kind of the export script is added to LOSS_KINDS too.
enum class MusicXmlLossKind {
    // Reported by the import's converter.
    creditLaterPage,
    rehearsal,
    multiRestOverNotes,
    direction,
    backupBeforeBarStart,
    keyBeyondSeven,
    timeSymbol,
    compositeMeter,
    noteBelow256th,
    noteWithoutType,
    overfullBarRounded,
    tupletNotKept,
    tupletRatio,
    nestedTuplet,
    tupletDisplay,
    tupletWithoutStop,
    endingNumberList,
    endingWithoutNumber,
    endingWithoutStart,
    directionWithoutStaff,
    hiddenLyric,
    lyricOnRest,
    emptyLyric,
    lyricElision,
    lyricOwnLine,
    lyricLineBeyondNine,
    chordHeadBeyondFourteen,
    octaveAboveEight,
    alterRounded,
    tremoloTimeModification,
    pitchOnOneLineStaff,
    staffLines,
    chordSymbolWithoutRoot,
    chordSymbolKind,
    chordSymbolDegree,
    durationWithoutDivisions,
    restOnOtherStaff,
    invisibleNoteWithoutType,
    barlineStyle,
    barlineSign,
    chordSymbolFrame,
    hiddenPartName,
    midBarlineWithoutMetre,
    accidentalAgainstPitch,
    clefNotHeld,
    slurEndNotInVoice,
    tieIntoOtherPitch,
    headOnStaffNotHeld,
    unpitchedOnPitchedStaff,
    longValueAsBreves,
    noteOnHiddenStaff,
    dotsBeyondThree,
    durationRoundedByDivisions,
    slurJoinsVoices,
    slurOverVoiceChange,
    tieFromOtherPitch,
    noteInsideVoice,
    durationFromType,
    forwardPastBarEnd,
    // Reported by the library's import once the score is laid out.
    systemTooWide,
    pageTooFull,
    // Reported by the export script, in the order of its report.
    laterPageText,
    pageObject,
    drawing,
    chordSymbol,
    courtesySignature,
    roundedDuration,
};

// How many kinds are declared: the last enumerator's value and one.
constexpr int kMusicXmlLossKindCount = int(MusicXmlLossKind::roundedDuration) + 1;

// What reports a kind.
enum class MusicXmlLossSide {
    importConverter, // the converter (M2M), while it reads the file
    importEntry,     // the library's import, once the score is laid out
    exportScript,    // the export script, in its report file
};

// One declared kind.
struct MusicXmlLossKindEntry
{
    MusicXmlLossKind kind;
    // The key the counts and reports carry: the enumerator's name.
    const char* key;
    // The key carries a detail after a colon: the direction kind's MusicXML
    // element ("direction:harp-pedals").
    bool takesDetail;
    MusicXmlLossSide side;
    // The save report's German texts for one and for several, translated in
    // the context "ZoreduvImpl".
    const char* one;
    const char* many;
    // What the kind is, in one line of English.
    const char* description;
};

using MusicXmlLossKindTable = std::array<MusicXmlLossKindEntry, kMusicXmlLossKindCount>;

// Every declared kind, in the order of MusicXmlLossKind.
ZOREDUV_EXPORT const MusicXmlLossKindTable& musicXmlLossKinds();
ZOREDUV_EXPORT const MusicXmlLossKindEntry& musicXmlLossKindEntry(MusicXmlLossKind kind);
// The key of a kind as it is counted and reported; a kind that takes a
// detail carries it after a colon ("direction:" + "harp-pedals").
ZOREDUV_EXPORT QString musicXmlLossKey(MusicXmlLossKind kind, const QString& detail = QString());
// The declared kind a counted or reported key names, with its detail (empty
// for a kind without one); null for a key that no kind declares (a user's own
// copy of the export script may report kinds of its own).
ZOREDUV_EXPORT const MusicXmlLossKindEntry* musicXmlLossKindOfKey(const QString& key, QString* detail = nullptr);
