// The template and hints panels of the voice setup on the real GUI: shown
// while a transcription view is current, the template chooser refreshed
// only after a change of the voice table.
#include "QuantAndInputScene.h"

#include "panels/VoiceTemplateStandIn.h"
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

    s.open(quantandinputscene::threeVoicesText());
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
    RecogDoc* doc = s.open(quantandinputscene::threeVoicesText());
    VoicesTemplateWidget* templ = s.edit()->voicesTemplateWidget();
    VoiceTemplateStandIn* chooser = templ->templateWidget();
    const int before = chooser->refreshCount();
    struct Row {
        int mask;
        int refreshes;
    } rows[] = { { 0x20, 0 }, { 0x01, 0 }, { 0x10, 1 }, { 0x30, 1 }, { 0x08, 0 } };
    int expected = before;
    for (const Row& r : rows) {
        doc->emitChanged(r.mask);
        expected += r.refreshes;
        EXPECT_EQ(chooser->refreshCount(), expected) << r.mask;
    }
    EXPECT_EQ(chooser->lastView(), s.view());
}
