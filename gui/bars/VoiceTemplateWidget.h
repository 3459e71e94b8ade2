#pragma once

#include "document/VoiceTabTemplateIndex.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

#include <memory>

class ClefMenu;
class QMenu;
class RecogDoc;
class RecogView;

// The panel in which the user picks the recognition template of the current
// transcription: the recognition scheme, the ensemble and the options that
// belong to it and, for a one-voice template, the clef and the sound. Each
// choice selects a built-in template voice table that replaces the
// project's voice table as one undo step. The template rubric of the voices
// dock and the assistant embed it; both call updateGui whenever the view or
// its document changes (the panel never listens to the document itself).
class VoiceTemplateWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceTemplateWidget(QWidget* parent = nullptr);
    ~VoiceTemplateWidget() override;

    // Binds the panel to a view (null unbinds) and fills every control from
    // the project.
    void updateGui(RecogView* view);
    // The assistant's wording (no individual setup, tab names of the
    // assistant); an unchanged value does nothing.
    void setWizardMode(bool on);
    bool isWizardMode() const { return m_wizardMode; }
    RecogView* view() const { return m_view; }
    // The template that updateGui last read from the project (all -1 for
    // none).
    VoiceTabTemplateIndex shownIndex() const { return m_shown; }
    // The clef popup of the one-voice template and the menu around it.
    ClefMenu* clefMenu() const { return m_clefMenu; }
    QMenu* clefPopup() const { return m_clefPopup; }

signals:
    // A template was applied to the project.
    void si_templateChanged();

private slots:
    void on_buI0TonePerTone();
    void on_buI0Holistic();
    void on_buCustom();
    void on_buReset();
    void on_cbI1();
    void on_cbI3();
    void on_cbI4();
    void on_cbI4_2();
    void on_cbI5();
    void on_chkI2();
    void on_chkGrpI2();
    void on_chkGrpI6();
    void on_buClef();
    void on_buSound();

private:
    struct Form;
    void setupUi();
    // The steps of updateGui, each filling its part of the form from the
    // shown index.
    void showWizardWording();
    void showNoProject();
    void showScheme();
    // The hint below the scheme.
    void showHint(bool recognised);
    // The ensembles, under their section headings.
    void fillEnsembles(const RecogMethodInfo& info, const RecogInstrSet& set);
    // Whether singing is recognised, and its register.
    void showSinging(const QVector<int>& singing);
    // What the upper part plays.
    void fillMelodyKinds(const QVector<int>& melodyKinds);
    void fillVoiceRanges(const QVector<int>& ranges);
    // The notation, difficulty or motion.
    void fillVariants(const QVector<int>& variants);
    // The one-voice template: clef and sound of staff 0.
    void showSingleVoice(bool singleVoice);
    // The singing of the pop tone-by-tone scheme.
    void showPopSinging(const QVector<int>& singing, const QVector<int>& ranges);
    // The instrumental melody.
    void showInstrMelody(const QVector<int>& instrMelodies);
    // Normalises a copy of the index against the project and, when it
    // differs from the shown one, applies its template voice table as one
    // undo step with the description.
    void applyTemplate(const VoiceTabTemplateIndex& index, const QString& description);
    // A copy of the shown index with field d set to value, applied.
    void applyField(int d, int value, const QString& description, bool refresh);

    std::unique_ptr<Form> m_form;
    QMenu* m_clefPopup = nullptr;
    ClefMenu* m_clefMenu = nullptr;
    bool m_wizardMode = false;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    VoiceTabTemplateIndex m_shown;
};
