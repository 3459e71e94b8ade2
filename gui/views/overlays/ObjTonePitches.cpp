/*
 * Draws one pitch-range column per voice in a strip and lets the user drag its ends to change the
 * voice's limits. hitTest packs voice and part (-1 bottom, 0 bar, +1 top) into the hover data, and
 * the cursor, texts, mousePress and paint unpack it with hoverParts. A press on a handle opens an
 * editor operation in m_op, trackMove feeds it new value lists and trackEnd commits it, so the
 * three must run in that order. Drawing and hit testing share columnX, handleY and the shown
 * limits, which keeps them aligned.
 */
#include "views/overlays/ObjTonePitches.h"

#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "document/VoiceValues.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "neural/VoiceGroups.h"
#include "notes/NoteLib.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

ObjTonePitches::ObjTonePitches(RecogView* view, QWidget* host)
    : m_doc(view->recogDoc())
    , m_view(view)
    , m_host(host)
{
}

// With 4 voices this gives 3 * 15 + 2 * 15 = 75; the max keeps an empty table at the two margins,
// 30, instead of 15.
int ObjTonePitches::preferredWidth() const
{
    const int n = m_doc->voiceTable().voiceValues().size();
    return std::max(0, n - 1) * m_spacing + 2 * m_margin;
}

double ObjTonePitches::columnX(int voice) const
{
    const int n = m_doc->voiceTable().voiceValues().size();
    // The preferred layout is stretched to the host's real width. With 4 voices in a host 150
    // wide, voice 1 lands at 150 / 75 * (15 + 15) = 60.
    const double whole = m_spacing * std::max(0, n - 1) + 2 * m_margin;
    double x = std::round(m_host->width() / whole * (m_margin + voice * m_spacing));
    // A fractional half width needs a centre between pixels so that the bar's edges fall on whole
    // pixels. The present value 1.0 needs no shift.
    if (m_barHalfWidth != std::floor(m_barHalfWidth))
        x += 0.5;
    return x;
}

int ObjTonePitches::clampPitch(int pitch) const
{
    return std::max(m_doc->minPitch(), std::min(pitch, m_doc->maxPitch()));
}

int ObjTonePitches::shownMinPitch(int voice) const
{
    return clampPitch(m_doc->voiceTable().voiceValues().at(voice).minPitch);
}

int ObjTonePitches::shownMaxPitch(int voice) const
{
    // Never below the shown minimum, so a range that lies wholly outside the document's range, or
    // is stored upside down, still shows one row.
    return std::max(shownMinPitch(voice), clampPitch(m_doc->voiceTable().voiceValues().at(voice).maxPitch));
}

double ObjTonePitches::handleY(int voice, int part) const
{
    const int pitch = part < 0 ? shownMinPitch(voice) : shownMaxPitch(voice);
    // Adding half a semitone in the handle's direction reaches the outer edge of the last row, not
    // its middle.
    double y = std::floor(m_view->pitchToY(pitch + part * 0.5));
    if (m_handleHalfHeight != std::floor(m_handleHalfHeight))
        y += 0.5;
    int s = 0;
    int total = 0;
    if (auto* client = qobject_cast<const ScrollZoomClientWidget*>(m_host)) {
        s = client->yStart();
        total = client->yTotal();
    }
    // The clamp works in content coordinates, so a handle stops at the content's edge and still
    // scrolls out of sight. With a content 600 high, yStart 100 and y -120, the content position
    // -20 becomes 1 and the result is -99.
    const double content = std::max(m_handleHalfHeight, std::min(s + y, total - m_handleHalfHeight));
    return content - s;
}

QRectF ObjTonePitches::partRect(int voice, int part) const
{
    const double x = columnX(voice);
    if (part != 0) {
        const double y = handleY(voice, part);
        const double hw = m_handleHalfWidth + m_hitMargin;
        const double hh = m_handleHalfHeight + m_hitMargin;
        return QRectF(x - hw, y - hh, 2 * hw, 2 * hh);
    }
    // The bar's hit area runs from the lower edge of the top handle to the upper edge of the
    // bottom one. The handles' own areas reach m_hitMargin further, so the two overlap there.
    const double hw = m_barHalfWidth + m_hitMargin;
    const double top = handleY(voice, +1) + m_handleHalfHeight;
    const double bottom = handleY(voice, -1) - m_handleHalfHeight;
    return QRectF(x - hw, top, 2 * hw, bottom - top);
}

bool ObjTonePitches::hoverParts(const ObjHoverInfo& hover, int& voice, int& part)
{
    // Hover data that is not a pair leaves voice and part untouched. The voice is not checked
    // against the table here; callers that index with it must do so.
    const QVariantList l = hover.data.toList();
    if (l.size() != 2)
        return false;
    voice = l.at(0).toInt();
    part = l.at(1).toInt();
    return true;
}

