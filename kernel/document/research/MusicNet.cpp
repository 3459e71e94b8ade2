/*
 * Finds the files of a dataset item by probing the four data folders and turns its CSV label file
 * into notes. readNotes first asks dirForID for the folder, then locates the needed columns
 * through the header line and converts one note per line. Reading is all or nothing: a single
 * unusable line discards the notes collected so far and reports an error.
 */
#include "document/research/MusicNet.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "document/research/ResearchFailure.h"

MusicNet::MusicNet(const QString& rootDir, const QString& secondDir)
    : m_rootDir(rootDir), m_secondDir(secondDir)
{
}

QString MusicNet::dirForID(const QString& id, bool label, QString* error) const
{
    static const char* const subDirs[] = {"train_data", "train_labels", "test_data", "test_labels"};
    const QString suffix = label ? QStringLiteral(".csv") : QStringLiteral(".wav");
    // All four folders are probed with the same suffix and the first hit wins, so an id present in
    // both train and test resolves to train.
    for (const char* sub : subDirs) {
        const QString dir = m_rootDir + QLatin1Char('/') + QLatin1String(sub);
        if (QFileInfo::exists(dir + QLatin1Char('/') + id + suffix))
            return dir;
    }
    researchFail(error, QStringLiteral("MusicNet::dirForID - No dir for ID '%1' found").arg(id));
    return QString();
}

QVector<MusicDatasetNote> MusicNet::readNotes(const QString& id, QString* error) const
{
    QString dirError;
    // With a null error dirForID has to fail fatally itself, hence the null passed on; otherwise
    // its message is collected here and handed to the caller.
    const QString dir = dirForID(id, true, error ? &dirError : nullptr);
    if (dir.isEmpty()) {
        researchFail(error, dirError);
        return {};
    }
    const QString path = dir + QLatin1Char('/') + id + QStringLiteral(".csv");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        researchFail(error, QStringLiteral("MusicNet::readNotes - Cannot open file '%1'").arg(path));
        return {};
    }

    // Fields are trimmed: the last one of a line would otherwise keep the
    // line break (and a carriage return of files written elsewhere).
    auto splitLine = [](const QByteArray& line) {
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char(','));
        for (QString& field : fields)
            field = field.trimmed();
        return fields;
    };

    const QStringList header = splitLine(file.readLine());
    static const char* const columns[] = {"start_time", "end_time", "note", "instrument"};
    int index[4];
    for (int i = 0; i < 4; ++i) {
        // Looking columns up by name makes their order in the file irrelevant and lets extra
        // columns pass.
        index[i] = header.indexOf(QLatin1String(columns[i]));
        if (index[i] < 0) {
            researchFail(error, QStringLiteral("MusicNet::readNotes - File '%1' doesn't contain column '%2'")
                                    .arg(path, QLatin1String(columns[i])));
            return {};
        }
    }
    // The highest index decides: with the columns at 0, 1, 3 and 2 a line needs at least 4 fields.
    const int fieldsNeeded = 1 + std::max(std::max(index[0], index[1]), std::max(index[2], index[3]));

    QVector<MusicDatasetNote> notes;
    for (;;) {
        const QByteArray line = file.readLine();
        // Only the end of the file, or a failed read, gives an empty array. A blank line still
        // holds its line break, so it goes on and is refused as too short.
        if (line.isEmpty())
            break;
        const QStringList fields = splitLine(line);
        // A line too short for the needed columns is refused as invalid data.
        if (fields.size() < fieldsNeeded) {
            researchFail(error, QStringLiteral("MusicNet::readNotes - Invalid data in file '%1')").arg(path));
            return {};
        }
        qint64 value[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            // Text that is no integer or doesn't fit 64 bits clears ok.
            value[i] = fields.at(index[i]).toLongLong(&ok);
            if (!ok) {
                researchFail(error,
                             QStringLiteral("MusicNet::readNotes - Error reading data in file '%1')").arg(path));
                return {};
            }
        }
        MusicDatasetNote note;
        // The conversion to double keeps fractions of a second: sample 66150 at a rate of 44100
        // gives 1.5.
        note.begin = double(value[0]) / m_sampleRate;
        note.end = double(value[1]) / m_sampleRate;
        note.velocity = 80;
        const qint64 pitch = value[2];
        // The file counts instruments from 1, the notes from 0: 1 becomes 0 and 128 becomes 127.
        const qint64 instrument = value[3] - 1;
        // The ranges are tested on the 64-bit values, before the casts to int below could truncate
        // them.
        if (note.begin < 0.0 || note.end <= note.begin || pitch < 0 || pitch > 127 || instrument < 0
            || instrument > 127) {
            researchFail(error, QStringLiteral("MusicNet::readNotes - Invalid data in file '%1')").arg(path));
            return {};
        }
        note.pitch = int(pitch);
        note.instrument = int(instrument);
        notes.append(note);
    }
    return notes;
}
