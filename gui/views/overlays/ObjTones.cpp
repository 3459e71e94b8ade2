/*
 * Draws the recognised tones as boxes on the carpet, together with their selection, the input
 * cursor and the input octave, and turns mouse actions on them into selection changes and drags.
 * Painting, rectangle selection and hit testing share one path: a pixel window becomes index keys,
 * objTonesCandidates returns the tones that may lie there, and toneRect gives the exact box. Hits
 * travel as ObjTonesHD in the hover data, which mousePress reads to update the view's selection
 * and start a ToneTracking. trackMove and trackEnd then drive that object until it is finished and
 * released.
 */
#include "views/overlays/ObjTones.h"

#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "edit/RhythmTScaleState.h"
#include "edit/VoiceSel.h"
#include "managers/EditManager.h"
#include "notes/NoteLib.h"
#include "recog/BeatTable.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"
#include "views/ToneTracking.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// The outline and the two tints are partly transparent, and paint and paintSelection multiply the
// first and the selection tint by the painter's opacity on top.
const QColor kObjTonesOutline(0, 0, 0, 0xc0);
const QColor kObjTonesOnsetFill(0xff, 0xff, 0xff, 0xff);
const QColor kObjTonesSelection(0xff, 0xc6, 0x00, 0xf0);
const QColor kObjTonesHoverLight(0, 0, 0, 0x20);
// Onset triangles at least this wide (pixels) are drawn antialiased.
constexpr double kObjTonesSmoothOnset = 4.0;

// Appends the tones of the buckets that can hold tones between from and to
// (candidates only: callers test the boxes), ascending and each once.
template <typename Key>
void objTonesBetween(const IntervalIndex<Key>& index, Key from, Key to, std::vector<int>& out)
{
    // The breakpoints must be sorted, and bucket b starts at breakpoint b. With breakpoints 0, 10,
    // 20 and a window of 12 to 20, first is 1 and last is 2, so two buckets are read.
    out.clear();
    if (to < from)
        return;
    const auto& bounds = index.breakpoints;
    // A window that starts before the first breakpoint would give -1, hence the max. last may stay
    // -1, which leaves the loop empty.
    const int first = std::max(0, int(std::upper_bound(bounds.begin(), bounds.end(), from) - bounds.begin()) - 1);
    const int last = int(std::upper_bound(bounds.begin(), bounds.end(), to) - bounds.begin()) - 1;
    for (int b = first; b <= last && b < int(index.buckets.size()); ++b) {
        const std::vector<int>& bucket = index.buckets[size_t(b)];
        out.insert(out.end(), bucket.begin(), bucket.end());
    }
    // A tone can be listed in more than one bucket. unique drops only neighbouring duplicates, so
    // the sort has to come first; objTonesCandidates also depends on the ascending order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The candidates of a voice on its rhythm index (rhythmic) or its sample
// index, for a window already converted to the index's keys.
void objTonesCandidates(const RecogDoc& doc, int voice, bool rhythmic, double fromR, double toR, int fromS, int toS,
                        std::vector<int>& out)
{
    // A voice that the chosen index does not cover yields an empty list instead of an access past
    // its end.
    out.clear();
    const RecogResult& r = doc.result();
    if (rhythmic) {
        if (voice < r.rhythmIndex.size())
            objTonesBetween(r.rhythmIndex.at(voice), fromR, toR, out);
    } else if (voice < r.sampleIndex.size()) {
        objTonesBetween(r.sampleIndex.at(voice), fromS, toS, out);
    }
    // Because the list is ascending, indices that are too large all sit at its end. With 5 tones,
    // the candidates 3, 4, 6 lose just the 6.
    const int n = voice < r.tones.size() ? r.tones.at(voice).size() : 0;
    // Indices that an index not yet rebuilt could still hold.
    while (!out.empty() && out.back() >= n)
        out.pop_back();
}

bool objTonesLit(const QVector<RecogSelTone>& lit, int voice, int tone)
{
    for (const RecogSelTone& t : lit) {
        if (t.voice == voice && t.index == tone)
            return true;
    }
    return false;
}


} // namespace

// ---------------------------------------------------------------- hover data

ObjTonesHD ObjTonesHD::fromVariant(const QVariant& v)
{
    // Empty data or data of another type gives a default ObjTonesHD. Callers therefore test the
    // tone with isValid before they use it to reach a tone.
    if (v.userType() == qMetaTypeId<ObjTonesHD>())
        return v.value<ObjTonesHD>();
    return ObjTonesHD();
}

