#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class QLabel;
class QToolButton;
class RecogDoc;
class RecogView;

// Rubric panel "Harmonien bearbeiten & eingeben" of the post-processing
// mode: hints that harmonies can be edited there too and which
// accompaniment voices follow a harmony or melody edit, marked with squares
// in their colours.
class HarmonyInputWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit HarmonyInputWidget(QWidget* parent = nullptr);
    ~HarmonyInputWidget() override;

    // Shown in display mode 2 with the voice marks of the view's document.
    void updateGui(RecogView* view, int changeMask);
    QSize sizeHint() const override;

    QLabel* hint1Label() const;
    QLabel* hint2Label() const;

public slots:
    void on_buHelp();

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QString m_hint1Template;
    QString m_hint2Template;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
