// Editing the cells of the score-sound library's staff table in the voice
// setup panel with the dock unfolded: every column the table shows is
// changed by the user's clicks, keys or drags (texts and numbers in an
// editor in the cell, clef, sound and device from a list, the colour in the
// colour chooser, flags by a click, numbers by a drag), each change is one
// undo step of the document, and undoing it brings the layout back exactly.
// The right-click menu of the description column replaces the selected
// staves by an instrument template, again as one step.
#include "VoicesEditScene.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using editdocktest::DockScene;
using namespace voicesedittest;

namespace {

// Turns staff and voice numbers into mouse positions in the table, sends clicks, keys and drags
// there and checks the outcome in the document. Scene::open() has to succeed first, as it fills
// the pointers the tests work with. cellAt then finds a column by its heading and a line from the
// document's voice counts, so positions are worked out afresh for each edit. Results are read both
// from the lists of the VoiceTable and, through staffElement and soundElement, from its layout
// XML. The two table-driven tests undo each edit before the next, so their rows start from the
// same layout.
constexpr int kHeader = 22;
// Has to agree with the heights the table draws with, as does the header's 22. The middle of the
// first voice line is then at 22 + 20 / 2 = 32.
constexpr int kLine = 20;

// The view position of a voice line (voice -1: the first line) of a staff in
// the column with the heading; (-1,-1) when the column is not shown.
QPoint cellAt(Zezerer::systemTemplateEditor* editor, const RecogDoc& doc, const QString& heading, int staff, int voice)
{
    // Adds up the lines above the wanted one. With 2, 3, 1 and 1 voices, staff 2 begins at 22 + 2
    // * 20 + 3 * 20 = 122 and its first line is hit at 132.
    int top = kHeader;
    for (int s = 0; s < staff; ++s)
        top += kLine * doc.voiceTable().voicesPerStaff().value(s);
    top += kLine * std::max(voice, 0);
    for (QGraphicsItem* item : editor->scene()->items()) {
        auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item);
        // A cell may hold the same text as a heading, so the height decides: texts that start
        // above 10 lie in the header row. The point returned is 8 to the right of the heading's
        // left edge, inside its column.
        if (text && text->text() == heading && text->scenePos().y() < 10)
            return editor->mapFromScene(QPointF(text->scenePos().x() + 8, top + kLine / 2));
    }
    return QPoint(-1, -1);
}

