/*
 * Shows the transcription as a read-through score whose pages are bars, each as wide as its
 * stretch of the time axis. Document changes rebuild the empty template or invalidate pages; the
 * score view then asks for a page through on_pageDrawing, which fills it from the voice chord
 * model. Zoom and scroll come from the two axis widgets and are pushed into the score view, so
 * template, page widths, zoom and scroll have to be set in that order. Selection runs both ways
 * between RecogView and the score view, with mouse state and blocked signals keeping the two from
 * chasing each other. Cursor, voice bands and lit tones are painted on top.
 */
#include "score/ScoreWidget.h"

#include "api/Zoreduv.h"
#include "app/Kernel.h"
#include "bars/SoundBar.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "edit/RecogEditor.h"
#include "export/VoiceChordModel.h"
#include "layout/ZoreduvLayout.h"
#include "managers/EditManager.h"
#include "model/ScoreChord.h"
#include "music/CMusicTime.h"
#include "paint/PainterSavers.h"
#include "recog/BeatTable.h"
#include "scoreedit/TSelIterator.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsChordsTupletsMeta.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "spinner/WaitingSpinnerWidget.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"
#include "views/ToneTracking.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Fractions of a whole note times this give the system durations: a 3/4 bar becomes 1152 ticks.
constexpr int ScoreWidget_ticksPerWhole = 1536;
// The same scale as the 3.7795 handed to setPixPerMm, but per hundredth of a millimetre. The two
// have to change together, or the page widths from pageWidths() no longer match what the score
// view draws.
constexpr double ScoreWidget_pixPerHundredthMm = 0.03779527559055119;
const QColor ScoreWidget_selection(QStringLiteral("#f0ffc600"));
const QColor ScoreWidget_hoverShade(QStringLiteral("#20000000"));

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Edges on both sides of zero are thus rounded in the same direction.
int ScoreWidget_round(double x)
{
    return int(std::floor(x + 0.5));
}

QPen ScoreWidget_noPen()
{
    QPen pen(QBrush(Qt::transparent), 1.0, Qt::NoPen, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

bool ScoreWidget_altHeld()
{
    // Asks the system for the keys held right now instead of those of the last event handled.
    // Several callers run from queued slots, after the event that caused them.
    return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}

// Index of the first entry of the ascending list greater than t.
int ScoreWidget_firstAfter(const QVector<CFraction>& times, CFraction t)
{
    // In {0, 1/4, 1/2} a t of 1/4 gives 2. Callers subtract 1 to get the last entry at or before
    // t, and read a result equal to the list size as "past the last entry".
    return int(std::upper_bound(times.begin(), times.end(), t) - times.begin());
}

// Index of the first entry of the ascending list not less than t.
int ScoreWidget_firstNotBefore(const QVector<CFraction>& times, CFraction t)
{
    // In {0, 1/4, 1/2} a t of 1/4 gives 1 and a t of 3/4 gives 3, the list size, so the result
    // needs a bounds check before it is used as an index.
    return int(std::lower_bound(times.begin(), times.end(), t) - times.begin());
}

} // namespace

// Sets up the score view first, then the connections, and builds the first template last. The
// template has to exist before the page widths, because pageWidths() takes the number of pages
// from it.
ScoreWidget::ScoreWidget(RecogView* view, ScrollZoomWidget* timeAxis, ScrollZoomWidget* scoreAxis)
    : ScrollZoomClientWidget(timeAxis, scoreAxis, nullptr)
    , m_doc(view->recogDoc())
    , m_view(view)
{
    setObjectName(QStringLiteral("scoreWidget"));
    // Starting values for on_docChanged, which rebuilds the template for a layout, key or score
    // end change only if the value differs from the one kept here.
    m_lastLayoutXml = m_doc->voiceTable().layoutXml();
    m_lastKey = m_doc->result().key;
    m_lastScoreEnd = m_doc->voiceChords().scoreEnd;

    // The score view: no scrolling or zooming of its own, all pages in one row.
    m_scoreView = new ZoreduvView(this);
    m_scoreView->setObjectName(QStringLiteral("scorePreviewView"));
    m_scoreView->setCursorFlags(ZoreduvView::CursorFlags(), ZoreduvView::CURSOR_ALL_FLAGS);
    m_scoreView->enableDragScroll(false);
    m_scoreView->enableKinScroll(false);
    m_scoreView->enableWheelScroll(false);
    m_scoreView->enableTouchZoom(false);
    // The zoom is dictated by the score axis. Limits of the view's own would clamp it and leave
    // the preview at another scale than its neighbours.
    m_scoreView->setMinZoom(0.0);
    m_scoreView->setMaxZoom(std::numeric_limits<double>::max());
    m_scoreView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scoreView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scoreView->setPixPerMm(3.7795275590551185);
    // With the content held at the top left, the scroll bar values set in adaptScroll are plain
    // offsets from the axes' origin.
    m_scoreView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scoreView->setPageMode(ZoreduvView::PAGEMODE_MULTI);
    m_scoreView->setPageMultiNumCols(2147483647);
    // Pages have to touch: a bar's place on the time axis is the sum of the page widths before it,
    // and a gap would shift each following bar further to the right.
    m_scoreView->setPageGap(0);
    const QColor white(QStringLiteral("#ffffff"));
    m_scoreView->setPaperColor(white);
    m_scoreView->setGroundColor(white);
    m_scoreView->setNoPageGroundColor(white);
    m_scoreView->setSelectionBrush(QBrush(ScoreWidget_selection));
    m_scoreView->setComplSelBrush(QBrush(ScoreWidget_selection));
    m_scoreView->setHoverPen(ScoreWidget_noPen());
    m_scoreView->setSelectionPen(ScoreWidget_noPen());
    m_scoreView->setComplSelPen(ScoreWidget_noPen());
    m_scoreView->setSelAdjustPen(ScoreWidget_noPen());
    m_scoreView->setHoverBrush(QBrush(Qt::NoBrush));
    m_scoreView->setComplSelObjColor(Qt::transparent);
    m_scoreView->setComplSelVoiceColor(Qt::transparent);
    m_scoreView->setColorMode(false);
    m_scoreView->setDistBarsShowMode(ZoreduvView::SHOW_NEVER);
    m_scoreView->setPrintFrameVisible(false);
    m_scoreView->setPageFrameVisible(false);
    m_scoreView->setSystemBarVisible(false);
    // No keys and no focus for the score view, so keyboard input stays with the widgets around it.
    m_scoreView->setKeyboardFlags(0);
    m_scoreView->setFocusPolicy(Qt::NoFocus);
    ScoreScrollOptions scroll = m_scoreView->scrollOptions();
    scroll.edgeAutoScroll = false;
    m_scoreView->setScrollOptions(scroll);
    m_scoreView->setBarlineOffsetX(-1);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_scoreView);

    // The queued connections carry these (the click context is the
    // library's registered enumeration).
    qRegisterMetaType<TSelection>("TSelection");
    qRegisterMetaType<TPos>("TPos");
    qRegisterMetaType<Qt::MouseButton>("Qt::MouseButton");
    qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");

    // A direct connection, as the page has to be filled while the view is about to draw it.
    connect(m_scoreView, &ZoreduvView::si_pageDrawing, this, &ScoreWidget::on_pageDrawing);
    connect(m_scoreView, &ZoreduvView::si_userPaint, this, &ScoreWidget::on_userPaint);
    connect(m_scoreView, &ZoreduvView::si_chordHoverEnter, this, &ScoreWidget::on_chordHoverEnter);
    connect(m_scoreView, &ZoreduvView::si_chordHoverLeave, this, &ScoreWidget::on_chordHoverLeave);
    // Queued, so the slot runs after the score view has finished its own mouse handling. It takes
    // no arguments and reads the view's selection as it stands by then.
    connect(m_scoreView, &ZoreduvView::si_selectionChanged, this, &ScoreWidget::on_scLibViewSelectionChanged,
            Qt::QueuedConnection);
    connect(m_scoreView, &ZoreduvView::si_chordClicked, this, &ScoreWidget::on_chordClicked, Qt::QueuedConnection);
    // The lambda runs at once but only posts the real work, with copies of the context and the
    // selection. The menu therefore opens outside the score view's mouse handling, and a posted
    // call is dropped if this widget is destroyed first.
    connect(m_scoreView, &ZoreduvView::si_contextClicked, this,
            [this](ZoreduvView::ClickContext context, const TSelection& sel, QPoint, QAction*) {
                QMetaObject::invokeMethod(this, [this, context, sel] { on_contextClicked(context, sel); },
                                          Qt::QueuedConnection);
            });
    // A new size can change the scroll ranges, so the offsets of the axes are applied again.
    connect(m_scoreView, &ZoreduvView::si_sizeChanged, this, &ScoreWidget::adaptScroll);

    Kernel* kernel = Kernel::instance();
    Zoreduv* library = kernel ? kernel->zoreduv() : nullptr;
    // Without a kernel or library the document stays null and the preview stays empty. Methods
    // that work on the score document check for this first.
    m_scoreDoc = library ? library->createEmptyDoc(QStringLiteral("doc")) : nullptr;
    m_scoreView->setDoc(m_scoreDoc);

    setAutoScrollMode(1);
    setAutoScrollParams(10, 0.5);
    // The mouse lands on the score view's viewport, which covers this widget, so the base is told
    // to look there.
    setMouseEventTarget(m_scoreView->viewport());

    m_spinner = new VezEdaviv::WaitingSpinnerWidget(this, true, false);

    connect(m_doc, &RecogDoc::si_changed, this, &ScoreWidget::on_docChanged);
    connect(m_doc, &RecogDoc::si_playCursorChanged, this, &ScoreWidget::on_playCursorChanged);
    if (RecogEditor* editor = m_doc->editor())
        connect(editor, &RecogEditor::si_finishingChanged, this, &ScoreWidget::on_docFinishingChanged);
    connect(view, &RecogView::si_displayModeChanged, this, &ScoreWidget::on_displayModeChanged);
    connect(view, &RecogView::si_viewSettingsChanged, this, &ScoreWidget::on_viewSettingsChanged);
    connect(view, &RecogView::si_animSettingsChanged, this, &ScoreWidget::on_animSettingsChanged);
    connect(view, &RecogView::si_lightingTonesChanged, this, &ScoreWidget::on_lightingTonesChanged);
    connect(view, &RecogView::si_soundSettingsChanged, this, &ScoreWidget::on_soundSettingsChanged);
    connect(view, &RecogView::si_selectionChanged, this, &ScoreWidget::on_viewSelectionChanged);
    connect(view, &RecogView::si_toneCursorBlinkVisibleChanged, this, &ScoreWidget::on_toneCursorBlinkVisibleChanged);
    connect(view, &RecogView::si_toneCursorTrackVisibleChanged, this, &ScoreWidget::on_toneCursorTrackVisibleChanged);
    if (Gui* gui = Gui::instance())
        connect(gui, &Gui::si_wizardModeChanged, this, &ScoreWidget::on_wizardModeChanged);
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        connect(sound, &SoundManager::si_soundStateChanged, this, &ScoreWidget::on_soundStateChanged);

    rebuildTemplate();
    updatePageWidths();
    if (ScrollZoomWidget* y = scrollZoomWidget())
        m_scoreView->setZoom(y->zoomF());
    updatePageWidths();
    adaptScroll();

    applyFlags();
    applySelAdjustLook();
    // The base watches the application's events, the score view's viewport's
    // among them (eventFilter), so the widget needs no filter of its own there.
}

