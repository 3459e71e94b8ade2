// The circle-of-fifths key chooser, driven with QTest in a graphics view:
// clicks and double clicks on the key segments, the step buttons, the Alt
// mnemonics, the scene's layout and what it reports through the library's
// signal object.
#include "../../support/TestSupport.h"

#include "api/Zoreduv.h"
#include "items/FifthsGraphicsScene.h"
#include "items/FifthsSegmentItem.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "view/GraphicsCharsItem.h"
#include "view/StaveItem.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QGraphicsEllipseItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace fifthsscenetest {

// Where the segment of a key has its label: on the middle circle for up to
// four accidentals, in the outer half of the sector for five to seven
// sharps and in the inner half for five to seven flats.
QPointF labelPoint(int fifths)
{
    const int n = -fifths;
    double r = 105.0;
    if (n <= -5)
        r = 127.5;
    else if (n >= 5)
        r = 82.5;
    const double t = (6 - 2 * n) * M_PI / 12.0;
    return QPointF(-r * std::cos(t), -r * std::sin(t));
}

// A point at a radius and an angle (degrees counter-clockwise from three o'clock).
QPointF polar(double radius, double degrees)
{
    const double t = degrees * M_PI / 180.0;
    return QPointF(radius * std::cos(t), -radius * std::sin(t));
}

// The key segment at a scene point; null when there is none.
FifthsSegmentItem* segmentAt(QGraphicsScene* scene, const QPointF& point)
{
    for (QGraphicsItem* item : scene->items(point)) {
        if (auto* segment = dynamic_cast<FifthsSegmentItem*>(item->topLevelItem()))
            return segment;
    }
    return nullptr;
}

FifthsSegmentItem* segmentOf(QGraphicsScene* scene, int fifths)
{
    for (QGraphicsItem* item : scene->items()) {
        auto* segment = dynamic_cast<FifthsSegmentItem*>(item);
        if (segment && segment->fifths() == fifths)
            return segment;
    }
    return nullptr;
}

// The keys reported, in order.
std::vector<int> keys(const QSignalSpy& spy)
{
    std::vector<int> out;
    for (const QList<QVariant>& args : spy)
        out.push_back(args.at(0).toInt());
    return out;
}

// The key chooser of the library shown in a view, with spies on the two signals.
class FifthsSceneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qRegisterMetaType<QGraphicsScene*>();
        s_library = new Zoreduv;
    }
    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
    }

    // Builds the scene of fifths and waits for the report of the key it
    // selected; with blocked the scene's signals are blocked at once.
    void show(int fifths, bool noButtons = false, bool blocked = false)
    {
        QGraphicsScene* built = s_library->getKeyScene2(fifths, Qt::white, false, Qt::black, Qt::blue, noButtons);
        scene.reset(qobject_cast<FifthsGraphicsScene*>(built));
        ASSERT_NE(scene, nullptr);
        scene->blockSignals(blocked);
        site = qobject_cast<ZoreduvQObjSite*>(s_library->qobj());
        ASSERT_NE(site, nullptr);
        selected = std::make_unique<QSignalSpy>(site, &ZoreduvQObjSite::si_keySceneFifthsSelected);
        doubleClicked = std::make_unique<QSignalSpy>(site, &ZoreduvQObjSite::si_keySceneFifthsDoubleClicked);
        view = std::make_unique<QGraphicsView>(scene.get());
        view->resize(420, 420);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        if (!blocked && fifths >= -7 && fifths <= 7) {
            ASSERT_TRUE(testsupport::waitUntil([this] { return selected->count() == 1; }));
            EXPECT_EQ(selected->at(0).at(0).toInt(), fifths);
            selected->clear();
        }
    }

    QPoint viewPoint(const QPointF& scenePoint) const { return view->mapFromScene(scenePoint); }

    void click(const QPointF& scenePoint)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(scenePoint));
    }

    // A double click as the user makes it: press, release, double click, release.
    void doubleClick(const QPointF& scenePoint)
    {
        const QPoint p = viewPoint(scenePoint);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }

    void clickButton(QGraphicsProxyWidget* proxy)
    {
        ASSERT_NE(proxy, nullptr);
        click(proxy->sceneBoundingRect().center());
    }

    // Waits for n reports of selected keys.
    bool waitForKeys(int n)
    {
        return testsupport::waitUntil([this, n] { return selected->count() >= n; });
    }

    static Zoreduv* s_library;
    std::unique_ptr<FifthsGraphicsScene> scene;
    std::unique_ptr<QGraphicsView> view;
    ZoreduvQObjSite* site = nullptr;
    std::unique_ptr<QSignalSpy> selected;
    std::unique_ptr<QSignalSpy> doubleClicked;
};

