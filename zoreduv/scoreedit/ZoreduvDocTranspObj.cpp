// Transposable symbols and the score: one made from the graphic objects of 12
// or 21 consecutive objects of a voice (one variant per object, kept in the
// gallery), and the variants of one laid out on the objects that follow it.
#include "scoreedit/ZoreduvDoc.h"

#include "drawobj/CTransposableObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "layout/ZoreduvGallery.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/TSelection.h"

#include <climits>
#include <memory>

// Builds one transposable symbol from the first graphic object of each selected object. Those are
// cloned, so the score's own objects stay as they are. A selection that does not fit gives null
// before anything reaches the gallery.
ZoreduvDrawObj* ZoreduvDoc::createTranspObj(const TSelection& sel)
{
    Score* score = m_score;
    const TSelection ordered = score->DrawObjSelectionInOrder(sel);
    if (ordered.anchor.IsBackgr() || ordered.cursor.IsBackgr() || ordered.allStaves || ordered.lyricsMode)
        return nullptr;
    if (ordered.anchor.system != ordered.cursor.system || ordered.anchor.stave != ordered.cursor.stave
        || ordered.anchor.voice != ordered.cursor.voice)
        return nullptr;
    const int start = ordered.anchor.object;
    // The cursor's object index is exclusive: from 5 to 17 gives 12 steps and covers objects 5 to
    // 16. That is why start + steps may equal the voice's size below.
    const int steps = ordered.cursor.object - start;
    if (steps != 12 && steps != 21)
        return nullptr;
    const VozOvudo* voice = score->VoiceAt(ordered.anchor);
    if (!voice || start < 0 || start + steps > voice->objects.size())
        return nullptr;
    // Checking the whole range first lets the cloning loop call first() without further tests.
    for (int i = 0; i < steps; ++i) {
        const NoteObj* obj = voice->objects.at(start + i);
        if (!obj->DrawObjs() || obj->DrawObjs()->isEmpty())
            return nullptr;
    }
    std::unique_ptr<CTransposableObj> symbol(new CTransposableObj(nullptr));
    symbol->twelve = steps == 12;
    int mode = AnchorMode::PlacementAuto;
    for (int i = 0; i < steps; ++i) {
        DrawObj* variant = voice->objects.at(start + i)->DrawObjs()->first()->Clone();
        // The largest placement value among the variants becomes the placement of the whole
        // symbol.
        mode = qMax(mode, variant->GetPlacement());
        // Twelve variants fill slots 4 to 15, twenty-one fill slots 0 to 20. arrangeTranspObj
        // reads with the same offset, so both must change together.
        symbol->SetVariant(steps == 12 ? 4 + i : i, variant);
    }
    symbol->anchorMode.placement = mode;
    symbol->UpdateAutoPlacementHint(true);
    ZoreduvGallery* gallery = score->zoreduvGallery;
    if (!gallery)
        return nullptr;
    return gallery->insertObj(symbol->Wrapper(), tr("transponierbar"), tr("Transponierbares Symbol erzeugen"));
}

// Lays clones of the variants on the 12 or 21 objects after the cursor's object, whose first
// graphic object must be the symbol. Each refusal comes before prepareDocChange, so false means
// the voice is unchanged.
bool ZoreduvDoc::arrangeTranspObj(const TSelection& sel)
{
    Score* score = m_score;
    if (sel.anchor.IsBackgr() || sel.cursor.IsBackgr())
        return false;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    const int at = sel.cursor.object;
    const NoteObj* carrier = voice ? voice->GetNoteObj(at) : nullptr;
    if (!carrier || !carrier->DrawObjs() || carrier->DrawObjs()->isEmpty())
        return false;
    const DrawObj* first = carrier->DrawObjs()->first();
    const int kind = first->TransposeStepKind();
    if (first->objType() != DrawObj::TypeTransposable || (kind != 1 && kind != 2))
        return false;
    const auto* symbol = static_cast<const CTransposableObj*>(first);
    const int steps = kind == 1 ? 12 : 21;
    // The last target is at + steps and must be a valid index: with the symbol at 3 and 12 steps,
    // targets are 4 to 15 and the voice needs 16 objects.
    if (at + steps >= voice->objects.size())
        return false;
    for (int i = 1; i <= steps; ++i) {
        if (!voice->objects.at(at + i)->IsMusical())
            return false;
    }
    score->prepareDocChange(true, false);
    TSelection place = sel;
    place.anchor = sel.cursor;
    place.Reset();
    // The command is made before the first insertion and added after the last one; CloseUndoCmd
    // then ends the step.
    auto* cmd = new CmdEditSelection(score, place);
    for (int i = 0; i < steps; ++i) {
        const DrawObj* variant = symbol->Variant(kind == 1 ? 4 + i : i);
        // An empty slot leaves its target untouched, and later variants still land on their own
        // objects.
        if (!variant)
            continue;
        voice->objects.at(at + 1 + i)->InsertDrawObj(variant->Clone());
    }
    score->AddCommand(cmd);
    score->UpdateSystemsNode(sel.cursor.system, sel.cursor.system);
    score->CloseUndoCmd(tr("Transponierbares Symbol aufreihen"), 0, INT_MAX, 0);
    return true;
}