// A drag still running is dropped without finish(), so it is not completed during destruction. The
// score view lets go of the document before the library closes it; the other way round the view
// would hold a closed document.
ScoreWidget::~ScoreWidget()
{
    if (m_toneTracker) {
        ObjManagerInst::setKeyTracking(false);
        delete m_toneTracker;
        m_toneTracker = nullptr;
    }
    m_scoreView->setDoc(nullptr);
    Kernel* kernel = Kernel::instance();
    if (Zoreduv* library = kernel ? kernel->zoreduv() : nullptr) {
        if (m_scoreDoc)
            library->closeDoc(m_scoreDoc);
    }
}

// ---------------------------------------------------------------- document and pages

double ScoreWidget::layoutHeightMm(const RecogDoc& doc)
{
    return doc.voiceTable().layoutHeight(false, false);
}

// The bar as a fraction of a whole note. It can be zero or less as far as this code is concerned,
// which is why rebuildTemplate checks it before dividing.
CFraction ScoreWidget::barLength() const
{
    return m_doc->beatTable().musicTime.toFraction();
}

// Builds an empty score with one system per page: page 0 for the time before the music starts,
// then pages 1 to n for the bars. No notes are inserted here; that is left to on_pageDrawing. The
// new template has no page widths yet, so updatePageWidths has to follow.
void ScoreWidget::rebuildTemplate()
{
    if (!m_scoreDoc)
        return;
    ++m_rebuilds;
    const VoiceTable& voices = m_doc->voiceTable();
    const BeatTable& beats = m_doc->beatTable();
    const CFraction bar = barLength();
    const CFraction upbeat = beats.upbeat;
    const double barD = bar.toDouble();
    // Rounded up so that a partly filled last bar gets a page. With 3/4 bars and a score end of 2
    // whole notes, 2 / 0.75 = 2.67 gives 3 bars, and with page 0 the template has 4 systems.
    const int n = barD > 0.0 ? int(std::ceil(m_doc->voiceChords().scoreEnd.toDouble() / barD)) : 0;

    ScoreLayoutTemplateParams params;
    params.numSystems = std::max(0, n) + 1;
    // The signatures are shown in the strip beside the preview. Inside the systems they would take
    // width from the bar and push its notes away from their times.
    params.insertSignatures = false;
    for (int s = 0; s < voices.staffCount(); ++s)
        params.keys.append(voices.staffKey(s, m_doc->result().key).fifths);
    params.meter = beats.musicTime.toMeter();
    params.voices = voices.voicesPerStaff();
    // Hundredths of a millimetre; the 2000 are the two margins of 1000 set below. A layout 80 mm
    // high gives a page of 10000. The width is left open at -1, because updatePageWidths sets it
    // page by page.
    params.paperSize = QSize(-1, ScoreWidget_round(100.0 * layoutHeightMm(*m_doc)) + 2000);
    params.margins[0] = 0;
    // These 10 mm at the top come back as the 10.0 added in paintVoiceBands. Changing one without
    // the other moves the bands off their staves.
    params.margins[1] = 1000;
    params.margins[2] = 0;
    params.margins[3] = 1000;
    // One bar per page: compressed systems, each on a page of its own,
    // without names, indents or extra distances.
    params.allowCompression = true;
    params.justifyMinPerc = 1;
    params.instrNotation = 0;
    params.leftIndent = 0;
    params.rightIndent = 0;
    params.justified = true;
    params.pageBreak = true;
    params.systemsTop = 0;
    // Both records describe the old template. They are reset before the new one is made, so a page
    // drawn from then on is recorded afresh, and the next updatePageWidths sets the widths even if
    // the numbers are the same.
    m_filledPages.clear();
    m_pageWidthsSet = false;
    m_scoreDoc->layout()->createEmptyTemplate(params, voices.layoutXml().toUtf8());
    if (n > 0) {
        // The first bar is shortened by the upbeat value: with 4/4 and an upbeat of 1/4 system 1
        // lasts 0.75 * 1536 = 1152 ticks and the following ones 1536. Without explicit durations
        // an empty system would not know how long its bar is. System 0 gets none.
        m_scoreDoc->setExplSystemDuration(1, ScoreWidget_round((bar - upbeat).toDouble() * ScoreWidget_ticksPerWhole));
        const int full = ScoreWidget_round(barD * ScoreWidget_ticksPerWhole);
        for (int s = 2; s <= n; ++s)
            m_scoreDoc->setExplSystemDuration(s, full);
    }
    // Building the template is no user edit, so it must not be left as a step to undo.
    m_scoreDoc->flushUndoRedo();
}

