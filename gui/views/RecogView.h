#pragma once

#include "edit/RecogSel.h"
#include "edit/RecogSelContents.h"
#include "settings/RecogViewAnimSettings.h"
#include "settings/RecogViewForschSettings.h"
#include "settings/RecogViewSettings.h"
#include "edit/RhythmTScaleState.h"
#include "settings/SoundSettings.h"
#include "settings/ToneEditSettings.h"
#include "music/CFraction.h"
#include "views/AbstractView.h"
#include "views/ToneStripeLayout.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVector>

#include <memory>

class QAction;
class QGridLayout;
class QMenu;
class QStackedWidget;
class RecogDoc;
class ScrollZoomWidget;
class ShowBackgrMenu;
class ShowBeatMenu;
class ShowHarmoniesMenu;
class ShowTonesMenu;
class ShowVoicesMenu;
class SplitWidget;
class TitleWidget;
class QMouseEvent;
class ToneInserting;
class HarmonyInserting;
class HarmonyTracking;
class ToneStripeLayout;
class ToneTracking;
class ToneWidget;

// The main window's view of one transcription: the tone carpet (or, in the
// audio-edit spectrum mode, the spectrum) with its scales, the harmony lane,
// the beat strip and the score preview on one shared time axis. The view
// owns what all of them read: display mode, zooms, intensities, the display,
// sound and tone-edit settings, the selection with its tone cursor, the lit
// objects, the introduction state and the axes with their conversions.
class RecogView : public AbstractView
{
    Q_OBJECT
public:
    enum DisplayMode { DisplayBeats = 0, DisplayRecog = 1, DisplayPost = 2, DisplayAudioTones = 3, DisplayAudioSpec = 4 };
    Q_ENUM(DisplayMode)
    enum ZoomKind { ZoomTime = 0, ZoomPitch = 1, ZoomFrq = 2, ZoomScore = 3, ZoomKindCount = 4 };
    Q_ENUM(ZoomKind)
    enum IntensityKind { IntensBackgr = 0, IntensBeat = 1, IntensTones = 2, IntensityKindCount = 3 };
    Q_ENUM(IntensityKind)
    enum ActionId { ActShowBackgr = 0, ActShowBeat, ActShowTones, ActShowVoices, ActShowHarmonies, ActionCount };

    // Selection flags of setSelection.
    enum SelFlag : unsigned {
        SelShowTones = 0x01,
        SelShowHarmonies = 0x02,
        SelShowCursor = 0x04,
        SelShowBeats = 0x08,
        SelShowPitches = 0x10,
        SelShowToneStaves = 0x20,
        SelShowCursorStaff = 0x40,
        SelScrollAlways = 0x80,
        SelEvenUnchanged = 0x100,
        SelDefault = 0x7f
    };

    static constexpr double kPixelsPerMm = 3.7795275590551185;

    explicit RecogView(RecogDoc* doc);
    ~RecogView() override;

    RecogDoc* recogDoc() const { return m_recogDoc; }

    // Display mode and editing gates.
    int displayMode() const { return m_displayMode; }
    bool isRecogDisplayMode() const { return m_displayMode == 1 || m_displayMode == 2; }
    int lastAudioEditMode() const { return m_lastAudioEditMode; }
    void setDisplayMode(int mode);
    bool canEdit() const;
    bool canEditHarmonies() const;
    bool canEditTones() const;
    bool canSelectAll() const;

    // Records (copies) and their setters.
    RecogViewSettings viewSettings() const { return m_viewSettings; }
    RecogViewAnimSettings animSettings() const { return m_animSettings; }
    RecogViewForschSettings forschSettings() const { return m_forschSettings; }
    SoundSettings soundSettings() const { return m_soundSettings; }
    RecogSel selection() const { return m_selection; }
    // The selection holds harmonies, exactly one of them.
    bool isSingleHarmonySelected() const { return m_selection.isHarmonies() && m_selection.harmonies.size() == 1; }
    ToneEditSettings toneEditSettings() const { return m_toneEditSettings; }
    RhythmTScaleState rhythmTScaleState() const { return m_rhythmTScaleState; }
    void setViewSettings(const RecogViewSettings& settings);
    void setAnimSettings(const RecogViewAnimSettings& settings);
    void setSoundSettings(const SoundSettings& settings);
    void setForschSettings(const RecogViewForschSettings& settings);
    void setToneEditSettings(const ToneEditSettings& settings);
    void setRhythmTScaleState(const RhythmTScaleState& state);

