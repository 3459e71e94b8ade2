#pragma once

#include "settings/RecogViewSettings.h"
#include "settings/SoundSettings.h"
#include "scrollzoom/ScrollZoomBackgrWidget.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CarpetColumnStore;
class ManagedObj;
class ObjBeatElems;
class ObjIntensity;
class ObjManager;
class ObjRhythmTScale;
class ObjTimeElems;
class ObjToneBlobs;
class ObjTones;
class RecogDoc;
class RecogView;
namespace VezEdaviv {
class WaitingSpinnerWidget;
}

// Where the carpet painting reads its columns: per carpet sample two byte
// rows (amplitude and second row, one byte per carpet row, 10 rows per
// semitone from the bottom), taken and given back one sample at a time.
// take and release may be called from several threads at once for samples
// within a span that maxConcurrentSpan allows.
class CarpetColumnSource
{
public:
    virtual ~CarpetColumnSource() = default;
    virtual int sampleCount() const = 0;
    // The two rows of a sample; both stay valid until the returned handle is
    // given back with release.
    virtual const void* take(int sample, const std::uint8_t*& level, const std::uint8_t*& second) = 0;
    virtual void release(const void* handle) = 0;
    // The widest sample span that several threads may read at once without
    // the source rebuilding entries (0: one thread only).
    virtual int maxConcurrentSpan() const { return 0; }
};

class ToneRecog;

// The carpet of a recognition through its carpet cache (two entries locked
// at a time), for the samples 0 .. sampleCount - 1.
class ToneRecogCarpetSource : public CarpetColumnSource
{
public:
    ToneRecogCarpetSource(ToneRecog* recog, int sampleCount) : m_recog(recog), m_count(sampleCount) {}
    int sampleCount() const override { return m_recog ? m_count : 0; }
    const void* take(int sample, const std::uint8_t*& level, const std::uint8_t*& second) override;
    void release(const void* handle) override;
    // Half the cache's window: the columns of the threads stay inside it.
    int maxConcurrentSpan() const override;

private:
    ToneRecog* m_recog;
    int m_count;
};

// The tone carpet of the transcription view: the pitch energy of the
// recording over time as a cached background, with the overlays (tone boxes,
// beat elements, play position, rhythm time scale) in the foreground. Clicks
// set the play position, a right click moves the tone cursor there, a
// double click sets it too, and the wheel zooms time only.
class ColorLegend;

class ToneWidget : public ScrollZoomBackgrWidget
{
    Q_OBJECT
public:
    ToneWidget(RecogView* view, ScrollZoomWidget* timeBar, ScrollZoomWidget* pitchBar, QWidget* parent = nullptr);
    ~ToneWidget() override;

    ObjManager* objManager() const { return m_objManager; }
    ObjTimeElems* objTimeElems() const { return m_objTimeElems; }
    ObjBeatElems* objBeatElems() const { return m_objBeatElems; }
    ObjIntensity* objIntensity() const { return m_objIntensity; }
    ObjToneBlobs* objToneBlobs() const { return m_objToneBlobs; }
    ObjRhythmTScale* objRhythmTScale() const { return m_objRhythmTScale; }
    // The tone boxes.
    ObjTones* objTones() const { return m_objTones; }
    // The colour legend of the instrument classes (top right).
    ColorLegend* colorLegend() const { return m_legend; }
    // Turns while the document's background recalculation runs.
    VezEdaviv::WaitingSpinnerWidget* spinner() const { return m_spinner; }
    // The legend's colours from the view's settings, quietly; shown exactly
    // with the coloured background and its legend switched on.
    void updateColLegend();
    // Adds an overlay in hit-test and paint order (the overlays come with
    // their own pieces of work).
    void addOverlay(ManagedObj* obj);

    // Replaces the carpet's column source (null: the document's carpet).
    void setCarpetSource(std::unique_ptr<CarpetColumnSource> source);
    // How many times the cached background was painted (for checks that an
    // option leaves the cache alone).
    int backgrPaintCount() const { return m_backgrPaints; }

    // The wheel and the pinch zoom the time axis only.
    bool zoomSteps(double steps) override;
    bool zoomFactor(double factor) override;
    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;

    // The carpet image of a work rectangle (widget coordinates, inside the
    // client rectangle) at a device pixel ratio: premultiplied ARGB, alpha
    // from the amplitude, colour from the second row (grey mode) or the
    // instruments sounding in the segment (colour mode). Null without carpet.
    QImage carpetImage(const QRect& work, qreal dpr);

