/*
 * Draws a recording's tone carpet as a time-pitch picture and turns mouse input into playback
 * positions, selections and overlay drags. Painting has two layers: paintBackgr produces the pitch
 * grid, carpet, raw tone bands and onset marks, and paintForegr puts the overlays on top.
 * Reactions to signals call invalidateBackgr when something in the lower layer changed, and update
 * alone when only overlays did. The carpet goes from a column source, directly or through the
 * column store, into per-thread blocks that mix neighbouring samples and write premultiplied
 * pixels. The row and column maps, the store and the buffers must be ready before those threads
 * start, because the threads share them.
 */
#include "views/ToneWidget.h"

#include "analysis/CToneCarpet.h"
#include "analysis/ProfileCaches.h"
#include "analysis/ToneAreaData.h"
#include "analysis/ToneRecog.h"
#include "app/Kernel.h"
#include "bars/SoundBar.h"
#include "codes/ValueCodes.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "pitch/PitchBasics.h"
#include "recog/OnsetValues2.h"
#include "recog/RecogInstrPool.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "spinner/WaitingSpinnerWidget.h"
#include "tools/GuiTools.h"
#include "views/CarpetColumnStore.h"
#include "views/ColorLegend.h"
#include "views/ManagedObj.h"
#include "views/ObjManager.h"
#include "views/RecogView.h"
#include "views/ViewBackgrFrame.h"
#include "views/overlays/ObjBeatElems.h"
#include "views/overlays/ObjIntensity.h"
#include "views/overlays/ObjRhythmTScale.h"
#include "views/overlays/ObjTimeElems.h"
#include "views/overlays/ObjToneBlobs.h"
#include "views/overlays/ObjTones.h"

#include <QBoxLayout>
#include <QSignalBlocker>
#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

// The document's carpet, while the document has one.
std::unique_ptr<CarpetColumnSource> docCarpetSource(RecogDoc* doc)
{
    // The carpet cache holds the carpet's samples: never ask beyond them.
    const int n = doc->toneRecog() && doc->toneCarpet()
        ? std::min(doc->sampleCount(), doc->toneCarpet()->numSamples())
        : 0;
    // Without a recognition or a carpet the source gets a null recognition together with the count
    // 0. carpetImage gives up below two samples, so it stops before a take would have to use that
    // null pointer.
    return std::make_unique<ToneRecogCarpetSource>(n > 0 ? doc->toneRecog() : nullptr, n);
}

// Mixed amplitudes smaller than this count as zero where writeCarpetBlock would divide by them.
constexpr double kTiny = 2.220446049250313e-14;

// Triggers an action of the main window's sound bar (0 start/stop, 1 the
// mouse mode) when it is visible and enabled.
void toneWidgetTriggerSoundBar(int which)
{
    // Each link from the Gui to the sound bar may be null, and a missing one turns the call into a
    // no-op.
    Gui* gui = Gui::instance();
    MainWindow* window = gui ? gui->mainWindow() : nullptr;
    SoundBar* bar = window ? window->soundBar() : nullptr;
    if (QAction* action = bar ? bar->playAction(which) : nullptr)
        triggerIfEnabled(action);
}

// The alteration of the note input (0 without an edit manager).
int toneWidgetInputAlteration()
{
    Gui* gui = Gui::instance();
    EditManager* edit = gui ? gui->editManager() : nullptr;
    return edit ? edit->inputState().alteration : 0;
}

} // namespace

// Both row pointers lead into the cached sample itself, nothing is copied. The sample is also the
// handle, so a caller has to finish reading the rows before passing it to release. The index must
// lie within the source's sample count.
const void* ToneRecogCarpetSource::take(int sample, const std::uint8_t*& level, const std::uint8_t*& second)
{
    const CCarpetCacheSample* s = m_recog->getCarpetEcoCacheSample(sample);
    level = s->level.data();
    second = s->onsetLevel.data();
    return s;
}

void ToneRecogCarpetSource::release(const void* handle)
{
    // A null handle is ignored, which matches columns that came from the store and never had a
    // take.
    if (handle)
        m_recog->unlockCarpetEcoCacheSample(static_cast<const CCarpetCacheSample*>(handle));
}

int ToneRecogCarpetSource::maxConcurrentSpan() const
{
    // The recognition's carpet cache keeps a window of 10,000 samples.
    constexpr int kCarpetCacheWindow = 10000;
    // Half the window is 5000 samples. carpetImage reads spans up to that size straight from the
    // cache and copies the columns of wider ones into the column store first.
    return kCarpetCacheWindow / 2;
}

// The view must already have its document and settings, as both are read here. The settings copies
// and the level index are the state that the change handlers later compare with to decide how much
// has to be redrawn.
ToneWidget::ToneWidget(RecogView* view, ScrollZoomWidget* timeBar, ScrollZoomWidget* pitchBar, QWidget* parent)
    : ScrollZoomBackgrWidget(timeBar, pitchBar, parent)
    , m_doc(view->recogDoc())
    , m_view(view)
    , m_columnStore(std::make_unique<CarpetColumnStore>())
{
    setObjectName(QStringLiteral("toneWidget"));
    m_viewSettings = view->viewSettings();
    m_soundSettings = view->soundSettings();
    m_levelIndex = m_doc->result().params.levelIndex();
    // The colour legend of the instrument classes at the top-right corner.
    {
        const int pool = m_doc->instrPool();
        const int n = m_doc->instrCount();
        const std::vector<int>& indices = instrIndicesOfGroup(pool);
        m_legend = new ColorLegend(n, this);
        QVector<QString> texts;
        QVector<QString> tips;
        for (int i = 0; i < n; ++i) {
            // Turns a legend slot into an instrument index; a slot beyond the group's list stands
            // for itself. With the list {4, 7}, slot 1 shows instrument 7 and slot 2 shows
            // instrument 2. updateColLegend and on_colLegendChanged use the same mapping and have
            // to stay in step with it, or colours end up under the wrong names.
            const int index = i < int(indices.size()) ? indices[size_t(i)] : i;
            texts.append(instrShortName(pool, index));
            tips.append(instrDescription(pool, index));
        }
        m_legend->setTexts(texts);
        m_legend->setToolTips(tips);
        m_legend->setCursor(Qt::ArrowCursor);
        m_legend->setMinimumHeight(1);
        auto* column = new QVBoxLayout;
        column->setContentsMargins(3, 3, 3, 3);
        column->addWidget(m_legend);
        column->addStretch();
        auto* row = new QHBoxLayout;
        row->setContentsMargins(3, 3, 3, 3);
        row->addStretch();
        row->addLayout(column);
        setLayout(row);
        // Scrolling moves the carpet, not the legend.
        setScrollChildren(false);
    }
    // Centred, leaving the carpet usable while it turns.
    m_spinner = new VezEdaviv::WaitingSpinnerWidget(this, true, false);
    setMouseTracking(true);
    m_objManager = new ObjManager(this);
    Gui* gui = Gui::instance();
    if (gui && gui->mainWindow())
        m_objManager->setStatusBar(gui->mainWindow()->statusBar());
    // The overlays in hit-test and paint order: play position, beat
    // elements, intensity, tone boxes, playing-tone highlights, rhythm time
    // scale.
    m_objTimeElems = new ObjTimeElems(view, this);
    addOverlay(m_objTimeElems);
    m_objBeatElems = new ObjBeatElems(view, 0, this);
    addOverlay(m_objBeatElems);
    m_objIntensity = new ObjIntensity(view, this);
    addOverlay(m_objIntensity);
    m_objTones = new ObjTones(view, this);
    addOverlay(m_objTones);
    m_objToneBlobs = new ObjToneBlobs(view, this);
    addOverlay(m_objToneBlobs);
    m_objRhythmTScale = new ObjRhythmTScale(view, 0, this);
    addOverlay(m_objRhythmTScale);
    setAutoScrollMode(Qt::LeftButton);
    setAutoScrollParams(10, 0.5);
    m_source = docCarpetSource(m_doc);

    updateColLegend();
    connect(m_legend, &ColorLegend::si_colorsChanged, this, &ToneWidget::on_colLegendChanged);
    connect(m_doc, &AbstractDoc::si_changed, this, &ToneWidget::on_docChanged);
    connect(m_doc, &RecogDoc::si_playCursorChanged, this, &ToneWidget::on_playCursorChanged);
    connect(m_doc, &RecogDoc::si_playStartChanged, this, &ToneWidget::on_playCursorChanged);
    if (RecogEditor* editor = m_doc->editor()) {
        connect(editor, &RecogEditor::si_finishingChanged, this, &ToneWidget::on_docFinishingChanged);
        // The signal reports only changes, so a widget created while the editor is already
        // finishing has to ask for the state once to get its spinner turning.
        if (editor->isFinishing())
            m_spinner->start();
    }
    connect(view, &RecogView::si_displayModeChanged, this, &ToneWidget::on_displayModeChanged);
    connect(view, &RecogView::si_intensityChanged, this,
            [this](RecogView::IntensityKind kind, double) { on_viewIntensityChanged(kind); });
    connect(view, &RecogView::si_viewSettingsChanged, this, &ToneWidget::on_viewSettingsChanged);
    connect(view, &RecogView::si_forschSettingsChanged, this, &ToneWidget::on_forschSettingsChanged);
    connect(view, &RecogView::si_soundSettingsChanged, this, &ToneWidget::on_soundSettingsChanged);
    for (auto sig : { &RecogView::si_animSettingsChanged })
        connect(view, sig, this, &ToneWidget::on_repaint);
    connect(view, &RecogView::si_lightingRectChanged, this, &ToneWidget::on_repaint);
    connect(view, &RecogView::si_lightingTonesChanged, this, &ToneWidget::on_repaint);
    connect(view, &RecogView::si_lightingTimeLineChanged, this, &ToneWidget::on_lightingTimeLineChanged);
    connect(view, &RecogView::si_rhythmTScaleStateChanged, this, &ToneWidget::on_repaint);
    connect(view, &RecogView::si_selectionChanged, this, &ToneWidget::on_repaint);
    connect(view, &RecogView::si_toneCursorBlinkVisibleChanged, this, &ToneWidget::on_repaint);
    connect(view, &RecogView::si_toneCursorTrackVisibleChanged, this, &ToneWidget::on_repaint);
    Kernel* kernel = Kernel::instance();
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        connect(sound, &SoundManager::si_soundStateChanged, this, &ToneWidget::on_soundStateChanged);
    // The note input's state decides the tone cursor and the input octave.
    if (EditManager* edit = gui ? gui->editManager() : nullptr)
        connect(edit, &EditManager::si_inputStateChanged, this, &ToneWidget::on_repaint);
    // mouseMoveEvent sets the fade opacity on every move, so a repaint is requested only when the
    // tones are shown and depend on mouse movement.
    connect(view, &RecogView::si_mouseFadeOpacityChanged, this, [this] {
        const RecogViewSettings s = m_view->viewSettings();
        if (s.showTones && s.onlyOnMouseMove)
            update();
    });
}

