#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class VoiceTable;

// The table of the built-in arrangement scores that the program carries
// compiled in (":/kernel/recogDoc/templates/<name>-<language>.zrdx"): per
// arrangement its staves (texts, default clef, voices, General MIDI program
// and volume, transposition, distances), its brackets and the languages its
// files are written in. The voice colours come from
// VoiceTable::templatePaletteEntries.

// One staff of an arrangement.
struct BuiltInTemplateStaff
{
    const char* text;        // key into the staff texts (description, abbreviation per language)
    const char* clef;        // default clef: "treble", "bass", "alto", "G2-", "F4-"
    int voices;              // 1 or 2
    int instr;               // General MIDI program
    int volume;
    int volumeOtherLanguages; // the volume outside "de"; 0: as volume
    int transpose;           // semitones, 0 for none
    int top;                 // distances
    int bottom;
};

struct BuiltInTemplateBracket
{
    int from;
    int to;
    bool curly;
};

struct BuiltInTemplate
{
    const char* name;
    bool finnish;            // files for "fi" besides "de" and "en"
    QVector<BuiltInTemplateStaff> staves;
    QVector<BuiltInTemplateBracket> brackets;
};

// The 29 arrangements, in a fixed order.
const QVector<BuiltInTemplate>& builtInTemplates();
// "de", "en" and, for the arrangements that have them, "fi".
QStringList builtInTemplateLanguages(const BuiltInTemplate& templ);
// Our own generic-sound name of a General MIDI program of the table
// ("piano", "violin", ...); empty for a program the table does not use.
QString builtInTemplateGenericSound(int instr);

// The voice table of an arrangement in a language: the layout with its
// staves, sounds, distances, brackets and texts, the palette colours of the
// arrangement, pool 0 and default voice values. False with a message for a
// language the arrangement has no texts for.
bool builtInTemplateTable(const BuiltInTemplate& templ, const QString& language, VoiceTable& table,
                          QString& error);
