// The introduction that reveals the layers of a transcription view the
// first time it is shown: background, raw tones and onsets (neural
// methods), beat elements one by one, then the tone boxes.

#include "views/RecogView.h"

#include "utility/TimeFunctions.h"

#include "analysis/ToneAreaData.h"
#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "tools/WaitCursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>

namespace {

double g_introTimeScale = 1.0;

// The view's stamps (blink, mouse fade) run on the program's monotonic
// clock, which tests can replace.
double introNow()
{
    return VezEdaviv::elapsedSecs();
}

} // namespace

void RecogView::setIntroTimeScale(double scale)
{
    g_introTimeScale = std::max(0.0, scale);
}

bool RecogView::introWait(double seconds)
{
    // Events are processed while waiting: the view may be closed meanwhile.
    QPointer<RecogView> self(this);
    QElapsedTimer t;
    t.start();
    const qint64 ms = qint64(seconds * g_introTimeScale * 1000.0);
    do {
        QApplication::processEvents();
        if (!self)
            return false;
        if (t.elapsed() >= ms)
            break;
        QThread::msleep(10);
    } while (true);
    return true;
}

void RecogView::revealWithoutAnimation(bool neural, double target)
{
    // Every change is announced, and a receiver may close the document and
    // with it this view (a warning's own event loop, say).
    QPointer<RecogView> self(this);
    const bool coloured = neural && m_recogDoc->contentInfo().instrSet().isNotPianoOnly();
    setIntensity(IntensBackgr, target, false);
    if (!self)
        return;
    setIntensity(IntensTones, 0.4, false);
    if (!self)
        return;
    RecogViewSettings s = m_viewSettings;
    s.showBackgr = true;
    s.showBeat = true;
    s.showTones = true;
    if (neural) {
        s.rawTones = true;
        s.onsets = true;
        s.onlyOnMouseMove = true;
        if (coloured)
            s.backgrColors = true;
    }
    setViewSettings(s);
    if (!self)
        return;
    m_animSettings.revealAll();
    m_animSettings.introPlayed = true;
    emit si_animSettingsChanged(m_animSettings);
}

void RecogView::playIntro()
{
    if (m_introRunning || m_animSettings.introPlayed)
        return;
    const RecogDoc& d = *m_recogDoc;
    const bool neural = d.recogMethod() >= 4;
    double target = 100.0;
    if (neural) {
        const double v = d.toneAreaData().fullAmpl();
        target = qBound(0.1, v > 0.0 ? 5.0 / v : 0.0, 10000.0);
    }
    Gui* gui = Gui::instance();
    const bool animate = soundState() == 0 && isCurrentView() && !(gui && gui->isSilent());
    if (!animate) {
        revealWithoutAnimation(neural, target);
        return;
    }

    QPointer<RecogView> self(this);
    m_introRunning = true;
    // Restored when the introduction ends, however it ends.
    WaitCursor wait(true);
    const auto step = [this, &self](double seconds, const std::function<void(double)>& at) {
        // One phase: at(w) with w rising from 0 to 1 over the duration, every 20 ms.
        QElapsedTimer t;
        t.start();
        const double total = seconds * g_introTimeScale;
        double lastStep = -1.0;
        for (;;) {
            QApplication::processEvents();
            if (!self)
                return false;
            const double elapsed = t.elapsed() / 1000.0;
            const double w = total > 0.0 ? std::min(1.0, elapsed / total) : 1.0;
            if (w >= 1.0 || elapsed - lastStep >= 0.02 * g_introTimeScale) {
                at(w);
                if (!self)
                    return false;
                lastStep = elapsed;
            }
            if (w >= 1.0)
                return true;
            QThread::msleep(5);
        }
    };

    // 1. background on
    RecogViewSettings s = m_viewSettings;
    s.showBackgr = true;
    if (neural && d.contentInfo().instrSet().isNotPianoOnly())
        s.backgrColors = true;
    setViewSettings(s);
    if (!self)
        return;
    // 2. fade in the background
    const int sliderAt100 = intensityToSlider(IntensBackgr, 100.0);
    if (!step(2.0, [&](double w) { setIntensity(IntensBackgr, sliderToIntensity(IntensBackgr, int(std::lround(sliderAt100 * w))), false); }))
        return;
    // 3. raw tones and onsets for the neural methods
    if (neural) {
        s = m_viewSettings;
        s.rawTones = true;
        s.onsets = true;
        setViewSettings(s);
        if (!self)
            return;
        const int from = intensityToSlider(IntensBackgr, m_intensities[IntensBackgr]);
        const int to = intensityToSlider(IntensBackgr, target);
        if (!step(1.0, [&](double w) { setIntensity(IntensBackgr, sliderToIntensity(IntensBackgr, int(std::lround(from + (to - from) * w))), false); }))
            return;
    }
    // 4. beat elements one by one
    s = m_viewSettings;
    s.showBeat = true;
    setViewSettings(s);
    if (!self)
        return;
    double visFrom = 0.0;
    double visTo = 0.0;
    visibleTimeRange(0.0, visFrom, visTo);
    const BeatTable& beats = d.beatTable();
    for (int n = 0; n < beats.markers.size(); ++n) {
        m_animSettings.beatsShown = n;
        emit si_animSettingsChanged(m_animSettings);
        if (!self)
            return;
        if (!introWait(0.1))
            return;
        if (beats.markers.at(n).position * beats.tickLength > visTo)
            break;
    }
    m_animSettings.beatsShown = INT_MAX;
    emit si_animSettingsChanged(m_animSettings);
    if (!self)
        return;
    if (!introWait(0.5))
        return;
    // 5. tone boxes
    setIntensity(IntensTones, 0.4, false);
    if (!self)
        return;
    setMouseFadeOpacity(0.0);
    if (!self)
        return;
    s = m_viewSettings;
    s.showTones = true;
    s.onlyOnMouseMove = true;
    setViewSettings(s);
    if (!self)
        return;
    if (!introWait(0.5))
        return;
    // 6. fade in the tone boxes
    if (!step(1.5, [&](double w) {
            m_mouseFadeHold = std::max(m_mouseFadeHold, introNow() + 2.0);
            if (m_mouseFadeOpacity != w) {
                m_mouseFadeOpacity = w;
                emit si_mouseFadeOpacityChanged(w);
                if (!self)
                    return;
            }
            m_animSettings.tonesShown = w;
            emit si_animSettingsChanged(m_animSettings);
        }))
        return;
    // 7. final state
    s = m_viewSettings;
    s.onlyOnMouseMove = neural;
    setViewSettings(s);
    if (!self)
        return;
    m_animSettings.complete = true;
    emit si_animSettingsChanged(m_animSettings);
    if (!self)
        return;
    m_animSettings.introPlayed = true;
    emit si_animSettingsChanged(m_animSettings);
    if (!self)
        return;
    m_introRunning = false;
}
