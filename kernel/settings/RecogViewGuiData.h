#pragma once

#include "edit/RecogSel.h"
#include "settings/RecogViewSettings.h"
#include "settings/SoundSettings.h"
#include "settings/ToneEditSettings.h"

#include <QMetaType>
#include <QVector>

class CSerializer;
class QDataStream;
class QVariant;

// The presentation state of a transcription view: display mode, zooms,
// intensities, display and sound settings, selection, pane stretches and
// scroll positions. The view writes it and applies it; the project keeps it
// as a variant of the meta type "RecogViewGuiData". Only a record with valid
// set is applied.
class RecogViewGuiData
{
public:
    RecogViewGuiData() = default;

    bool operator==(const RecogViewGuiData& o) const;
    bool operator!=(const RecogViewGuiData& o) const { return !(*this == o); }

    // Version 4. Reading starts from the default record. Records before
    // version 4 number the display modes from the audio-edit mode on one
    // higher (0 becomes 1, n becomes n - 1); after reading, an audio-edit
    // display mode (3 or 4) becomes 1. A short or damaged form (a count
    // beyond the bytes left) leaves the default record. A newer version
    // throws WrongVersionException.
    void serialize(CSerializer& ser);

    // The record held by a variant; the default record for anything else.
    static RecogViewGuiData fromVariant(const QVariant& value);

    // Registers the meta type and its stream operators (once; further calls
    // do nothing). Needed before a stored variant of this type is read.
    static void registerMetaType();

    bool valid = false;          // produced by a view
    bool wizardKnown = false;    // written as true: wizardMode is meaningful
    bool wizardMode = false;     // the assistant view was active
    int displayMode = 0;
    int lastAudioEditMode = 0;   // the audio-edit mode (3 or 4) returned to
    QVector<double> zooms;       // zoom factor per zoom kind
    QVector<double> intensities; // intensity per intensity kind
    RecogViewSettings viewSettings{ -1 };
    SoundSettings soundSettings;
    RecogSel selection;
    ToneEditSettings toneEditSettings;
    int mainRowStretch = 0;          // layout stretch of the tone/spectrum row
    int scoreRowStretch = 0;         // layout stretch of the score row
    QVector<double> scrollPositions; // start of the visible range of each scroll-zoom bar
    bool introPlayed = false;        // the introduction has run
};

Q_DECLARE_METATYPE(RecogViewGuiData)

// Stream form as in serialize, in the stream's own byte order. A newer
// stored version marks the stream damaged (ReadCorruptData) and leaves the
// default record, since the variant reader of Qt cannot pass an exception on.
QDataStream& operator<<(QDataStream& stream, const RecogViewGuiData& data);
QDataStream& operator>>(QDataStream& stream, RecogViewGuiData& data);
