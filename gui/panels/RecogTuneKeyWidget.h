#pragma once

#include "music/CMusicKey.h"
#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class CMusicKeyGuiGroup;
class QComboBox;
class QLabel;
class QSpinBox;
class RecogDoc;
class RecogView;

// Rubric panel "Stimmung und Tonart" of the recognition mode: the analysed
// standard pitch relative to 440 Hz, a shift of the document's standard
// pitch by whole semitones (which transposes the score) with the resulting
// frequency, and the key. Each change is one undo step.
class RecogTuneKeyWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit RecogTuneKeyWidget(QWidget* parent = nullptr);
    ~RecogTuneKeyWidget() override;

    void updateGui(RecogView* view, int changeMask);

    QLabel* tuneSemitonesLabel() const;
    QLabel* tuneFrqLabel() const;
    QSpinBox* tuneSemitonesBox() const;
    QComboBox* keyAccsBox() const;
    QComboBox* keyMajMinBox() const;

    // The analysed standard pitch as the panel uses it: one that is not
    // positive or not finite counts as 440 Hz.
    static double analysedStdPitch(const RecogDoc& doc);

public slots:
    void on_spTuneSemitones(int nValue);
    void on_keyChanged(const CMusicKey& key);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    CMusicKeyGuiGroup* m_group = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
