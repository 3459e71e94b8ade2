/*
 * Places a harmony symbol at its object's x and draws it in a colour chosen elsewhere in the item.
 * objColors proposes the foreground and background colours, setChildColor stores the one to use,
 * and paint hands it to the symbol. Nothing of the symbol appears until setChildColor has been
 * called with visible set.
 */
#include "items/HarmonyItem.h"

#include "items/MusicGlyphs.h"
#include "model/HarmonyObj.h"
#include "musictext/MusicMultiString.h"
#include "view/ItemBuildContext.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>

namespace {

// The margin around the symbol that hover and selection frames take in.
const double kSymbolMargin = 20.0;

} // namespace

HarmonyItem::HarmonyItem(HarmonyObj* harmony, const ItemBuildContext& context)
    : NoteObjItem(harmony, qobject_cast<ZoreduvViewImpl*>(context.host))
    , m_harmony(harmony)
{
    setPos(harmony->x, 0);
    const VezEdaviv::MusicMultiString* symbol = harmony->Symbol();
    // Without a symbol the bounds are null, and the margin still leaves a 40 by 40 rectangle
    // around the origin.
    const QRectF bounds = symbol ? symbol->bounds() : QRectF();
    m_rect = bounds.adjusted(-kSymbolMargin, -kSymbolMargin, kSymbolMargin, kSymbolMargin);
    initColors(context);
    applyColors();
    setStatusInfo(QCoreApplication::translate("HarmonyItem", "Harmonie"), false);
}

HarmonyItem::~HarmonyItem() = default;

void HarmonyItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    NoteObjItem::paint(painter, option, widget);
    if (!m_symbolVisible || !m_harmony)
        return;
    if (const VezEdaviv::MusicMultiString* symbol = m_harmony->Symbol())
        symbol->draw(painter, QPointF(0, 0), m_symbolColor);
}

void HarmonyItem::objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible)
{
    const QColor own = objectColor(m_harmony ? m_harmony->color : 0);
    const bool invisible = m_harmony && m_harmony->IsInvisible();
    if (colorMode) {
        fg = own;
        // Invisibility is tested before irregularity and wins when both hold. In colour mode an
        // invisible harmony keeps its foreground and loses just the background; otherwise both are
        // hidden.
        if (invisible)
            fg = libraryColor(7);
        else if (m_harmony && m_harmony->IsIrregular())
            fg = libraryColor(6);
        bg = libraryColor(3);
        fgVisible = true;
        bgVisible = !invisible;
    } else {
        fg = bg = own;
        fgVisible = bgVisible = !invisible;
    }
}

void HarmonyItem::setChildColor(const QColor& color, bool visible)
{
    m_symbolColor = color;
    m_symbolVisible = visible;
    update();
}