Zoreduv* FifthsSceneTest::s_library = nullptr;

// Counts the key presses of Alt that reach a widget, in the order of all watched widgets.
class AltWatcher : public QObject
{
public:
    std::vector<QObject*> order;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
            order.push_back(watched);
        return false;
    }
};

} // namespace fifthsscenetest

using fifthsscenetest::FifthsSceneTest;

TEST_F(FifthsSceneTest, ClickOnASegmentReportsItsKeyAfterTheClick)
{
    using namespace fifthsscenetest;
    const struct {
        int fifths;
        const char* what;
    } cases[] = {
        {2, "D major: two sharps"},
        {-3, "E flat major: three flats"},
        {6, "six sharps: the outer half of the bottom sector"},
        {-6, "six flats: the inner half of the bottom sector"},
        {7, "seven sharps"},
        {-5, "five flats"},
    };
    show(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selected->clear();
        click(labelPoint(c.fifths));
        // Nothing leaves the scene while the click is being handled.
        EXPECT_EQ(selected->count(), 0);
        ASSERT_TRUE(waitForKeys(1));
        EXPECT_EQ(keys(*selected), std::vector<int>{c.fifths});
        EXPECT_EQ(selected->at(0).at(1).value<QGraphicsScene*>(), scene.get());
        EXPECT_EQ(scene->fifths(), c.fifths);
        // The one selected segment shows its label white on the highlight colour.
        ASSERT_EQ(scene->selectedItems().size(), 1);
        auto* segment = dynamic_cast<FifthsSegmentItem*>(scene->selectedItems().first());
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->fifths(), c.fifths);
        EXPECT_EQ(segment->disc()->brush().color(), QColor(Qt::blue));
        EXPECT_EQ(segment->label()->color(), QColor(Qt::white));
    }
    // The segments left again are white and black once more.
    FifthsSegmentItem* first = segmentOf(scene.get(), 2);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(first->disc()->brush().color(), QColor(Qt::white));
    EXPECT_EQ(first->label()->color(), QColor(Qt::black));
}

TEST_F(FifthsSceneTest, DoubleClickOnASegmentReportsItsKey)
{
    using namespace fifthsscenetest;
    show(0);
    doubleClick(labelPoint(2));
    EXPECT_EQ(doubleClicked->count(), 0);
    ASSERT_TRUE(testsupport::waitUntil([this] { return doubleClicked->count() == 1; }));
    EXPECT_EQ(doubleClicked->at(0).at(0).toInt(), 2);
    EXPECT_EQ(doubleClicked->at(0).at(1).value<QGraphicsScene*>(), scene.get());
    // Its first click selected the key.
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(keys(*selected), std::vector<int>{2});

    // A double click beside the ring reports nothing: the next double click
    // on a key is the only further report.
    doubleClick(QPointF(0.0, 0.0));
    doubleClick(labelPoint(-1));
    ASSERT_TRUE(testsupport::waitUntil([this] { return doubleClicked->count() >= 2; }));
    EXPECT_EQ(doubleClicked->at(1).at(0).toInt(), -1);

    // After a step the double-clicked key is reported, not the key stepped to.
    clickButton(scene->upButton());
    ASSERT_TRUE(testsupport::waitUntil([this] { return scene->fifths() == 0; }));
    doubleClick(labelPoint(-1));
    ASSERT_TRUE(testsupport::waitUntil([this] { return doubleClicked->count() >= 3; }));
    EXPECT_EQ(doubleClicked->at(2).at(0).toInt(), -1);
}

