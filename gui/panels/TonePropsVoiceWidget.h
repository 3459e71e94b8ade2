#pragma once

#include "rubric/RubricContentWidget.h"

#include <QPointer>

#include <memory>

class RecogDoc;
class RecogView;

// Side panel "Stimme": the voice of the marked tones in a combo box of the
// document's voices; choosing one moves all marked tones into that voice as
// one undo step. Shown while tones are marked.
class TonePropsVoiceWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    explicit TonePropsVoiceWidget(QWidget* parent = nullptr);
    ~TonePropsVoiceWidget() override;

    // view: the current transcription view or null; of changeMask only bit
    // 0x10 (the voice table changed) is read.
    void updateGui(RecogView* view, int changeMask);

protected slots:
    void on_cbVoice(int nInd);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    bool m_needsRefill = true;
};
