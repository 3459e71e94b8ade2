#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class ChordWidget;
class RecogDoc;
class RecogView;

// Rubric panel "Eigenschaften" of marked harmonies: the chord editor shows
// their chord (an invalid one when they differ) and writes an edited chord
// into all of them as one undo step.
class HarmonyPropsWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit HarmonyPropsWidget(QWidget* parent = nullptr);
    ~HarmonyPropsWidget() override;

    void updateGui(RecogView* view, int changeMask);
    // The tool tip of the chord editor's play button.
    void setPlayToolTip(const QString& text);
    // Plays the chord while the panel is visible to its parent and enabled.
    void play();

    ChordWidget* chordWidget() const;

public slots:
    void on_soundConfigChanged();
    void on_chordChanged();

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
