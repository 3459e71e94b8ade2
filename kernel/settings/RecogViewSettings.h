#pragma once

#include <QMetaType>
#include "edit/VoiceSel.h"
#include "music/RhythmRaster.h"

#include <QColor>
#include <QVector>

class CSerializer;

// What the transcription view shows: background, tone boxes, beat elements,
// harmonies, the voice filter of the tone boxes and the working raster. A
// plain value; the view holds one and hands out copies.
class RecogViewSettings
{
public:
    // The defaults; instrColors holds the three class colours of instrument
    // pool 0 or 1 and stays empty for any other pool (-1: no pool).
    explicit RecogViewSettings(int instrPool = -1);

    // The class colours of an instrument pool (empty for an unknown pool).
    static QVector<QColor> defaultInstrColors(int instrPool);

    bool operator==(const RecogViewSettings& other) const;
    bool operator!=(const RecogViewSettings& other) const { return !(*this == other); }

    // Version 8. Reading starts from the defaults of pool 0; fields that an
    // older version lacks keep them, and a short or damaged form leaves them
    // whole (stream status not Ok). A newer version throws
    // WrongVersionException.
    void serialize(CSerializer& ser);

    bool showBackgr = true;       // tone carpet, or the spectrum in the audio-edit spectrum mode
    bool backgrColors = true;     // background coloured by timbre; false: grey levels
    bool colorLegend = true;      // colour legend shown (offered only with backgrColors)
    QVector<QColor> instrColors;  // colour of each instrument class of the pool
    bool rawTones = false;        // raw tones drawn
    bool onsets = false;          // tone onsets drawn
    bool showBeat = true;         // beat elements shown
    bool barNumbers = true;
    bool barLines = true;
    bool beatLines = true;
    bool showTones = true;        // tone boxes shown
    bool blobs = true;            // playing tones highlighted while sound plays
    bool onlyOnMouseMove = false; // tone boxes only while the mouse moves
    VoiceSel voiceSel;            // voice filter of the tone boxes
    bool showHarmonies = true;    // harmony lane shown
    bool musicAccents = true;     // musical accents shown
    bool tempoCurve = false;      // tempo curve (in display mode 0 instead of the pitch scale)
    RhythmRaster raster{ 16, false };
    bool beatsAlwaysEditable = false; // beat markers editable in every display mode
};

Q_DECLARE_METATYPE(RecogViewSettings)