// Has to be defined in this file: m_buffers owns CarpetBuffers objects, and deleting them needs
// the complete type, which exists only here.
ToneWidget::~ToneWidget() = default;

void ToneWidget::addOverlay(ManagedObj* obj)
{
    m_objManager->addObj(obj);
}

// Replaces where the carpet's columns come from; a null source goes back to the document's own
// carpet.
void ToneWidget::setCarpetSource(std::unique_ptr<CarpetColumnSource> source)
{
    // Tested before the move below empties the pointer. The flag tells on_docChanged whether it
    // may replace the source after a new analysis or has to leave a source set from outside in
    // place.
    m_docSource = !source;
    m_source = source ? std::move(source) : docCarpetSource(m_doc);
    // The store still holds columns copied from the previous source, and the next fill must not
    // take them for columns of the new one.
    m_columnStore->clear();
    invalidateBackgr();
    update();
}

// ---------------------------------------------------------------- reactions

void ToneWidget::clearHover()
{
    m_objManager->setHover(nullptr, ObjHoverInfo());
}

void ToneWidget::on_repaint()
{
    update();
}

void ToneWidget::on_playCursorChanged(double dTimeNew, double dTimeOld)
{
    // Only the marker's old and new places are repainted, which keeps a moving play position from
    // redrawing the whole widget.
    m_objTimeElems->repaintMarker(dTimeOld);
    m_objTimeElems->repaintMarker(dTimeNew);
}

void ToneWidget::on_lightingTimeLineChanged(double dTimeNew, bool, double dTimeOld)
{
    m_objTimeElems->repaintTimeLine(dTimeOld);
    m_objTimeElems->repaintTimeLine(dTimeNew);
}

void ToneWidget::on_soundStateChanged()
{
    // The sound state can change which overlay may stay hovered. The time elements lose their
    // hover while edit input is active, the rhythm scale loses it while edit input is inactive.
    update();
    releaseTimeElemsHover();
    if (!m_view->isEditInputActive() && m_objManager->hoveredObj() == m_objRhythmTScale)
        clearHover();
}

void ToneWidget::on_docFinishingChanged(bool running)
{
    if (running)
        m_spinner->start();
    else
        m_spinner->stop();
}

void ToneWidget::releaseTimeElemsHover()
{
    // A running drag keeps its object: clearing the hover in the middle of tracking would take the
    // object away from the manager before the release.
    if (!m_objManager->isTracking() && m_view->isEditInputActive()
        && m_objManager->hoveredObj() == m_objTimeElems)
        clearHover();
}

void ToneWidget::on_docChanged(int nFlags)
{
    bool levelChanged = false;
    if (nFlags & RecogDoc::ChangedTones) {
        const int level = m_doc->result().params.levelIndex();
        // The tones flag covers far more than a change of level, so the level is compared with the
        // last one seen. Without this every tone edit would throw away the stored columns and
        // repaint the background.
        levelChanged = level != m_levelIndex;
        m_levelIndex = level;
    }
    // A hover may name a tone that the change has moved or removed. While tracking it is kept,
    // since a drag changes the document itself and would otherwise lose its own object.
    if (!m_objManager->isTracking())
        clearHover();
    // The level counts here because below method 4 the segment boundaries and instruments that
    // colour the carpet are read per level. Other tone changes leave the background as it is and
    // end in the plain update below.
    if ((nFlags & (RecogDoc::ChangedStdPitch | RecogDoc::ChangedOnsetSegments)) || levelChanged) {
        // A new analysis may have brought a carpet of another length.
        if (m_docSource)
            m_source = docCarpetSource(m_doc);
        // Cleared even when an outside source stays in place, so that the next wide paint reads
        // its columns anew.
        m_columnStore->clear();
        invalidateBackgr();
    }
    update();
}

void ToneWidget::on_displayModeChanged()
{
    update();
    clearHover();
}

void ToneWidget::on_viewIntensityChanged(int kind)
{
    if (kind == RecogView::IntensBackgr)
        invalidateBackgr();
    update();
}

void ToneWidget::on_viewSettingsChanged(const RecogViewSettings& s)
{
    // The reference aliases m_viewSettings, so the comparison must be done before the assignment
    // further down, or old and new would always be equal. The background painters read
    // m_viewSettings and see the new values at the next paint, which update only schedules.
    const RecogViewSettings& o = m_viewSettings;
    if (s.showBackgr != o.showBackgr || s.backgrColors != o.backgrColors || s.colorLegend != o.colorLegend
        || s.rawTones != o.rawTones || s.onsets != o.onsets || s.instrColors != o.instrColors) {
        invalidateBackgr();
        updateColLegend();
    }
    update();
    m_viewSettings = s;
    clearHover();
}

void ToneWidget::updateColLegend()
{
    // Reads the view's settings and not the widget's copy, because on_viewSettingsChanged calls
    // this before it refreshes that copy.
    const RecogViewSettings s = m_view->viewSettings();
    const std::vector<int>& indices = instrIndicesOfGroup(m_doc->instrPool());
    QVector<QColor> colors;
    for (int i = 0; i < m_legend->count(); ++i) {
        const int index = i < int(indices.size()) ? indices[size_t(i)] : i;
        colors.append(s.instrColors.value(index, QColor(Qt::black)));
    }
    {
        // Keeps the legend silent while its colours are set from the settings. Otherwise the
        // change could reach on_colLegendChanged, which writes the colours back into the settings
        // and so leads here again.
        const QSignalBlocker quiet(m_legend);
        m_legend->setColors(colors);
    }
    // The legend explains the coloured carpet, so it shows only when the background, its colours
    // and the legend option are all switched on.
    m_legend->setVisible(s.showBackgr && s.backgrColors && s.colorLegend);
}

void ToneWidget::on_colLegendChanged()
{
    const int pool = m_doc->instrPool();
    const int n = m_doc->instrCount();
    // Starts from the pool's default colours, so an instrument that no legend slot maps to gets
    // its default back. The picked colours are then placed by instrument index: with the list {2,
    // 0, 1} the first legend colour goes to entry 2. Indices outside the instrument count are
    // dropped.
    QVector<QColor> colors = RecogViewSettings::defaultInstrColors(pool);
    colors.resize(n);
    const std::vector<int>& indices = instrIndicesOfGroup(pool);
    const QVector<QColor> picked = m_legend->colors();
    for (int i = 0; i < n && i < picked.size(); ++i) {
        const int index = i < int(indices.size()) ? indices[size_t(i)] : i;
        if (index >= 0 && index < n)
            colors[index] = picked.at(i);
    }
    RecogViewSettings s = m_view->viewSettings();
    s.instrColors = colors;
    // The new colours go through the view and are not stored here; the widget's own copy follows
    // in on_viewSettingsChanged, which also repaints.
    m_view->setViewSettings(s);
}

void ToneWidget::on_forschSettingsChanged()
{
    invalidateBackgr();
    update();
}

void ToneWidget::on_soundSettingsChanged(const SoundSettings& s)
{
    // Of the sound settings only the quantised switch leads to a repaint. The hover is dropped
    // with it, because the element under the mouse may now lie elsewhere.
    if (s.quantised != m_soundSettings.quantised) {
        update();
        clearHover();
    }
    m_soundSettings = s;
}

// ---------------------------------------------------------------- input

void ToneWidget::setPlayCursor(double time)
{
    m_view->setPlayPosition(time);
}

