// The recognition template popup on real transcription views: what it shows
// for an individual voice table, a single ensemble voice and a template, the
// undo steps its choices file, its wording in the assistant and the one-voice
// template's clef and sound buttons.
#include "QuantAndInputScene.h"
#include "TestSupport.h"

#include "bars/VoiceTemplateWidget.h"
#include "document/VoiceTable.h"
#include "help/TipHelpField.h"
#include "menus/ClefMenu.h"
#include "panels/VoicesTemplateWidget.h"
#include "frontend/ScoreSound.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QStandardItem>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using quantandinputscene::ModalAnswerer;
using quantandinputscene::PanelScene;

namespace {

// The popup the template rubric of the voices dock embeds.
struct TemplateScene : PanelScene
{
    // The main window shown, so that the voices dock shows the popup.
    TemplateScene() { gui->mainWindow()->show(); }
    // The popup belongs to the dock's widget; the scene only looks it up anew at each call.
    VoiceTemplateWidget* popup() const { return edit()->voicesTemplateWidget()->templateWidget(); }
    template <typename T>
    T* child(const char* name) const
    {
        // A missing child is recorded as a failure, but the test goes on with a null pointer.
        // Tests that use the result without a check rely on the name being right.
        T* w = popup()->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    bool shown(const char* name) const
    {
        QWidget* w = child<QWidget>(name);
        // isHidden looks at the widget's own flag, while isVisible would also need every parent to
        // be on screen. A group the popup has left switched on thus counts as shown even inside a
        // closed or collapsed dock.
        return w && !w->isHidden();
    }
    QToolButton* button(const char* name) const { return child<QToolButton>(name); }
};

// A project of the pop instrument set: its voice table in the pop pool from
// the start, as the recognition makes it.
void pop(RecogDoc& doc)
{
    doc.contentInfo().valid = true;
    doc.contentInfo().file.instrSet = RecogInstrSet(RecogInstrSet::Pop, false, 1);
    // The new table is built apart and assigned last, because the layout is still read from the
    // document's old one. The layout has to be set before the values: voiceCount then gives the
    // number of voices that need a VoiceValues(1) entry.
    VoiceTable table;
    table.setDefaultLayout(1, 1);
    table.setLayoutXml(doc.voiceTable().layoutXml());
    table.setVoiceValues(QVector<VoiceValues>(table.voiceCount(), VoiceValues(1)));
    doc.voiceTable() = table;
}

// A project of the neural recognition methods, whose ensemble list has
// section headings.
void neural(RecogDoc& doc)
{
    doc.setAnalysisFormat(5, 1, 1000, 10.0);
}

// Three tones one after the other, two quarters and a half, which together fill one whole note
// without overlapping, so a single voice holds them.
QString oneVoiceText()
{
    return QStringLiteral("voice 0: 60@0-1/4 62@1/4-1/2 64@1/2-1\n");
}

// A paint device that keeps the texts drawn on it, each with the point it
// starts at (in the device's coordinates) and the font it is drawn in.
class DrawnTexts : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QPointF at;
        QFont font;
    };

    explicit DrawnTexts(const QSize& size) : m_size(size), m_engine(this) {}
    // The function is const but has to hand out a changeable engine, which is why m_engine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // Filled in drawing order and not emptied between paintings, so a second rendering on the same
    // device would add to the first.
    std::vector<Text> texts;

protected:
    // Answers the painter's questions about the device. It poses as a 32-bit screen of 96 dots per
    // inch with a pixel ratio of 1, so that recorded positions compare directly with widget
    // coordinates.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // 960 pixels at 96 per inch are 10 inches or 254 mm; a width of 96 pixels gives 25 after
        // the integer division.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt asks for this ratio as an integer scaled by a fixed factor; the factor itself
        // therefore stands for a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 96; // the resolutions
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // QPainter emulates what an engine does not claim to support, and might then hand over
        // text in another form. With all features claimed, texts and transforms arrive as they are
        // and the engine maps the positions itself.
        explicit Engine(DrawnTexts* owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) {}
        // With false here the painter would not become active and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            // The state is passed on only when something in it changed, and the flags tell what.
            // The transform is kept because the text calls that follow do not carry it.
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        // Nothing but the texts is kept.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // The shapes are swallowed here, since the base class would otherwise break some of them
        // down into other drawing calls.
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // The point comes in the painter's current coordinates. With a translation of (0, 40)
            // in force, a text at (4, 12) is stored at (4, 52), which can be compared with the row
            // rectangles of a list.
            m_owner->texts.push_back({item.text(), m_transform.map(p), item.font()});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        DrawnTexts* m_owner;
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
};