QVariant ObjTonesHD::toVariant() const
{
    return QVariant::fromValue(*this);
}

void ObjTones::registerMetaType()
{
    // The static initialiser runs the registration once, however many objects are built. Without
    // the comparator, QVariant would not compare two ObjTonesHD by their contents, and equal
    // hovers could look different.
    static const bool done = [] {
        qRegisterMetaType<ObjTonesHD>("ObjTonesHD");
        QMetaType::registerEqualsComparator<ObjTonesHD>();
        return true;
    }();
    Q_UNUSED(done);
}

// ---------------------------------------------------------------- object

ObjTones::ObjTones(RecogView* view, QWidget* host)
    : m_doc(view->recogDoc())
    , m_view(view)
    , m_host(host)
{
    registerMetaType();
}

// Defined here, where ToneTracking is a complete type, because destroying the unique_ptr in
// m_tracking needs its full definition.
ObjTones::~ObjTones() = default;

bool ObjTones::voiceShown(int voice) const
{
    // The selection's anchor voice goes into the test, so what is shown can change with the
    // selection alone. paint makes the same test from settings it has fetched once.
    const RecogViewSettings s = m_view->viewSettings();
    return m_view->isRecogDisplayMode() && s.showTones
        && s.voiceSel.contains(voice, m_view->selection().anchorVoice);
}

// Builds the hover of kind 3, which hitTest does not produce. mousePress passes its value on to
// the tracking as drag kind 4.
ObjHoverInfo ObjTones::insertedToneHover(int voice, int tone, int value)
{
    ObjTonesHD hd;
    hd.kind = 3;
    hd.voice = voice;
    hd.tone = tone;
    hd.value = value;
    return ObjHoverInfo(100, hd.toVariant());
}

// The box in host pixels, from the rhythm positions or the sample positions. The indices are not
// checked, so callers pass tones from objTonesCandidates or ones that passed isValid.
QRect ObjTones::toneRect(const RecogView* view, int voice, int tone, bool rhythmic, bool enlarged)
{
    const RecogDoc* doc = view->recogDoc();
    const RecogTone& t = doc->result().tones.at(voice).at(tone);
    double begin = 0.0;
    double end = 0.0;
    if (rhythmic) {
        const BeatTable& beats = doc->beatTable();
        begin = beats.rhythmTToTime(t.rhythmBegin.toDouble());
        end = beats.rhythmTToTime(t.rhythmEnd.toDouble());
    } else {
        begin = doc->sampleToTime(t.beginSample);
        end = doc->sampleToTime(t.endSample);
    }
    int x1 = qRound(view->timeToPix(begin, true));
    int x2 = qRound(view->timeToPix(end, true));
    // Both edges are floored in the same way, so the bottom of one pitch row is exactly the top of
    // the next lower one.
    int top = int(std::floor(view->pitchToY(t.pitch + 0.5)));
    int bottom = int(std::floor(view->pitchToY(t.pitch - 0.5)));
    const ToneStripe stripe = view->toneStripe(voice, tone, rhythmic);
    if (stripe.count >= 2) {
        // Each stripe edge is rounded from the row's top, so neighbouring stripes meet without a
        // gap. A row from 100 to 120 with 3 stripes is split at 107 and 113.
        const double h = double(bottom - top) / stripe.count;
        // top is overwritten next, while the bottom edge still has to be measured from the whole
        // row.
        const int rowTop = top;
        top = rowTop + qRound(stripe.index * h);
        bottom = rowTop + qRound((stripe.index + 1) * h);
    }
    if (enlarged) {
        // Half a semitone on every side: with rows 20 high the box grows by 10 pixels in each
        // direction.
        const int a = qRound(view->semitoneHeight() * 0.5);
        x1 -= a;
        x2 += a;
        top -= a;
        bottom += a;
    }
    int w = x2 - x1;
    int h = bottom - top;
    // Zero and negative sizes become 1 as well, so the result is a valid rectangle even for a tone
    // without length. This runs after the enlarging, which has then already widened such a tone.
    if (w < 2)
        w = 1;
    if (h < 2)
        h = 1;
    return QRect(x1, top, w, h);
}

