#pragma once

#include "export/RecogExportSettings.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class AbstractDoc;
class AbstractView;
class DocHintWidget;
class RecogDoc;
class RecogExport;
class RecogView;
class ScoreMiniPreview;
class TSelection;
class QTabWidget;
class QTimer;

namespace VezEdaviv {
class GuiDataSync;
class WaitingSpinnerWidget;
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
    QTimer* previewTimer() const { return m_previewTimer; }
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
    QTimer* m_previewTimer = nullptr;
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
};
