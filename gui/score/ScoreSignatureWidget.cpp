/*
 * Shows clef, key and time signature of each staff in a narrow strip that scrolls and zooms with a
 * shared score axis. The signatures are a small one-system score of its own, built from the
 * transcription's voice table, key and meter and displayed in an embedded score view. Document
 * changes rebuild that score, axis changes only rescale or move it. The order is fixed: building
 * gives the signature end, this and the zoom give the strip width, and the width gives the view's
 * position. A click on a signature opens the matching menu.
 */
#include "score/ScoreSignatureWidget.h"

#include "api/Zoreduv.h"
#include "app/Kernel.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "basics/Rounding.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "layout/ZoreduvLayout.h"
#include "menus/ClefMenu.h"
#include "menus/MusicKeyMenu.h"
#include "menus/MusicTimeMenu.h"
#include "popup/QMenuX.h"
#include "popup/WidgetMenu.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "views/RecogView.h"

#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

const QColor kStripGround(0xea, 0xea, 0xea);
const QColor kStripBelowScore(0xf7, 0xf7, 0xf7);
const QColor kStripLine(0x66, 0x66, 0x66);
constexpr double kStripPixPerMm = 3.7795275590551185;
// One hundredth of the factor per millimetre, so a score unit is 0.01 mm.
constexpr double kStripPixPerUnit = 0.03779527559055119;

Zoreduv* stripLibrary()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->zoreduv() : nullptr;
}

} // namespace

ScoreSignatureWidget::ScoreSignatureWidget(RecogView* view, ScrollZoomWidget* scoreAxis)
    : ScrollZoomClientWidget(nullptr, scoreAxis, nullptr)
    , m_doc(view ? view->recogDoc() : nullptr)
    , m_view(view)
{
    setObjectName(QStringLiteral("scoreSignatureWidget"));
    // Remembers the state the first build below uses, so that on_docChanged can tell real changes
    // of the signatures from other ones.
    if (m_doc) {
        m_lastMusicTime = m_doc->beatTable().musicTime;
        m_lastLayoutXml = m_doc->voiceTable().layoutXml();
        m_lastKey = m_doc->result().key;
    }

    // The strip's score needs the score library; without it (a view made
    // without the kernel) the strip stays empty.
    Zoreduv* library = stripLibrary();
    if (library) {
        m_scoreView = new ZoreduvView(this);
        m_scoreView->setObjectName(QStringLiteral("signatureScoreView"));
        m_scoreView->setCursorFlags(ZoreduvView::CURSOR_NOFLAG, ZoreduvView::CURSOR_ALL_FLAGS);
        // The view must not scroll or zoom by itself: its place and scale come from the axis, and
        // any movement of its own would put the staves out of line with the score.
        m_scoreView->enableDragScroll(false);
        m_scoreView->enableKinScroll(false);
        m_scoreView->enableWheelScroll(false);
        m_scoreView->enableTouchZoom(false);
        // Lifts the view's own zoom limits so that the axis zoom is taken over without being
        // clamped.
        m_scoreView->setMinZoom(0.0);
        m_scoreView->setMaxZoom(DBL_MAX);
        m_scoreView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scoreView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scoreView->setPixPerMm(kStripPixPerMm);
        m_scoreView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_scoreView->setPageMode(ZoreduvView::PAGEMODE_MULTI);
        m_scoreView->setPageMultiNumCols(1);
        m_scoreView->setPageGap(0);
        // Paper, ground and the area without pages share the strip's colour, so the page has no
        // visible edge.
        m_scoreView->setPaperColor(kStripGround);
        m_scoreView->setGroundColor(kStripGround);
        m_scoreView->setNoPageGroundColor(kStripGround);
        m_scoreView->setSelectionBrush(QBrush(QColor::fromRgba(0xf0ffc600u)));
        QPen noPen(QBrush(Qt::transparent), 1);
        noPen.setStyle(Qt::NoPen);
        m_scoreView->setSelectionPen(noPen);
        m_scoreView->setColorMode(false);
        m_scoreView->setDistBarsShowMode(ZoreduvView::SHOW_NEVER);
        m_scoreView->setPrintFrameVisible(false);
        m_scoreView->setPageFrameVisible(false);
        m_scoreView->setInteractionFlags(1);
        m_scoreView->setKeyboardFlags(0);
        // Keeps the keyboard focus where it was when the strip is clicked.
        m_scoreView->setFocusPolicy(Qt::NoFocus);
        connect(m_scoreView, &ZoreduvView::si_contextClicked, this,
                [this](ZoreduvView::ClickContext context, const TSelection& sel, QPoint screenPos, QAction*) {
                    on_contextClicked(context, sel, screenPos);
                });

        m_scoreDoc = library->createEmptyDoc(QStringLiteral("doc"));
        if (m_scoreDoc)
            m_scoreView->setDoc(m_scoreDoc);
    }

    m_clefMenu = new ClefMenu(nullptr);
    m_clefMenuHost = static_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_clefMenu, this));
    if (auto* host = qobject_cast<VezEdaviv::QMenuX*>(m_clefMenuHost))
        host->suppressAdaptGeomOnEachVis();
    // Choosing in the clef menu has to close the surrounding host menu, because the menu itself is
    // just a widget inside it.
    connect(m_clefMenu, &ClefMenu::si_closeMenu, m_clefMenuHost, &QWidget::close);
    m_keyMenu = new MusicKeyMenu(nullptr);
    m_keyMenuHost = static_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_keyMenu, this));
    m_timeMenu = new MusicTimeMenu(nullptr);
    m_timeMenuHost = static_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_timeMenu, this));

    // With the Minimum policy the width from sizeHint is the least the layout may give, so the
    // signatures are not squeezed.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    if (m_doc)
        connect(m_doc.data(), &AbstractDoc::si_changed, this, &ScoreSignatureWidget::on_docChanged);

    // The steps depend on each other: the build sets the signature end, the zoom must be known
    // before the width is computed, and placing the view needs that width.
    rebuildSignatures();
    ScrollZoomWidget* axis = scrollZoomWidget();
    if (axis && m_scoreView)
        m_scoreView->setZoom(axis->zoomF());
    updateStripWidth();
    update();
    placeScoreView();
}

