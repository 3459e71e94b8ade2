#pragma once

#include <QStringList>
#include <QVector>

class DrawObj;
class ItemBuildContext;
class NoteObj;
class StreamArchive;
class XmlNode;
class ZipIndex;

// Ordered list of drawing objects; the objects belong to the list's owner.
class DrawObjList : public QVector<DrawObj*>
{
public:
    DrawObjList Clone() const;
    void Clear(bool deleteObjects);
    void RemoveAt(int i, bool deleteObject);
    int CountMatching(bool xml, int writeMode) const;
    void CreateItems(ItemBuildContext& context, bool behindNotes, int page);
    bool ReadZRDX(XmlNode list, ZipIndex* source, NoteObj* owner, QStringList* names);
    bool WriteZRDX(XmlNode parent, ZipIndex* archive, const char* elementName, int position) const;
    void Serialize(StreamArchive& ar, NoteObj* owner);
};
