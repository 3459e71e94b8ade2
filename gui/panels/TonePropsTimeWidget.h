#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class QLineEdit;
class RecogDoc;
class RecogView;

// Side panel "Beginn und Dauer" (unquantised tones: begin and duration in
// seconds) or "Dauer" (quantised tones: the rhythmic duration with the
// duration buttons). The fields take arithmetic in x, each marked tone's own
// value; an entry is one undo step. Shown while tones are marked.
class TonePropsTimeWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit TonePropsTimeWidget(QWidget* parent = nullptr);
    ~TonePropsTimeWidget() override;

    void updateGui(RecogView* view, int changeMask);

protected slots:
    void on_edBeginUnquant();
    void on_edDurUnquant();
    void on_edDurQuant();

private:
    enum Field { FieldBegin, FieldDur, FieldDurQuant };
    void enter(Field field);

    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
