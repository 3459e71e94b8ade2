// The score clipboard: the fragments copying writes, the pastes of notes, sections, graphic
// objects and pictures, and the refusal of clipboard data that cannot be trusted.
#include "../drawobj/SolidPng.h"
#include "../scoreedit/DrawObjEditTestSupport.h"
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "ScoreEditStepCheck.h"
#include "api/ZoreduvImpl.h"
#include "base/ZoreduvClipboard.h"
#include "drawobj/AnchorMode.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreClipboardFragment.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/XmlFragmentBuffer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <quazip/quazip.h>

#include <functional>
#include <memory>

namespace scoreclipboardtest {

// Both ends lie in one voice, and object indices count the clef, key and meter too: in "treble 4/4
// c4 d e f |" the notes are objects 2 to 5, and 6 is behind the last. The object at the end index
// is outside the range, so 2 to 4 covers c and d. Giving the larger index first makes a backwards
// range, and tests reach into another system by overwriting cursor.system afterwards.
TSelection range(int system, int stave, int voice, int from, int to)
{
    TSelection sel;
    sel.anchor = TPos(system, stave, voice, from, 0, 0, 0);
    sel.cursor = TPos(system, stave, voice, to, 0, 0, 0);
    return sel;
}

// A range whose ends coincide: it marks an insertion point and covers no object.
TSelection cursorAt(int system, int stave, int voice, int object)
{
    return range(system, stave, voice, object, object);
}

// Lists direct children only, in document order, so an expected list pins both which elements are
// written and their sequence.
QStringList childNames(XmlNode node)
{
    QStringList names;
    for (XmlNode c = node.firstChild(); !c.isEmpty(); c = c.nextSibling())
        names.append(QString::fromLatin1(c.name()));
    return names;
}

// The fragment's document under format, read back as a paste reads it.
QStringList fragmentNames(const QMimeData* mime, const QString& format, const char* root,
                          ClipboardFragment& fragment)
{
    // The parsed document stays in the caller's fragment, so a test can go on into fragment.root
    // after comparing the names. The placeholder cannot be an element name, so unreadable data
    // shows up as a plain mismatch in the list.
    if (!mime || !fragment.Read(mime->data(format), root))
        return {QStringLiteral("<unreadable>")};
    return childNames(fragment.root);
}

// A real encoded picture of 4 by 3 pixels, small enough to build anew wherever a test needs image
// bytes.
QByteArray pngBytes()
{
    return solidPng(4, 3, Qt::red, QImage::Format_ARGB32);
}

// Returns a bare pointer without an owner; the callers pass it straight to InsertDrawObj.
CPixmapObj* picture()
{
    auto* obj = new CPixmapObj;
    obj->SetImage(QStringLiteral("png"), pngBytes());
    return obj;
}

// A zip container of the given entries (name, bytes), as a hostile clipboard may offer it.
QByteArray container(const QList<QPair<QString, QByteArray>>& entries)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    QuaZip zip(&device);
    // The codec has to be set before the entries are added, because it decides how their names are
    // encoded.
    zip.setFileNameCodec("UTF-8");
    // An archive that cannot be created gives an empty array instead of half-written bytes.
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto& entry : entries)
        ScoreFileContainer::writeEntry(zip, entry.first, entry.second);
    // Closing writes the central directory at the end of the archive. Before that the bytes are no
    // complete zip, so they may only be returned afterwards.
    zip.close();
    return bytes;
}

// The text spells out every note's length, so "c4 d e f" in a test score reads back as "c4 d4 e4
// f4". Stave and voice default to the first ones.
QString voiceText(Score& score, int system, int stave = 0, int voice = 0)
{
    return scoretext::compactVoice(*scoreCommandTestVoice(score, system, stave, voice));
}

} // namespace scoreclipboardtest