// Computes the bar edges on the time axis and returns the distances between them, in hundredths of
// a millimetre at zoom 1. Entry 0 is the lead-in from sample 0 to the start tick, entry i the
// width of bar page i. Without a score document the list is empty.
QVector<int> ScoreWidget::pageWidths() const
{
    QVector<int> widths;
    if (!m_scoreDoc)
        return widths;
    const BeatTable& beats = m_doc->beatTable();
    const int s = m_scoreDoc->numSystems();
    QVector<double> x(s + 1, 0.0);
    if (s >= 1)
        x[1] = beats.startTick;
    const CFraction bar = barLength();
    // Rhythm time at the end of page 1, whose bar is shorter by the upbeat. Each step adds a full
    // bar and gives the right edge of the next page, converted through the beat table so that the
    // widths follow tempo changes.
    CFraction t = bar - beats.upbeat;
    for (int i = 1; i <= s - 1; ++i) {
        x[i + 1] = m_doc->timeToSampleF(beats.rhythmTToTime(t.toDouble()));
        t = t + bar;
    }
    const double zx = xScrollZoomWidget() ? xScrollZoomWidget()->zoomF() : 1.0;
    const double zy = scrollZoomWidget() ? scrollZoomWidget()->zoomF() : 1.0;
    QVector<int> e(s + 1);
    // The time zoom gives the wanted pixels; dividing by the score zoom cancels the zoom the view
    // applies itself. With x = 1000, zx = 0.5 and zy = 2 this is 250 pixels or 6615 hundredths,
    // which the view draws 500 pixels wide, that is x * zx.
    for (int i = 0; i <= s; ++i)
        e[i] = ScoreWidget_round(x.at(i) * zx / zy / ScoreWidget_pixPerHundredthMm);
    widths.reserve(s);
    // The edges are rounded, not the widths, so rounding errors don't add up. With bars 10.4 wide
    // the edges are 10, 21, 31 and 42, while four rounded widths would end at 40. The lower limit
    // of 1 keeps a page from getting a zero or negative width.
    for (int i = 0; i < s; ++i)
        widths.append(std::max(1, e.at(i + 1) - e.at(i)));
    return widths;
}

void ScoreWidget::updatePageWidths()
{
    if (!m_scoreDoc)
        return;
    // Widths as they stand change nothing: setting them again would only lay
    // out every page anew.
    const QVector<int> widths = pageWidths();
    // Equal numbers count only if they were set on the present template; rebuildTemplate clears
    // the flag because a new template starts without them.
    if (m_pageWidthsSet && widths == m_pageWidths)
        return;
    m_scoreDoc->setSpecialPageWidths(widths);
    m_pageWidths = widths;
    m_pageWidthsSet = true;
}

// Copies the offsets of the axes into the hidden scroll bars. A scroll bar clamps its value to its
// range, so this has to run after the zoom and the page widths are up to date; run earlier, it
// could stop at the old range.
void ScoreWidget::adaptScroll()
{
    QScrollBar* h = m_scoreView->horizontalScrollBar();
    QScrollBar* v = m_scoreView->verticalScrollBar();
    h->setValue(h->minimum() + xStart());
    v->setValue(v->minimum() + yStart());
}

// Collects what a page should show, without touching the score. on_pageDrawing inserts the result
// and keeps it, and invalidateChangedPages computes it again to see whether an edit reached the
// page.
ScoreWidget::PageMusic ScoreWidget::pageMusic(int page) const
{
    PageMusic music;
    const VoiceTable& voices = m_doc->voiceTable();
    const VoiceChordModel& model = m_doc->voiceChords();
    const BeatTable& beats = m_doc->beatTable();
    const CFraction bar = barLength();
    const CFraction upbeat = beats.upbeat;
    CFraction from(0, 1);
    // Page 1 covers [0, bar - upbeat), page p covers a full bar from bar * (p - 1) - upbeat. With
    // 4/4 and an upbeat of 1/4, page 1 ends at 3/4 and page 2 runs from 3/4 to 7/4.
    CFraction to = bar - upbeat;
    if (page >= 2) {
        from = bar * CFraction(page - 1, 1) - upbeat;
        to = from + bar;
    }
    // The voice table and the chord model are separate sources, so only voices present in both are
    // used.
    const int count = std::min(voices.voiceCount(), model.voiceCount());
    music.positions.reserve(count);
    music.lists.reserve(count);
    music.colors.reserve(count);
    for (int v = 0; v < count; ++v) {
        int staff = 0;
        int n = 0;
        voices.staffOfVoice(v, staff, n);
        music.positions.append(TPos(page, staff, n, 0, 0, 0, 0));
        const QVector<CFraction>& times = model.voiceTimes.at(v);
        const std::vector<ChordGroup>& chords = model.voiceChords.at(v);
        const int chordCount = int(chords.size());
        QVector<ScoreChord> list;
        // A chord belongs to the page on which it starts. The end is exclusive, so a chord exactly
        // on the barline goes to the next page and is not inserted twice. The check against
        // chordCount is needed because the time list can be longer than the chord list.
        for (int i = ScoreWidget_firstNotBefore(times, from); i < chordCount && times.at(i) < to; ++i) {
            ScoreChord sc;
            VoiceChordModel::chordToScoreChord(chords, times, i, beats, sc);
            list.append(std::move(sc));
        }
        music.lists.append(std::move(list));
        music.colors.append(v < voices.voiceColors().size() ? voices.voiceColors().at(v) : QColor(Qt::black));
    }
    // Page 1 is marked as closing when the upbeat has shortened it; the flag is handed on to
    // insertChordSequence.
    music.closing = page == 1 && upbeat != CFraction(0, 1);
    return music;
}

// Decides whether a drawn page may keep its items. A property that chordToScoreChord fills and
// that is visible in the score has to be compared here too, otherwise an edit to it leaves the old
// picture in place.
bool ScoreWidget::PageMusic::operator==(const PageMusic& other) const
{
    if (closing != other.closing || positions != other.positions || colors != other.colors
        || lists.size() != other.lists.size())
        return false;
    for (int v = 0; v < lists.size(); ++v) {
        const QVector<ScoreChord>& a = lists.at(v);
        const QVector<ScoreChord>& b = other.lists.at(v);
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            const ScoreChord& x = a.at(i);
            const ScoreChord& y = b.at(i);
            if (x.duration != y.duration || x.flags != y.flags || x.notes != y.notes
                || x.drawObjects != y.drawObjects)
                return false;
        }
    }
    return true;
}

// Fills a page with its music when the view is about to draw it. Page 0 is the lead-in before the
// music and stays empty, and page numbers past the last system are ignored.
void ScoreWidget::on_pageDrawing(int page)
{
    if (page <= 0 || !m_scoreDoc || page >= m_scoreDoc->numSystems())
        return;
    PageMusic music = pageMusic(page);
    // The insertion moves the positions past what it inserted.
    QVector<TPos> positions = music.positions;
    m_scoreDoc->insertChordSequence(positions, music.lists, ScorePropsChordsTupletsMeta(), music.colors, QString(),
                                    true, music.closing);
    // Page fills are not edits: the preview keeps no undo history.
    m_scoreDoc->flushUndoRedo();
    // Recorded after the insertion, since the music is moved into the map and its lists are needed
    // until then. An older record of the same page is replaced.
    m_filledPages.insert(page, std::move(music));
    // The selection is expressed in score positions, which are looked up in the score document.
    // That document has just gained this page's chords, so the positions are worked out again.
    syncSelectionToScore(false);
}

// Pages whose music an edit left as it was keep their items; the others are
// built again (and filled again when drawn). A page the view has not built
// is filled when it is drawn, whatever it held before.
void ScoreWidget::invalidateChangedPages()
{
    // The view takes one span of pages, so only the lowest and highest changed page are kept. If
    // pages 3 and 7 changed, 3 to 7 are invalidated. With nothing changed, last stays below first
    // and the view is not called.
    int first = INT_MAX;
    int last = -1;
    for (auto it = m_filledPages.begin(); it != m_filledPages.end();) {
        const int page = it.key();
        // The score document needs no check of its own: records are made in on_pageDrawing, which
        // returns early without a document, so the map is then empty.
        if (page < m_scoreDoc->numSystems() && pageMusic(page) == it.value()) {
            ++it;
            continue;
        }
        first = std::min(first, page);
        last = std::max(last, page);
        // erase returns the following entry, so the iterator must not be advanced as well.
        it = m_filledPages.erase(it);
    }
    if (last >= first)
        m_scoreView->invalidatePages(first, last);
}

