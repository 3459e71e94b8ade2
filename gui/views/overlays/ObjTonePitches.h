#pragma once

#include "views/ManagedObj.h"

#include <QRectF>

class QWidget;
class RecogDoc;
class RecogOpVoiceTabValuesDrag;
class RecogView;

// The pitch-range handles of the pitch strip: per voice a column of row
// segments from its lowest to its highest pitch, aligned with the carpet's
// semitone rows, with a handle at each end. Dragging a handle changes that
// limit as one undoable step; hovering names the voice and its range.
// A range stored outside the document's pitch range is drawn and dragged only
// inside the document's range.
class ObjTonePitches : public ManagedObj
{
    Q_OBJECT
public:
    ObjTonePitches(RecogView* view, QWidget* host);

    // (voices - 1) * spacing + 2 * margin.
    int preferredWidth() const;
    double columnX(int voice) const;
    // y of the top (+1) or bottom (-1) handle, kept inside the content.
    double handleY(int voice, int part) const;
    // Hit rectangle of a handle (-1 bottom, +1 top) or of the bar (0).
    QRectF partRect(int voice, int part) const;
    // The voice's limits, put into the document's pitch range.
    int shownMinPitch(int voice) const;
    int shownMaxPitch(int voice) const;

    void hoverChanged() override;
    QVector<ObjHoverInfo> hitTest(const QPoint& pos) override;
    bool cursor(const ObjHoverInfo& hover, QCursor& cursor) override;
    QString toolTip(const ObjHoverInfo& hover) override;
    QString statusText(const ObjHoverInfo& hover) override;
    int mousePress(QMouseEvent* e, QPoint& offset) override;
    void trackMove(int dx, int dy) override;
    void trackEnd(int dx, int dy) override;
    void paint(QPainter* p, const QRect& clip) override;

private:
    static bool hoverParts(const ObjHoverInfo& hover, int& voice, int& part);
    int clampPitch(int pitch) const;
    QString rangeText(int lo, int hi) const;

    RecogDoc* const m_doc;
    RecogView* const m_view;
    QWidget* const m_host;
    const int m_margin = 15;
    const int m_spacing = 15;
    const double m_barHalfWidth = 1.0;
    const double m_handleHalfWidth = 4.95;
    const double m_handleHalfHeight = 1.0;
    const int m_hitMargin = 3;
    int m_startPitch = 0;
    int m_dragVoice = -1;
    int m_dragPart = 0;
    RecogOpVoiceTabValuesDrag* m_op = nullptr;
};
