// The assistant's pages "Erkennung", "Noten" and "Taktstriche" inside the
// main window: what they show of the current project and the undo steps
// their controls file.
#include "AssistantScene.h"
#include "../voicessetup/VoicesSetupScene.h"

#include "analysis/PitchHelpers.h"
#include "menus/TempoRangeMenu.h"
#include "bars/HelpField.h"
#include "edit/RecogOp.h"
#include "recog/RecogInstrSet.h"
#include "slider/QSliderX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

using assistanttest::AssistantFixture;
using voicessetuptest::chooseInNextMenu;
using voicessetuptest::dragSlider;
using voicessetuptest::range;
using voicessetuptest::recognisedWith;

namespace {

// The second argument is the singing flag: with it set, the recognition page offers a threshold
// for the voice beside the one for the instruments.
const RecogInstrSet kClassical(RecogInstrSet::Classical, false, 1);
const RecogInstrSet kPopWithSinging(RecogInstrSet::Pop, true, 1);

// Types the number into the spin box (which tracks no keys) and confirms it.
void enterNumber(QSpinBox* box, int n)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(n));
    // With keyboard tracking off the box reports its value on Return, so typing -5 gives one
    // change and one undo step instead of one per key.
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// Adds nothing to the fixture and just gives these tests a suite name of their own. The documents
// they open are handed over to the kernel's document manager, so the pointer in opened must not be
// deleted by a test.
class AssistantScorePagesTest : public AssistantFixture
{
};

TEST_F(AssistantScorePagesTest, TranspositionSetsTheStandardPitchAndKeepsTheTypedValue)
{
    ASSERT_TRUE(open(assistanttest::twoVoices()));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Noten"));
    // Kept from before the first change, as the base from which the expected pitches are worked
    // out.
    const double analysed = doc->toneAreaData().stdPitchFrq();
    ASSERT_GT(analysed, 0.0);
    auto* box = child<QSpinBox>("spTransp");
    auto* tune = child<QLabel>("lbTune");
    EXPECT_EQ(box->value(), 0);
    EXPECT_FALSE(box->keyboardTracking());

    struct Case
    {
        int semitones;
    };
    // The order matters: the box starts at 0, so 0 must come last, where it is a real change and
    // files a step. Going from 2 straight to -5 also shows that transpositions don't add up but
    // start from the analysis pitch.
    const Case cases[] = {{2}, {-5}, {0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.semitones);
        const int steps = doc->editor()->stepCount();
        enterNumber(box, c.semitones);
        EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
        EXPECT_EQ(undoText(doc), QStringLiteral("Transponierung"));
        // The sign turns round: music written higher needs a lower standard pitch. From 440 Hz, 2
        // semitones give 440 * 2^(-2/12), about 392.0 Hz, and -5 give 440 * 2^(5/12), about 587.3
        // Hz.
        EXPECT_DOUBLE_EQ(doc->stdPitch(), analysed * std::pow(2.0, -c.semitones / 12.0));
        EXPECT_EQ(doc->stdPitchTranspose(), -c.semitones);
        // The update after the step shows the typed number again.
        EXPECT_EQ(box->value(), c.semitones);
        EXPECT_EQ(tune->text(), QStringLiteral("%1 Hz").arg(doc->stdPitch(), 0, 'f', 1));
    }
    // Back at 0 the analysis pitch comes back exactly.
    EXPECT_EQ(doc->stdPitch(), analysed);
}

TEST_F(AssistantScorePagesTest, TuningLabelAndHelpFor443Hz)
{
    // The pitch is set before the document reaches the manager, so the page meets 443 Hz when it
    // takes up the document, and no undo step is involved.
    ASSERT_TRUE(open(assistanttest::twoVoices(), [](RecogDoc& d) { d.setStdPitch(443.0); }));
    RecogDoc* doc = opened;
    EXPECT_EQ(child<QLabel>("lbTune")->text(), QStringLiteral("443.0 Hz"));
    const QString help = child<HelpField>("hfTune")->helpText();
    // The second line is made with Wave_formatStdPitchFrq() itself, so the test pins the text
    // around it and leaves the wording of that line to the function.
    EXPECT_EQ(help, QStringLiteral("<p style='white-space:pre'>Kammerton a'<br> = ")
                        + Wave_formatStdPitchFrq(443.0, QString())
                        + QStringLiteral("<br> = 443.0 Hz</p><p>Sie können diesen Wert verwenden, wenn Sie Ihr "
                                         "Instrument zur Begleitung der Aufnahme umstimmen wollen.</p>"));
    // 443 Hz lies less than half a semitone above 440 Hz: no transposition.
    EXPECT_EQ(child<QSpinBox>("spTransp")->value(), 0);
    EXPECT_NE(doc, nullptr);
}

