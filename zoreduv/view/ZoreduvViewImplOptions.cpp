// The view implementation: options, colours, pens and brushes.
#include "view/ZoreduvViewImpl.h"

#include "interact/KeyboardManager.h"
#include "interact/LostDrawObjItem.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "items/SysItem.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <algorithm>
#include "view/MiniScrollBar.h"
#include "view/PageAnimManager.h"
#include "view/PageItem.h"
#include "view/ScrollShadow.h"
#include "view/StaveItem.h"

// Stores display settings of the view and brings what is on screen into line with them. A typical
// setter returns at once when the value is unchanged, stores the new one, and then refreshes only
// what depends on it: the viewport through repaint, scene items through adaptColorModeItems, page
// items, selection items or the cursor. Colour mode, the distance bar mode and the collision
// options share adaptColorModeItems, which reads the members, so a setter must store its value
// before calling it.
void ZoreduvViewImpl::repaint()
{
    adaptPixCacheSize(false, false);
    m_pView->viewport()->update();
    ++m_repaintCount;
}

// Opens a change to something the cursor is drawn with; cursorBracketEnd must follow once the new
// value is stored. Without a score both halves do nothing.
void ZoreduvViewImpl::cursorBracketBegin()
{
    if (m_pScore)
        m_pKeyboardManager->showCursor(false);
}

void ZoreduvViewImpl::cursorBracketEnd()
{
    if (m_pScore)
        m_pKeyboardManager->showCursor(true);
}

// SHOW_ALWAYS wins regardless of colour mode, SHOW_COLORMODE follows m_colorMode, and any other
// mode gives false. The result therefore has to be asked for again after a change to either
// member.
bool ZoreduvViewImpl::distanceBarsShown() const
{
    return m_distBarsShowMode == ZoreduvView::SHOW_ALWAYS
           || (m_distBarsShowMode == ZoreduvView::SHOW_COLORMODE && m_colorMode);
}

// Pushes the current members onto existing scene items and changes no setting itself, so it can be
// called repeatedly. Without a score it returns before the page loop too, leaving the page
// children as they are.
void ZoreduvViewImpl::adaptColorModeItems()
{
    if (!m_pScore)
        return;
    // The stave-distance tracking items and the markers follow with the
    // scene items that carry them; the stave rows take the colour mode.
    for (int s = 0; s < m_pScore->NSystems(); ++s) {
        // Scene items are looked up with this view as the key, because the model objects hold
        // items per view. A missing item comes back as null, and the cast and the test then skip
        // it.
        const ::System* system = m_pScore->System(s);
        if (auto* group = dynamic_cast<SysItem*>(system->items.value(this)))
            group->updateTempoColors(m_colorMode);
        for (int k = 0; k < system->NStaves(); ++k) {
            Stave* stave = system->GetStave(k);
            for (int v = 0; v < stave->NVoices(); ++v) {
                if (auto* voiceRow = dynamic_cast<VozOvudoItem*>(stave->GetVoice(v)->voiceItems.value(this)))
                    voiceRow->updateNoteItemColors(m_colorMode);
            }
            // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
            // With two voices an activeVoice of 5 becomes 1; with no voices the bounds are 0 and
            // 0, and the test below prevents the lookup.
            const int active = std::clamp(stave->activeVoice, 0, std::max(0, stave->NVoices() - 1));
            if (stave->NVoices() > 0) {
                if (auto* current = dynamic_cast<VozOvudoItem*>(stave->GetVoice(active)->voiceItems.value(this)))
                    current->setActive(true);
            }
            if (StaveItem* row = stave->staveItems.value(this))
                row->updateVoiceColors(m_colorMode);
        }
    }
    // On the pages: the stave-distance bars and separators show with the distance bars, the
    // markers of lost graphic objects in colour mode, the collision markers in colour mode with
    // the markers switched on.
    const bool bars = distanceBarsShown();
    // Collision markers need both conditions, so switching them on outside colour mode shows
    // nothing until colour mode comes on.
    const bool markers = m_colorMode && m_collisionOptions.showCollisionMarkers;
    for (PageItem* page : qAsConst(m_pPageItem)) {
        if (!page)
            continue;
        // Only direct children of the page are looked at, and children of other types keep the
        // visibility they have.
        const QList<QGraphicsItem*> children = page->childItems();
        for (QGraphicsItem* child : children) {
            if (dynamic_cast<StaveSizeBarItem*>(child) || dynamic_cast<StaveSizeSepItem*>(child))
                child->setVisible(bars);
            else if (dynamic_cast<LostDrawObjItem*>(child))
                child->setVisible(m_colorMode);
        }
        page->setCollisionMarkersVisible(markers);
    }
}

