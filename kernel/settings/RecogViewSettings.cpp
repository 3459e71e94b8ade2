/*
 * Provides the display defaults, including the class colours, and stores or reads them in one
 * routine. Reading works on a local record that replaces the object at the very end, once the
 * stream is still good. The version checks follow the stored order of the fields, so a new field
 * needs a higher version and its own check at its place in the sequence.
 */
#include "settings/RecogViewSettings.h"

#include "serializer/CSerializer.h"

RecogViewSettings::RecogViewSettings(int instrPool) : instrColors(defaultInstrColors(instrPool)) {}

QVector<QColor> RecogViewSettings::defaultInstrColors(int instrPool)
{
    if (instrPool != 0 && instrPool != 1)
        return {};
    // The index is the instrument class; the pools differ in class 1 alone, red in pool 0 and
    // magenta in pool 1.
    return { QColor(0, 128, 255), instrPool == 0 ? QColor(255, 0, 0) : QColor(255, 0, 255), QColor(0, 200, 0) };
}

bool RecogViewSettings::operator==(const RecogViewSettings& o) const
{
    return showBackgr == o.showBackgr && backgrColors == o.backgrColors && colorLegend == o.colorLegend
        && instrColors == o.instrColors && rawTones == o.rawTones && onsets == o.onsets && showBeat == o.showBeat
        && barNumbers == o.barNumbers && barLines == o.barLines && beatLines == o.beatLines
        && showTones == o.showTones && blobs == o.blobs && onlyOnMouseMove == o.onlyOnMouseMove
        && voiceSel == o.voiceSel && showHarmonies == o.showHarmonies && musicAccents == o.musicAccents
        && tempoCurve == o.tempoCurve && raster == o.raster && beatsAlwaysEditable == o.beatsAlwaysEditable;
}

void RecogViewSettings::serialize(CSerializer& ser)
{
    // The object itself takes the defaults before the first read, which covers the early returns
    // below and an exception from the version check.
    RecogViewSettings r = ser.isStoring() ? *this : RecogViewSettings(0);
    if (!ser.isStoring())
        *this = r;
    int version = 8;
    ser.serVersion(version);
    ser.serBool(r.showBackgr);
    ser.serBool(r.backgrColors);
    if (version >= 8) {
        ser.serBool(r.colorLegend);
        ser.serVector(r.instrColors);
        if (!ser.isStoring() && !ser.isStreamOk())
            return;
    }
    if (version >= 6)
        ser.serBool(r.rawTones);
    ser.serBool(r.onsets);
    ser.serBool(r.showBeat);
    ser.serBool(r.barNumbers);
    ser.serBool(r.barLines);
    ser.serBool(r.beatLines);
    ser.serBool(r.showTones);
    ser.serBool(r.blobs);
    if (version >= 7)
        ser.serBool(r.onlyOnMouseMove);
    if (version >= 4) {
        r.voiceSel.serialize(ser);
        if (!ser.isStoring() && !ser.isStreamOk())
            return;
    }
    if (version >= 2) {
        ser.serBool(r.showHarmonies);
        // Version 2 alone has two more flags here; they are read to keep the position right, then
        // discarded. Version 3 goes straight on to the accents.
        if (version == 2) {
            bool dropped = false;
            ser.serBool(dropped);
            ser.serBool(dropped);
        }
    }
    ser.serBool(r.musicAccents);
    ser.serBool(r.tempoCurve);
    r.raster.serialize(ser);
    // One discarded flag of the versions before 5; left unread, it would end up in
    // beatsAlwaysEditable.
    if (version < 5) {
        bool dropped = false;
        ser.serBool(dropped);
    }
    ser.serBool(r.beatsAlwaysEditable);
    if (!ser.isStoring() && ser.isStreamOk())
        *this = r;
}
