#pragma once

#include "music/CFraction.h"
#include "views/ManagedObj.h"

#include <QMetaType>

#include <climits>

class RecogDoc;
class RecogView;
class ScrollZoomClientWidget;

// Hover data of the rhythm time scale: the snapped rhythm position under the
// mouse and the pitch under it (INT_MIN on the harmony lane).
struct ObjRhythmTScaleHD
{
    CFraction position{ 0, 1 };
    int pitch = INT_MIN;

    bool operator==(const ObjRhythmTScaleHD& o) const { return position == o.position && pitch == o.pitch; }
    bool operator!=(const ObjRhythmTScaleHD& o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(ObjRhythmTScaleHD)

// The rhythm time scale: a thin ruler along the bottom edge of its host (and,
// for triplets, along the top edge) with the raster ticks of the bars that
// the view's rhythm time-scale state names, dotted raster lines up to the
// edited tones and emphasised lines at the positions an edit moves. Variant
// 0 lives on the tone carpet, variant 1 on the harmony lane. Hovering empty
// space while editing shows the bar under the mouse; a click there is the
// host's (it moves the tone cursor). The hosts call paintScale themselves.
class ObjRhythmTScale : public ManagedObj
{
    Q_OBJECT
public:
    ObjRhythmTScale(RecogView* view, int variant, ScrollZoomClientWidget* host);

    int variant() const { return m_variant; }

    void hoverChanged() override;
    QVector<ObjHoverInfo> hitTest(const QPoint& pos) override;
    bool cursor(const ObjHoverInfo& hover, QCursor& cursor) override;
    QString statusText(const ObjHoverInfo& hover) override;

    // Layer 0: the band background (tone carpet only); layer 1: ruler,
    // raster lines and emphasised positions.
    void paintScale(QPainter* p, const QRect& clip, int layer);
    // The pixel column of a rhythm position (halves upwards).
    int xOf(CFraction r) const;

    static ObjRhythmTScaleHD hoverData(const ObjHoverInfo& hover);

private:
    void paintBand(QPainter* p, bool tripletBand, int layer);
    // Position r lies inside a harmony of the document's harmony track.
    bool inHarmony(CFraction r) const;

    RecogDoc* const m_doc;
    RecogView* const m_view;
    const int m_variant;
    ScrollZoomClientWidget* const m_host;
};