// Gives an empty text for a null pointer or a widget of another type too, so a check for emptiness
// alone does not prove that the field exists.
QString helpText(QWidget* field)
{
    auto* help = qobject_cast<VezEdaviv::TipHelpField*>(field);
    return help ? help->helpText() : QString();
}

} // namespace

TEST(VoiceTemplatePopup, IndividualVoiceTableShowsOnlyTheScheme)
{
    TemplateScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    RecogDoc* doc = s.opened;
    VoiceTemplateWidget* popup = s.popup();
    ASSERT_EQ(popup->view(), s.view());
    EXPECT_TRUE(popup->shownIndex().isNone());
    EXPECT_TRUE(s.button("buCustom")->isChecked());
    EXPECT_FALSE(s.button("buI0TonePerTone")->isChecked());
    EXPECT_FALSE(s.button("buI0Holistic")->isChecked());
    // An individual table is no dead end: a template can still be chosen from here.
    EXPECT_TRUE(s.button("buI0Holistic")->isEnabled());
    EXPECT_TRUE(s.shown("wiI0"));
    for (const char* name : { "wiHintRecog", "grpInstr", "grpI2", "grpI6", "grpInstrReset" })
        EXPECT_FALSE(s.shown(name)) << name;

    // "Individuell" explains how such a setup comes about and changes nothing.
    const int steps = PanelScene::steps(doc);
    // Has to exist before the click, because the message box keeps the click from returning until
    // it is answered.
    ModalAnswerer answerer(quantandinputscene::acceptMessageBox);
    QTest::mouseClick(s.button("buCustom"), Qt::LeftButton);
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_EQ(answerer.title(), QStringLiteral("Individuell"));
    EXPECT_TRUE(answerer.text().contains(QStringLiteral("Einstellug entsteht"))) << qPrintable(answerer.text());
    EXPECT_EQ(PanelScene::steps(doc), steps);
    // A click on a checkable button could have toggled it; the popup must still show the state of
    // the project.
    EXPECT_TRUE(s.button("buCustom")->isChecked());

    // Unbound: nothing that could change a project is offered.
    popup->updateGui(nullptr);
    for (const char* name : { "buI0TonePerTone", "buI0Holistic", "buCustom" }) {
        EXPECT_FALSE(s.button(name)->isEnabled()) << name;
        EXPECT_FALSE(s.button(name)->isChecked()) << name;
    }
    for (const char* name : { "wiHintRecog", "grpInstr", "grpI2", "grpI6", "grpInstrReset" })
        EXPECT_FALSE(s.shown(name)) << name;
}