// Offers a press to its takers in a fixed order: a tone insert in progress, then the overlays,
// then the empty carpet. Only a press that nobody took clears the selection and moves the play
// position.
void ToneWidget::mousePressEvent(QMouseEvent* e)
{
    if (m_view->isToneInserting()) {
        // A left click files the insert and drags the new tone's end at
        // once; other buttons do nothing meanwhile.
        if (e->button() != Qt::LeftButton)
            return;
        const int alteration = toneWidgetInputAlteration();
        if (m_view->finishToneInsert()) {
            // After the insert is filed, the selection's first tone is taken as the new one.
            // Setting the hover by hand and passing on the same press starts the end drag at once,
            // without a second click.
            const RecogSel sel = m_view->selection();
            if (sel.isTones() && !sel.selTones.isEmpty()) {
                const RecogSelTone t = sel.selTones.first();
                m_objManager->setHover(m_objTones, ObjTones::insertedToneHover(t.voice, t.index, alteration));
                m_objManager->mousePressEvent(e, Qt::RightButton);
            }
        }
        return;
    }
    if (m_objManager->mousePressEvent(e, Qt::RightButton))
        return;
    const Qt::MouseButton b = e->button();
    // Shift with the left button keeps the selection, while a right click clears it with or
    // without Shift. Other buttons fall through to the return below and change neither the
    // selection nor the play position.
    if ((b == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier)) || b == Qt::RightButton)
        m_view->setSelection(RecogSel(), false, RecogView::SelDefault);
    if (b != Qt::LeftButton && b != Qt::RightButton)
        return;
    setPlayCursor(m_view->pixToTime(e->pos().x(), true));
    if (b == Qt::LeftButton) {
        // A click into empty space drags the play position from there.
        m_objManager->setHover(m_objTimeElems, ObjTimeElems::playPositionHover());
        if (m_objManager->mousePressEvent(e, 0) && m_objManager->isTracking())
            return;
    } else {
        // The gate is pushed only around the move of the tone cursor; push and pop have to stay
        // paired, with no return between them.
        m_view->pushInputGate(false);
        m_view->moveToneCursorToPlayPos(0);
        m_view->popInputGate();
        // A right drag over the time markers or the rhythm scale sets the
        // display intensity.
        ManagedObj* hovered = m_objManager->hoveredObj();
        if ((hovered == m_objTimeElems || hovered == m_objRhythmTScale) && m_objIntensity->dragAllowed()) {
            m_objManager->setHover(m_objIntensity, ObjIntensity::dragHover());
            m_objManager->mousePressEvent(e, 0);
        }
    }
}

void ToneWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // The result has to be kept, because after this call the manager no longer tells whether a
    // drag was running. releaseTimeElemsHover comes afterwards for the same reason: it does
    // nothing while tracking lasts.
    const bool endedDrag = m_objManager->mouseReleaseEvent();
    releaseTimeElemsHover();
    ScrollZoomBackgrWidget::mouseReleaseEvent(e);
    // The middle button switches the mouse mode.
    if (!endedDrag && e->button() == Qt::MiddleButton)
        toneWidgetTriggerSoundBar(1);
}

void ToneWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_objManager->mouseDoubleClickEvent(e) || e->button() != Qt::LeftButton)
        return;
    // The position is set before the start/stop action, so that a start finds the play position at
    // the clicked time.
    setPlayCursor(m_view->pixToTime(e->pos().x(), true));
    toneWidgetTriggerSoundBar(0);
}

void ToneWidget::mouseMoveEvent(QMouseEvent* e)
{
    // Comes before all the early returns, so a move during an insert or an overlay drag also
    // affects the fade.
    m_view->setMouseFadeOpacity(-1.0);
    if (m_view->isToneInserting()) {
        m_view->toneInsertMouseMove(e);
        return;
    }
    if (m_objManager->mouseMoveEvent(e))
        return;
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    // In the mouse sound state the play position follows the pointer without a pressed button, but
    // only where neither an insert nor an overlay has taken the move.
    if (sound && sound->soundState() == SoundManager::SoundMouse)
        setPlayCursor(m_view->pixToTime(e->pos().x(), true));
}

void ToneWidget::leaveEvent(QEvent* e)
{
    m_objManager->leave();
    ScrollZoomBackgrWidget::leaveEvent(e);
}

void ToneWidget::contextMenuEvent(QContextMenuEvent* e)
{
    if (m_objManager->contextMenuEvent(e))
        return;
    m_view->showContextMenu();
}

bool ToneWidget::zoomSteps(double steps)
{
    // Each step multiplies the time zoom by 1.05, so two steps give 1.1025 and a step back cancels
    // a step forward exactly, apart from rounding. The pitch axis is left alone.
    return zoomFactor(std::pow(1.05, steps));
}

bool ToneWidget::zoomFactor(double factor)
{
    m_view->zoomTimeAxisBy(factor);
    return true;
}

void ToneWidget::doScrZUpdate(bool bScroll, int dx, int dy)
{
    ScrollZoomBackgrWidget::doScrZUpdate(bScroll, dx, dy);
    // The legend does not move with the carpet, because the constructor switched off scrolling of
    // child widgets. A shifted picture alone would not be enough around it, so everything is
    // repainted while the legend or the spinner is visible.
    if (bScroll && ((m_legend && m_legend->isVisible()) || (m_spinner && m_spinner->isVisible()))) {
        update();
        return;
    }
    if (!bScroll || dy == 0)
        return;
    const RecogViewSettings s = m_view->viewSettings();
    const int m = m_view->displayMode();
    // Reached only when scrolling vertically. If one of these layers is on, the shifted picture is
    // not enough and the widget repaints; a purely horizontal scroll has already returned above.
    if ((s.showBeat && s.barNumbers) || (m == 0 && (s.musicAccents || s.tempoCurve))
        || m_view->forschSettings().sampleMeas || m_view->rhythmTScaleState().onTones)
        update();
}

// ---------------------------------------------------------------- painting

void paintPitchGrid(QPainter* p, const RecogView* view, const QRect& rect)
{
    const RecogDoc* doc = view->recogDoc();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->fillRect(rect, Qt::white);
    const QColor light(QStringLiteral("#e6e6e6"));
    const QColor cLine(QStringLiteral("#004d33"));
    for (int pitch = doc->minPitch(); pitch <= doc->maxPitch(); ++pitch) {
        if (isBlackKey(pitch)) {
            // A pitch covers half a semitone on both sides of its centre. As y grows downwards,
            // the upper edge belongs to pitch + 0.5 and the height y1 - y0 is positive.
            const double y0 = view->pitchToY(pitch + 0.5);
            const double y1 = view->pitchToY(pitch - 0.5);
            p->fillRect(QRectF(rect.left(), y0, rect.width(), y1 - y0), light);
        }
        const int pc = pitchClass(pitch);
        // At pitch classes 0 and 5, which are C and F, two white keys meet without a grey
        // black-key stripe between them, so a line marks the border. C gets the stronger colour
        // and thereby marks the octaves.
        if (pc == 0 || pc == 5) {
            // Puts the line on the centre of a pixel row, so that a pen one pixel wide stays sharp
            // under antialiasing: an edge at 37.3 is drawn at 37.5 and fills row 37.
            const double y = std::floor(view->pitchToY(pitch - 0.5)) + 0.5;
            p->setPen(QPen(pc == 0 ? cLine : light, 1));
            p->drawLine(QPointF(rect.left() - 1, y), QPointF(rect.right() + 2, y));
        }
    }
    p->restore();
}

void ToneWidget::paintBackgr(QPainter* p, const QRect& rect)
{
    ++m_backgrPaints;
    // The frame is painted first and leaves the part that belongs to the carpet; nothing else is
    // drawn when that part is empty.
    const QRect work = paintViewBackgrFrame(p, *this, rect);
    if (work.isEmpty())
        return;
    p->save();
    p->setClipRect(work, Qt::IntersectClip);
    // The grid has to come first. The carpet image is transparent where the amplitude is low, so
    // the grid shows through it, and the bands and onset marks lie on top of both.
    paintPitchGrid(p, m_view, work);
    if (m_viewSettings.showBackgr) {
        paintCarpet(p, work);
        if (m_viewSettings.rawTones)
            paintRawToneBands(p, work);
        if (m_viewSettings.onsets)
            paintOnsets(p, work);
    }
    p->restore();
}

namespace {

// Gives image the size, reusing its buffer when it has that size already: a
// full-screen image at pixel ratio 2 is larger than what the C library keeps
// for reuse, so each new one would cost fresh pages on every paint. When the
// last image is still held elsewhere, writing to it makes a copy first.
void toneWidgetReuseImage(QImage& image, const QSize& size, qreal dpr)
{
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Set on every call, because a matching size does not imply a matching ratio: 800 x 600 at
    // ratio 2 and 1600 x 1200 at ratio 1 need the same buffer.
    image.setDevicePixelRatio(dpr);
}

} // namespace

QImage ToneWidget::renderBackgr(const QRect& rect, qreal dpr)
{
    QImage& image = m_renderImage;
    toneWidgetReuseImage(image, rect.size() * dpr, dpr);
    // The buffer is reused and still shows the previous picture, so it has to be wiped before
    // anything translucent is painted on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Lets paintBackgr work in widget coordinates while the rectangle's top-left corner lands on
    // the image's origin.
    p.translate(-rect.topLeft());
    paintBackgr(&p, rect);
    return image;
}