void ObjTonePitches::hoverChanged()
{
    m_host->update();
}

QVector<ObjHoverInfo> ObjTonePitches::hitTest(const QPoint& pos)
{
    QVector<ObjHoverInfo> hits;
    const int n = m_doc->voiceTable().voiceValues().size();
    for (int v = 0; v < n; ++v) {
        for (int part : { -1, 0, 1 }) {
            // Handles get 1 and the bar 2, which tells them apart where their areas overlap.
            // Neighbouring voices can both be hit too: at the preferred width the columns are 15
            // apart, but a handle's area is 15.9 wide.
            if (partRect(v, part).contains(pos))
                hits.append(ObjHoverInfo(part == 0 ? 2 : 1, QVariantList{ v, part }));
        }
    }
    return hits;
}

bool ObjTonePitches::cursor(const ObjHoverInfo& hover, QCursor& cursor)
{
    int v = 0;
    int part = 0;
    if (!hoverParts(hover, v, part) || part == 0)
        return false;
    cursor = QCursor(Qt::SizeVerCursor);
    return true;
}

QString ObjTonePitches::rangeText(int lo, int hi) const
{
    // The first arg fills %1 and %2 together; each later one takes the lowest marker left, so lo
    // goes to %3 and hi to %4.
    return tr("%1 - %2 (%3 - %4)")
        .arg(VezEdaviv::NoteLib::noteName(lo, 2), VezEdaviv::NoteLib::noteName(hi, 2))
        .arg(lo)
        .arg(hi);
}

QString ObjTonePitches::toolTip(const ObjHoverInfo& hover)
{
    int v = 0;
    int part = 0;
    const QVector<VoiceValues>& values = m_doc->voiceTable().voiceValues();
    if (!hoverParts(hover, v, part) || v < 0 || v >= values.size())
        return QString();
    // The tip is rich text, hence the escaped voice name; statusText builds plain text and leaves
    // it as it is. Both show the stored limits, not the clamped ones that are drawn.
    QString text = QStringLiteral("<p style='white-space:pre'>")
        + tr("Tonhöhenbereich '%1':").arg(m_doc->voiceTable().voiceName(v).toHtmlEscaped()) + QStringLiteral("<br>")
        + rangeText(values.at(v).minPitch, values.at(v).maxPitch) + QStringLiteral("</p>");
    if (part == 0)
        text += QStringLiteral("<p>") + tr("Verändern durch Ziehen der Anfasser am oberen/unteren Ende.")
            + QStringLiteral("</p>");
    return text;
}

QString ObjTonePitches::statusText(const ObjHoverInfo& hover)
{
    int v = 0;
    int part = 0;
    const QVector<VoiceValues>& values = m_doc->voiceTable().voiceValues();
    if (!hoverParts(hover, v, part) || v < 0 || v >= values.size())
        return QString();
    QString text = tr("Tonhöhenbereich '%1': ").arg(m_doc->voiceTable().voiceName(v))
        + rangeText(values.at(v).minPitch, values.at(v).maxPitch);
    if (part == 0)
        text += tr(".  Verändern durch Ziehen der Anfasser am oberen/unteren Ende.");
    return text;
}

int ObjTonePitches::mousePress(QMouseEvent* e, QPoint&)
{
    int v = 0;
    int part = 0;
    RecogEditor* editor = m_doc->editor();
    if (e->button() != Qt::LeftButton || !hoverParts(hover, v, part) || part == 0 || !editor
        || v < 0 || v >= m_doc->voiceTable().voiceValues().size())
        return PressIgnored;
    m_dragVoice = v;
    m_dragPart = part;
    // The drag starts from the limit as drawn, so a stored value outside the document's range does
    // not make the handle jump.
    m_startPitch = part < 0 ? shownMinPitch(v) : shownMaxPitch(v);
    m_op = new RecogOpVoiceTabValuesDrag(m_doc, m_view->selection());
    // The operation is handed to the editor; this class keeps a plain pointer for the drag and
    // does not delete it.
    editor->beginOp(m_op);
    return PressTrack;
}

