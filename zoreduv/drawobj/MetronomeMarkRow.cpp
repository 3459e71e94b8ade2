#include "drawobj/MetronomeMarkRow.h"

#include "drawobj/CSimpleTextObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QVector>

#include <climits>

namespace {

QVector<CSimpleTextObj*> textsOf(const NoteObj* note)
{
    QVector<CSimpleTextObj*> texts;
    for (int d = 0; d < note->NDrawObjs(); ++d) {
        DrawObj* obj = note->GetDrawObj(d);
        if (obj && obj->objType() == DrawObj::TypeSimpleText && !obj->IsPageObject())
            texts.append(static_cast<CSimpleTextObj*>(obj));
    }
    return texts;
}

// Moves the metronome marks of one note clear of its words.
int placeBesideWords(const NoteObj* note, int gap)
{
    const QVector<CSimpleTextObj*> texts = textsOf(note);
    int moved = 0;
    for (CSimpleTextObj* mark : texts) {
        if (!isMetronomeMarkText(*mark))
            continue;
        // The rightmost of the words it meets; after moving, the mark may
        // meet another word further right, so the walk repeats.
        for (int round = 0; round < texts.size(); ++round) {
            const QRect markBox = mark->BoxRect();
            int right = INT_MIN;
            for (const CSimpleTextObj* word : texts) {
                if (word == mark || word->UsesMusicFont() || word->text.trimmed().isEmpty())
                    continue;
                const QRect wordBox = word->BoxRect();
                if (wordBox.intersects(markBox))
                    right = qMax(right, wordBox.left() + wordBox.width());
            }
            if (right == INT_MIN)
                break;
            mark->MoveBy(QPoint(right + gap - markBox.left(), 0));
            ++moved;
        }
    }
    return moved;
}

} // namespace

bool isMetronomeMarkText(const CSimpleTextObj& text)
{
    // A music-font text keeps its characters in the symbol range (U+F020 to
    // U+F0FF) when it was read in that code page.
    return text.UsesMusicFont()
           && (text.text.contains(QLatin1Char('=')) || text.text.contains(QChar(0xF000 + '=')));
}

int placeMetronomeMarksBesideWords(Score* score)
{
    if (!score)
        return 0;
    int moved = 0;
    for (int s = 0; s < score->NSystems(); ++s) {
        const ::System* system = score->System(s);
        for (int k = 0; k < system->NStaves(); ++k) {
            const Stave* stave = system->GetStave(k);
            const int gap = stave->LineDist();
            for (int v = 0; v < stave->NVoices(); ++v) {
                for (const NoteObj* note : stave->GetVoice(v)->objects)
                    moved += placeBesideWords(note, gap);
            }
        }
    }
    return moved;
}