namespace scoreclipboardtest {

TEST(ScoreClipboard, CopyingWritesTheFragmentOfTheSelectionsShape)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble key:8 4/4 c4 d e f | 3/4 g a b |"),
                                        QStringLiteral("treble key:8 3/4 c4 d e | f g a |"),
                                        QStringLiteral("treble key:8 3/4 c4 d e | f g a |")});
    // Clef, key, meter and six notes make 9 here, so 9 is the index behind the last object of the
    // third system.
    const int n2 = scoreCommandTestVoice(*score, 2)->NNoteObjs();
    struct Row {
        const char* what;
        TSelection sel;
        QString format;
        const char* root;
        QStringList names;
        int systems;   // "system" elements under "systems"
    };
    // From the very first object of the second system to behind the last of the third: both
    // systems are covered completely, which is what makes them "systems" rather than stave
    // fragments.
    TSelection whole = range(1, 0, 0, 0, n2);
    whole.cursor.system = 2;
    // Starts at d in the first system and stops before e in the second. Neither system is covered
    // completely, so the copy has a first and a last part with nothing between.
    TSelection partial = range(0, 0, 0, 4, 5);
    partial.cursor.system = 1;
    // The same ends two systems apart: the second system now lies wholly inside the selection and
    // is copied as a system between the two parts.
    TSelection mixed = range(0, 0, 0, 4, 5);
    mixed.cursor.system = 2;
    // Objects 5 to 7 are e, f and the 3/4 meter, so the copied order is chord, chord, timeSign
    // although the anchor is at the far end.
    TSelection backwards = range(0, 0, 0, 8, 5);
    const Row rows[] = {
        // The three chords after the meter change: clef and key in effect, no meter.
        {"three chords", range(0, 0, 0, 8, 11), ZoreduvClipboard::notesFormat(), "voiceFragment",
         {"clefSign", "keySign", "chord", "chord", "chord"}, 0},
        {"a backwards range is copied in voice order", backwards, ZoreduvClipboard::notesFormat(), "voiceFragment",
         {"clefSign", "keySign", "chord", "chord", "timeSign"}, 0},
        {"from the second object to the middle of the next system", partial, ZoreduvClipboard::sectionsFormat(),
         "scoreFragment", {"staveFragment1", "staveFragment2"}, 0},
        {"two whole systems", whole, ZoreduvClipboard::sectionsFormat(), "scoreFragment", {"systems"}, 2},
        {"a first part, a whole system and a last part", mixed, ZoreduvClipboard::sectionsFormat(), "scoreFragment",
         {"staveFragment1", "systems", "staveFragment2"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts as true so that the check below proves clipboardData reported success itself.
        bool failed = true;
        std::unique_ptr<QMimeData> mime(score->clipboardData(row.sel, &failed));
        ASSERT_TRUE(mime);
        EXPECT_FALSE(failed);
        // Comparing the whole list, not just asking for the format, also shows that no second
        // format is offered.
        EXPECT_EQ(mime->formats(), QStringList{row.format});
        ClipboardFragment fragment;
        EXPECT_EQ(fragmentNames(mime.get(), row.format, row.root, fragment), row.names);
        // Rows without a "systems" element expect 0 here, so this also catches whole systems
        // written where only parts belong.
        EXPECT_EQ(fragment.root.firstChild("systems").childCount("system"), row.systems);
    }
}

// A stave drawn without key signature (percussion flag, percussion default
// clef, single-line staff) copies its section fragments without one.
TEST(ScoreClipboard, SectionsOfStavesWithoutKeySignatureCopyNone)
{
    struct Row {
        const char* what;
        // Changes the stave layout after the score is built and before the copy, so the rows
        // differ in nothing else.
        std::function<void(CStaveLayout*)> setUp;
        QStringList names;   // the first voice fragment's first children
    };
    // Only the first three children are compared. The copy starts at d, behind the written clef,
    // key and meter, so the clef and key come from what is in effect there. Where the key is
    // dropped, the second chord moves up into the third place.
    const QStringList withKey{"clefSign", "keySign", "chord"};
    const QStringList withoutKey{"clefSign", "chord", "chord"};
    const Row rows[] = {
        {"a normal stave", [](CStaveLayout*) {}, withKey},
        {"the percussion flag", [](CStaveLayout* l) { l->percussion = true; }, withoutKey},
        {"a percussion default clef",
         [](CStaveLayout* l) { l->defaultClef = Clef(Clef::FORM_PERCUSSION, Clef::LINE_2, Clef::OCT_NORMAL); },
         withoutKey},
        {"a single-line staff", [](CStaveLayout* l) { l->notelines.SetSingleLine(); }, withoutKey},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto score = scoreCommandTestScore({QStringLiteral("treble key:8 4/4 c4 d e f | g1 |"),
                                            QStringLiteral("treble key:8 4/4 c4 d e f | g1 |")});
        // Must run before clipboardData, since the fragment is written from the layout as it
        // stands at that moment.
        row.setUp(score->layout.StaveLayout(0));
        // From d in the first system to e in the second, so both ends are partial and the copy
        // contains staveFragment1 and staveFragment2.
        TSelection sections = range(0, 0, 0, 4, 4);
        sections.cursor.system = 1;
        bool failed = true;
        std::unique_ptr<QMimeData> mime(score->clipboardData(sections, &failed));
        ASSERT_TRUE(mime);
        EXPECT_FALSE(failed);
        ClipboardFragment fragment;
        ASSERT_EQ(fragmentNames(mime.get(), ZoreduvClipboard::sectionsFormat(), "scoreFragment", fragment),
                  (QStringList{"staveFragment1", "staveFragment2"}));
        const XmlNode voice = fragment.root.firstChild("staveFragment1").firstChild("voiceFragment");
        // The fragment goes on with the remaining notes; cutting it to three names keeps the row
        // about the signature alone.
        EXPECT_EQ(childNames(voice).mid(0, 3), row.names);
    }
}

TEST(ScoreClipboard, CopyingChangesNothingAndEmitsNothing)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g1 |"),
                                        QStringLiteral("treble 4/4 c4 d e f | g1 |")});
    // The test goes through the document, not through clipboardData directly, because the signals
    // watched below are the document's.
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Taken before the spies and the copies, so any trace a copy leaves in the score shows as a
    // difference.
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    // One copy inside a voice and one across two systems, so both the notes and the sections path
    // are covered.
    TSelection notes = range(0, 0, 0, 3, 6);
    TSelection sections = range(0, 0, 0, 3, 4);
    sections.cursor.system = 1;
    EXPECT_TRUE(doc->editCopy(notes));
    EXPECT_TRUE(doc->editCopy(sections));
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    // The score is fresh, so index 0 means that neither copy opened an undo step.
    EXPECT_EQ(score->UndoRedoIndex(), 0);
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(ScoreClipboard, WhatCanBeCopied)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    NoteObj* chord = scoreCommandTestVoice(*score)->GetNoteObj(2);
    NoteObj* other = scoreCommandTestVoice(*score)->GetNoteObj(3);
    // Two pictures hang on c and one on d. That allows a selection of several objects on one
    // anchor as well as one spread over two anchors.
    chord->InsertDrawObj(picture());
    chord->InsertDrawObj(picture());
    other->InsertDrawObj(picture());
    const TPos at = TPos(0, 0, 0, 2, 0, 0, 0);
    const TPos atOther = TPos(0, 0, 0, 3, 0, 0, 0);
    TSelection one = cursorAt(0, 0, 0, 2);
    // An entry is the position of the anchoring object plus the index of the graphic object on it;
    // index 1 below is the second picture on the same chord.
    one.drawObjs = {SelDrawObjEntry{at, 0}};
    TSelection two = one;
    two.drawObjs.append(SelDrawObjEntry{at, 1});
    TSelection twoAnchors = one;
    twoAnchors.drawObjs.append(SelDrawObjEntry{atOther, 0});
    // The head and lyrics selections use the same two positions as the copyable range in the last
    // row, so only the head index or the lyrics mode can be what makes them uncopyable.
    TSelection head = range(0, 0, 0, 2, 3);
    head.head = 0;
    TSelection lyrics = range(0, 0, 0, 2, 3);
    lyrics.lyricsMode = true;
    struct Row {
        const char* what;
        TSelection sel;
        bool copyable;
    };
    // Graphic objects count before the position: the first row has a mere cursor, which is refused
    // without them, and becomes copyable through its one entry.
    const Row rows[] = {
        {"one graphic object", one, true},
        {"two graphic objects of one anchor", two, true},
        {"graphic objects of two anchors", twoAnchors, false},
        {"a cursor", cursorAt(0, 0, 0, 2), false},
        {"a note head", head, false},
        {"a lyrics cursor", lyrics, false},
        {"a range", range(0, 0, 0, 2, 3), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(doc->canEditCopy(row.sel), row.copyable);
    }

    // One picture offers its image too, two do not.
    std::unique_ptr<QMimeData> single(score->clipboardData(one, nullptr));
    // The image is an extra beside the fragment, so another program can take the picture while a
    // paste here still gets the complete object.
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->hasFormat(ZoreduvClipboard::drawObjsFormat()));
    EXPECT_TRUE(single->hasImage());
    std::unique_ptr<QMimeData> pair(score->clipboardData(two, nullptr));
    ASSERT_TRUE(pair);
    EXPECT_TRUE(pair->hasFormat(ZoreduvClipboard::drawObjsFormat()));
    EXPECT_FALSE(pair->hasImage());
    ClipboardFragment fragment;
    // One "drawObjs" element holds both objects; they are not written as two separate parents.
    EXPECT_EQ(fragmentNames(pair.get(), ZoreduvClipboard::drawObjsFormat(), "drawObjParent", fragment),
              QStringList{"drawObjs"});
    EXPECT_EQ(fragment.root.firstChild("drawObjs").childCount("drawObj"), 2);
}

