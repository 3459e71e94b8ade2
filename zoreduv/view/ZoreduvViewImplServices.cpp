// The view implementation: services to scene items and the interaction
// managers (flag words, colours of collisions, build context, slots).
#include "view/ZoreduvViewImpl.h"

#include "view/PixAreaCache.h"

#include "drawobj/DrawObj.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "interact/StaveTrackManager.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"

// Answers questions from scene items and passes state changes on to the interaction managers. Flag
// words are merged under a mask, and a real change of the interaction flags makes the stave tracks
// adapt and the mouse input update. The colour helpers depend on colour mode and the collision
// options, and buildContext() gathers the view state that item building needs. The slots at the
// end forward document, chord, keyboard, mouse and tinkle changes to the keyboard or mouse
// manager.
void ZoreduvViewImpl::setInteractionFlags(int mask, int value)
{
    // Bits outside mask survive: flags 6, mask 3 and value 1 give 4 | 1 = 5.
    const int flags = (~mask & m_interactionFlags) | (mask & value);
    if (flags == m_interactionFlags)
        return;
    m_interactionFlags = flags;
    m_pStaveTrackManager->adaptAllInteractFlags();
    m_pMouseInputManager->updateInput(1, TSelection());
}

// Merges like the interaction flags, but no manager is told of the change.
void ZoreduvViewImpl::setKeyboardFlags(int mask, int value)
{
    const int flags = (mask & value) | (m_keyboardFlags & ~mask);
    if (flags != m_keyboardFlags)
        m_keyboardFlags = flags;
}

bool ZoreduvViewImpl::queryDrawObjOpAllowed(const TSelection& sel, ZoreduvView::DrawObjOp op)
{
    if (!sel.IsDrawObj())
        return true;
    for (const SelDrawObjEntry& entry : sel.drawObjs) {
        // Starts as true, so an operation goes through when no slot answers. A slot vetoes by
        // writing to the reference, which needs a direct connection; the first veto ends the loop.
        bool allowed = true;
        emit m_pView->si_queryDrawObjOpAllowed(sel.cursor, entry.index, op, allowed);
        if (!allowed)
            return false;
    }
    return true;
}

void ZoreduvViewImpl::setRestrictionTip(const QString& tip)
{
    if (tip == m_restrictionTip)
        return;
    m_restrictionTip = tip;
    m_pStaveTrackManager->adaptAllInteractFlags();
}

// The lowest bit left by the mask wins: flags 6 with mask 7 takes colour 1, with mask 4 colour 2.
// An invalid QColor means there is no highlight.
QColor ZoreduvViewImpl::collisionColor(int flags) const
{
    if (!m_colorMode)
        return QColor();
    const int bits = flags & m_collisionOptions.collisionHighlightMask;
    if (bits & 1)
        return m_collisionOptions.collisionHighlightColors[0];
    if (bits & 2)
        return m_collisionOptions.collisionHighlightColors[1];
    if (bits & 4)
        return m_collisionOptions.collisionHighlightColors[2];
    return QColor();
}

// When a condition fails, color keeps the value the caller put in, so it must hold the normal
// colour beforehand.
void ZoreduvViewImpl::objPlacementColor(const DrawObj* obj, QColor& color) const
{
    if (!obj || !m_colorMode || !m_collisionOptions.colorObjPlacement || obj->IsPageObject())
        return;
    // A placement outside the three kinds has the options' invalid colour.
    ScoreCollisionOptions options = m_collisionOptions;
    color = options.rcolForObjPlacement(obj->GetPlacement());
}

// Only placements 0 and 1 have a colour; for others the caller's colour stays.
void ZoreduvViewImpl::lyricsPlacementColor(int versePlacement, QColor& color) const
{
    if (!m_colorMode || !m_collisionOptions.colorLyricsPlacement)
        return;
    if (versePlacement >= 0 && versePlacement < 2)
        color = m_collisionOptions.lyricsPlacementColors[versePlacement];
}

int ZoreduvViewImpl::selectionDisplayFlags() const
{
    return m_pKeyboardManager->selectionDisplay();
}

ItemBuildContext ZoreduvViewImpl::buildContext(int page)
{
    // With a negative page only standalone, host and scene are set here; the page fields keep the
    // defaults of ItemBuildContext.
    ItemBuildContext context;
    context.standalone = 0;
    context.host = this;
    context.scene = m_pScene;
    if (page >= 0) {
        context.page = page;
        context.parentItem = pageItem(page);
        context.pageItem = pageItem(page);
        context.pageView = m_pageMode != 0;
        context.colorMode = m_colorMode;
        context.distanceBars = distanceBarsShown();
        context.collisionMarkers = m_colorMode && m_collisionOptions.showCollisionMarkers;
        context.systemBar = m_systemBarVisible;
    }
    return context;
}

void ZoreduvViewImpl::invalidateItem(QGraphicsItem* item)
{
    // The scene repaints changed items itself; the tiles under them turn stale.
    if (!item || !m_pixCache)
        return;
    // Two pixels are added on each side, so a 20 by 20 rectangle at 10, 10 becomes 24 by 24 at 8,
    // 8. This covers edges that rounding or antialiasing pushes past the bounds.
    m_pPixCache->invalidate(sceneRectToZoomRect(item->sceneBoundingRect()).adjusted(-2, -2, 2, 2), false);
}

void ZoreduvViewImpl::selectCurrentVoice(const TPos& pos)
{
    if (!m_pScore || pos.system < 0 || pos.system >= m_pScore->NSystems())
        return;
    const ::System* system = m_pScore->System(pos.system);
    if (pos.stave < 0 || pos.stave >= system->NStaves())
        return;
    Stave* stave = system->GetStave(pos.stave);
    if (pos.voice < 0 || pos.voice >= stave->NVoices())
        return;
    // Either of the two bits in 0xC is enough to let the active voice change.
    if (!(m_interactionFlags & 0xC) || stave->activeVoice == pos.voice)
        return;
    stave->activeVoice = pos.voice;
    VozOvudo* voice = stave->GetVoice(pos.voice);
    // A voice keeps its items by view, so the lookup takes the row of this view. It may have none,
    // and then only the model changes.
    if (VozOvudoItem* row = dynamic_cast<VozOvudoItem*>(voice->voiceItems.value(this)))
        row->setActive(true);
}

void ZoreduvViewImpl::on_docChanging(bool)
{
    // An open editor is closed before the document changes under it.
    m_pKeyboardManager->endEditor();
}

void ZoreduvViewImpl::on_chordModeChanged(bool)
{
    m_pKeyboardManager->refreshSelectionItems();
}

void ZoreduvViewImpl::on_keyboardStateChanged()
{
    m_pMouseInputManager->updateInput(0, TSelection());
}

void ZoreduvViewImpl::on_mouseModeChanged(bool)
{
    m_pMouseInputManager->updateInput(1, TSelection());
}

void ZoreduvViewImpl::on_tinkleModeChanged(bool)
{
    m_pKeyboardManager->refreshSelectionItems();
    m_pMouseInputManager->updateInput(1, TSelection());
}