// The member is set before the items are adapted because distanceBarsShown and the marker test
// read it. The signal goes out last, so receivers find the view already changed, and not at all
// when the value stays the same.
void ZoreduvViewImpl::setColorMode(bool on)
{
    if (on == m_colorMode)
        return;
    m_colorMode = on;
    adaptColorModeItems();
    repaint();
    emit m_pView->si_colorModeChanged(on);
}

void ZoreduvViewImpl::setCollisionOptions(const ScoreCollisionOptions& options)
{
    if (options == m_collisionOptions)
        return;
    m_collisionOptions = options;
    // Outside colour mode the collision markers are hidden whatever the options say, so storing
    // them is enough; setColorMode applies them later. The signal below is sent in either case.
    if (m_colorMode) {
        adaptColorModeItems();
        repaint();
    }
    emit m_pView->si_collisionOptionsChanged(m_collisionOptions);
}

void ZoreduvViewImpl::setDistBarsShowMode(ZoreduvView::ShowMode mode)
{
    if (mode == m_distBarsShowMode)
        return;
    m_distBarsShowMode = mode;
    adaptColorModeItems();
    repaint();
}

void ZoreduvViewImpl::setPaperColor(const QColor& color)
{
    if (color == m_paperColor)
        return;
    m_paperColor = color;
    repaint();
}

// This colour counts only while m_pageMode is not 0. In mode 0 it is just stored, and
// setNoPageGroundColor is the counterpart that takes effect there.
void ZoreduvViewImpl::setGroundColor(const QColor& color)
{
    if (color == m_groundColor)
        return;
    m_groundColor = color;
    if (m_pageMode != 0) {
        adaptPageItems();
        adaptPixCacheSize(false, false);
    }
}

// Mirror image of setGroundColor: the page items are adapted at once only in page mode 0,
// otherwise the colour waits in the member.
void ZoreduvViewImpl::setNoPageGroundColor(const QColor& color)
{
    if (color == m_noPageGroundColor)
        return;
    m_noPageGroundColor = color;
    if (m_pageMode == 0) {
        adaptPageItems();
        adaptPixCacheSize(false, false);
    }
}

// The cursor is taken away before the colour changes and shown again afterwards, so it is never on
// display across the change. No repaint of the whole viewport is asked for.
void ZoreduvViewImpl::setCursorColor(const QColor& color)
{
    if (color == m_cursorColor)
        return;
    cursorBracketBegin();
    m_cursorColor = color;
    cursorBracketEnd();
}

// Uses the same hide, store, show order as setCursorColor, so the brush does not change under a
// visible cursor.
void ZoreduvViewImpl::setSelHeadBrush(const QBrush& brush)
{
    if (brush == m_selHeadBrush)
        return;
    cursorBracketBegin();
    m_selHeadBrush = brush;
    cursorBracketEnd();
}

// The pen is only stored here; the repaint makes the next paint event use it. The hover, selection
// and complete-selection pens and brushes follow this pattern.
void ZoreduvViewImpl::setHoverPen(const QPen& pen)
{
    if (pen == m_hoverPen)
        return;
    m_hoverPen = pen;
    repaint();
}

void ZoreduvViewImpl::setHoverBrush(const QBrush& brush)
{
    if (brush == m_hoverBrush)
        return;
    m_hoverBrush = brush;
    repaint();
}

void ZoreduvViewImpl::setSelectionPen(const QPen& pen)
{
    if (pen == m_selectionPen)
        return;
    m_selectionPen = pen;
    repaint();
}

void ZoreduvViewImpl::setSelectionBrush(const QBrush& brush)
{
    if (brush == m_selectionBrush)
        return;
    m_selectionBrush = brush;
    repaint();
}

void ZoreduvViewImpl::setComplSelPen(const QPen& pen)
{
    if (pen == m_complSelPen)
        return;
    m_complSelPen = pen;
    repaint();
}

void ZoreduvViewImpl::setComplSelBrush(const QBrush& brush)
{
    if (brush == m_complSelBrush)
        return;
    m_complSelBrush = brush;
    repaint();
}

// A repaint alone is not enough for this colour: the keyboard manager is also told to refresh the
// selection items, after the member holds the new value. The voice colour and the adjust pen,
// brush and number colour below work alike.
void ZoreduvViewImpl::setComplSelObjColor(const QColor& color)
{
    if (color == m_complSelObjColor)
        return;
    m_complSelObjColor = color;
    repaint();
    m_pKeyboardManager->refreshSelectionItems();
}

void ZoreduvViewImpl::setComplSelVoiceColor(const QColor& color)
{
    if (color == m_complSelVoiceColor)
        return;
    m_complSelVoiceColor = color;
    repaint();
    m_pKeyboardManager->refreshSelectionItems();
}

