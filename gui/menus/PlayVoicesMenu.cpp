/*
 * Connects the voice filter popup to the play-voices part of a view's sound settings: update shows
 * the filter, and the write overrides copy the settings, change one field and set the whole copy
 * back.
 */
#include "menus/PlayVoicesMenu.h"

#include "views/RecogView.h"

PlayVoicesMenu::PlayVoicesMenu(QWidget* parent)
    : VoiceFilterPopup("PlayVoicesMenu", parent)
{
    setWindowTitle(tr("Form"));
    setTexts(tr("Stimmenfilter Vorspiel"), tr("&Alle vorspielen"));
    update(nullptr);
}

PlayVoicesMenu::~PlayVoicesMenu() = default;

void PlayVoicesMenu::update(QObject* view)
{
    m_pView = qobject_cast<RecogView*>(view);
    if (!m_pView) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    showFilter(m_pView->soundSettings().playVoices, m_pView->recogDoc());
}

void PlayVoicesMenu::writeMode(int mode)
{
    if (!m_pView)
        return;
    SoundSettings s = m_pView->soundSettings();
    s.playVoices.mode = mode;
    m_pView->setSoundSettings(s);
}

void PlayVoicesMenu::writeVoices(const QVector<bool>& voices)
{
    if (!m_pView)
        return;
    SoundSettings s = m_pView->soundSettings();
    // An unchanged voice list is not written, so setSoundSettings is not called for nothing.
    if (s.playVoices.voices == voices)
        return;
    s.playVoices.voices = voices;
    m_pView->setSoundSettings(s);
}