TEST_F(FifthsSceneTest, ClicksBesideTheRingKeepTheSelection)
{
    using namespace fifthsscenetest;
    show(2);
    // The central key names and staff, and the empty corner of the scene.
    click(QPointF(0.0, -37.0));
    click(QPointF(0.0, 0.0));
    click(polar(170.0, 45.0));
    ASSERT_EQ(scene->selectedItems().size(), 1);
    EXPECT_EQ(scene->selectedItems().first()->data(0).toInt(), 2);
    // Then a key: its report is the first one.
    click(labelPoint(-2));
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(keys(*selected).front(), -2);
}

TEST_F(FifthsSceneTest, RingLayout)
{
    using namespace fifthsscenetest;
    show(0);
    // The bottom sector (255 to 285 degrees): six sharps outside, six flats inside.
    const struct {
        double radius;
        double degrees;
        int fifths;
    } points[] = {
        {127.5, 270.0, 6}, {82.5, 270.0, -6}, {127.5, 256.0, 6}, {127.5, 284.0, 6},
        {82.5, 256.0, -6}, {82.5, 284.0, -6}, {127.5, 254.0, 7}, {127.5, 286.0, 5},
        {82.5, 254.0, -5}, {82.5, 286.0, -7}, {140.0, 90.0, 0}, {70.0, 90.0, 0},
        {105.0, 60.0, 1}, {105.0, 120.0, -1}, {105.0, 0.0, 3}, {105.0, 180.0, -3},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.radius << " at " << p.degrees << " degrees");
        FifthsSegmentItem* segment = segmentAt(scene.get(), polar(p.radius, p.degrees));
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->fifths(), p.fifths);
    }
    // Outside the ring and in its hole there is no segment.
    EXPECT_EQ(segmentAt(scene.get(), polar(155.0, 90.0)), nullptr);
    EXPECT_EQ(segmentAt(scene.get(), polar(55.0, 90.0)), nullptr);

    // Every key once, labelled; key names only up to four accidentals.
    for (int fifths = -7; fifths <= 7; ++fifths) {
        SCOPED_TRACE(fifths);
        FifthsSegmentItem* segment = segmentOf(scene.get(), fifths);
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->data(0).toInt(), fifths);
        int texts = 0;
        for (QGraphicsItem* child : segment->childItems())
            texts += dynamic_cast<GraphicsCharsItem*>(child) ? 1 : 0;
        EXPECT_EQ(texts, std::abs(fifths) <= 4 ? 3 : 1);
    }
    EXPECT_EQ(segmentOf(scene.get(), 2)->label()->text(), QStringLiteral("2♯"));
    EXPECT_EQ(segmentOf(scene.get(), -1)->label()->text(), QStringLiteral("♭"));
    EXPECT_EQ(segmentOf(scene.get(), 0)->label()->text(), QStringLiteral("0"));
}