QVector<RecogSelTone> ObjTones::tonesInRect(const RecogView* view, const QRectF& rect)
{
    QVector<RecogSelTone> out;
    // An empty or inverted rectangle selects nothing.
    if (!rect.isValid())
        return out;
    const RecogDoc* doc = view->recogDoc();
    const BeatTable& beats = doc->beatTable();
    const bool rhythmic = view->soundSettings().quantised;
    // The extra pixels, and the two samples below, make up for rounding between pixels, time and
    // index keys. Candidates too many do no harm, as the box test decides.
    const double from = view->pixToTime(rect.left() - 5, true);
    const double to = view->pixToTime(rect.right() + 5, true);
    const double fromR = std::max(0.0, beats.timeToRhythmT(from));
    const double toR = std::max(0.0, beats.timeToRhythmT(to));
    const int fromS = doc->timeToSample(from) - 2;
    const int toS = doc->timeToSample(to) + 2;
    const VoiceSel voiceSel = view->viewSettings().voiceSel;
    const int anchor = view->selection().anchorVoice;
    std::vector<int> candidates;
    for (int v = 0; v < doc->result().tones.size(); ++v) {
        if (!voiceSel.contains(v, anchor))
            continue;
        objTonesCandidates(*doc, v, rhythmic, fromR, toR, fromS, toS, candidates);
        for (int t : candidates) {
            // The whole box must lie inside; touching the edge from within is enough. A tone that
            // is only partly covered is left out.
            if (rect.contains(QRectF(toneRect(view, v, t, rhythmic, false))))
                out.append(RecogSelTone(v, t));
        }
    }
    // The loop goes by voice and then tone; the sort puts the result into the order that
    // RecogSelTone itself defines.
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------- painting

void ObjTones::paint(QPainter* p, const QRect& clip)
{
    const RecogDoc& doc = *m_doc;
    const RecogViewSettings settings = m_view->viewSettings();
    const bool rhythmic = m_view->soundSettings().quantised;
    const RecogSel sel = m_view->selection();
    const QVector<RecogSelTone> lit = m_view->lightingTones();
    const double l = m_view->intensity(RecogView::IntensTones);
    // With onlyOnMouseMove the unmarked tones follow the mouse fade; at 0 they are dropped below,
    // while marked ones stay.
    const double a = settings.onlyOnMouseMove ? m_view->mouseFadeOpacity() : 1.0;
    const bool modeShows = m_view->isRecogDisplayMode() && settings.showTones;
    const QVector<QColor>& colours = doc.voiceTable().voiceColors();
    const BeatTable& beats = doc.beatTable();

    // The window is wider than the clip so that boxes whose rounded edge or outline just reaches
    // into it are found. QRect's right is the last pixel inside, hence 3 there against 2 on the
    // left.
    const double from = m_view->pixToTime(clip.left() - 2, true);
    const double to = m_view->pixToTime(clip.right() + 3, true);
    const double fromR = beats.timeToRhythmT(from);
    const double toR = beats.timeToRhythmT(to);
    const int fromS = qRound(doc.timeToSampleF(from));
    const int toS = qRound(doc.timeToSampleF(to));
    const int voices = doc.result().tones.size();

    // The boxes in sight with the opacity of each pass, gathered once: the
    // candidates, their rectangles and whether they are marked do not
    // change between the passes.
    const double o = std::min(1.0, 2.0 * l);
    m_paintBoxes.clear();
    for (int v = 0; v < voices; ++v) {
        const bool shown = modeShows && settings.voiceSel.contains(v, sel.anchorVoice);
        objTonesCandidates(doc, v, rhythmic, fromR, toR, fromS, toS, m_candidates);
        for (int t : m_candidates) {
            // Selected and lit tones are drawn even when their voice or the whole tone display is
            // switched off.
            const bool marked = sel.containsTone(doc, v, t) || objTonesLit(lit, v, t);
            if (!marked && !shown)
                continue;
            PaintBox box;
            box.voice = v;
            box.fill = marked ? l : l * a;
            // The outline ignores the intensity, so at intensity 0 the boxes remain visible as
            // frames. The -1 marks an outline to skip.
            box.outline = marked ? 1.0 : (a > 0.0 ? a : -1.0);
            box.onset = marked ? o : o * a;
            if (box.fill <= 0.0 && box.outline <= 0.0 && box.onset <= 0.0)
                continue;
            // Computed after the opacity test, so invisible tones cost no coordinate conversion.
            box.rect = toneRect(m_view, v, t, rhythmic, false);
            m_paintBoxes.push_back(box);
        }
    }

    p->save();
    // Three passes: fills, outlines, onsets.
    for (const PaintBox& box : m_paintBoxes) {
        if (box.fill <= 0.0)
            continue;
        p->setOpacity(box.fill);
        p->fillRect(box.rect, colours.value(box.voice, Qt::gray));
    }
    // This pen stays set for the third pass too and gives the onset triangles their border.
    p->setPen(QPen(kObjTonesOutline, 1));
    p->setBrush(Qt::NoBrush);
    for (const PaintBox& box : m_paintBoxes) {
        if (box.outline <= 0.0)
            continue;
        p->setOpacity(box.outline);
        p->drawRect(box.rect);
    }
    // The onset triangle spans the box's height and half of it across,
    // clipped to the box. A box one pixel wide has no room for one (its
    // outline fills the column), and a small triangle is drawn without
    // antialiasing: at a few pixels the smoothing is not seen, yet it costs
    // most of the painting of a zoomed-out carpet.
    p->setBrush(kObjTonesOnsetFill);
    bool smooth = false;
    p->setRenderHint(QPainter::Antialiasing, false);
    for (const PaintBox& box : m_paintBoxes) {
        const QRect& r = box.rect;
        if (box.onset <= 0.0 || r.width() < 2)
            continue;
        const double left = r.left() + 0.5;
        const double top = r.top() + 0.5;
        // For a box at x 10 with height 12, the tip lies at 10.5 + 6 = 16.5. If the box is 3 wide
        // it is cut to 13, which leaves 2.5 and so no antialiasing.
        const double right = std::min(left + r.height() / 2.0, double(r.left() + r.width()));
        const bool big = right - left >= kObjTonesSmoothOnset;
        // The render hint is switched when the size class changes, not for every triangle.
        if (big != smooth) {
            smooth = big;
            p->setRenderHint(QPainter::Antialiasing, smooth);
        }
        p->setOpacity(box.onset);
        const QPointF corners[3] = { QPointF(left, top), QPointF(right, top + r.height() / 2.0),
                                     QPointF(left, r.top() + r.height() + 0.5) };
        p->drawPolygon(corners, 3);
    }
    // Restored before the lit tones, so the last triangle's opacity does not weaken their colour.
    p->restore();

    // Lit tones over everything, in the lighting colour.
    const QColor light = m_view->lightingColor();
    for (const RecogSelTone& t : lit) {
        // The lit list is kept by the view and can name tones that no longer exist, so each is
        // checked before toneRect indexes with it.
        if (t.isValid(doc))
            p->fillRect(toneRect(m_view, t.voice, t.index, rhythmic, true), light);
    }
}

void ObjTones::paintSelection(QPainter* p)
{
    const RecogSel sel = m_view->selection();
    if (!sel.isTones())
        return;
    const bool rhythmic = m_view->soundSettings().quantised;
    p->save();
    for (const RecogSelTone& t : sel.selTones) {
        if (!t.isValid(*m_doc))
            continue;
        const QRect r = toneRect(m_view, t.voice, t.index, rhythmic, false);
        const QRect big = toneRect(m_view, t.voice, t.index, rhythmic, true);
        // The ring is the enlarged box minus the tone's own box. Cutting out the inside keeps the
        // strong colour off the tone, which then gets the weak tint and stays readable.
        QPainterPath ring;
        ring.addRect(big);
        QPainterPath inner;
        inner.addRect(r);
        p->setOpacity(1.0);
        p->fillPath(ring.subtracted(inner), kObjTonesSelection);
        p->setOpacity(0.3);
        p->fillRect(r, kObjTonesSelection);
    }
    p->restore();
}

namespace {

// Whether the tone cursor and its octave band are drawn now.
bool objTonesCursorShown(const RecogView* view)
{
    return view->isEditInputActive() && view->isToneCursorBlinkVisible() && view->isToneCursorTrackVisible()
        && view->animSettings().complete;
}

} // namespace

void ObjTones::paintToneCursor(QPainter* p)
{
    if (!objTonesCursorShown(m_view))
        return;
    const RecogSel sel = m_view->selection();
    double x = qRound(m_view->timeToPix(m_doc->beatTable().rhythmTToTime(sel.position.toDouble()), true));
    // An odd width needs its centre in the middle of a pixel to give sharp edges under
    // antialiasing: a width of 3 around 100.5 covers 99 to 102.
    if (cursorWidth % 2)
        x += 0.5;
    // The cast is unchecked, here and in hitTest, so the host given to the constructor must be a
    // ScrollZoomClientWidget.
    const QRect client = static_cast<ScrollZoomClientWidget*>(m_host)->clientRect();
    const QColor colour = m_doc->voiceTable().voiceColors().value(sel.anchorVoice, Qt::black);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    // The flat cap ends the line at the given points instead of half a pen width beyond them.
    QPen pen(colour, cursorWidth, Qt::SolidLine, Qt::FlatCap);
    p->setPen(pen);
    p->drawLine(QPointF(x, client.top()), QPointF(x, client.top() + client.height()));
    p->restore();
}

void ObjTones::paintInputOctave(QPainter* p)
{
    if (!objTonesCursorShown(m_view))
        return;
    const RecogSel sel = m_view->selection();
    const VoiceTable& table = m_doc->voiceTable();
    int staff = 0;
    int n = 0;
    table.staffOfVoice(sel.anchorVoice, staff, n);
    // A voice without a valid staff has no clef to take the base pitch from, so no band is drawn.
    if (staff < 0 || staff >= table.staffClefs().size())
        return;
    // Without a Gui or an edit manager the default input state is used.
    EditInputState input;
    if (Gui* gui = Gui::instance()) {
        if (EditManager* edit = gui->editManager())
            input = edit->inputState();
    }
    const int base = table.staffClefs().at(staff).MidiBase() + 12 * input.octave + 12 * input.shiftOctave;
    const int x = qRound(m_view->timeToPix(m_doc->beatTable().rhythmTToTime(sel.position.toDouble()), true));
    // The band covers the twelve rows from base to base + 11, with half a semitone added at each
    // end to include the outer rows whole. A base of 60 gives 59.5 to 71.5.
    const double y1 = m_view->pitchToY(base + 11.5);
    const double y2 = m_view->pitchToY(base - 0.5);
    QColor colour = table.voiceColors().value(sel.anchorVoice, Qt::black);
    colour.setAlpha(80);
    // The end colour differs in alpha alone, so the band fades over 20 pixels without changing its
    // hue.
    QColor clear = colour;
    clear.setAlpha(0);
    QLinearGradient gradient(x, 0, x + 20, 0);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, clear);
    p->fillRect(QRectF(QPointF(x, std::min(y1, y2)), QPointF(x + 20, std::max(y1, y2))), gradient);
}

