#pragma once

// Files of the older binary score format built field by field. Nothing in the
// library writes the format, so tests describe a file with the structs below
// (every field at a sensible default) and build its bytes with File::build().
// The hostile cases set the override fields, which write what a damaged file
// would hold in place of the right value.

#include <QByteArray>
#include <QPair>
#include <QVector>

#include <initializer_list>
#include <utility>

namespace olderbinary {

// Clef bytes: form | line << 3 | octave << 6.
constexpr int kTreble = 0 | 3 << 3 | 1 << 6;
constexpr int kBass = 2 | 1 << 3 | 1 << 6;
constexpr int kNoClef = 5;
constexpr int kNoKey = 15;
constexpr int kNoMeter = 255;

// Little-endian values.
struct Bytes
{
    QByteArray data;

    Bytes& u8(int v)
    {
        data.append(char(quint8(v)));
        return *this;
    }
    Bytes& i16(int v)
    {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    Bytes& i32(qint32 v)
    {
        i16(v & 0xFFFF);
        return i16((v >> 16) & 0xFFFF);
    }
    Bytes& raw(const QByteArray& bytes)
    {
        data.append(bytes);
        return *this;
    }
    Bytes& zeros(int n) { return raw(QByteArray(n, '\0')); }
    // The format's text: int16 length, the bytes, a zero byte.
    Bytes& text(const QByteArray& s)
    {
        i16(s.size());
        raw(s);
        return u8(0);
    }
    // A 56-byte font record of a point size.
    Bytes& font(int size, const QByteArray& face = "Arial", int weight = 400, int charSet = 0)
    {
        i16(0);
        i16(-size * 20).i16(0).i16(0).i16(0).i16(weight);   // height (unused by the reader), width, escapement,
                                                            // orientation, weight
        u8(0).u8(0).u8(0).u8(charSet).u8(0).u8(0).u8(0).u8(34);
        QByteArray name = face.left(31);
        name.append(QByteArray(32 - name.size(), '\0'));
        raw(name);
        return i16(size).i16(0);
    }
};

// Graphic records.
inline QByteArray slurRecord(int span, std::initializer_list<int> points)
{
    Bytes b;
    b.u8(0).u8(span);
    for (int v : points)
        b.i16(v);
    return b.data;
}
inline QByteArray wedgeRecord(int span, int x1, int y1, int x2, int y2)
{
    return Bytes().u8(2).u8(span).i16(x1).i16(y1).i16(x2).i16(y2).data;
}
inline QByteArray voltaRecord(int span, int x2, int x1, int y, int flags)
{
    return Bytes().u8(4).u8(span).i16(x2).i16(x1).i16(y).u8(flags).data;
}
inline QByteArray lineRecord(int span, int x1, int y1, int x2, int y2, int width)
{
    return Bytes().u8(7).u8(span).i16(x1).i16(y1).i16(x2).i16(y2).u8(width).u8(0).data;
}
inline QByteArray rectRecord(int span, int x1, int y1, int x2, int y2, int style)
{
    return Bytes().u8(8).u8(span).i16(x1).i16(y1).i16(x2).i16(y2).u8(style).u8(0).data;
}
// A text; fontByte bits 0-2 the font index (2: fontSize gives its own font record), bit 3 centred.
inline QByteArray textRecord(int span, int x, int y, int fontByte, const QByteArray& text, int fontSize = 12)
{
    Bytes b;
    b.u8(6).u8(span).i16(x).i16(y).u8(fontByte);
    if ((fontByte & 7) == 2)
        b.font(fontSize);
    return b.raw(text).u8(0).data;
}
// A record of a type the format does not know: only its type and span byte.
inline QByteArray unknownRecord(int type)
{
    return Bytes().u8(type).u8(0).data;
}

// One object of a voice: signatures, barline, tuplet and graphics when given,
// then a rest (no heads), a chord, or nothing (dots 3).
struct Object
{
    bool signs = false;
    int clef = kNoClef;
    int key = kNoKey;
    int meter = kNoMeter;
    int meterExponent = 2;
    int barline = 0;           // barline type + 1
    int shift = 0;             // -7..7
    int tuplet = -1;           // count; -1 none
    QVector<QByteArray> graphics;
    int step = 2;
    int dots = 0;              // 3: no object
    bool small = false;
    bool noDuration = false;
    int chordFlags = 0;        // bit 3 tie to the next chord
    int articulation = 0;
    QVector<QPair<int, int>> heads;   // pitch, alteration

