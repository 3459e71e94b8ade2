/*
 * Turns the bytes of a MIDI file into event lists per track and one merged order. parse clears
 * earlier results, loads the file and hands it to parseBytes, which checks the header and calls
 * parseTrack for the announced tracks in turn, with one position moving forward through the bytes.
 * A failed check sets the error text through failHeader or failTrack and returns false up the
 * chain, so the first problem ends the parse. buildTotalOrder runs only after all tracks are read,
 * and only then is m_parsed set, which the queries test first.
 */
#include "midi/CMidiParser.h"

#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "tools/Err.h"
#include "tools/Tools.h"

namespace {

// Ticks and payload lengths are passed on as int, so no larger value may get through.
constexpr qint64 kCMidiParserMaxValue = std::numeric_limits<qint32>::max();

// Two kinds of failure, because a payload length has a message for each; a bad delta time gives
// one message for both.
enum class CMidiParserVarLength { Ok, OutOfBytes, TooLarge };

int cmidiparserByte(const std::vector<char>& bytes, qint64 pos)
{
    // char may be signed; without the cast a byte 0xff would come out as -1 instead of 255.
    return static_cast<unsigned char>(bytes[size_t(pos)]);
}

// The caller must have checked that count bytes exist from pos. Four bytes give at most
// 4294967295, which stays positive in 64 bits; the bytes 01 e0 give 1 * 256 + 224 = 480.
qint64 cmidiparserBigEndian(const std::vector<char>& bytes, qint64 pos, int count)
{
    qint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | cmidiparserByte(bytes, pos + i);
    return value;
}

// A variable-length quantity: 7 bits per byte, most significant first, bit 7
// set on every byte but the last; limited by the end of the bytes. Values
// above 2147483647 are refused.
CMidiParserVarLength cmidiparserReadVarLength(const std::vector<char>& bytes, qint64& pos, qint64& value)
{
    const qint64 size = qint64(bytes.size());
    value = 0;
    for (;;) {
        if (pos >= size)
            return CMidiParserVarLength::OutOfBytes;
        const int b = cmidiparserByte(bytes, pos++);
        // The bytes 81 48 give 1, then 1 * 128 + 72 = 200. The limit is tested after each byte, so
        // the shift cannot overflow however many bytes have bit 7 set.
        value = (value << 7) | (b & 0x7f);
        if (value > kCMidiParserMaxValue)
            return CMidiParserVarLength::TooLarge;
        if (!(b & 0x80))
            return CMidiParserVarLength::Ok;
    }
}

} // namespace

bool CMidiParser::parse(const QString& path)
{
    // Cleared first, so that a failed second parse also closes the queries that an earlier success
    // had opened.
    m_parsed = false;
    m_errorText.clear();
    m_format = 0;
    m_numTracks = 0;
    m_ticksPerQuarter = 0;
    m_trackEvents.clear();
    m_orderTrack.clear();
    m_orderIndex.clear();

    std::vector<char> bytes;
    if (!readFile(path, bytes)) {
        m_errorText = tr("Fehler beim Laden der Datei '%1'.").arg(path);
        return false;
    }
    if (!parseBytes(bytes))
        return false;
    buildTotalOrder();
    m_parsed = true;
    return true;
}

// Returns false so that a check can report and leave in one statement. The callers only mark the
// message with QT_TR_NOOP; it is translated here.
bool CMidiParser::failHeader(const char* message)
{
    m_errorText = tr("Fehler beim Analysieren der Midi-Datei: ") + tr(message);
    return false;
}

bool CMidiParser::failTrack(int track, const char* message)
{
    m_errorText = tr("Fehler beim Analysieren von Midi-Track %1: ").arg(track) + tr(message);
    return false;
}

