/*
 * Draws a ruler with raster lines for the bars being hovered or edited, and turns a hover into the
 * state that the drawing reads. A hover hit carries the snapped position and pitch; hoverChanged
 * builds a RhythmTScaleState from it and stores it in the view. paintScale reads that state back
 * from the view, so whatever else sets it there is drawn the same way. Positions are split by
 * denominator into a normal band at the bottom and a triplet band at the top, each painted by
 * paintBand in up to two layers.
 */
#include "views/overlays/ObjRhythmTScale.h"

#include "document/RecogDoc.h"
#include "managers/IconManager.h"
#include "recog/BeatTable.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Goes by the stored denominator alone: 5/12 counts and 1/4 does not, but a quarter held as 3/12
// would count, so fractions must be in lowest terms here.
bool isTripletPosition(CFraction r)
{
    return r.den() % 3 == 0;
}

const int kRhythmTScaleHDType = qRegisterMetaType<ObjRhythmTScaleHD>("ObjRhythmTScaleHD");

} // namespace

ObjRhythmTScale::ObjRhythmTScale(RecogView* view, int variant, ScrollZoomClientWidget* host)
    : m_doc(view->recogDoc())
    , m_view(view)
    , m_variant(variant)
    , m_host(host)
{
    Q_UNUSED(kRhythmTScaleHDType);
}

// Hover data of another type yields the default, position 0 and pitch INT_MIN, instead of failing.
ObjRhythmTScaleHD ObjRhythmTScale::hoverData(const ObjHoverInfo& hover)
{
    return hover.data.canConvert<ObjRhythmTScaleHD>() ? hover.data.value<ObjRhythmTScaleHD>()
                                                       : ObjRhythmTScaleHD();
}

int ObjRhythmTScale::xOf(CFraction r) const
{
    const double t = m_doc->beatTable().rhythmTToTime(r.toDouble());
    return int(std::floor(m_view->timeToPix(t, true) + 0.5));
}

QVector<ObjHoverInfo> ObjRhythmTScale::hitTest(const QPoint& pos)
{
    if (!m_view->isEditInputActive(false, false) || !m_host->clientRect().contains(pos))
        return {};
    const double t = m_view->pixToTime(pos.x(), true);
    ObjRhythmTScaleHD d;
    d.pitch = m_variant == 1 ? INT_MIN : int(std::floor(m_view->yToPitch(pos.y()) + 0.5));
    d.position = m_view->snappedRhythmT(t, m_variant == 1 ? 2 : 1);
    // One step ahead of the intensity overlay's INT_MAX, and behind the last play start, which
    // reports INT_MAX - 2.
    return { ObjHoverInfo(INT_MAX - 1, QVariant::fromValue(d)) };
}

void ObjRhythmTScale::hoverChanged()
{
    // Without a hover the default state goes to the view, which clears the marks of the previous
    // one.
    RhythmTScaleState s;
    if (hovered) {
        const ObjRhythmTScaleHD d = hoverData(hover);
        const BeatTable& beats = m_doc->beatTable();
        s.onTones = true;
        s.onHarmonies = m_variant == 1;
        s.from = beats.floorToBar(d.position);
        // Exactly one bar is shown, from the bar start at or before the position to one bar length
        // later.
        s.to = s.from + beats.musicTime.toFraction();
        s.pitchLow = d.pitch;
        s.pitchHigh = d.pitch;
        s.marks = m_view->snapPositions(s.from, s.to, m_variant == 1 ? 2 : 1);
    }
    m_view->setRhythmTScaleState(s);
}

bool ObjRhythmTScale::cursor(const ObjHoverInfo&, QCursor& cursor)
{
    IconManager* icons = Gui::instance() ? Gui::instance()->iconManager() : nullptr;
    cursor = icons ? icons->cursorToneCursor() : QCursor(Qt::IBeamCursor);
    return true;
}

QString ObjRhythmTScale::statusText(const ObjHoverInfo&)
{
    return tr("Klicken, um Toncursor zu versetzen");
}

bool ObjRhythmTScale::inHarmony(CFraction r) const
{
    const TimeSlotTable& table = m_doc->harmonies().timeSlots;
    // The first slot time after r, less one, is the last slot starting at or before r; the times
    // must be sorted. With times 0, 1, 2 and r = 1 the search stops at index 2 and slot 1 is used.
    // An r before the first time gives -1 and counts as outside.
    const auto it = std::upper_bound(table.times.begin(), table.times.end(), r);
    const int i = int(it - table.times.begin()) - 1;
    return i >= 0 && i < table.lists.size() && !table.lists.at(i).isEmpty();
}

void ObjRhythmTScale::paintScale(QPainter* p, const QRect&, int layer)
{
    const RecogViewSettings vs = m_view->viewSettings();
    const RhythmTScaleState s = m_view->rhythmTScaleState();
    if (m_variant == 1 ? !s.onHarmonies : !s.onTones)
        return;
    // The top band appears when the raster is set to triplets, or when a single mark or highlight
    // needs it; otherwise such a position would be in neither band, as the bottom one filters it
    // out.
    bool triplets = vs.raster.triplet;
    if (!triplets) {
        for (const QVector<CFraction>* list : { &s.marks, &s.highlights }) {
            for (const CFraction& r : *list)
                triplets = triplets || isTripletPosition(r);
        }
    }
    paintBand(p, false, layer);
    if (triplets)
        paintBand(p, true, layer);
}