TEST(ScoreClipboard, NotesRoundTripIntoAFillerAndOverASelection)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 s1 |"),
                                        QStringLiteral("treble 4/4 g4 a b c' |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Objects 2 and 3, that is c and d; the same data serves both pastes below.
    std::unique_ptr<QMimeData> mime(score->clipboardData(range(0, 0, 0, 2, 4), nullptr));
    ASSERT_TRUE(mime);

    // Into the whole-bar filler at its start: the notes take its place, the filler keeps the rest.
    TSelection sel = cursorAt(1, 0, 0, 2);
    // The lambda hands the paste's own result to the step check, together with the name the undo
    // step must carry. The paste is still in place afterwards, as the next lines read it.
    EXPECT_TRUE(scoreEditStepCheck(
        *score, [&] { return doc->pasteData(sel, mime.get()); }, "Noten etc. aus Zwischenablage einfügen"));
    // The first 18 characters end with the s of the filler. How the remaining half bar is spelled
    // is left open.
    EXPECT_EQ(voiceText(*score, 1).toStdString().substr(0, 18), std::string("treble 4/4 c4 d4 s"));
    // The two quarters must be taken out of the filler's length: if it kept its whole bar, this
    // system would end later than the first.
    EXPECT_TRUE(scoreCommandTestVoice(*score, 1)->endTime == scoreCommandTestVoice(*score, 0)->endTime);
    // Clef, meter, c and d are objects 0 to 3, so the cursor stands on the rest of the filler,
    // ready for the next paste behind the notes.
    EXPECT_EQ(sel.cursor.object, 4);

    // Over a selection of two notes: the selection is replaced in the same one step.
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    // Counted relative to the current index, because the paste into the filler is already on the
    // undo stack.
    const int steps = score->UndoRedoIndex();
    TSelection over = range(2, 0, 0, 3, 5);   // a and b
    EXPECT_TRUE(doc->pasteData(over, mime.get()));
    EXPECT_EQ(score->UndoRedoIndex(), steps + 1);
    // Two quarters replace two quarters, so c' stays where it was in the bar.
    EXPECT_EQ(voiceText(*score, 2).toStdString(), std::string("treble 4/4 g4 c4 d4 c'4 |"));
    TSelection undoSel;
    // A single undo has to bring back the replaced a and b as well as remove the pasted notes.
    EXPECT_TRUE(score->Undo(undoSel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
}

TEST(ScoreClipboard, PastedNotesShiftTheirTransposableSymbolsToTheKey)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble key:8 4/4 c4 d e f |"),
                                        QStringLiteral("treble key:9 4/4 s1 |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    NoteObj* chord = scoreCommandTestVoice(*score, 0)->GetNoteObj(3);
    auto* symbol = new CTransposableObj;
    // Each slot gets a variant, so whichever index the paste selects has an object behind it.
    for (int slot = 0; slot < CTransposableObj::SlotCount; ++slot)
        symbol->SetVariant(slot, new CSimpleTextObj(nullptr, L"X"));
    // A known starting slot: the expected index below is computed from 0.
    symbol->SetIndex(0);
    chord->InsertDrawObj(symbol);
    // Read from the source chord before copying, to compare with the pasted chord.
    const QVector<int> pitches = scoretext::pitchesOf(*static_cast<NChord*>(chord));
    std::unique_ptr<QMimeData> mime(score->clipboardData(range(0, 0, 0, 3, 5), nullptr));
    ASSERT_TRUE(mime);
    // With a key signature in the voice the filler is object 3, not 2 as in the scores without
    // one.
    TSelection sel = cursorAt(1, 0, 0, 3);
    ASSERT_TRUE(doc->pasteData(sel, mime.get()));
    const NoteObj* pasted = scoreCommandTestVoice(*score, 1)->GetNoteObj(3);
    ASSERT_TRUE(pasted && pasted->Type() == NoteObj::TypeChord);
    ASSERT_EQ(pasted->NDrawObjs(), 1);
    // G major to D major: -5 semitones for the symbol, the notes keep their pitches.
    EXPECT_EQ(pasted->GetDrawObj(0)->GetIndex(), NoteObj::TransposedVariantIndex(0, -5));
    // Guards the comparison above: if the computed index were 0 as well, a symbol that was never
    // shifted would pass it.
    EXPECT_NE(pasted->GetDrawObj(0)->GetIndex(), 0);
    EXPECT_EQ(scoretext::pitchesOf(*static_cast<const NChord*>(pasted)), pitches);
}

TEST(ScoreClipboard, PasteFormatsInTheirOrderOfPreference)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    NoteObj* chord = scoreCommandTestVoice(*score)->GetNoteObj(3);
    chord->InsertDrawObj(new CSimpleTextObj(nullptr, L"dolce"));
    // The text was put on the chord directly, without an edit command, so the chord's node in the
    // kept tree has to be brought up to date by hand.
    score->UpdateNoteObjNode(chord, nullptr);
    TSelection textSel = cursorAt(0, 0, 0, 3);
    textSel.drawObjs = {SelDrawObjEntry{TPos(0, 0, 0, 3, 0, 0, 0), 0}};
    // A text, not a picture, so the fragment's source has no image of its own; the rows add the
    // raster picture separately.
    std::unique_ptr<QMimeData> draw(score->clipboardData(textSel, nullptr));
    std::unique_ptr<QMimeData> notes(score->clipboardData(range(0, 0, 0, 3, 4), nullptr));
    ASSERT_TRUE(draw && notes);
    const QImage image = QImage::fromData(pngBytes(), "PNG");
    struct Row {
        const char* what;
        bool notes, draw, svg, image;
        bool pastable;
        ZoreduvDoc::PasteFormat format;
        const char* step;
    };
    // The rows go down the order of preference by leaving out the winner of the row before. The
    // step name depends on what arrives: a single text object gives its own kind, while the
    // pictures have names for vector and raster.
    const Row rows[] = {
        {"notes win over graphic objects", true, true, false, true, true, ZoreduvDoc::PasteFragment,
         "Noten etc. aus Zwischenablage einfügen"},
        {"graphic objects win over a picture", false, true, true, true, true, ZoreduvDoc::PasteFragment,
         "Einfach-Text aus Zwischenablage einfügen"},
        {"a vector picture wins over a raster one", false, false, true, true, true, ZoreduvDoc::PasteVector,
         "Vektorgrafik aus Zwischenablage"},
        {"a raster picture", false, false, false, true, true, ZoreduvDoc::PasteRaster,
         "Rastergrafik aus Zwischenablage"},
        {"nothing usable", false, false, false, false, false, ZoreduvDoc::PasteFragment, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Fresh data for each row holds exactly the formats the row asks for; a format left over
        // from an earlier row would change which one wins.
        QMimeData data;
        if (row.notes)
            data.setData(ZoreduvClipboard::notesFormat(), notes->data(ZoreduvClipboard::notesFormat()));
        if (row.draw)
            data.setData(ZoreduvClipboard::drawObjsFormat(), draw->data(ZoreduvClipboard::drawObjsFormat()));
        if (row.svg)
            data.setData(QStringLiteral("image/svg+xml"),
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
        if (row.image)
            data.setImageData(image);
        TSelection sel = cursorAt(0, 0, 0, 4);
        // Starts as raster, so the fragment and vector rows show that the call really set it.
        ZoreduvDoc::PasteFormat format = ZoreduvDoc::PasteRaster;
        EXPECT_EQ(doc->canPasteData(sel, &data, &format), row.pastable);
        // With nothing pastable there is no format to compare and no step to make.
        if (!row.pastable)
            continue;
        EXPECT_EQ(format, row.format);
        if (row.format == ZoreduvDoc::PasteFragment) {
            EXPECT_TRUE(scoreEditStepCheck(*score, [&] { return doc->pasteData(sel, &data); }, row.step));
            continue;
        }
        // A picture: one named step that undo takes back and redo makes again (the embedded
        // file's name is numbered afresh when its element is written anew).
        bool pasted = false;
        // The step check needs a callable without a result here, so the paste's answer is carried
        // out through the captured flag and checked separately.
        EXPECT_TRUE(drawObjEditTestStep(*score, [&] { pasted = doc->pasteData(sel, &data); }));
        EXPECT_TRUE(pasted);
        QString name;
        EXPECT_TRUE(score->UndoName(name));
        EXPECT_EQ(name.toStdString(), std::string(row.step));
        // The pasted picture is left selected, as the single entry of the selection.
        EXPECT_EQ(sel.drawObjs.size(), 1);
    }
}

TEST(ScoreClipboard, GraphicObjectsPasteOntoTheObjectAtTheCursor)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e s4 |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    NoteObj* chord = scoreCommandTestVoice(*score)->GetNoteObj(2);
    auto* first = new CSimpleTextObj(nullptr, L"dolce");
    // Set explicitly, because the two pastes below differ in whether this automatic placement
    // survives.
    first->SetPlacement(AnchorMode::PlacementAuto);
    chord->InsertDrawObj(first);
    chord->InsertDrawObj(new CSimpleTextObj(nullptr, L"espr."));
    score->UpdateNoteObjNode(chord, nullptr);
    TSelection both = cursorAt(0, 0, 0, 2);
    // Both entries have the same anchor, c, and differ only in the index; objects on two anchors
    // could not be copied.
    both.drawObjs = {SelDrawObjEntry{TPos(0, 0, 0, 2, 0, 0, 0), 0}, SelDrawObjEntry{TPos(0, 0, 0, 2, 0, 0, 0), 1}};
    std::unique_ptr<QMimeData> mime(score->clipboardData(both, nullptr));
    ASSERT_TRUE(mime);

    // Refused on a filler rest and behind the last object, and where anchor and cursor differ.
    EXPECT_FALSE(doc->canPasteData(cursorAt(0, 0, 0, 5), mime.get(), nullptr));
    EXPECT_FALSE(doc->canPasteData(cursorAt(0, 0, 0, 6), mime.get(), nullptr));
    EXPECT_FALSE(doc->canPasteData(range(0, 0, 0, 2, 4), mime.get(), nullptr));

    // Two objects: "Grafikobjekte ..."; without automatic placement they arrive manual, placed once.
    score->useAutoPlacement = false;
    // On d, a plain cursor on a chord, which is an allowed target.
    TSelection sel = cursorAt(0, 0, 0, 3);
    EXPECT_TRUE(scoreEditStepCheck(
        *score, [&] { return doc->pasteData(sel, mime.get()); }, "Grafikobjekte aus Zwischenablage einfügen"));
    const NoteObj* target = scoreCommandTestVoice(*score)->GetNoteObj(3);
    ASSERT_EQ(target->NDrawObjs(), 2);
    EXPECT_TRUE(target->GetDrawObj(0)->IsManualPlacement());
    EXPECT_EQ(target->GetDrawObj(0)->rawAnchor, 1);
    // Both new objects are selected afterwards, not just the last one.
    EXPECT_EQ(sel.drawObjs.size(), 2);

    // With automatic placement they keep what the fragment says.
    score->useAutoPlacement = true;
    // Pasted onto e and not again onto d, so index 0 is the newly pasted first object and not one
    // left from the paste before.
    TSelection again = cursorAt(0, 0, 0, 4);
    ASSERT_TRUE(doc->pasteData(again, mime.get()));
    EXPECT_TRUE(scoreCommandTestVoice(*score)->GetNoteObj(4)->GetDrawObj(0)->IsAutoPlacement());
}

// Gives the stave layouts their descriptions in order; names without a layout and layouts without
// a name are passed over. Pasted sections are matched to staves by these descriptions, or by stave
// order where they do not match.
void nameLayouts(Score& score, const QList<const wchar_t*>& names)
{
    for (int i = 0; i < names.size() && i < score.layout.NStaveLayouts(); ++i)
        score.layout.StaveLayout(i)->description = names.at(i);
    // The descriptions were assigned directly, so the kept tree still has the old ones. It is
    // dropped first and then written anew; otherwise the comparisons of tree and model would start
    // from a stale tree.
    score.xmlTree = XmlNode();
    score.UpdateScoreNode(6);
}

// Both ends name stave 0 and voice 0, and allStaves extends the selection to the other staves. For
// example, (0, 2, 0, 4) takes the objects 2 and 3 of the upper voice and what stands there in the
// lower staves.
TSelection sections(int system, int from, int toSystem, int to)
{
    TSelection sel = range(system, 0, 0, from, to);
    sel.cursor.system = toSystem;
    sel.allStaves = true;
    return sel;
}


TEST(ScoreClipboard, SectionsPasteIntoTheCursorsSystemAndAsNewSystems)
{
    auto source = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |"),
                                         QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 g4 a b c' |"),
                                         QStringLiteral("treble 4/4 e4 f g a | ; bass 4/4 e4 f g a |")});
    nameLayouts(*source, {L"Sopran", L"Bass"});
    // The first copy is c and d of the first system, a lone first part. The second runs from e in
    // the first system to behind f in the third, with the middle system whole, so it has all three
    // parts.
    std::unique_ptr<QMimeData> first(source->clipboardData(sections(0, 2, 0, 4), nullptr));
    std::unique_ptr<QMimeData> all(source->clipboardData(sections(0, 4, 2, 4), nullptr));
    ASSERT_TRUE(first && all);
    const char* step = "Systemabschnitte aus Zwischenablage einfügen";

    // Only a first part: into the cursor's system at the cursor time, nothing split.
    {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 g4 a b c' |")});
        nameLayouts(*score, {L"Sopran", L"Bass"});
        TSelection sel = cursorAt(0, 0, 0, 3);
        EXPECT_TRUE(scoreEditStepCheck(*score, [&] { return score->zoreduvDoc->pasteData(sel, first.get()); }, step));
        EXPECT_EQ(score->NSystems(), 1);
        // The c and d go in behind g, and the bar line falls after four quarters again, now behind
        // a instead of c'.
        EXPECT_EQ(voiceText(*score, 0, 0).toStdString(), std::string("treble 4/4 g4 c4 d4 a4 | b4 c'4"));
        EXPECT_EQ(voiceText(*score, 0, 1).toStdString(), std::string("bass 4/4 g4 c4 d4 a4 | b4 c'4"));
    }
    // All three parts: the system is split at the cursor, the whole system goes between.
    {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 g4 a b c' |")});
        nameLayouts(*score, {L"Sopran", L"Bass"});
        TSelection sel = cursorAt(0, 0, 0, 3);
        EXPECT_TRUE(scoreEditStepCheck(*score, [&] { return score->zoreduvDoc->pasteData(sel, all.get()); }, step));
        // Splitting the one system gives two, and the inserted whole system makes three.
        ASSERT_EQ(score->NSystems(), 3);
        // Before the cut the system keeps g and gets the first part, e and f. The last part goes
        // in front of the remaining a, b and c' in the third system.
        EXPECT_EQ(voiceText(*score, 0, 0).toStdString(), std::string("treble 4/4 g4 e4 f4"));
        EXPECT_EQ(voiceText(*score, 1, 0).toStdString(), std::string("treble 4/4 g4 a4 b4 c'4 |"));
        EXPECT_EQ(voiceText(*score, 2, 0).toStdString(), std::string("treble e4 f4 a4 b4 | c'4"));
        // The cursor stands on the object that followed the insertion point.
        EXPECT_EQ(sel.cursor.system, 2);
        EXPECT_EQ(scoreCommandTestVoice(*score, 2)->GetNoteObj(sel.cursor.object),
                  scoreCommandTestVoice(*score, 2)->GetNoteObj(3));   // the a that stood behind the cursor
    }
}

