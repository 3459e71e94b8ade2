/*
 * Supplies the translated choice texts for chord, note and head properties and converts between
 * the grace-note setting and the fields that make it up. Fixed lists are tables of source texts
 * that a shared helper translates on each call, so a list follows the translators installed at
 * that moment. Each class passes its own name as translation context, which has to match the
 * context in the marked texts. The grace-note pair belongs together: setGracenote writes the
 * values that isGracenote tests.
 */
#include "scoreedit/props/ScorePropsChords.h"

#include "base/SlurTieShape.h"

#include <QCoreApplication>

namespace {

// The table arrives as a plain pointer, so count must match its length: too small drops entries,
// too large reads past the end. Whoever adds an entry must also change the number at the call.
QStringList scorePropsChordsList(const char* context, const char* const* texts, int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QCoreApplication::translate(context, texts[i]));
    return list;
}

} // namespace

// The context is fixed to this class name. If it differed from the one in the QT_TRANSLATE_NOOP
// marks, the lookup would fail and the German source text would come back.
QString ScorePropsChordsTuplets::tr(const char* sourceText, const char* disambiguation, int n)
{
    return QCoreApplication::translate("ScorePropsChordsTuplets", sourceText, disambiguation, n);
}

// Same result as tr, because translate already reads the source text as UTF-8.
QString ScorePropsChordsTuplets::trUtf8(const char* sourceText, const char* disambiguation, int n)
{
    return tr(sourceText, disambiguation, n);
}

QStringList ScorePropsChordsTuplets::durations()
{
    // QT_TRANSLATE_NOOP only marks a text for extraction and leaves the literal as it is, so the
    // static table holds source texts and never a stale translation. The order runs from long to
    // short, each entry half the one before.
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "doppelganze"),
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "ganze"),
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "halbe"),
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "viertel"),
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "achtel"),
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "1/16"),
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "1/32"),
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "1/64"),
        QT_TRANSLATE_NOOP("ScorePropsChordsTuplets", "1/128"),
    };
    return scorePropsChordsList("ScorePropsChordsTuplets", texts, 9);
}

QString ScorePropsChordsNotes::tr(const char* sourceText, const char* disambiguation, int n)
{
    return QCoreApplication::translate("ScorePropsChordsNotes", sourceText, disambiguation, n);
}

QString ScorePropsChordsNotes::trUtf8(const char* sourceText, const char* disambiguation, int n)
{
    return tr(sourceText, disambiguation, n);
}

// Positions carry the meaning: 0 is none, 3 combines 1 and 2, and 4 to 8 are single marks.
QStringList ScorePropsChordsNotes::articulations()
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Ohne"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Staccato"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Tenuto"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Staccato+Tenuto"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Staccatissimo"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Normaler Akzent"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Starker Akzent"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Weicher Schlag"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "Schwerer Schlag"),
    };
    return scorePropsChordsList("ScorePropsChordsNotes", texts, 9);
}

// Index 0 keeps the note in its own staff, 1 moves it to the staff above and 2 to the one below.
QStringList ScorePropsChordsNotes::notations()
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "normal"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "in der oberen Nachbar-Notenzeile"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "in der unteren Nachbar-Notenzeile"),
    };
    return scorePropsChordsList("ScorePropsChordsNotes", texts, 3);
}

QStringList ScorePropsChordsNotes::stemDirs(bool shortAuto)
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "automatisch (wie im Stimmenformat festgelegt)"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "nach oben"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "nach unten"),
        QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "ohne"),
    };
    QStringList list = scorePropsChordsList("ScorePropsChordsNotes", texts, 4);
    // Only the wording of entry 0 changes, so the indexes are the same for both forms.
    if (shortAuto)
        list[0] = tr(QT_TRANSLATE_NOOP("ScorePropsChordsNotes", "automatisch"));
    return list;
}

QString ScorePropsChordsHeads::tr(const char* sourceText, const char* disambiguation, int n)
{
    return QCoreApplication::translate("ScorePropsChordsHeads", sourceText, disambiguation, n);
}

QString ScorePropsChordsHeads::trUtf8(const char* sourceText, const char* disambiguation, int n)
{
    return tr(sourceText, disambiguation, n);
}

// Gives five names around the accidental the key already sets (-1, 0 or 1), from two semitones up
// to two down, with "-" for no change in the middle. For keyAlter -1, one semitone up is a natural
// (index 1) and one down a double flat (index 3).
QStringList ScorePropsChordsHeads::alterationNames(int keyAlter)
{
    const char* text = nullptr;
    switch (keyAlter) {
    case 0:
        text = QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Doppelkreuz,Kreuz,-,b,Doppel-b");
        break;
    case -1:
        text = QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Kreuz,Auflöser,-,Doppel-b,Dreifach-b");
        break;
    case 1:
        text = QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Dreifachkreuz,Doppelkreuz,-,Auflöser,b");
        break;
    default:
        // Other key alterations give an empty list, so check the size before indexing.
        return QStringList();
    }
    // The five names are translated as one text and split afterwards, so a translation must keep
    // the four commas. Empty parts are kept so that later names do not move to another index.
    return tr(text).split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// "Kreuz" and "Doppelkreuz" name head shapes here, not the accidentals that alterationNames means
// by the same words.
QStringList ScorePropsChordsHeads::heads()
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Normal"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Rhombus"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Kreuz"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Kreuz/Rhombus"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Triangel"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Quadrat"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Kein Kopf"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Offener Rhombus"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Kreuz mit Ring"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Offenes Dreieck"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Offenes Quadrat"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Doppelkreuz"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Doppelkreuz mit Ring"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Diagonaler Balken"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Gefüllter Kopf"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Gefüllter Rhombus"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Gefülltes Dreieck"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Gefülltes Quadrat"),
    };
    return scorePropsChordsList("ScorePropsChordsHeads", texts, 18);
}

// Index 0 leaves the direction automatic, 1 is up and 2 is down.
QStringList ScorePropsChordsHeads::ties()
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Automatisch"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Nach oben"),
        QT_TRANSLATE_NOOP("ScorePropsChordsHeads", "Nach unten"),
    };
    return scorePropsChordsList("ScorePropsChordsHeads", texts, 3);
}

QStringList ScorePropsChordsHeads::tieShapes()
{
    // Names and their number come from SlurTieShape, so new presets there appear here without a
    // change.
    return SlurTieShape::presetUserNames();
}

// The three flags must be exactly 1, the duration at least 4, and there must be a note; a chord
// with two tremolo bars does not count.
bool ScorePropsChords::isGracenote() const
{
    return general.small == 1 && general.noDuration == 1 && tuplets.duration >= 4 && notes.nCount > 0
           && notes.tremoloBars == 1;
}

// Does nothing without notes. Switching on makes isGracenote true; switching off clears the three
// flags, including any number of tremolo bars, but leaves the duration alone. A chord of duration
// 2 switched on and off again therefore ends at 4.
void ScorePropsChords::setGracenote(bool on)
{
    if (notes.nCount < 1)
        return;
    const int value = on ? 1 : 0;
    general.small = value;
    general.noDuration = value;
    notes.tremoloBars = value;
    // Raises only values that are too small: 3 becomes 4, while 5 stays.
    if (on && tuplets.duration < 4)
        tuplets.duration = 4;
}
