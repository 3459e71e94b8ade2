/*
 * Counts what a score holds and turns the figures into lines of text. ScoreSummary::of walks
 * systems, staves and voices, counting the note objects of each voice and the drawing objects
 * attached to them; a second walk over system -1 fills the page objects. The maps are keyed by the
 * names the two kind functions give, so text() only has to list them.
 */
#include "ScoreSummary.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QStringList>

QString scoreSummaryNoteObjectKind(int type)
{
    switch (type) {
    case NoteObj::TypeRest: return QStringLiteral("rest");
    case NoteObj::TypeChord: return QStringLiteral("chord");
    case NoteObj::TypeClef: return QStringLiteral("clef");
    case NoteObj::TypeKey: return QStringLiteral("key");
    case NoteObj::TypeMeter: return QStringLiteral("meter");
    case NoteObj::TypeExplicitBarline: return QStringLiteral("barline");
    case NoteObj::TypeImplicitBarline: return QStringLiteral("implicitBarline");
    case NoteObj::TypePageBackground: return QStringLiteral("pageBackground");
    case NoteObj::TypeHarmony: return QStringLiteral("harmony");
    // A type without a name is still counted, under its number, so two such types stay apart.
    default: return QStringLiteral("type%1").arg(type);
    }
}

QString scoreSummaryDrawObjectKind(int type)
{
    // The position in the array is the type number: 0 is "group", 9 is "slur", 18 is "svg". A name
    // inserted in the middle would shift the meaning of those after it.
    static const char* const names[] = { "group",   "transposable", "metafile", "text",    "richText",
                                         "rectEllipse", "line",     "polygon",  "wavyLine", "slur",
                                         "notelines", "wedge",      "volta",    "bracket", "guitar",
                                         "trill",   "octaveClef",   "pixmap",   "svg" };
    // The bound comes from the array itself, so an added name needs no change here; with these 19
    // names, 19 gives "type19". The cast keeps the comparison signed.
    if (type >= 0 && type < int(sizeof names / sizeof names[0]))
        return QString::fromLatin1(names[type]);
    return QStringLiteral("type%1").arg(type);
}

namespace {

void scoreSummaryCountDrawObjs(const DrawObjList* list, QMap<QString, int>& counts)
{
    // A null list means there is nothing to count.
    if (!list)
        return;
    for (const DrawObj* obj : *list) {
        if (obj)
            ++counts[scoreSummaryDrawObjectKind(obj->objType())];
    }
}

void scoreSummaryCountVoice(const VozOvudo& voice, QMap<QString, int>& objects, QMap<QString, int>& drawObjects)
{
    for (int i = 0; i < voice.NNoteObjs(); ++i) {
        const NoteObj* obj = voice.GetNoteObj(i);
        // The map starts a kind at 0 when it is first met, so three rests end as 3, and a kind
        // that never occurs gets no entry and no line in text().
        ++objects[scoreSummaryNoteObjectKind(obj->Type())];
        scoreSummaryCountDrawObjs(obj->DrawObjs(), drawObjects);
    }
}

} // namespace

ScoreSummary ScoreSummary::of(const Score& score)
{
    ScoreSummary summary;
    summary.systems = score.NSystems();
    for (int s = 0; s < score.NSystems(); ++s) {
        const ::System* system = score.System(s);
        // Staves are added up over the systems: three systems of two staves give 6. Bars are added
        // once per system, not once per stave.
        summary.staves += system->NStaves();
        summary.bars += system->NBars();
        for (int t = 0; t < system->NStaves(); ++t) {
            const Stave* stave = system->GetStave(t);
            summary.voices += stave->NVoices();
            for (int v = 0; v < stave->NVoices(); ++v)
                scoreSummaryCountVoice(*stave->GetVoice(v), summary.noteObjects, summary.drawObjects);
        }
    }
    // The page objects hang on the page-objects system's note objects.
    if (const ::System* pages = score.System(-1)) {
        // The counting helper fills both maps, but the note objects here only carry the page
        // objects, so their counts are dropped. This system also adds nothing to the stave, bar
        // and voice figures.
        QMap<QString, int> unused;
        for (int t = 0; t < pages->NStaves(); ++t) {
            const Stave* stave = pages->GetStave(t);
            for (int v = 0; v < stave->NVoices(); ++v)
                scoreSummaryCountVoice(*stave->GetVoice(v), unused, summary.pageObjects);
        }
    }
    return summary;
}

QString ScoreSummary::text() const
{
    QStringList lines;
    lines << QStringLiteral("systems: %1").arg(systems) << QStringLiteral("staves: %1").arg(staves)
          << QStringLiteral("bars: %1").arg(bars) << QStringLiteral("voices: %1").arg(voices);
    for (auto it = noteObjects.cbegin(); it != noteObjects.cend(); ++it)
        lines << QStringLiteral("objects.%1: %2").arg(it.key()).arg(it.value());
    for (auto it = drawObjects.cbegin(); it != drawObjects.cend(); ++it)
        lines << QStringLiteral("drawObjects.%1: %2").arg(it.key()).arg(it.value());
    for (auto it = pageObjects.cbegin(); it != pageObjects.cend(); ++it)
        lines << QStringLiteral("pageObjects.%1: %2").arg(it.key()).arg(it.value());
    // join() sets breaks only between lines; the last one is added so that the text can be written
    // to a stream as it is.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