ScoreSignatureWidget::~ScoreSignatureWidget()
{
    // Runs while the view still exists, as child widgets are deleted only later, in the base class
    // destructor. The library is looked up again because it may be gone by then.
    if (m_scoreDoc) {
        // Closing detaches the strip's view from the document.
        if (Zoreduv* library = stripLibrary())
            library->closeDoc(m_scoreDoc);
        m_scoreDoc = nullptr;
    }
}

QSize ScoreSignatureWidget::sizeHint() const
{
    // Only the width matters; the height of 0 leaves the vertical size to the layout.
    return QSize(m_stripWidth, 0);
}

void ScoreSignatureWidget::rebuildSignatures()
{
    // Counts the calls, including those that return below without building anything.
    ++m_rebuildCount;
    if (!m_scoreDoc || !m_scoreView || !m_doc)
        return;
    const VoiceTable& voices = m_doc->voiceTable();
    const int staffCount = voices.staffCount();
    ScoreLayoutTemplateParams params;
    params.numSystems = 1;
    params.insertSignatures = true;
    params.keys.reserve(staffCount);
    // The key is asked for staff by staff, so staves can carry different signatures under the same
    // document key.
    for (int s = 0; s < staffCount; ++s)
        params.keys.append(voices.staffKey(s, m_doc->result().key).fifths);
    params.meter = m_doc->beatTable().musicTime.toMeter();
    params.voices = voices.voicesPerStaff();
    // The page holds the layout without its outer distances, with 10 mm
    // above and below.
    params.paperSize = QSize(-1, roundHalfUp(100.0 * voices.layoutHeight(false, false)) + 2000);
    params.margins[0] = 0;
    params.margins[1] = 1000;
    params.margins[2] = 0;
    params.margins[3] = 1000;
    // No distance above the first staff: the page height leaves it out, and
    // the preview's systems start at the top margin too, so the strip's
    // staves stand at the height of the preview's.
    params.systemsTop = 0;
    // No instrument names: the strip shows nothing but the signatures.
    params.instrNotation = 0;
    params.justified = true;
    m_scoreDoc->layout()->createEmptyTemplate(params, voices.layoutXml().toUtf8());

    TPos p(0, 0, 0, 0, 0, 0, 0);
    // Objects are numbered from 0, so their count is the position just behind the last signature.
    // The left edge of the cursor there is where the signatures end.
    p.object = m_scoreDoc->numNoteObjs(p);
    TSelection at;
    at.anchor = p;
    at.cursor = p;
    m_signatureEnd = m_scoreView->cursorRect(at).left();
}

void ScoreSignatureWidget::updateStripWidth()
{
    double d = 0.0;
    // Without a score the distance stays 0 and the strip shrinks to its smallest width.
    if (m_scoreDoc)
        d = m_scoreDoc->staffLineDist(TPos(0, 0, 0, 0, 0, 0, 0));
    const double zoom = m_scoreView ? m_scoreView->zoom() : 1.0;
    // The line distance times its factor leaves some space after the signatures. If both parts add
    // up to 2000 units, zoom 1 gives 75.6, rounded to 76 pixels, and zoom 2 gives 151; the
    // separator is added unscaled.
    const int w =
        std::max(1, roundHalfUp(zoom * kStripPixPerUnit * (d * m_slDistFactor + m_signatureEnd)) + m_separatorWidth);
    // updateGeometry makes the layout ask for sizeHint again, so it is called only when the width
    // has really changed.
    if (w != m_stripWidth) {
        m_stripWidth = w;
        updateGeometry();
    }
}

