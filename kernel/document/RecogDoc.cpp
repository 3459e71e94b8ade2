#include "document/RecogDoc.h"

#include "analysis/PitchHelpers.h"
#include "edit/RecogEditor.h"
#include "recog/MelodyRecog.h"
#include "backgrwork/CBackgrWorkProt.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {
// Spectrum samples per second of the placeholder spectrum.
constexpr double recogDocPlaceholderRate = 100.0;
// Spectrum time step of the placeholder: half an FFT window of 2048 at 22050 Hz.
constexpr double recogDocPlaceholderStep = 2048.0 / 22050.0 / 2.0;
} // namespace

RecogDoc::RecogDoc()
{
    m_duration = m_sampleCount / recogDocPlaceholderRate;
    m_toneAreaData.init(m_minPitch, m_maxPitch, m_stdPitch, m_sampleCount);
    m_beatTable.init(m_sampleCount, recogDocPlaceholderStep, m_method, m_contentInfo.instrSet());
    m_voiceTable.setDefaultLayout(m_voiceTable.instrPool(), 1);
    m_voiceTable.clampPitchRanges(m_minPitch, m_maxPitch);
    m_result.reset(m_voiceTable.voiceCount());
    m_voiceChords.reset(m_voiceTable.voiceCount());
    m_harmonies.reset();
    m_melodyRecog = std::make_unique<MelodyRecog>();
    m_editor = std::make_unique<RecogEditor>(this);
}

RecogDoc::~RecogDoc() = default;

bool RecogDoc::load(const QString& path, QString& error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ondprj") || suffix == QLatin1String("ondpr")) {
        error = tr("Projektdateien können noch nicht gelesen werden: %1").arg(path);
        return false;
    }
    if (suffix == QLatin1String("fspec")) {
        error = tr("Forschungsdateien können noch nicht gelesen werden: %1").arg(path);
        return false;
    }
    error = tr("Audiodateien können noch nicht transkribiert werden: %1").arg(path);
    return false;
}

bool RecogDoc::save(const QString& path, QString& error)
{
    error = tr("Projektdateien können noch nicht geschrieben werden: %1").arg(path);
    return false;
}

QString RecogDoc::methodName(int method)
{
    switch (method) {
    case 3:
        return tr("3 (alt)");
    case 4:
        return tr("4 (KI-Verfahren, veraltet)");
    case 5:
        return tr("5 (KI-Verfahren, aktuell)");
    default:
        return QString();
    }
}

double RecogDoc::sampleToTime(double sample) const
{
    if (m_sampleCount <= 0 || m_duration <= 0.0)
        return 0.0;
    return sample / m_sampleCount * m_duration;
}

double RecogDoc::timeToSampleF(double time) const
{
    if (m_sampleCount <= 0 || m_duration <= 0.0)
        return 0.0;
    return m_sampleCount * time / m_duration;
}

int RecogDoc::timeToSample(double time) const
{
    if (m_sampleCount <= 0 || m_duration <= 0.0 || !(time == time))
        return 0;
    const double x = std::round(time / m_duration * m_sampleCount);
    const double clamped = std::max(0.0, std::min(x, double(m_sampleCount - 1)));
    return int(clamped);
}

int RecogDoc::stdPitchTranspose() const
{
    const double analysed = m_toneAreaData.stdPitchFrq();
    if (analysed <= 0.0 || m_stdPitch <= 0.0)
        return 0;
    return int(std::round(semitonesFromRatio(m_stdPitch / analysed)));
}

bool RecogDoc::storePlayTime(double& stored, double time, double& old) const
{
    const double t = time > 0.0 ? std::min(time, m_duration) : 0.0;
    if (t == stored)
        return false;
    old = stored;
    stored = t;
    return true;
}

void RecogDoc::setPlayCursor(double time)
{
    double old = 0.0;
    if (storePlayTime(m_playCursor, time, old))
        emit si_playCursorChanged(m_playCursor, old);
}

void RecogDoc::setPlayStart(double time)
{
    double old = 0.0;
    if (storePlayTime(m_playStart, time, old))
        emit si_playStartChanged(m_playStart, old);
}

void RecogDoc::recalcVoiceChords()
{
    ::recalcVoiceChords(m_voiceChords, m_beatTable, m_voiceTable, m_result, m_harmonies);
}

int insertSortedTone(QVector<RecogSelTone>& tones, const RecogSelTone& tone, bool lowerBound)
{
    const auto it = lowerBound ? std::lower_bound(tones.begin(), tones.end(), tone)
                               : std::upper_bound(tones.begin(), tones.end(), tone);
    const int index = int(it - tones.begin());
    tones.insert(index, tone);
    return index;
}

bool RecogDoc::isNotFinishing() const
{
    return !m_editor->isFinishing();
}

bool RecogDoc::canSetHarmoniesActive(const RecogSel& sel, bool on) const
{
    Q_UNUSED(sel)
    return on || isNotFinishing();
}

bool RecogDoc::canSetVoiceActive(const RecogSel& sel, int voice, bool on) const
{
    Q_UNUSED(sel)
    if (voice < 0 || voice >= m_voiceTable.voiceValues().size())
        return false;
    return on || isNotFinishing();
}

bool RecogDoc::recogHarmoniesTrack(QVector<RecogHarmony>& harmonies, CBackgrWorkProt* prot)
{
    harmonies.clear();
    return prot->setProgress(1.0);
}
