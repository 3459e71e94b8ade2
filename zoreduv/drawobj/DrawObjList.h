#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

#include <QStringList>
#include <QVector>

class DrawObj;
class ItemBuildContext;
class NoteObj;
class StreamArchive;
class ZipIndex;
class ZoreduvDrawObj;

// Ordered list of drawing objects, in drawing order. Copying a list shares
// its objects; the objects are deleted only by Clear and RemoveAt when asked.
class ZOREDUV_EXPORT DrawObjList : public QVector<DrawObj*>
{
public:
    // A new list holding a copy of every object.
    DrawObjList Clone() const;
    void Clear(bool deleteObjects);
    void RemoveAt(int i, bool deleteObject);
    int CountMatching(bool xml, int writeMode) const;
    // Builds the scene items of the visible objects in front of or behind the notes (page INT_MIN
    // takes every page) and registers them with the context's page item; a context that only
    // collects gets the objects appended to its list instead, and no item is made.
    void CreateItems(ItemBuildContext& context, bool behindNotes, int page);
    // True when an object could not be read (the others are read all the same). A kind element
    // that makes no object (logged) and a frame that makes none are removed from the list
    // element, so that a kept tree says what the objects say. With names, every object read
    // appends the "name" of its "drawObj" element (empty when it has none), so that the names
    // stay parallel to the objects even where an element makes two.
    bool ReadZRDX(XmlNode list, ZipIndex* source, NoteObj* owner, QStringList* names);
    bool WriteZRDX(XmlNode parent, ZipIndex* archive, const char* elementName, int position) const;
    // The legacy form; a kind code the stream cannot hold, or counts beyond the data, end the
    // read and mark the archive damaged.
    void Serialize(StreamArchive& ar, NoteObj* owner);
    QVector<ZoreduvDrawObj*> Wrappers() const;
};