void ScoreSignatureWidget::placeScoreView()
{
    if (!m_scoreView)
        return;
    // W is the room available and a the room the signatures need, both without the separator. For
    // a = 79, W = 100 puts the view at x = 21, against the separator; W = 50 puts it at x = 0 and
    // cuts it to 50 pixels.
    const int W = width() - m_separatorWidth;
    int a = m_stripWidth - m_separatorWidth;
    if (a < 2)
        a = 1;
    int w = a;
    if (W - a < 0)
        w = W < 2 ? 1 : W;
    const int x = std::max(0, W - a);
    const int h = std::max(1, yTotal());
    // Vertical scrolling moves the whole view: it is as high as the complete content and shifted
    // up by the scroll position. Its own scroll bars are therefore set back to the start below.
    m_scoreView->setGeometry(x, -yStart(), w, h);
    m_scoreView->horizontalScrollBar()->setValue(m_scoreView->horizontalScrollBar()->minimum());
    m_scoreView->verticalScrollBar()->setValue(m_scoreView->verticalScrollBar()->minimum());
}

void ScoreSignatureWidget::doScrZUpdate(bool bScroll, int dx, int dy)
{
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    if (!bScroll) {
        ScrollZoomWidget* axis = scrollZoomWidget();
        // The zoom has to be set before updateStripWidth, which reads it from the view. Plain
        // scrolling changes neither, so it only needs the new position.
        if (axis && m_scoreView)
            m_scoreView->setZoom(axis->zoomF());
        updateStripWidth();
        update();
    }
    placeScoreView();
}

void ScoreSignatureWidget::resizeEvent(QResizeEvent* e)
{
    ScrollZoomClientWidget::resizeEvent(e);
    placeScoreView();
}

void ScoreSignatureWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kStripGround);
    const int content = yTotal();
    const int visible = height();
    // When the content ends above the lower edge, the rest gets a lighter ground. With content
    // 300, scroll position 0 and height 500, the line is drawn at 300 and the fill reaches down to
    // the edge.
    if (content < visible) {
        const int top = content - yStart();
        painter.fillRect(QRect(0, top, width(), visible - top), kStripBelowScore);
        const QPen old = painter.pen();
        painter.setPen(QPen(kStripLine, 1));
        // The half pixel centres the one pixel wide line on a pixel row.
        painter.drawLine(QPointF(0, top + 0.5), QPointF(width(), top + 0.5));
        painter.setPen(old);
    }
    const QRect client = clientRect();
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge from
    // which the separator's width is counted back.
    painter.fillRect(QRect(client.right() + 1 - m_separatorWidth, 0, m_separatorWidth, height()), kStripLine);
}

void ScoreSignatureWidget::on_docChanged(int nFlags)
{
    if (!m_doc)
        return;
    const CMusicTime time = m_doc->beatTable().musicTime;
    const QString layout = m_doc->voiceTable().layoutXml();
    const CMusicKey key = m_doc->result().key;
    bool refresh = false;
    // A flag alone is not enough, since tones or beats can change while the signatures stay the
    // same; comparing the values avoids a needless rebuild.
    if ((nFlags & RecogDoc::ChangedBeats) && time != m_lastMusicTime)
        refresh = true;
    if ((nFlags & RecogDoc::ChangedVoiceSettings) && layout != m_lastLayoutXml)
        refresh = true;
    if ((nFlags & RecogDoc::ChangedTones) && key != m_lastKey)
        refresh = true;
    if (refresh) {
        rebuildSignatures();
        updateStripWidth();
        placeScoreView();
        update();
    }
    // Stored whether or not a rebuild took place, so the next change is compared with the current
    // state.
    m_lastMusicTime = time;
    m_lastLayoutXml = layout;
    m_lastKey = key;
}

void ScoreSignatureWidget::on_contextClicked(ZoreduvView::ClickContext context, const TSelection& sel,
                                             const QPoint& screenPos)
{
    if (context != ZoreduvView::CLICK_NOTEOBJ || !m_scoreDoc)
        return;
    m_scoreView->setSelection(sel, false, false);
    const int o = sel.StartPos().object;
    const TPos& second = sel.cursor;
    QMenu* host = nullptr;
    // The menu follows from the object's position: the first is the clef, the last the time
    // signature, and what lies between belongs to the key. With three objects, 0 opens the clef
    // menu, 1 the key menu and 2 the time menu.
    if (o == 0) {
        // The clef is chosen for the clicked staff, while key and time menus get just the view.
        m_clefMenu->setView(m_view, second.stave);
        host = m_clefMenuHost;
    } else if (o + 1 == m_scoreDoc->numNoteObjs(second)) {
        m_timeMenu->setView(m_view);
        host = m_timeMenuHost;
    } else {
        m_keyMenu->setView(m_view);
        host = m_keyMenuHost;
    }
    // exec returns only after the menu is closed. A choice may have changed the document and
    // rebuilt the strip meanwhile, so the selection is read from the view again instead of using
    // sel.
    host->exec(screenPos + QPoint(20, 0));
    TSelection after = m_scoreView->selection();
    after.RemoveContext();
    m_scoreView->setSelection(after, false, false);
}