void ObjTonePitches::trackMove(int, int dy)
{
    RecogEditor* editor = m_doc->editor();
    const QVector<VoiceValues>& current = m_doc->voiceTable().voiceValues();
    if (!m_op || !editor || m_dragVoice < 0 || m_dragVoice >= current.size())
        return;
    const double semitone = m_view->semitoneHeight();
    // The cast cuts towards zero, so a limit moves after a whole row: with rows 8 high, dy = -20
    // gives -2 steps and a target two semitones above the start.
    const int steps = semitone > 0.0 ? int(dy / semitone) : 0;
    // Each move starts again from the operation's before list and m_startPitch, since dy counts
    // from the press. Building on the current list would add up the steps of earlier moves.
    QVector<VoiceValues> list = m_op->before();
    VoiceValues& r = list[m_dragVoice];
    const int target = m_startPitch - steps;
    if (m_dragPart < 0) {
        const int value = std::max(m_doc->minPitch(), std::min(shownMaxPitch(m_dragVoice), target));
        // A limit stored outside the document's range stays as it is until
        // the drag really moves it.
        if (value != clampPitch(r.minPitch))
            r.minPitch = value;
    } else {
        // The top handle stops at the shown lower limit, so the two can meet on one pitch but not
        // cross.
        const int lowest = clampPitch(r.minPitch);
        const int value = std::max(lowest, std::min(m_doc->maxPitch(), target));
        if (value != std::max(lowest, clampPitch(r.maxPitch)))
            r.maxPitch = value;
    }
    // Must come before the comparison, so that the list compared and handed on already includes
    // what this call changes.
    r.syncEnsRecog();
    if (list == current)
        return;
    if (Gui* gui = Gui::instance())
        gui->showInfo(tr("Tonhöhenbereich: %1").arg(rangeText(r.minPitch, r.maxPitch)));
    const bool changed = m_op->setNew(list);
    RecogSel empty = m_view->selection();
    empty.clear();
    RecogSel out = empty;
    editor->updateOp(changed, &out);
    m_view->setSelection(empty, true, 127);
}

void ObjTonePitches::trackEnd(int, int)
{
    RecogEditor* editor = m_doc->editor();
    // Cleared before the commit, so that no pointer to the finished operation stays behind. A
    // later trackMove then returns at once.
    m_op = nullptr;
    m_dragVoice = -1;
    if (editor)
        editor->commitOp(tr("Tonhöhenbereich"));
    if (Gui* gui = Gui::instance())
        gui->showInfo(QString());
}

void ObjTonePitches::paint(QPainter* p, const QRect&)
{
    const VoiceTable& table = m_doc->voiceTable();
    const QVector<VoiceValues>& values = table.voiceValues();
    const QVector<QColor>& colours = table.voiceColors();
    // The ensemble split: per ensemble voice the pitches recognition gives it.
    VoiceGroups split;
    bool hasEnsemble = false;
    for (const VoiceValues& v : values)
        hasEnsemble = hasEnsemble || v.type == VoiceValues::Ensemble;
    if (hasEnsemble)
        split.build(table.ensRecogValues(), {}, m_doc->recogMethod() < 4 ? 1 : 2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    // Counts the ensemble voices passed so far, since the split's arrays are indexed by ensemble
    // voice and not by table position.
    int ensemble = 0;
    for (int v = 0; v < values.size(); ++v) {
        const VoiceValues& vv = values.at(v);
        const QColor colour = v < colours.size() ? colours.at(v) : QColor(Qt::black);
        const double x = columnX(v);
        const double opacity = vv.active ? 1.0 : 0.3;
        const bool isEnsemble = vv.type == VoiceValues::Ensemble;
        // Without a split entry these extremes let every pitch count as inside, so no row is
        // dimmed.
        int splitLo = INT_MIN;
        int splitHi = INT_MAX;
        if (isEnsemble && ensemble < int(split.effMinPitch.size())) {
            splitLo = split.effMinPitch[size_t(ensemble)];
            splitHi = split.effMaxPitch[size_t(ensemble)];
        }
        const int hi = shownMaxPitch(v);
        for (int j = shownMinPitch(v); j <= hi; ++j) {
            const double top = std::floor(m_view->pitchToY(j + 0.5));
            const double bottom = std::floor(m_view->pitchToY(j - 0.5));
            // The gap separates the rows but shrinks with them: a row 20 high loses 1 pixel at
            // each end, one 6 high loses 0.6.
            const double gap = std::min(1.0, (bottom - top) * 0.1);
            double o = opacity;
            // Multiplies with the dimming of an inactive voice, so such a row ends at 0.3 * 0.3 =
            // 0.09.
            if (isEnsemble && (j < splitLo || j > splitHi))
                o *= 0.3;
            p->setOpacity(o);
            p->fillRect(QRectF(x - m_barHalfWidth, top + gap, 2 * m_barHalfWidth, bottom - top - 2 * gap), colour);
        }
        p->setOpacity(opacity);
        for (int part : { -1, 1 }) {
            const double y = handleY(v, part);
            p->fillRect(QRectF(x - m_handleHalfWidth, y - m_handleHalfHeight, 2 * m_handleHalfWidth,
                               2 * m_handleHalfHeight),
                        colour);
        }
        if (isEnsemble)
            ++ensemble;
    }
    p->setOpacity(1.0);
    int v = 0;
    int part = 0;
    // The voice is checked again because the hover data may be older than the present voice table.
    if (hovered && hoverParts(hover, v, part) && v >= 0 && v < values.size())
        p->fillRect(partRect(v, part), QColor(0, 0, 0, 0x20));
    p->restore();
}
