/*
 * Shows the recording's spectrum as a grey background with beat and play-position elements painted
 * over it. paintBackgr asks spectrumImage for the pixels, which maps device pixels to samples and
 * frequencies, interpolates between neighbours in both directions and shares the columns among
 * threads, using buffers kept in the widget. Signals from the document and the view either mark
 * the background stale or just request a repaint of the foreground. Mouse input goes to the object
 * manager first; what it declines moves the play position, starts an intensity drag or triggers
 * the sound bar. Axis changes while the widget is hidden are held back until it is shown.
 */
#include "views/SpecWidget.h"

#include "analysis/CWaveSpectrum.h"
#include "app/App.h"
#include "app/Kernel.h"
#include "bars/SoundBar.h"
#include "codes/ValueCodes.h"
#include "document/RecogDoc.h"
#include "research/SpecSampleChart.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "views/ObjManager.h"
#include "views/ViewBackgrFrame.h"
#include "views/overlays/ObjIntensity.h"
#include "views/overlays/ObjTimeElems.h"
#include "views/overlays/ObjBeatElems.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QPainter>
#include <QStatusBar>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The grey palette: entry k has red = green = blue = 255 - k.
const std::array<QRgb, 256>& specWidgetPalette()
{
    // Built on the first call and constant afterwards, so the painting threads can read it without
    // a lock.
    static const std::array<QRgb, 256> palette = [] {
        std::array<QRgb, 256> p{};
        for (int k = 0; k < 256; ++k)
            p[size_t(k)] = qRgb(255 - k, 255 - k, 255 - k);
        return p;
    }();
    return palette;
}

// Follows the chain from the Gui to the sound bar's action and stops at the first null, so the
// call does nothing while the window or the bar is absent.
void specWidgetTriggerSoundBar(int which)
{
    Gui* gui = Gui::instance();
    MainWindow* window = gui ? gui->mainWindow() : nullptr;
    SoundBar* bar = window ? window->soundBar() : nullptr;
    if (QAction* action = bar ? bar->playAction(which) : nullptr)
        triggerIfEnabled(action);
}

// Allocates only when the size in device pixels or the format differs. A reused image still holds
// its old pixels, so the caller has to overwrite or fill all of it.
void specWidgetReuseImage(QImage& image, const QSize& size, qreal dpr)
{
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Set on each call, because an image of unchanged size may be wanted for another ratio.
    image.setDevicePixelRatio(dpr);
}

} // namespace

// The view must not be null: the initialisers already read its document and settings.
// m_viewSettings is a copy, kept so that on_viewSettingsChanged can tell what has changed.
SpecWidget::SpecWidget(RecogView* view, ScrollZoomWidget* timeBar, ScrollZoomWidget* frqBar, QWidget* parent)
    : ScrollZoomBackgrWidget(timeBar, frqBar, parent)
    , m_doc(view->recogDoc())
    , m_view(view)
    , m_viewSettings(view->viewSettings())
{
    setObjectName(QStringLiteral("specWidget"));
    // Moves must arrive without a pressed button too, for hovering and for the mouse sound mode in
    // mouseMoveEvent.
    setMouseTracking(true);
    m_objManager = new ObjManager(this);
    Gui* gui = Gui::instance();
    if (gui && gui->mainWindow())
        m_objManager->setStatusBar(gui->mainWindow()->statusBar());
    // Hit-test and paint order: play position, beat elements, intensity.
    m_objTimeElems = new ObjTimeElems(view, this);
    m_objManager->addObj(m_objTimeElems);
    m_objBeatElems = new ObjBeatElems(view, 0, this);
    m_objManager->addObj(m_objBeatElems);
    m_objIntensity = new ObjIntensity(view, this);
    m_objManager->addObj(m_objIntensity);
    setAutoScrollMode(Qt::LeftButton);
    setAutoScrollParams(10, 0.5);

    connect(m_doc, &AbstractDoc::si_changed, this, &SpecWidget::on_docChanged);
    connect(m_doc, &RecogDoc::si_playCursorChanged, this, &SpecWidget::on_playCursorChanged);
    connect(m_doc, &RecogDoc::si_playStartChanged, this, &SpecWidget::on_playStartChanged);
    connect(view, &RecogView::si_intensityChanged, this, &SpecWidget::on_viewIntensityChanged);
    connect(view, &RecogView::si_viewSettingsChanged, this, &SpecWidget::on_viewSettingsChanged);
    connect(view, &RecogView::si_animSettingsChanged, this, &SpecWidget::on_animSettingsChanged);
    connect(view, &RecogView::si_forschSettingsChanged, this, &SpecWidget::on_forschSettingsChanged);
    connect(view, &RecogView::si_lightingTimeLineChanged, this, &SpecWidget::on_lightingTimeLineChanged);
    connect(view, &RecogView::si_lightingRectChanged, this, &SpecWidget::on_lightingRectChanged);
}