// ---------------------------------------------------------------- hover

QVector<ObjHoverInfo> ObjTones::hitTest(const QPoint& pos)
{
    QVector<ObjHoverInfo> hits;
    const QRect client = static_cast<ScrollZoomClientWidget*>(m_host)->clientRect();
    if (!client.contains(pos))
        return hits;
    const RecogDoc& doc = *m_doc;
    const bool rhythmic = m_view->soundSettings().quantised;
    const RecogSel sel = m_view->selection();
    const bool edit = m_view->canEdit();
    // Wider than the reach of an edge handle, so tones that end or begin beside the pointer are
    // candidates too.
    const double from = m_view->pixToTime(pos.x() - 3 * handleRadius, true);
    const double to = m_view->pixToTime(pos.x() + 3 * handleRadius, true);
    const BeatTable& beats = doc.beatTable();
    const double fromR = beats.timeToRhythmT(from);
    const double toR = beats.timeToRhythmT(to);
    const int fromS = doc.timeToSample(from);
    const int toS = doc.timeToSample(to);
    bool shareBegin = false;
    bool shareEnd = false;
    bool shareKnown = false;
    for (int v = 0; v < doc.result().tones.size(); ++v) {
        const bool shown = voiceShown(v);
        objTonesCandidates(doc, v, rhythmic, fromR, toR, fromS, toS, m_candidates);
        for (int t : m_candidates) {
            const bool selected = sel.containsTone(doc, v, t);
            // A selected tone can be hit even when its voice is hidden, in step with paint, which
            // draws it.
            if (!shown && !selected)
                continue;
            const QRect r = toneRect(m_view, v, t, rhythmic, false);
            // The lower edge is excluded, so on the border between two rows or stripes a point
            // belongs to one of them.
            if (pos.y() < r.top() || pos.y() >= r.top() + r.height())
                continue;
            const int left = r.left();
            const int right = r.left() + r.width();
            const int x = pos.x();
            ObjTonesHD hd;
            hd.voice = v;
            hd.tone = t;
            if (x >= left && x < right) {
                hd.kind = 0;
                // Small boxes get lower numbers than large ones, and every body stays above 200,
                // while edge hits stay around 100.
                hits.append(ObjHoverInfo(r.width() * r.height() + 200, hd.toVariant()));
            }
            if (!edit)
                continue;
            // Asked at most once per call, and not at all when no selected tone is near, since the
            // answer is the same for every selected tone.
            if (selected && !shareKnown) {
                shareBegin = m_view->selTonesBeginTogether();
                shareEnd = m_view->selTonesEndTogether();
                shareKnown = true;
            }
            // A selected tone offers an edge only if selTonesBeginTogether, or selTonesEndTogether
            // for the end, agrees. An unselected tone always offers both while editing is
            // possible.
            if (x >= left - handleRadius && x <= left + handleRadius && (!selected || shareBegin)) {
                hd.kind = 1;
                // The distance is signed: it falls inside the tone and rises outside. Where one
                // tone ends and the next begins at 50, a pointer at 52 gives 102 for the first
                // one's end and 98 for the second one's start.
                hits.append(ObjHoverInfo(left - x + 100, hd.toVariant()));
            }
            if (x >= right - handleRadius && x <= right + handleRadius && (!selected || shareEnd)) {
                hd.kind = 2;
                hits.append(ObjHoverInfo(x - right + 100, hd.toVariant()));
            }
        }
    }
    return hits;
}

