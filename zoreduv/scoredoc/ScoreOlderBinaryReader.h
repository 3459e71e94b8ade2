#pragma once

// The parts of the older binary format reader: a bounded byte source and the
// reader's state across the file's blocks. Only the reader's own files include
// this header.

#include "base/Clef.h"
#include "layout/TLogFont.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class DrawObj;
class DurationalObj;
class NChord;
class Score;
class Stave;
class System;
class VozOvudo;

// Little-endian values from a window of a byte array. A read that does not fit
// in the window fails: it yields 0 (or nothing), and every later read fails too,
// so a reader checks failed() after a block instead of after every value.
class OlderBinaryBytes
{
public:
    OlderBinaryBytes(const QByteArray& data, int begin, int end);

    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }
    int left() const { return m_failed ? 0 : m_end - m_pos; }
    int pos() const { return m_pos - m_begin; }
    // True when n more bytes are there; otherwise the source fails.
    bool need(qint64 n);

    quint8 u8();
    qint8 i8() { return qint8(u8()); }
    quint16 u16();
    qint16 i16() { return qint16(u16()); }
    qint32 i32();
    QByteArray take(int n);
    void skip(int n);
    // Bytes up to and including the next zero byte (the zero not returned).
    QByteArray takeZeroTerminated();
    // The file's text form: an int16 length n, then n bytes and a zero byte. A
    // negative length fails.
    QByteArray text();
    // A window of n bytes from here, which this source skips.
    OlderBinaryBytes window(int n);

private:
    const QByteArray& m_data;
    int m_begin;
    int m_pos;
    int m_end;
    bool m_failed = false;
};

class OlderBinaryReader
{
public:
    OlderBinaryReader(Score& score, const QByteArray& data, int version);
    ~OlderBinaryReader();

    // Reads the whole file into the score; false on a damaged file, with why set.
    bool read();
    QString why;

private:
    struct Entry;
    using Pending = std::vector<std::unique_ptr<DrawObj>>;

    // Header blocks (ScoreOlderBinary.cpp).
    bool readHeader();
    void readPage();
    void readStaffSize();
    TLogFont readFont(OlderBinaryBytes& in, int heightStep);
    void readPageText(bool footer);
    bool readStaveLayouts();
    bool readStaveLayout(int index, QByteArray& marks);
    void formGroups(const QVector<QByteArray>& marks);
    void finish();
    bool failWith(const char* reason);

    // Systems, stave entries and objects (ScoreOlderBinarySystems.cpp).
    bool readSystems();
    bool readSystem(int index, int& nextAdd);
    bool readStaveEntry(System* system, int systemIndex, Stave*& previous);
    bool readObjects(Entry& entry, const QByteArray& objectBytes, const QVector<int>& offsets);
    bool readObject(Entry& entry, OlderBinaryBytes in, bool last);
    void readSignatures(Entry& entry, OlderBinaryBytes& in, bool first);
    std::unique_ptr<NChord> makeChord(Entry& entry, OlderBinaryBytes& in, int heads, quint8 duration);
    bool tiedFromPreviousSystem(const Entry& entry) const;

    // Graphic records and pictures (ScoreOlderBinaryGraphics.cpp).
    bool readGraphics(OlderBinaryBytes& in, Pending& pending);
    DrawObj* readGraphic(OlderBinaryBytes& in, int type);
    DrawObj* readGraphicText(OlderBinaryBytes& in);
    bool readPictures();

    // Lyrics (ScoreOlderBinaryLyrics.cpp).
    void assignLyrics(VozOvudo* voice, const QByteArray& bytes);
    QString substituted(const QString& syllable) const;

    Score& score;
    OlderBinaryBytes in;
    const int version;

    TLogFont textFont;            // the header's default text font: graphic texts with font index 1
    quint8 beamGrouping = 3;
    quint16 tempo = 120;
    bool meterSymbols = false;
    QChar spaceSubstitute = QLatin1Char('$');
    QChar hyphenSubstitute = QLatin1Char('#');
    int soundTableSize = 0;
    QByteArray instruments;
    QByteArray volumes;
    quint16 systemFlags1 = 0;     // of the system being read
    NChord* anchor = nullptr;     // the first chord of the score: where the pictures go
};

// The text decoding of the format: the system locale's multibyte text.
QString olderBinaryText(const QByteArray& bytes);