namespace {

// The segments of the recognition (tone areas below method 4, the neural
// result from 4 on) and the instruments and state of a (pitch, segment) cell.
class SegmentCells
{
public:
    // Keeps a pointer into the document's own boundary list, so an object of this class is good
    // only as long as that data stays unchanged; the painters build a new one for each paint. A
    // level outside the valid range leaves the pointer null, and count then returns 0.
    explicit SegmentCells(RecogDoc* doc) : m_doc(doc)
    {
        m_neural = doc->recogMethod() >= 4;
        m_level = doc->result().params.levelIndex();
        if (m_neural) {
            const OnsetSegmentData& seg = doc->onsetValues().segData;
            m_bounds = &seg.segStart;
            m_count = seg.segCount;
        } else {
            ToneAreaData& areas = doc->toneAreaData();
            if (m_level >= 0 && m_level < ToneAreaData::levelCount) {
                m_bounds = &areas.rowVector(m_level);
                m_count = areas.summaryValue(m_level);
            }
        }
        // The stored count is limited to the length of the list, so that an index below count can
        // be passed to boundary.
        if (m_bounds)
            m_count = std::min<int>(m_count, int(m_bounds->size()));
    }

    int count() const { return m_bounds ? m_count : 0; }
    // Needs 0 <= s < count(), which also rules out a null list.
    int boundary(int s) const { return (*m_bounds)[size_t(s)]; }
    // The segment holding a sample: binary search.
    int find(int sample) const
    {
        if (!count())
            return -1;
        // upper_bound finds the first start after the sample, and the segment before it holds the
        // sample. With starts {0, 100, 250}, sample 120 gives position 2 and so segment 1. A
        // sample ahead of the first start is counted to segment 0, one after the last start to the
        // last segment; -1 means that there are no segments.
        const auto b = m_bounds->begin();
        const int n = int(std::upper_bound(b, b + m_count, sample) - b) - 1;
        return std::max(0, n);
    }
    void instruments(int pitchIndex, int segment, std::vector<int>& out) const
    {
        // The caller reuses one vector for all cells, so it is emptied first. A tone area cell in
        // state 1 or without any instrument bit leaves it empty.
        out.clear();
        if (m_neural) {
            m_doc->onsetValues().segData.instrumentsAt(pitchIndex, segment, out);
            return;
        }
        const ToneAreaData::AreaEntry& e =
            m_doc->toneAreaData().entryAt(m_level, pitchIndex, segment, m_doc->stdPitch());
        if (e.state != 1 && e.instrMask != 0)
            instrMaskToIndices(e.instrMask, out);
    }
    int state(int pitchIndex, int segment) const
    {
        if (m_neural) {
            // The neural result keeps a state per instrument; here the states of the whole group
            // are combined into one for the cell.
            const std::vector<int>& slotList = instrIndicesOfGroup(m_doc->instrPool());
            return m_doc->onsetValues().segData.combinedSegmentState(slotList, pitchIndex, segment).state;
        }
        return m_doc->toneAreaData().entryAt(m_level, pitchIndex, segment, m_doc->stdPitch()).state;
    }

private:
    RecogDoc* m_doc;
    bool m_neural = false;
    int m_level = 0;
    const std::vector<std::int32_t>* m_bounds = nullptr;
    int m_count = 0;
};

} // namespace

void ToneWidget::paintCarpet(QPainter* p, const QRect& work)
{
    // The image is made at the painter's own pixel ratio and carries that ratio, so it covers the
    // work area exactly and is drawn without scaling.
    const QImage image = carpetImage(work, p->device()->devicePixelRatioF());
    if (!image.isNull())
        p->drawImage(work.topLeft(), image);
}

// The scratch memory of one worker thread, so that no two threads write to the same vectors. It is
// kept between paints to save the allocations. colorCount and colors describe the current segment,
// while blockTable and blockCount hold a copy for each column of the block.
struct ToneWidget::CarpetBuffers
{
    std::vector<int> colorCount;
    std::vector<QRgb> colors;
    std::vector<int> instr;
    std::vector<double> mixLevel;
    std::vector<double> mixSecond;
    std::vector<int> blockStripe;
    std::vector<QRgb> blockTable;
    std::vector<int> blockCount;
    // Per pitch and column of a block: the colour of the column's stripe.
    std::vector<QRgb> blockColour;
    // Per column of a block: the rows of its two samples (amplitude and
    // second row), the second's weight and the handles held meanwhile.
    std::vector<const std::uint8_t*> colA;
    std::vector<const std::uint8_t*> colB;
    std::vector<const std::uint8_t*> colA2;
    std::vector<const std::uint8_t*> colB2;
    std::vector<double> colT;
    std::vector<const void*> handles;
};

// What every step of a carpet image reads: how the carpet falls on the
// image's pixels, the colouring and where the pixels go.
struct ToneWidget::CarpetFrame
{
    int n = 0;    // carpet samples
    int rows = 0; // carpet rows, 10 per pitch from the bottom
    int w = 0;    // image size in device pixels
    int h = 0;
    qreal dpr = 1;
    double samplesPerPix = 0;
    double rowsPerPix = 0;
    // The image's first column and row on the carpet, in device pixels.
    double cx = 0;
    double cy = 0;
    double k = 0; // alpha per decoded amplitude
    const double* dec = nullptr;
    bool colours = false; // colour mode; grey mode otherwise
    // The hue of grey mode.
    double br = 0;
    double bg = 0;
    double bb = 0;
    int pitchCount = 0;
    int maxPerPitch = 1;
    QVector<QColor> instrColors;
    bool useStore = false; // the columns come from the store
    uchar* bits = nullptr;
    int stride = 0;
};

namespace {

// Columns go in blocks: for each column of a block the two samples are mixed
// once per carpet row (amplitude and, in grey mode, second row); the rows of
// the block are then written as contiguous runs.
constexpr int kCarpetBlock = 32;

// The segment holding sample u, going on from the previous column's segment
// (negative before the first).
int carpetSegmentOf(const SegmentCells& cells, int u, int segment)
{
    // Walks forward only, so the samples passed in must not fall from one call to the next. The
    // binary search is needed just once per run of blocks; after that the next boundary is usually
    // a step or none away.
    int sIdx = segment < 0 ? cells.find(u) : segment;
    while (sIdx + 1 < cells.count() && cells.boundary(sIdx + 1) <= u)
        ++sIdx;
    return sIdx;
}

// The colours of the instruments sounding per pitch in a segment: at most
// maxPerPitch a pitch (black without any) into colors, how many into
// colorCount.
void carpetSegmentColours(const SegmentCells& cells, int segment, const QVector<QColor>& instrColors,
                          int pitchCount, int maxPerPitch, std::vector<int>& instr, std::vector<QRgb>& colors,
                          std::vector<int>& colorCount)
{
    for (int pi = 0; pi < pitchCount; ++pi) {
        cells.instruments(pi, segment, instr);
        int cnt = 0;
        for (int idx : instr) {
            if (cnt >= maxPerPitch)
                break;
            colors[size_t(pi) * size_t(maxPerPitch) + size_t(cnt++)] =
                idx >= 0 && idx < instrColors.size() ? instrColors.at(idx).rgb() : qRgb(0, 0, 0);
        }
        if (cnt == 0)
            colors[size_t(pi) * size_t(maxPerPitch)] = qRgb(0, 0, 0);
        // At least one colour is counted even for a silent pitch, whose first entry was set to
        // black. stripeColours takes a remainder by this count, so it must not be 0.
        colorCount[size_t(pi)] = std::max(1, cnt);
    }
}

// Per image row: the carpet row b (from the bottom) and its weight a.
void carpetRowMap(int h, double cy, double rowsPerPix, int rows, std::vector<int>& rowB, std::vector<double>& rowA)
{
    rowB.resize(size_t(h));
    rowA.resize(size_t(h));
    for (int i = 0; i < h; ++i) {
        // Image rows run downwards, carpet rows upwards. With 100 rows, 0.5 rows per pixel and cy
        // 0, image row 3 gives r = 1.5, so b = 98 and a = 0.5. The pixel then takes half of row 98
        // and half of row 97: the weight a belongs to the row below b.
        const double r = (i + cy) * rowsPerPix;
        const int y0 = int(r);
        int b = rows - y0 - 1;
        double a = r - y0;
        // Pixels at or below the lowest row are set to row 1 with nearly all the weight on row 0,
        // because writeCarpetBlock also reads row b - 1. The minimum below keeps b inside the
        // table at the top.
        if (b <= 0) {
            b = 1;
            a = 0.99;
        }
        rowB[size_t(i)] = std::min(b, rows - 1);
        rowA[size_t(i)] = a;
    }
}

// The two samples of every image column (the first given) and the weight of
// the second.
void carpetColumnMap(int w, double cx, double samplesPerPix, int n, std::vector<int>& colSample,
                     std::vector<double>& colWeight)
{
    colSample.resize(size_t(w));
    colWeight.resize(size_t(w));
    for (int m = 0; m < w; ++m) {
        // At 2.5 samples per pixel and cx 0, column 3 lies at 7.5 and mixes samples 7 and 8 half
        // and half. Near the end the pair is held at n - 2 and n - 1, so the second sample exists
        // in each case; this needs n of at least 2. The samples never fall from left to right,
        // which carpetStoreList and carpetSegmentOf depend on.
        double t = (m + cx) * samplesPerPix;
        int u = int(t);
        if (u < n - 1) {
            t -= u;
        } else {
            u = n - 2;
            t = 0.99;
        }
        colSample[size_t(m)] = u;
        colWeight[size_t(m)] = t;
    }
}

// The samples the store is to hold for the columns (each column's two) and,
// per column, the place of its first sample there.
void carpetStoreList(const std::vector<int>& colSample, std::vector<int>& storeList, std::vector<int>& colStoreIndex)
{
    storeList.clear();
    colStoreIndex.resize(colSample.size());
    for (size_t m = 0; m < colSample.size(); ++m) {
        // u does not fall: it is new, the last entry, or (after the
        // previous column's u + 1) the one before.
        const int u = colSample[m];
        // For the columns' samples 4, 4, 5, 9 the list becomes 4, 5, 6, 9, 10 and the places are
        // 0, 0, 1, 3. Each sample is listed once, and a column's second sample always follows its
        // first directly, so takeCarpetColumn can read place i + 1.
        if (storeList.empty() || storeList.back() < u)
            storeList.push_back(u);
        const int last = int(storeList.size()) - 1;
        colStoreIndex[m] = storeList.back() == u ? last : last - 1;
        if (storeList.back() < u + 1)
            storeList.push_back(u + 1);
    }
}

} // namespace