void ObjTones::hoverChanged()
{
    // Both values start empty and are handed to the view in every case, so leaving a tone clears
    // its light and its marks on the time scale.
    QVector<RecogSelTone> lit;
    RhythmTScaleState state;
    const ObjTonesHD hd = ObjTonesHD::fromVariant(hover.data);
    const RecogSelTone ref(hd.voice, hd.tone);
    if (hovered && ref.isValid(*m_doc)) {
        const RecogTone& t = ref.tone(*m_doc);
        const BeatTable& beats = m_doc->beatTable();
        lit.append(ref);
        state.onTones = true;
        // The marked stretch is widened to whole bars, while the highlights keep the tone's exact
        // start and end.
        state.from = beats.floorToBar(t.rhythmBegin);
        state.to = beats.ceilToBar(t.rhythmEnd);
        state.pitchLow = state.pitchHigh = t.pitch;
        if (m_view->isEditInputActive())
            state.marks = m_view->snapPositions(state.from, state.to, 1);
        state.highlights = { t.rhythmBegin, t.rhythmEnd };
    }
    m_view->setLightingTones(lit, kObjTonesHoverLight);
    m_view->setRhythmTScaleState(state);
}

bool ObjTones::cursor(const ObjHoverInfo& h, QCursor& c)
{
    const ObjTonesHD hd = ObjTonesHD::fromVariant(h.data);
    // The edge kinds get their cursor without a canEdit test, as hitTest offers edges only when
    // editing is possible.
    if (hd.kind >= 1 && hd.kind <= 3) {
        c = QCursor(Qt::SizeHorCursor);
        return true;
    }
    if (!m_view->canEdit())
        return false;
    c = QCursor(Qt::PointingHandCursor);
    return true;
}