void ObjRhythmTScale::paintBand(QPainter* p, bool tripletBand, int layer)
{
    const RecogViewSettings vs = m_view->viewSettings();
    const RhythmTScaleState s = m_view->rhythmTScaleState();
    const BeatTable& beats = m_doc->beatTable();
    const CFraction zero(0, 1);
    const CFraction step = vs.raster.step(beats.musicTime, tripletBand);
    const CFraction barLength = beats.musicTime.toFraction();
    if (s.to <= zero)
        return;
    const QRectF c(m_host->clientRect());
    int y0;
    int y1;
    // The edge is the host border the ticks start from, and direction points from there into the
    // host: -1 is upwards from the bottom, 1 downwards from the top.
    int edge;
    int direction;
    if (!tripletBand) {
        y0 = int(c.bottom() - 10);
        y1 = int(c.bottom());
        edge = y1;
        direction = -1;
    } else {
        y0 = int(c.top());
        y1 = int(c.top() + 10);
        edge = y0;
        direction = 1;
    }
    // The extra pixels make room for a 3 pixel beat tick at either end, which is centred on x +
    // 0.5 and so covers x - 1 up to x + 2.
    const int xFrom = xOf(s.from) - 1;
    const int xTo = xOf(s.to) + 2;
    // On the tone carpet the lines run to half a semitone past the outer pitch, or are 20 pixel
    // stubs when no pitch is set (INT_MIN). On the harmony lane they cross the full height.
    double lineEnd;
    if (m_variant == 0 && s.pitchLow != INT_MIN && s.pitchHigh != INT_MIN)
        lineEnd = !tripletBand ? std::floor(m_view->pitchToY(s.pitchHigh + 0.5))
                               : std::floor(m_view->pitchToY(s.pitchLow - 0.5));
    else if (m_variant == 0)
        lineEnd = !tripletBand ? y1 - 20 : y0 + 20;
    else
        lineEnd = !tripletBand ? c.top() : c.bottom();
    const auto inBand = [tripletBand](CFraction r) { return isTripletPosition(r) == tripletBand; };

    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    if (layer == 0 && m_variant == 0) {
        const QColor band(QStringLiteral("#e0ffffff"));
        // A bar length of zero would keep the loop from advancing, so it takes the single-piece
        // branch below.
        if (vs.showBeat && vs.barLines && zero < barLength) {
            for (CFraction q = s.from; q < s.to; q = q + barLength) {
                if (q + barLength <= zero)
                    continue;
                // Leaves a gap of 5 pixels centred on the bar line: a bar from pixel 100 to 200 is
                // filled from 103 to 198.
                const double a = xOf(q) + 0.5 + 2.5;
                const double b = xOf(q + barLength) + 0.5 - 2.5;
                p->fillRect(QRectF(QPointF(a, y0), QPointF(b, y1)), band);
            }
        } else {
            p->fillRect(QRectF(QPointF(xFrom, y0), QPointF(xTo, y1)), band);
        }
    }
    if (layer == 1 && m_variant == 0) {
        const QColor ruler(QStringLiteral("#666666"));
        QPen pen(ruler, 1, Qt::SolidLine, Qt::FlatCap);
        p->setPen(pen);
        // Half a pixel inwards puts the 1 pixel line on the outermost row of the host instead of
        // across its border.
        p->drawLine(QPointF(xFrom, edge + direction * 0.5), QPointF(xTo, edge + direction * 0.5));
        if (zero < step) {
            // The end is included so that the closing bar line gets its tick: a bar from 0 to 1
            // with step 1/4 has five. A step of zero would never finish, hence the check above.
            for (CFraction q = s.from; q <= s.to; q = q + step) {
                if (q < zero)
                    continue;
                const double x = xOf(q) + 0.5;
                const bool beat = beats.isOnBeat(q);
                pen.setWidth(beat ? 3 : 1);
                p->setPen(pen);
                p->drawLine(QPointF(x, edge), QPointF(x, edge + (beat ? 9 : 5) * direction));
            }
        }
    }
    // The harmony lane draws its marks whichever layer is asked for, and leaves out those inside
    // an existing harmony.
    if (layer == 1 || m_variant == 1) {
        p->setPen(QPen(QColor(QStringLiteral("#a0000000")), 1, Qt::DotLine, Qt::FlatCap));
        for (const CFraction& r : s.marks) {
            if (!inBand(r) || (m_variant == 1 && inHarmony(r)))
                continue;
            const double x = xOf(r) + 0.5;
            p->drawLine(QPointF(x, edge), QPointF(x, lineEnd));
        }
    }
    if (layer == 1 && m_variant == 0) {
        p->setPen(QPen(QColor(QStringLiteral("#222524")), 1, Qt::SolidLine, Qt::FlatCap));
        const QColor shade(QStringLiteral("#20000000"));
        for (const CFraction& h : s.highlights) {
            if (!inBand(h))
                continue;
            const double x = xOf(h) + 0.5;
            p->drawLine(QPointF(x, edge), QPointF(x, lineEnd));
            // The line may end above or below the edge depending on the band, so the corners are
            // sorted. The shade is 7 pixels wide around the line.
            p->fillRect(QRectF(QPointF(x - 3.5, std::min<double>(edge, lineEnd)),
                               QPointF(x + 3.5, std::max<double>(edge, lineEnd))),
                        shade);
        }
    }
    p->restore();
}
