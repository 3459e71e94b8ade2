#pragma once

#include "export/RecogExportSettings.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

class AbstractDoc;
class AbstractView;
class DocHintWidget;
class RecogDoc;
class RecogExport;
class RecogParams;
class RecogView;
class ScoreMiniPreview;
class TSelection;
class QTabWidget;

namespace VezEdaviv {
class ClockDelay;
class GuiDataSync;
class WaitingSpinnerWidget;
} // namespace VezEdaviv

// Used by the controls of the work pages.
class CMusicKey;
class CMusicKeyGuiGroup;
class HelpField;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;
class RecogOpHarmoniesParamsDrag;
class RecogOpParamsDrag;
class TempoRangeMenu;
class VoiceTemplateWidget;
namespace VezEdaviv {
class ActionToolButton;
class QSliderX;
} // namespace VezEdaviv

// The assistant: the simplified main page shown in assistant mode. A row of
// six tab pages leads through the workflow (open, recognition, notes, bar
// lines, layout, export) while a live preview of the resulting score fills
// the right half. It works on the current transcription and its view of the
// GUI document manager; every change it makes is an undoable operation, so
// that the main program and the assistant always show the same project.
class MainWidgetLight : public QWidget
{
    Q_OBJECT
public:
    // The pages of tabMain, in order.
    enum Page { PageStart = 0, PageScore1, PageScore2, PageBarlines, PageLayout, PageExport, PageCount };

    explicit MainWidgetLight(QWidget* parent = nullptr);
    ~MainWidgetLight() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The score-export action in assistant mode: makes the export page
    // current (nothing while the view is hidden or without a document); with
    // blink the tab flashes five times.
    void showExportPage(bool blink);

    // Brings every control up to date.
    void updateGui();
    // Rebuilds the preview when the export score is out of date.
    void updatePreview();
    // Moves the preview cursor to the play cursor.
    void syncPreviewCursor();

    QTabWidget* tabMain() const;
    // The score preview and the exporter; null in a GUI made without the
    // kernel's score library.
    ScoreMiniPreview* preview() const;
    // The page reference: the start page, else the scroll area wrapping it.
    QWidget* page(int index) const { return m_pages[index]; }
    DocHintWidget* docHint() const { return m_docHint; }
    VezEdaviv::WaitingSpinnerWidget* spinner() const { return m_spinner; }
    // The delay of the preview's rebuild after an edit, on the program's clock.
    VezEdaviv::ClockDelay* previewTimer() const { return m_previewTimer; }
    RecogExport* exporter() const { return m_export; }
    RecogDoc* currDoc() const;
    RecogView* currView() const;
    RecogDoc* previewedDoc() const { return m_previewedDoc; }
    bool isPreviewPending() const { return m_previewPending; }
    int numPageCols() const { return m_numPageCols; }
    bool openAfterExport() const { return m_openAfterExport; }
    const RecogExportSettings& exportSettings() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    void on_docCreated(AbstractDoc* pDoc);
    void on_docClosed(AbstractDoc* pDoc);
    void on_docExampleChanged(bool bExample);
    void on_docChanged(int nFlags);
    void on_docPlayCursorChanged();
    void on_docUndoRedoDone();
    void on_docFinishingChanged(bool bFinishing);
    void on_viewCreated(AbstractView* pView);
    void on_currViewChanged(AbstractView* pView);
    void on_recentFilesChanged();
    void on_displayModeChanged();
    void on_soundSettingsChanged();
    void on_tabMain();
    void on_liRecentFiles(const QString& sFile);
    void on_buPageCols1();
    void on_buPageCols2();
    void on_previewSelection(const TSelection& sel);
    void _on_docHintWidget_expand();
    void _on_docHintWidget_close();
    void on_buHelp();
    void readSettings();
    void writeSettings();

private:
    struct Form;

    void buildForm();
    void wrapPages();
    void setupStartPage();
    void setupPreviewColumn();
    void bindExportSettings();
    void choosePage();
    void placeDocHint();
    void emptyPreview();
    void rebuildPreview();
    bool isExportScoreOutOfDate() const;

    Form* m_form = nullptr;
    QWidget* m_pages[PageCount] = {};
    DocHintWidget* m_docHint = nullptr;
    VezEdaviv::WaitingSpinnerWidget* m_spinner = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    RecogExportSettings m_settings;
    VezEdaviv::GuiDataSync* m_sync = nullptr;
    RecogExport* m_export = nullptr;
    VezEdaviv::ClockDelay* m_previewTimer = nullptr;
    bool m_openAfterExport = false;
    int m_numPageCols = 2;
    QMap<RecogDoc*, bool> m_hintStates;
    QString m_projectsText;
    bool m_previewPending = false;
    bool m_syncing = false;
    // The last build gave no score: no new attempt until the project changes.
    bool m_previewFailed = false;
    RecogDoc* m_previewedDoc = nullptr;
    RecogDoc* m_newDoc = nullptr;