QString ObjTones::statusText(const ObjHoverInfo& h)
{
    const ObjTonesHD hd = ObjTonesHD::fromVariant(h.data);
    if (hd.kind != 0)
        return QCoreApplication::translate("ObjTones", "Ziehen, um die Tongrenzen zu verschieben.");
    const RecogSelTone ref(hd.voice, hd.tone);
    if (!ref.isValid(*m_doc))
        return QString();
    const int pitch = ref.tone(*m_doc).pitch;
    // The key names come from keySequenceText instead of the translated text. %1 occurs twice in
    // it and both places receive the same name.
    const QString ctrl = keySequenceText(Qt::ControlModifier);
    const QString shift = keySequenceText(Qt::ShiftModifier);
    return QCoreApplication::translate("ObjTones", "Stimme:") + QLatin1Char(' ')
        + m_doc->voiceTable().voiceName(hd.voice) + QStringLiteral(", ")
        + QCoreApplication::translate("ObjTones", "Tonhöhe: %1 (%2)")
              .arg(VezEdaviv::NoteLib::noteName(pitch, 2))
              .arg(pitch)
        + QStringLiteral(".  ")
        + QCoreApplication::translate(
              "ObjTones",
              "Mehrere Töne markieren mit %1- oder %2-Taste. Ziehen zum Verschieben. Mit %1-Taste ziehen zum Kopieren.")
              .arg(ctrl, shift);
}

