#pragma once

#include "edit/RecogSel.h"
#include "model/ScoreChord.h"
#include "music/CFraction.h"
#include "music/CMusicKey.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "sound/SoundManager.h"
#include "view/ZoreduvView.h"

#include <QColor>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QVector>

class ChordGroup;
class QPainter;
class RecogDoc;
class RecogView;
class ToneTracking;
class ZoreduvDoc;

namespace VezEdaviv {
class WaitingSpinnerWidget;
}

// The live score preview under the tone carpet: the transcription as notes
// on the view's time axis. The preview document has one system per bar, laid
// out as pages side by side in one row; each page is as wide as its bar on
// the time axis, so notes stand under the tones they come from. A page's
// music is written only when the score view is about to draw it. Selections
// go both ways between the transcription and the score; note heads drag
// their tones, and the view's tone insertion asks the preview where a tone
// under the mouse would go.
class ScoreWidget : public ScrollZoomClientWidget
{
    Q_OBJECT
public:
    ScoreWidget(RecogView* view, ScrollZoomWidget* timeAxis, ScrollZoomWidget* scoreAxis);
    ~ScoreWidget() override;

    ZoreduvView* scoreView() const { return m_scoreView; }
    ZoreduvDoc* scoreDoc() const { return m_scoreDoc; }
    VezEdaviv::WaitingSpinnerWidget* spinner() const { return m_spinner; }
    // How often the preview document was rebuilt (for checks that an edit
    // only refills pages).
    int rebuildCount() const { return m_rebuilds; }

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // The height of the voice layout's staves in millimetres, without the
    // distances above the first and below the last; a preview page is 20 mm
    // higher (its top and bottom margins).
    static double layoutHeightMm(const RecogDoc& doc);

    // Rebuilds the empty preview document: system 0 before the first beat,
    // system 1 the pickup bar (a whole bar without upbeat), one system per
    // further bar up to the end of the notation.
    void rebuildTemplate();
    // Page widths (1/100 mm at the score zoom) matching the bars' widths on
    // the time axis; a page never narrower than 1.
    void updatePageWidths();
    // The page widths as computed from the axes (what updatePageWidths sets).
    QVector<int> pageWidths() const;
    // The score view's scroll bars follow the axes' scroll offsets.
    void adaptScroll();
    void applySelAdjustLook();

    // The score selection from the transcription selection; unless forced
    // nothing happens while the user selects with the mouse in the score.
    void syncSelectionToScore(bool force);
    // The voice chord that holds the position's time in its voice, or null.
    const ChordGroup* chordAtScorePos(const TPos& pos, int* voiceOut = nullptr, int* indexOut = nullptr) const;
    bool isMouseSelecting() const;
    void startToneDrag(bool endDrag, const RecogSelTone& tone, bool alreadySelected, int value);
    bool isToneDragging() const { return m_toneTracker != nullptr; }
    // Where a tone inserted at the viewport point of the score view goes:
    // voice, rhythm time inside the chord and pitch; false outside the
    // staves or the document's pitch range.
    bool toneInsertPosAt(const QPoint& viewportPoint, int voice, int& voiceOut, CFraction& rhythmT, int& pitch);

    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;
    bool zoomSteps(double steps) override;
    bool zoomFactor(double factor) override;

    // The overlays in paint order (voice bands, cursor, lit notes, fade,
    // closing strip), in viewport coordinates of the score view.
    void paintOverlays(QPainter* painter);

public slots:
    void on_docChanged(int flags);
    void on_playCursorChanged(double timeNew, double timeOld);
    void on_docFinishingChanged(bool finishing);
    void on_displayModeChanged();
    void on_viewSettingsChanged();
    void on_animSettingsChanged();
    void on_lightingTonesChanged();
    void on_soundSettingsChanged();
    void on_viewSelectionChanged();
    void on_toneCursorBlinkVisibleChanged();
    void on_toneCursorTrackVisibleChanged();
    void on_wizardModeChanged();
    void on_soundStateChanged();
    void on_pageDrawing(int page);
    void on_userPaint(QPainter* painter);
    void on_chordHoverEnter(const TPos& pos, int head);
    void on_chordHoverLeave();
    void on_scLibViewSelectionChanged();
    void on_chordClicked(const TPos& pos, int head, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void on_contextClicked(ZoreduvView::ClickContext context, const TSelection& sel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFlags();
    void repaintScore();
    CFraction barLength() const;
    bool anyDragRuns() const;
    TPos scorePosOf(CFraction t, int voice) const;
    void paintVoiceBands(QPainter* painter);
    void paintCursor(QPainter* painter);
    void paintLitTones(QPainter* painter);
    void finishToneDrag();

    // The music one page of the preview shows: what a fill hands to the
    // score document.
    struct PageMusic
    {
        QVector<TPos> positions;
        QVector<QVector<ScoreChord>> lists;
        QVector<QColor> colors;
        bool closing = false;

        bool operator==(const PageMusic& other) const;
    };
    PageMusic pageMusic(int page) const;
    void invalidateChangedPages();

    RecogDoc* m_doc = nullptr;
    RecogView* m_view = nullptr;
    ZoreduvView* m_scoreView = nullptr;
    ZoreduvDoc* m_scoreDoc = nullptr;
    VezEdaviv::WaitingSpinnerWidget* m_spinner = nullptr;
    QString m_lastLayoutXml;
    CMusicKey m_lastKey;
    CFraction m_lastScoreEnd = CFraction(0, 1);
    bool m_mouseInView = false;
    ToneTracking* m_toneTracker = nullptr;
    QPoint m_pressPos;
    int m_rebuilds = 0;
    // The page widths last handed to the score document (set since the
    // template was last built).
    QVector<int> m_pageWidths;
    bool m_pageWidthsSet = false;
    // The music of each filled page as it went into the score document; a
    // tone edit rebuilds only the pages whose music differs.
    QMap<int, PageMusic> m_filledPages;
};