// Picks the cheapest update that is still correct. Changed beats, or a layout, key or score end
// that really differs, alter the pages themselves and need a new template. A chord change with the
// same score end leaves the pages in place and only compares their music.
void ScoreWidget::on_docChanged(int flags)
{
    const VoiceTable& voices = m_doc->voiceTable();
    const QString layoutXml = voices.layoutXml();
    const CMusicKey key = m_doc->result().key;
    const CFraction scoreEnd = m_doc->voiceChords().scoreEnd;
    bool rebuild = flags & RecogDoc::ChangedBeats;
    if ((flags & RecogDoc::ChangedVoiceSettings) && layoutXml != m_lastLayoutXml)
        rebuild = true;
    if ((flags & RecogDoc::ChangedTones) && key != m_lastKey)
        rebuild = true;
    if ((flags & RecogDoc::ChangedVoiceChords) && scoreEnd != m_lastScoreEnd)
        rebuild = true;
    if (rebuild) {
        // The template and the page widths reach the score view as one
        // change: it renews its pages once. Each change of its own would let
        // the view rebuild (and paint) its pages on the way.
        if (m_scoreDoc) {
            // The earlier state is restored rather than switched off, so a caller that already
            // collects changes keeps doing so.
            const bool collecting = m_scoreDoc->isAsyncUpdateEnabled();
            m_scoreDoc->setAsyncUpdateEnabled(true);
            rebuildTemplate();
            m_scoreDoc->setAsyncUpdateEnabled(collecting);
            // Its end of change delivers the template's with it.
            updatePageWidths();
        }
        // Also without a score document, and after the widths, because the scroll range depends on
        // them.
        adaptScroll();
    } else if (flags & RecogDoc::ChangedVoiceChords) {
        invalidateChangedPages();
    }
    m_lastLayoutXml = layoutXml;
    m_lastKey = key;
    m_lastScoreEnd = scoreEnd;
    // The lit tones and the marks on the time scale come from tones as they were before the
    // change, so they are cleared. Treating the mouse as outside until the next enter or press
    // also keeps a later selection sync from being held back. During a tone drag the marks belong
    // to the drag and are left alone.
    if (m_mouseInView && !m_toneTracker) {
        m_mouseInView = false;
        m_view->setLightingTones(QVector<RecogSelTone>(), ScoreWidget_hoverShade);
        m_view->setRhythmTScaleState(RhythmTScaleState());
    }
}

// ---------------------------------------------------------------- axes

void ScoreWidget::doScrZUpdate(bool bScroll, int, int)
{
    if (!bScroll) {
        if (ScrollZoomWidget* y = scrollZoomWidget())
            m_scoreView->setZoom(y->zoomF());
        updatePageWidths();
    }
    adaptScroll();
}

bool ScoreWidget::zoomSteps(double steps)
{
    // Steps multiply: 3 steps give 1.05^3, about 1.158, and -3 steps take exactly that back. The
    // call goes to the view, so the widgets that share its time axis follow along.
    m_view->setTimeZoom(std::pow(1.05, steps));
    return true;
}

bool ScoreWidget::zoomFactor(double factor)
{
    m_view->setTimeZoom(factor);
    return true;
}

// ---------------------------------------------------------------- view state

void ScoreWidget::applyFlags()
{
    // The condition is the one paintCursor uses to choose between play cursor and input cursor, so
    // both have to switch together.
    m_scoreView->setCursorFlags(ZoreduvView::CursorFlags(QFlag(m_view->isEditInputActive(false, false) ? 0 : 2)),
                                ZoreduvView::CURSOR_ALL_FLAGS);
    // The two values differ in one bit, 16, which is set while the view can edit.
    // on_docFinishingChanged sets the same pair, so a change here has to be made there as well.
    m_scoreView->setInteractionFlags(m_view->canEdit() ? 277 : 261);
}

// Hides or shows the adjusting mark through its colours. The brush and the number have to change
// together, or a number would be left without its background.
void ScoreWidget::applySelAdjustLook()
{
    const bool track = m_view->isToneCursorTrackVisible();
    m_scoreView->setSelAdjustPen(ScoreWidget_noPen());
    m_scoreView->setSelAdjustBrush(track ? QBrush(QColor(QStringLiteral("#24000000"))) : QBrush(Qt::NoBrush));
    m_scoreView->setSelAdjustNumberColor(track ? QColor(Qt::white) : QColor(Qt::transparent));
}

void ScoreWidget::repaintScore()
{
    // The overlays are painted in the viewport's paint pass, so this is enough to renew them. The
    // pages and their music are not rebuilt.
    m_scoreView->viewport()->update();
}

void ScoreWidget::on_playCursorChanged(double, double)
{
    // paintCursor draws the play cursor only outside edit input. During input a moving play cursor
    // changes nothing here, and the repaint is saved.
    if (!m_view->isEditInputActive(false, false))
        repaintScore();
}

// The editing state can change with the finishing state, so the interaction flags are read again
// along with starting or stopping the spinner.
void ScoreWidget::on_docFinishingChanged(bool finishing)
{
    m_scoreView->setInteractionFlags(m_view->canEdit() ? 277 : 261);
    if (finishing)
        m_spinner->start();
    else
        m_spinner->stop();
}

void ScoreWidget::on_displayModeChanged()
{
    applyFlags();
    repaintScore();
}

void ScoreWidget::on_wizardModeChanged()
{
    syncSelectionToScore(false);
    applyFlags();
    repaintScore();
}

void ScoreWidget::on_soundStateChanged()
{
    on_wizardModeChanged();
}

void ScoreWidget::on_viewSelectionChanged()
{
    // Not forced: while the user is selecting with the mouse in the score, its own selection leads
    // and is not overwritten.
    syncSelectionToScore(false);
    repaintScore();
}

void ScoreWidget::on_toneCursorTrackVisibleChanged()
{
    applySelAdjustLook();
    repaintScore();
}

void ScoreWidget::on_viewSettingsChanged()
{
    // The overlays read the settings at paint time and nothing is cached here, so a repaint is
    // enough. The same holds for the slots below that only repaint.
    repaintScore();
}

void ScoreWidget::on_animSettingsChanged()
{
    repaintScore();
}

void ScoreWidget::on_lightingTonesChanged()
{
    repaintScore();
}

void ScoreWidget::on_soundSettingsChanged()
{
    repaintScore();
}

void ScoreWidget::on_toneCursorBlinkVisibleChanged()
{
    repaintScore();
}

// ---------------------------------------------------------------- overlays

void ScoreWidget::on_userPaint(QPainter* painter)
{
    if (painter)
        paintOverlays(painter);
}

// The order is the stacking order. The white veil comes after the bands, cursor and lit tones so
// that it fades them together with the score, and the area below the score comes last so that it
// is not faded.
void ScoreWidget::paintOverlays(QPainter* painter)
{
    paintVoiceBands(painter);
    {
        CPainterAntialiasSaver antialias(painter, true);
        paintCursor(painter);
    }
    paintLitTones(painter);
    const double opacity = m_view->animSettings().tonesShown;
    // The score is faded by painting white over it: a tonesShown of 0.25 puts a white layer of
    // 0.75 opacity on top, and 0 hides the score completely. At exactly 1 the fill is skipped.
    if (!(opacity == 1.0)) {
        CPainterOpacitySaver saver(painter, 1.0 - opacity);
        painter->fillRect(rect(), QColor(QStringLiteral("#ffffff")));
    }
    // Height of the score still below the top edge. With yTotal 600, yStart 100 and yEnd 800 the
    // score ends at 500 of 700 visible pixels, and the remaining 200 are filled grey.
    const int content = yTotal() - yStart();
    const int visible = yEnd() - yStart();
    if (content < visible) {
        painter->fillRect(QRect(0, content, width(), visible - content), QColor(QStringLiteral("#f7f7f7")));
        CPainterPenSaver pen(painter, QPen(QColor(QStringLiteral("#666666")), 1.0));
        // The half pixel puts the one-pixel line on the centre of a pixel row, so it stays sharp.
        painter->drawLine(QPointF(0, content + 0.5), QPointF(width(), content + 0.5));
    }
}

