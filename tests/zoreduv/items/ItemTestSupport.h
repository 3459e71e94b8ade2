#pragma once

#include "../view/ViewTestSupport.h"

#include <QGraphicsItem>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class GraphicsCharsItem;
class NoteObj;
class NoteObjItem;
class QGraphicsItem;
class Score;
class Stave;
class VozOvudo;
class VozOvudoItem;

// A score shown in an offscreen view whose first system's items are built
// through the note objects' factories: one stave row per stave, one voice row
// per voice, and the objects' items under their voice rows.
struct ItemFixture
{
    explicit ItemFixture(const QStringList& systems);
    ~ItemFixture();

    // Builds (or builds again) the items of system 0 in the view; colorMode is the
    // view's colour mode and currentVoice the current voice of every stave.
    void build(bool colorMode = false, int currentVoice = 0);
    // Deletes the items built so far.
    void clear();

    VozOvudo* voice(int stave = 0, int voice = 0) const;
    NoteObj* object(int index, int stave = 0, int voice = 0) const;
    // The item of an object in the view; null without one.
    NoteObjItem* item(int index, int stave = 0, int voice = 0) const;
    template <class T>
    T* itemAs(int index, int stave = 0, int voice = 0) const
    {
        return dynamic_cast<T*>(static_cast<QGraphicsItem*>(rawItem(index, stave, voice)));
    }
    void* rawItem(int index, int stave, int voice) const;
    ZoreduvViewImpl* impl() const { return view.impl(); }
    int lineDist() const;

    ViewTestFixture view;
    std::unique_ptr<Score> score;
    QList<QGraphicsItem*> staveRows;
};

// The text a legacy music-font code is drawn with in the stave's music font.
QString mappedGlyph(int code, bool small = false);
// The glyph-run children of an item, in child order.
QList<GraphicsCharsItem*> glyphChildren(const QGraphicsItem* item);
// The texts of the glyph-run children, concatenated in child order.
QString glyphTexts(const QGraphicsItem* item);
// How many pixels of a side x side image are not transparent after the item
// painted its bounding rectangle, stretched to fill the image, into it.
int paintedPixels(QGraphicsItem* item, int side);
// How many direct children of an item have type T.
template <class T>
int childCount(const QGraphicsItem* item)
{
    int n = 0;
    for (QGraphicsItem* child : item->childItems())
        n += dynamic_cast<T*>(child) ? 1 : 0;
    return n;
}
