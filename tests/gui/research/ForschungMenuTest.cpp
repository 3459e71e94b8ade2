// The research menu on a real transcription view: it shows the view's
// research settings without announcing a change, stores every control's edit
// in the view, follows the current view and reports the savers' refusals.
#include "buttons/Switch.h"
#include "document/RecogDoc.h"
#include "research/ForschungMenu.h"
#include "slider/QSliderX.h"
#include "views/RecogView.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace forschungmenutest {

// TearDown deletes the view before the members are destroyed, so the view goes before the document
// it was built on. The menu is destroyed later still and has to cope with its current view
// disappearing.
class ForschungMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_doc = std::make_unique<RecogDoc>();
        m_view = new RecogView(m_doc.get());
        m_menu.show();
    }
    void TearDown() override { delete m_view; }

    RecogViewForschSettings settings() const { return m_view->forschSettings(); }

    std::unique_ptr<RecogDoc> m_doc;
    RecogView* m_view = nullptr;
    ForschungMenu m_menu;
};

// Every field gets a value that can be recognised in its control, then the menu is attached and
// compared field by field. The final comparison of the whole settings proves that filling the
// controls did not write rounded or default values back.
TEST_F(ForschungMenuTest, ShowsTheViewsSettingsWithoutAnnouncingAChange)
{
    EXPECT_FALSE(m_menu.isEnabled());
    EXPECT_EQ(m_menu.objectName(), QStringLiteral("ForschungMenu"));
    RecogViewForschSettings s;
    s.pitchCorridors = 2;
    s.pitchPathes = true;
    s.rawToneSel = QStringLiteral("10101010");
    s.onsetValues2Segm = true;
    s.sampleMeas = true;
    s.sampleMeasInd = 7;
    s.sampleMeasScale = 100.0;
    s.semitoneSampleData = true;
    s.semitoneSampleDataSel = QStringLiteral("0011");
    s.semitoneSampleDataScale = 0.01;
    s.markers = true;
    m_view->setForschSettings(s);

    // Created after the settings are stored, so the count covers only what attaching the menu
    // causes.
    QSignalSpy changes(m_view, &RecogView::si_forschSettingsChanged);
    m_menu.setView(m_view);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(m_menu.isEnabled());
    EXPECT_EQ(m_menu.view(), m_view);
    const ForschungMenu::Widgets& w = m_menu.widgets();
    EXPECT_FALSE(w.rbPitchCorridors[0]->isChecked());
    EXPECT_FALSE(w.rbPitchCorridors[1]->isChecked());
    EXPECT_TRUE(w.rbPitchCorridors[2]->isChecked());
    EXPECT_TRUE(w.chkPitchPathes->isChecked());
    EXPECT_EQ(w.edRawToneSel->text(), s.rawToneSel);
    EXPECT_TRUE(w.chkOnsetValues2Segm->isChecked());
    EXPECT_TRUE(w.grpSampleMeas->isChecked());
    EXPECT_EQ(w.spSampleMeasInd->value(), 7);
    // The slider holds ten times the decimal logarithm of the scale: 100 is 10 to the power of 2,
    // so 20; the 0.01 of the semitone data below gives -20.
    EXPECT_EQ(w.slSampleMeasScale->value(), 20);
    EXPECT_TRUE(w.grpSemitoneSampleData->isChecked());
    EXPECT_EQ(w.edSemitoneSampleDataSel->text(), s.semitoneSampleDataSel);
    EXPECT_EQ(w.slSemitoneSampleDataScale->value(), -20);
    EXPECT_TRUE(w.chkMarkers->isChecked());
    EXPECT_EQ(settings(), s);

    // Anything but a transcription view: disabled, and edits go nowhere.
    QObject other;
    // setView takes any QObject, and one that is not a transcription view has the same effect as
    // null: the menu lets go of the former view instead of keeping it.
    m_menu.setView(&other);
    EXPECT_FALSE(m_menu.isEnabled());
    EXPECT_EQ(m_menu.view(), nullptr);
    m_menu.setView(nullptr);
    EXPECT_FALSE(m_menu.isEnabled());
}