    QByteArray bytes() const
    {
        Bytes b;
        const int flags = (graphics.isEmpty() ? 0 : 1) | (barline || shift ? 2 : 0) | (signs ? 4 : 0)
                          | (tuplet >= 0 ? 8 : 0) | heads.size() << 4;
        b.u8(flags);
        if (signs)
            b.u8(clef).u8((key & 0xF) | meterExponent << 4).u8(meter);
        if (flags & 2)
            b.u8(barline | (qAbs(shift) & 7) << 4 | (shift < 0 ? 0x80 : 0));
        if (tuplet >= 0)
            b.u8(tuplet);
        if (!graphics.isEmpty()) {
            b.zeros(3).u8(graphics.size());
            for (const QByteArray& g : graphics)
                b.raw(g);
        }
        b.u8(step | dots << 4 | (small ? 0x40 : 0) | (noDuration ? 0x80 : 0));
        b.u8(chordFlags).u8(articulation);
        for (const auto& head : heads)
            b.u8((head.first + 32) | (head.second + 2) << 6);
        return b.data;
    }
};

inline Object chord(int step, std::initializer_list<int> pitches, int chordFlags = 0)
{
    Object o;
    o.step = step;
    o.chordFlags = chordFlags;
    for (int p : pitches)
        o.heads.append({p, 0});
    return o;
}
inline Object tied(Object o)
{
    o.chordFlags |= 8;
    return o;
}
inline Object rest(int step)
{
    Object o;
    o.step = step;
    return o;
}
// Signatures alone: an object without a durational part.
inline Object signs(int clef, int key, int meter, int exponent = 2)
{
    Object o;
    o.signs = true;
    o.clef = clef;
    o.key = key;
    o.meter = meter;
    o.meterExponent = exponent;
    o.dots = 3;
    return o;
}
// The chord that closes every voice of the format.
inline Object terminator()
{
    return chord(2, {0});
}

// One stave entry: a new stave (kind 0 or 1) or a second voice (kind 2).
struct Entry
{
    int kind = 0;
    int layout = 0;
    int extraTop = 0;
    int extraBottom = 0;
    QByteArray lyrics;           // lines separated by CR LF
    int lyricsSize = 10;
    QVector<Object> objects;
    // Damage: the object count written and offsets in place of the real ones.
    int countOverride = -1;
    QVector<int> offsetsOverride;
    int byteCountOverride = -1;

    void write(Bytes& b) const
    {
        b.i16(lyrics.size());
        if (!lyrics.isEmpty()) {
            b.raw(lyrics).u8(0);
            b.font(lyricsSize, "Times New Roman");
            b.i16(12).i16(4);
        }
        b.i16(0).i16(kind).i16(extraTop).i16(extraBottom).u8(layout);
        QByteArray body;
        QVector<int> offsets;
        for (const Object& o : objects) {
            offsets.append(body.size());
            body.append(o.bytes());
        }
        offsets.append(body.size());
        if (!offsetsOverride.isEmpty())
            offsets = offsetsOverride;
        b.i16(byteCountOverride >= 0 ? byteCountOverride : body.size()).raw(body);
        b.i16(countOverride >= 0 ? countOverride : offsets.size() - 1);
        for (int offset : offsets)
            b.i16(offset);
    }
};

struct SystemRecord
{
    int flags1 = 127 << 8;       // no left indent
    int flags2 = 0;              // the entry count is added
    QVector<Entry> entries;
    int entryCountOverride = -1;

