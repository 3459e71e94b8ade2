/*
 * Holds a note's drawing objects and carries them to and from two stored forms, XML elements and
 * the legacy binary stream. Reading makes each object through the factories, gives it its owner
 * and lets it read its own content; writing asks each object whether it can be stored in that form
 * and leaves out those that cannot. The list keeps plain pointers, so copies share objects, and
 * whoever ends their life must ask for deletion exactly once.
 */
#include "drawobj/DrawObjList.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjFactory.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QtGlobal>

#include <climits>
#include <cstring>

namespace {

// Legacy type codes run from 0 to 18; Serialize refuses a greater one before it asks the factory.
const int kLegacyTypeCount = 19;
// The least legacy record: type byte, anchor mode (4 bytes), variant index (1), flags word (2).
const int kLeastLegacyRecord = 8;

// The "basic" child holds what all kinds share, so ReadZRDX must not try to make an object of it.
bool isBasic(const XmlNode& node)
{
    return std::strcmp(node.name(), "basic") == 0;
}

} // namespace

DrawObjList DrawObjList::Clone() const
{
    DrawObjList copy;
    copy.reserve(size());
    for (const DrawObj* obj : *this)
        copy.append(obj->Clone());
    return copy;
}

void DrawObjList::Clear(bool deleteObjects)
{
    // The objects go first, while the list still holds their pointers; any list sharing them is
    // then left with dangling ones.
    if (deleteObjects)
        qDeleteAll(*this);
    clear();
}

void DrawObjList::RemoveAt(int i, bool deleteObject)
{
    // An index outside the list is ignored and deletes nothing.
    if (i < 0 || i >= size())
        return;
    if (deleteObject)
        delete at(i);
    remove(i);
}

int DrawObjList::CountMatching(bool xml, int writeMode) const
{
    int n = 0;
    for (const DrawObj* obj : *this)
        if (obj->IsStorable(xml, writeMode))
            ++n;
    return n;
}

QVector<ZoreduvDrawObj*> DrawObjList::Wrappers() const
{
    QVector<ZoreduvDrawObj*> result;
    result.reserve(size());
    for (const DrawObj* obj : *this)
        result.append(obj->Wrapper());
    return result;
}

bool DrawObjList::ReadZRDX(XmlNode list, ZipIndex* source, NoteObj* owner, QStringList* names)
{
    // Set only when a made object fails to read its element; an element name that makes no object
    // is logged but does not count as a failure.
    bool failed = false;
    // What makes no object leaves the tree afterwards, so that the tree a
    // score keeps says what its objects say: a kind element that could not be
    // read, and a frame that made nothing.
    QVector<XmlNode> dropped;
    // d and f count frames and their children from 1, for the log entries alone.
    int d = 0;
    for (XmlNode drawObj = list.firstChild("drawObj"); !drawObj.isEmpty(); drawObj = drawObj.nextSibling("drawObj")) {
        ++d;
        const char* name = names ? drawObj.getAttribute("name") : nullptr;
        const XmlNode basic = drawObj.child("basic");
        // Remembers where this frame's entries in dropped begin. If a frame's two kinds both fail,
        // those two entries are cut off again and the frame itself takes their place.
        const int droppedBefore = dropped.size();
        bool made = false;
        int f = 0;
        for (XmlNode kind = drawObj.firstChild(); !kind.isEmpty(); kind = kind.nextSibling()) {
            ++f;
            if (isBasic(kind))
                continue;
            DrawObj* obj = CreateDrawObj(QString::fromUtf8(kind.name()));
            if (!obj) {
                logElementReadError(f, kind);
                logElementReadError(d, list);
                dropped.append(kind);
                continue;
            }
            obj->SetOwner(owner);
            // The shared part is read before the kind's own, wherever "basic" stands in the frame.
            if (!basic.isEmpty())
                obj->ReadBasic(basic);
            if (obj->ReadZRDX(kind, source) != 0) {
                logElementReadError(f, kind);
                delete obj;
                failed = true;
                dropped.append(kind);
                continue;
            }
            obj->SetOwner(owner);
            append(obj);
            made = true;
            if (names)
                names->append(name ? QString::fromUtf8(name) : QString());
        }
        if (!made) {
            dropped.resize(droppedBefore);
            dropped.append(drawObj);
        }
    }
    // Nodes are deleted only after both loops, because nextSibling still needs the current node
    // during the walk.
    for (XmlNode& node : dropped)
        node.deleteNode();
    return failed;
}

bool DrawObjList::WriteZRDX(XmlNode parent, ZipIndex* archive, const char* elementName, int position) const
{
    const int mode = xmlWriteMode();
    const bool singlePart = xmlSinglePartWriting();
    QVector<DrawObj*> written;
    for (DrawObj* obj : *this) {
        // Objects passed over here are not counted as lost features, unlike those that cannot be
        // stored.
        if (singlePart) {
            if (!(obj->anchorMode.visibility & 0x80))
                continue;
        }
        if (!obj->IsStorable(true, mode)) {
            addLostFeature();
            continue;
        }
        written.append(obj);
    }
    // The objects are gathered first so that no empty list element is written when none qualifies.
    if (written.isEmpty())
        return true;
    const int at = (position >= 0 && position < parent.childCount()) ? position : -1;
    XmlNode listNode = parent.addChild(elementName, at);
    for (DrawObj* obj : qAsConst(written)) {
        XmlNode drawObj = listNode.addChild("drawObj");
        obj->WriteZRDX(drawObj, archive);
        obj->WriteBasic(drawObj);
    }
    return true;
}

void DrawObjList::Serialize(StreamArchive& ar, NoteObj* owner)
{
    if (ar.isStoring()) {
        // The count must use the same IsStorable test as the loop below, or a reader would run
        // past the last record or stop short of it.
        quint32 count = quint32(CountMatching(false, -1));
        archiveWriteCompactUInt(count, ar);
        for (DrawObj* obj : qAsConst(*this)) {
            if (!obj->IsStorable(false, -1))
                continue;
            int type = obj->objType();
            // Both kinds share the volta code in this form, and reading maps the octave clef code
            // the same way.
            if (type == DrawObj::TypeOctaveClef)
                type = DrawObj::TypeVolta;
            quint8 code = quint8(type);
            archiveWriteByte(code, ar);
            obj->Serialize(ar);
        }
        return;
    }
    quint32 count = 0;
    archiveReadCompactUInt(count, ar);
    if (!ar.plausibleCount(count, kLeastLegacyRecord))
        return;
    for (quint32 i = 0; i < count; ++i) {
        // Checked again for each record, since earlier ones may have used more than the least 8
        // bytes that the count was tested with.
        if (ar.bytesLeft() < kLeastLegacyRecord) {
            ar.setDamaged();
            return;
        }
        quint8 code = 0;
        archiveReadByte(code, ar);
        int type = code == DrawObj::TypeOctaveClef ? int(DrawObj::TypeVolta) : int(code);
        DrawObj* obj = type < kLegacyTypeCount ? CreateDrawObjOfType(type, nullptr) : nullptr;
        if (!obj) {
            // Without its kind nothing tells where the record ends: the rest of the list is lost.
            ar.setDamaged();
            return;
        }
        obj->SetOwner(owner);
        obj->Serialize(ar);
        obj->SetOwner(owner);
        append(obj);
    }
}