void ZoreduvViewImpl::setSelAdjustPen(const QPen& pen)
{
    if (pen == m_selAdjustPen)
        return;
    m_selAdjustPen = pen;
    repaint();
    m_pKeyboardManager->refreshSelectionItems();
}

void ZoreduvViewImpl::setSelAdjustBrush(const QBrush& brush)
{
    if (brush == m_selAdjustBrush)
        return;
    m_selAdjustBrush = brush;
    repaint();
    m_pKeyboardManager->refreshSelectionItems();
}

void ZoreduvViewImpl::setSelAdjustNumberColor(const QColor& color)
{
    if (color == m_selAdjustNumberColor)
        return;
    m_selAdjustNumberColor = color;
    repaint();
    m_pKeyboardManager->refreshSelectionItems();
}

// There is no comparison with the old colour, so each call passes it on to the bars even if it is
// unchanged.
void ZoreduvViewImpl::setMiniScrollColor(const QColor& color)
{
    m_miniScrollColor = color;
    for (MiniScrollBar* bar : m_pMiniScroll)
        bar->setColor(color);
}

void ZoreduvViewImpl::setScrollShadowColor(const QColor& color)
{
    m_scrollShadowColor = color;
    for (ScrollShadow* shadow : m_pScrollShadow)
        shadow->setColor(color);
}

// Index 0 is the horizontal bar and index 1 the vertical one, in the mode array as well as in
// m_pMiniScroll.
void ZoreduvViewImpl::getMiniScroll(int& horizontal, int& vertical) const
{
    horizontal = m_miniScrollMode[0];
    vertical = m_miniScrollMode[1];
}

// Returns early only if both modes are unchanged; a change to one axis sets both bars again.
void ZoreduvViewImpl::setMiniScroll(int horizontal, int vertical)
{
    if (horizontal == m_miniScrollMode[0] && vertical == m_miniScrollMode[1])
        return;
    m_miniScrollMode[0] = horizontal;
    m_miniScrollMode[1] = vertical;
    m_pMiniScroll[0]->setMode(horizontal);
    m_pMiniScroll[1]->setMode(vertical);
}

void ZoreduvViewImpl::enableScrollShadow(bool on)
{
    m_scrollShadow = on;
    for (ScrollShadow* shadow : m_pScrollShadow)
        shadow->setShadowEnabled(on);
}

void ZoreduvViewImpl::setAnimPageSingleNumber(int page, int axis)
{
    m_pPageAnim->setAnimPageSingleNumber(page, axis);
}

// The system stops are rebuilt after the flag is stored, and only if it really changed.
void ZoreduvViewImpl::enableMousePageMultiAnim(bool on)
{
    if (on == m_mousePageMultiAnim)
        return;
    m_mousePageMultiAnim = on;
    m_pPageAnim->rebuildSystemStops();
}

void ZoreduvViewImpl::setKinGestureMouseButton(Qt::MouseButton button)
{
    // Kinetic scrolling is switched off while the old button is still stored and on again with the
    // new one; otherwise the running gesture would stay tied to the old button. The state is
    // copied first because enableKinScroll may change m_kinScroll.
    if (button == m_kinGestureMouseButton)
        return;
    // The scroller's gesture follows the button.
    const bool kinetic = m_kinScroll;
    if (kinetic)
        enableKinScroll(false);
    m_kinGestureMouseButton = button;
    if (kinetic)
        enableKinScroll(true);
    m_pPageAnim->setMouseButton(button);
}

// Stores without comparing and updates the viewport directly, so neither the pixmap cache size nor
// m_repaintCount is touched as it would be by repaint.
void ZoreduvViewImpl::setPageDecorOptions(const ScorePageDecorOptions& options)
{
    m_pageDecorOptions = options;
    m_pView->viewport()->update();
}

// Scroll bars and shadows carry their own opacity and are set one by one; the viewport update
// covers what the view paints itself.
void ZoreduvViewImpl::setViewOpacity(double opacity)
{
    if (opacity == m_viewOpacity)
        return;
    m_viewOpacity = opacity;
    for (MiniScrollBar* bar : m_pMiniScroll)
        bar->setOpacity(opacity);
    for (ScrollShadow* shadow : m_pScrollShadow)
        shadow->setOpacity(opacity);
    m_pView->viewport()->update();
}

// Derives the cursor shape from m_dragScroll, so it puts the right one back after something else
// has changed it.
void ZoreduvViewImpl::resetViewportCursor()
{
    m_pView->viewport()->setCursor(m_dragScroll ? Qt::OpenHandCursor : Qt::ArrowCursor);
}
