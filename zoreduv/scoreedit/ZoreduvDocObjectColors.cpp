// The colour of the note objects of a selection and of the graphic objects attached to them.
#include "scoreedit/ZoreduvDoc.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/TSelNotesIterator.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"

#include <QColor>

#include <climits>
#include <memory>

namespace {

// Works on a copy, so the caller's selection keeps its direction and head. Moving the cursor one
// on turns the head at object 3 into a range from 3 to 4, which the notes iterator can walk.
TSelection zdObjColorsOrdered(const ZoreduvDoc* doc, const TSelection& sel)
{
    TSelection ordered = sel;
    if (ordered.IsReverse(doc))
        ordered.Reverse();
    // A selected head stands for the chord that carries it.
    if (ordered.head >= 0)
        ++ordered.cursor.object;
    return ordered;
}

// Red sits in the lowest byte, then green, then blue: 0x00C08040 gives red 64, green 128 and blue
// 192.
QColor zdObjColorsFromRef(quint32 ref)
{
    return QColor(int(ref & 0xff), int((ref >> 8) & 0xff), int((ref >> 16) & 0xff));
}

// Packs the bytes in the order zdObjColorsFromRef reads them; the alpha value is dropped.
quint32 zdObjColorsToRef(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

// Merges one colour into the walk's result; false when the result became invalid (the walk ends).
bool zdObjColorsMerge(QColor& result, bool& set, const QColor& color)
{
    if (!set) {
        result = color;
        set = true;
        return true;
    }
    if (color != result) {
        // An invalid colour stands for a mixture. The caller has to stop at once, or a later
        // colour would be compared with this marker.
        result = QColor();
        return false;
    }
    return true;
}

} // namespace

bool ZoreduvDoc::canObjColor(const TSelection& sel) const
{
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    return qualification.hasObjects;
}

// Returns the colour shared by everything params asks for. The result is invalid when colours
// differ, and also when nothing contributes one, so the two cases look alike to the caller.
QColor ZoreduvDoc::getObjColor(const TSelection& sel, const ColorParams& params)
{
    if (!canObjColor(sel))
        return QColor();
    const TSelection ordered = zdObjColorsOrdered(this, sel);
    std::unique_ptr<TSelNotesIterator> it(ordered.CreateNotesIterator(this));
    QColor result;
    bool set = false;
    if (!it)
        return result;
    for (it->Reset(); !it->IsDone(); it->Advance()) {
        const NoteObj* obj = it->Item();
        if (!obj)
            continue;
        if (params.noteObjs && !zdObjColorsMerge(result, set, zdObjColorsFromRef(obj->color)))
            return result;
        const DrawObjList* drawObjs = obj->IsMusical() ? obj->DrawObjs() : nullptr;
        if (drawObjs) {
            for (const DrawObj* drawObj : *drawObjs) {
                const int type = drawObj->objType();
                if (params.lineColorTypes.contains(type)) {
                    const QColor line = drawObj->GetLineColor();
                    // A graphic object without a valid line colour is passed over and does not
                    // count as a difference; the same goes for the fill below.
                    if (line.isValid() && !zdObjColorsMerge(result, set, line))
                        return result;
                }
                if (params.fillColorTypes.contains(type)) {
                    const QColor fill = drawObj->GetFillColor();
                    if (fill.isValid() && !zdObjColorsMerge(result, set, fill))
                        return result;
                }
            }
        }
        if (set && !result.isValid())
            return result;
    }
    return result;
}

void ZoreduvDoc::setObjColor(TSelection& sel, const ColorParams& params, const QColor& color, const QString& stepName)
{
    // An invalid colour, which getObjColor returns for a mixture, changes nothing and records no
    // step.
    if (!color.isValid() || !canObjColor(sel))
        return;
    Score* score = m_score;
    const TSelection ordered = zdObjColorsOrdered(this, sel);
    score->prepareDocChange(true, false);
    // Created before the walk below, while the objects still have their old colours.
    auto* cmd = new CmdEditSelection(score, ordered);
    std::unique_ptr<TSelNotesIterator> it(ordered.CreateNotesIterator(this));
    if (it) {
        for (it->Reset(); !it->IsDone(); it->Advance()) {
            NoteObj* obj = it->Item();
            if (!obj)
                continue;
            if (params.noteObjs)
                obj->color = zdObjColorsToRef(color);
            DrawObjList* drawObjs = obj->IsMusical() ? obj->DrawObjs() : nullptr;
            if (!drawObjs)
                continue;
            for (DrawObj* drawObj : *drawObjs) {
                const int type = drawObj->objType();
                for (int listed : params.lineColorTypes) {
                    if (listed == type)
                        drawObj->SetLineColor(color);
                }
                // Line and fill follow separate type lists, so a type may get one, both or
                // neither.
                if (params.fillColorTypes.contains(type))
                    drawObj->SetFillColor(color);
            }
        }
    }
    score->AddCommand(cmd);
    score->UpdateSystemsNode(qMin(ordered.anchor.system, ordered.cursor.system),
                             qMax(ordered.anchor.system, ordered.cursor.system));
    // An empty stepName falls back to the general name for the undo step.
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Farbe") : stepName, 0, INT_MAX, 0);
}
