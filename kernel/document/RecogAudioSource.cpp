/*
 * Compares, fills and stores the record that ties a transcription to its audio file and spectrum
 * settings. Reading and writing share one field sequence, so the order of the calls in
 * serializeFields is the file format. The file and spectrum blocks carry version numbers of their
 * own, and older blocks are completed with fixed values.
 */
#include "document/RecogAudioSource.h"

#include "serializer/SerializeWhole.h"

#include <QDir>
#include <QFileInfo>

bool RecogAudioFile::operator==(const RecogAudioFile& other) const
{
    return fileName == other.fileName && folder == other.folder && relFolder == other.relFolder &&
           checksum == other.checksum && channels == other.channels && sampleCount == other.sampleCount &&
           sampleRate == other.sampleRate && instrSet == other.instrSet;
}

bool RecogSpecSettings::operator==(const RecogSpecSettings& other) const
{
    return firstSample == other.firstSample && lastSample == other.lastSample && stereoMode == other.stereoMode &&
           specChannels == other.specChannels && windowLength == other.windowLength &&
           specRate == other.specRate && maxFrequency == other.maxFrequency &&
           specSampleCount == other.specSampleCount && freqCount == other.freqCount && method == other.method;
}

RecogInstrSet RecogAudioSource::instrSet() const
{
    if (!valid)
        return RecogInstrSet();
    // Works on a copy, so the stored set keeps its singing flag and shows it again when the stereo
    // mode changes.
    RecogInstrSet set = file.instrSet;
    if (spec.stereoMode == 1)
        set.withSinging = false;
    return set;
}

void RecogAudioSource::setAudioFileRef(RecogAudioFile& file, const QString& audioPath, const QString& projectPath)
{
    const QFileInfo audio(audioPath);
    file.fileName = audio.fileName();
    file.folder = audio.path();
    file.relFolder.clear();
    if (projectPath.isEmpty())
        return;
    // For a project in /a and the audio /a/wav/x.wav this is "wav/x.wav", which gives the folder
    // "wav". On Windows a file on another drive comes back as an absolute path, and relFolder
    // stays empty.
    const QString relative = QFileInfo(projectPath).dir().relativeFilePath(audioPath);
    if (QDir::isRelativePath(relative))
        file.relFolder = QFileInfo(relative).path();
}

void RecogAudioSource::serialize(CSerializer& ser)
{
    serializeWhole(ser, *this, RecogAudioSource(), [](RecogAudioSource& r, CSerializer& s) { r.serializeFields(s); });
}

void RecogAudioSource::serializeFields(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    ser.serBool(valid);

    int fileVersion = 2;
    ser.serVersion(fileVersion);
    // Reading starts from defaults, so the parts of the instrument set that a version 1 block
    // lacks do not keep values from an earlier record.
    if (!ser.isStoring())
        file = RecogAudioFile();
    ser.serString32(file.fileName);
    ser.serString32(file.folder);
    ser.serString32(file.relFolder);
    ser.serString32(file.checksum);
    ser.serInt32(file.channels);
    ser.serInt32(file.sampleCount);
    ser.serInt32(file.sampleRate);
    if (fileVersion >= 2)
        file.instrSet.serialize(ser);
    else
        ser.serBool(file.instrSet.withSinging);

    int specVersion = 2;
    ser.serVersion(specVersion);
    if (!ser.isStoring())
        spec = RecogSpecSettings();
    ser.serInt32(spec.firstSample);
    ser.serInt32(spec.lastSample);
    ser.serInt32(spec.stereoMode);
    ser.serInt32(spec.specChannels);
    ser.serDouble(spec.windowLength);
    ser.serDouble(spec.specRate);
    ser.serDouble(spec.maxFrequency);
    ser.serInt32(spec.specSampleCount);
    ser.serInt32(spec.freqCount);
    // Without the else branch an older block would take the default method 5 from the reset above.
    if (specVersion >= 2)
        ser.serInt32(spec.method);
    else
        spec.method = 3;
}