SpecWidget::~SpecWidget() = default;

// Values outside the range are clamped before the lookup: 300 gives the black of 255, -5 the white
// of 0.
QRgb SpecWidget::greyOf(int v)
{
    return specWidgetPalette()[size_t(std::clamp(v, 0, 255))];
}

// ---------------------------------------------------------------- reactions

void SpecWidget::on_docChanged(int)
{
    // The hover may describe an element that the change removed, so it is dropped, except while a
    // drag is being tracked.
    if (!m_objManager->isTracking())
        m_objManager->setHover(nullptr, ObjHoverInfo());
    update();
}

void SpecWidget::on_playCursorChanged(double dTimeNew, double dTimeOld)
{
    // Both places are repainted: the old one to erase the marker, the new one to show it.
    m_objTimeElems->repaintMarker(dTimeOld);
    m_objTimeElems->repaintMarker(dTimeNew);
}

void SpecWidget::on_playStartChanged(double dTimeNew, double dTimeOld)
{
    m_objTimeElems->repaintMarker(dTimeOld);
    m_objTimeElems->repaintMarker(dTimeNew);
}

void SpecWidget::on_viewIntensityChanged(RecogView::IntensityKind kind, double)
{
    // Only the background intensity enters spectrumImage, so the other kinds leave the cached
    // image valid.
    if (kind != RecogView::IntensBackgr)
        return;
    invalidateBackgr();
    update();
}

void SpecWidget::on_viewSettingsChanged(const RecogViewSettings& s)
{
    // The comparison needs the old copy, so m_viewSettings may be replaced only after it. update()
    // merely schedules the painting, which therefore already sees the new settings.
    if (s.showBackgr != m_viewSettings.showBackgr)
        invalidateBackgr();
    update();
    m_viewSettings = s;
    m_objManager->setHover(nullptr, ObjHoverInfo());
}

void SpecWidget::on_animSettingsChanged()
{
    update();
}

void SpecWidget::on_forschSettingsChanged()
{
    update();
}

void SpecWidget::on_lightingTimeLineChanged(double dTimeNew, bool, double dTimeOld)
{
    m_objTimeElems->repaintTimeLine(dTimeOld);
    m_objTimeElems->repaintTimeLine(dTimeNew);
}

void SpecWidget::on_lightingRectChanged()
{
    update();
}

// ---------------------------------------------------------------- input

void SpecWidget::mousePressEvent(QMouseEvent* e)
{
    // The objects come first; the code below runs only for a press that the manager did not take.
    if (m_objManager->mousePressEvent(e, Qt::RightButton))
        return;
    if (e->button() == Qt::LeftButton) {
        m_view->setSelection(RecogSel(), false, RecogView::SelDefault);
        m_view->setPlayPosition(m_view->pixToTime(e->pos().x(), true));
        // A click into empty space drags the play position from there.
        m_objManager->setHover(m_objTimeElems, ObjTimeElems::playPositionHover());
        // The press is handed over a second time, now with the play position as the hovered
        // object, so that the manager starts the drag on it. The hover has to be set before this
        // call.
        m_objManager->mousePressEvent(e, 0);
    } else if (e->button() == Qt::RightButton) {
        // A right drag on the play position sets the display intensity.
        if (m_objManager->hoveredObj() == m_objTimeElems && m_objIntensity->dragAllowed()) {
            // Swaps the hovered object from the play position to the intensity before the press is
            // repeated, so the drag belongs to the intensity.
            m_objManager->setHover(m_objIntensity, ObjIntensity::dragHover());
            m_objManager->mousePressEvent(e, 0);
        }
    }
}

void SpecWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // Remembered before the base class runs: a middle release that ends a drag must not switch the
    // mode as well.
    const bool endedDrag = m_objManager->mouseReleaseEvent();
    ScrollZoomBackgrWidget::mouseReleaseEvent(e);
    // The middle button switches the mouse mode.
    if (!endedDrag && e->button() == Qt::MiddleButton)
        specWidgetTriggerSoundBar(1);
}

void SpecWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_objManager->mouseDoubleClickEvent(e) || e->button() != Qt::LeftButton)
        return;
    m_view->setPlayPosition(m_view->pixToTime(e->pos().x(), true));
    specWidgetTriggerSoundBar(0);
}

void SpecWidget::mouseMoveEvent(QMouseEvent* e)
{
    // A move used by an object, such as a running drag, neither shifts the play position below nor
    // opens the research chart.
    if (m_objManager->mouseMoveEvent(e))
        return;
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    // In this sound state the play position follows the mouse with no button held.
    if (sound && sound->soundState() == SoundManager::SoundMouse)
        m_view->setPlayPosition(m_view->pixToTime(e->pos().x(), true));
    App* app = App::instance();
    if (app && app->isForschung()) {
        setCursor(Qt::CrossCursor);
        const CWaveSpectrum* spectrum = m_doc->spectrum(0);
        if (spectrum && spectrum->numSamples() > 0 && spectrum->numFrqs() > 0) {
            // The mouse can lie outside the recorded range, so both indices are clamped to the
            // spectrum. With 1000 samples, a computed index of 1200 becomes 999.
            const int s = std::clamp(m_doc->timeToSample(m_view->pixToTime(e->pos().x(), true)), 0,
                                     spectrum->numSamples() - 1);
            const int f = std::clamp(spectrum->frqToIndex(m_view->yToFrq(e->pos().y() + 1)), 0,
                                     spectrum->numFrqs() - 1);
            forsch_showSpecSampleChart(*spectrum, s, f, true, true);
        }
    }
}

void SpecWidget::leaveEvent(QEvent* e)
{
    m_objManager->leave();
    ScrollZoomBackgrWidget::leaveEvent(e);
}

void SpecWidget::contextMenuEvent(QContextMenuEvent* e)
{
    m_objManager->contextMenuEvent(e);
}

void SpecWidget::resizeEvent(QResizeEvent* e)
{
    // While hidden, only QWidget's own handling runs and the resize is noted; showEvent makes up
    // for it.
    if (!isVisible()) {
        m_resizePending = true;
        QWidget::resizeEvent(e);
        return;
    }
    m_resizePending = false;
    ScrollZoomBackgrWidget::resizeEvent(e);
}

void SpecWidget::showEvent(QShowEvent* e)
{
    ScrollZoomBackgrWidget::showEvent(e);
    if (m_resizePending) {
        // Replays the held-back resize with the present size. The widget counts as visible by now,
        // so resizeEvent takes its normal path and clears the flag.
        QResizeEvent resize(size(), size());
        resizeEvent(&resize);
    }
}

bool SpecWidget::zoomSteps(double steps)
{
    // Steps multiply, so equal steps in and out cancel: 2 steps give 1.1025, -2 steps its
    // reciprocal.
    return zoomFactor(std::pow(1.05, steps));
}

bool SpecWidget::zoomFactor(double factor)
{
    m_view->zoomTimeAxisBy(factor);
    return true;
}

void SpecWidget::doScrZUpdate(bool bScroll, int dx, int dy)
{
    ScrollZoomBackgrWidget::doScrZUpdate(bScroll, dx, dy);
    if (!bScroll || dy == 0)
        return;
    // After a vertical scroll the whole widget is repainted if bar numbers or the sample measure
    // are on; other updates are left to the base class.
    const RecogViewSettings s = m_view->viewSettings();
    if ((s.showBeat && s.barNumbers) || m_view->forschSettings().sampleMeas)
        update();
}

// ---------------------------------------------------------------- painting

