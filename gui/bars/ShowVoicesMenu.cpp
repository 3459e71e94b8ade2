/*
 * A popup that edits which voices of a view's tone boxes are shown. Three radio buttons pick the
 * mode and a voice selector holds one flag per voice. setView copies the view's voiceSel into the
 * widgets; the slots go the other way and write a user's change into the view's settings through
 * layerpopup::changeSettings. The settings of the view are the state that counts, and the widgets
 * only mirror them.
 */
#include "bars/ShowVoicesMenu.h"

#include "bars/LayerPopupParts.h"
#include "bars/VoiceSelWidget.h"
#include "document/RecogDoc.h"
#include "views/RecogView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

// setupUi has to come first, since the connects and setView use the widgets it creates.
// setView(nullptr) starts the popup disabled until a view is given.
ShowVoicesMenu::ShowVoicesMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi();
    connect(m_rbAll, &QRadioButton::clicked, this, &ShowVoicesMenu::on_rbAll);
    connect(m_rbSingle, &QRadioButton::clicked, this, &ShowVoicesMenu::on_rbSingle);
    connect(m_rbCustom, &QRadioButton::clicked, this, &ShowVoicesMenu::on_rbCustom);
    connect(m_wiCustomSel, &VoiceSelWidget::si_selChanged, this, &ShowVoicesMenu::on_wiCustomSel);
    setView(nullptr);
}

ShowVoicesMenu::~ShowVoicesMenu() = default;

void ShowVoicesMenu::setupUi()
{
    setObjectName(QStringLiteral("ShowVoicesMenu"));
    resize(163, 150);
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(group);
    auto* groupLayout = new QVBoxLayout(group);
    auto* container = new QWidget(group);
    container->setObjectName(QStringLiteral("wiCarpet"));
    groupLayout->addWidget(container);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto radio = [container](const char* name) {
        auto* rb = new QRadioButton(container);
        rb->setObjectName(QLatin1String(name));
        return rb;
    };
    m_rbAll = radio("rbAll");
    m_rbSingle = radio("rbSingle");
    m_rbCustom = radio("rbCustom");
    layout->addWidget(m_rbAll);
    layout->addWidget(layerpopup::newSeparator(container, "line"));
    layout->addWidget(m_rbSingle);
    layout->addWidget(layerpopup::newSeparator(container, "line_2"));
    layout->addWidget(m_rbCustom);
    auto* indented = new QHBoxLayout;
    indented->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_wiCustomSel = new VoiceSelWidget(container);
    m_wiCustomSel->setObjectName(QStringLiteral("wiCustomSel"));
    indented->addWidget(m_wiCustomSel);
    layout->addLayout(indented);
    setTabOrder(m_rbAll, m_rbSingle);
    setTabOrder(m_rbSingle, m_rbCustom);
    retranslateUi();
}

// The group box has no member of its own and is found by the object name from setupUi, so that
// name must be set before this runs and must match here.
void ShowVoicesMenu::retranslateUi()
{
    findChild<QGroupBox*>(QStringLiteral("groupBox"))->setTitle(tr("Stimmenfilter Tonkästchen"));
    m_rbAll->setText(tr("&Alle anzeigen"));
    m_rbSingle->setText(tr("Nur die &Cursorstimme"));
    m_rbCustom->setText(tr("&Individuell"));
}

// Without a usable view the popup is only disabled: the widgets keep their former values until the
// next usable view overwrites them.
void ShowVoicesMenu::setView(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    if (!view || !view->isRecogDisplayMode() || !view->viewSettings().showTones) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const VoiceSel filter = view->viewSettings().voiceSel;
    {
        // The radios share one parent, so Qt keeps them exclusive and ignores unchecking the
        // checked one. Going from All to Custom, setChecked(false) on m_rbAll does nothing, and
        // setChecked(true) on m_rbCustom then clears it.
        const QSignalBlocker b0(m_rbAll);
        const QSignalBlocker b1(m_rbSingle);
        const QSignalBlocker b2(m_rbCustom);
        m_rbAll->setChecked(filter.mode == VoiceSel::All);
        m_rbSingle->setChecked(filter.mode == VoiceSel::CursorVoice);
        m_rbCustom->setChecked(filter.mode == VoiceSel::Custom);
    }
    m_wiCustomSel->setEnabled(filter.mode == VoiceSel::Custom);
    if (m_doc)
        m_wiCustomSel->setVoices(m_doc->voiceTable().voiceNames(), m_doc->voiceTable().voiceColors());
    // Not blocked: the selector reports only flags that differ from these.
    m_wiCustomSel->setVoiceSel(filter);
}

// Changes the mode alone, so the voice flags survive a switch to another mode and back.
void ShowVoicesMenu::setMode(int mode)
{
    layerpopup::changeSettings(m_view, [mode](RecogViewSettings& s) { s.voiceSel.mode = mode; });
    if (m_view)
        m_view->setMouseFadeOpacity(1.0);
}

void ShowVoicesMenu::on_rbAll()
{
    setMode(VoiceSel::All);
}

void ShowVoicesMenu::on_rbSingle()
{
    setMode(VoiceSel::CursorVoice);
}

void ShowVoicesMenu::on_rbCustom()
{
    setMode(VoiceSel::Custom);
}

// Also runs when setView fills the selector. The flags then equal those of the view, and the
// comparison ends the round trip before anything is written.
void ShowVoicesMenu::on_wiCustomSel()
{
    const QVector<bool> voices = m_wiCustomSel->voiceSel().voices;
    if (!m_view || m_view->viewSettings().voiceSel.voices == voices)
        return;
    layerpopup::changeSettings(m_view, [voices](RecogViewSettings& s) { s.voiceSel.voices = voices; });
    m_view->setMouseFadeOpacity(1.0);
}