TEST(VoiceTemplatePopup, SingleEnsembleVoiceShowsTheOneVoiceTemplate)
{
    {
        // A pop project's single voice is no one-voice template.
        TemplateScene popScene;
        // The inner block ends this scene before the next one is built, so the two programs do not
        // exist side by side.
        ASSERT_TRUE(popScene.open(oneVoiceText(), pop));
        EXPECT_TRUE(popScene.button("buCustom")->isChecked());
        EXPECT_FALSE(popScene.shown("grpInstr"));
    }
    TemplateScene s;
    ASSERT_TRUE(s.open(oneVoiceText(), neural));
    RecogDoc* doc = s.opened;
    ASSERT_EQ(doc->voiceTable().voiceCount(), 1);
    VoiceTemplateWidget* popup = s.popup();
    EXPECT_EQ(popup->shownIndex().scheme, 0);
    // This is the number stored as the item's data, not its row in the list; the two would differ
    // as soon as a heading stands above it.
    EXPECT_EQ(popup->shownIndex().ensemble, 13);
    EXPECT_TRUE(s.button("buI0TonePerTone")->isChecked());
    EXPECT_FALSE(s.button("buCustom")->isChecked());
    EXPECT_TRUE(s.shown("grpInstr"));
    EXPECT_EQ(s.child<QGroupBox>("grpInstr")->title(), QStringLiteral("Instrumentierung"));
    auto* ensembles = s.child<QComboBox>("cbI1");
    EXPECT_EQ(ensembles->currentText(), QStringLiteral("Einstimmig"));
    EXPECT_EQ(ensembles->currentData().toInt(), 13);
    // The list then opens at full length without scrolling.
    EXPECT_EQ(ensembles->maxVisibleItems(), ensembles->count());
    EXPECT_TRUE(s.shown("wiSingleVoice"));
    EXPECT_TRUE(s.shown("wiSpacer"));
    EXPECT_FALSE(s.child<QPushButton>("buClef")->text().isEmpty());
    // "PushButton" is the caption Qt Designer gives a new button, so these checks prove that the
    // popup has put in a text of its own.
    EXPECT_NE(s.child<QPushButton>("buClef")->text(), QStringLiteral("PushButton"));
    EXPECT_FALSE(s.child<QPushButton>("buSound")->text().isEmpty());
    EXPECT_NE(s.child<QPushButton>("buSound")->text(), QStringLiteral("PushButton"));
    // The tone-by-tone hint: too few tones, with the notation advice only
    // for the first two ensembles.
    EXPECT_TRUE(s.shown("wiHintRecog"));
    EXPECT_EQ(s.child<QLabel>("lbHintRecog")->text(), QStringLiteral("Zu wenig Töne?"));
    const QString hint = helpText(s.child<QWidget>("hfHintRecog"));
    EXPECT_TRUE(hint.startsWith(QStringLiteral("<p>Erhöhen Sie den Regler <b>Lautstärkeschwelle</b>")));
    EXPECT_FALSE(hint.contains(QStringLiteral("Klavier vierhändig")));

    // The section headings of the ensemble list are not choosable.
    int headings = 0;
    for (int i = 0; i < ensembles->count(); ++i) {
        // A heading is told by having a text but no data. Entries without a text are passed over,
        // and so are the real ensembles, such as "Einstimmig" with its 13.
        if (ensembles->itemText(i).isEmpty() || ensembles->itemData(i).isValid())
            continue;
        ++headings;
        EXPECT_FALSE(comboItem(ensembles, i)->isEnabled()) << i;
        EXPECT_EQ(comboItem(ensembles, i)->background().color(), QColor(QStringLiteral("#004d33"))) << i;
    }
    // Without a single heading the loop would pass with nothing checked.
    EXPECT_GT(headings, 0);
}

// The section headings of the ensemble list are drawn bold: the open list
// draws each of them whole (not shortened, nothing else over it) inside its
// own row.
TEST(VoiceTemplatePopup, SectionHeadingsAreDrawnWholeInTheirRows)
{
    TemplateScene s;
    ASSERT_TRUE(s.open(oneVoiceText(), neural));
    auto* ensembles = s.child<QComboBox>("cbI1");
    ASSERT_NE(ensembles, nullptr);
    ensembles->showPopup();
    QAbstractItemView* list = ensembles->view();
    // The rows get their final places only when the list is laid out and shown, and both the
    // drawing and the row rectangles depend on that.
    ASSERT_TRUE(testsupport::waitUntil([list] { return list->isVisible(); }, 5000));

    // As large as the viewport and with the same origin, so the recorded points and visualRect
    // share one coordinate system.
    DrawnTexts drawn(list->viewport()->size());
    {
        // The block ends the painter before the texts are read.
        QPainter painter(&drawn);
        list->viewport()->render(&painter);
    }
    int headings = 0;
    for (int row = 0; row < ensembles->count(); ++row) {
        const QString heading = ensembles->itemText(row);
        if (heading.isEmpty() || ensembles->itemData(row).isValid())
            continue;
        ++headings;
        const QRect space = list->visualRect(list->model()->index(row, 0));
        SCOPED_TRACE(heading.toStdString());
        int inRow = 0;
        for (const DrawnTexts::Text& text : drawn.texts) {
            // The height of the text's starting point decides the row it belongs to. QRect::bottom
            // is one less than top plus height, hence the added 1: a row from 20 with height 18
            // has its bottom at 37 and takes points from 20 to 38.
            if (text.at.y() < space.top() || text.at.y() > space.bottom() + 1)
                continue;
            ++inRow;
            // A shortened heading would differ by its ellipsis, and a text of another row drawn
            // over this one would differ as well.
            EXPECT_EQ(text.text, heading);
            // Measured in the font of the drawing itself, because a bold heading is wider than the
            // list's normal font would suggest.
            const double right = text.at.x() + QFontMetricsF(text.font).horizontalAdvance(text.text);
            EXPECT_LE(right, space.right() + 1.0) << "the text ends at " << right << ", its row at " << space.right();
            EXPECT_GE(text.at.x(), space.left());
        }
        // A heading that was not drawn at all would pass the checks in the loop, which then has
        // nothing to look at.
        EXPECT_GE(inRow, 1) << "nothing drawn in the heading's row " << space.top() << ".." << space.bottom();
    }
    EXPECT_GT(headings, 0);
    ensembles->hidePopup();
}