TEST_F(AssistantScorePagesTest, ThresholdLabelAndKindFollowTheSingingClass)
{
    struct Case
    {
        RecogInstrSet set;
        bool kindButton;
        const char* label;
    };
    const Case cases[] = {
        {kClassical, false, "Lautstärkeschwelle:"},
        {kPopWithSinging, true, "Lautstärkeschwelle (Instrumente):"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // prepare runs inside open(), before it returns, so the lambda may hold the loop's case by
        // reference. The second case opens a further document beside the first, and the assistant
        // moves on to it.
        ASSERT_TRUE(open(assistanttest::twoVoices(), [&](RecogDoc& d) {
            recognisedWith(5, c.set)(d);
            // The thresholds for instruments and voice get different numbers, so that a mix-up of
            // the two would show.
            d.result().params.volThreshF = 1.0;
            d.result().params.volThreshFSinging = 4.0;
        }));
        RecogDoc* doc = opened;
        // isVisible() is false for the controls of a page that is not current, so the page is
        // brought up before the button is checked.
        showPage(QStringLiteral("Erkennung"));
        EXPECT_EQ(child<QLabel>("lbVolThreshF")->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(child<QToolButton>("buVolThreshF")->isVisible(), c.kindButton);
        // The slider edits the instrument threshold.
        auto* slider = child<VezEdaviv::QSliderX>("slVolThreshF");
        EXPECT_EQ(slider->value(), 100);
        slider->setValue(140);
        // The threshold is the reciprocal of the slider's log value: position 100, with log value
        // 1, stands for 1.0.
        EXPECT_NEAR(doc->result().params.volThreshF, 1.0 / slider->posToLogValue(140), 1e-12);
        EXPECT_DOUBLE_EQ(doc->result().params.volThreshFSinging, 4.0);
    }
}

TEST_F(AssistantScorePagesTest, SingingChoiceShowsAndEditsTheSecondThreshold)
{
    ASSERT_TRUE(open(assistanttest::twoVoices(), [](RecogDoc& d) {
        recognisedWith(5, kPopWithSinging)(d);
        d.result().params.volThreshF = 1.0;
        d.result().params.volThreshFSinging = 4.0;
    }));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Erkennung"));
    auto* slider = child<VezEdaviv::QSliderX>("slVolThreshF");
    // The choice is set up before the click, because the click is what opens the menu.
    chooseInNextMenu(QStringLiteral("Gesang"));
    QTest::mouseClick(child<QToolButton>("buVolThreshF"), Qt::LeftButton);
    EXPECT_EQ(assistant()->thresholdKind(), 1);
    EXPECT_EQ(child<QLabel>("lbVolThreshF")->text(), QStringLiteral("Lautstärkeschwelle (Gesang):"));
    EXPECT_EQ(slider->value(), slider->logValueToPos(1.0 / 4.0));

    const int steps = doc->editor()->stepCount();
    // The drag begins one past the present position, so its first value is already a change.
    dragSlider(slider, range(slider->value() + 1, 150));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Empfindlichkeit"));
    EXPECT_DOUBLE_EQ(doc->result().params.volThreshF, 1.0);
    EXPECT_NEAR(doc->result().params.volThreshFSinging, 1.0 / slider->posToLogValue(150), 1e-12);

    // "Instrumente" goes back to the first threshold (a menu opens again
    // only after a short pause).
    QTest::qWait(300);
    chooseInNextMenu(QStringLiteral("Instrumente"));
    QTest::mouseClick(child<QToolButton>("buVolThreshF"), Qt::LeftButton);
    EXPECT_EQ(assistant()->thresholdKind(), 0);
    EXPECT_EQ(slider->value(), 100);
}

TEST_F(AssistantScorePagesTest, SliderDragIsOneStepAndEveryGrooveClickOneMore)
{
    ASSERT_TRUE(open(assistanttest::twoVoices(), recognisedWith(5, kClassical)));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Erkennung"));
    struct Case
    {
        const char* slider;
        int from;
        int to;
    };
    const Case cases[] = {{"slVolThreshF", 0, 200}, {"slSharpness", 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        auto* slider = child<VezEdaviv::QSliderX>(c.slider);
        ASSERT_TRUE(slider->isVisible());
        const int steps = doc->editor()->stepCount();
        // End to end: many values, one step.
        dragSlider(slider, range(c.from, c.to));
        EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
        EXPECT_EQ(undoText(doc), QStringLiteral("Empfindlichkeit"));
        // Once the button is released the editor must have closed the drag, so that the next click
        // can file a step of its own.
        EXPECT_FALSE(doc->editor()->isDragging());

        // Two clicks into the groove, two steps.
        const QPoint points[] = {QPoint(slider->width() / 4, slider->height() / 2),
                                 QPoint(slider->width() * 3 / 4, slider->height() / 2)};
        for (const QPoint& p : points) {
            // Press and release without a move between them form a complete little drag. Together
            // with the long drag before, the two clicks make steps + 3.
            QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, p);
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, p);
        }
        EXPECT_EQ(doc->editor()->stepCount(), steps + 3);
        EXPECT_EQ(undoText(doc), QStringLiteral("Empfindlichkeit"));
    }
    // Sharpness takes the slider position as it is, with no log scale in between.
    EXPECT_EQ(doc->result().params.sharpness, child<VezEdaviv::QSliderX>("slSharpness")->value());
}

TEST_F(AssistantScorePagesTest, TripletsTwiceAreTwoSteps)
{
    ASSERT_TRUE(open(assistanttest::twoVoices()));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Erkennung"));
    auto* triplets = child<QCheckBox>("chkTriplets");
    // triplet is a number, and just the value 1 counts as ticked. The start value is read, not
    // assumed, so the test holds for either default.
    const bool before = doc->result().quant.triplet == 1;
    EXPECT_EQ(triplets->isChecked(), before);
    const int steps = doc->editor()->stepCount();
    QStringList texts;
    for (int i = 0; i < 2; ++i) {
        clickBox(triplets);
        texts << undoText(doc);
        // The first click turns the flag round and the second restores it; though nothing has
        // changed in the end, both steps stay in the undo list.
        EXPECT_EQ(doc->result().quant.triplet == 1, i == 0 ? !before : before);
        EXPECT_EQ(triplets->isChecked(), doc->result().quant.triplet == 1);
    }
    EXPECT_EQ(doc->editor()->stepCount(), steps + 2);
    EXPECT_EQ(texts, QStringList({QStringLiteral("Triolen"), QStringLiteral("Triolen")}));
}

TEST_F(AssistantScorePagesTest, NotesControlsFileOneStepEach)
{
    ASSERT_TRUE(open(assistanttest::twoVoices(), [](RecogDoc& d) {
        // These start values differ from what the cases below set, since choosing a value already
        // in force would signal no change and file no step: 2 harmonies per bar become 4, and both
        // flags flip.
        d.harmonies().params.perBar = 2;
        d.harmonies().displaySett.international = false;
        d.harmonies().displaySett.correct = true;
    }));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Noten"));
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* description;
        std::function<bool()> done;
    };
    const CMusicKey keyBefore = doc->result().key;
    const Case cases[] = {
        {"key", [&]() {
             auto* accs = child<QComboBox>("cbKeyAccs");
             // Picks 3 fifths if the key has 2 and 2 otherwise, so the new entry always differs
             // from the old key. The entry is found by its data, whatever its place in the list.
             accs->setCurrentIndex(accs->findData(keyBefore.fifths == 2 ? 3 : 2));
         },
         "Tonart", [&]() { return !(doc->result().key == keyBefore); }},
        {"harmonies per bar", [&]() { child<QSpinBox>("spHarmoniesPerBar")->setValue(4); }, "Harmonische Analyse",
         [&]() { return doc->harmonies().params.perBar == 4; }},
        {"name scheme", [&]() { child<QComboBox>("cbHarmInternat")->setCurrentIndex(1); },
         "Ansichtsoptionen Harmonien", [&]() { return doc->harmonies().displaySett.international; }},
        {"key mode", [&]() { child<QComboBox>("cbHarmUseKey")->setCurrentIndex(1); }, "Ansichtsoptionen Harmonien",
         [&]() { return !doc->harmonies().displaySett.correct; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int steps = doc->editor()->stepCount();
        c.change();
        EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
        EXPECT_EQ(undoText(doc), QString::fromUtf8(c.description));
        EXPECT_TRUE(c.done());
    }
    // The combo boxes carry the flags as their data.
    auto* scheme = child<QComboBox>("cbHarmInternat");
    // Index 0 carries false here and true in the key box, which is why choosing index 1 above
    // switches the first flag on and the second off.
    EXPECT_EQ(scheme->itemText(0), QStringLiteral("C .. A, H"));
    EXPECT_EQ(scheme->itemData(0).toBool(), false);
    auto* useKey = child<QComboBox>("cbHarmUseKey");
    EXPECT_EQ(useKey->itemText(0), QStringLiteral("Korrekt"));
    EXPECT_EQ(useKey->itemData(0).toBool(), true);
}

TEST_F(AssistantScorePagesTest, TimeSignatureFiveEighths)
{
    ASSERT_TRUE(open(assistanttest::twoVoices()));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Taktstriche"));
    auto* denom = child<QComboBox>("cbMusicTimeDenom");
    QStringList offered;
    for (int i = 0; i < denom->count(); ++i) {
        offered << denom->itemText(i);
        EXPECT_EQ(denom->itemData(i).toInt(), denom->itemText(i).toInt());
    }
    EXPECT_EQ(offered, QStringList({"1", "2", "4", "8", "16", "32"}));
    auto* num = child<QSpinBox>("spMusicTimeNum");
    EXPECT_EQ(num->minimum(), 1);
    EXPECT_EQ(num->maximum(), 32);

    const int steps = doc->editor()->stepCount();
    // Numerator and denominator file a step apiece: from 4/4 the time goes to 5/4 first and then
    // to 5/8, hence steps + 2.
    num->setValue(5);
    EXPECT_EQ(undoText(doc), QStringLiteral("Takt"));
    denom->setCurrentIndex(denom->findText(QStringLiteral("8")));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 2);
    EXPECT_EQ(doc->beatTable().musicTime.num, 5);
    EXPECT_EQ(doc->beatTable().musicTime.den, 8);
    EXPECT_EQ(num->value(), 5);
    EXPECT_EQ(denom->currentText(), QStringLiteral("8"));
}

TEST_F(AssistantScorePagesTest, DeletingAllTapsIsOneStepAndEmptiesTheSelection)
{
    ASSERT_TRUE(open(assistanttest::twoVoices()));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Taktstriche"));
    auto* button = child<QToolButton>("buDeleteMarkers");
    EXPECT_EQ(button->text(), QStringLiteral("Alle Klopfer &löschen"));
    EXPECT_TRUE(doc->beatTable().markers.isEmpty());
    EXPECT_FALSE(button->isEnabled());

    // Two taps of the user.
    doc->beatTable().markers = {BeatMarker{100, 0}, BeatMarker{300, 1}};
    // The markers were written straight into the document without an undo step, so the page has to
    // be told to look again before the button can wake up.
    assistant()->updateGui();
    EXPECT_TRUE(button->isEnabled());
    RecogView* view = assistant()->currView();

    const int steps = doc->editor()->stepCount();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Klopfer löschen"));
    EXPECT_TRUE(doc->beatTable().markers.isEmpty());
    // The step leaves an empty selection, and the view shows it.
    ASSERT_FALSE(doc->editor()->steps().isEmpty());
    ASSERT_FALSE(doc->editor()->steps().last().ops.isEmpty());
    EXPECT_TRUE(doc->editor()->steps().last().ops.last()->selAfter().isEmpty());
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_FALSE(button->isEnabled());

    // Undo brings the taps back.
    doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
    EXPECT_EQ(doc->beatTable().markers.size(), 2);
}

TEST_F(AssistantScorePagesTest, TempoButtonShowsTheRangeInOrder)
{
    struct Case
    {
        int minTempo;
        int maxTempo;
        const char* text;
    };
    // The second case stores the larger limit first, and the button must still name the smaller
    // one first: 180 and 60 read 60 - 180. Equal limits are written twice, not folded into one
    // number.
    const Case cases[] = {{50, 300, "50 - 300 bpm"}, {180, 60, "60 - 180 bpm"}, {120, 120, "120 - 120 bpm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(open(assistanttest::twoVoices(), [&](RecogDoc& d) {
            d.beatTable().minTempo = c.minTempo;
            d.beatTable().maxTempo = c.maxTempo;
        }));
        RecogDoc* doc = opened;
        EXPECT_EQ(assistant()->currDoc(), doc);
        EXPECT_EQ(child<QToolButton>("buTempoRange")->text(), QString::fromLatin1(c.text));
        EXPECT_NE(child<QToolButton>("buTempoRange")->menu(), nullptr);
        EXPECT_EQ(assistant()->tempoPopup()->isEnabled(), true);
    }
}
