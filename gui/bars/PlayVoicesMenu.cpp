/*
 * Mirrors the play-voices filter of a view and writes the user's choices back to it. update
 * carries data from the view to the widgets: the mode into the radio buttons, the voices and their
 * flags into the selector. The slots go the other way: they copy the view's sound settings, alter
 * just the mode or just the flags, and hand the whole copy back. View and document are held by
 * weak pointers, so once the view is destroyed the slots do nothing.
 */
#include "bars/PlayVoicesMenu.h"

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

PlayVoicesMenu::PlayVoicesMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi();
    // clicked is not emitted by setChecked, unlike toggled, so loading a filter in update does not
    // write it back to the view.
    connect(m_rbAll, &QRadioButton::clicked, this, &PlayVoicesMenu::on_rbAll);
    connect(m_rbSingle, &QRadioButton::clicked, this, &PlayVoicesMenu::on_rbSingle);
    connect(m_rbCustom, &QRadioButton::clicked, this, &PlayVoicesMenu::on_rbCustom);
    connect(m_wiCustomSel, &VoiceSelWidget::si_selChanged, this, &PlayVoicesMenu::on_wiCustomSel);
    // Starts without a view, which leaves the popup disabled until one is passed in.
    update(nullptr);
}

PlayVoicesMenu::~PlayVoicesMenu() = default;

void PlayVoicesMenu::setupUi()
{
    setObjectName(QStringLiteral("PlayVoicesMenu"));
    resize(163, 150);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(m_groupBox);
    auto* groupLayout = new QVBoxLayout(m_groupBox);
    groupLayout->setObjectName(QStringLiteral("verticalLayout"));
    // The common parent of the three radio buttons is what makes them mutually exclusive; a button
    // with a different parent would no longer take part.
    auto* container = new QWidget(m_groupBox);
    container->setObjectName(QStringLiteral("wiCarpet"));
    groupLayout->addWidget(container);
    auto* layout = new QVBoxLayout(container);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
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
    indented->setObjectName(QStringLiteral("horizontalLayout"));
    indented->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_wiCustomSel = new VoiceSelWidget(container);
    m_wiCustomSel->setObjectName(QStringLiteral("wiCustomSel"));
    indented->addWidget(m_wiCustomSel);
    layout->addLayout(indented);
    setTabOrder(m_rbAll, m_rbSingle);
    setTabOrder(m_rbSingle, m_rbCustom);
    retranslateUi();
}

void PlayVoicesMenu::retranslateUi()
{
    setWindowTitle(tr("Form"));
    m_groupBox->setTitle(tr("Stimmenfilter Vorspiel"));
    m_rbAll->setText(tr("&Alle vorspielen"));
    m_rbSingle->setText(tr("Nur die &Cursorstimme"));
    m_rbCustom->setText(tr("&Individuell"));
}

void PlayVoicesMenu::update(QObject* view)
{
    m_pView = qobject_cast<RecogView*>(view);
    if (!m_pView) {
        m_pDoc = nullptr;
        setEnabled(false);
        return;
    }
    m_pDoc = m_pView->recogDoc();
    setEnabled(true);
    const VoiceSel filter = m_pView->soundSettings().playVoices;
    {
        // Qt does not let the checked button of an exclusive set be unchecked directly. Going from
        // All to CursorVoice, the first call is therefore ignored, and checking rbSingle in the
        // second clears rbAll. The blockers keep these steps silent and end with the scope.
        const QSignalBlocker b0(m_rbAll);
        const QSignalBlocker b1(m_rbSingle);
        const QSignalBlocker b2(m_rbCustom);
        m_rbAll->setChecked(filter.mode == VoiceSel::All);
        m_rbSingle->setChecked(filter.mode == VoiceSel::CursorVoice);
        m_rbCustom->setChecked(filter.mode == VoiceSel::Custom);
    }
    // The selector is usable only in Custom mode, but the flags are loaded below in the other
    // modes too, so the stored choice stays visible.
    m_wiCustomSel->setEnabled(filter.mode == VoiceSel::Custom);
    if (m_pDoc)
        m_wiCustomSel->setVoices(m_pDoc->voiceTable().voiceNames(), m_pDoc->voiceTable().voiceColors());
    // Not blocked: the selector reports only flags that differ from these,
    // and those are already the view's.
    m_wiCustomSel->setVoiceSel(filter);
}

// Changes the mode alone. The voice flags in the copied settings go back untouched, so a custom
// choice survives a switch to All and back.
void PlayVoicesMenu::setMode(int mode)
{
    if (!m_pView)
        return;
    SoundSettings s = m_pView->soundSettings();
    s.playVoices.mode = mode;
    m_pView->setSoundSettings(s);
}

void PlayVoicesMenu::on_rbAll()
{
    setMode(VoiceSel::All);
}

void PlayVoicesMenu::on_rbSingle()
{
    setMode(VoiceSel::CursorVoice);
}

void PlayVoicesMenu::on_rbCustom()
{
    setMode(VoiceSel::Custom);
}

void PlayVoicesMenu::on_wiCustomSel()
{
    if (!m_pView)
        return;
    // Takes only the flags from the selector; the mode stays as the view has it.
    const QVector<bool> voices = m_wiCustomSel->voiceSel().voices;
    SoundSettings s = m_pView->soundSettings();
    // Ends the round trip when the selector reports what the view already holds. With flags true,
    // false on both sides nothing is written; if the selector has true, true, the new flags are
    // stored.
    if (s.playVoices.voices == voices)
        return;
    s.playVoices.voices = voices;
    m_pView->setSoundSettings(s);
}
