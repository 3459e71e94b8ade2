// The template and hints panels of the voice setup on the real GUI: shown
// while a transcription view is current, the template chooser refreshed
// only after a change of the voice table.
#include "QuantAndInputScene.h"

#include "bars/VoiceTemplateWidget.h"
#include "panels/VoicesManualWidget.h"
#include "panels/VoicesTemplateWidget.h"

#include <QLabel>
#include <QToolButton>

using quantandinputscene::PanelScene;

TEST(VoicesPanels, ShownWhileATranscriptionViewIsCurrent)
{
    PanelScene s;
    VoicesTemplateWidget* templ = s.edit()->voicesTemplateWidget();
    VoicesManualWidget* manual = s.edit()->voicesManualWidget();
    ASSERT_TRUE(templ && manual);
    EXPECT_TRUE(templ->isHidden());
    EXPECT_TRUE(manual->isHidden());
    EXPECT_EQ(templ->title(), QStringLiteral("Vorlage wählen"));
    EXPECT_TRUE(templ->isExpanded());
    EXPECT_EQ(manual->title(), QStringLiteral("Hinweise"));
    EXPECT_FALSE(manual->isExpanded());
    EXPECT_FALSE(templ->templateWidget()->isWizardMode());

    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    for (int mode : { 0, 1, 2 }) {
        s.view()->setDisplayMode(mode);
        EXPECT_FALSE(templ->isHidden()) << mode;
        EXPECT_FALSE(manual->isHidden()) << mode;
    }
    templ->updateGui(nullptr, -1);
    manual->updateGui(nullptr, -1);
    EXPECT_TRUE(templ->isHidden());
    EXPECT_TRUE(manual->isHidden());

    // The hints: four lines and the help button.
    for (const char* name : { "label_2", "label_4", "label_6", "label_7" }) {
        auto* label = manual->findChild<QLabel*>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_TRUE(label->wordWrap()) << name;
        EXPECT_FALSE(label->text().isEmpty()) << name;
    }
    auto* help = manual->findChild<QToolButton*>(QStringLiteral("buHelp"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->text(), QStringLiteral("Hilfe"));
}

TEST(VoicesPanels, TemplateChooserRefreshedOnlyByVoiceTableChanges)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    RecogDoc* doc = s.opened;
    VoicesTemplateWidget* templ = s.edit()->voicesTemplateWidget();
    VoiceTemplateWidget* chooser = templ->templateWidget();
    // Unbound, the chooser is bound again only by a change of the voice table.
    struct Row {
        int mask;
        bool bound;
    } rows[] = { { 0x20, false }, { 0x01, false }, { 0x08, false }, { 0x10, true }, { 0x30, true } };
    for (const Row& r : rows) {
        chooser->updateGui(nullptr);
        doc->emitChanged(r.mask);
        EXPECT_EQ(chooser->view() == s.view(), r.bound) << r.mask;
    }
}
