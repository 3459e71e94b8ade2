/*
 * Offers three exclusive filter modes and a per-voice selector, and passes the choices on without
 * keeping a filter itself. A filter comes in through showFilter, which sets the buttons and the
 * selector. A click on a mode button goes out through writeMode, a changed voice flag through
 * writeVoices, both supplied by the subclass.
 */
#include "bars/VoiceFilterPopup.h"

#include "bars/LayerPopupParts.h"
#include "bars/VoiceSelWidget.h"
#include "document/RecogDoc.h"
#include "edit/VoiceSel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

VoiceFilterPopup::VoiceFilterPopup(const char* objectName, QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi(objectName);
    // The clicked signal comes from the chosen button alone and not from setChecked. With toggled,
    // the button losing its check would report as well, and so would showFilter if it did not
    // block signals.
    connect(m_rbAll, &QRadioButton::clicked, this, &VoiceFilterPopup::on_rbAll);
    connect(m_rbSingle, &QRadioButton::clicked, this, &VoiceFilterPopup::on_rbSingle);
    connect(m_rbCustom, &QRadioButton::clicked, this, &VoiceFilterPopup::on_rbCustom);
    connect(m_wiCustomSel, &VoiceSelWidget::si_selChanged, this, &VoiceFilterPopup::on_wiCustomSel);
}

VoiceFilterPopup::~VoiceFilterPopup() = default;

void VoiceFilterPopup::setupUi(const char* objectName)
{
    setObjectName(QLatin1String(objectName));
    resize(163, 150);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(m_groupBox);
    auto* groupLayout = new QVBoxLayout(m_groupBox);
    groupLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* container = new QWidget(m_groupBox);
    container->setObjectName(QStringLiteral("wiCarpet"));
    groupLayout->addWidget(container);
    auto* layout = new QVBoxLayout(container);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    layout->setContentsMargins(0, 0, 0, 0);
    // The shared parent is what makes the radio buttons exclude each other; one placed in another
    // widget would fall out of the group.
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
    // The fixed spacer indents the selector by 10 pixels, marking it as belonging to the custom
    // choice above.
    indented->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_wiCustomSel = new VoiceSelWidget(container);
    m_wiCustomSel->setObjectName(QStringLiteral("wiCustomSel"));
    indented->addWidget(m_wiCustomSel);
    layout->addLayout(indented);
    setTabOrder(m_rbAll, m_rbSingle);
    setTabOrder(m_rbSingle, m_rbCustom);
    m_rbSingle->setText(tr("Nur die &Cursorstimme"));
    m_rbCustom->setText(tr("&Individuell"));
}

// setupUi leaves the group title and the first button blank, so a subclass has to call this to
// label them.
void VoiceFilterPopup::setTexts(const QString& title, const QString& allText)
{
    m_groupBox->setTitle(title);
    m_rbAll->setText(allText);
}

void VoiceFilterPopup::showFilter(const VoiceSel& filter, const RecogDoc* doc)
{
    {
        // The blockers cover the three calls together, because checking one button unchecks
        // another. Going from All to Custom, setChecked(false) on the All button has no effect, as
        // Qt keeps one button of an exclusive group checked; it is released when the Custom button
        // is checked.
        const QSignalBlocker b0(m_rbAll);
        const QSignalBlocker b1(m_rbSingle);
        const QSignalBlocker b2(m_rbCustom);
        m_rbAll->setChecked(filter.mode == VoiceSel::All);
        m_rbSingle->setChecked(filter.mode == VoiceSel::CursorVoice);
        m_rbCustom->setChecked(filter.mode == VoiceSel::Custom);
    }
    m_wiCustomSel->setEnabled(filter.mode == VoiceSel::Custom);
    // Without a document the selector keeps the names and colours it had; the flags are still
    // loaded below.
    if (doc)
        m_wiCustomSel->setVoices(doc->voiceTable().voiceNames(), doc->voiceTable().voiceColors());
    // Not blocked: the selector reports only flags that differ from these,
    // and those are already the served filter's.
    m_wiCustomSel->setVoiceSel(filter);
}

void VoiceFilterPopup::on_rbAll()
{
    writeMode(VoiceSel::All);
}

void VoiceFilterPopup::on_rbSingle()
{
    writeMode(VoiceSel::CursorVoice);
}

void VoiceFilterPopup::on_rbCustom()
{
    writeMode(VoiceSel::Custom);
}

void VoiceFilterPopup::on_wiCustomSel()
{
    // The list can be shorter than the number of voices, since trailing off entries are cut: with
    // just the second of four voices on it is {false, true}. Receivers must read a missing entry
    // as off.
    writeVoices(m_wiCustomSel->voiceSel().voices);
}