// Renders the carpet for the work area at device resolution. It returns a null image when there is
// nothing to show, which paintCarpet then skips. The result shares its buffer with m_carpetImage
// until the next call writes to it.
QImage ToneWidget::carpetImage(const QRect& work, qreal dpr)
{
    const int n = m_source->sampleCount();
    const int rows = m_doc->pitchCount() * 10;
    if (n <= 1 || rows <= 0 || xTotal() <= 0 || yTotal() <= 0 || work.isEmpty())
        return QImage();
    QImage& image = m_carpetImage;
    // The old contents need no clearing: writeCarpetBlock sets every pixel of its columns,
    // transparent ones included, and the blocks together cover the full width.
    toneWidgetReuseImage(image, work.size() * dpr, dpr);
    CarpetFrame f = carpetFrame(image.size(), work, dpr, n, rows);
    carpetRowMap(f.h, f.cy, f.rowsPerPix, f.rows, m_rowB, m_rowA);

    // Runs of blocks go to several threads when the source may be read from
    // several (a span it keeps at once, or the store for wider spans).
    const int spanSamples = int(std::ceil(f.w * f.samplesPerPix)) + 2;
    // Zero or less means that the source must not be read from several threads: the paint then
    // runs on one thread and without the store. With a limit of 5000, an image of 1200 device
    // pixels at 5 samples each spans 6002 samples and goes through the store. The 2 added to the
    // span covers broken samples at the edges and the second sample of the last column.
    const int maxSpan = m_source->maxConcurrentSpan();
    carpetColumnMap(f.w, f.cx, f.samplesPerPix, f.n, m_colSample, m_colWeight);
    // Wider than the source's cache keeps at once: the columns come from the
    // store, copied once and kept for the next paint.
    f.useStore = maxSpan > 0 && spanSamples > maxSpan;
    if (f.useStore) {
        carpetStoreList(m_colSample, m_storeList, m_colStoreIndex);
        // Must be complete before the workers start; they only read the store and take nothing
        // from the source in this case.
        m_columnStore->fill(*m_source, m_storeList.data(), int(m_storeList.size()), rows);
    }
    // bits() makes the image copy its buffer if somebody still shares it. It is therefore called
    // once, before the threads start, and all of them write through the same pointer.
    f.bits = image.bits();
    f.stride = image.bytesPerLine();
    paintCarpetBlocksInThreads(f, maxSpan > 0);
    return image;
}

ToneWidget::CarpetFrame ToneWidget::carpetFrame(const QSize& size, const QRect& work, qreal dpr, int n,
                                                int rows) const
{
    CarpetFrame f;
    f.n = n;
    f.rows = rows;
    f.w = size.width();
    f.h = size.height();
    f.dpr = dpr;
    // The total sizes are in logical pixels and the ratio turns them into device pixels. With
    // 60000 samples over 3000 logical pixels at ratio 2, each device pixel covers 10 samples;
    // scrolled by 100 logical pixels, cx is 200 and the first column shows sample 2000.
    f.samplesPerPix = n / (dpr * xTotal());
    f.rowsPerPix = rows / (dpr * yTotal());
    f.cx = dpr * (work.left() + xStart());
    f.cy = dpr * (work.top() + yStart());
    // The extra half makes up for the truncation to int later: amplitude 1 at intensity 1 gives
    // 255.5 and so the full alpha of 255.
    f.k = m_view->intensity(RecogView::IntensBackgr) * 255.5;
    f.dec = cubicCode8::decodeTable();
    f.colours = m_viewSettings.backgrColors;
    const QColor base(QStringLiteral("#00ad6d"));
    f.br = base.redF();
    f.bg = base.greenF();
    f.bb = base.blueF();
    f.pitchCount = m_doc->pitchCount();
    // Serves as a row length in the colour tables, so it stays at least 1 even without any
    // instrument colours.
    f.maxPerPitch = std::max(1, int(m_viewSettings.instrColors.size()));
    f.instrColors = m_viewSettings.instrColors;
    return f;
}

void ToneWidget::paintCarpetBlocksInThreads(const CarpetFrame& f, bool concurrent)
{
    // Rounded up, so a remainder gets a block of its own: 1000 pixels make 32 blocks, the last one
    // with 8 columns.
    const int blocks = (f.w + kCarpetBlock - 1) / kCarpetBlock;
    int threads = 1;
    if (concurrent)
        threads = std::max(1, std::min({ QThread::idealThreadCount(), blocks, 8 }));
    // The buffers are created before the workers run, because growing the vector from several
    // threads would move it under the others. They are never given back, so later paints find them
    // ready.
    while (int(m_buffers.size()) < threads)
        m_buffers.push_back(std::make_unique<CarpetBuffers>());

    if (threads == 1) {
        paintCarpetBlocks(f, 0, blocks, *m_buffers[0]);
    } else {
        QVector<int> parts(threads);
        for (int i = 0; i < threads; ++i)
            parts[i] = i;
        // Waits until all parts are done. Only this makes it possible to capture the frame and the
        // locals by reference and to use the image right afterwards.
        QtConcurrent::blockingMap(parts, [&](int part) {
            // The parts join without gap or overlap, so no two threads write the same pixels: 32
            // blocks over 5 threads are split at 0, 6, 12, 19, 25 and 32.
            const int first = blocks * part / threads;
            const int end = blocks * (part + 1) / threads;
            paintCarpetBlocks(f, first, end, *m_buffers[size_t(part)]);
        });
    }
}

// Works through the blocks in a fixed sequence: take the samples of all columns, mix them row by
// row, release the samples, settle the stripe colours, write the pixels. It may run on several
// threads at once, each with its own buffers and its own range of blocks.
void ToneWidget::paintCarpetBlocks(const CarpetFrame& f, int firstBlock, int endBlock, CarpetBuffers& buf)
{
    sizeCarpetBuffers(f, buf);
    SegmentCells cells(m_doc);
    // No real segment and not the -1 of an empty list either, so the first column always loads its
    // colours. Being negative, it also makes carpetSegmentOf start with the binary search.
    int segment = -2;
    for (int blk = firstBlock; blk < endBlock; ++blk) {
        const int m0 = blk * kCarpetBlock;
        const int cols = std::min(kCarpetBlock, f.w - m0);
        for (int c = 0; c < cols; ++c) {
            const int m = m0 + c;
            takeCarpetColumn(f, m, c, buf);
            if (!f.colours)
                continue;
            if (cells.count() > 0) {
                const int sIdx = carpetSegmentOf(cells, m_colSample[size_t(m)], segment);
                // The instruments are looked up again only when the segment changes; neighbouring
                // columns mostly share one.
                if (sIdx != segment) {
                    segment = sIdx;
                    carpetSegmentColours(cells, sIdx, f.instrColors, f.pitchCount, f.maxPerPitch, buf.instr,
                                         buf.colors, buf.colorCount);
                }
            }
            // Also runs without any segments; the columns then keep the single black entry per
            // pitch that sizeCarpetBuffers has put in.
            keepColumnColours(f, m, c, buf);
        }
        mixCarpetBlock(f, cols, buf);
        // The mixing above was the last step to read the source's rows, so the handles, two for
        // each column, can go back now. Releasing them earlier would let the rows change or vanish
        // while they are still being read. With the store there is nothing to release.
        if (!f.useStore) {
            for (int c = 0; c < 2 * cols; ++c)
                m_source->release(buf.handles[size_t(c)]);
        }
        if (f.colours)
            stripeColours(f, cols, buf);
        writeCarpetBlock(f, m0, cols, buf);
    }
}