TEST(ScoreClipboard, SectionsPasteGoesInWhereEveryVoiceHasATime)
{
    auto source = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |")});
    nameLayouts(*source, {L"Sopran", L"Bass"});
    std::unique_ptr<QMimeData> first(source->clipboardData(sections(0, 2, 0, 4), nullptr));
    ASSERT_TRUE(first);
    const char* step = "Systemabschnitte aus Zwischenablage einfügen";

    struct Row {
        const char* what;
        int stave;
        int object;
        const char* treble;
        const char* bass;
        // Where the pasted notes start and the index behind them. Two notes per voice go in, so
        // the cursor is always two above the anchor: 2 and 4, or 4 and 6.
        int anchorObject;
        int cursorObject;
    };
    // The upper stave has two halves and the bass four quarters. Object 3 of the bass is d at the
    // first quarter, where the upper stave has no start; object 4 is e at the half, where both
    // voices start a note.
    const Row rows[] = {
        // The half note of the upper stave sounds across the bass's d: the paste goes in at the
        // last time both voices share, in front of the half note and the bass's c.
        {"cursor inside a held note", 1, 3, "treble 4/4 c4 d4 c2 | d2", "bass 4/4 c4 d4 c4 d4 | e4 f4", 2, 4},
        {"cursor at a shared time", 1, 4, "treble 4/4 c2 c4 d4 | d2", "bass 4/4 c4 d4 c4 d4 | e4 f4", 4, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c2 d2 | ; bass 4/4 c4 d e f |")});
        nameLayouts(*score, {L"Sopran", L"Bass"});
        // The cursor is put on the bass in both rows, because only the voice with the shorter
        // notes can stand at a time the other one does not share.
        TSelection sel = cursorAt(0, row.stave, 0, row.object);
        // Cleared after the set-up, so that a set flag below can only come from the paste check.
        score->modified = false;
        EXPECT_TRUE(scoreEditStepCheck(*score, [&] { return score->zoreduvDoc->pasteData(sel, first.get()); }, step));
        EXPECT_TRUE(score->modified);   // the automatic backup will save it
        EXPECT_EQ(voiceText(*score, 0, 0).toStdString(), std::string(row.treble));
        EXPECT_EQ(voiceText(*score, 0, 1).toStdString(), std::string(row.bass));
        // The pasted staves stand selected: from where they went in to behind them, on all staves.
        EXPECT_TRUE(sel.allStaves);
        EXPECT_EQ(sel.anchor.system, 0);
        // The selection keeps to the cursor's own stave even though the paste went into all of
        // them.
        EXPECT_EQ(sel.anchor.stave, 1);
        EXPECT_EQ(sel.anchor.object, row.anchorObject);
        EXPECT_EQ(sel.cursor.stave, 1);
        EXPECT_EQ(sel.cursor.object, row.cursorObject);
    }
}

TEST(ScoreClipboard, CutTakesTheNotesToTheClipboardInOneStep)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 s1 |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Emptied first, so the notes found further down must come from this cut.
    QGuiApplication::clipboard()->clear();
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    const int steps = score->UndoRedoIndex();

    TSelection sel = range(0, 0, 0, 3, 5);   // d and e
    ASSERT_TRUE(doc->canEditCut(sel));
    ASSERT_TRUE(doc->editCut(sel));
    EXPECT_EQ(score->UndoRedoIndex(), steps + 1);
    // Only the change is checked; what fills the place of the cut notes is left open.
    EXPECT_NE(voiceText(*score, 0).toStdString(), std::string("treble 4/4 c4 d4 e4 f4 |"));

    // What was cut pastes elsewhere as it stood.
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clipboard && clipboard->hasFormat(ZoreduvClipboard::notesFormat()));
    TSelection into = cursorAt(1, 0, 0, 2);
    ASSERT_TRUE(doc->pasteData(into, clipboard));
    // The whole-bar filler gives up half its length to d and e; the comparison stops at the s of
    // what is left of it.
    EXPECT_EQ(voiceText(*score, 1).toStdString().substr(0, 18), std::string("treble 4/4 d4 e4 s"));

    // Undoing both steps gives back the score as it was.
    TSelection undoSel;
    // Two undos for two steps: first the paste, then the cut. A cut that made separate steps for
    // copying and deleting would not be back at the start here.
    EXPECT_TRUE(score->Undo(undoSel));
    EXPECT_TRUE(score->Undo(undoSel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);

    // Nothing selected: nothing to cut, and the clipboard keeps what it had.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    TSelection none = cursorAt(0, 0, 0, 3);
    EXPECT_FALSE(doc->canEditCut(none));
    EXPECT_FALSE(doc->editCut(none));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(ScoreClipboard, ADamagedSystemUndoesTheWholePaste)
{
    // The fragment passes the fit test, but its system holds no stave and cannot be read. The
    // selection it was to replace had already been deleted: that deletion is undone too.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |")});
    nameLayouts(*score, {L"Sopran"});
    QMimeData data;
    // A valid archive with the right root and one empty system element, so the refusal comes from
    // reading the system and not from opening the data.
    data.setData(ZoreduvClipboard::sectionsFormat(),
                 container({{XmlFragmentBuffer::EntryName,
                             "<scoreFragment><systems><system/></systems></scoreFragment>"}}));
    const int systems = score->NSystems();
    // d and e are selected, so the paste has something to delete before it reaches the damaged
    // system.
    TSelection sel = range(0, 0, 0, 3, 5);
    EXPECT_FALSE(scoreEditStepCheck(*score, [&] { return score->zoreduvDoc->pasteData(sel, &data); }, ""));
    // The message constants are UTF-8 bytes, so they are decoded before comparing; both sides go
    // through std::string to be readable in a failure.
    EXPECT_EQ(score->lastError.toStdString(),
              QString::fromUtf8(ClipboardFragment::SystemDamagedText).toStdString());
    EXPECT_EQ(score->NSystems(), systems);
    // No step is left open: the next edit is a step of its own that undo takes back alone.
    QString name;
    // Nothing was edited before the paste, so a name here could only belong to a step the failed
    // paste left behind.
    EXPECT_FALSE(score->UndoName(name));
}

TEST(ScoreClipboard, SectionsPasteByStaveOrderPadsAndTakesStemDirections)
{
    auto source = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |")});
    nameLayouts(*source, {L"Geige", L"Cello"});
    // Set before copying and on the second stave only, so the fragment has one voice with a fixed
    // direction and one without.
    scoreCommandTestVoice(*source, 0, 1)->stemDir = -1;
    std::unique_ptr<QMimeData> mime(source->clipboardData(sections(0, 2, 0, 4), nullptr));
    ASSERT_TRUE(mime);
    const char* step = "Systemabschnitte aus Zwischenablage einfügen";

    // Order mode with the cursor on the third of three staves: the two elements go to the second
    // and third staves, the first stave gets rests of the pasted length.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 g4 a b c' | ; treble 4/4 g4 a b c' | ; "
                                                       "bass 4/4 g4 a b c' |")});
    // None of these names occurs in the source, so matching by description finds nothing and the
    // stave order decides.
    nameLayouts(*score, {L"Sopran", L"Alt", L"Bass"});
    TSelection sel = cursorAt(0, 2, 0, 2);
    EXPECT_TRUE(scoreEditStepCheck(*score, [&] { return score->zoreduvDoc->pasteData(sel, mime.get()); }, step));
    // The rest r2 is as long as the pasted c and d together. It keeps the first stave in step with
    // the other two, where g also starts at the half.
    EXPECT_EQ(voiceText(*score, 0, 0).toStdString(), std::string("treble 4/4 r2 g4 a4 | b4 c'4"));
    EXPECT_EQ(voiceText(*score, 0, 1).toStdString(), std::string("treble 4/4 c4 d4 g4 a4 | b4 c'4"));
    EXPECT_EQ(voiceText(*score, 0, 2).toStdString(), std::string("bass 4/4 c4 d4 g4 a4 | b4 c'4"));

    // A stave created for the paste takes the voice's fixed stem direction.
    auto target = scoreCommandTestScore({QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 g4 a b c' |"),
                                         QStringLiteral("treble 4/4 g4 a b c' |")});
    // The names are the source's, so the staves are matched by description. The second system has
    // no stave for the second layout, which is why the paste must create one there.
    nameLayouts(*target, {L"Geige", L"Cello"});
    TSelection at = cursorAt(1, 0, 0, 2);
    EXPECT_TRUE(scoreEditStepCheck(*target, [&] { return target->zoreduvDoc->pasteData(at, mime.get()); }, step));
    ASSERT_EQ(target->System(1)->NStaves(), 2);
    EXPECT_EQ(scoreCommandTestVoice(*target, 1, 1)->stemDir, -1);
    // The existing upper stave matches a source voice without a fixed direction and stays at 0.
    EXPECT_EQ(scoreCommandTestVoice(*target, 1, 0)->stemDir, 0);
}