// Each control is operated as a user would, and the stored field is read from the view right
// after, so an edit has to arrive at once and not only when the focus leaves the control.
TEST_F(ForschungMenuTest, EveryControlStoresItsFieldInTheView)
{
    m_menu.setView(m_view);
    const ForschungMenu::Widgets& w = m_menu.widgets();
    QSignalSpy changes(m_view, &RecogView::si_forschSettingsChanged);

    QTest::mouseClick(w.rbPitchCorridors[1], Qt::LeftButton);
    EXPECT_EQ(settings().pitchCorridors, 1);
    w.rbPitchCorridors[2]->click();
    EXPECT_EQ(settings().pitchCorridors, 2);
    w.rbPitchCorridors[0]->click();
    EXPECT_EQ(settings().pitchCorridors, 0);

    w.chkPitchPathes->click();
    EXPECT_TRUE(settings().pitchPathes);
    w.chkOnsetValues2Segm->click();
    EXPECT_TRUE(settings().onsetValues2Segm);
    w.chkMarkers->click();
    EXPECT_TRUE(settings().markers);
    w.chkMarkers->click();
    EXPECT_FALSE(settings().markers);

    // Typed text is stored as it stands on every change, also empty.
    w.edRawToneSel->setFocus();
    // With the whole text selected, one Backspace empties the field whatever it held before. An
    // empty text is stored as well and does not fall back to a default.
    w.edRawToneSel->selectAll();
    QTest::keyClick(w.edRawToneSel, Qt::Key_Backspace);
    EXPECT_EQ(settings().rawToneSel, QString());
    QTest::keyClicks(w.edRawToneSel, QStringLiteral("01"));
    EXPECT_EQ(settings().rawToneSel, QStringLiteral("01"));

    // A checkable group box disables its children while it is unchecked, so the group is switched
    // on before keys are sent to the spin box.
    w.grpSampleMeas->setChecked(true);
    EXPECT_TRUE(settings().sampleMeas);
    w.spSampleMeasInd->setFocus();
    QTest::keyClick(w.spSampleMeasInd, Qt::Key_Up);
    QTest::keyClick(w.spSampleMeasInd, Qt::Key_Up);
    EXPECT_EQ(settings().sampleMeasInd, 2);
    w.grpSemitoneSampleData->setChecked(true);
    EXPECT_TRUE(settings().semitoneSampleData);
    w.edSemitoneSampleDataSel->selectAll();
    QTest::keyClicks(w.edSemitoneSampleDataSel, QStringLiteral("1"));
    EXPECT_EQ(settings().semitoneSampleDataSel, QStringLiteral("1"));

    // Slider positions on the logarithmic scale: 0 is 1, ten steps a decade.
    struct Case
    {
        int position;
        double value;
    };
    // The value is 10 to the power of position / 10, so -50 gives 0.00001 and 50 gives 100000, ten
    // decades in all.
    for (const Case& c : {Case{0, 1.0}, Case{10, 10.0}, Case{-50, 0.00001}, Case{50, 100000.0}}) {
        SCOPED_TRACE(c.position);
        // A slider reports only a change of its value. It is therefore moved off the target first,
        // to 0, or to 1 when the target is 0 itself, so that the next line is sure to store
        // something.
        w.slSampleMeasScale->setValue(c.position == 0 ? 1 : 0);
        w.slSampleMeasScale->setValue(c.position);
        // The ratio is compared with 1 because a fixed tolerance would mean something different at
        // 0.00001 than at 100000.
        EXPECT_NEAR(settings().sampleMeasScale / c.value, 1.0, 1e-9);
        w.slSemitoneSampleDataScale->setValue(c.position == 0 ? 1 : 0);
        w.slSemitoneSampleDataScale->setValue(c.position);
        EXPECT_NEAR(settings().semitoneSampleDataScale / c.value, 1.0, 1e-9);
    }
    // From the keyboard: Home is the lowest position.
    w.slSampleMeasScale->setFocus();
    QTest::keyClick(w.slSampleMeasScale, Qt::Key_Home);
    EXPECT_NEAR(settings().sampleMeasScale / 0.00001, 1.0, 1e-9);
    // Only a lower bound, as typed characters and the extra slider moves announce changes too.
    EXPECT_GT(changes.count(), 10);
}

TEST_F(ForschungMenuTest, SaverRefusalIsShownAndWritesNothing)
{
    // A two-channel transcription without a file: the spectrum saver refuses.
    QTemporaryDir dir;
    m_doc->setDataPath(dir.filePath(QStringLiteral("item")));
    m_menu.setView(m_view);
    QString title;
    QString text;
    // The timer repeats and is started before the first click, because a click that opens a
    // message box blocks until the box is closed. Only the timer, running in the box's event loop,
    // can read and accept it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&title, &text]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    timer->start();
    QTest::mouseClick(m_menu.widgets().buSaveSpec, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Error"));
    EXPECT_EQ(text, QStringLiteral("forsch_saveSpec - doc must be in mono format"));
    // Cleared so that the message of the previous saver cannot pass for the next one. Before the
    // notes saver an empty text also serves to show that no box came up.
    text.clear();
    QTest::mouseClick(m_menu.widgets().buSaveStdPitchFrq, Qt::LeftButton);
    EXPECT_EQ(text, QStringLiteral("forsch_saveStdPitchFrq - doc has no real file name"));

    // The notes saver writes beside the data path.
    text.clear();
    QTest::mouseClick(m_menu.widgets().buSaveNotes, Qt::LeftButton);
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("item.tones"))));
    // Deleted while title and text still exist, since its lambda refers to both.
    delete timer;
    // The exact list shows that the two refusing savers left no file behind, not even an empty
    // one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("item.tones")});
}

} // namespace forschungmenutest

namespace forschungmenutest {

// Without a research root the batch actions only say what is missing.
TEST_F(ForschungMenuTest, BatchActionsWithoutRootOnlySaySo)
{
    m_menu.setView(m_view);
    QStringList shown;
    // Declared after the list it fills, so it is destroyed first and cannot fire into a list that
    // is gone.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&shown]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.append(box->windowTitle() + QLatin1Char('|') + box->text());
            box->accept();
        }
    });
    timer.start();
    QTest::mouseClick(m_menu.widgets().buUserAction1, Qt::LeftButton);
    QTest::mouseClick(m_menu.widgets().buUserAction3, Qt::LeftButton);
    // Stops here if a box is missing, because the lines below index the list. Exactly two boxes
    // also means that neither action asked a further question.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(0).startsWith(QStringLiteral("Forschung|"))) << shown.at(0).toStdString();
    EXPECT_TRUE(shown.at(0).contains(QStringLiteral("synthSet")));
    EXPECT_TRUE(shown.at(1).contains(QStringLiteral("datasetRoot")));
    // Action 3 needs only datasetRoot, so its message must not ask for the synth set as well.
    EXPECT_FALSE(shown.at(1).contains(QStringLiteral("synthSet")));
}

} // namespace forschungmenutest
