#include "midi/CMidiFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QSaveFile>

#include "midi/CMidiTrack.h"
#include "serializer/CSerializer.h"

namespace {

// Writes the low `bytes` bytes of value, most significant first.
void cmidifilePutBigEndian(CSerializer& ser, quint32 value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        ser.serBYTEO(static_cast<int>((value >> shift) & 0xffu));
}

void cmidifilePutTag(CSerializer& ser, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        ser.serBYTEO(static_cast<unsigned char>(tag[i]));
}

} // namespace

void CMidiFile::setFormat(int format)
{
    m_format = qBound(0, format, 1);
}

void CMidiFile::setTicksPerQuarter(int ticks)
{
    m_ticksPerQuarter = qBound(1, ticks, 32767);
}

void CMidiFile::addTrack(const CMidiTrack* track)
{
    m_tracks.append(track);
}

QByteArray CMidiFile::fileImage() const
{
    QByteArray image;
    QBuffer buffer(&image);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    CSerializer ser(stream, true, false);

    cmidifilePutTag(ser, "MThd");
    cmidifilePutBigEndian(ser, 6, 4);
    cmidifilePutBigEndian(ser, static_cast<quint32>(m_format), 2);
    cmidifilePutBigEndian(ser, static_cast<quint32>(m_tracks.size()), 2);
    cmidifilePutBigEndian(ser, static_cast<quint32>(m_ticksPerQuarter), 2);

    for (const CMidiTrack* track : m_tracks) {
        const QByteArray& data = track->data();
        cmidifilePutTag(ser, "MTrk");
        cmidifilePutBigEndian(ser, static_cast<quint32>(data.size()) + 4u, 4);
        stream.writeRawData(data.constData(), data.size());
        // End of track at the last event's time.
        for (int b : {0x00, 0xff, 0x2f, 0x00})
            ser.serBYTEO(b);
    }
    return image;
}

bool CMidiFile::write(const QString& path)
{
    const int count = m_tracks.size();
    if ((m_format == 0 && count != 1) || (m_format == 1 && count < 2)) {
        m_errorText = QCoreApplication::translate(
            "CMidiFile", "Fehler: MIDI-Datei kann nicht geschrieben werden - ungültige Anzahl Tracks.");
        return false;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_errorText =
            QCoreApplication::translate("CMidiFile", "Fehler: Die Datei '%1' konnte nicht geöffnet werden.").arg(path);
        return false;
    }

    // QSaveFile refuses to commit after a failed write, but not after a failed
    // flush of its buffer at commit time: flush explicitly and check it, so
    // that a full disk never replaces the target by a truncated file.
    const QByteArray image = fileImage();
    if (file.write(image) != image.size() || !file.flush() || !file.commit()) {
        file.cancelWriting();
        m_errorText =
            QCoreApplication::translate("CMidiFile", "Fehler: Die Datei '%1' konnte nicht geschrieben werden.").arg(path);
        return false;
    }
    return true;
}