    // The background as painted into the cache, for one rectangle (widget
    // coordinates) at a device pixel ratio; used by checks and benchmarks.
    QImage renderBackgr(const QRect& rect, qreal dpr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void paintBackgr(QPainter* painter, const QRect& rect) override;
    void paintForegr(QPainter* painter, const QRect& rect) override;

private slots:
    void on_docChanged(int nFlags);
    void on_displayModeChanged();
    void on_viewIntensityChanged(int kind);
    void on_viewSettingsChanged(const RecogViewSettings& s);
    void on_forschSettingsChanged();
    void on_soundSettingsChanged(const SoundSettings& s);
    void on_playCursorChanged(double dTimeNew, double dTimeOld);
    void on_lightingTimeLineChanged(double dTimeNew, bool bThick, double dTimeOld);
    void on_soundStateChanged();
    void on_docFinishingChanged(bool running);
    void on_repaint();
    // A colour picked in the legend becomes the view's instrument colour.
    void on_colLegendChanged();

private:
    void clearHover();
    // After a play-position drag or a change of the sound state the tone
    // boxes under the mouse become hoverable again.
    void releaseTimeElemsHover();
    void setPlayCursor(double time);
    void paintCarpet(QPainter* p, const QRect& work);
    // The steps of carpetImage: the frame of the image, then the blocks of
    // columns, in several threads when the source allows.
    struct CarpetBuffers;
    struct CarpetFrame;
    CarpetFrame carpetFrame(const QSize& size, const QRect& work, qreal dpr, int n, int rows) const;
    void paintCarpetBlocksInThreads(const CarpetFrame& f, bool concurrent);
    // One thread's run of blocks: per block the columns taken (and their
    // stripe colours in colour mode), the rows mixed, the columns given
    // back, then the image rows written.
    void paintCarpetBlocks(const CarpetFrame& f, int firstBlock, int endBlock, CarpetBuffers& buf);
    static void sizeCarpetBuffers(const CarpetFrame& f, CarpetBuffers& buf);
    // Image column m as column c of its block.
    void takeCarpetColumn(const CarpetFrame& f, int m, int c, CarpetBuffers& buf);
    static void keepColumnColours(const CarpetFrame& f, int m, int c, CarpetBuffers& buf);
    static void mixCarpetBlock(const CarpetFrame& f, int cols, CarpetBuffers& buf);
    static void stripeColours(const CarpetFrame& f, int cols, CarpetBuffers& buf);
    void writeCarpetBlock(const CarpetFrame& f, int m0, int cols, const CarpetBuffers& buf) const;
    void paintRawToneBands(QPainter* p, const QRect& work);
    void paintOnsets(QPainter* p, const QRect& work);
    void paintSegmentCells(QPainter* p, const QRect& work);
    // The voice owners of the tone groups' cells and the groups' pitch paths
    // of a research recognition.
    void paintPitchCorridors(QPainter* p, const QRect& work, bool finished);
    void paintPitchPaths(QPainter* p, const QRect& work);

    RecogDoc* const m_doc;
    RecogView* const m_view;
    ObjManager* m_objManager = nullptr;
    ObjTimeElems* m_objTimeElems = nullptr;
    ObjBeatElems* m_objBeatElems = nullptr;
    ObjIntensity* m_objIntensity = nullptr;
    ObjTones* m_objTones = nullptr;
    ObjToneBlobs* m_objToneBlobs = nullptr;
    ObjRhythmTScale* m_objRhythmTScale = nullptr;
    ColorLegend* m_legend = nullptr;
    VezEdaviv::WaitingSpinnerWidget* m_spinner = nullptr;
    RecogViewSettings m_viewSettings;
    SoundSettings m_soundSettings;
    int m_levelIndex = 0;
    std::unique_ptr<CarpetColumnSource> m_source;
    bool m_docSource = true; // the source is the document's carpet
    int m_backgrPaints = 0;
    // Working buffers of the carpet image, kept so that painting allocates
    // nothing once they have grown: per image row the carpet row and weight;
    // per thread the colour table and, per column of a block, the mixed rows
    // and the colour tables.
    std::vector<int> m_bandSamples;
    std::vector<double> m_bandValues;
    std::vector<int> m_rowB;
    std::vector<double> m_rowA;
    std::vector<std::unique_ptr<CarpetBuffers>> m_buffers; // one per thread
    // Per image column its first sample, the second's weight and, when the
    // columns come from the store, the first sample's place there.
    std::vector<int> m_colSample;
    std::vector<double> m_colWeight;
    std::vector<int> m_colStoreIndex;
    std::vector<int> m_storeList;
    std::unique_ptr<CarpetColumnStore> m_columnStore;
    // The last carpet image and the last rendered background, whose buffers
    // the next paint reuses.
    QImage m_carpetImage;
    QImage m_renderImage;
};

// The pitch grid behind the carpet: white, black-key rows in light grey, C
// lines dark green and F lines light grey. Also used by the pitch strip.
void paintPitchGrid(QPainter* p, const RecogView* view, const QRect& rect);
