#pragma once

#include "settings/RecogViewSettings.h"
#include "scrollzoom/ScrollZoomBackgrWidget.h"
#include "views/RecogView.h"

#include <QImage>
#include <QRgb>

#include <vector>

class ObjBeatElems;
class ObjIntensity;
class ObjManager;
class ObjTimeElems;
class RecogDoc;

// The spectrum of the recording as a grey image (silence white, the
// strongest energy black), frequency upwards along the view's frequency axis
// and time to the right along the view's time axis; shown in the spectrum
// display mode. It carries the play-position markers, the beat elements and
// the intensity drag: a left click clears the selection and drags the play
// position, a right drag on the play position changes the brightness.
class SpecWidget : public ScrollZoomBackgrWidget
{
    Q_OBJECT
public:
    SpecWidget(RecogView* view, ScrollZoomWidget* timeBar, ScrollZoomWidget* frqBar, QWidget* parent = nullptr);
    ~SpecWidget() override;

    ObjManager* objManager() const { return m_objManager; }
    ObjTimeElems* objTimeElems() const { return m_objTimeElems; }
    ObjBeatElems* objBeatElems() const { return m_objBeatElems; }
    ObjIntensity* objIntensity() const { return m_objIntensity; }

    // The grey of a spectrum value v (0 .. 255): red = green = blue = 255 - v.
    static QRgb greyOf(int v);

    // The spectrum image of a work rectangle (widget coordinates, inside the
    // client rectangle) at a device pixel ratio; null when the background is
    // off or the document has fewer than two spectrum samples or
    // frequencies.
    QImage spectrumImage(const QRect& work, qreal dpr);
    // The background as painted into the cache, for one rectangle (widget
    // coordinates) at a device pixel ratio; used by checks and benchmarks.
    QImage renderBackgr(const QRect& rect, qreal dpr);
    // How many times the cached background was painted.
    int backgrPaintCount() const { return m_backgrPaints; }

    // The wheel and the pinch zoom the time axis only.
    bool zoomSteps(double steps) override;
    bool zoomFactor(double factor) override;
    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // A hidden page of the view's stacks leaves the shared axes alone: its
    // size counts once it is shown.
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintBackgr(QPainter* painter, const QRect& rect) override;
    void paintForegr(QPainter* painter, const QRect& rect) override;

public slots:
    void on_docChanged(int nFlags);
    void on_playCursorChanged(double dTimeNew, double dTimeOld);
    void on_playStartChanged(double dTimeNew, double dTimeOld);
    void on_viewIntensityChanged(RecogView::IntensityKind kind, double value);
    void on_viewSettingsChanged(const RecogViewSettings& s);
    void on_animSettingsChanged();
    void on_forschSettingsChanged();
    void on_lightingTimeLineChanged(double dTimeNew, bool bThick, double dTimeOld);
    void on_lightingRectChanged();

private:
    RecogDoc* m_doc;
    RecogView* m_view;
    ObjManager* m_objManager = nullptr;
    ObjTimeElems* m_objTimeElems = nullptr;
    ObjBeatElems* m_objBeatElems = nullptr;
    ObjIntensity* m_objIntensity = nullptr;
    RecogViewSettings m_viewSettings;
    int m_backgrPaints = 0;
    bool m_resizePending = false;
    // Reused buffers of the spectrum painting.
    QImage m_image;
    QImage m_renderImage;
    std::vector<int> m_colU;
    std::vector<float> m_colT;
    std::vector<int> m_rowB;
    std::vector<float> m_rowA;
    std::vector<std::vector<float>> m_colBuffers;
};
