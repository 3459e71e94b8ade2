#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The instrument templates of the staff table: what replacing a staff by an
// instrument sets (name, abbreviation, default clef, General MIDI program,
// percussion, transposition), in groups for the table's menu.
namespace ZezererInstrumentTemplates {

struct Template
{
    const char* group;  // menu group (translated in the context "ZezererStaffTable")
    const char* name;   // staff description and instrument name
    const char* abbrev; // instrument abbreviation
    const char* clef;   // default clef in the layout's text form
    int program;        // General MIDI program 0..127
    bool percussion;
    int transpose;      // semitones; the layout's sign
};

const QVector<Template>& all();
// The groups in menu order.
QStringList groups();

// The clefs the table offers: text form and label.
struct ClefChoice
{
    const char* text;
    const char* label;
};
const QVector<ClefChoice>& clefs();

} // namespace ZezererInstrumentTemplates