void ToneWidget::sizeCarpetBuffers(const CarpetFrame& f, CarpetBuffers& buf)
{
    const bool colours = f.colours;
    const int rows = f.rows;
    const int pitchCount = f.pitchCount;
    const int maxPerPitch = f.maxPerPitch;
    // Vectors that only the other colour mode uses are set to size 0. Resizing to the same size on
    // the next paint costs no allocation.
    buf.mixLevel.resize(size_t(kCarpetBlock) * size_t(rows));
    buf.mixSecond.resize(colours ? 0 : size_t(kCarpetBlock) * size_t(rows));
    buf.blockStripe.resize(kCarpetBlock);
    buf.colA.resize(kCarpetBlock);
    buf.colB.resize(kCarpetBlock);
    buf.colA2.resize(kCarpetBlock);
    buf.colB2.resize(kCarpetBlock);
    buf.colT.resize(kCarpetBlock);
    buf.handles.resize(2 * size_t(kCarpetBlock));
    buf.blockTable.resize(colours ? size_t(kCarpetBlock) * size_t(pitchCount) * size_t(maxPerPitch) : 0);
    buf.blockCount.resize(colours ? size_t(kCarpetBlock) * size_t(pitchCount) : 0);
    // One row more than there are pitches: stripeColours fills the extra one with black.
    buf.blockColour.resize(colours ? size_t(kCarpetBlock) * size_t(pitchCount + 1) : 0);
    if (colours) {
        // Assigned and not just resized, because the buffer still holds the colours of the
        // previous paint's last segment. Every pitch starts with one black entry.
        buf.colorCount.assign(size_t(pitchCount), 1);
        buf.colors.assign(size_t(pitchCount) * size_t(maxPerPitch), qRgb(0, 0, 0));
    }
}

void ToneWidget::takeCarpetColumn(const CarpetFrame& f, int m, int c, CarpetBuffers& buf)
{
    const int u = m_colSample[size_t(m)];
    const double t = m_colWeight[size_t(m)];
    const std::uint8_t* aLevel = nullptr;
    const std::uint8_t* aSecond = nullptr;
    const std::uint8_t* bLevel = nullptr;
    const std::uint8_t* bSecond = nullptr;
    const void* ha = nullptr;
    const void* hb = nullptr;
    if (f.useStore) {
        // Place i holds the column's first sample and place i + 1 its second, as carpetStoreList
        // has arranged them. The handles stay null on this path.
        const int i = m_colStoreIndex[size_t(m)];
        aLevel = m_columnStore->level(i);
        aSecond = m_columnStore->second(i);
        bLevel = m_columnStore->level(i + 1);
        bSecond = m_columnStore->second(i + 1);
    } else {
        ha = m_source->take(u, aLevel, aSecond);
        hb = m_source->take(u + 1, bLevel, bSecond);
    }
    // Mixed below, row by row, once the block's rows are at hand.
    buf.colA[size_t(c)] = aLevel;
    buf.colB[size_t(c)] = bLevel;
    buf.colA2[size_t(c)] = aSecond;
    buf.colB2[size_t(c)] = bSecond;
    buf.colT[size_t(c)] = t;
    buf.handles[size_t(2 * c)] = ha;
    buf.handles[size_t(2 * c + 1)] = hb;
}

void ToneWidget::keepColumnColours(const CarpetFrame& f, int m, int c, CarpetBuffers& buf)
{
    const size_t pitchCount = size_t(f.pitchCount);
    const size_t maxPerPitch = size_t(f.maxPerPitch);
    // The colours of a segment are copied for each column, because the segment may change within a
    // block while stripeColours runs only after all its columns have been taken.
    std::copy(buf.colors.begin(), buf.colors.end(),
              buf.blockTable.begin() + std::ptrdiff_t(size_t(c) * pitchCount * maxPerPitch));
    std::copy(buf.colorCount.begin(), buf.colorCount.end(),
              buf.blockCount.begin() + std::ptrdiff_t(size_t(c) * pitchCount));
    // Stripes are three logical pixels wide and counted from the carpet's beginning, not from the
    // image's edge, so they stay in place when scrolling. At ratio 2 with cx 0, column 13 lies at
    // logical pixel 6 and belongs to stripe 2; with two instruments that is the first colour
    // again.
    buf.blockStripe[size_t(c)] = int((m + f.cx) / f.dpr) / 3;
}

void ToneWidget::mixCarpetBlock(const CarpetFrame& f, int cols, CarpetBuffers& buf)
{
    // The mixed rows of the block, stored row by row (kCarpetBlock columns a
    // row), so that the pixels of an image row read their values side by
    // side.
    const double* dec = f.dec;
    const bool colours = f.colours;
    const int rows = f.rows;
    for (int r = 0; r < rows; ++r) {
        // __restrict promises the compiler that the mixed row overlaps no other data reached in
        // the loop, which allows it to handle several columns at once.
        double* __restrict mix = &buf.mixLevel[size_t(r) * kCarpetBlock];
        for (int c = 0; c < cols; ++c) {
            const double t = buf.colT[size_t(c)];
            // Bytes are decoded before mixing, so the weights act on amplitudes and not on the
            // coded steps. With t = 0.25 the first sample counts three quarters and the second one
            // quarter.
            mix[c] = (1 - t) * dec[buf.colA[size_t(c)][r]] + t * dec[buf.colB[size_t(c)][r]];
        }
        // The second row decides the hue in grey mode only; in colour mode mixSecond has no
        // elements and must not be touched.
        if (!colours) {
            double* __restrict mixW = &buf.mixSecond[size_t(r) * kCarpetBlock];
            for (int c = 0; c < cols; ++c) {
                const double t = buf.colT[size_t(c)];
                mixW[c] = (1 - t) * dec[buf.colA2[size_t(c)][r]] + t * dec[buf.colB2[size_t(c)][r]];
            }
        }
    }
}

void ToneWidget::stripeColours(const CarpetFrame& f, int cols, CarpetBuffers& buf)
{
    // The colour of every pitch row's stripe per column (black beyond the
    // pitches).
    const int pitchCount = f.pitchCount;
    const int maxPerPitch = f.maxPerPitch;
    for (int pi = 0; pi <= pitchCount; ++pi) {
        QRgb* out = &buf.blockColour[size_t(pi) * kCarpetBlock];
        for (int c = 0; c < cols; ++c) {
            if (pi >= pitchCount) {
                out[c] = qRgb(0, 0, 0);
                continue;
            }
            const size_t cb = size_t(c) * size_t(pitchCount);
            const int cnt = buf.blockCount[cb + size_t(pi)];
            // The table is ordered by column, then pitch, then colour. With 88 pitches and 4
            // colours each, column 2, pitch 10, stripe 7 and 3 sounding instruments lead to (176 +
            // 10) * 4 + 1 = 745: the stripes go round the instruments, and 7 falls on the second
            // of them.
            out[c] = buf.blockTable[(cb + size_t(pi)) * size_t(maxPerPitch) + size_t(buf.blockStripe[size_t(c)] % cnt)];
        }
    }
}

// Blends the two mixed carpet rows belonging to each image row and writes this block's columns as
// premultiplied pixels. It changes no member, and every thread stays within its own columns of the
// shared image.
void ToneWidget::writeCarpetBlock(const CarpetFrame& f, int m0, int cols, const CarpetBuffers& buf) const
{
    uchar* const bits = f.bits;
    const int stride = f.stride;
    const int h = f.h;
    const double k = f.k;
    const bool colours = f.colours;
    const int pitchCount = f.pitchCount;
    const double br = f.br;
    const double bg = f.bg;
    const double bb = f.bb;
    for (int i = 0; i < h; ++i) {
        const int b = m_rowB[size_t(i)];
        const double a = m_rowA[size_t(i)];
        QRgb* __restrict line = reinterpret_cast<QRgb*>(bits + i * stride) + m0;
        const double* __restrict z0 = &buf.mixLevel[size_t(b) * kCarpetBlock];
        // carpetRowMap keeps b between 1 and the last row, so the row below exists as well.
        const double* __restrict z1 = &buf.mixLevel[size_t(b - 1) * kCarpetBlock];
        if (!colours) {
            const double* __restrict w0 = &buf.mixSecond[size_t(b) * kCarpetBlock];
            const double* __restrict w1 = &buf.mixSecond[size_t(b - 1) * kCarpetBlock];
            for (int c = 0; c < cols; ++c) {
                const double z = (1 - a) * z0[c] + a * z1[c];
                const int alpha = qBound(0, int(z * k), 255);
                // A transparent pixel is 0 whatever its hue: the
                // division is spent only on the visible ones.
                if (alpha == 0) {
                    line[c] = 0;
                    continue;
                }
                const double wv = (1 - a) * w0[c] + a * w1[c];
                // The ratio of second row to amplitude scales the hue: near 0 the pixel stays
                // black, at 1 it gets the full base colour. Larger ratios are cut to 1, and an
                // amplitude close to zero is not divided by.
                const double hv = std::fabs(z) < kTiny ? 0.0 : std::min(wv / z, 1.0);
                // In the premultiplied format no colour part may exceed the alpha, hence the alpha
                // as upper bound.
                const int red = qBound(0, int(hv * alpha * br), alpha);
                const int green = qBound(0, int(hv * alpha * bg), alpha);
                const int blue = qBound(0, int(hv * alpha * bb), alpha);
                line[c] = QRgb(alpha) << 24 | QRgb(red) << 16 | QRgb(green) << 8 | QRgb(blue);
            }
        } else {
            // Ten carpet rows make one pitch, so row 437 takes the colour of pitch index 43. The
            // colour comes from the upper row alone; only the amplitude is blended across the
            // border between two pitches.
            const int pi = std::min(b / 10, pitchCount);
            const QRgb* __restrict colour = &buf.blockColour[size_t(pi) * kCarpetBlock];
            for (int c = 0; c < cols; ++c) {
                const double z = (1 - a) * z0[c] + a * z1[c];
                const int alpha = qBound(0, int(z * k), 255);
                if (alpha == 0) {
                    line[c] = 0;
                    continue;
                }
                const QRgb col = colour[c];
                const int red = qBound(0, int(alpha * (qRed(col) / 255.0)), alpha);
                const int green = qBound(0, int(alpha * (qGreen(col) / 255.0)), alpha);
                const int blue = qBound(0, int(alpha * (qBlue(col) / 255.0)), alpha);
                line[c] = QRgb(alpha) << 24 | QRgb(red) << 16 | QRgb(green) << 8 | QRgb(blue);
            }
        }
    }
}