QImage SpecWidget::spectrumImage(const QRect& work, qreal dpr)
{
    // The axis totals are divisors further down, so an axis without extent has to end here.
    if (!m_viewSettings.showBackgr || work.isEmpty() || xTotal() <= 0 || yTotal() <= 0)
        return QImage();
    const CWaveSpectrum* first = m_doc->spectrum(0);
    if (!first)
        return QImage();
    // The second channel's spectrum when the document has two channels and
    // one of the same layout; the sizes used never exceed what the spectra
    // hold.
    const CWaveSpectrum* second = m_doc->channelCount() > 1 ? m_doc->spectrum(1) : nullptr;
    // The smallest count of all sources, so that one pair of indices is valid for the document and
    // both spectra.
    int n = std::min(m_doc->sampleCount(), first->numSamples());
    int f = first->numFrqs();
    if (second) {
        n = std::min(n, second->numSamples());
        f = std::min(f, second->numFrqs());
    }
    // Interpolation reads two neighbours in each direction, so one sample or one frequency is not
    // enough.
    if (n < 2 || f < 2)
        return QImage();

    QImage& image = m_image;
    specWidgetReuseImage(image, work.size() * dpr, dpr);
    const int w = image.width();
    const int h = image.height();
    // The extra half lets the top level be reached just below full energy: at intensity 1, a value
    // of 0.999 gives int(255.24) = 255, where a factor of 255 would give 254.
    const double k = m_view->intensity(RecogView::IntensBackgr) * 255.5;
    // cx and cy are the image's corner on the whole zoomed axis, in device pixels. With 10000
    // samples on 2000 pixels at ratio 2, a device pixel spans 2.5 samples; for cx = 0, column 3
    // lies at s = 7.5, so u = 7 and t = 0.5.
    const double cx = dpr * (work.left() + xStart());
    const double cy = dpr * (work.top() + yStart());
    const double samplesPerPix = double(n) / (dpr * xTotal());
    const double frqsPerPix = double(f) / (dpr * yTotal());

    // Per column: the spectrum sample u and its weight t.
    m_colU.resize(size_t(w));
    m_colT.resize(size_t(w));
    for (int m = 0; m < w; ++m) {
        const double s = (m + cx) * samplesPerPix;
        int u = int(s);
        float t = float(s - u);
        // Sample u + 1 is read as well, so u may be at most n - 2. With n = 100, s = 99.4 becomes
        // u = 98 with weight 0.99; positions before the start show sample 0 alone. Testing s
        // itself matters because int(-0.5) is 0.
        if (u >= n - 1 || s < 0) {
            u = s < 0 ? 0 : n - 2;
            t = s < 0 ? 0.0f : 0.99f;
        }
        m_colU[size_t(m)] = u;
        m_colT[size_t(m)] = t;
    }
    // Per row: the frequency index b (from the lowest) and its weight a.
    m_rowB.resize(size_t(h));
    m_rowA.resize(size_t(h));
    int bMin = f;
    int bMax = 0;
    for (int i = 0; i < h; ++i) {
        // r counts from the top, where the highest frequency lies, and the weight a leans towards
        // the lower neighbour b - 1. With f = 256, r = 10.25 gives b = 245 and a = 0.25.
        const double r = (i + cy) * frqsPerPix;
        int b = f - 1 - int(r);
        float a = float(r - int(r));
        // b stays at 1 or above so that b - 1 exists: with f = 256, r = 255.3 would give b = 0 and
        // becomes b = 1 with weight 0.99. Rows above the axis take the top frequency alone.
        if (b <= 0 || r < 0) {
            b = r < 0 ? f - 1 : 1;
            a = r < 0 ? 0.0f : 0.99f;
        }
        b = std::min(b, f - 1);
        m_rowB[size_t(i)] = b;
        m_rowA[size_t(i)] = a;
        // The range includes b - 1, the lower neighbour that the row blend reads. Frequencies
        // outside it are not decoded at all.
        bMin = std::min(bMin, b - 1);
        bMax = std::max(bMax, b);
    }

    // Column blocks: the time-interpolated values of the frequencies in use
    // for a block of columns, frequency-major, then the rows of the block.
    // The blocks are shared out among threads, each with a buffer of its own.
    const double* dec = cubicCode8::decodeTable();
    const QRgb* palette = specWidgetPalette().data();
    // With two channels the decoded values are added first, so a half turns the sum into their
    // mean.
    const float scale = second ? 0.5f : 1.0f;
    const float kf = float(k);
    constexpr int block = 64;
    const int span = bMax - bMin + 1;
    // Rounds up, so a narrower last block covers the rest: w = 1000 gives 16 blocks, the last one
    // 40 columns wide.
    const int blocks = (w + block - 1) / block;
    const int threads = std::max(1, std::min({ QThread::idealThreadCount(), blocks, 8 }));
    // All buffers get their size here, before any thread starts; the threads only write into them.
    // The list grows but does not shrink, which saves allocations on later paints.
    if (int(m_colBuffers.size()) < threads)
        m_colBuffers.resize(size_t(threads));
    for (int i = 0; i < threads; ++i)
        m_colBuffers[size_t(i)].resize(size_t(span) * block);
    // Works in two passes per block. The first blends two samples in time for each column and
    // frequency, the second blends two frequencies for each pixel, so a value is decoded once per
    // column however many rows show it.
    const auto paintBlocks = [&](int firstBlock, int endBlock, std::vector<float>& cols) {
        for (int bl = firstBlock; bl < endBlock; ++bl) {
            const int m0 = bl * block;
            const int bw = std::min(block, w - m0);
            for (int j = 0; j < bw; ++j) {
                const int u = m_colU[size_t(m0 + j)];
                const float t = m_colT[size_t(m0 + j)];
                const CSpecSample::Element* a0 = first->sample(u).values.data();
                const CSpecSample::Element* a1 = first->sample(u + 1).values.data();
                const CSpecSample::Element* c0 = second ? second->sample(u).values.data() : nullptr;
                const CSpecSample::Element* c1 = second ? second->sample(u + 1).values.data() : nullptr;
                // Column j of frequency b lands at (b - bMin) * block + j, which puts equal
                // frequencies of neighbouring columns side by side.
                float* out = cols.data() + j;
                for (int b = bMin; b <= bMax; ++b, out += block) {
                    float v0 = float(dec[a0[b].ampl]);
                    float v1 = float(dec[a1[b].ampl]);
                    if (c0) {
                        v0 += float(dec[c0[b].ampl]);
                        v1 += float(dec[c1[b].ampl]);
                    }
                    *out = scale * ((1.0f - t) * v0 + t * v1);
                }
            }
            for (int i = 0; i < h; ++i) {
                const float a = m_rowA[size_t(i)];
                // The lower neighbour lies one buffer row earlier and exists because bMin is at
                // most b - 1. With bMin = 100 and b = 103, hi starts at 192 and lo at 128.
                const float* hi = cols.data() + size_t(m_rowB[size_t(i)] - bMin) * block;
                const float* lo = hi - block;
                // Threads share the image lines but write different columns, since their blocks do
                // not overlap.
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(i)) + m0;
                for (int j = 0; j < bw; ++j) {
                    const float z = (1.0f - a) * hi[j] + a * lo[j];
                    // A high intensity or a loud value can exceed 255, so the index is clamped
                    // before the lookup.
                    const int v = std::clamp(int(z * kf), 0, 255);
                    line[j] = palette[v];
                }
            }
        }
    };
    if (threads == 1) {
        paintBlocks(0, blocks, m_colBuffers[0]);
    } else {
        QVector<int> parts(threads);
        for (int i = 0; i < threads; ++i)
            parts[i] = i;
        // A copy returned by an earlier call may still share the pixels, and scanLine would then
        // detach from several threads at once.
        uchar* bits = image.bits(); // detached once here, not from the threads
        Q_UNUSED(bits);
        // Returns only when all parts are done, so the lambdas may hold references to locals. The
        // borders join without gaps: 10 blocks on 4 threads split at 0, 2, 5, 7 and 10.
        QtConcurrent::blockingMap(parts, [&](int part) {
            paintBlocks(blocks * part / threads, blocks * (part + 1) / threads, m_colBuffers[size_t(part)]);
        });
    }
    // The caller's copy shares its pixels with m_image; copy on write keeps them intact when the
    // next call paints.
    return image;
}