TEST(FifthsSegment, ColourDeepensWithTheAccidentals)
{
    const struct {
        int negFifths;
        QColor colour;
    } cases[] = {
        {0, QColor(240, 240, 240)},  {-1, QColor(221, 221, 240)}, {-7, QColor(101, 101, 240)},
        {1, QColor(240, 221, 221)},  {4, QColor(240, 161, 161)},  {7, QColor(240, 101, 101)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FifthsSegmentItem::segmentColor(c.negFifths), c.colour) << c.negFifths;
}

TEST_F(FifthsSceneTest, CentralKeyNames)
{
    const struct {
        int fifths;
        const char* major;
        const char* minor;
    } cases[] = {
        {0, "C-Dur", "a-Moll"},
        {2, "D-Dur", "h-Moll"},
        {-3, "Es-Dur", "c-Moll"},
        {7, "Cis-Dur", "ais-Moll"},
        // Outside the circle: no key, so no names and no segment selected.
        {8, "", ""},
        {9, "", ""},
        {-8, "", ""},
        {-100, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fifths);
        show(c.fifths);
        QStringList names;
        for (QGraphicsItem* item : scene->items()) {
            auto* text = dynamic_cast<GraphicsCharsItem*>(item);
            if (text && !text->parentItem())
                names << text->text();
        }
        names.sort();
        const QStringList expected = QStringList{QString::fromUtf8(c.major), QString::fromUtf8(c.minor)};
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        EXPECT_EQ(names, sortedExpected);
        const bool inCircle = c.fifths >= -7 && c.fifths <= 7;
        // The key signature on the central staff: one accidental per fifth.
        int staffLines = 0;
        int accidentals = -1;
        for (QGraphicsItem* item : scene->items()) {
            auto* line = dynamic_cast<NotelineItem*>(item);
            if (!line || line->parentItem())
                continue;
            ++staffLines;
            EXPECT_DOUBLE_EQ(line->length(), 80.0);
            if (qFuzzyCompare(line->pos().y(), 0.5))
                accidentals = line->childItems().size();
        }
        EXPECT_EQ(staffLines, 5);
        EXPECT_EQ(accidentals, inCircle ? std::abs(c.fifths) : 0);
        ASSERT_EQ(scene->selectedItems().size(), inCircle ? 1 : 0);
        if (inCircle)
            EXPECT_EQ(scene->selectedItems().first()->data(0).toInt(), c.fifths);
    }
}

TEST_F(FifthsSceneTest, StepButtonsStepFromTheSelectedKey)
{
    using namespace fifthsscenetest;
    const struct {
        int selectedKey;   // 99: nothing selected
        bool up;
        int expected;
        const char* what;
    } cases[] = {
        {7, true, -4, "up from seven sharps wraps to four flats"},
        {-7, false, 4, "down from seven flats wraps to four sharps"},
        {6, true, 7, "up to seven sharps"},
        {-6, false, -7, "down to seven flats"},
        {99, true, 1, "up with nothing selected starts from C major"},
        {99, false, -1, "down with nothing selected starts from C major"},
        {2, false, 1, "down from D major"},
    };
    show(0);
    ASSERT_NE(scene->upButton(), nullptr);
    ASSERT_NE(scene->downButton(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->clearSelection();
        selected->clear();
        if (c.selectedKey != 99) {
            segmentOf(scene.get(), c.selectedKey)->setSelected(true);
            ASSERT_TRUE(waitForKeys(1));
        }
        selected->clear();
        clickButton(c.up ? scene->upButton() : scene->downButton());
        EXPECT_EQ(selected->count(), 0);
        ASSERT_TRUE(waitForKeys(1));
        EXPECT_EQ(keys(*selected), std::vector<int>{c.expected});
        EXPECT_EQ(scene->fifths(), c.expected);
        // The selection does not follow the step.
        if (c.selectedKey != 99) {
            ASSERT_EQ(scene->selectedItems().size(), 1);
            EXPECT_EQ(scene->selectedItems().first()->data(0).toInt(), c.selectedKey);
        } else {
            EXPECT_TRUE(scene->selectedItems().isEmpty());
        }
    }
}

TEST_F(FifthsSceneTest, SteppingTwiceFromDMajorReportsTheSameKey)
{
    using namespace fifthsscenetest;
    show(2);
    clickButton(scene->upButton());
    clickButton(scene->upButton());
    ASSERT_TRUE(waitForKeys(2));
    EXPECT_EQ(keys(*selected), (std::vector<int>{3, 3}));
}

TEST_F(FifthsSceneTest, AltWithAMnemonicSteps)
{
    using namespace fifthsscenetest;
    show(2);
    EXPECT_EQ(scene->downKey(), QKeySequence(Qt::ALT | Qt::Key_B));
    EXPECT_EQ(scene->upKey(), QKeySequence(Qt::ALT | Qt::Key_NumberSign));

    // The letters without Alt do nothing: the first report is that of Alt+#.
    QTest::keyClick(view.get(), Qt::Key_B);
    QTest::keyClick(view.get(), '#');
    QTest::keyClick(view.get(), '#', Qt::AltModifier);
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(keys(*selected).front(), 3);

    selected->clear();
    QTest::keyClick(view.get(), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(keys(*selected), std::vector<int>{1});
    // Alt with another letter is no step: the next report is the next step's.
    selected->clear();
    QTest::keyClick(view.get(), Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(view.get(), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(keys(*selected).front(), 1);
}

TEST_F(FifthsSceneTest, AltAloneReachesBothButtonsDownFirst)
{
    using namespace fifthsscenetest;
    show(0);
    QWidget* down = scene->downButton()->widget();
    QWidget* up = scene->upButton()->widget();
    AltWatcher watcher;
    down->installEventFilter(&watcher);
    up->installEventFilter(&watcher);
    QTest::keyPress(view.get(), Qt::Key_Alt);
    EXPECT_EQ(watcher.order, (std::vector<QObject*>{down, up}));
    QTest::keyRelease(view.get(), Qt::Key_Alt);
    // A plain letter goes to neither button.
    watcher.order.clear();
    QTest::keyClick(view.get(), Qt::Key_B);
    EXPECT_TRUE(watcher.order.empty());
}

TEST(FifthsScene, RegisteredButtonsAndTheirMnemonics)
{
    Zoreduv library;
    FifthsGraphicsScene scene(library.qobj());
    fifthsscenetest::AltWatcher watcher;
    auto* upButton = new QPushButton(QStringLiteral("Höher &z"));
    upButton->installEventFilter(&watcher);
    QGraphicsProxyWidget* up = scene.addWidget(upButton);
    scene.addStepButton(up, 1, true);
    EXPECT_EQ(scene.upButton(), up);
    EXPECT_EQ(scene.upKey(), QKeySequence(Qt::ALT | Qt::Key_Z));
    // Shown mnemonics: the button is told of Alt at once.
    EXPECT_EQ(watcher.order, std::vector<QObject*>{upButton});

    auto* downButton = new QPushButton(QStringLiteral("Tiefer &q"));
    downButton->installEventFilter(&watcher);
    QGraphicsProxyWidget* down = scene.addWidget(downButton);
    scene.addStepButton(down, 0, false);
    EXPECT_EQ(scene.downButton(), down);
    EXPECT_EQ(scene.downKey(), QKeySequence(Qt::ALT | Qt::Key_Q));
    EXPECT_EQ(watcher.order.size(), 1u);

    // A proxy of another widget is not a button.
    QGraphicsProxyWidget* label = scene.addWidget(new QWidget);
    scene.addStepButton(label, 1, true);
    EXPECT_EQ(scene.upButton(), up);
    scene.addStepButton(nullptr, -1, true);
    EXPECT_EQ(scene.downButton(), down);
}

TEST_F(FifthsSceneTest, BlockedSignalsChangeColoursButReportNothing)
{
    using namespace fifthsscenetest;
    show(2, false, true);
    click(labelPoint(4));
    FifthsSegmentItem* segment = segmentOf(scene.get(), 4);
    ASSERT_TRUE(segment->isSelected());
    EXPECT_EQ(segment->disc()->brush().color(), QColor(Qt::blue));
    EXPECT_EQ(segment->label()->color(), QColor(Qt::white));
    EXPECT_EQ(scene->fifths(), 4);
    // The next report, after the signals are free again, is the next click's.
    scene->blockSignals(false);
    click(labelPoint(-4));
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(keys(*selected).front(), -4);
}

TEST_F(FifthsSceneTest, BlockedWhileBuiltTheSceneReportsNoKey)
{
    using namespace fifthsscenetest;
    // The scene reports the key it selected while being built only once the
    // event loop runs: a host that blocks its signals at once hears nothing.
    QGraphicsScene* built = s_library->getKeyScene(5, Qt::white, false);
    built->blockSignals(true);
    site = qobject_cast<ZoreduvQObjSite*>(s_library->qobj());
    QSignalSpy spy(site, &ZoreduvQObjSite::si_keySceneFifthsSelected);
    auto* fifths = qobject_cast<FifthsGraphicsScene*>(built);
    ASSERT_NE(fifths, nullptr);
    // The short form: blue highlight, both buttons.
    EXPECT_NE(fifths->upButton(), nullptr);
    EXPECT_NE(fifths->downButton(), nullptr);
    ASSERT_EQ(fifths->selectedItems().size(), 1);
    auto* segment = dynamic_cast<FifthsSegmentItem*>(fifths->selectedItems().first());
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->fifths(), 5);
    EXPECT_EQ(segment->disc()->brush().color(), QColor(Qt::blue));
    // A step reports whatever the signals: its report comes after the build's would have.
    fifths->stepFifths(1);
    ASSERT_TRUE(testsupport::waitUntil([&spy] { return spy.count() >= 1; }));
    EXPECT_EQ(spy.at(0).at(0).toInt(), 6);
    delete built;
}

TEST_F(FifthsSceneTest, ButtonsOnlyWhenAskedFor)
{
    for (bool noButtons : {false, true}) {
        SCOPED_TRACE(noButtons);
        show(0, noButtons);
        int proxies = 0;
        QStringList texts;
        for (QGraphicsItem* item : scene->items()) {
            if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item)) {
                ++proxies;
                if (auto* button = qobject_cast<QAbstractButton*>(proxy->widget()))
                    texts << button->text();
            }
        }
        EXPECT_EQ(proxies, noButtons ? 0 : 2);
        EXPECT_EQ(scene->upButton() == nullptr, noButtons);
        EXPECT_EQ(scene->downButton() == nullptr, noButtons);
        if (!noButtons) {
            EXPECT_EQ(qobject_cast<QAbstractButton*>(scene->downButton()->widget())->text(), QStringLiteral("mehr &b"));
            EXPECT_EQ(qobject_cast<QAbstractButton*>(scene->upButton()->widget())->text(), QStringLiteral("mehr &#"));
            // Down at the lower left, up at the lower right, their lower edges on y = 150.
            EXPECT_LT(scene->downButton()->sceneBoundingRect().center().x(), -100.0);
            EXPECT_GT(scene->upButton()->sceneBoundingRect().center().x(), 100.0);
            EXPECT_DOUBLE_EQ(scene->upButton()->sceneBoundingRect().bottom(), 150.0);
        }
        // The scene's rectangle holds every item with a margin.
        const QRectF items = scene->itemsBoundingRect();
        EXPECT_TRUE(scene->sceneRect().contains(items));
        EXPECT_NEAR(scene->sceneRect().width(), items.width() * 1.06, 1e-6);
    }
}

TEST_F(FifthsSceneTest, PictureOfTheKeyChooser)
{
    // A smoke test: the scene paints its ring, labels, staff and buttons into
    // a picture that is kept for looking at (build/test-output).
    show(-3);
    const QRectF rect = scene->sceneRect();
    QImage image((rect.size() * 2.0).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene->render(&painter);
    }
    const QString folder = QStringLiteral(ONDIVO_BIN_DIR "/../test-output");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/key-chooser.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), image.size());

    std::set<QRgb> colours;
    int painted = 0;
    int bluish = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            colours.insert(p);
            painted += qAlpha(p) > 0 && p != qRgb(255, 255, 255) ? 1 : 0;
            bluish += qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(colours.size(), 50u);
    // The ring alone covers well over a third of its square.
    EXPECT_GT(painted, image.width() * image.height() / 3);
    // The selected key's disc in the highlight colour.
    EXPECT_GT(bluish, 100);
}
