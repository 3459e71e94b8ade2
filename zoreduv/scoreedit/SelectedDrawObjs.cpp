/*
 * Turns the selection's graphic-object entries into records with voice, note object, object and
 * system, and works out the page span of such a list. The span function takes the list as the
 * first function returns it and relies on obj being set in the first and last record.
 */
#include "scoreedit/SelectedDrawObjs.h"

#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

#include <climits>

QVector<SelectedDrawObj> selectedDrawObjs(const Score* score, const TSelection& sel)
{
    QVector<SelectedDrawObj> result;
    if (!score)
        return result;
    for (const SelDrawObjEntry& entry : sel.drawObjs) {
        SelectedDrawObj s;
        s.entry = entry;
        s.voice = score->VoiceAt(entry.pos);
        if (!s.voice || entry.pos.object < 0 || entry.pos.object >= s.voice->objects.size())
            continue;
        s.anchor = s.voice->objects.at(entry.pos.object);
        s.obj = s.anchor->GetDrawObj(entry.index);
        if (!s.obj)
            continue;
        // A voice without a stave still yields a record; if that record is first or last, its null
        // system makes the page range unlimited.
        s.system = s.voice->stave ? s.voice->stave->system : nullptr;
        result.append(s);
    }
    return result;
}

void selectedDrawObjsPageRange(const QVector<SelectedDrawObj>& objs, int& firstPage, int& lastPage)
{
    firstPage = 0;
    lastPage = INT_MAX;
    if (objs.isEmpty())
        return;
    const SelectedDrawObj& first = objs.first();
    const SelectedDrawObj& last = objs.last();
    if (first.obj->IsPageObject() || last.obj->IsPageObject() || !first.system || !last.system)
        return;
    firstPage = qMin(first.system->page, last.system->page);
    lastPage = qMax(first.system->page, last.system->page);
}