// Translates a rhythm time and a voice index into a position in the score document. Callers must
// have checked that there is a document, since it is passed on as it is.
TPos ScoreWidget::scorePosOf(CFraction t, int voice) const
{
    int staff = 0;
    int n = 0;
    m_doc->voiceTable().staffOfVoice(voice, staff, n);
    TPos pos;
    RecogDoc::rhythmTToScorePos(pos, m_scoreDoc, t, staff, n);
    return pos;
}

void ScoreWidget::paintVoiceBands(QPainter* painter)
{
    const VoiceTable& voices = m_doc->voiceTable();
    const bool recog = m_view->isRecogDisplayMode();
    // The two selections stand for the voices shown and the voices played. Each is replaced only
    // in the recognition display and if its setting is active. A voice found in both is still
    // shaded once, because the loop tests them together.
    VoiceSel a(2, QVector<bool>());
    VoiceSel b(2, QVector<bool>());
    const RecogViewSettings settings = m_view->viewSettings();
    if (recog && settings.showTones && settings.voiceSel.mode != 0)
        a = settings.voiceSel;
    const SoundSettings sound = m_view->soundSettings();
    if (recog && sound.playVoices.mode != 0)
        b = sound.playVoices;
    const int anchor = m_view->selection().anchorVoice;
    for (int i = 0; i < voices.voiceCount(); ++i) {
        if (!a.contains(i, anchor) && !b.contains(i, anchor))
            continue;
        int staff = 0;
        int n = 0;
        voices.staffOfVoice(i, staff, n);
        double top = 0.0;
        double bottom = 0.0;
        voices.staffYRange(staff, top, bottom, false);
        // Staff ranges count from the top of the layout, while the page starts with a 10 mm
        // margin; the 10.0 adds it. A staff from 20 to 30 mm is therefore shaded from 30 to 40 mm.
        const int y0 = ScoreWidget_round(m_view->scoreToY(top + 10.0));
        const int y1 = ScoreWidget_round(m_view->scoreToY(bottom + 10.0));
        painter->fillRect(QRect(0, y0, width(), y1 - y0), QColor(QStringLiteral("#24fff200")));
    }
}