TEST(VoiceTemplatePopup, ChoicesFileOneUndoStepUnlessTheShownValueIsChosen)
{
    TemplateScene s;
    ASSERT_TRUE(s.open(oneVoiceText()));
    RecogDoc* doc = s.opened;
    VoiceTemplateWidget* popup = s.popup();
    // Counts the changes the popup announces, and must listen before the first click.
    QSignalSpy applied(popup, &VoiceTemplateWidget::si_templateChanged);
    int steps = PanelScene::steps(doc);

    // The scheme that is shown already: nothing happens.
    QTest::mouseClick(s.button("buI0TonePerTone"), Qt::LeftButton);
    EXPECT_EQ(PanelScene::steps(doc), steps);
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(s.button("buI0TonePerTone")->isChecked());

    // Another ensemble: one step named after the ensemble slot, the
    // project's table the template's, the popup showing it.
    auto* ensembles = s.child<QComboBox>("cbI1");
    int other = -1;
    for (int i = 0; i < ensembles->count() && other < 0; ++i) {
        const QVariant data = ensembles->itemData(i);
        // The validity test is needed beside the number: a heading's empty data converts to 0,
        // which is not 13 either, and the heading would be taken for an ensemble.
        if (data.isValid() && data.toInt() != 13)
            other = i;
    }
    ASSERT_GE(other, 0);
    const int ensemble = ensembles->itemData(other).toInt();
    // Setting the index from code emits no activated signal, so the step counted below has to come
    // from the change of the index itself.
    ensembles->setCurrentIndex(other);
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Vorlage (Instrumentierung)"));
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(popup->shownIndex().ensemble, ensemble);
    // The whole table is compared, so nothing of the old one may survive the choice.
    EXPECT_EQ(doc->voiceTable(), VoiceTable::templateTable(popup->shownIndex()));
    EXPECT_TRUE(s.view()->selection().isEmpty());
    EXPECT_EQ(ensembles->currentData().toInt(), ensemble);

    // "Ganzheitlich": one step with the scheme slot's name; the holistic
    // hint closes its list before the link.
    steps = PanelScene::steps(doc);
    QTest::mouseClick(s.button("buI0Holistic"), Qt::LeftButton);
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Vorlage (Erkennung)"));
    EXPECT_EQ(popup->shownIndex().scheme, 1);
    EXPECT_TRUE(s.button("buI0Holistic")->isChecked());
    EXPECT_FALSE(s.button("buI0TonePerTone")->isChecked());
    EXPECT_EQ(s.child<QLabel>("lbHintRecog")->text(), QStringLiteral("Ergebnis nicht ok?"));
    const QString hint = helpText(s.child<QWidget>("hfHintRecog"));
    EXPECT_TRUE(hint.contains(QStringLiteral("(-> Bearbeiten-Tab 'Taktstriche')")));
    EXPECT_TRUE(hint.endsWith(QStringLiteral("</ul><p><a href='help:///recog'>Details</a></p>")));

    // Undone, the popup reads the project again.
    RecogSel sel;
    // Goes back to the state before the holistic choice, so only that step is undone and the
    // ensemble chosen earlier stays in the project.
    doc->editor()->setIndex(steps, &sel);
    EXPECT_EQ(popup->shownIndex().scheme, 0);
    EXPECT_TRUE(s.button("buI0TonePerTone")->isChecked());
}

