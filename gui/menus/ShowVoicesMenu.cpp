/*
 * Connects the shared voice filter popup to the voice selection of a view's tone boxes: setView
 * shows the stored selection, and the two write overrides store what the user picks.
 */
#include "menus/ShowVoicesMenu.h"

#include "bars/LayerPopupParts.h"
#include "views/RecogView.h"

ShowVoicesMenu::ShowVoicesMenu(QWidget* parent)
    : VoiceFilterPopup("ShowVoicesMenu", parent)
{
    setTexts(tr("Stimmenfilter Tonkästchen"), tr("&Alle anzeigen"));
    // Starts disabled, since no view is bound yet.
    setView(nullptr);
}

ShowVoicesMenu::~ShowVoicesMenu() = default;

void ShowVoicesMenu::setView(RecogView* view)
{
    m_view = view;
    if (!view || !view->isRecogDisplayMode() || !view->viewSettings().showTones) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    showFilter(view->viewSettings().voiceSel, view->recogDoc());
}

void ShowVoicesMenu::writeMode(int mode)
{
    layerpopup::changeSettings(m_view, [mode](RecogViewSettings& s) { s.voiceSel.mode = mode; });
    if (m_view)
        m_view->setMouseFadeOpacity(1.0);
}

void ShowVoicesMenu::writeVoices(const QVector<bool>& voices)
{
    // An equal set is dropped here, so the settings are not written again and the opacity stays as
    // it is.
    if (!m_view || m_view->viewSettings().voiceSel.voices == voices)
        return;
    layerpopup::changeSettings(m_view, [voices](RecogViewSettings& s) { s.voiceSel.voices = voices; });
    m_view->setMouseFadeOpacity(1.0);
}
