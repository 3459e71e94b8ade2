#pragma once

#include "edit/RecogSelTone.h"
#include "views/ManagedObj.h"

#include <QMetaType>
#include <QRect>
#include <QRectF>
#include <QVector>

#include <memory>
#include <vector>

class QPainter;
class QWidget;
class RecogDoc;
class RecogView;
class ToneTracking;

// The hover data of the tone boxes: what part of which tone is under the
// mouse. kind 0 the box, 1 its left border, 2 its right border, 3 the right
// border of a tone just inserted (value then carries the note-input
// alteration at the insert). A default or foreign value reads {0, -1, -1, 0}.
struct ObjTonesHD
{
    int kind = 0;
    int voice = -1;
    int tone = -1;
    int value = 0;

    bool operator==(const ObjTonesHD& o) const
    {
        return kind == o.kind && voice == o.voice && tone == o.tone && value == o.value;
    }
    bool operator!=(const ObjTonesHD& o) const { return !(*this == o); }

    // The hover data carried by a variant; the default for any other value.
    static ObjTonesHD fromVariant(const QVariant& v);
    QVariant toVariant() const;
};

Q_DECLARE_METATYPE(ObjTonesHD)

// The recognised tones as boxes on the tone carpet: one row per semitone, a
// box from the tone's begin to its end in its voice's colour, rows shared by
// overlapping tones cut into stripes. Clicks select, dragging the box moves
// (Ctrl: copies) the selection, dragging a border moves beginnings or ends;
// the drag is a ToneTracking. Hovering a tone lights it and shows its bars on
// the rhythm time scale. The host also has it paint the selection ring, the
// note-input octave band and the tone cursor at their places in its
// painting order.
class ObjTones : public ManagedObj
{
    Q_OBJECT
public:
    ObjTones(RecogView* view, QWidget* host);
    ~ObjTones() override;

    // Registers the hover data's meta type (done by the constructor too).
    static void registerMetaType();

    void hoverChanged() override;
    QVector<ObjHoverInfo> hitTest(const QPoint& pos) override;
    bool cursor(const ObjHoverInfo& hover, QCursor& cursor) override;
    QString statusText(const ObjHoverInfo& hover) override;
    int mousePress(QMouseEvent* e, QPoint& offset) override;
    void trackMove(int dx, int dy) override;
    void trackEnd(int dx, int dy) override;
    bool mouseDoubleClick(QMouseEvent* e) override;
    bool contextMenu(QContextMenuEvent* e) override;
    void paint(QPainter* p, const QRect& clip) override;

    // The host's extra layers.
    void paintSelection(QPainter* p);
    void paintInputOctave(QPainter* p);
    void paintToneCursor(QPainter* p);

    // The hover for dragging the end of a tone just inserted by mouse.
    static ObjHoverInfo insertedToneHover(int voice, int tone, int value);

    // The tone's box in host widget coordinates, placed by rhythm positions
    // or by samples; enlarged by half a semitone row on every side for lit
    // tones and the selection ring.
    static QRect toneRect(const RecogView* view, int voice, int tone, bool rhythmic, bool enlarged);
    // The tones of the shown voices whose boxes lie wholly inside rect,
    // sorted by voice and index.
    static QVector<RecogSelTone> tonesInRect(const RecogView* view, const QRectF& rect);

    // The drag in progress (null while none runs).
    ToneTracking* tracking() const { return m_tracking.get(); }

    static constexpr int cursorWidth = 3;
    static constexpr int handleRadius = 5;

private:
    bool voiceShown(int voice) const;

    RecogDoc* const m_doc;
    RecogView* const m_view;
    QWidget* const m_host;
    std::unique_ptr<ToneTracking> m_tracking;
    // Candidate tones of one voice, kept so that painting allocates nothing
    // once it has grown.
    std::vector<int> m_candidates;
    // A box to paint: its rectangle, voice and the opacity of each pass
    // (not above 0: not drawn in that pass).
    struct PaintBox
    {
        QRect rect;
        int voice;
        double fill;
        double outline;
        double onset;
    };
    // The boxes of one paint, kept for the same reason.
    std::vector<PaintBox> m_paintBoxes;
};