TEST(VoiceTemplatePopup, TonePerToneWritesThePopSchemeOnAPopProject)
{
    struct Case {
        const char* name;
        bool pop;
        int scheme;
        const char* ensembleTitle;
    } cases[] = { { "classical", false, 0, "Instrumentierung" }, { "pop", true, 2, "Begleitensemble" } };
    for (const Case& c : cases) {
        TemplateScene s;
        // The first pop is the case's flag, the second the function that sets up the document; a
        // null pointer leaves the project as it was opened.
        ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText(), c.pop ? pop : nullptr));
        RecogDoc* doc = s.opened;
        // Starting from an individual table makes the click a real change in both cases, which the
        // count of steps below needs.
        ASSERT_TRUE(s.button("buCustom")->isChecked()) << c.name;
        const int steps = PanelScene::steps(doc);
        QTest::mouseClick(s.button("buI0TonePerTone"), Qt::LeftButton);
        EXPECT_EQ(PanelScene::steps(doc), steps + 1) << c.name;
        EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Vorlage (Erkennung)")) << c.name;
        EXPECT_EQ(s.popup()->shownIndex().scheme, c.scheme) << c.name;
        EXPECT_TRUE(s.button("buI0TonePerTone")->isChecked()) << c.name;
        EXPECT_FALSE(s.button("buCustom")->isChecked()) << c.name;
        EXPECT_TRUE(s.shown("grpInstr")) << c.name;
        EXPECT_EQ(s.child<QGroupBox>("grpInstr")->title(), QString::fromUtf8(c.ensembleTitle)) << c.name;
    }
}

TEST(VoiceTemplatePopup, WizardModeTakesTheAssistantsWording)
{
    TemplateScene s;
    ASSERT_TRUE(s.open(oneVoiceText()));
    // A popup of its own, as the assistant embeds it.
    VoiceTemplateWidget popup;
    popup.updateGui(s.view());
    popup.findChild<QToolButton*>(QStringLiteral("buI0Holistic"))->click();
    // Reads the project again after the click, so that the checks below see the table as it now
    // stands.
    popup.updateGui(s.view());
    ASSERT_EQ(popup.shownIndex().scheme, 1);
    auto* custom = popup.findChild<QToolButton*>(QStringLiteral("buCustom"));
    auto* ensembleHelp = popup.findChild<QWidget*>(QStringLiteral("hfI1"));
    auto* hintHelp = popup.findChild<QWidget*>(QStringLiteral("hfHintRecog"));
    EXPECT_FALSE(custom->isHidden());
    // In normal mode this field has nothing to say, and a field without a text is hidden rather
    // than left as an empty icon.
    EXPECT_TRUE(helpText(ensembleHelp).isEmpty());
    EXPECT_TRUE(ensembleHelp->isHidden());

    // The mode has to reword the hints at once: no updateGui follows before the texts are read.
    popup.setWizardMode(true);
    EXPECT_TRUE(popup.isWizardMode());
    EXPECT_TRUE(custom->isHidden());
    EXPECT_EQ(helpText(ensembleHelp),
              QStringLiteral("<p>Zur Festlegung eines eigenen Ensembles wechseln Sie ins Hauptprogramm.</p>"));
    EXPECT_FALSE(ensembleHelp->isHidden());
    const QString hint = helpText(hintHelp);
    // The assistant has its tabs at the top level, so the same hint loses the "Bearbeiten-" part
    // of its directions.
    EXPECT_TRUE(hint.contains(QStringLiteral("(-> Tab 'Taktstriche')"))) << qPrintable(hint);
    EXPECT_TRUE(hint.contains(QStringLiteral("(-> Tab 'Noten')"))) << qPrintable(hint);
    EXPECT_FALSE(hint.contains(QStringLiteral("Bearbeiten-Tab")));

    // The switch works in both directions, and going back restores the button as well as the
    // wording.
    popup.setWizardMode(false);
    EXPECT_FALSE(custom->isHidden());
    EXPECT_TRUE(helpText(hintHelp).contains(QStringLiteral("(-> Bearbeiten-Tab 'Erkennung', dort im Bereich 'Harmonien')")));
}

TEST(VoiceTemplatePopup, EmptyClefOrSoundTextShowsDots)
{
    TemplateScene s;
    // A clef without a name.
    ASSERT_TRUE(s.open(oneVoiceText(), [](RecogDoc& d) {
        // The clef is changed in a copy and only the layout is written back, so the voice values
        // of the document's table stay untouched.
        VoiceTable table = d.voiceTable();
        table.setStaffClef(0, Clef(0xEE));
        d.voiceTable().setLayoutXml(table.layoutXml());
    }));
    RecogDoc* doc = s.opened;
    // The odd clef must not turn the table into an individual one, because the clef button belongs
    // to the one-voice template.
    ASSERT_EQ(s.popup()->shownIndex().ensemble, 13);
    EXPECT_EQ(s.child<QPushButton>("buClef")->text(), QStringLiteral("..."))
        << qPrintable(doc->voiceTable().layoutXml());

    // Without a score-sound library there is no sound text either.
    SoundManager* sound = s.kernel->soundManager();
    QString name;
    QString description;
    // The expected text is asked from the same source, so the test holds with and without a
    // library. The description decides; the name is fetched only because the call fills both.
    sound->soundNames(doc->voiceTable().voiceSounds().value(0), name, description);
    EXPECT_EQ(s.child<QPushButton>("buSound")->text(), description.isEmpty() ? QStringLiteral("...") : description);
}

