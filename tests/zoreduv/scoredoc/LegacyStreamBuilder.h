#pragma once

// A small builder of legacy score streams, field by field in the stream's own
// forms, for tests that need streams no writer makes: the oldest revisions
// "/r00" and "/r01" and damaged streams. Only the revisions below "-v:a" are
// built: their records carry no extension blocks.

#include <QByteArray>
#include <QtGlobal>

namespace legacystreambuilder {

class Bytes
{
public:
    QByteArray data;

    Bytes& byte(int v)
    {
        data.append(char(quint8(v)));
        return *this;
    }
    Bytes& raw(const QByteArray& bytes)
    {
        data.append(bytes);
        return *this;
    }
    Bytes& word(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            byte(int((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // Unsigned compact integer: one byte below 254, 254 and two bytes, 255 and four bytes.
    Bytes& uc(quint32 v)
    {
        if (v < 254)
            return byte(int(v));
        if (v < 65536)
            return byte(254).byte(int(v & 0xFF)).byte(int(v >> 8));
        return byte(255).word(v);
    }
    // Signed compact integer: one byte for -127..126, 0x80 and two bytes, 0x7F and four bytes.
    Bytes& sc(qint32 v)
    {
        if (v >= -127 && v <= 126)
            return byte(v);
        if (v >= -32768 && v <= 32767)
            return byte(0x80).byte(v & 0xFF).byte((v >> 8) & 0xFF);
        return byte(0x7F).word(quint32(v));
    }
    Bytes& str(const QByteArray& text)
    {
        uc(quint32(text.size()));
        return raw(text);
    }
    // A font record written in full: 12 pt, normal weight, black, the given face.
    Bytes& font(const QByteArray& face = QByteArrayLiteral("Arial"))
    {
        uc(0);
        word(12000).word(0).word(0).word(0).word(400);
        for (int i = 0; i < 8; ++i)
            byte(0);
        byte(0);   // black from the palette
        return str(face);
    }
};

// Pieces of a stream of revision 0 ("/r00") or 1 ("/r01").
class Stream : public Bytes
{
public:
    explicit Stream(int revision) : revision(revision)
    {
        raw("zrd3");
        raw(revision == 0 ? "/r00" : "/r01");
    }

    // Body items 1 to 6.
    Stream& head(const QByteArray& comment = QByteArray())
    {
        str("Autor").str("").str(comment);
        uc(75).uc(16);
        byte(1);   // real size
        return *this;
    }
    // The score layout with count plain five-line stave layouts; in revision 0 with the tempo and
    // beam grouping that every system takes.
    Stream& layout(int count, int tempo = 0, int beamGrouping = 0)
    {
        sc(120).sc(180).sc(4).sc(4);   // small, normal, top, between
        byte(0);                        // name alignment
        byte(revision == 0 ? beamGrouping : 0);
        byte(2);                        // modern breve
        byte(0);                        // no separators
        sc(0);                          // unnamed counter
        font();
        if (revision == 0)
            uc(quint32(tempo));
        uc(quint32(count));
        for (int i = 0; i < count; ++i) {
            byte(0);                 // barline mode
            byte(2);                 // normal staff lines
            byte(0);                 // not small
            sc(4).sc(4).sc(0);       // top, bottom, group
            byte(0).byte(0);         // barline range
            byte(0x58);              // treble clef
            byte(0);                 // no maps
            sc(0).sc(100).sc(0);     // instrument, volume, transpose
            str("").str("").str("").str("").str("");
        }
        uc(0);   // no brackets
        return *this;
    }
    // Items 10 to 22: no gallery, an empty page-objects holder, bar-number settings, margins.
    Stream& pageAndMargins()
    {
        uc(0).uc(0);                            // gallery objects and names
        byte(0).byte(2);                        // holder: no dots, quarter
        byte(0);                                // no chord flags
        uc(1).byte(0).byte(0x10);               // one head
        byte(1).byte(0).byte(0).byte(0);        // bar numbers at systems, frame, x, y
        font();
        uc(1);                                  // first page number
        for (int i = 0; i < 4; ++i)
            uc(2000);
        return *this;
    }
    // A system header; revision 1 carries its own beam grouping and tempo.
    Stream& system(int staves, int beamGrouping = 0, int tempo = 120)
    {
        byte('S').sc(0).byte(0).byte(0);
        if (revision == 0)
            sc(0);
        else
            byte(beamGrouping).uc(quint32(tempo));
        byte(0);   // black brackets
        byte(0);   // no flags
        uc(quint32(staves));
        return *this;
    }
    Stream& stave(int layoutIndex, int voices)
    {
        byte('V').byte(4).byte(3);   // default time 4/4
        byte(layoutIndex).sc(0).sc(0).byte(0);
        uc(quint32(voices));
        return *this;
    }
    Stream& voice(int objects)
    {
        byte('C').byte(0).byte(0);
        font();
        byte(0);
        uc(quint32(objects));
        return *this;
    }
    // Object records: type byte and record.
    Stream& clef(int value = 0x58)
    {
        byte(2).byte(0).byte(value);
        return *this;
    }
    Stream& key(int code)
    {
        byte(3).byte(0).byte(code);
        return *this;
    }
    Stream& meter(int numerator, int log2Denominator)
    {
        byte(4).byte(0).byte(numerator).byte(log2Denominator + 1);
        return *this;
    }
    Stream& barline(int type)
    {
        byte(5).byte(0).byte(type);
        return *this;
    }
    Stream& rest(int step, int dots = 0)
    {
        byte(0).byte(dots).byte(step).byte(0);
        return *this;
    }
    // A chord of one head at a pitch (steps, 0..63 or negative down to -64).
    Stream& chord(int step, int pitch, int flags = 0)
    {
        byte(1).byte(0).byte(step);
        byte(flags);
        uc(1);
        byte(pitch < 0 ? ((pitch & 0x7F) | 0x80) : pitch);
        byte(0x10);   // no alteration
        return *this;
    }
    Stream& end()
    {
        word(0);
        return *this;
    }

    int revision;
};

} // namespace legacystreambuilder