bool CMidiParser::parseBytes(const std::vector<char>& bytes)
{
    const qint64 size = qint64(bytes.size());
    if (size <= 3 || std::memcmp(bytes.data(), "MThd", 4) != 0)
        return failHeader(QT_TR_NOOP("Datei ist keine Midi-Datei (ungültige Header-ID)."));
    if (size < 8 || cmidiparserBigEndian(bytes, 4, 4) != 6)
        return failHeader(QT_TR_NOOP("Ungültige Header-Größe."));
    if (size < 10 || cmidiparserBigEndian(bytes, 8, 2) > 1)
        return failHeader(QT_TR_NOOP("Ungültiges Format. Unterstützt wird nur SMF-0 und SMF-1."));
    m_format = int(cmidiparserBigEndian(bytes, 8, 2));
    if (size <= 11)
        return failHeader(QT_TR_NOOP("Kann Track-Anzahl nicht lesen."));
    m_numTracks = int(cmidiparserBigEndian(bytes, 10, 2));
    if (m_numTracks == 0)
        return failHeader(QT_TR_NOOP("Kein Track vorhanden."));
    if (size <= 13)
        return failHeader(QT_TR_NOOP("Kann zeitliche Auflösung nicht lesen."));
    m_ticksPerQuarter = int(cmidiparserBigEndian(bytes, 12, 2));
    // Bit 15 marks SMPTE time. With that and 0 refused, the division is 1..32767.
    if ((m_ticksPerQuarter & 0x8000) || m_ticksPerQuarter == 0)
        return failHeader(QT_TR_NOOP("Ungültiges Zeitformat. Unterstützt werden nur positive Werte für "
                                     "Ticks-per-Quarter-Note (kein SMPTE)."));

    m_trackEvents.resize(m_numTracks);
    // The first track chunk follows 4 bytes of ID, 4 of size and the 6 header bytes required
    // above.
    qint64 pos = 14;
    for (int track = 0; track < m_numTracks; ++track)
        if (!parseTrack(bytes, track, pos))
            return false;
    // Bytes after the last announced track are ignored.
    return true;
}

