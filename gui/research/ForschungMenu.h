#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class RecogView;

namespace VezEdaviv {
class QSliderX;
class Switch;
} // namespace VezEdaviv

// The research popup of the display manager: edits the research display
// settings of the current transcription view and starts the research
// actions. Disabled while no transcription view is set.
class ForschungMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit ForschungMenu(QWidget* parent = nullptr);

    // The view when it is a transcription view, else none (the menu is then
    // disabled). The controls show the view's settings without signals.
    void setView(QObject* view);
    RecogView* view() const { return m_view; }

    // The menu's controls, by their object names.
    struct Widgets
    {
        QRadioButton* rbPitchCorridors[3] = {};
        VezEdaviv::Switch* chkPitchPathes = nullptr;
        QLineEdit* edRawToneSel = nullptr;
        VezEdaviv::Switch* chkOnsetValues2Segm = nullptr;
        QGroupBox* grpSampleMeas = nullptr;
        QSpinBox* spSampleMeasInd = nullptr;
        VezEdaviv::QSliderX* slSampleMeasScale = nullptr;
        QGroupBox* grpSemitoneSampleData = nullptr;
        QLineEdit* edSemitoneSampleDataSel = nullptr;
        VezEdaviv::QSliderX* slSemitoneSampleDataScale = nullptr;
        VezEdaviv::Switch* chkMarkers = nullptr;
        QToolButton* buSaveSpec = nullptr;
        QToolButton* buSaveCarpet = nullptr;
        QToolButton* buSaveStdPitchFrq = nullptr;
        QToolButton* buSaveNotes = nullptr;
        QToolButton* buUserAction1 = nullptr;
        QToolButton* buUserAction2 = nullptr;
        QToolButton* buUserAction3 = nullptr;
    };
    const Widgets& widgets() const { return m_ui; }

public slots:
    void on_rbPitchCorridors0();
    void on_rbPitchCorridors1();
    void on_rbPitchCorridors2();
    void on_chkPitchPathes(bool on);
    void on_edRawToneSel(const QString& text);
    void on_chkOnsetValues2Segm(bool on);
    void on_grpSampleMeas(bool on);
    void on_spSampleMeasInd(int value);
    void on_slSampleMeasScale(int position);
    void on_grpSemitoneSampleData(bool on);
    void on_edSemitoneSampleDataSel(const QString& text);
    void on_slSemitoneSampleDataScale(int position);
    void on_chkMarkers(bool on);
    void on_buSaveSpec();
    void on_buSaveCarpet();
    void on_buSaveStdPitchFrq();
    void on_buSaveNotes();
    void on_buUserAction1();
    void on_buUserAction2();
    void on_buUserAction3();

private:
    void buildWidgets();
    void connectWidgets();
    // Reads the view's record, lets change edit it and hands it back.
    template <typename Change>
    void changeSettings(Change change);
    void showSettings();

    Widgets m_ui;
    QPointer<RecogView> m_view;
};
