/*
 * Stores and restores the sound settings and picks the MIDI delay for a device. serialize()
 * handles both directions with the same keys and takes every default from a freshly constructed
 * record, so the field initialisers are the one source of defaults. A new field needs a line in
 * the write branch, one in the read branch and a term in operator==.
 */
#include "sound/SoundManagConfig.h"

#include "settings/SettingsValue.h"

#include <QSettings>

void SoundManagConfig::serialize(QSettings* settings, const QString& group, bool write)
{
    // Without settings nothing happens at all; even a read then leaves the fields as they are.
    if (!settings)
        return;
    QSettings& s = *settings;
    const SoundManagConfig d;
    const QString clavKey = QStringLiteral("clavSound");
    const QString harmonyKey = QStringLiteral("harmonySound");
    s.beginGroup(group);
    if (write) {
        settingsWriteValue(s, QStringLiteral("waveOutDev"), waveOutDev, d.waveOutDev);
        settingsWriteValue(s, QStringLiteral("waveOutBufLatMs"), waveOutBufLatMs, d.waveOutBufLatMs);
        settingsWriteValue(s, QStringLiteral("waveOutIFFTRate"), waveOutIFFTRate, d.waveOutIFFTRate);
        settingsWriteValue(s, QStringLiteral("waveOutPhaseCorrMode"), waveOutPhaseCorrMode, d.waveOutPhaseCorrMode);
        settingsWriteValue(s, QStringLiteral("waveOutPhaseCorrParam"), waveOutPhaseCorrParam,
                           d.waveOutPhaseCorrParam);
        settingsWriteValue(s, QStringLiteral("waveOutLatMs"), waveOutLatMs, d.waveOutLatMs);
        settingsWriteValue(s, QStringLiteral("midiOutDev"), midiOutDev, d.midiOutDev);
        settingsWriteValue(s, QStringLiteral("midiOutLatMs"), midiOutLatMs, d.midiOutLatMs);
        settingsWriteValue(s, QStringLiteral("recordBeatsLatMs"), recordBeatsLatMs, d.recordBeatsLatMs);
        settingsWriteValue(s, QStringLiteral("feedbackMouseEdit"), feedbackMouseEdit, d.feedbackMouseEdit);
        settingsWriteValue(s, QStringLiteral("feedbackMouseIns"), feedbackMouseIns, d.feedbackMouseIns);
        settingsWriteValue(s, QStringLiteral("feedbackKeyboardEdit"), feedbackKeyboardEdit, d.feedbackKeyboardEdit);
        settingsWriteValue(s, QStringLiteral("feedbackKeyboardIns"), feedbackKeyboardIns, d.feedbackKeyboardIns);
        // childGroups() lists the groups below the one opened above, so it has to be asked between
        // beginGroup() and endGroup().
        const QStringList groups = s.childGroups();
        // A sound set back to its default is still written when an older one is stored; skipping
        // it would bring the old sound back on the next read.
        if (clavSound != d.clavSound || groups.contains(clavKey))
            clavSound.serialize(settings, clavKey, true);
        if (harmonySound != d.harmonySound || groups.contains(harmonyKey))
            harmonySound.serialize(settings, harmonyKey, true);
    } else {
        *this = d;
        // The record already holds the defaults here, so a missing sound group below simply leaves
        // the default sound in place.
        waveOutDev = settingsReadString(s, QStringLiteral("waveOutDev"), d.waveOutDev);
        waveOutBufLatMs = settingsReadInt(s, QStringLiteral("waveOutBufLatMs"), d.waveOutBufLatMs);
        waveOutIFFTRate = settingsReadInt(s, QStringLiteral("waveOutIFFTRate"), d.waveOutIFFTRate);
        waveOutPhaseCorrMode = settingsReadInt(s, QStringLiteral("waveOutPhaseCorrMode"), d.waveOutPhaseCorrMode);
        waveOutPhaseCorrParam = settingsReadInt(s, QStringLiteral("waveOutPhaseCorrParam"), d.waveOutPhaseCorrParam);
        waveOutLatMs = settingsReadInt(s, QStringLiteral("waveOutLatMs"), d.waveOutLatMs);
        midiOutDev = settingsReadString(s, QStringLiteral("midiOutDev"), d.midiOutDev);
        midiOutLatMs = settingsReadInt(s, QStringLiteral("midiOutLatMs"), d.midiOutLatMs);
        recordBeatsLatMs = settingsReadInt(s, QStringLiteral("recordBeatsLatMs"), d.recordBeatsLatMs);
        feedbackMouseEdit = settingsReadBool(s, QStringLiteral("feedbackMouseEdit"), d.feedbackMouseEdit);
        feedbackMouseIns = settingsReadBool(s, QStringLiteral("feedbackMouseIns"), d.feedbackMouseIns);
        feedbackKeyboardEdit = settingsReadBool(s, QStringLiteral("feedbackKeyboardEdit"), d.feedbackKeyboardEdit);
        feedbackKeyboardIns = settingsReadBool(s, QStringLiteral("feedbackKeyboardIns"), d.feedbackKeyboardIns);
        const QStringList groups = s.childGroups();
        if (groups.contains(clavKey))
            clavSound.serialize(settings, clavKey, false);
        if (groups.contains(harmonyKey))
            harmonySound.serialize(settings, harmonyKey, false);
    }
    // Closes the group opened above, so that the caller finds its own group current again.
    s.endGroup();
}

int SoundManagConfig::midiOutLatency(const QString& deviceInUse) const
{
    // Software synthesisers with a long built-in delay; no such device exists
    // on this system, the names stay for stored settings that carry them.
    static const char* const slowDevices[] = {"MIDI: Microsoft GS Wavetable Synth", "MIDI: Microsoft MIDI Mapper"};
    // A stored 0 counts as a real value and gives 0 ms, while the default of -1 leads to the
    // choice by device, 50 ms for an ordinary one.
    if (midiOutLatMs >= 0)
        return midiOutLatMs;
    // The whole name has to match, prefix included and in the same case.
    for (const char* name : slowDevices)
        if (deviceInUse == QLatin1String(name))
            return 190;
    return 50;
}

bool SoundManagConfig::operator==(const SoundManagConfig& o) const
{
    // Covers every field of the record; one left out would make a changed configuration look equal
    // to the old one.
    return waveOutDev == o.waveOutDev && waveOutBufLatMs == o.waveOutBufLatMs && waveOutIFFTRate == o.waveOutIFFTRate
        && waveOutPhaseCorrMode == o.waveOutPhaseCorrMode && waveOutPhaseCorrParam == o.waveOutPhaseCorrParam
        && waveOutLatMs == o.waveOutLatMs && midiOutDev == o.midiOutDev && midiOutLatMs == o.midiOutLatMs
        && recordBeatsLatMs == o.recordBeatsLatMs && feedbackMouseEdit == o.feedbackMouseEdit
        && feedbackMouseIns == o.feedbackMouseIns && feedbackKeyboardEdit == o.feedbackKeyboardEdit
        && feedbackKeyboardIns == o.feedbackKeyboardIns && clavSound == o.clavSound
        && harmonySound == o.harmonySound;
}