bool CMidiParser::parseTrack(const std::vector<char>& bytes, int track, qint64& pos)
{
    const qint64 size = qint64(bytes.size());
    if (size - pos < 4 || std::memcmp(bytes.data() + pos, "MTrk", 4) != 0)
        return failTrack(track, QT_TR_NOOP("Ungültige Header-ID."));
    if (size - pos < 8)
        return failTrack(track, QT_TR_NOOP("Kann Track-Länge nicht lesen."));
    const qint64 length = cmidiparserBigEndian(bytes, pos + 4, 4);
    // The shortest track is a one-byte delta time and the three-byte end-of-track event; this also
    // keeps end - 3 inside the chunk.
    if (length < 4)
        return failTrack(track, QT_TR_NOOP("Track-Länge zu klein."));
    const qint64 end = pos + 8 + length;
    if (end > size)
        return failTrack(track, QT_TR_NOOP("Track-Länge zu groß."));
    if (cmidiparserBigEndian(bytes, end - 3, 3) != 0xff2f00)
        return failTrack(track, QT_TR_NOOP("Ungültiges Track-Ende."));

    QVector<CMidiEvent>& events = m_trackEvents[track];
    pos += 8;
    // 0 is no valid status, so a track whose first event lacks a status byte is refused below.
    int running = 0;
    // 64 bits, so that a hostile sum of deltas cannot wrap around.
    qint64 tick = 0;
    int endMarkers = 0;
    while (pos < end) {
        qint64 delta = 0;
        if (cmidiparserReadVarLength(bytes, pos, delta) != CMidiParserVarLength::Ok)
            return failTrack(track, QT_TR_NOOP("Ungültiger Delta-Tick-Wert."));
        tick += delta;
        if (tick > kCMidiParserMaxValue)
            return failTrack(track, QT_TR_NOOP("Ungültiger Delta-Tick-Wert."));

        if (pos >= size)
            return failTrack(track, QT_TR_NOOP("Kann Event-Kommando-Byte nicht lesen."));
        int status = cmidiparserByte(bytes, pos);
        if (status & 0x80) {
            ++pos;
            running = status;
        } else {
            // Running status: the byte is the event's first data byte.
            status = running;
        }
        // Accepted are channel messages 0x80..0xef, SysEx 0xf0 and 0xf7, and meta events 0xff.
        if (status < 0x80 || (status > 0xf0 && status != 0xf7 && status != 0xff))
            return failTrack(track, QT_TR_NOOP("Ungültiges Event-Kommando-Byte."));

        if (status < 0xf0) {
            const int kind = status & 0xf0;
            const int count = (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
            int data[2] = {0, 0};
            for (int i = 0; i < count; ++i) {
                if (pos >= size)
                    return failTrack(track, QT_TR_NOOP("Kann Event-Daten-Byte nicht lesen."));
                data[i] = cmidiparserByte(bytes, pos++);
                if (data[i] & 0x80)
                    return failTrack(track, QT_TR_NOOP("Ungültige Event-Daten-Bytes."));
            }
            // A note-on with velocity 0 means note-off: 0x93 is stored as 0x83, so the end of a
            // note has a single form in the lists.
            const int stored = (kind == 0x90 && data[1] == 0) ? (0x80 | (status & 0x0f)) : status;
            events.append(CMidiEvent(track, int(tick), stored, data[0], data[1]));
            continue;
        }

        int type = 0;
        if (status == 0xff) {
            if (pos >= size)
                return failTrack(track, QT_TR_NOOP("Kann Meta-Event-Kommando-Byte nicht lesen."));
            type = cmidiparserByte(bytes, pos++);
        }
        qint64 length = 0;
        const CMidiParserVarLength got = cmidiparserReadVarLength(bytes, pos, length);
        if (got == CMidiParserVarLength::OutOfBytes)
            return failTrack(track, status == 0xff ? QT_TR_NOOP("Kann Länge von Meta-Event nicht lesen.")
                                                   : QT_TR_NOOP("Kann Länge von SysEx-Event nicht lesen."));
        // Must come before the payload is copied: it keeps the copy within the bytes and the
        // length within an int.
        if (got == CMidiParserVarLength::TooLarge || length > size - pos)
            return failTrack(track, status == 0xff ? QT_TR_NOOP("Länge von Meta-Event ungültig.")
                                                   : QT_TR_NOOP("Länge von SysEx-Event ungültig."));
        const QByteArray payload(bytes.data() + pos, int(length));
        pos += length;
        if (status == 0xff && type == 0x2f && length == 0)
            ++endMarkers;
        // SysEx events keep type 0. The end-of-track event is stored too, so getNumTotalEvents
        // counts it.
        events.append(CMidiEvent(track, int(tick), status, type, 0, payload));
    }
    if (endMarkers != 1)
        return failTrack(track, QT_TR_NOOP("Ungültige Anzahl von Track-Ende-Markierungen."));
    return true;
}

void CMidiParser::buildTotalOrder()
{
    // Merges the tracks (each in ascending ticks) through a heap of the next
    // untaken event of each track, keyed by (tick, track).
    using Head = std::pair<int, int>;
    // std::greater puts the smallest pair on top, and a track has at most one entry at a time.
    // With ticks 0, 96 in track 0 and 0, 48 in track 1 the tracks are taken in the order 0, 1, 1,
    // 0.
    std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
    std::vector<int> next(size_t(m_trackEvents.size()), 0);
    size_t total = 0;
    for (int t = 0; t < m_trackEvents.size(); ++t) {
        total += size_t(m_trackEvents[t].size());
        if (!m_trackEvents[t].isEmpty())
            heads.push({m_trackEvents[t].first().tick(), t});
    }
    m_orderTrack.reserve(total);
    m_orderIndex.reserve(total);
    while (!heads.empty()) {
        const int t = heads.top().second;
        heads.pop();
        int& index = next[size_t(t)];
        m_orderTrack.push_back(t);
        m_orderIndex.push_back(index);
        if (++index < m_trackEvents[t].size())
            heads.push({m_trackEvents[t][index].tick(), t});
    }
}

int CMidiParser::getNumTracks() const
{
    if (!m_parsed)
        ERR(QStringLiteral("CMidiParser::getNumTracks - Call only allowed after seccessful parsing"));
    return m_numTracks;
}

int CMidiParser::getTicksPerQuarter() const
{
    if (!m_parsed)
        ERR(QStringLiteral("CMidiParser::getTicksPerQuarter - Call only allowed after seccessful parsing"));
    return m_ticksPerQuarter;
}

int CMidiParser::getNumTotalEvents() const
{
    if (!m_parsed)
        ERR(QStringLiteral("CMidiParser::getNumTotalEvents - Call only allowed after seccessful parsing"));
    return int(m_orderTrack.size());
}

CMidiEvent CMidiParser::getTotalEvent(int n) const
{
    if (!m_parsed)
        ERR(QStringLiteral("CMidiParser::getTotalEvent - Call only allowed after seccessful parsing"));
    if (n < 0 || size_t(n) >= m_orderTrack.size())
        ERR(QStringLiteral("CMidiParser::getTotalEvent - Invalid event number"));
    return m_trackEvents[m_orderTrack[size_t(n)]][m_orderIndex[size_t(n)]];
}