TEST(ScoreClipboard, RefusedPastesChangeNothing)
{
    auto wide = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 | ; treble 4/4 c4 | ; bass 4/4 c4 |")});
    nameLayouts(*wide, {L"Geige", L"Bratsche", L"Cello"});
    // Clef, meter and one note are the whole voice, so the range 0 to 3 covers the system
    // completely and is copied as a system, as the check below confirms.
    std::unique_ptr<QMimeData> threeStaves(wide->clipboardData(sections(0, 0, 0, 3), nullptr));
    ASSERT_TRUE(threeStaves);
    ClipboardFragment check;
    ASSERT_EQ(fragmentNames(threeStaves.get(), ZoreduvClipboard::sectionsFormat(), "scoreFragment", check),
              QStringList{"systems"});

    const QByteArray chordXml = "<voiceFragment><clefSign clef=\"treble\"/><keySign key=\"C\"/></voiceFragment>";
    QByteArray fiftyVoices = "<scoreFragment><staveFragment1 layout=\"X\">";
    // Runs up to and including 50, so 51 voices are written and the last one has index 50.
    for (int v = 0; v <= 50; ++v)
        fiftyVoices += "<voiceFragment/>";
    fiftyVoices += "</staveFragment1></scoreFragment>";
    const QByteArray entry = XmlFragmentBuffer::EntryName;
    struct Row {
        const char* what;
        QString format;
        QByteArray data;
        const char* error;
    };
    // The rows go from broken containers to contents that can be parsed but do not fit. Three
    // staves are offered to a score with a single layout, and the last row spoils an archive with
    // a second entry whose name starts with "../".
    const Row rows[] = {
        {"no fragment entry", ZoreduvClipboard::notesFormat(), container({{"other.xml", chordXml}}),
         ClipboardFragment::DamagedText},
        {"the wrong root", ZoreduvClipboard::notesFormat(),
         container({{entry, "<scoreFragment><systems/></scoreFragment>"}}), ClipboardFragment::DamagedText},
        {"no zip archive at all", ZoreduvClipboard::notesFormat(), "<voiceFragment/>",
         ClipboardFragment::DamagedText},
        {"too many staves", ZoreduvClipboard::sectionsFormat(),
         threeStaves->data(ZoreduvClipboard::sectionsFormat()), ClipboardFragment::TooManyText},
        {"a voice index of 50", ZoreduvClipboard::sectionsFormat(), container({{entry, fiftyVoices}}),
         ClipboardFragment::TooManyText},
        {"an entry name leaving its folder", ZoreduvClipboard::notesFormat(),
         container({{entry, chordXml}, {"../obj_____1.png", pngBytes()}}), ClipboardFragment::DamagedText},
    };
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    nameLayouts(*score, {L"Sopran"});
    // A refused paste works on its own data object, and this marker shows that the system
    // clipboard was left alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QMimeData data;
        data.setData(row.format, row.data);
        // Cleared for each row; otherwise the same message from the row before would pass for this
        // one.
        score->lastError.clear();
        QSignalSpy changed(score->zoreduvDoc, &ZoreduvDoc::si_docChanged);
        // A real selection of two notes, not a cursor: a paste that deleted first and checked
        // afterwards would be noticed here.
        TSelection sel = range(0, 0, 0, 3, 5);
        EXPECT_FALSE(scoreEditStepCheck(*score, [&] { return score->zoreduvDoc->pasteData(sel, &data); }, ""));
        EXPECT_EQ(score->lastError.toStdString(), QString::fromUtf8(row.error).toStdString());
        // No change signal may be sent, not even a pair for a change and its reversal.
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }
}