    void write(Bytes& b) const
    {
        b.i16(flags1);
        b.i16(flags2 | (entryCountOverride >= 0 ? entryCountOverride : entries.size()));
        for (const Entry& e : entries)
            e.write(b);
    }
};

struct StaveLayout
{
    int top = 4;
    int bottom = 4;
    int clef = kTreble;
    int singleLine = 0;
    int sound = 0;
    int transpose = 0;
    QByteArray marks = "   ";    // brace, bracket, barline group
    QByteArray description;
    QByteArray name;
    QByteArray abbrev;
    int descriptionLengthOverride = -10000;
};

struct PageText
{
    QByteArray text;             // empty: the block is its length alone
    int y = 10;                  // millimetres
    int align = 0;
    bool notOnFirstPage = false;
};

struct File
{
    int version = 2;
    int orientation = 1;
    int marginTop = 15;
    int marginBottom = 15;
    int marginLeft = 20;
    int marginRight = 20;
    int staffSize = 510;         // 1/7200 inch: a line distance of 1.80 mm
    int firstPageNumber = 1;
    int barNumberFrame = 1;
    int barNumberX = 3;
    int barNumberY = -4;
    PageText header;
    PageText footer;
    int systemsTop = 6;
    int systemsBetween = 2;
    int spaceSubstitute = 0;
    int hyphenSubstitute = 0;
    int beamGrouping = 3;
    int nameAlign = 1;
    int scoreFlags = 0;          // bit 0 meters as symbols, bit 1 modern key change
    int tempo = 96;
    QVector<StaveLayout> layouts{StaveLayout()};
    int staveCountOverride = -10000;
    QVector<SystemRecord> systems;
    int systemCountOverride = -10000;
    QVector<QByteArray> pictures;   // metafile bytes; an empty entry is a record with present flag 0
    int pictureLengthOverride = -10000;

    int tableSize() const { return version == 0 ? 9 : 16; }

    QByteArray build() const
    {
        Bytes b;
        b.i32(qint32(0x74B3E289u + quint32(version)));
        Bytes page;
        page.zeros(4).i16(orientation).zeros(22).i16(marginTop).i16(marginBottom).i16(marginLeft).i16(marginRight);
        b.raw(page.data);
        b.i16(staffSize).u8(0).u8(0);
        b.font(11, "Arial");
        if (version >= 1)
            b.i16(firstPageNumber);
        if (version >= 2)
            b.u8(barNumberFrame).u8(barNumberX).u8(barNumberY).font(9, "Arial");
        for (const PageText* t : {&header, &footer}) {
            if (t->text.isEmpty()) {
                b.i16(0);
                continue;
            }
            b.i16(t->text.size()).raw(t->text).u8(0).i16(t->y).font(14, "Arial").u8(t->align).u8(t->notOnFirstPage);
        }
        if (version == 0)
            b.i16(systemsTop).i16(systemsBetween);
        else
            b.u8(systemsTop).u8(spaceSubstitute).u8(systemsBetween).u8(hyphenSubstitute);
        b.u8(beamGrouping);
        b.font(12, "Arial", 700);
        b.u8(nameAlign).i16(scoreFlags).i16(tempo);
        b.i16(staveCountOverride != -10000 ? staveCountOverride : layouts.size());
        for (int i = 0; i < tableSize(); ++i)   // instruments: 0x80 + 0 on the first (its top bit is ignored)
            b.u8(i == 0 ? 0x80 : 40 + i);
        for (int i = 0; i < tableSize(); ++i)
            b.u8(100 - i);
        for (const StaveLayout& l : layouts) {
            b.i16(l.top).i16(l.bottom).u8(l.clef).i16(l.singleLine).i16(0);
            b.i16(version == 0 ? l.sound : 0).i16(version == 0 ? 0 : l.sound).i16(l.transpose);
            b.raw(l.marks.left(3));
            if (l.descriptionLengthOverride != -10000)
                b.i16(l.descriptionLengthOverride).raw(l.description).u8(0);
            else
                b.text(l.description);
            b.text(l.name).text(l.abbrev);
        }
        b.i16(systemCountOverride != -10000 ? systemCountOverride : systems.size());
        for (const SystemRecord& s : systems)
            s.write(b);
        b.i16(pictures.size());
        for (const QByteArray& picture : pictures) {
            b.i16(0).zeros(16).i32(0).i32(0).i16(0).i16(0).i16(0).i16(0);
            b.i16(picture.isEmpty() ? 0 : 1);
            if (picture.isEmpty())
                continue;
            b.i16(8).i16(1000).i16(1000).i16(0);
            b.i32(pictureLengthOverride != -10000 ? pictureLengthOverride : picture.size()).raw(picture);
        }
        return b.data;
    }
};

} // namespace olderbinary
