/*
 * Builds, compares and stores the choices for a MIDI export, and turns the suffix-free path in
 * fileName into the path of the written file and back. Storing passes a fresh default record and
 * the field list of serializeFields to serializeWhole.
 */
#include "export/MidiExportSettings.h"

#include "app/App.h"
#include "serializer/SerializeWhole.h"

namespace {

const QLatin1String MidiExportSettings_suffix(".mid");

} // namespace

MidiExportSettings::MidiExportSettings()
{
    const App* app = App::instance();
    fileName = (app ? app->documentsDir() : QString()) + QStringLiteral("/XXX");
}

bool MidiExportSettings::operator==(const MidiExportSettings& other) const
{
    // Covers the same seven fields that serializeFields stores, so a new field belongs in both
    // places.
    return fileName == other.fileName && format == other.format && ticksPerQuarter == other.ticksPerQuarter &&
           tuning == other.tuning && tempoDynamic == other.tempoDynamic && quant == other.quant &&
           velDynamic == other.velDynamic;
}

QString MidiExportSettings::fileFilter() const
{
    return tr("MIDI-Dateien (*.mid)");
}

void MidiExportSettings::serialize(CSerializer& ser)
{
    serializeWhole(ser, *this, MidiExportSettings(),
                   [](MidiExportSettings& r, CSerializer& s) { r.serializeFields(s); });
}

void MidiExportSettings::serializeFields(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    // The order of these calls is the layout of the stored record; reading and writing share it.
    ser.serString32(fileName);
    ser.serInt32(format);
    ser.serInt32(ticksPerQuarter);
    ser.serBool(tuning);
    ser.serBool(tempoDynamic);
    ser.serBool(quant);
    ser.serBool(velDynamic);
}

QString midiFilePath(const QString& name)
{
    // Without this test an empty name would become a file called just ".mid".
    if (name.isEmpty())
        return QString();
    return name + MidiExportSettings_suffix;
}

void stripMidiSuffix(QString& name)
{
    if (name.endsWith(MidiExportSettings_suffix, Qt::CaseInsensitive))
        name.chop(MidiExportSettings_suffix.size());
}