TEST(ScoreClipboard, OversizedEntriesAreRefusedBeforeTheyAreRead)
{
    // An entry whose recorded size passes the reader's bound: the directory alone refuses it.
    QByteArray archive = container({{XmlFragmentBuffer::EntryName, "<voiceFragment/>"}});
    // This is the signature of a zip central directory record. With one entry there is one such
    // record, and searching from the end finds it behind the entry's data.
    const int directory = archive.lastIndexOf("PK\x01\x02");
    // The local header of the entry comes first in the archive, so a found record lies above 0; -1
    // would mean there is none.
    ASSERT_GT(directory, 0);
    // One byte above the limit, the smallest size that has to be refused.
    const quint32 huge = quint32(ScoreFileContainer::MaxEntryBytes + 1);
    // The uncompressed size is a four-byte field at offset 24 of the record, lowest byte first:
    // 0x01020304 would be stored as 04 03 02 01.
    for (int k = 0; k < 4; ++k)
        archive[directory + 24 + k] = char((huge >> (8 * k)) & 0xFF);
    ClipboardFragment fragment;
    // The root name is right and the stored contents are only a few bytes long, so the recorded
    // size is the one thing that can lead to the refusal.
    EXPECT_FALSE(fragment.Read(archive, "voiceFragment"));
    EXPECT_EQ(fragment.error, QString::fromUtf8(ClipboardFragment::DamagedText));
}

} // namespace scoreclipboardtest