// Draws one of two cursors: the play cursor outside edit input, otherwise the input cursor in the
// colour of its voice. An input time between two score positions gets a dotted line interpolated
// between them.
void ScoreWidget::paintCursor(QPainter* painter)
{
    if (!m_scoreDoc)
        return;
    const QTransform transform = m_scoreView->viewportTransform();
    if (!m_view->isEditInputActive(false, false)) {
        TSelection sel;
        m_doc->timeToScorePos(sel.cursor, m_scoreDoc, m_doc->playCursor(), -1, -1);
        sel.Reset();
        const QRect r = m_scoreView->cursorRect(sel);
        if (r.isValid())
            painter->fillRect(transform.mapRect(QRectF(r)), QColor(QStringLiteral("#008757")));
        return;
    }
    // The input cursor needs the blink phase, cursor tracking and a finished animation at once; if
    // one is missing, nothing is drawn.
    if (!m_view->isToneCursorBlinkVisible() || !m_view->isToneCursorTrackVisible() || !m_view->animSettings().complete)
        return;
    const RecogSel s = m_view->selection();
    const int v = s.anchorVoice;
    const VoiceTable& voices = m_doc->voiceTable();
    if (v < 0 || v >= voices.voiceCount())
        return;
    const QColor color = v < voices.voiceColors().size() ? voices.voiceColors().at(v) : QColor(Qt::black);
    const CFraction t = s.position;
    TSelection sel;
    sel.cursor = scorePosOf(t, v);
    sel.Reset();
    const QRect r = m_scoreView->cursorRect(sel);
    // Converting the position back shows whether the score has a place for exactly this time. If
    // it does, the cursor is solid.
    const CFraction t0 = m_doc->scorePosToRhythmT(m_scoreDoc, sel.cursor, false);
    if (t0 == t) {
        if (r.isValid())
            painter->fillRect(transform.mapRect(QRectF(r)), color);
        return;
    }
    const VoiceChordModel& model = m_doc->voiceChords();
    bool found = false;
    CFraction f = model.scoreEnd;
    // Finds the earliest chord start after t0 across the voices, as the right end of the
    // interpolation. Each list is ascending, so its first later entry is enough. If no voice has
    // one, the score end is used.
    for (int w = 0; w < model.voiceCount(); ++w) {
        const QVector<CFraction>& times = model.voiceTimes.at(w);
        const int k = ScoreWidget_firstAfter(times, t0);
        if (k < times.size() && (!found || times.at(k) < f)) {
            f = times.at(k);
            found = true;
        }
    }
    if (!found)
        f = model.scoreEnd;
    // Also keeps the division below from a zero length.
    if (f <= t0)
        return;
    TSelection sel2;
    sel2.cursor = scorePosOf(f, v);
    sel2.Reset();
    const QRect r2 = m_scoreView->cursorRect(sel2);
    if (!r.isValid() || !r2.isValid())
        return;
    // With t0 = 1/4, f = 1/2 and t = 5/16, q is (1/16) / (1/4) = 0.25. Between cursor edges at 100
    // and 140 the line then stands at 110.
    const double q = std::clamp(((t - t0) / (f - t0)).toDouble(), 0.0, 1.0);
    QRectF c(r);
    c.setLeft(r.left() + q * (r2.left() - r.left()));
    c.setRight(r.right() + q * (r2.right() - r.right()));
    const QRectF m = transform.mapRect(c);
    // The pen is as wide as the cursor and runs down its centre line, so the dotted cursor covers
    // the same width as the solid one.
    QPen pen(color, m.width(), Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    CPainterPenSaver saver(painter, pen);
    painter->drawLine(QPointF(m.center().x(), m.top()), QPointF(m.center().x(), m.bottom()));
}

// Marks the heads of the lit tones in each chord they are tied through. Tones of the same voice
// and start are handled as one group, so a completely lit chord gets one rectangle instead of
// several.
void ScoreWidget::paintLitTones(QPainter* painter)
{
    if (!m_scoreDoc)
        return;
    QVector<RecogSelTone> lit;
    for (const RecogSelTone& t : m_view->lightingTones()) {
        // A document change can leave tones in the list that no longer exist. They are dropped
        // before tone() is called on them.
        if (t.isValid(*m_doc))
            lit.append(t);
    }
    if (lit.isEmpty())
        return;
    const QColor color = m_view->lightingColor();
    const QTransform transform = m_scoreView->viewportTransform();
    const VoiceChordModel& model = m_doc->voiceChords();
    while (!lit.isEmpty()) {
        const RecogSelTone first = lit.takeFirst();
        const CFraction b = first.tone(*m_doc).quantBegin;
        QVector<RecogSelTone> group{ first };
        for (int i = 0; i < lit.size();) {
            // takeAt moves the next entry to index i, so i advances only when nothing was taken.
            if (lit.at(i).voice == first.voice && lit.at(i).tone(*m_doc).quantBegin == b)
                group.append(lit.takeAt(i));
            else
                ++i;
        }
        const int v = first.voice;
        if (v >= model.voiceCount())
            continue;
        const QVector<CFraction>& times = model.voiceTimes.at(v);
        const std::vector<ChordGroup>& chords = model.voiceChords.at(v);
        const int g = ScoreWidget_firstNotBefore(times, b);
        if (g >= int(chords.size()))
            continue;
        // A long note can be written as several tied chords. Starting from the first and going to
        // the last of the run lights the whole note, not just the chord at its start.
        const int runFirst = model.tiedRunFirst(v, g);
        const int runLast = model.tiedRunLast(v, g);
        for (int c = runFirst; c <= runLast && c < int(chords.size()); ++c) {
            const ChordGroup& chord = chords.at(size_t(c));
            const TPos p = scorePosOf(times.at(c), v);
            QVector<QRectF> rects;
            // If the group is as large as the chord, head -1 asks for the chord as a whole. With
            // two of three notes lit, two single heads are marked instead.
            if (group.size() == int(chord.notes.size())) {
                rects.append(m_scoreView->noteObjItemRect(p, -1));
            } else {
                for (const RecogSelTone& t : group) {
                    const int head = chord.noteIndexOfTone(t.index);
                    if (head >= 0)
                        rects.append(m_scoreView->noteObjItemRect(p, head));
                }
            }
            for (const QRectF& r : rects) {
                if (r.isValid())
                    painter->fillRect(transform.mapRect(r), color);
            }
        }
    }
}

// ---------------------------------------------------------------- selection

bool ScoreWidget::anyDragRuns() const
{
    // Alt counts as a drag because Alt clicks toggle tones in on_chordClicked. The ordinary
    // selection path has to stay out of the way meanwhile.
    return ScoreWidget_altHeld() || m_toneTracker || ObjManagerInst::isTracking();
}

bool ScoreWidget::isMouseSelecting() const
{
    return !anyDragRuns() && (QGuiApplication::mouseButtons() & Qt::LeftButton) && m_mouseInView;
}

// Finds the chord at or before a score position, or returns null with both outputs at -1. The
// pointer leads into the document's chord model, so it should be used at once and not kept across
// an edit.
const ChordGroup* ScoreWidget::chordAtScorePos(const TPos& pos, int* voiceOut, int* indexOut) const
{
    if (voiceOut)
        *voiceOut = -1;
    if (indexOut)
        *indexOut = -1;
    const VoiceTable& voices = m_doc->voiceTable();
    if (pos.stave < 0 || pos.stave >= voices.staffCount())
        return nullptr;
    if (pos.voice < 0 || pos.voice >= voices.voicesPerStaff().value(pos.stave, 0))
        return nullptr;
    const int v = voices.voiceIndex(pos.stave, pos.voice);
    const VoiceChordModel& model = m_doc->voiceChords();
    if (v < 0 || v >= model.voiceCount())
        return nullptr;
    const CFraction t = m_doc->scorePosToRhythmT(m_scoreDoc, pos, false);
    const QVector<CFraction>& times = model.voiceTimes.at(v);
    const int after = ScoreWidget_firstAfter(times, t);
    // The last entry of the time list acts as an end mark. With times {0, 1/4, 1/2}, a t of 1/4
    // gives chord 1, while a t of 1/2 or later gives none.
    if (after >= times.size())
        return nullptr;
    const int k = after - 1;
    const std::vector<ChordGroup>& chords = model.voiceChords.at(v);
    if (k < 0 || k >= int(chords.size()))
        return nullptr;
    if (voiceOut)
        *voiceOut = v;
    if (indexOut)
        *indexOut = k;
    return &chords.at(size_t(k));
}

// Carries the view's selection into the score view, as a cursor, a cursor-to-anchor block or a
// list of notes. The block is tried first and the list is the fallback.
void ScoreWidget::syncSelectionToScore(bool force)
{
    if (!m_scoreDoc)
        return;
    // While the left button selects in the score, the score view's selection is the newer one and
    // writing to it would disturb the mouse action. A forced call passes, which
    // on_scLibViewSelectionChanged uses after a click on a single head.
    if (!anyDragRuns() && (QGuiApplication::mouseButtons() & Qt::LeftButton) && m_mouseInView && !force)
        return;
    const RecogSel s = m_view->selection();
    const VoiceTable& voices = m_doc->voiceTable();
    const VoiceChordModel& model = m_doc->voiceChords();
    const int a = s.anchorVoice;
    const CFraction t = s.position;
    TSelection sel;
    sel.cursor = scorePosOf(t, a);
    sel.Reset();

    if (s.isTones() && !s.selTones.isEmpty()) {
        // Collects the bounding box of the selected tones: voices lo to hi, times b to e. The box
        // starts at the cursor time, so a cursor outside the tones widens it.
        int lo = std::numeric_limits<int>::max();
        int hi = -1;
        CFraction b = t;
        CFraction e = t;
        QVector<RecogSelTone> tones;
        for (const RecogSelTone& st : s.selTones) {
            if (!st.isValid(*m_doc))
                continue;
            tones.append(st);
            lo = std::min(lo, st.voice);
            hi = std::max(hi, st.voice);
            const RecogTone& tone = st.tone(*m_doc);
            b = std::min(b, tone.quantBegin);
            e = std::max(e, tone.quantEnd);
        }
        // The range case: a block from the cursor corner whose every note is selected.
        bool range = !tones.isEmpty() && m_view->isEditInputActive() && (a == lo || a == hi) && (t == b || t == e);
        for (int v = lo; range && v <= hi; ++v) {
            if (v >= model.voiceCount()) {
                range = false;
                break;
            }
            const QVector<CFraction>& times = model.voiceTimes.at(v);
            // Both ends must be entries of the voice's time list. If a chord in this voice is cut
            // by an edge, the block would show something other than the selected tones.
            if (!std::binary_search(times.begin(), times.end(), b) || !std::binary_search(times.begin(), times.end(), e)) {
                range = false;
                break;
            }
            const std::vector<ChordGroup>& chords = model.voiceChords.at(v);
            for (int c = ScoreWidget_firstNotBefore(times, b); range && c < int(chords.size()) && times.at(c) < e; ++c) {
                for (const ChordNote& note : chords.at(size_t(c)).notes) {
                    // One unselected note inside the box is enough to fall back to the list.
                    if (indexOfSelTone(s.selTones, RecogSelTone(v, note.toneIndex)) < 0) {
                        range = false;
                        break;
                    }
                }
            }
        }
        if (range) {
            // The anchor goes to the opposite corner. With the cursor in voice 0 at 1/4 and tones
            // in voices 0 to 1 up to 3/4, it is set in voice 1 at 3/4.
            const int otherVoice = a == lo ? hi : lo;
            const CFraction otherTime = t == b ? e : b;
            sel.anchor = scorePosOf(otherTime, otherVoice);
        } else {
            for (const RecogSelTone& st : tones) {
                const int o = st.voice;
                if (o >= model.voiceCount())
                    continue;
                const QVector<CFraction>& times = model.voiceTimes.at(o);
                const std::vector<ChordGroup>& chords = model.voiceChords.at(o);
                const int g = ScoreWidget_firstNotBefore(times, st.tone(*m_doc).quantBegin);
                if (g >= int(chords.size()))
                    continue;
                const int last = model.tiedRunLast(o, g);
                // Follows the ties, so the continuation heads of a long note are selected along
                // with its first one.
                for (int c = g; c <= last && c < int(chords.size()); ++c) {
                    const ChordGroup& chord = chords.at(size_t(c));
                    const int i = chord.noteIndexOfTone(st.index);
                    if (i < 0)
                        continue;
                    TPos p = scorePosOf(times.at(c), o);
                    p.headMask = 0;
                    // Gives the place that keeps the list in order. An entry for the same chord
                    // may already carry heads in its mask, so it is searched without the mask; the
                    // heads of one chord are thus gathered in one entry.
                    auto it = std::lower_bound(sel.notes.begin(), sel.notes.end(), p);
                    int at = int(it - sel.notes.begin());
                    bool present = false;
                    for (int j = 0; j < sel.notes.size(); ++j) {
                        if (isEqualWithoutHeadMask(sel.notes.at(j), p)) {
                            at = j;
                            present = true;
                            break;
                        }
                    }
                    if (!present)
                        sel.notes.insert(at, p);
                    TPos& entry = sel.notes[at];
                    if (entry.headMask != -1) {
                        // One bit per head: notes 0 and 2 of a three-note chord give 1 | 4 = 5.
                        // Once note 1 is added the mask is 7 with three bits, equal to the note
                        // count, and becomes -1 for the whole chord. Such an entry needs no more
                        // bits.
                        entry.headMask |= 1 << i;
                        int bits = 0;
                        for (int k = 0; k < 32; ++k)
                            bits += (entry.headMask >> k) & 1;
                        if (bits == int(chord.notes.size()))
                            entry.headMask = -1;
                    }
                }
            }
        }
    }
    // With signals on, this call would come back through si_selectionChanged as if the user had
    // selected something. The earlier blocking state is restored afterwards.
    const bool blocked = m_scoreView->blockSignals(true);
    m_scoreView->setSelection(sel, false, false);
    m_scoreView->blockSignals(blocked);
    Q_UNUSED(voices);
}

// Carries a selection made with the mouse in the score back to the view. Changes without the left
// button held in the score view are ignored, as are those during a drag or with Alt held.
void ScoreWidget::on_scLibViewSelectionChanged()
{
    if (anyDragRuns())
        return;
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || !m_mouseInView)
        return;
    const TSelection sel = m_scoreView->selection();
    RecogSel q = m_view->selection();
    RecogSelTone point;
    const VoiceTable& voices = m_doc->voiceTable();
    const VoiceChordModel& model = m_doc->voiceChords();
    const auto voiceOf = [&voices](const TPos& p) {
        if (p.stave < 0 || p.stave >= voices.staffCount() || p.voice < 0
            || p.voice >= voices.voicesPerStaff().value(p.stave, 0))
            return -1;
        return voices.voiceIndex(p.stave, p.voice);
    };
    if (sel.head < 0) {
        // A tied note appears in several chords. The two maps compare how many chords its run has
        // with how many of them lie in the selection; the tone counts as selected only if they
        // agree. With a run of 3 and 2 selected parts it is left out.
        QMap<RecogSelTone, int> needed;
        QMap<RecogSelTone, int> seen;
        for (TSelIterator it(m_scoreDoc, sel); !it.isDone(); it.advance()) {
            TSelection item = it.itemSel();
            item.Reset();
            if (!item.IsChordCursor(m_scoreDoc))
                continue;
            const int v = voiceOf(item.cursor);
            if (v < 0 || v >= model.voiceCount())
                continue;
            const CFraction t = m_doc->scorePosToRhythmT(m_scoreDoc, item.cursor, false);
            const QVector<CFraction>& times = model.voiceTimes.at(v);
            const int k = ScoreWidget_firstAfter(times, t) - 1;
            const std::vector<ChordGroup>& chords = model.voiceChords.at(v);
            // The same rule as in chordAtScorePos: the chord at or before t, and none from the
            // last time entry on.
            if (k < 0 || k >= int(chords.size()) || ScoreWidget_firstAfter(times, t) >= times.size())
                continue;
            const int run = model.tiedRunLast(v, k) - model.tiedRunFirst(v, k) + 1;
            for (const ChordNote& note : chords.at(size_t(k)).notes) {
                const RecogSelTone tone(v, note.toneIndex);
                needed[tone] = run;
                seen[tone] += 1;
            }
        }
        QVector<RecogSelTone> tones;
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
            if (it.value() == needed.value(it.key()))
                tones.append(it.key());
        }
        q.setTones(tones);
        // A cursor outside the staves has no voice and falls back to voice 0.
        q.anchorVoice = std::max(0, voiceOf(sel.cursor));
        q.position = m_doc->scorePosToRhythmT(m_scoreDoc, sel.cursor, false);
    } else {
        int v = -1;
        const ChordGroup* c = chordAtScorePos(sel.cursor, &v);
        if (c && sel.head < int(c->notes.size())) {
            const int x = c->notes.at(size_t(sel.head)).toneIndex;
            // A tone that is already selected leaves the selection as it is, so a drag that begins
            // on it starts with the whole selection and not with this tone alone.
            if (!q.containsTone(*m_doc, v, x))
                q.setTone(*m_doc, v, x);
            point = RecogSelTone(v, x);
        }
    }
    m_view->setSelection(q, true, RecogView::SelShowPitches);
    // The clicked head may stand for a tone tied over several chords, or for one of several
    // selected tones. The score view knows just the head, so the full selection is written back,
    // forced because the button is still down.
    if (sel.head >= 0)
        syncSelectionToScore(true);
    if (!m_view->isEditInputActive(true, false))
        m_view->setPlayPosition(m_doc->beatTable().rhythmTToTime(q.position.toDouble()));
    // Pressing on a head begins a drag at once. Range selections leave point without a voice and
    // start none.
    if (point.voice >= 0 && !m_toneTracker)
        startToneDrag(false, point, false, 0);
}