void SpecWidget::paintBackgr(QPainter* p, const QRect& rect)
{
    ++m_backgrPaints;
    const QRect work = paintViewBackgrFrame(p, *this, rect);
    if (work.isEmpty())
        return;
    // Stays visible when spectrumImage returns null, so a missing spectrum looks like silence.
    p->fillRect(work, Qt::white);
    const QImage image = spectrumImage(work, p->device() ? p->device()->devicePixelRatioF() : 1.0);
    if (!image.isNull())
        p->drawImage(work.topLeft(), image);
}

QImage SpecWidget::renderBackgr(const QRect& rect, qreal dpr)
{
    QImage& image = m_renderImage;
    specWidgetReuseImage(image, rect.size() * dpr, dpr);
    // Clears the pixels of the previous use, since paintBackgr can return before it has covered
    // the rectangle.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Moves the rectangle's corner to the image origin, so paintBackgr can keep using widget
    // coordinates. The call counts in m_backgrPaints as well.
    p.translate(-rect.topLeft());
    paintBackgr(&p, rect);
    return image;
}

void SpecWidget::paintForegr(QPainter* p, const QRect& rect)
{
    const QRect work = clientRect() & rect;
    if (work.isEmpty())
        return;
    p->save();
    p->setClipRect(work, Qt::IntersectClip);
    // The time elements come last, so the play-position markers lie over the beat elements.
    m_objBeatElems->paint(p, work);
    m_objTimeElems->paint(p, work);
    p->restore();
}