    // Intensities and their slider mapping (positions 0 .. 200).
    double intensity(int kind) const;
    void setIntensity(int kind, double value, bool showInfo);
    static int intensitySliderMax() { return 200; }
    static int intensityToSlider(int kind, double value);
    static double sliderToIntensity(int kind, int position);

    // Lit objects.
    QVector<RecogSelTone> lightingTones() const { return m_lightingTones; }
    QColor lightingColor() const { return m_lightingTonesColor; }
    QVector<int> lightingHarmonies() const { return m_lightingHarmonies; }
    QColor lightingHarmoniesColor() const { return m_lightingHarmoniesColor; }
    QRectF lightingRect() const { return m_lightingRect; }
    double lightingTime() const { return m_lightingTime; }
    bool lightingTimeThick() const { return m_lightingTimeThick; }
    void setLightingTones(const QVector<RecogSelTone>& tones, const QColor& color);
    void setLightingHarmonies(const QVector<int>& harmonies, const QColor& color);
    void setLightingRect(const QRectF& rect);
    void setLightingTimeLine(double time, bool thick);

    // Tone boxes shown only on mouse movement: their opacity. A negative
    // value stands for a mouse movement (the opacity rises a little).
    double mouseFadeOpacity() const { return m_mouseFadeOpacity; }
    void setMouseFadeOpacity(double x);

    // Axes.
    ScrollZoomWidget* scrollZoomWidget(int kind) const;
    static QString zoomKindName(int kind);
    static int orientationOf(int kind) { return kind == ZoomTime ? 1 : 2; }
    double timeToPix(double seconds, bool widget) const;
    double pixToTime(double x, bool widget) const;
    double timeToColumn(double seconds) const;
    double mapTime(double seconds) const { return seconds; }
    double pitchToY(double pitch) const;
    double yToPitch(double y) const;
    double frqToY(double hz) const;
    double yToFrq(double y) const;
    double valueToY(double v) const;
    double yToValue(double y) const;
    double scoreToY(double mm) const;
    double tempoToY(double bpm) const;
    double semitoneHeight() const;
    double scorePixelsPerUnit() const;
    // (from, to) seconds of the visible time range; false when the time bar
    // is hidden (then the whole document).
    bool visibleTimeRange(double extraPixels, double& from, double& to) const;

    // Zoom (every bar zooms about its centre within its own limits).
    double zoomFactorOf(int kind) const;
    void setZoom(int kind, double factor);
    void setZoomAll(double factor);
    void setTimeZoom(double factor);
    // Zooms the time axis alone by factor, within its limits (the wheel and
    // the pinch over the carpet and the spectrum).
    void zoomTimeAxisBy(double factor);
    // The mean zoom of the visible bars; -1 when none is visible.
    double averageZoom() const;
    // The zoom of each bar and the mean of the visible ones in percent
    // (factor 1.0 is 100, at least 1); common -1 when no bar is visible.
    // differs: a visible bar's percentage is not the mean's.
    void zoomLevels(QVector<int>& levels, int& common, bool& differs) const;
    bool isZoomKindVisible(int kind) const;

    // Selection and tone cursor.
    void setSelection(const RecogSel& sel, bool adapt, unsigned flags = SelDefault);
    static void restoreSelection(RecogDoc* doc, const RecogSel& sel);
    void selectAll();
    bool isEditInputActive(bool useGate = true, bool evenWhilePlaying = false) const;
    void pushInputGate(bool on) { m_inputGates.append(on); }
    bool popInputGate();
    bool isToneCursorBlinkVisible() const { return m_toneCursorBlinkVisible; }
    bool isToneCursorTrackVisible() const { return m_toneCursorTrackVisible; }
    void setToneCursorTrackVisible(bool on);
    QVector<CFraction> snapPositions(CFraction from, CFraction to, int kind) const;
    QVector<CFraction> rasterPositions(CFraction from, CFraction to) const { return snapPositions(from, to, 0); }
    CFraction snappedRhythmT(double time, int kind) const;
    void moveToneCursorToPlayPos(int kind);
    // Moves the play position: through the sound manager when it serves this
    // view's document (what plays follows), else the document's play cursor.
    void setPlayPosition(double seconds);
    void syncPlayCursorToToneCursor();
    bool selTonesBeginTogether() const;
    bool selTonesEndTogether() const;

    // Tone stripes (rows of tones that share a semitone).
    ToneStripeLayout* toneStripeLayout() const { return m_stripes; }
    void updateToneStripes();

    // The stripe of a tone (rhythm or sample placement).
    ToneStripe toneStripe(int voice, int tone, bool rhythmic) const;

