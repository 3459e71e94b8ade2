/*
 * Lets the marked harmonies be edited through one ChordWidget. updateGui reads the view's
 * selection, merges the marked chords into one and hands it to the widget together with notation,
 * key, sound and pitch; on_chordChanged takes the opposite way and writes the widget's chord
 * through the document's edits. A change of the sound configuration runs updateGui again with the
 * view remembered from the last call.
 */
#include "panels/HarmonyPropsWidget.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "edit/RecogEdits.h"
#include "edit/RecogEditor.h"
#include "edit/RecogSel.h"
#include "managers/IconManager.h"
#include "panels/ChordWidget.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "views/RecogView.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

struct HarmonyPropsWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    ChordWidget* wiChord = nullptr;

    void setupUi(QWidget* form)
    {
        form->setObjectName(QStringLiteral("HarmonyPropsWidget"));
        form->resize(238, 119);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        wiChord = new ChordWidget(form);
        wiChord->setObjectName(QStringLiteral("wiChord"));
        verticalLayout->addWidget(wiChord);
        form->setWindowTitle(QCoreApplication::translate("HarmonyPropsWidget", "Form"));
    }
};

HarmonyPropsWidget::HarmonyPropsWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    setTitle(tr("Eigenschaften"));
    setExpanded(true);
    setTitleToolTip(tr("Eigenschaften der markierten Harmonie(n)"));

    ChordWidget* chord = m_form->wiChord;
    Gui* gui = Gui::instance();
    if (IconManager* icons = gui ? gui->iconManager() : nullptr)
        chord->setHelpIcon(icons->icon(QStringLiteral("helpField")));
    chord->setMusicSigns(true);
    chord->setToneWhiteColor(QColor(QStringLiteral("#80e2aa00")));
    chord->setToneBlackColor(QColor(QStringLiteral("#dce2aa00")));
    chord->setRootWhiteColor(QColor(QStringLiteral("#8000ad6d")));
    chord->setRootBlackColor(QColor(QStringLiteral("#dc00ad6d")));
    chord->setOctaveSepColor(QColor(QStringLiteral("#004d33")));
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    if (sound)
        chord->setScoreSound(sound->scoreSound());
    connect(chord, &ChordWidget::si_chordChanged, this, &HarmonyPropsWidget::on_chordChanged);
    chord->setChordHelpText(tr("<p>Ansichts-Einstellungen zu den Harmonien (Schema deutsch / international, ...) "
                               "finden Sie in der oberen Leiste im Tonteppich-Fenster.</p>"));
    if (sound)
        connect(sound, &SoundManager::si_configChanged, this, &HarmonyPropsWidget::on_soundConfigChanged);
    updateGui(nullptr, -1);
}

HarmonyPropsWidget::~HarmonyPropsWidget() = default;

ChordWidget* HarmonyPropsWidget::chordWidget() const
{
    return m_form->wiChord;
}

void HarmonyPropsWidget::setPlayToolTip(const QString& text)
{
    m_form->wiChord->setPlayToolTip(text);
}

void HarmonyPropsWidget::play()
{
    // isVisibleTo asks only whether the panel itself would show within its parent, so a hidden
    // window further up does not stop the sound.
    if (isVisibleTo(parentWidget()) && isEnabled())
        m_form->wiChord->play();
}

// A null view or an empty selection leaves the panel as it stands, with its last chord and
// visibility; a selection of something other than harmonies hides it. View and document are stored
// before these checks, so the slots work with the latest view.
void HarmonyPropsWidget::updateGui(RecogView* view, int)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    if (!view || !m_doc)
        return;
    const RecogSel sel = view->selection();
    if (sel.isEmpty())
        return;
    if (!sel.isHarmonies()) {
        hide();
        return;
    }
    show();
    RecogEditor* editor = m_doc->editor();
    setEnabled(view->canEditHarmonies() && !(editor && editor->isFinishing()));

    const RecogHarmonies& track = m_doc->harmonies();
    CChord chord;
    bool first = true;
    // Merges the chords: the first index in range supplies the chord, a differing one invalidates
    // it, and nothing makes it valid again. With ten harmonies and indices 3, 5 and 12, index 12
    // is skipped and 3 and 5 are compared. If no index is in range, the default-constructed chord
    // is shown.
    for (int index : sel.harmonies) {
        if (index < 0 || index >= track.harmonies.size())
            continue;
        const CChord& c = track.harmonies.at(index).chord;
        if (first) {
            chord = c;
            first = false;
        } else if (c != chord) {
            chord.invalidate();
        }
    }
    ChordWidget* wiChord = m_form->wiChord;
    {
        // Unblocked, showing the merged chord could reach on_chordChanged and write it, even an
        // invalid one, into the marked harmonies.
        const QSignalBlocker block(wiChord);
        wiChord->setChord(chord);
    }
    wiChord->setNotation(track.displaySett.international ? 1 : 0);
    wiChord->setKey(track.displaySett.correct ? m_doc->result().key.fifths : 0);

    Kernel* kernel = Kernel::instance();
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr) {
        const SoundManagConfig config = sound->config();
        // Works on a copy, so the MIDI output filled in for an empty device is not written back to
        // the configuration.
        ScoreSoundSound harmonySound = config.harmonySound;
        if (harmonySound.device.isEmpty())
            harmonySound.device = config.midiOutDev;
        wiChord->setSound(harmonySound);
    }
    wiChord->setStdPitch(m_doc->stdPitch());
}

void HarmonyPropsWidget::on_soundConfigChanged()
{
    updateGui(m_view, 0);
}

void HarmonyPropsWidget::on_chordChanged()
{
    if (!m_view || !m_doc || !m_doc->edits())
        return;
    const CChord chord = m_form->wiChord->chord();
    RecogSel sel = m_view->selection();
    m_doc->edits()->setHarmonyChord(sel, chord);
    m_view->setSelection(sel, true, 127);
}
