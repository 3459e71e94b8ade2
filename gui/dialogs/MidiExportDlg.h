#pragma once

#include <QDialog>

class MidiExportSettings;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class RecogDoc;

namespace VezEdaviv {
class GuiDataSync;
}

// The dialog in which the user sets up and starts the MIDI export of a
// transcription. It edits the caller's copy of the document's export
// settings and runs the export itself; it closes as accepted only when the
// export succeeded.
class MidiExportDlg : public QDialog
{
    Q_OBJECT
public:
    MidiExportDlg(RecogDoc* doc, MidiExportSettings* settings, QWidget* parent = nullptr);
    ~MidiExportDlg() override;

    // The ticks-per-quarter choices, in the list's order.
    static QList<int> ticksPerQuarterChoices();

public slots:
    void accept() override;
    void reject() override;
    void on_edFileName(const QString& s);
    void on_buFileName();
    void on_help();
    void on_updateGui();

private:
    void buildForm();
    QRadioButton* radio(QWidget* parent, const char* name, const QString& text);
    void saveGeometrySetting();

    RecogDoc* m_doc;
    MidiExportSettings* m_settings;
    VezEdaviv::GuiDataSync* m_sync = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_fileName = nullptr;
    QPushButton* m_buFileName = nullptr;
    QComboBox* m_ticks = nullptr;
    QCheckBox* m_openAfter = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QButtonGroup* m_tempo = nullptr;
    QButtonGroup* m_quant = nullptr;
    QButtonGroup* m_vel = nullptr;
    QButtonGroup* m_format = nullptr;
    QButtonGroup* m_tuning = nullptr;
};