    // The keyboard operations: at most one of moving tones or harmonies by
    // key and inserting a tone or a harmony runs at a time.
    enum KeyOperation { KeyOpNone = 0, KeyOpToneMove, KeyOpHarmonyMove, KeyOpToneInsert, KeyOpHarmonyInsert };
    KeyOperation keyOperation() const { return m_keyOp; }
    bool isToneInserting() const { return m_keyOp == KeyOpToneInsert; }
    bool isHarmonyInserting() const { return m_keyOp == KeyOpHarmonyInsert; }
    // Files a running insert as a click does; false when none ran or it
    // could not be filed (the insert then goes on).
    bool finishToneInsert();
    bool finishHarmonyInsert();
    // Mouse moves over the carpet or the harmony lane go to the running
    // insert.
    void toneInsertMouseMove(QMouseEvent* e);
    void harmonyInsertMouseMove(QMouseEvent* e);
    // The running tone insert and keyboard tone move (null while none runs).
    ToneInserting* toneInserting() const { return m_toneInserting.get(); }
    ToneTracking* toneKeyTracking() const { return m_toneKeyTracking.get(); }
    // The running harmony insert and keyboard harmony move (null while none runs).
    HarmonyInserting* harmonyInserting() const { return m_harmonyInserting.get(); }
    HarmonyTracking* harmonyKeyTracking() const { return m_harmonyKeyTracking.get(); }

    // The context menus of the tones and of the harmonies, at the mouse
    // position plus (10, 10); only while editing is possible and the
    // selection is empty or of the matching kind. They hold the actions that
    // exist.
    void showContextMenu();
    void showHarmonyContextMenu();
    // Texts, check states and visibility of the five view actions.
    void updateActions();

    // One 50 ms step of the mouse-mode scrolling over a carpet widget: with
    // the mouse within 30 pixels of its left or right edge the time axis
    // scrolls (quadratically faster towards the edge) and the widget gets a
    // mouse move at the cursor. The timer runs it while the sound manager
    // sounds the play position under the mouse.
    void mouseModeScrollStep(QWidget* target);

    // The introduction that reveals the layers; runs once per view.
    void playIntro();
    // Used by tests: a factor on the introduction's durations (0: instant).
    static void setIntroTimeScale(double scale);

    QAction* action(int id) const { return m_actions.value(id); }
    // The option popup in the menu of a view action (ActionId).
    QWidget* layerPopup(int id) const;
    ToneWidget* toneWidget() const { return m_toneWidget; }
    QWidget* child(const char* objectName) const;
    TitleWidget* titleWidget(int i) const { return m_titles[i]; }
    int mainRowStretch() const { return m_mainRowStretch; }
    int scoreRowStretch() const { return m_scoreRowStretch; }

    void setGuiData(const QVariant& data) override;
    QVariant guiData() const override;

signals:
    void si_displayModeChanged(RecogView::DisplayMode mode);
    void si_zoomChanged(RecogView::ZoomKind kind, double dZoom);
    void si_intensityChanged(RecogView::IntensityKind kind, double dIntens);
    void si_viewSettingsChanged(const RecogViewSettings& settings);
    void si_animSettingsChanged(const RecogViewAnimSettings& settings);
    void si_forschSettingsChanged(const RecogViewForschSettings& settings);
    void si_lightingTimeLineChanged(double dTimeNew, bool bThick, double dTimeOld);
    void si_lightingRectChanged(const QRectF& rect);
    void si_lightingTonesChanged(const QVector<RecogSelTone>& tones, const QColor& col);
    void si_lightingHarmoniesChanged(const QVector<int>& nHarmonies, const QColor& col);
    void si_rhythmTScaleStateChanged(const RhythmTScaleState& state);
    void si_mouseFadeOpacityChanged(double dOp);
    void si_soundSettingsChanged(const SoundSettings& settings);
    void si_selectionChanged(const RecogSel& sel);
    void si_toneCursorBlinkVisibleChanged(bool bVis);
    void si_toneCursorTrackVisibleChanged(bool bVis);
    void si_toneEditSettingsChanged(const ToneEditSettings& settings);
    void si_toneInsertingChanged(bool bInserting);
    void si_harmonyInsertingChanged(bool bInserting);

public slots:
    void on_timer();

protected slots:
    void on_docChanged(int nFlags);
    void on_playCursorChanged(double dTime);
    void on_docFinishingChanged(bool bFinishing);
    void on_currViewChanged(AbstractView* pView);
    void on_wizardModeChanging(bool bWizMode);
    void on_wizardModeChanged(bool bWizMode);
    void on_scrZUpdate();
    void on_splitStart();
    void on_splitMove(int dy);
    void on_splitEnd() {}
    void on_actShowBackgr(bool bShow);
    void on_actShowBeat(bool bShow);
    void on_actShowTones(bool bShow);
    void on_actShowVoices();
    void on_actShowHarmonies(bool bShow);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void updateScaleColumnWidth();
    void createBars();
    void createChildren();
    void updateLayout(bool keepTimeEnd);
    void updateTotals();
    void updateScales();
    void reportZooms();
    void applyRowStretches();
    bool isCurrentView() const;
    int soundState() const;
    bool showsAllToneBoxes() const;
    void runContextMenu(QMenu& menu);
    RecogSel filtered(const RecogSel& sel, bool& filter) const;
    void adaptToSelection();
    void ensureSelectionVisible(unsigned flags);
    void showToneCursorBlink();
    void moveCursorByKey(int key, Qt::KeyboardModifiers mods);
    bool keyOperationKey(QKeyEvent* e);
    void endKeyOperation(KeyOperation op);
    void mouseModeScroll();
    void autoScrollToPlayCursor(double time);
    void revealWithoutAnimation(bool neural, double target);
    bool introWait(double seconds);