TEST(VoiceTemplatePopup, ClefButtonOpensTheClefPopupOfTheFirstStaff)
{
    TemplateScene s;
    ASSERT_TRUE(s.open(oneVoiceText()));
    VoiceTemplateWidget* popup = s.popup();
    QMenu* menu = popup->clefPopup();
    ASSERT_TRUE(menu);
    QPushButton* clef = s.child<QPushButton>("buClef");
    // The main window is shown by the scene, but the button may become visible some turns later,
    // and a click before that would not count as a user's.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return clef->isVisible(); }));
    bool seen = false;
    int hiddenTicks = 0;
    QTimer poll;
    poll.setInterval(10);
    // The click below does not return while the menu is open, so the menu has to be watched and
    // closed from a timer.
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (menu->isVisible()) {
            // Noted before closing, while the menu is still on screen; a menu that opened disabled
            // leaves the flag false and fails the test.
            seen = popup->clefMenu()->isEnabled();
            menu->close();
            return;
        }
        // A close that came while the menu was being shown, before its own
        // event loop ran, is lost to that loop: show and close it once more
        // so that the click returns.
        if (seen && ++hiddenTicks == 50) {
            menu->show();
            menu->close();
        }
    });
    poll.start();
    QTest::mouseClick(clef, Qt::LeftButton);
    // Stopped as soon as the click is over, so a late tick cannot open the menu again during the
    // checks.
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(popup->clefMenu()->staff(), 0);
}

TEST(VoiceTemplatePopup, SoundChooserCancelledChangesNothing)
{
    // Without the library there would be no sounds to choose from, and the counts below would say
    // nothing about cancelling.
    TemplateScene s;
    // The score-sound library is built with the program and lies beside it.
    ASSERT_TRUE(s.kernel->soundManager()->scoreSound()->isLoaded());
    ASSERT_TRUE(s.open(oneVoiceText()));
    RecogDoc* doc = s.opened;
    // Kept beside the number of steps, because a change written past the undo history would show
    // only in the layout.
    const QString xml = doc->voiceTable().layoutXml();
    const int steps = PanelScene::steps(doc);
    QPushButton* soundButton = s.child<QPushButton>("buSound");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return soundButton->isVisible(); }));
    int dialogs = 0;
    {
        // Lives in a block of its own, so it is gone before the second answerer takes over. Every
        // modal window is counted, and a message box in place of the chooser or after it would not
        // go unnoticed.
        ModalAnswerer answerer([&](QWidget* modal) {
            ++dialogs;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        QTest::mouseClick(soundButton, Qt::LeftButton);
    }
    EXPECT_EQ(PanelScene::steps(doc), steps);
    EXPECT_EQ(doc->voiceTable().layoutXml(), xml);
    EXPECT_EQ(dialogs, 1);

    // Accepted with another sound: one step "Klang" that writes it into the
    // first staff.
    const int before = doc->voiceTable().voiceSounds().value(0).instr;
    // Picks a sound other than the present one whatever that is: 40 normally, 41 if the voice
    // already has 40. Accepting is then a real change.
    const int chosen = before == 40 ? 41 : 40;
    {
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            auto* list = modal->findChild<QListWidget*>();
            if (!dialog || !list) {
                // Something other than the chooser is closed without a choice, so the click
                // returns and the test fails on the count of steps instead of hanging.
                modal->close();
                return;
            }
            // The row in the list is taken as the sound's number, which the last check confirms by
            // reading the number back from the table.
            list->setCurrentRow(chosen);
            dialog->accept();
        });
        QTest::mouseClick(soundButton, Qt::LeftButton);
    }
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Klang"));
    EXPECT_EQ(doc->voiceTable().voiceSounds().value(0).instr, chosen);
}