// Delivers one event directly and returns when it has been handled. button is the one that caused
// the event and buttons the state after it, so a move has no button but keeps the left one held,
// and a release leaves none.
void mouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget* viewport, const QPoint& from, const QPoint& by)
{
    mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The move comes in two parts, so the result must depend on the whole way from the press. For
    // 12 pixels, cutting each move of 6 down to whole steps would give 1 + 1 = 2, where 12 / 4 = 3
    // is expected.
    mouse(viewport, QEvent::MouseMove, from + by / 2, Qt::NoButton, Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

// The element of a staff in the document's layout text.
QDomElement staffElement(const RecogDoc& doc, int staff)
{
    // Static, so that the tree behind the returned element outlives the call. Each call parses the
    // current layout into the same object; read an element before asking for the next one.
    static QDomDocument dom;
    dom.setContent(doc.voiceTable().layoutXml());
    QDomElement e = dom.documentElement().firstChildElement(QStringLiteral("staves")).firstChildElement(
        QStringLiteral("staffLayout"));
    // Staves are found by their order among the siblings. Past the last one the element becomes
    // null, and reading a null element gives empty text, so a caller's comparison fails instead of
    // crashing.
    for (int s = 0; s < staff && !e.isNull(); ++s)
        e = e.nextSiblingElement(QStringLiteral("staffLayout"));
    return e;
}

// Here voice counts within its staff, unlike the index into voiceSounds(), which runs on through
// the staves: voice 0 of staff 3 is entry 2 + 3 + 1 = 6 there.
QDomElement soundElement(const RecogDoc& doc, int staff, int voice)
{
    QDomElement e = staffElement(doc, staff).firstChildElement(QStringLiteral("sound"));
    for (int v = 0; v < voice && !e.isNull(); ++v)
        e = e.nextSiblingElement(QStringLiteral("sound"));
    return e;
}

template <class W>
W* cellEditor(Zezerer::systemTemplateEditor* editor, const char* name)
{
    // The editor of the last edit may wait hidden for its deletion.
    for (W* w : editor->viewport()->findChildren<W*>(QLatin1String(name)))
        if (w->isVisible())
            return w;
    // Null means that no editor of this kind is open, which the Escape test relies on.
    return nullptr;
}

// Holds the dock together with shortcuts into it. The three pointers are null until open()
// succeeds, and they belong to the dock, so they are of use only while this object lives.
struct Scene
{
    DockScene dock;
    RecogDoc* doc = nullptr;
    VoicesEditWidget* panel = nullptr;
    Zezerer::systemTemplateEditor* editor = nullptr;

    ::testing::AssertionResult open()
    {
        if (!dock.open(fourStavesText(), tagVoices))
            return ::testing::AssertionFailure() << "no transcription";
        doc = dock.opened;
        panel = dock.edit()->voicesEditWidget();
        // A missing panel and a missing editor end in the same failure below, so nothing after it
        // has to check for null.
        editor = panel ? panel->editorWidget() : nullptr;
        if (!editor)
            return ::testing::AssertionFailure() << "the score-sound library made no staff-template editor";
        // Unfolds the dock before any position is asked for; cellAt gives (-1,-1) for a column
        // that is not shown.
        panel->setEditorExpanded(true);
        // cellAt does not scroll, so the window has to be large enough for the clicks to land
        // inside the viewport.
        editor->window()->resize(1800, 900);
        if (!QTest::qWaitForWindowExposed(editor->window()))
            return ::testing::AssertionFailure() << "the window was not shown";
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST(StaffTableEdit, EveryColumnIsEditedAsOneUndoStepUndoneExactly)
{
    Scene s;
    ASSERT_TRUE(s.open());
    RecogDoc* doc = s.doc;
    Zezerer::systemTemplateEditor* editor = s.editor;
    QWidget* viewport = editor->viewport();
    // Every column the unfolded dock shows is edited by a case below.
    EXPECT_EQ(s.panel->expandedColumns.size(), 17);

    auto doubleClick = [viewport](const QPoint& at) { QTest::mouseDClick(viewport, Qt::LeftButton, {}, at); };
    // ASSERT_TRUE in this lambda leaves the lambda and not the test. A missing editor is reported
    // here, and the loop then goes on to its own checks.
    auto typeText = [editor](const QString& text) {
        auto* line = cellEditor<QLineEdit>(editor, "edCellText");
        ASSERT_TRUE(line) << "no text editor in the cell";
        // Nothing is cleared first: the cell ends up with exactly the typed text only if the
        // editor opens with its old text selected.
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    };
    auto typeNumber = [editor](const QString& text) {
        auto* spin = cellEditor<QSpinBox>(editor, "edCellNumber");
        ASSERT_TRUE(spin) << "no number editor in the cell";
        // The old number has to be selected as well, or typing 101 into a box that shows 80 would
        // not give 101.
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    };
    // No Return follows, so the one key in the list has to be the complete edit.
    auto listKey = [editor](int key) {
        auto* list = cellEditor<QComboBox>(editor, "edCellList");
        ASSERT_TRUE(list) << "no list in the cell";
        QTest::keyClick(list, Qt::Key(key));
    };

    struct Case
    {
        const char* heading;
        int staff;
        // Counted within the staff, while the checks index voices through the whole table: voice 2
        // of staff 1 is number 2 + 2 = 4. A value of -1 stands for a column of the staff.
        int voice;
        // Receives the cell's view position and does the whole edit, up to the key or click that
        // confirms it.
        std::function<void(const QPoint&)> edit;
        // Asked three times: it must be false before the edit, true after it and false again after
        // undo. The first answer proves that the fixture does not already hold the expected value.
        std::function<bool(const RecogDoc&)> changed;
        // Changing the number of voices inserts voices and has an undo text of its own; the other
        // columns share one.
        const char* undo;
    };
    // The edits capture the helpers and the editor by reference, so they may be called only while
    // this test's locals exist.
    const Case cases[] = {
        { "Farbe", 1, 2,
          [&](const QPoint& at) {
              doubleClick(at);
              // Reached while the chooser is still open, so the double click must not wait for the
              // chooser to close.
              auto* dialog = editor->findChild<QColorDialog*>(QStringLiteral("dlgCellColor"));
              ASSERT_TRUE(dialog && dialog->isVisible()) << "no colour chooser";
              QLineEdit* html = nullptr;
              // The chooser has several line edits, among them those inside its number boxes. The
              // one for the hex colour is recognised by its text, which begins with "#".
              for (QLineEdit* line : dialog->findChildren<QLineEdit*>())
                  if (line->text().startsWith(QLatin1Char('#')))
                      html = line;
              ASSERT_TRUE(html);
              // Without the selection the new colour would be typed into the old text instead of
              // replacing it.
              html->selectAll();
              QTest::keyClicks(html, QStringLiteral("#12ab34"));
              auto* box = dialog->findChild<QDialogButtonBox*>();
              ASSERT_TRUE(box);
              // Asks for the button by its role, so the language of its label does not matter.
              QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
          },
          [](const RecogDoc& d) { return d.voiceTable().voiceColors().value(4) == QColor(0x12, 0xab, 0x34); },
          "Stimmen einrichten" },
        { "Beschreibung", 1, -1, [&](const QPoint& at) { doubleClick(at); typeText(QStringLiteral("Melodie")); },
          [](const RecogDoc& d) { return d.voiceTable().staffDescrs().value(1) == QLatin1String("Melodie"); },
          "Stimmen einrichten" },
        { "Name", 2, -1, [&](const QPoint& at) { doubleClick(at); typeText(QStringLiteral("Oboe 2")); },
          [](const RecogDoc& d) {
              // The layout keeps the instrument's name twice, as an attribute and as a child
              // element. An edit has to change both, or the two would disagree.
              const QDomElement instrument = staffElement(d, 2).firstChildElement(QStringLiteral("instrument"));
              return instrument.attribute(QStringLiteral("name")) == QLatin1String("Oboe 2") &&
                  instrument.firstChildElement(QStringLiteral("name")).text() == QLatin1String("Oboe 2");
          },
          "Stimmen einrichten" },
        { "Abkürzung", 0, -1, [&](const QPoint& at) { doubleClick(at); typeText(QStringLiteral("Ob. 2")); },
          [](const RecogDoc& d) {
              // The abbreviation is stored twice in the same way.
              const QDomElement instrument = staffElement(d, 0).firstChildElement(QStringLiteral("instrument"));
              return instrument.attribute(QStringLiteral("abbrev")) == QLatin1String("Ob. 2") &&
                  instrument.firstChildElement(QStringLiteral("abbrev")).text() == QLatin1String("Ob. 2");
          },
          "Stimmen einrichten" },
        // A right click opens the cell's editor as a double click does.
        { "Schlüssel", 1, -1,
          [&](const QPoint& at) {
              QTest::mouseClick(viewport, Qt::RightButton, {}, at);
              listKey(Qt::Key_B); // "Bass"
          },
          [](const RecogDoc& d) { return d.voiceTable().staffClefs().value(1).IsBass(); }, "Stimmen einrichten" },
        { "Stimmen", 2, -1, [&](const QPoint& at) { doubleClick(at); typeNumber(QStringLiteral("2")); },
          [](const RecogDoc& d) { return d.voiceTable().voicesPerStaff() == QVector<int>({ 2, 3, 2, 1 }); },
          "Stimme(n) einfügen" },
        { "Klang", 0, 1, [&](const QPoint& at) { doubleClick(at); listKey(Qt::Key_Down); },
          [](const RecogDoc& d) {
              // One Down moves from the fixture's program 1 to the next, 2. Percussion has to stay
              // off, since the same sound record holds both.
              const ScoreSoundSound sound = d.voiceTable().voiceSounds().value(1);
              return sound.instr == 2 && !sound.percussion;
          },
          "Stimmen einrichten" },
        { "Lautstärke", 3, 0, [&](const QPoint& at) { doubleClick(at); typeNumber(QStringLiteral("101")); },
          [](const RecogDoc& d) { return d.voiceTable().voiceSounds().value(6).volume == 101; }, "Stimmen einrichten" },
        { "Panorama", 1, 1, [&](const QPoint& at) { doubleClick(at); typeNumber(QStringLiteral("-20")); },
          [](const RecogDoc& d) { return d.voiceTable().voiceSounds().value(3).panorama == -20; }, "Stimmen einrichten" },
        // 4 pixels a semitone to the right.
        { "Transposition", 2, 0, [&](const QPoint& at) { drag(viewport, at, QPoint(12, 0)); },
          [](const RecogDoc& d) { return d.voiceTable().staffTransposes().value(2) == 3; }, "Stimmen einrichten" },
        { "Abstand oben", 3, -1, [&](const QPoint& at) { doubleClick(at); typeNumber(QStringLiteral("9")); },
          [](const RecogDoc& d) { return d.voiceTable().staffDistTop().value(3) == 9; }, "Stimmen einrichten" },
        // Upwards counts up too.
        { "Abstand unten", 0, -1, [&](const QPoint& at) { drag(viewport, at, QPoint(0, -8)); },
          [](const RecogDoc& d) { return d.voiceTable().staffDistBottom().value(0) == 6; }, "Stimmen einrichten" },
        { "Gruppe", 1, -1, [&](const QPoint& at) { doubleClick(at); typeNumber(QStringLiteral("3")); },
          [](const RecogDoc& d) { return d.voiceTable().staffDistGroup().value(1) == 3; }, "Stimmen einrichten" },
        { "Taktstriche", 2, -1, [&](const QPoint& at) { QTest::mouseClick(viewport, Qt::LeftButton, {}, at); },
          [](const RecogDoc& d) {
              return staffElement(d, 2)
                         .firstChildElement(QStringLiteral("notation"))
                         .firstChildElement(QStringLiteral("barlines"))
                         .attribute(QStringLiteral("mode")) == QLatin1String("external");
          },
          "Stimmen einrichten" },
        { "Kanal", 1, 0, [&](const QPoint& at) { doubleClick(at); typeNumber(QStringLiteral("5")); },
          [](const RecogDoc& d) { return d.voiceTable().voiceSounds().value(2).preferredChannel == 5; },
          "Stimmen einrichten" },
        { "Perkussion", 3, 0, [&](const QPoint& at) { QTest::mouseClick(viewport, Qt::LeftButton, {}, at); },
          [](const RecogDoc& d) { return d.voiceTable().voiceSounds().value(6).percussion; }, "Stimmen einrichten" },
        { "Gerät", 0, 0, [&](const QPoint& at) { doubleClick(at); listKey(Qt::Key_Down); },
          [](const RecogDoc& d) {
              // The rest of the device's name depends on the sounds installed, so only its prefix
              // is fixed. The XML attribute must carry the same text as the list entry.
              const QString device = d.voiceTable().voiceSounds().value(0).device;
              return device.startsWith(QLatin1String("SF2: ")) &&
                  soundElement(d, 0, 0).attribute(QStringLiteral("device")) == device;
          },
          "Stimmen einrichten" },
    };
    // Together with the count of expanded columns above, this fails when a column is added without
    // a case for it.
    EXPECT_EQ(int(sizeof(cases) / sizeof(cases[0])), 17);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        // Layout, tagged values and undo index are recorded before the edit; the undo at the end
        // of the pass has to bring back the layout and the values.
        const QString before = doc->voiceTable().layoutXml();
        const QVector<int> values = valueTags(*doc);
        const int steps = doc->editor()->index();
        // Worked out again in each pass, because the lines depend on the current voice counts.
        const QPoint at = cellAt(editor, *doc, QString::fromUtf8(c.heading), c.staff, c.voice);
        // Stops the test here, as a click at (-1,-1) would meet no cell and the later failures
        // would mislead.
        ASSERT_NE(at, QPoint(-1, -1)) << "column not shown";
        EXPECT_FALSE(c.changed(*doc));
        c.edit(at);
        // Lets queued events run before the document is read.
        QApplication::processEvents();
        EXPECT_TRUE(c.changed(*doc)) << qPrintable(doc->voiceTable().layoutXml());
        EXPECT_EQ(doc->editor()->index(), steps + 1);
        QString text;
        doc->editor()->undoText(&text);
        EXPECT_EQ(text, QString::fromUtf8(c.undo));
        EXPECT_TRUE(aligned(*doc));
        // The table shows the document's layout.
        EXPECT_EQ(editor->content(), doc->voiceTable().layoutXml().toUtf8());
        RecogSel sel;
        // Goes back to the index from before the edit. This is also what gives the next case an
        // unchanged layout to start from.
        doc->editor()->setIndex(steps, &sel);
        // Compared as text, so an attribute that is added, dropped or moved by edit and undo would
        // show even if the values were equal.
        EXPECT_EQ(doc->voiceTable().layoutXml(), before);
        EXPECT_EQ(valueTags(*doc), values);
        EXPECT_FALSE(c.changed(*doc));
    }
}

// Every number column both ways: dragged (a quarter of the pixels the mouse
// moves right or up is added, a quarter of those left or down taken off) and
// typed into the cell's spin box. Each row names the value before, written
// down from the fixture (four staves, voices 2, 3, 1, 1; volume 80, panorama,
// transposition, group and channel 0, distances above and below 4), and the
// value after.
TEST(StaffTableEdit, EveryNumberColumnIsEditedByADragAndInItsSpinBox)
{
    Scene s;
    ASSERT_TRUE(s.open());
    RecogDoc* doc = s.doc;
    Zezerer::systemTemplateEditor* editor = s.editor;
    QWidget* viewport = editor->viewport();

    struct Row
    {
        const char* heading;
        int staff;
        int voice;              // -1: a column of the staff
        QPoint drag;            // (0,0): typed into the spin box instead
        // Decides how the row is edited: null means a drag by the field above, any text is typed
        // into the spin box.
        const char* typed;
        std::function<int(const RecogDoc&)> value;
        int before;
        int after;
    };
    // Makes a reader for one int field of one voice; the voice counts through the whole table, not
    // within its staff.
    const auto sound = [](int voice, int ScoreSoundSound::*field) {
        return [voice, field](const RecogDoc& d) { return d.voiceTable().voiceSounds().value(voice).*field; };
    };
    // Makes a reader for one of the staff lists. A staff missing from the list reads as -999,
    // which no row expects; a default of 0 could pass for a real value.
    const auto staffValue = [](int staff, const QVector<int>& (VoiceTable::*list)() const) {
        return [staff, list](const RecogDoc& d) { return (d.voiceTable().*list)().value(staff, -999); };
    };
    // Both directions of one drag add up: (12,-4) is 12 to the right and 4 up, 16 pixels in all,
    // so the channel goes from 0 to 4. Likewise (0,-12) takes a distance from 4 to 4 + 12 / 4 = 7.
    const Row rows[] = {
        // Voice 5 is the only voice of staff 2, voice 6 of staff 3.
        { "Lautstärke", 2, 0, QPoint(20, 0), nullptr, sound(5, &ScoreSoundSound::volume), 80, 85 },
        { "Lautstärke", 3, 0, QPoint(), "101", sound(6, &ScoreSoundSound::volume), 80, 101 },
        { "Panorama", 0, 1, QPoint(-16, 0), nullptr, sound(1, &ScoreSoundSound::panorama), 0, -4 },
        { "Panorama", 1, 1, QPoint(), "-20", sound(3, &ScoreSoundSound::panorama), 0, -20 },
        { "Transposition", 2, 0, QPoint(12, 0), nullptr, staffValue(2, &VoiceTable::staffTransposes), 0, 3 },
        { "Transposition", 1, 0, QPoint(), "-5", staffValue(1, &VoiceTable::staffTransposes), 0, -5 },
        { "Abstand oben", 1, -1, QPoint(0, -12), nullptr, staffValue(1, &VoiceTable::staffDistTop), 4, 7 },
        { "Abstand oben", 3, -1, QPoint(), "9", staffValue(3, &VoiceTable::staffDistTop), 4, 9 },
        { "Abstand unten", 0, -1, QPoint(0, -8), nullptr, staffValue(0, &VoiceTable::staffDistBottom), 4, 6 },
        { "Abstand unten", 2, -1, QPoint(), "12", staffValue(2, &VoiceTable::staffDistBottom), 4, 12 },
        { "Gruppe", 0, -1, QPoint(8, 0), nullptr, staffValue(0, &VoiceTable::staffDistGroup), 0, 2 },
        { "Gruppe", 1, -1, QPoint(), "3", staffValue(1, &VoiceTable::staffDistGroup), 0, 3 },
        { "Kanal", 0, 1, QPoint(12, -4), nullptr, sound(1, &ScoreSoundSound::preferredChannel), 0, 4 },
        { "Kanal", 1, 0, QPoint(), "5", sound(2, &ScoreSoundSound::preferredChannel), 0, 5 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.heading) + (row.typed ? " typed" : " dragged"));
        const QString before = doc->voiceTable().layoutXml();
        const int steps = doc->editor()->index();
        const QPoint at = cellAt(editor, *doc, QString::fromUtf8(row.heading), row.staff, row.voice);
        ASSERT_NE(at, QPoint(-1, -1)) << "column not shown";
        // The value after a drag is reckoned from the one before, so another start would make the
        // row meaningless.
        ASSERT_EQ(row.value(*doc), row.before);
        if (row.typed) {
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
            auto* spin = cellEditor<QSpinBox>(editor, "edCellNumber");
            ASSERT_TRUE(spin) << "no number editor in the cell";
            // Typing replaces the number, so a box that opened with a wrong value would go
            // unnoticed without this check.
            EXPECT_EQ(spin->value(), row.before) << "the spin box starts from another value";
            QTest::keyClicks(spin, QString::fromUtf8(row.typed));
            QTest::keyClick(spin, Qt::Key_Return);
        } else {
            drag(viewport, at, row.drag);
        }
        QApplication::processEvents();
        EXPECT_EQ(row.value(*doc), row.after);
        // The two moves of a drag must not file steps of their own; press, moves and release
        // together are one.
        EXPECT_EQ(doc->editor()->index(), steps + 1) << "not one undo step";
        // The table shows the document's layout.
        EXPECT_EQ(editor->content(), doc->voiceTable().layoutXml().toUtf8());
        RecogSel sel;
        doc->editor()->setIndex(steps, &sel);
        EXPECT_EQ(doc->voiceTable().layoutXml(), before);
        EXPECT_EQ(row.value(*doc), row.before);
    }
}

TEST(StaffTableEdit, EscapeLeavesACellUnchangedAndAnUnmovedDragFilesNothing)
{
    Scene s;
    ASSERT_TRUE(s.open());
    RecogDoc* doc = s.doc;
    const int steps = doc->editor()->index();
    const QString before = doc->voiceTable().layoutXml();
    // First of three attempts that must leave the document alone: text typed and given up, the
    // same text confirmed, and a drag without movement.
    QTest::mouseDClick(s.editor->viewport(), Qt::LeftButton, {}, cellAt(s.editor, *doc, QStringLiteral("Name"), 1, -1));
    auto* line = cellEditor<QLineEdit>(s.editor, "edCellText");
    ASSERT_TRUE(line);
    QTest::keyClicks(line, QStringLiteral("Anders"));
    QTest::keyClick(line, Qt::Key_Escape);
    QApplication::processEvents();
    // Hidden editors are skipped by the search, so this holds as soon as the editor is closed,
    // even if it has not been deleted yet.
    EXPECT_FALSE(cellEditor<QLineEdit>(s.editor, "edCellText"));
    // The same text again is no change.
    QTest::mouseDClick(s.editor->viewport(), Qt::LeftButton, {}, cellAt(s.editor, *doc, QStringLiteral("Name"), 1, -1));
    // Looked up again, because the editor of the first attempt is finished and its pointer must
    // not be used further.
    line = cellEditor<QLineEdit>(s.editor, "edCellText");
    ASSERT_TRUE(line);
    // Return confirms the text the editor opened with, so the edit ends normally but with an equal
    // value.
    QTest::keyClick(line, Qt::Key_Return);
    // Press, two moves and release at the same point.
    drag(s.editor->viewport(), cellAt(s.editor, *doc, QStringLiteral("Kanal"), 0, 0), QPoint(0, 0));
    // One check serves the three attempts: nothing is undone in between, so a step from any of
    // them would have moved the index on.
    EXPECT_EQ(doc->editor()->index(), steps);
    EXPECT_EQ(doc->voiceTable().layoutXml(), before);
}

TEST(StaffTableEdit, TemplateMenuReplacesTheSelectedStavesInOneStep)
{
    Scene s;
    ASSERT_TRUE(s.open());
    RecogDoc* doc = s.doc;
    Zezerer::systemTemplateEditor* editor = s.editor;
    QWidget* viewport = editor->viewport();
    const QString before = doc->voiceTable().layoutXml();
    const int steps = doc->editor()->index();

    // Staves 1 and 3 selected by clicks; the right click on staff 3's
    // description keeps the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellAt(editor, *doc, QStringLiteral("Beschreibung"), 1, -1));
    // Control adds staff 3 to the selection; a plain click would replace it.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                      cellAt(editor, *doc, QStringLiteral("Beschreibung"), 3, -1));
    ASSERT_EQ(editor->selectedStaves(), Zezerer::ScoreLayoutSel({ 1, 3 }));
    QTest::mouseClick(viewport, Qt::RightButton, {}, cellAt(editor, *doc, QStringLiteral("Beschreibung"), 3, -1));
    // The menu is found while it is open, so the right click must return without waiting for a
    // choice.
    auto* menu = editor->findChild<QMenu*>(QStringLiteral("menuStaffTemplates"));
    ASSERT_TRUE(menu && menu->isVisible()) << "no template menu";
    EXPECT_EQ(editor->selectedStaves(), Zezerer::ScoreLayoutSel({ 1, 3 }));

    // By keys: down to the woodwinds, right into them, down to the
    // B-flat clarinet, Return.
    auto walkTo = [](QMenu* m, const QString& text) {
        // No entry may be active before the first Down, hence the null check. The limit of 60 keys
        // ends the walk when the text is not in the menu, and the result is then false.
        for (int i = 0; i < 60 && !(m->activeAction() && m->activeAction()->text() == text); ++i)
            QTest::keyClick(m, Qt::Key_Down);
        return m->activeAction() && m->activeAction()->text() == text;
    };
    ASSERT_TRUE(walkTo(menu, QStringLiteral("Holzbläser")));
    QTest::keyClick(menu, Qt::Key_Right);
    // The active entry cannot be null here, as walkTo has just found it.
    QMenu* woodwinds = menu->activeAction()->menu();
    ASSERT_TRUE(woodwinds && woodwinds->isVisible());
    ASSERT_TRUE(walkTo(woodwinds, QStringLiteral("Klarinette in B")));
    QTest::keyClick(woodwinds, Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(doc->editor()->index(), steps + 1);
    QString text;
    doc->editor()->undoText(&text);
    EXPECT_EQ(text, QStringLiteral("Stimmen einrichten"));
    const VoiceTable& table = doc->voiceTable();
    // Staves 0 and 2 were not selected and keep their descriptions.
    EXPECT_EQ(table.staffDescrs(), QStringList({ "Staff 1", "Klarinette in B", "Staff 3", "Klarinette in B" }));
    // The template replaces the instrument but leaves the number of voices, so the three voices of
    // staff 1 remain.
    EXPECT_EQ(table.voicesPerStaff(), QVector<int>({ 2, 3, 1, 1 }));
    // A clarinet in B flat sounds two semitones below the written note, hence -2 on the two
    // replaced staves.
    EXPECT_EQ(table.staffTransposes(), QVector<int>({ 0, -2, 0, -2 }));
    EXPECT_TRUE(table.staffClefs().value(3).IsTreble());
    QVector<int> programs;
    for (const ScoreSoundSound& sound : table.voiceSounds())
        programs << sound.instr;
    // One entry for each voice: 2 to 4 belong to staff 1 and 6 to staff 3. Entry 5 is the voice of
    // staff 2 and keeps program 1. Counted from 0, 71 is the clarinet of General MIDI.
    EXPECT_EQ(programs, QVector<int>({ 1, 1, 71, 71, 71, 1, 71 }));
    for (int staff : { 1, 3 }) {
        const QDomElement instrument = staffElement(*doc, staff).firstChildElement(QStringLiteral("instrument"));
        EXPECT_EQ(instrument.attribute(QStringLiteral("name")), QStringLiteral("Klarinette in B"));
        EXPECT_EQ(instrument.attribute(QStringLiteral("abbrev")), QStringLiteral("Klar."));
        EXPECT_EQ(instrument.firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Klarinette in B"));
    }
    EXPECT_TRUE(aligned(*doc));

    RecogSel sel;
    // A single step back has to restore both staves, since they were replaced in one.
    doc->editor()->setIndex(steps, &sel);
    EXPECT_EQ(doc->voiceTable().layoutXml(), before);
    // The undo reloads the table.
    VoiceTable shown;
    // Reads the table's own text into a fresh VoiceTable, so that what the table shows is compared
    // and not the document with itself.
    shown.setLayoutXml(QString::fromUtf8(editor->content()));
    EXPECT_EQ(shown.staffDescrs(), doc->voiceTable().staffDescrs());
    EXPECT_EQ(shown.staffTransposes(), QVector<int>({ 0, 0, 0, 0 }));
}
