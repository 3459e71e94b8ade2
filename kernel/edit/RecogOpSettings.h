/*
 * Declares small undoable operations, each bound to one settings value of the document. The base
 * template holds the copies before and after and calls the protected write with one of them, so a
 * class adds just its write and its answers about change mask, sound and finishing. None of them
 * asks for playback to stop. They must be constructed while the document still holds the old
 * value, because the state before is copied at that moment.
 */
#pragma once

#include "document/RecogHarmonies.h"
#include "document/VoiceValues.h"
#include "edit/RecogOp.h"
#include "export/MidiExportSettings.h"
#include "export/RecogExportSettings.h"
#include "music/CMusicKey.h"
#include "music/CQuantSettings.h"
#include "neural/RecogParams.h"

#include <QVector>

// The settings operations: each writes its value and nothing more; what the
// value changes is recomputed by the finishing run (finish kind 0) or needs
// nothing (finish kind 2).

class RecogOpHarmoniesDisplaySett : public RecogOpValuePair<RecogHarmoniesDisplaySett>
{
public:
    // sett becomes the state after straight away, so no setNew call is needed before apply.
    RecogOpHarmoniesDisplaySett(RecogDoc* doc, const RecogSel& selBefore, const RecogHarmoniesDisplaySett& sett);
    int changeMask() const override { return 128; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 2; }

protected:
    void write(const RecogHarmoniesDisplaySett& value) override;
};

// The value holds the active flag next to the other parameters, so a caller of setNew should start
// from the current set to leave the flag alone.
class RecogOpHarmoniesParamsDrag : public RecogOpValuePair<RecogHarmoniesParams>
{
public:
    RecogOpHarmoniesParamsDrag(RecogDoc* doc, const RecogSel& selBefore);
    int changeMask() const override { return 128; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 0; }

protected:
    void write(const RecogHarmoniesParams& value) override;
};

class RecogOpMidiExportSett : public RecogOpValuePair<MidiExportSettings>
{
public:
    RecogOpMidiExportSett(RecogDoc* doc, const RecogSel& selBefore, const MidiExportSettings& sett);
    int changeMask() const override { return 512; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 2; }

protected:
    void write(const MidiExportSettings& value) override;
};

// The key of the recognition result; the voice chords follow.
class RecogOpMusicKey : public RecogOpValuePair<CMusicKey>
{
public:
    RecogOpMusicKey(RecogDoc* doc, const RecogSel& selBefore, const CMusicKey& key);
    // 224 is 128 + 64 + 32, so it includes the 128 of the harmony settings and the 32 of
    // RecogOpParamsDrag.
    int changeMask() const override { return 224; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 0; }

protected:
    void write(const CMusicKey& value) override;
};

// Both states start as the current parameters; until setNew is called, apply writes back what was
// there at construction.
class RecogOpParamsDrag : public RecogOpValuePair<RecogParams>
{
public:
    RecogOpParamsDrag(RecogDoc* doc, const RecogSel& selBefore);
    int changeMask() const override { return 32; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 0; }

protected:
    void write(const RecogParams& value) override;
};

// The quantisation; the cached segment rhythm becomes invalid.
class RecogOpQuantDrag : public RecogOpValuePair<CQuantSettings>
{
public:
    RecogOpQuantDrag(RecogDoc* doc, const RecogSel& selBefore);
    int changeMask() const override { return 32; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 0; }

protected:
    void write(const CQuantSettings& value) override;
};

// Built like the MIDI export settings, with the new value given to the constructor, but reported
// under a mask value of its own.
class RecogOpRecogExportSett : public RecogOpValuePair<RecogExportSettings>
{
public:
    RecogOpRecogExportSett(RecogDoc* doc, const RecogSel& selBefore, const RecogExportSettings& sett);
    int changeMask() const override { return 256; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 2; }

protected:
    void write(const RecogExportSettings& value) override;
};

// Holds the values of all voices, not just of an edited one, so undo restores the complete list
// and setNew compares it as a whole.
class RecogOpVoiceTabValuesDrag : public RecogOpValuePair<QVector<VoiceValues>>
{
public:
    RecogOpVoiceTabValuesDrag(RecogDoc* doc, const RecogSel& selBefore);
    int changeMask() const override { return 16; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 0; }

protected:
    void write(const QVector<VoiceValues>& value) override;
};