    // ---- controls of the work pages "Erkennung", "Noten", "Taktstriche",
    // "Layout" and "Export" (built and kept up to date in files of their own)
private:
    // Fills the plain page widgets with their controls (before they are
    // wrapped in scroll areas).
    void buildRecogPages(QWidget* score1, QWidget* score2, QWidget* barlines);
    // Set-up and connections of the controls.
    void setupRecogPages();
    // From the current document (called only with one).
    void updateRecogPages();
    void buildExportPages(QWidget* layout, QWidget* exportPage);
    void setupExportPages();
    void updateExportPages();

public:
    // Which volume threshold "Erkennung" shows: 0 instruments, 1 singing.
    int thresholdKind() const { return m_thresholdKind; }
    TempoRangeMenu* tempoPopup() const { return m_tempoPopup; }

public slots:
    void on_templateChanged();
    void on_spTransp(int n);
    void on_keyChanged(const CMusicKey& key);
    void on_buVolThreshF();
    void _on_slVolThreshF_value(int pos);
    void _on_slVolThreshF_pressed();
    void _on_slVolThreshF_released();
    void _on_slSharpness_value(int value);
    void _on_slSharpness_pressed();
    void _on_slSharpness_released();
    void on_chkTriplets(bool on);
    void on_spHarmoniesPerBar();
    void on_cbHarmInternat();
    void on_cbHarmUseKey();
    void on_spMusicTimeNum();
    void on_cbMusicTimeDenom();
    void on_buDeleteMarkers();
    void on_syncGuiChanged(QObject* control);
    void on_cbPageFormat(int index);
    void on_edExportFileName(const QString& text);
    void on_buExportFileName();
    void on_cbSubformatMusicXML(int index);
    void on_chkOpenAfterExport(bool on);
    void on_buExport();
    void on_buZovadav();

private:
    // The controls of the work pages that their code reaches directly; the
    // rest is found by object name.
    struct WorkPagesForm
    {
        VoiceTemplateWidget* wiTemplate = nullptr;
        QLabel* lbVolThreshF = nullptr;
        QToolButton* buVolThreshF = nullptr;
        VezEdaviv::QSliderX* slVolThreshF = nullptr;
        VezEdaviv::QSliderX* slSharpness = nullptr;
        QCheckBox* chkTriplets = nullptr;
        QSpinBox* spTransp = nullptr;
        QComboBox* cbKeyAccs = nullptr;
        QComboBox* cbKeyMajMin = nullptr;
        QLabel* lbTune = nullptr;
        HelpField* hfTune = nullptr;
        QSpinBox* spHarmoniesPerBar = nullptr;
        QComboBox* cbHarmInternat = nullptr;
        QComboBox* cbHarmUseKey = nullptr;
        QSpinBox* spMusicTimeNum = nullptr;
        QComboBox* cbMusicTimeDenom = nullptr;
        QToolButton* buTempoRange = nullptr;
        QToolButton* buDeleteMarkers = nullptr;
        QLabel* lbInvalidBeat = nullptr;
        QComboBox* cbPageFormat = nullptr;
        QSpinBox* spBarsPerSys = nullptr;
        QLineEdit* edExportFileName = nullptr;
        QPushButton* buExportFileName = nullptr;
        QComboBox* cbSubformatMusicXML = nullptr;
        VezEdaviv::ActionToolButton* buExport = nullptr;
        QCheckBox* chkOpenAfterExport = nullptr;
    };
    void buildRecognitionPage(QWidget* page);
    void buildNotesPage(QWidget* page);
    void buildBarlinesPage(QWidget* page);
    // The sensitivity step shared by both sliders: a press opens it, the
    // release files it as "Empfindlichkeit"; a value change without a press
    // opens and files it at once.
    void beginParamsDrag();
    void endParamsDrag();
    // One step of a sensitivity drag: the change applied to the current parameters.
    void dragParams(const std::function<void(RecogDoc*, RecogParams&)>& change);
    void applyHarmonyDisplay();
    void applyMusicTime();
    // Files the working copy of the export settings as one undo step.
    void applyExportSettings(const QString& description);
    // Builds the complete export score (preview mode off) and writes it
    // (transfer false) or hands it to the notation program.
    bool deliverScore(bool transfer, QString& message);

    WorkPagesForm m_work;
    CMusicKeyGuiGroup* m_keyGroup = nullptr;
    QMenu* m_tempoMenu = nullptr;
    TempoRangeMenu* m_tempoPopup = nullptr;
    int m_thresholdKind = 0;
    int m_paramsDragCount = 0;
    RecogOpParamsDrag* m_paramsDragOp = nullptr;
    int m_harmDragCount = 0;
    RecogOpHarmoniesParamsDrag* m_harmDragOp = nullptr;
};