// ---------------------------------------------------------------- input

int ObjTones::mousePress(QMouseEvent* e, QPoint& offset)
{
    const Qt::MouseButton button = e->button();
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return PressIgnored;
    // Reported as handled although nothing is changed, as is a press whose hover names a tone that
    // is gone.
    if (!m_view->canEdit())
        return PressHandled;
    const RecogDoc& doc = *m_doc;
    const ObjTonesHD hd = ObjTonesHD::fromVariant(hover.data);
    if (!RecogSelTone(hd.voice, hd.tone).isValid(doc))
        return PressHandled;
    RecogSel sel = m_view->selection();
    const bool selected = sel.containsTone(doc, hd.voice, hd.tone);
    const unsigned flags = 32;
    if (button == Qt::RightButton) {
        // A right click inside a selection of several tones keeps it, so that the context menu can
        // act on all of them; elsewhere it selects the one tone.
        if (!selected)
            sel.setTone(doc, hd.voice, hd.tone);
        m_view->setSelection(sel, true, flags);
        return PressHandled;
    }
    bool copy = false;
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (hd.kind != 0) {
        // Grabbing an edge of a selected tone leaves the selection whole, whatever modifier is
        // held.
        if (!selected)
            sel.setTone(doc, hd.voice, hd.tone);
    } else if (mods & Qt::ShiftModifier) {
        // Shift is tested before Control, so with both held the selection is extended and no copy
        // is started.
        sel.extendTonesToTone(doc, hd.voice, hd.tone);
    } else if (mods & Qt::ControlModifier) {
        if (!selected)
            sel.toggleTone(doc, hd.voice, hd.tone);
        else
            copy = true;
    } else if (!selected) {
        sel.setTone(doc, hd.voice, hd.tone);
    }
    m_view->setSelection(sel, true, flags);
    // Read back from the view, because the tone may not be part of the selection that results.
    // There would then be nothing to drag.
    if (!m_view->selection().containsTone(doc, hd.voice, hd.tone))
        return PressHandled;

    // Translates the hover kind into the tracking's own numbering: body 0 stays 0, start 1 becomes
    // 2, end 2 becomes 3 and the inserted tone 3 becomes 4. A kind outside 0 to 3 counts as the
    // body.
    static const int dragKinds[4] = { 0, 2, 3, 4 };
    const int kind = hd.kind >= 0 && hd.kind <= 3 ? dragKinds[hd.kind] : 0;
    m_tracking = std::make_unique<ToneTracking>();
    m_tracking->begin(m_view, kind, m_host, RecogSelTone(hd.voice, hd.tone), copy, kind == 4 ? hd.value : 0);
    if (hd.kind == 3) {
        const QRect r = toneRect(m_view, hd.voice, hd.tone, m_view->soundSettings().quantised, false);
        // The distance from the pointer to the last pixel column of the box, in global
        // coordinates: with that column at 500 and the pointer at 480 the offset is 20.
        offset.setX(m_host->mapToGlobal(QPoint(r.right(), 0)).x() - QCursor::pos().x());
        offset.setY(0);
    }
    return PressTrack;
}

void ObjTones::trackMove(int dx, int dy)
{
    // Moves that arrive without a started drag are ignored.
    if (m_tracking)
        m_tracking->move(dx, dy);
}

void ObjTones::trackEnd(int, int)
{
    if (!m_tracking)
        return;
    // finish has to run while the object still exists; the reset then ends the drag, so a second
    // trackEnd does nothing.
    m_tracking->finish();
    m_tracking.reset();
}

bool ObjTones::mouseDoubleClick(QMouseEvent*)
{
    // Accepts the double click without any action of its own; selecting is left to mousePress.
    return true;
}

bool ObjTones::contextMenu(QContextMenuEvent*)
{
    // Shows the view's menu without touching the selection, which the right-button branch of
    // mousePress sets.
    m_view->showContextMenu();
    return true;
}
