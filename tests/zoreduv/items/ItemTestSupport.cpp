/*
 * Puts a score into a view and builds items for its first system by calling the note objects'
 * factories directly, so that tests can inspect single items. The constructor settles the style
 * and page mode before the document reaches the view. build() then drops the earlier rows and
 * works downwards from stave row to voice row to object items, because each level hangs under the
 * one above. Lookups go from stave and voice to an object and read its item under the view's impl;
 * the free functions read back what an item drew.
 */
#include "ItemTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "base/MusicFontRegistry.h"
#include "base/ZoreduvStyleRegistry.h"
#include "items/ItemBuildFlags.h"
#include "items/NoteObjItem.h"
#include "layout/CScoreLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

ItemFixture::ItemFixture(const QStringList& systems) : score(viewTestScore(systems))
{
    // The score takes the library's current music font, as a new document does.
    if (score->layout.style.FontName.isEmpty()) {
        if (ZoreduvImpl* lib = ZoreduvImpl::instance())
            score->layout.style = lib->styles().currentStyle();
        score->layout.UpdateGlyphBoxes();
    }
    view.view->setPageMode(1);
    view.view->resize(800, 600);
    view.view->setDoc(score->zoreduvDoc);
}

ItemFixture::~ItemFixture()
{
    // Runs while the score and the view still exist, since members are destroyed after this body;
    // the rows refer to staves of the one and lie in the scene of the other.
    clear();
}

void ItemFixture::clear()
{
    // Deleting a row also deletes its child items, so voice rows and object items go with it. The
    // list must be emptied afterwards, or the next clear() would delete the same rows twice.
    qDeleteAll(staveRows);
    staveRows.clear();
}

void ItemFixture::build(bool colorMode, int currentVoice)
{
    clear();
    ZoreduvViewImpl* host = impl();
    view.view->setColorMode(colorMode);
    System* system = score->System(0);
    ItemBuildContext context = host->buildContext(0);
    context.colorMode = colorMode;
    for (int s = 0; s < system->NStaves(); ++s) {
        Stave* stave = system->GetStave(s);
        auto* row = new StaveItem(stave, host, QPoint(system->x, system->y + stave->y), 0, system->finalWidth);
        if (PageItem* page = host->pageItem(0))
            row->setParentItem(page);
        else
            host->scene()->addItem(row);
        staveRows.append(row);
        stave->PrepareMusicFonts();
        for (int v = 0; v < stave->NVoices(); ++v) {
            VozOvudo* voice = stave->GetVoice(v);
            auto* voiceRow = new VozOvudoItem(voice, host);
            voiceRow->setParentItem(row);
            voice->voiceItems.insert(host, voiceRow);
            // Outside colour mode every voice counts as current. With build(true, 1) the flag is
            // set just for voice 1 of each stave.
            ItemBuildFlags::setCurrentVoice(context, !colorMode || v == currentVoice);
            for (int i = 0; i < voice->NNoteObjs(); ++i) {
                for (NoteObj* obj = voice->GetNoteObj(i); obj; obj = obj->LinkedObj())
                    obj->DoCreateItem(context);
            }
        }
    }
}

VozOvudo* ItemFixture::voice(int stave, int voice) const
{
    return score->System(0)->GetStave(stave)->GetVoice(voice);
}

NoteObj* ItemFixture::object(int index, int stave, int v) const
{
    return voice(stave, v)->GetNoteObj(index);
}

void* ItemFixture::rawItem(int index, int stave, int v) const
{
    NoteObj* obj = object(index, stave, v);
    // itemAs() casts the void pointer back to QGraphicsItem*, so it must be made from exactly that
    // type; a pointer to another base could hold a different address.
    return obj ? static_cast<QGraphicsItem*>(obj->items.value(impl(), nullptr)) : nullptr;
}

NoteObjItem* ItemFixture::item(int index, int stave, int v) const
{
    return itemAs<NoteObjItem>(index, stave, v);
}

int ItemFixture::lineDist() const
{
    return score->System(0)->GetStave(0)->LineDist();
}

QString mappedGlyph(int code, bool small)
{
    const QFont font = Stave::MusicFont(small);
    return QString(MusicFontRegistry::symbolGlyph(font.family(), false, code).character);
}

QList<GraphicsCharsItem*> glyphChildren(const QGraphicsItem* item)
{
    QList<GraphicsCharsItem*> result;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child))
            result.append(chars);
    }
    return result;
}

QString glyphTexts(const QGraphicsItem* item)
{
    QString text;
    for (GraphicsCharsItem* chars : glyphChildren(item))
        text += chars->text();
    return text;
}

int paintedPixels(QGraphicsItem* item, int side)
{
    const QRectF bounds = item->boundingRect();
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Points pass through the translation first and the scaling second. With side 50 and bounds of
    // 200 x 100 at (-10, -20), the corner (190, 80) becomes (200, 100) and then (50, 50). Bounds
    // of zero width or height would divide by zero.
    painter.scale(side / bounds.width(), side / bounds.height());
    painter.translate(-bounds.topLeft());
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    painter.end();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return n;
}