    RecogDoc* const m_recogDoc;
    int m_displayMode = DisplayRecog;
    int m_lastAudioEditMode = DisplayAudioTones;
    double m_zooms[ZoomKindCount] = { 1.0, 1.0, 1.0, 1.0 };
    double m_intensities[IntensityKindCount] = { 0.1, 0.7, 0.0 };
    RecogViewSettings m_viewSettings;
    RecogViewSettings m_prevViewSettings;
    RecogViewAnimSettings m_animSettings = RecogViewAnimSettings::hidden();
    RecogViewForschSettings m_forschSettings;
    SoundSettings m_soundSettings;
    ToneEditSettings m_toneEditSettings;
    RhythmTScaleState m_rhythmTScaleState;
    RecogSel m_selection;
    RecogSelContents m_selContents;
    double m_lightingTime = -1.0;
    bool m_lightingTimeThick = false;
    QRectF m_lightingRect;
    QVector<RecogSelTone> m_lightingTones;
    QColor m_lightingTonesColor;
    QVector<int> m_lightingHarmonies;
    QColor m_lightingHarmoniesColor;
    double m_mouseFadeOpacity = 0.0;
    double m_mouseFadeHold = 0.0;
    int m_mainRowStretch = 2;
    int m_scoreRowStretch = 1;
    bool m_toneCursorBlinkVisible = true;
    double m_blinkStamp = 0.0;
    bool m_toneCursorTrackVisible = true;
    QVector<bool> m_inputGates;
    QStringList m_voiceNames;
    QVector<double> m_rememberedScroll;
    double m_lastPlayPos = 0.0;
    int m_splitStartMain = 0;
    int m_splitStartScore = 0;
    bool m_introRunning = false;
    KeyOperation m_keyOp = KeyOpNone;
    std::unique_ptr<ToneInserting> m_toneInserting;
    std::unique_ptr<ToneTracking> m_toneKeyTracking;
    std::unique_ptr<HarmonyInserting> m_harmonyInserting;
    std::unique_ptr<HarmonyTracking> m_harmonyKeyTracking;

    // A linear axis scale: v0 at content pixel 0, v1 at the content end
    // (pixels), shown from content pixel offset on over visible pixels.
    struct LinScale
    {
        double v0 = 0.0;
        double v1 = 1.0;
        double pixels = 1.0;
        double offset = 0.0;
        int visible = 0;
        double toPix(double v) const;
        double toValue(double p) const;
    };
    LinScale m_timeScale;
    LinScale m_pitchScale;
    LinScale m_frqScale;
    LinScale m_scoreScale;
    LinScale m_tempoScale;

    ScrollZoomWidget* m_bars[ZoomKindCount] = {};
    ToneStripeLayout* m_stripes = nullptr;
    QVector<QAction*> m_actions;
    ShowBackgrMenu* m_showBackgrMenu = nullptr;
    ShowBeatMenu* m_showBeatMenu = nullptr;
    ShowTonesMenu* m_showTonesMenu = nullptr;
    ShowVoicesMenu* m_showVoicesMenu = nullptr;
    ShowHarmoniesMenu* m_showHarmoniesMenu = nullptr;
    QWidget* m_voiceFilterButton = nullptr;
    ToneWidget* m_toneWidget = nullptr;
    QWidget* m_container = nullptr;
    QGridLayout* m_grid = nullptr;
    QStackedWidget* m_mainStack = nullptr;
    QStackedWidget* m_scaleStack = nullptr;
    QStackedWidget* m_yBarStack = nullptr;
    TitleWidget* m_titles[3] = {};
    SplitWidget* m_split = nullptr;
};
