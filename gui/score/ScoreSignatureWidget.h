#pragma once

#include "music/CMusicKey.h"
#include "music/CMusicTime.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "view/ZoreduvView.h"

#include <QPointer>
#include <QString>

class ClefMenu;
class MusicKeyMenu;
class MusicTimeMenu;
class QMenu;
class RecogDoc;
class RecogView;
class TSelection;
class ZoreduvDoc;

// The signature strip left of the live score preview: the clefs, key and
// time signatures of all staves of the voice layout, shown once in a small
// score of its own (the preview's systems carry none). It follows the
// transcription view's score axis only: it scrolls vertically with the
// preview and grows with its zoom so that the signatures plus one staff-line
// distance stay visible. A right click on a clef, key or time signature opens
// the matching popup, which edits the transcription.
class ScoreSignatureWidget : public ScrollZoomClientWidget
{
    Q_OBJECT
public:
    ScoreSignatureWidget(RecogView* view, ScrollZoomWidget* scoreAxis);
    ~ScoreSignatureWidget() override;

    QSize sizeHint() const override;
    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;

    // The strip's score and its view (the view is placed by hand).
    ZoreduvView* scoreView() const { return m_scoreView; }
    ZoreduvDoc* scoreDoc() const { return m_scoreDoc; }
    // x after the last signature object, hundredths of a millimetre.
    double signatureEnd() const { return m_signatureEnd; }
    int stripWidth() const { return m_stripWidth; }
    // How often the strip's score was built (the construction included).
    int rebuildCount() const { return m_rebuildCount; }

    // The popups and the menus that host them.
    ClefMenu* clefMenu() const { return m_clefMenu; }
    MusicKeyMenu* keyMenu() const { return m_keyMenu; }
    MusicTimeMenu* timeMenu() const { return m_timeMenu; }
    QMenu* clefMenuHost() const { return m_clefMenuHost; }
    QMenu* keyMenuHost() const { return m_keyMenuHost; }
    QMenu* timeMenuHost() const { return m_timeMenuHost; }

public slots:
    void on_docChanged(int nFlags);
    void on_contextClicked(ZoreduvView::ClickContext context, const TSelection& sel, const QPoint& screenPos);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void rebuildSignatures();
    void updateStripWidth();
    void placeScoreView();

    double m_slDistFactor = 1.0;
    int m_separatorWidth = 1;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    ZoreduvView* m_scoreView = nullptr;
    ZoreduvDoc* m_scoreDoc = nullptr;
    QMenu* m_clefMenuHost = nullptr;
    ClefMenu* m_clefMenu = nullptr;
    QMenu* m_keyMenuHost = nullptr;
    MusicKeyMenu* m_keyMenu = nullptr;
    QMenu* m_timeMenuHost = nullptr;
    MusicTimeMenu* m_timeMenu = nullptr;
    double m_signatureEnd = 0.0;
    int m_stripWidth = -1;
    CMusicTime m_lastMusicTime;
    QString m_lastLayoutXml;
    CMusicKey m_lastKey;
    int m_rebuildCount = 0;
};
