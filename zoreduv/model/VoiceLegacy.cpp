// The legacy stream records of a stave and of a voice header, and the voice's
// object list of that stream.
#include "model/Stave.h"
#include "model/VozOvudo.h"

#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "model/NoteObj.h"
#include "model/NoteObjLegacy.h"
#include "model/System.h"
#include "scoredoc/Score.h"

namespace {

// Reads an extension block (count and bytes) and drops it; writes an empty one.
void voiceLegacyExtension(StreamArchive& ar)
{
    quint32 n = 0;
    if (ar.isStoring()) {
        archiveWriteCompactUInt(n, ar);
        return;
    }
    archiveReadCompactUInt(n, ar);
    // A block longer than the data left is damage (flagged by the check).
    if (ar.plausibleCount(n))
        ar.skipRaw(n);
}

} // namespace

void VozOvudo::Serialize(StreamArchive& ar)
{
    const int revision = LegacyNoteRecords::revision();
    quint8 marker = 'C';
    archiveByte(marker, ar);
    quint8 first = quint8(firstLine);
    archiveByte(first, ar);
    quint8 dist = quint8(lineDist);
    archiveByte(dist, ar);
    if (fonts.isEmpty())
        fonts.resize(1);
    fonts[0].Serialize(ar);
    qint8 stem = stemDir;
    archiveByte(stem, ar);
    if (revision >= 2)
        voiceLegacyExtension(ar);
    if (ar.isStoring()) {
        if (revision < 3 && fonts.size() > 1)
            addLostFeature(fonts.size() - 1);
        // The record holds no lyric placement.
        addLostFeature(int(placement != 1) + int(yPlacement != 0) + int(centerY));
        return;
    }
    firstLine = qint8(first);
    lineDist = qint8(dist);
    stemDir = stem;
    placement = 1;
    yPlacement = 0;
    centerY = false;
}

int VozOvudo::ReadLegacyObjects(VozOvudo* voice, StreamArchive& ar, int start)
{
    // A voice holds at most this many objects; later records are read and dropped.
    constexpr int maxObjects = 65535;
    quint32 count = 0;
    archiveReadCompactUInt(count, ar);
    // Every object takes at least its type byte.
    if (!ar.plausibleCount(count))
        return 0;
    int index = start;
    for (quint32 i = 0; i < count && !ar.isDamaged(); ++i) {
        quint8 type = 0xFF;
        archiveReadByte(type, ar);
        // An implicit barline or an unknown type has no record the stream can be followed past.
        NoteObj* obj = type == NoteObj::TypeImplicitBarline ? nullptr : NoteObj::CreateByType(type);
        if (!obj) {
            ar.setDamaged();
            break;
        }
        if (index < maxObjects) {
            voice->InsertElem(obj, index);
            obj->Serialize(ar);
            obj->voice = voice;
            if (NoteObj* linked = obj->LinkedObj())
                linked->voice = voice;
            ++index;
        } else {
            obj->voice = voice;
            obj->Serialize(ar);
            delete obj;
        }
    }
    return int(count);
}

void Stave::Serialize(StreamArchive& ar)
{
    quint8 marker = 'V';
    archiveByte(marker, ar);
    if (ar.isStoring()) {
        // The open-ended bar is a denominator of 0, read back with a numerator of 0.
        quint8 num = defaultTime.IsInfinite() ? 0 : quint8(defaultTime.Numerator() & 0xFF);
        quint8 den = defaultTime.IsInfinite() ? 0 : quint8(defaultTime.Log2Denom() + 1);
        archiveWriteByte(num, ar);
        archiveWriteByte(den, ar);
    } else {
        quint8 num = 0;
        quint8 den = 0;
        archiveReadByte(num, ar);
        archiveReadByte(den, ar);
        defaultTime = den == 0 ? Meter(0, Meter::INFINITE_LOG2) : Meter(num, quint8((den & 0x7F) - 1));
    }
    archiveByte(layoutIndex, ar);
    if (!ar.isStoring()) {
        const Score* score = system ? system->score : nullptr;
        const int n = score ? score->layout.NStaveLayouts() : 0;
        if (n > 0 && layoutIndex >= n)
            layoutIndex = quint8(n - 1);
    }
    archiveCompactInt(extraDistTop, ar);
    archiveCompactInt(extraDistBottom, ar);
    archiveColor(lineColor, ar);
    if (LegacyNoteRecords::revision() >= 2)
        voiceLegacyExtension(ar);
    if (ar.isStoring()) {
        qint32 n = voices.size();
        archiveWriteCompactInt(n, ar);
        for (VozOvudo* v : qAsConst(voices)) {
            v->Serialize(ar);
            // Implicit barlines hang off their objects and are never stored.
            quint32 count = quint32(v->objects.size());
            archiveWriteCompactUInt(count, ar);
            for (NoteObj* o : qAsConst(v->objects)) {
                quint8 type = quint8(o->Type());
                archiveWriteByte(type, ar);
                o->Serialize(ar);
            }
        }
        return;
    }
    quint32 n = 0;
    archiveReadCompactUInt(n, ar);
    qDeleteAll(voices);
    voices.clear();
    // A voice header takes at least five bytes; a larger count is damage. A stave has at
    // least one voice.
    if (n == 0 || !ar.plausibleCount(n, 5)) {
        ar.setDamaged();
        return;
    }
    for (quint32 i = 0; i < n && !ar.isDamaged(); ++i) {
        auto* v = new VozOvudo(this);
        voices.append(v);
        v->Serialize(ar);
        VozOvudo::ReadLegacyObjects(v, ar, 0);
    }
    if (activeVoice >= voices.size())
        activeVoice = qMax(0, voices.size() - 1);
}
