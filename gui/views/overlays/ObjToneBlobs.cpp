/*
 * Draws a pulsing ellipse at each sounding tone of one document. Note-on signals append a blob
 * with its start time, note-off signals remove it, and leaving the play state clears the list. The
 * GUI timer only requests repaints; the size is computed from the blob's age when painting. The
 * list has to be non-empty for anything to be visible, which fixes the order of changing the list
 * and repainting.
 */
#include "views/overlays/ObjToneBlobs.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "tools/Tools.h"
#include "views/RecogView.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

ObjToneBlobs::ObjToneBlobs(RecogView* view, QWidget* host)
    : m_doc(view->recogDoc())
    , m_view(view)
    , m_host(host)
{
    // Kernel, sound manager and Gui are looked up just once, so they must exist by now for the
    // signals to arrive.
    Kernel* kernel = Kernel::instance();
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr) {
        connect(sound, &SoundManager::si_noteOn, this, &ObjToneBlobs::on_noteOn);
        connect(sound, &SoundManager::si_noteOff, this, &ObjToneBlobs::on_noteOff);
        connect(sound, &SoundManager::si_soundStateChanged, this,
                [this](SoundManager::SoundState state) { on_soundStateChanged(int(state)); });
    }
    if (Gui* gui = Gui::instance())
        connect(gui, &Gui::si_timer, this, &ObjToneBlobs::on_timer);
}

bool ObjToneBlobs::isVisible() const
{
    const RecogViewSettings s = m_view->viewSettings();
    return s.showTones && m_view->isRecogDisplayMode() && s.blobs && !m_toneBlobs.isEmpty();
}

// The stored voice and tone numbers may no longer fit the document's current result, so both are
// checked against it before the view is asked. A count below 1 falls back to the default stripe,
// because callers divide by the count.
int ObjToneBlobs::stripeCount(int i, int* index) const
{
    const ToneBlob& b = m_toneBlobs.at(i);
    ToneStripe stripe;
    const auto& tones = m_doc->result().tones;
    if (b.voice >= 0 && b.voice < m_doc->voiceTable().voiceCount() && b.voice < tones.size() && b.tone >= 0
        && b.tone < tones.at(b.voice).size())
        stripe = m_view->toneStripe(b.voice, b.tone, m_view->soundSettings().quantised);
    if (stripe.count < 1)
        stripe = ToneStripe();
    if (index)
        *index = stripe.index;
    return stripe.count;
}

QPointF ObjToneBlobs::blobCenter(int i) const
{
    const ToneBlob& b = m_toneBlobs.at(i);
    int index = 0;
    const int count = stripeCount(i, &index);
    const double h = m_view->semitoneHeight();
    // The offset equals the smallest radius, so a blob at that size touches the start of its tone
    // with its left side.
    const double x = m_view->timeToPix(b.toneTime, true) + h * minRadiusFactor / count;
    double y = m_view->pitchToY(b.pitch);
    if (count > 1)
        y = (y - h / 2) + h / count * index + h / count / 2;
    return QPointF(x, y);
}

double ObjToneBlobs::blobRadius(int i, double now) const
{
    const ToneBlob& b = m_toneBlobs.at(i);
    const double h = m_view->semitoneHeight();
    const double rMin = h * minRadiusFactor / stripeCount(i);
    const double rMax = h * maxRadiusFactor;
    const double age = now - b.start;
    // At age 0 a velocity of 127 gives rMax and a velocity of 0 gives rMin; the exponential scales
    // only the part above rMin.
    return std::exp(decayRate * age) * (b.velocity / 127.0) * (rMax - rMin) + rMin;
}

QRect ObjToneBlobs::blobArea(int i) const
{
    const QPointF c = blobCenter(i);
    // Takes the upper radius plus 2 pixels instead of the present one, so the area also covers the
    // ellipse of an earlier, larger frame.
    const double half = m_view->semitoneHeight() * maxRadiusFactor + 2;
    const int left = int(std::floor(c.x() - half));
    const int top = int(std::floor(c.y() - half));
    const int right = int(std::ceil(c.x() + half));
    const int bottom = int(std::ceil(c.y() + half));
    // This QRect constructor includes its bottom right point, hence the -1.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void ObjToneBlobs::repaintBlob(int i)
{
    if (m_host && isVisible())
        m_host->update(blobArea(i));
}

void ObjToneBlobs::on_noteOn(RecogDoc* pDoc, int nVoice, int nPitch, int nVel, double dTime0, int nTone)
{
    // The signals carry the document they belong to, and notes of other documents are ignored.
    if (pDoc != m_doc)
        return;
    ToneBlob b;
    b.start = getTime();
    b.voice = nVoice;
    b.pitch = nPitch;
    b.velocity = nVel;
    b.toneTime = dTime0;
    b.tone = nTone;
    m_toneBlobs.append(b);
    // Has to follow the append, since an empty list counts as not visible and would suppress the
    // repaint.
    repaintBlob(m_toneBlobs.size() - 1);
}

void ObjToneBlobs::on_noteOff(RecogDoc* pDoc, int nVoice, int nPitch)
{
    if (pDoc != m_doc)
        return;
    for (int i = 0; i < m_toneBlobs.size(); ++i) {
        if (m_toneBlobs.at(i).voice == nVoice && m_toneBlobs.at(i).pitch == nPitch) {
            // Repainting comes first because it needs the blob's place, and because removing the
            // last blob makes isVisible false. Only the oldest match goes, so a second blob of the
            // same voice and pitch stays until its own note-off.
            repaintBlob(i);
            m_toneBlobs.remove(i);
            return;
        }
    }
}

void ObjToneBlobs::on_timer()
{
    if (!isVisible())
        return;
    for (int i = 0; i < m_toneBlobs.size(); ++i)
        repaintBlob(i);
}

void ObjToneBlobs::on_soundStateChanged(int state)
{
    // Every state but SoundPlay clears the blobs, dragging with SoundMouse included, so none is
    // left waiting for a note-off.
    if (state == SoundManager::SoundPlay || m_toneBlobs.isEmpty())
        return;
    for (int i = 0; i < m_toneBlobs.size(); ++i)
        repaintBlob(i);
    m_toneBlobs.clear();
}

void ObjToneBlobs::paint(QPainter* p, const QRect&)
{
    if (!isVisible())
        return;
    const RecogViewSettings s = m_view->viewSettings();
    const int anchor = m_view->selection().anchorVoice;
    const QVector<QColor>& colours = m_doc->voiceTable().voiceColors();
    const int voices = m_doc->voiceTable().voiceCount();
    // Read once so that all blobs of a frame are sized for the same moment.
    const double now = getTime();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    for (int i = 0; i < m_toneBlobs.size(); ++i) {
        const ToneBlob& b = m_toneBlobs.at(i);
        // Skips voices that the table no longer has or the view's voice selection leaves out;
        // their blobs stay in the list.
        if (b.voice < 0 || b.voice >= voices || !s.voiceSel.contains(b.voice, anchor))
            continue;
        QColor c = b.voice < colours.size() ? colours.at(b.voice) : QColor(Qt::black);
        c.setAlpha(100);
        p->setBrush(c);
        const double r = blobRadius(i, now);
        p->drawEllipse(blobCenter(i), r, r);
    }
    p->restore();
}
