#pragma once

#include <QDialog>
#include <QList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class RecogDoc;
class RecogExport;
class RecogExportSettings;
class ScoreMiniPreview;

namespace VezEdaviv {
class ClockDelay;
class GuiDataSync;
class QDoubleSpinBoxX;
}

// The modal dialog in which the user sets up the score export of a
// transcription while a page preview shows the resulting score, and then
// writes the file ("Exportieren") or hands the score to the notation program
// ("Nach Zovadav übernehmen"). It edits the caller's copy of the
// transcription's export settings in place; the caller files the copy as
// one undo step when the dialog was accepted and the copy differs.
//
// Buttons, check boxes and combo boxes rebuild the preview at the next turn
// of the event loop; typed input waits for 500 ms of quiet.
class RecogExportDlg : public QDialog
{
    Q_OBJECT
public:
    RecogExportDlg(RecogDoc* doc, RecogExportSettings* settings, QWidget* parent = nullptr);
    ~RecogExportDlg() override;

    // The builder of the previewed score and the preview itself.
    RecogExport* exporter() const { return m_export; }
    ScoreMiniPreview* preview() const { return m_preview; }
    // The delay of the rebuild after typing, on the program's clock.
    VezEdaviv::ClockDelay* previewTimer() const { return m_timer; }
    // How often the preview was rebuilt and shown.
    int previewBuilds() const { return m_previewBuilds; }

public slots:
    void on_edFileName(const QString& s);
    void on_buFileName();
    void on_cbSubformatMusicXML(int index);
    void on_cbPageFormat(int index);
    void on_marginsChanged();
    void on_cbHarmVoice(int index);
    void on_help();
    void on_updateGui();
    void on_syncGuiChanged(QObject* object);
    void on_buExport();
    void on_buZovadav();
    void reject() override;

private:
    // The form: the pages beside the preview, the rows below, then the
    // button groups of the pages' radio buttons.
    void buildForm();
    void addTabsAndPreview(QVBoxLayout* outer);
    // The pages, each added to the tabs; the radio buttons of a page's
    // choice come back in the order of their values.
    QList<QAbstractButton*> addFileTab();
    QList<QAbstractButton*> addLayoutTab();
    QList<QAbstractButton*> addSystemsTab();
    void addHarmoniesTab();
    QList<QAbstractButton*> addTempoTab();
    // The check box for opening the file, the hints and the buttons.
    void addBottomRows(QVBoxLayout* outer);
    // Rebuilds and shows the preview when the settings give another score.
    void updatePreview();
    // Delivery: preview mode off, a current score, then back to preview mode.
    void prepareDelivery();
    void saveSettings(bool withOpenAfter);

    RecogDoc* m_doc;
    RecogExport* m_export = nullptr;
    VezEdaviv::ClockDelay* m_timer = nullptr;
    RecogExportSettings* m_settings;
    VezEdaviv::GuiDataSync* m_sync = nullptr;
    int m_previewBuilds = 0;

    QTabWidget* m_tabs = nullptr;
    ScoreMiniPreview* m_preview = nullptr;
    QCheckBox* m_openAfter = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_buZovadav = nullptr;
    QLineEdit* m_fileName = nullptr;
    QPushButton* m_buFileName = nullptr;
    QButtonGroup* m_format = nullptr;
    QComboBox* m_subformat = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_pageFormat = nullptr;
    VezEdaviv::QDoubleSpinBoxX* m_pageW = nullptr;
    VezEdaviv::QDoubleSpinBoxX* m_pageH = nullptr;
    QButtonGroup* m_orientation = nullptr;
    VezEdaviv::QDoubleSpinBoxX* m_marginBottom = nullptr;
    VezEdaviv::QDoubleSpinBoxX* m_marginTop = nullptr;
    VezEdaviv::QDoubleSpinBoxX* m_marginLeft = nullptr;
    VezEdaviv::QDoubleSpinBoxX* m_marginRight = nullptr;
    QCheckBox* m_pageNumbers = nullptr;
    QCheckBox* m_barNumbers = nullptr;
    QButtonGroup* m_fill = nullptr;
    QSpinBox* m_barsPerSys = nullptr;
    QSpinBox* m_sysDistTop = nullptr;
    QSpinBox* m_sysDistBetween = nullptr;
    QCheckBox* m_harm = nullptr;
    QGroupBox* m_harm1 = nullptr;
    QGroupBox* m_harm2 = nullptr;
    QComboBox* m_harmVoice = nullptr;
    QComboBox* m_harmDir = nullptr;
    QSpinBox* m_harmAddDist = nullptr;
    QSpinBox* m_harmSize = nullptr;
    QCheckBox* m_harmOnlyChanges = nullptr;
    QButtonGroup* m_tempo = nullptr;
};