// Handles Alt with the left button, which toggles tones, and the right button, which prepares the
// selection for the menu. A plain left click is left to on_scLibViewSelectionChanged.
void ScoreWidget::on_chordClicked(const TPos& pos, int head, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (ObjManagerInst::isTracking())
        return;
    if (button == Qt::LeftButton) {
        if (!(modifiers & Qt::AltModifier) || !m_view->canEdit())
            return;
        RecogSel q = m_view->selection();
        int v = -1;
        const ChordGroup* c = chordAtScorePos(pos, &v);
        if (!c)
            return;
        RecogSelTone point;
        bool already = false;
        if (head < 0) {
            // A click on the chord as a whole first completes it and then clears it. With one of
            // three notes selected the other two are added; with all three selected they are all
            // removed.
            bool all = true;
            for (const ChordNote& note : c->notes)
                all = all && q.containsTone(*m_doc, v, note.toneIndex);
            for (const ChordNote& note : c->notes) {
                if (all || !q.containsTone(*m_doc, v, note.toneIndex))
                    q.toggleTone(*m_doc, v, note.toneIndex);
            }
        } else if (head < int(c->notes.size())) {
            const int x = c->notes.at(size_t(head)).toneIndex;
            // A tone that was already selected is not removed here. The flag goes to the tracker
            // with the drag that starts below.
            already = q.containsTone(*m_doc, v, x);
            if (!already)
                q.toggleTone(*m_doc, v, x);
            point = RecogSelTone(v, x);
        }
        m_view->setSelection(q, true, RecogView::SelShowPitches);
        if (point.voice >= 0 && !m_toneTracker)
            startToneDrag(false, point, already, 0);
    } else if (button == Qt::RightButton) {
        if (!m_view->canEdit() || m_toneTracker || isMouseSelecting())
            return;
        RecogSel q = m_view->selection();
        int v = -1;
        const ChordGroup* c = chordAtScorePos(pos, &v);
        if (!c)
            return;
        if (head < 0) {
            bool none = true;
            QVector<RecogSelTone> tones;
            for (const ChordNote& note : c->notes) {
                none = none && !q.containsTone(*m_doc, v, note.toneIndex);
                tones.append(RecogSelTone(v, note.toneIndex));
            }
            // If one of the chord's notes is selected already, the selection stays, so that the
            // menu applies to all of it. Otherwise the chord becomes the selection and the cursor
            // moves to its start.
            if (none && !tones.isEmpty()) {
                std::sort(tones.begin(), tones.end());
                q.setTones(tones);
                q.anchorVoice = v;
                q.position = tones.first().tone(*m_doc).quantBegin;
            }
        } else if (head < int(c->notes.size())) {
            const int x = c->notes.at(size_t(head)).toneIndex;
            if (!q.containsTone(*m_doc, v, x))
                q.setTone(*m_doc, v, x);
        }
        m_view->setSelection(q, true, RecogView::SelShowPitches);
    }
}

