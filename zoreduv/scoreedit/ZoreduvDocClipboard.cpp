// The exported clipboard commands: copy, cut and paste with their tests.
#include "scoreedit/ZoreduvDoc.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvClipboard.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// A single drawing object passes at once, several only when they share an anchor. Everything else
// must be a non-empty range outside the background and lyrics mode, with a negative head. editCopy
// and canEditCut both start from this test.
bool ZoreduvDoc::canEditCopy(const TSelection& sel) const
{
    if (sel.IsDrawObj1())
        return true;
    if (sel.IsDrawObjMulti())
        return sel.ContainsAllDrawObjectsOnSameAnchor();
    return !sel.IsBackgr() && !sel.lyricsMode && !sel.IsEmpty() && sel.head < 0 && !sel.IsNotesMulti();
}

bool ZoreduvDoc::editCopy(const TSelection& sel)
{
    return canEditCopy(sel) && m_score->editCopy(sel);
}

bool ZoreduvDoc::canEditCut(const TSelection& sel) const
{
    return canEditCopy(sel) && canDeleteSelection(sel);
}

bool ZoreduvDoc::editCut(TSelection& sel)
{
    // The copy must succeed before anything is deleted, otherwise a failed copy would lose the
    // selected music.
    if (!canEditCut(sel) || !m_score->editCopy(sel))
        return false;
    return m_score->DeleteSelection(sel, false, false);
}

bool ZoreduvDoc::canEditPaste(const TSelection& sel, PasteFormat* format) const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && canPasteData(sel, clipboard->mimeData(QClipboard::Clipboard), format);
}

bool ZoreduvDoc::canPasteData(const TSelection& sel, const QMimeData* data, PasteFormat* format) const
{
    if (!data || sel.lyricsMode || sel.head >= 0)
        return false;
    if (editConstraints().testFlag(ProtectLeadingSignatures)) {
        // The position at GetSignEnd itself is allowed: with a sign end of 3, objects 0 to 2 are
        // refused and 3 passes.
        if (sel.IsEmpty() && !sel.IsBackgr() && sel.cursor.object < sel.cursor.GetSignEnd(this))
            return false;
        if (sel.ContainsSignatureObjs(this))
            return false;
    }
    // A format that is announced but carries no bytes counts as absent.
    const auto has = [data](const QString& f) { return data->hasFormat(f) && !data->data(f).isEmpty(); };
    PasteFormat result = PasteFragment;
    // Notes or sections take precedence: when they are present, pictures in the same data are not
    // looked at and the result stays PasteFragment.
    if (has(ZoreduvClipboard::notesFormat()) || has(ZoreduvClipboard::sectionsFormat())) {
        if (sel.IsBackgr() || sel.IsDrawObj())
            return false;
    } else {
        const bool svg = has(QStringLiteral("image/svg+xml")) || has(QStringLiteral("image/svg+xml-compressed"));
        const bool draw = has(ZoreduvClipboard::drawObjsFormat());
        if (!draw && !svg && !data->hasImage())
            return false;
        if (!isEqualWithoutHeadMask(sel.anchor, sel.cursor))
            return false;
        // A graphic needs a musical object that is no filler as its anchor. On the background only
        // the program's own drawing objects are accepted, not pictures.
        if (!sel.cursor.IsBackgr()) {
            const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
            const NoteObj* obj = voice ? voice->GetNoteObj(sel.cursor.object) : nullptr;
            if (!obj || !obj->IsMusical() || obj->IsFiller())
                return false;
        } else if (!draw) {
            return false;
        }
        result = draw ? PasteFragment : svg ? PasteVector : PasteRaster;
    }
    // The caller's format is written only on success and may be null, as pasteData passes it.
    if (format)
        *format = result;
    return true;
}

bool ZoreduvDoc::editPaste(TSelection& sel)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && pasteData(sel, clipboard->mimeData(QClipboard::Clipboard));
}

bool ZoreduvDoc::pasteData(TSelection& sel, const QMimeData* data)
{
    if (!canPasteData(sel, data, nullptr))
        return false;
    return m_score->editPaste(sel, data);
}
