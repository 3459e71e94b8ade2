/*
 * Holds the fixed tables from which the staff table builds its instrument menu and its clef list.
 * The texts are stored untranslated as UTF-8 and marked for the context "ZezererStaffTable", in
 * which the user of the tables translates them. A template is addressed by its index in the list,
 * and the menu groups are derived from the order of the rows. The tables are built on first use
 * and not changed afterwards, so references to them stay valid.
 */
#include "ZezererInstrumentTemplates.h"

#include <QtGlobal>

namespace ZezererInstrumentTemplates {

namespace {

// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves it as it is.
// "Streicher" and "Schlagzeug" are also instrument names in the same context, so group and
// instrument share one translation.
const char kKeys[] = QT_TRANSLATE_NOOP("ZezererStaffTable", "Tasteninstrumente");
const char kStrings[] = QT_TRANSLATE_NOOP("ZezererStaffTable", "Streicher");
const char kWoodwinds[] = QT_TRANSLATE_NOOP("ZezererStaffTable", "Holzbläser");
const char kBrass[] = QT_TRANSLATE_NOOP("ZezererStaffTable", "Blechbläser");
const char kPlucked[] = QT_TRANSLATE_NOOP("ZezererStaffTable", "Zupfinstrumente");
const char kVoices[] = QT_TRANSLATE_NOOP("ZezererStaffTable", "Gesang");
const char kPercussion[] = QT_TRANSLATE_NOOP("ZezererStaffTable", "Schlagzeug");

} // namespace

// The staff table's menu passes a row's index to applyTemplate, so indexes should not be stored
// beyond a run: an inserted row shifts those after it. Programs count from 0: "Violine" has 40,
// which the sound lists show as 41. Among the percussion rows only "Schlagzeug" sets the
// percussion flag; "Pauken" and "Glockenspiel" play as ordinary programs 47 and 9. The clef must
// be a text from clefs(), because applyTemplate writes it unchecked.
const QVector<Template>& all()
{
    // The transposition follows the layout: a staff transposed by +2 is
    // written two semitones below the sound (so a B-flat clarinet is -2).
    static const QVector<Template> list = {
        { kKeys, QT_TRANSLATE_NOOP("ZezererStaffTable", "Klavier rechts"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Kl. R"), "treble", 1, false, 0 },
        { kKeys, QT_TRANSLATE_NOOP("ZezererStaffTable", "Klavier links"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Kl. L"), "bass", 1, false, 0 },
        { kKeys, QT_TRANSLATE_NOOP("ZezererStaffTable", "Orgel Manual rechts"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Man. R"), "treble", 19, false, 0 },
        { kKeys, QT_TRANSLATE_NOOP("ZezererStaffTable", "Orgel Manual links"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Man. L"), "bass", 19, false, 0 },
        { kKeys, QT_TRANSLATE_NOOP("ZezererStaffTable", "Orgel Pedal"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Ped."), "bass", 19, false, 0 },
        { kKeys, QT_TRANSLATE_NOOP("ZezererStaffTable", "Cembalo"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Cemb."), "treble", 6, false, 0 },
        { kKeys, QT_TRANSLATE_NOOP("ZezererStaffTable", "Akkorde"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Akk."), "treble", 48, false, 0 },
        { kStrings, QT_TRANSLATE_NOOP("ZezererStaffTable", "Violine"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Vl."), "treble", 40, false, 0 },
        { kStrings, QT_TRANSLATE_NOOP("ZezererStaffTable", "Viola"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Va."), "alto", 41, false, 0 },
        { kStrings, QT_TRANSLATE_NOOP("ZezererStaffTable", "Violoncello"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Vc."), "bass", 42, false, 0 },
        { kStrings, QT_TRANSLATE_NOOP("ZezererStaffTable", "Kontrabass"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Kb."), "F4-", 43, false, 0 },
        { kStrings, QT_TRANSLATE_NOOP("ZezererStaffTable", "Streicher"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Str."), "treble", 48, false, 0 },
        { kWoodwinds, QT_TRANSLATE_NOOP("ZezererStaffTable", "Flöte"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Fl."), "treble", 73, false, 0 },
        { kWoodwinds, QT_TRANSLATE_NOOP("ZezererStaffTable", "Oboe"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Ob."), "treble", 68, false, 0 },
        { kWoodwinds, QT_TRANSLATE_NOOP("ZezererStaffTable", "Klarinette in B"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Klar."), "treble", 71, false, -2 },
        { kWoodwinds, QT_TRANSLATE_NOOP("ZezererStaffTable", "Klarinette in C"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Klar."), "treble", 71, false, 0 },
        { kWoodwinds, QT_TRANSLATE_NOOP("ZezererStaffTable", "Klarinette in D"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Klar."), "treble", 71, false, 2 },
        { kWoodwinds, QT_TRANSLATE_NOOP("ZezererStaffTable", "Fagott"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Fg."), "bass", 70, false, 0 },
        { kWoodwinds, QT_TRANSLATE_NOOP("ZezererStaffTable", "Altsaxophon"), QT_TRANSLATE_NOOP("ZezererStaffTable", "A-Sax."), "treble", 65, false, -9 },
        { kBrass, QT_TRANSLATE_NOOP("ZezererStaffTable", "Trompete"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Trp."), "treble", 56, false, 0 },
        { kBrass, QT_TRANSLATE_NOOP("ZezererStaffTable", "Trompete in B"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Trp."), "treble", 56, false, -2 },
        { kBrass, QT_TRANSLATE_NOOP("ZezererStaffTable", "Horn in F"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Hn."), "treble", 60, false, -7 },
        { kBrass, QT_TRANSLATE_NOOP("ZezererStaffTable", "Posaune"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Pos."), "bass", 57, false, 0 },
        { kBrass, QT_TRANSLATE_NOOP("ZezererStaffTable", "Tuba"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Tb."), "bass", 58, false, 0 },
        { kPlucked, QT_TRANSLATE_NOOP("ZezererStaffTable", "Gitarre"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Git."), "G2-", 24, false, 0 },
        { kPlucked, QT_TRANSLATE_NOOP("ZezererStaffTable", "E-Gitarre"), QT_TRANSLATE_NOOP("ZezererStaffTable", "E-Git."), "G2-", 30, false, 0 },
        { kPlucked, QT_TRANSLATE_NOOP("ZezererStaffTable", "Schlagbass"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Schl.-B."), "bass", 36, false, 0 },
        { kPlucked, QT_TRANSLATE_NOOP("ZezererStaffTable", "E-Bass"), QT_TRANSLATE_NOOP("ZezererStaffTable", "E-B."), "F4-", 33, false, 0 },
        { kPlucked, QT_TRANSLATE_NOOP("ZezererStaffTable", "Harfe"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Hfe."), "treble", 46, false, 0 },
        { kVoices, QT_TRANSLATE_NOOP("ZezererStaffTable", "Singstimme"), QT_TRANSLATE_NOOP("ZezererStaffTable", "St."), "treble", 52, false, 0 },
        { kVoices, QT_TRANSLATE_NOOP("ZezererStaffTable", "Sopran"), QT_TRANSLATE_NOOP("ZezererStaffTable", "S."), "treble", 52, false, 0 },
        { kVoices, QT_TRANSLATE_NOOP("ZezererStaffTable", "Alt"), QT_TRANSLATE_NOOP("ZezererStaffTable", "A."), "treble", 52, false, 0 },
        { kVoices, QT_TRANSLATE_NOOP("ZezererStaffTable", "Tenor"), QT_TRANSLATE_NOOP("ZezererStaffTable", "T."), "G2-", 52, false, 0 },
        { kVoices, QT_TRANSLATE_NOOP("ZezererStaffTable", "Bass"), QT_TRANSLATE_NOOP("ZezererStaffTable", "B."), "bass", 52, false, 0 },
        { kPercussion, QT_TRANSLATE_NOOP("ZezererStaffTable", "Schlagzeug"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Schlz."), "P3", 0, true, 0 },
        { kPercussion, QT_TRANSLATE_NOOP("ZezererStaffTable", "Pauken"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Pk."), "bass", 47, false, 0 },
        { kPercussion, QT_TRANSLATE_NOOP("ZezererStaffTable", "Glockenspiel"), QT_TRANSLATE_NOOP("ZezererStaffTable", "Glsp."), "treble", 9, false, 0 },
    };
    return list;
}

// Collects each group at its first appearance, so the order of the rows in all() is the menu
// order, from "Tasteninstrumente" to "Schlagzeug". The names come back untranslated, since the
// menu compares them with the rows' group texts before it shows them.
QStringList groups()
{
    QStringList names;
    // Groups are compared as text and not by pointer, so a row that spelled its group out as a
    // literal would still fall into the same group.
    for (const Template& t : all())
        if (!names.contains(QString::fromUtf8(t.group)))
            names.append(QString::fromUtf8(t.group));
    return names;
}

// The text is what goes into the layout's "defaultClef", the label is only shown. writeCell
// accepts no clef text outside this list, while a loaded layout may have one, which the table then
// shows as it stands. "treble" is also what the table assumes for a staff without a clef. "Bass",
// "Alt" and "Tenor" are voice names in all() too and share their translation with them.
const QVector<ClefChoice>& clefs()
{
    static const QVector<ClefChoice> list = {
        { "treble", QT_TRANSLATE_NOOP("ZezererStaffTable", "Violin") },
        { "G2-", QT_TRANSLATE_NOOP("ZezererStaffTable", "Violin 8va bassa") },
        { "G2+", QT_TRANSLATE_NOOP("ZezererStaffTable", "Violin 8va") },
        { "bass", QT_TRANSLATE_NOOP("ZezererStaffTable", "Bass") },
        { "F4-", QT_TRANSLATE_NOOP("ZezererStaffTable", "Bass 8va bassa") },
        { "alto", QT_TRANSLATE_NOOP("ZezererStaffTable", "Alt") },
        { "tenor", QT_TRANSLATE_NOOP("ZezererStaffTable", "Tenor") },
        { "P3", QT_TRANSLATE_NOOP("ZezererStaffTable", "Schlagzeug") },
    };
    return list;
}

} // namespace ZezererInstrumentTemplates