void ToneWidget::paintRawToneBands(QPainter* p, const QRect& work)
{
    // The raw tones are the neural result's two activation tables: onsets
    // (kind 0, drawn twice as high) and sounding (kind 1).
    if (m_doc->recogMethod() < 4)
        return;
    OnsetValues2& ov = m_doc->onsetValues();
    const int layer = ov.segParams.assignInstr ? 1 : 0;
    if (layer >= int(ov.onsetProb.size()) || layer >= int(ov.onProb.size()))
        return;
    const int count = m_doc->instrCount();
    const int lowest = m_doc->minPitch();
    const int pitchCount = m_doc->pitchCount();
    const QString sel = m_view->forschSettings().rawToneSel;
    // The selection is a string with two characters per table row j, onsets first and sounding
    // second: row 3 sounding is character 7. A character other than '1', or a string that is too
    // short, leaves the curve off.
    const auto curveOn = [&sel](int j, int kind) {
        const int i = 2 * j + kind;
        return i < sel.size() && sel.at(i) == QLatin1Char('1');
    };
    // Bands extend beyond their own pitch, an onset band by up to two semitones to each side. Five
    // more pitches above and below make sure that bands centred outside the work area still reach
    // into it.
    const int pFrom = int(std::lround(m_view->yToPitch(work.bottom() + 1))) - 5;
    const int pTo = int(std::lround(m_view->yToPitch(work.top()))) + 5;
    const double d = m_view->semitoneHeight();
    const int xFrom = work.left() - 3;
    const int xTo = work.right() + 4;
    // The sample under each x, once per paint.
    m_bandSamples.resize(size_t(xTo - xFrom + 1));
    for (int x = xFrom; x <= xTo; ++x)
        m_bandSamples[size_t(x - xFrom)] = m_doc->timeToSample(m_view->pixToTime(x, true));
    m_bandValues.reserve(m_bandSamples.size());

    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    // The coloured background shows a band per instrument; otherwise only the table row after the
    // last instrument is drawn, in black.
    const int firstInstr = m_viewSettings.backgrColors ? 0 : count;
    const int lastInstr = m_viewSettings.backgrColors ? count - 1 : count;
    for (int pitch = pFrom; pitch <= pTo; ++pitch) {
        // Translates the shown pitch into the table's row, which may be shifted by the standard
        // pitch: with lowest pitch 21 and a shift of 1, pitch 60 is row 40. Rows outside the table
        // are skipped.
        const int e = m_doc->stdPitchTranspose() + (pitch - lowest);
        if (e < 0 || e >= pitchCount)
            continue;
        const double y0 = m_view->pitchToY(pitch);
        for (int j = firstInstr; j <= lastInstr; ++j) {
            QColor colour = j < count && j < m_viewSettings.instrColors.size() ? m_viewSettings.instrColors.at(j)
                                                                                : QColor(Qt::black);
            colour.setAlpha(j < count ? 50 : 40);
            // Sounding is drawn first, so the onsets lie on top.
            for (int kind : { 1, 0 }) {
                if (!curveOn(j, kind))
                    continue;
                const auto& table = kind == 0 ? ov.onsetProb[size_t(layer)] : ov.onProb[size_t(layer)];
                if (j >= int(table.size()) || e >= int(table[size_t(j)].size()))
                    continue;
                const std::vector<std::uint8_t>& row = table[size_t(j)][size_t(e)];
                const double factor = kind == 0 ? 2.0 : 1.0;
                QPainterPath path;
                bool open = false;
                m_bandValues.clear();
                for (int x = xFrom; x <= xTo; ++x) {
                    double u = 0.0;
                    // The last x is given the value 0 on purpose, so that a band still open at the
                    // right edge is closed and filled like any other.
                    if (x < xTo) {
                        const int sample = m_bandSamples[size_t(x - xFrom)];
                        if (sample >= 0 && sample < int(row.size()))
                            u = std::min(1.0, row[size_t(sample)] / 254.0);
                    }
                    if (u != 0.0) {
                        // The band is symmetric about the pitch's centre. With value 0.5, factor 2
                        // and 12 pixels per semitone its upper edge lies 12 pixels above the
                        // centre.
                        const QPointF pt(x + 0.5, y0 - u * factor * d);
                        if (!open) {
                            path = QPainterPath(pt);
                            open = true;
                        } else {
                            path.lineTo(pt);
                        }
                        m_bandValues.push_back(u);
                    } else if (open) {
                        // The upper edge was drawn from left to right, and the kept values now
                        // give the lower edge from right to left. For a band over x 10 to 12 this
                        // starts at 12 when x is 13, and the outline closes without crossing
                        // itself.
                        int xb = x - 1;
                        for (auto it = m_bandValues.rbegin(); it != m_bandValues.rend(); ++it, --xb)
                            path.lineTo(QPointF(xb + 0.5, y0 + *it * factor * d));
                        path.closeSubpath();
                        p->fillPath(path, colour);
                        open = false;
                        m_bandValues.clear();
                    }
                }
            }
        }
    }
    p->restore();
}

void ToneWidget::paintOnsets(QPainter* p, const QRect& work)
{
    SegmentCells cells(m_doc);
    if (cells.count() <= 0)
        return;
    const double semitone = m_view->semitoneHeight();
    const double zoom = m_view->zoomFactorOf(RecogView::ZoomTime);
    // The width grows with the time zoom but stays at 5 pixels or more, and half a semitone caps
    // it even below that. At 16 pixels per semitone, a zoom term of 3 gives 5 and a term of 20
    // gives 8.
    const double w = std::min(0.5 * semitone, std::max(5.0, zoom * m_doc->timeToSampleF(0.05)));
    // The margin of three widths takes in marks that begin outside the work area and reach into
    // it.
    const int s0 = int(std::lround(m_doc->timeToSampleF(m_view->pixToTime(work.left() - 3 * w, true))));
    const int s1 = int(std::lround(m_doc->timeToSampleF(m_view->pixToTime(work.right() + 1 + 3 * w, true))));
    int first = cells.find(s0);
    // find returns the segment that holds the sample, which usually began before it; marks stand
    // at beginnings, so that segment is passed over.
    if (first >= 0 && cells.boundary(first) < s0)
        ++first;
    const int last = std::min(cells.find(s1), cells.count() - 1);
    const int lo = m_doc->minPitch();
    const int pLow = std::max(lo, int(std::lround(m_view->yToPitch(work.bottom() + 1))) - 3);
    const int pHigh = std::min(m_doc->maxPitch(), int(std::lround(m_view->yToPitch(work.top()))) + 3);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0xff, 0, 0, 0xa0));
    for (int s = std::max(0, first); s <= last; ++s) {
        const double x = std::lround(m_view->timeToPix(m_doc->sampleToTime(cells.boundary(s)), true));
        for (int pitch = pLow; pitch <= pHigh; ++pitch) {
            // Only cells in state 0 get a mark: a triangle pointing right, with its upright side
            // on the segment's start.
            if (cells.state(pitch - lo, s) != 0)
                continue;
            const double yTop = m_view->pitchToY(pitch + 0.5);
            const double yBottom = m_view->pitchToY(pitch - 0.5);
            const QPointF tri[3] = { QPointF(x, yTop), QPointF(x + w, (yTop + yBottom) / 2), QPointF(x, yBottom) };
            p->drawPolygon(tri, 3);
        }
    }
    p->restore();
}