// Lights the tones under the mouse and shows their extent on the time scale. If no chord is found,
// empty values are sent, which clears what an earlier hover left.
void ScoreWidget::on_chordHoverEnter(const TPos& pos, int head)
{
    if (m_toneTracker)
        return;
    QVector<RecogSelTone> lit;
    int v = -1;
    if (const ChordGroup* c = chordAtScorePos(pos, &v)) {
        if (head >= 0 && head < int(c->notes.size())) {
            lit.append(RecogSelTone(v, c->notes.at(size_t(head)).toneIndex));
        } else if (head < 0) {
            for (const ChordNote& note : c->notes)
                lit.append(RecogSelTone(v, note.toneIndex));
            std::sort(lit.begin(), lit.end());
        }
    }
    QVector<RecogSelTone> valid;
    for (const RecogSelTone& t : lit) {
        if (t.isValid(*m_doc))
            valid.append(t);
    }
    m_view->setLightingTones(valid, ScoreWidget_hoverShade);
    RhythmTScaleState state;
    if (!valid.isEmpty()) {
        const BeatTable& beats = m_doc->beatTable();
        const RecogTone& first = valid.first().tone(*m_doc);
        state.onTones = true;
        // The scale covers the full bars around the first lit tone, while the pitch range below
        // spans all lit tones.
        state.from = beats.floorToBar(first.rhythmBegin);
        state.to = beats.ceilToBar(first.rhythmEnd);
        int lo = std::numeric_limits<int>::max();
        int hi = std::numeric_limits<int>::min();
        for (const RecogSelTone& t : valid) {
            lo = std::min(lo, t.tone(*m_doc).pitch);
            hi = std::max(hi, t.tone(*m_doc).pitch);
        }
        state.pitchLow = lo;
        state.pitchHigh = hi;
        state.marks = { first.rhythmBegin, first.rhythmEnd };
    }
    m_view->setRhythmTScaleState(state);
}

void ScoreWidget::on_chordHoverLeave()
{
    if (m_toneTracker)
        return;
    m_view->setLightingTones(QVector<RecogSelTone>(), ScoreWidget_hoverShade);
    m_view->setRhythmTScaleState(RhythmTScaleState());
}

void ScoreWidget::on_contextClicked(ZoreduvView::ClickContext context, const TSelection& sel)
{
    if (m_toneTracker || ObjManagerInst::isTracking() || isMouseSelecting())
        return;
    // In this context the selection is dropped and the cursor moves to the clicked place, so the
    // menu acts there. In the others the selection is kept for the menu.
    if (int(context) == 2) {
        RecogSel q = m_view->selection();
        q.clear();
        const VoiceTable& voices = m_doc->voiceTable();
        const TPos& p = sel.anchor;
        if (p.stave >= 0 && p.stave < voices.staffCount() && p.voice >= 0
            && p.voice < voices.voicesPerStaff().value(p.stave, 0))
            q.anchorVoice = voices.voiceIndex(p.stave, p.voice);
        q.position = m_doc->scorePosToRhythmT(m_scoreDoc, p, false);
        m_view->setSelection(q, false, RecogView::SelDefault);
    }
    m_view->showContextMenu();
}

// ---------------------------------------------------------------- mouse

void ScoreWidget::startToneDrag(bool endDrag, const RecogSelTone& tone, bool alreadySelected, int value)
{
    if (m_toneTracker)
        return;
    // Kept in scrolled coordinates, so scrolling during the drag counts as movement: pressed at
    // 100 with scroll 0 and now at 150 with scroll 40, the distance is 90. The cursor is asked
    // directly because queued callers have no mouse event.
    m_pressPos = mapFromGlobal(QCursor::pos()) + scrollPos();
    m_toneTracker = new ToneTracking();
    m_toneTracker->begin(m_view, endDrag ? 5 : 1, this, tone, alreadySelected, value);
    ObjManagerInst::setKeyTracking(true);
}

void ScoreWidget::finishToneDrag()
{
    if (!m_toneTracker)
        return;
    ToneTracking* tracker = m_toneTracker;
    // Cleared before finish(), because finishing can change the document and the selection. The
    // slots this calls check m_toneTracker and would otherwise behave as if the drag were still
    // running.
    m_toneTracker = nullptr;
    tracker->finish();
    delete tracker;
    ObjManagerInst::setKeyTracking(false);
}

// Finds voice, time and pitch for a tone to be inserted at a point of the viewport. The outputs
// are written once a valid staff and voice are found, so with a pitch outside the document's range
// they are filled although the result is false.
bool ScoreWidget::toneInsertPosAt(const QPoint& viewportPoint, int voice, int& voiceOut, CFraction& rhythmT, int& pitch)
{
    if (!m_scoreDoc)
        return false;
    const VoiceTable& voices = m_doc->voiceTable();
    QMap<int, int> map;
    for (int s = 0; s < voices.staffCount(); ++s)
        map.insert(s, -2);
    if (voice >= 0 && voice < voices.voiceCount()) {
        int staff = 0;
        int n = 0;
        voices.staffOfVoice(voice, staff, n);
        // Replaces the staff's -2 with the wanted voice, so that staff is tied to it. The other
        // staves keep the general entry.
        map.insert(staff, n);
    }
    bool flag = false;
    TPos pos;
    int p = 0;
    if (!m_scoreView->posAndPitchAtPix(viewportPoint, map, false, false, true, true, flag, pos, p))
        return false;
    if (pos.stave < 0 || pos.stave >= voices.staffCount() || pos.voice < 0
        || pos.voice >= voices.voicesPerStaff().value(pos.stave, 0))
        return false;
    voiceOut = voices.voiceIndex(pos.stave, pos.voice);
    rhythmT = m_doc->scorePosToRhythmT(m_scoreDoc, pos, true);
    pitch = p;
    return p >= m_doc->minPitch() && p <= m_doc->maxPitch();
}

bool ScoreWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The base watches the application's events, so this can be called while the score view is not
    // there yet.
    if (!m_scoreView)
        return ScrollZoomClientWidget::eventFilter(watched, event);
    QWidget* viewport = m_scoreView->viewport();
    const QEvent::Type type = event->type();
    // Comes before the branches that consume events, so m_mouseInView is also right during a tone
    // insertion. The selection slots rely on it.
    if (watched == viewport) {
        if (type == QEvent::Enter || type == QEvent::MouseButtonPress)
            m_mouseInView = true;
        else if (type == QEvent::Leave)
            m_mouseInView = false;
        if (type == QEvent::Wheel) {
            // The preview scrolls and zooms only with the view's axes.
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        }
    }
    if (type == QEvent::MouseMove && watched == viewport)
        m_view->setMouseFadeOpacity(-1.0);
    // While a tone is being inserted, moves and presses end here and the score view does not start
    // a selection of its own. The wheel was handled above and keeps working.
    if ((watched == this || watched == viewport) && m_view->isToneInserting()) {
        if (type == QEvent::MouseMove) {
            m_view->toneInsertMouseMove(static_cast<QMouseEvent*>(event));
            return true;
        }
        if (type == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            // A left press places the tone, and the drag that follows at once works on its end, so
            // position and length are set in one gesture. The inserted tone is read from the
            // selection.
            if (me->button() == Qt::LeftButton && m_view->finishToneInsert()) {
                const RecogSel sel = m_view->selection();
                if (sel.isTones() && !sel.selTones.isEmpty()) {
                    Gui* gui = Gui::instance();
                    EditManager* edit = gui ? gui->editManager() : nullptr;
                    startToneDrag(true, sel.selTones.first(), false, edit ? edit->inputState().alteration : 0);
                }
            }
            return true;
        }
    }
    // The events are passed on to the base afterwards, so the release is not swallowed here when
    // the drag ends.
    if (watched == viewport && m_toneTracker) {
        if (type == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint p = viewport->mapTo(this, me->pos()) + scrollPos() - m_pressPos;
            m_toneTracker->move(p.x(), p.y());
        } else if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            finishToneDrag();
        }
    }
    if (watched == viewport && type == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Alt is left out because Alt clicks toggle tones, and a quick pair of them should not
        // start playback. The double click is consumed even if the play action is hidden or
        // disabled.
        if (me->button() == Qt::LeftButton && !(me->modifiers() & Qt::AltModifier) && !ObjManagerInst::isTracking()) {
            Gui* gui = Gui::instance();
            MainWindow* window = gui ? gui->mainWindow() : nullptr;
            SoundBar* bar = window ? window->soundBar() : nullptr;
            QAction* play = bar ? bar->playAction(0) : nullptr;
            if (play && play->isVisible() && play->isEnabled())
                play->trigger();
            return true;
        }
    }
    return ScrollZoomClientWidget::eventFilter(watched, event);
}