void ToneWidget::paintForegr(QPainter* p, const QRect& rect)
{
    const QRect work = clientRect() & rect;
    if (work.isEmpty())
        return;
    p->save();
    p->setClipRect(work, Qt::IntersectClip);
    // Research layers: the tone groups of a research recognition (their
    // cells' voices and their pitch paths), then the neural result's cells.
    const RecogViewForschSettings research = m_view->forschSettings();
    if (m_doc->researchData() && !m_doc->researchData()->empty()) {
        // 0 switches the corridors off, 2 shows the finished assignment and any other positive
        // value the state after the energy split.
        if (research.pitchCorridors > 0)
            paintPitchCorridors(p, work, research.pitchCorridors == 2);
        if (research.pitchPathes)
            paintPitchPaths(p, work);
    }
    if (research.onsetValues2Segm)
        paintSegmentCells(p, work);
    // The overlays in their order: the selection and input-octave layers of
    // the tone boxes, the overlays themselves with the time markers over the
    // tone boxes and blobs, the rhythm time scale's band, the tone cursor and
    // the scale's ruler and lines.
    m_objTones->paintSelection(p);
    m_objTones->paintInputOctave(p);
    // The time elements come first in the manager's list, which also sets the hit-test order. They
    // are therefore left out here and painted after the loop, so that the other overlays do not
    // cover them.
    for (ManagedObj* obj : m_objManager->objs()) {
        if (obj != m_objTimeElems)
            obj->paint(p, work);
    }
    m_objTimeElems->paint(p, work);
    m_objRhythmTScale->paintScale(p, work, 0);
    m_objTones->paintToneCursor(p);
    m_objRhythmTScale->paintScale(p, work, 1);
    p->restore();
}

void ToneWidget::paintSegmentCells(QPainter* p, const QRect& work)
{
    // The cells of the neural result: per segment and pitch one filled cell
    // for every instrument that sounds or begins in it.
    if (m_doc->recogMethod() < 4)
        return;
    const OnsetSegmentData& seg = m_doc->onsetValues().segData;
    // A segment ends where the next one starts, so the list needs one entry more than there are
    // segments: 5 starts allow at most 4 cells side by side.
    const int count = std::min<int>(seg.segCount, int(seg.segStart.size()) - 1);
    if (count <= 0)
        return;
    const int lo = m_doc->minPitch();
    const int pitches = m_doc->pitchCount();
    const int pLow = std::max(lo, int(std::floor(m_view->yToPitch(work.bottom() + 1))) - 1);
    const int pHigh = std::min(m_doc->maxPitch(), int(std::ceil(m_view->yToPitch(work.top()))) + 1);
    const int s0 = m_doc->timeToSample(m_view->pixToTime(work.left() - 1, true));
    const int s1 = m_doc->timeToSample(m_view->pixToTime(work.right() + 2, true));
    const auto b = seg.segStart.begin();
    const int first = std::max(0, int(std::upper_bound(b, b + count, s0) - b) - 1);
    const QVector<QColor>& colours = m_viewSettings.instrColors;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    // The starts ascend, so the loop can stop at the first segment beyond the right edge.
    for (int s = first; s < count && seg.segStart[size_t(s)] <= s1; ++s) {
        const double x0 = m_view->timeToPix(m_doc->sampleToTime(seg.segStart[size_t(s)]), true);
        const double x1 = m_view->timeToPix(m_doc->sampleToTime(seg.segStart[size_t(s) + 1]), true);
        for (int pitch = pLow; pitch <= pHigh; ++pitch) {
            const int pi = pitch - lo;
            if (pi < 0 || pi >= pitches)
                continue;
            const double y0 = m_view->pitchToY(pitch + 0.5);
            const double y1 = m_view->pitchToY(pitch - 0.5);
            // Leaves a gap of one pixel on each side, so that neighbouring cells remain
            // distinguishable. Cells up to two pixels wide or high have nothing left and are
            // skipped.
            const QRectF cell = QRectF(x0, y0, x1 - x0, y1 - y0).adjusted(1, 1, -1, -1);
            if (cell.width() <= 0 || cell.height() <= 0)
                continue;
            // Every slot is filled over the same rectangle, and the translucent colours mix where
            // several instruments share a cell.
            for (int slot = 0; slot < int(seg.states.size()); ++slot) {
                const auto& rowsOfSlot = seg.states[size_t(slot)];
                if (pi >= int(rowsOfSlot.size()) || s >= int(rowsOfSlot[size_t(pi)].size())
                    || rowsOfSlot[size_t(pi)][size_t(s)].state == 2)
                    continue;
                QColor c = slot < colours.size() ? colours.at(slot) : QColor(Qt::black);
                c.setAlpha(75);
                p->fillRect(cell, c);
            }
        }
    }
    p->restore();
}

void ToneWidget::paintPitchCorridors(QPainter* p, const QRect& work, bool finished)
{
    // Every cell (segment x pitch) of a group filled in the colour of the
    // voice that owns it: after the energy split, or after the tone-wise
    // assignment for the finished state.
    const VoiceTable& voices = m_doc->voiceTable();
    // The caller has checked that research data exists; it is used from here on without a further
    // test.
    const QVector<QColor>& colours = voices.voiceColors();
    const double tFrom = m_view->pixToTime(work.left() - 1, true);
    const double tTo = m_view->pixToTime(work.right() + 2, true);
    const double pTop = m_view->yToPitch(work.top() - 1) + 1.0;
    const double pBottom = m_view->yToPitch(work.bottom() + 2) - 1.0;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    for (const NeuroResearchRecord& rec : *m_doc->researchData()) {
        // Both tables are indexed by pitch row from the group's lowest pitch and then by segment,
        // so the rest of the loop is the same for either state.
        const std::vector<std::vector<int>>& owners = finished ? rec.toneOwners : rec.splitOwners;
        const int segments = std::min<int>(rec.segCount, int(rec.positions.size()) - 1);
        if (rec.highPitch < pBottom || rec.lowPitch > pTop)
            continue;
        for (int j = 0; j < segments; ++j) {
            const double t0 = m_doc->sampleToTime(rec.positions[size_t(j)]);
            const double t1 = m_doc->sampleToTime(rec.positions[size_t(j) + 1]);
            if (t1 < tFrom || t0 > tTo)
                continue;
            const double x0 = m_view->timeToPix(t0, true);
            const double x1 = m_view->timeToPix(t1, true);
            for (int r = 0; r < int(owners.size()); ++r) {
                const int pitch = rec.lowPitch + r;
                if (pitch > pTop || pitch < pBottom || j >= int(owners[size_t(r)].size()))
                    continue;
                const int owner = owners[size_t(r)][size_t(j)];
                // The owner is an ensemble number and has to be turned into a voice of the table
                // for its colour. Cells without an owner, or whose voice has no colour, stay
                // empty.
                const int voice = owner < 0 ? -1 : voices.ensembleVoiceIndex(owner);
                if (voice < 0 || voice >= colours.size())
                    continue;
                const double y0 = m_view->pitchToY(pitch + 0.5);
                const double y1 = m_view->pitchToY(pitch - 0.5);
                const QRectF cell = QRectF(x0, y0, x1 - x0, y1 - y0).adjusted(1, 1, -1, -1);
                if (cell.width() <= 0 || cell.height() <= 0)
                    continue;
                QColor c = colours.at(voice);
                c.setAlpha(75);
                p->fillRect(cell, c);
            }
        }
    }
    p->restore();
}

void ToneWidget::paintPitchPaths(QPainter* p, const QRect& work)
{
    // Per group and chain position the best pitch path: a line over every
    // segment at its pitch's centre, the segments joined.
    const VoiceTable& voices = m_doc->voiceTable();
    const QVector<QColor>& colours = voices.voiceColors();
    const double tFrom = m_view->pixToTime(work.left() - 3, true);
    const double tTo = m_view->pixToTime(work.right() + 4, true);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setBrush(Qt::NoBrush);
    for (const NeuroResearchRecord& rec : *m_doc->researchData()) {
        const int segments = std::min<int>(rec.segCount, int(rec.positions.size()) - 1);
        for (int k = 0; k < int(rec.paths.size()) && k < int(rec.chain.size()); ++k) {
            const std::vector<int>& track = rec.paths[size_t(k)];
            // Path k belongs to entry k of the chain, which names the voice; the loop stops at the
            // shorter of the two lists.
            const int voice = voices.ensembleVoiceIndex(rec.chain[size_t(k)]);
            if (track.empty() || voice < 0 || voice >= colours.size())
                continue;
            QPainterPath path;
            bool open = false;
            const int n = std::min<int>(segments, int(track.size()));
            for (int j = 0; j < n; ++j) {
                const double t0 = m_doc->sampleToTime(rec.positions[size_t(j)]);
                const double t1 = m_doc->sampleToTime(rec.positions[size_t(j) + 1]);
                const int pitch = track[size_t(j)];
                // A segment that is out of view or out of the pitch range ends the line: what has
                // been collected is drawn and a new path begins, so that no stroke bridges the
                // gap.
                if (t1 < tFrom || t0 > tTo || pitch < m_doc->minPitch() || pitch > m_doc->maxPitch()) {
                    if (open)
                        p->strokePath(path, QPen(colours.at(voice), 3));
                    path = QPainterPath();
                    open = false;
                    continue;
                }
                const double y = m_view->pitchToY(pitch);
                const QPointF a(m_view->timeToPix(t0, true), y);
                const QPointF b(m_view->timeToPix(t1, true), y);
                // The previous segment ended at the same time, so this line is the upright step
                // between two pitches; it has no length when the pitch stays the same.
                if (open)
                    path.lineTo(a);
                else
                    path.moveTo(a);
                path.lineTo(b);
                open = true;
            }
            // Draws the piece that was still open when the segments ran out.
            if (open)
                p->strokePath(path, QPen(colours.at(voice), 3));
        }
    }
    p->restore();
}
