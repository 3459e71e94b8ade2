// A score's gallery through its exported interface: listing, insertion,
// reordering, removal and renaming as undo steps, gallery files of the XML
// and the legacy kind written and imported into another score, and the
// files an import refuses, which leave gallery and undo list as they were.
#include "../drawobj/SolidPng.h"
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "drawobj/CLineObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/ChordSymbolProducer.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "fileformat/XmlNode.h"
#include "layout/ZoreduvGallery.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ZipIndex.h"
#include "scoreedit/TSelection.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace gallerytest {

// What the gallery holds, object by object as XML, with the names.
struct GalleryState
{
    // A name belongs to the object at the same index. The lists are kept apart because a score may
    // hold objects without names, in which case this one is shorter.
    QStringList names;
    QList<QByteArray> objects;
    // Both lists are compared in order, so the same objects in another sequence count as a
    // different state.
    bool operator==(const GalleryState& other) const { return names == other.names && objects == other.objects; }
};

// Objects are compared by their XML and not by address, because undo and import may put other
// instances in their place. Only the frame is returned. Whatever an object stores in the local
// archive is dropped here and has to be checked separately, as the import test does with the
// picture's bytes.
QByteArray objectXml(DrawObj* obj)
{
    XmlNode frame = XmlNode::createTopNode("drawObj");
    ZipIndex archive;
    obj->WriteZRDX(frame, &archive);
    obj->WriteBasic(frame);
    return frame.toByteArray(false);
}

// Called once to fill a picture and again for the bytes expected after reading it back, so each
// call has to yield the same bytes.
QByteArray pngBytes()
{
    return solidPng(4, 3, Qt::blue);
}

// GoogleTest uses this operator to print both states when a comparison fails. It must stay in the
// namespace of GalleryState, or argument-dependent lookup no longer finds it.
std::ostream& operator<<(std::ostream& out, const GalleryState& state)
{
    out << state.names.join(QLatin1Char('|')).toStdString();
    for (const QByteArray& o : state.objects)
        out << "\n  " << o.constData();
    return out;
}

class GalleryTest : public XmlStateTest
{
protected:
    // The base is set up before the first score is built. If the folder could not be made, the
    // fatal assertion ends SetUp and GoogleTest skips the test body, so no test runs without a
    // score.
    void SetUp() override
    {
        XmlStateTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        score = makeScore();
    }
    // Both scores are destroyed here by hand. Left to the fixture's destructor they would outlive
    // the base's TearDown.
    void TearDown() override
    {
        other.reset();
        score.reset();
        XmlStateTest::TearDown();
    }

    static std::unique_ptr<Score> makeScore()
    {
        std::unique_ptr<Score> made(scoretext::score({QStringLiteral("treble c4 d4 e4 f4")}));
        made->UpdateScoreNode(6);
        return made;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    static ZoreduvGallery* galleryOf(const std::unique_ptr<Score>& s) { return s->zoreduvGallery; }
    ZoreduvGallery* gallery() const { return score->zoreduvGallery; }
    // The result is a copy by value. It stays valid when a later edit, undo or redo deletes the
    // gallery's objects, which lets a test take it as its reference first and change the score
    // afterwards.
    static GalleryState stateOf(const std::unique_ptr<Score>& s)
    {
        GalleryState state;
        state.names = s->galleryNames;
        for (DrawObj* obj : qAsConst(s->galleryObjects))
            state.objects.append(objectXml(obj));
        return state;
    }
    GalleryState state() const { return stateOf(score); }
    int undoSteps() const { return score->undoList.current; }
    QString lastStepName() const
    {
        QString name;
        score->UndoName(name);
        return name;
    }

    // Texts "t0" .. named "N0" ..: put in directly, no step.
    void fillTexts(int count)
    {
        // Text and name carry the same digit, "t3" and "N3" for example, so a test can tell after
        // a move whether the name still stands at its object.
        for (int i = 0; i < count; ++i) {
            const std::wstring text = L"t" + std::to_wstring(i);
            score->galleryObjects.append(new CSimpleTextObj(nullptr, text.c_str()));
            score->galleryNames.append(QStringLiteral("N%1").arg(i));
        }
        // The lists were filled without the gallery's own edit methods, so its node has to be
        // brought in line by hand.
        score->UpdateGalleryNode(nullptr);
    }
    // The texts of the gallery's objects in order.
    QString order() const
    {
        // The cast is unchecked, so this may be called only while every object in the gallery is a
        // CSimpleTextObj. The leading "t" is cut off: "t3", "t0", "t1" give "301".
        QString letters;
        for (DrawObj* obj : qAsConst(score->galleryObjects))
            letters += static_cast<CSimpleTextObj*>(obj)->text.mid(1);
        return letters;
    }
    // Undo, then redo, of the last step restore before and after exactly.
    void expectUndoRedo(const GalleryState& before, const char* what)
    {
        // The caller must have made exactly one step since it took the before state. The score is
        // left redone, so the edit is still in effect for what follows. A failed assertion leaves
        // this helper but not the calling test.
        const GalleryState after = state();
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel)) << what;
        EXPECT_EQ(state(), before) << what;
        ASSERT_TRUE(score->Redo(sel)) << what;
        EXPECT_EQ(state(), after) << what;
    }

    // The text is parsed first, so a slip in a test's XML fails here instead of passing later as a
    // refused file. The root element is not checked, which lets a test pack a wrong one on
    // purpose.
    void writeXmlGallery(const QString& file, const QByteArray& xml)
    {
        ZipIndex archive;
        const XmlNode root = XmlNode::parseString(xml);
        ASSERT_FALSE(root.isEmpty()) << xml.constData();
        ASSERT_TRUE(archive.WriteToFile(file, root, QStringLiteral("zrgx.xml")));
    }

    // Each test has its own fixture object and thus its own folder, which is removed with its
    // files when the fixture is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<Score> score;
    // Null until a test assigns a score; galleryOf and stateOf dereference it without a check.
    std::unique_ptr<Score> other;
};

// The moved objects keep their gallery order, not the order in which the indices are passed: {4,
// 0} moved to the end gives 12304, with 0 before 4.
TEST_F(GalleryTest, MovesReorderTheObjectsAndTheirNamesAsOneStep)
{
    const struct {
        QVector<int> indices;
        // Names a gap in the list as it is before the move: 3 is the gap in front of object 3, and
        // 5 the end of five objects.
        int target;
        bool moved;
        const char* order;
        // Index of the first moved object afterwards, which is the target less the moved indices
        // below it: 3 - 2 = 1 for {0, 1}, and 5 - 2 = 3 for {4, 0}. A refused move is expected to
        // leave -1.
        int newTarget;
    } cases[] = {
        {{0, 1}, 3, true, "20134", 1},
        {{3}, 0, true, "30124", 0},
        {{4, 0}, 5, true, "12304", 3},
        {{1, 2}, 2, false, "01234", -1},   // the order stays
        {{}, 2, false, "01234", -1},
        {{2, 2}, 0, false, "01234", -1},   // not distinct
        {{5}, 0, false, "01234", -1},      // outside
    };
    for (const auto& c : cases) {
        score = makeScore();
        fillTexts(5);
        const GalleryState before = state();
        const int steps = undoSteps();
        // Created after the texts are filled in, so that it counts the signals of the move alone.
        // It is bound to this round's gallery and goes before the next round replaces the score.
        QSignalSpy changed(gallery(), &ZoreduvGallery::si_changed);
        int newTarget = -1;
        EXPECT_EQ(gallery()->moveObjs(c.indices, c.target, &newTarget), c.moved) << c.order;
        EXPECT_EQ(order(), QString::fromLatin1(c.order));
        EXPECT_EQ(newTarget, c.newTarget) << c.order;
        EXPECT_EQ(undoSteps(), steps + (c.moved ? 1 : 0)) << c.order;
        EXPECT_EQ(changed.count(), c.moved ? 1 : 0) << c.order;
        // A refused move has recorded no step, so an undo here would have nothing of its own to
        // take back.
        if (!c.moved)
            continue;
        // Each name travels with its object.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(gallery()->objName(i), QStringLiteral("N") + QChar::fromLatin1(c.order[i])) << c.order;
        EXPECT_EQ(lastStepName(), QStringLiteral("Galerie-Objekt(e) umordnen"));
        expectUndoRedo(before, c.order);
    }
}

TEST_F(GalleryTest, RemovalRenamingAndInsertionAreStepsAndNoOpsAreNot)
{
    fillTexts(5);
    GalleryState before = state();
    int steps = undoSteps();
    // The indices refer to the list before the call and need no order. Removed one after the other
    // from the shrinking list, 3, 0, 2 would leave objects 1 and 2 instead of 1 and 4.
    gallery()->removeObjs({3, 0, 2});
    EXPECT_EQ(order(), QStringLiteral("14"));
    EXPECT_EQ(gallery()->objNames(), QStringList({"N1", "N4"}));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(lastStepName(), QStringLiteral("Galerie-Objekt(e) löschen"));
    expectUndoRedo(before, "remove");

    steps = undoSteps();
    gallery()->removeObjs({});
    // One index outside refuses the whole request, so object 0 stays as well.
    gallery()->removeObjs({0, 2});   // 2 is outside
    // Object 1 already has this name; the next two indices lie just outside the valid range 0 to
    // 1.
    gallery()->renameObj(1, QStringLiteral("N4"));
    gallery()->renameObj(-1, QStringLiteral("x"));
    gallery()->renameObj(2, QStringLiteral("x"));
    EXPECT_EQ(undoSteps(), steps) << "nothing recorded";
    EXPECT_EQ(order(), QStringLiteral("14"));

    before = state();
    gallery()->renameObj(1, QStringLiteral("Coda"));
    EXPECT_EQ(gallery()->objNames(), QStringList({"N1", "Coda"}));
    EXPECT_EQ(lastStepName(), QStringLiteral("Galerie-Objekt umbenennen"));
    expectUndoRedo(before, "rename");

    // An object of the score is copied without its owner; the default step name.
    NoteObj* chord = score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(1);
    auto* line = new CLineObj(chord);
    chord->InsertDrawObj(line);
    before = state();
    ZoreduvDrawObj* inserted = gallery()->insertObj(line->Wrapper(), QStringLiteral("Linie"), QString());
    ASSERT_NE(inserted, nullptr);
    ASSERT_EQ(gallery()->numObjs(), 3);
    // Handles are compared by address: insertObj, obj and objs have to return the same wrapper for
    // the same object.
    EXPECT_EQ(gallery()->obj(2), inserted);
    EXPECT_NE(inserted->drawObj(), line);
    EXPECT_EQ(inserted->drawObj()->Owner(), nullptr);
    EXPECT_EQ(objectXml(inserted->drawObj()), objectXml(line));
    EXPECT_EQ(gallery()->objName(2), QStringLiteral("Linie"));
    EXPECT_EQ(gallery()->objs(), QVector<ZoreduvDrawObj*>({gallery()->obj(0), gallery()->obj(1), inserted}));
    EXPECT_EQ(lastStepName(), QStringLiteral("Objekt in Galerie einfügen"));
    expectUndoRedo(before, "insert");
    gallery()->insertObj(gallery()->obj(0), QString(), QStringLiteral("Kopie"));
    EXPECT_EQ(lastStepName(), QStringLiteral("Kopie"));
    // A null handle yields null and adds nothing; an index past the end yields null or an empty
    // name instead of an error.
    EXPECT_EQ(gallery()->insertObj(nullptr, QString(), QString()), nullptr);
    EXPECT_EQ(gallery()->obj(9), nullptr);
    EXPECT_EQ(gallery()->objName(9), QString());
}

// The same five objects go through each file type into a fresh score. Only type 0 must bring back
// an identical state. The older XML types must keep names and picture, and the legacy type loses
// the picture.
TEST_F(GalleryTest, FilesOfEveryTypeCarryTheObjectsIntoAnotherScore)
{
    NoteObj* chord = score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(1);
    auto* line = new CLineObj(chord);
    line->SetNoteRange(1);
    auto* picture = new CPixmapObj;
    picture->SetImage(QStringLiteral("png"), pngBytes());
    ChordSymbolProducer producer;
    QVector<QString> roots;
    // The range 4 to 15 gives twelve roots, matching the twelve entries in each of the two vectors
    // passed beside it.
    for (int s = 4; s <= 15; ++s)
        roots << QString::fromLatin1(CTransposableObj::RootName(s));
    DrawObj* symbol = producer.createTranspSymbol(roots, QVector<QString>(12, QStringLiteral("7")), QVector<QString>(12), 4);
    const QList<DrawObj*> made = {line, new CSimpleTextObj(nullptr, L"dolce"), new CSlurObj(chord), picture, symbol};
    const QStringList names = {"Linie", "Text", "Bogen", "Bild", "Akkord"};
    for (int i = 0; i < made.size(); ++i) {
        ZoreduvDrawObj* handle = made.at(i)->Wrapper();
        gallery()->insertObj(handle, names.at(i), QString());
    }
    // The gallery holds copies, so the originals still belong to the test. They are deleted before
    // the reference state is taken, which therefore rests on the copies alone.
    qDeleteAll(made);
    const GalleryState written = state();

    QStringList extensions;
    QStringList descriptions;
    ZoreduvGallery::getFormats(extensions, descriptions);
    ASSERT_EQ(extensions.size(), 4);
    // Lies below any count, so type 0 passes the first comparison; from then on the loss may not
    // shrink towards the older types.
    int lostBefore = -1;
    for (int type = 0; type < 4; ++type) {
        // The position in the format list is also the type saveAsFile expects. The type is part of
        // the file name because three of the four types share one extension.
        const QString file = path(QStringLiteral("gallery%1.%2").arg(type).arg(extensions.at(type)));
        QString error;
        int lost = -1;
        ASSERT_TRUE(gallery()->saveAsFile(file, type, error, &lost)) << type << error.toStdString();
        // Older types hold less: the legacy kind not the picture.
        EXPECT_GE(lost, type == 3 ? 1 : 0) << type;
        EXPECT_GE(lost, lostBefore) << type;
        if (type == 0)
            EXPECT_EQ(lost, 0);
        lostBefore = lost;

        other = makeScore();
        // Preset with text to show that a successful import clears an old warning.
        QString warning = QStringLiteral("stale");
        ASSERT_TRUE(galleryOf(other)->addFile(file, error, &warning)) << type << error.toStdString();
        EXPECT_TRUE(warning.isEmpty());
        const GalleryState read = stateOf(other);
        // Without the picture the later objects move up, so index 3 is the chord symbol here and
        // the picture in the other types.
        if (type == 3) {
            EXPECT_EQ(read.names, QStringList({"Linie", "Text", "Bogen", "Akkord"}));
            ASSERT_EQ(other->galleryObjects.size(), 4);
            EXPECT_EQ(other->galleryObjects.at(3)->objType(), DrawObj::TypeTransposable);
        } else {
            EXPECT_EQ(read.names, written.names) << type;
            ASSERT_EQ(other->galleryObjects.size(), 5) << type;
            auto* pictureBack = dynamic_cast<CPixmapObj*>(other->galleryObjects.at(3));
            ASSERT_NE(pictureBack, nullptr) << type;
            // Compared directly, because objectXml leaves out what goes into the archive.
            EXPECT_EQ(pictureBack->Bytes(), pngBytes()) << type;
            if (type == 0)
                EXPECT_EQ(read, written);
        }
        for (DrawObj* obj : qAsConst(other->galleryObjects))
            EXPECT_EQ(obj->Owner(), nullptr);
        QString stepName;
        other->UndoName(stepName);
        EXPECT_EQ(stepName, QStringLiteral("Galerie-Datei anfügen")) << type;
        // The addition is undone and redone as a whole.
        TSelection sel;
        ASSERT_TRUE(other->Undo(sel)) << type;
        // The importing score had an empty gallery, so undoing must give the default state with
        // both lists empty.
        EXPECT_EQ(stateOf(other), GalleryState()) << type;
        ASSERT_TRUE(other->Redo(sel)) << type;
        EXPECT_EQ(stateOf(other), read) << type;
    }
    EXPECT_EQ(state(), written) << "saving changes nothing";
}

// Saving gives missing names and keeps them in the gallery and in its node. Listeners hear of it
// once, but there is no undo step.
TEST_F(GalleryTest, UnnamedObjectsAreSavedAsG1AndG2AndKeepTheseNames)
{
    score->galleryObjects.append(new CSimpleTextObj(nullptr, L"a"));
    score->galleryObjects.append(new CSimpleTextObj(nullptr, L"b"));
    QSignalSpy changed(gallery(), &ZoreduvGallery::si_changed);
    const int steps = undoSteps();
    QString error;
    ASSERT_TRUE(gallery()->saveAsFile(path(QStringLiteral("named.zrgx")), 0, error, nullptr)) << error.toStdString();
    EXPECT_EQ(gallery()->objNames(), QStringList({"G1", "G2"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(score->xmlTree.child("gallery").toByteArray(false).contains("name=\"G2\""));

    other = makeScore();
    // The warning argument is optional.
    ASSERT_TRUE(galleryOf(other)->addFile(path(QStringLiteral("named.zrgx")), error));
    EXPECT_EQ(galleryOf(other)->objNames(), QStringList({"G1", "G2"}));

    // A gallery without objects still has its gallery element.
    other = makeScore();
    ASSERT_TRUE(galleryOf(other)->saveAsFile(path(QStringLiteral("empty.zrgx")), 1, error, nullptr));
    score->galleryObjects.Clear(true);
    score->galleryNames.clear();
    // A file with an empty gallery is read successfully, so success alone does not mean that a
    // step was recorded.
    ASSERT_TRUE(gallery()->addFile(path(QStringLiteral("empty.zrgx")), error)) << error.toStdString();
    EXPECT_EQ(undoSteps(), steps) << "nothing to add, no step";
}

// Versions 3.0 to 5.2 are read silently, whatever the letter case and with or without a closing
// slash. The newer 6.1 is read with a warning, while 2.0, a version that is no number and a
// foreign or empty namespace are refused.
TEST_F(GalleryTest, TheNamespaceGivesTheVersionAndNewerFilesAWarning)
{
    // Ends with the closing tag of the root that each case opens with its own namespace, and holds
    // a single object, so the gallery counts 1 after reading and 0 after a refusal.
    const QByteArray body = "<info><encodingSoftware>x</encodingSoftware></info><gallery><drawObj name=\"L\">"
                            "<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"/></drawObj></gallery></zrgx>";
    const struct {
        const char* ns;
        bool read;
        const char* message;   // error or warning
    } cases[] = {
        {"https://www.ondivo.org/ZrgXML/5.2", true, ""},
        {"https://www.ondivo.org/ZrgXML/3.0/", true, ""},
        {"HTTPS://WWW.ONDIVO.ORG/ZRGXML/4.0", true, ""},
        {"https://www.ondivo.org/ZrgXML/6.1", true,
         "<p>Diese Galerie-Datei basiert auf einer neueren Version (ZrgXML 6.1), als diese Programmversion "
         "verarbeiten kann (ZrgXML 5.2).</p><p>Sie wird möglicherweise nicht korrekt importiert.</p>"},
        {"https://www.ondivo.org/ZrgXML/2.0", false, "Ungültige zrgx-Version."},
        {"https://www.ondivo.org/ZrgXML/x", false, "Ungültige zrgx-Version."},
        {"https://www.ondivo.org/ZrdXML/5.2", false, "Ungültiges zrgx-Dateiformat."},
        {"", false, "Ungültiges zrgx-Dateiformat."},
    };
    for (const auto& c : cases) {
        score = makeScore();
        const QString file = path(QStringLiteral("ns.zrgx"));
        writeXmlGallery(file, QByteArray("<zrgx xmlns=\"") + c.ns + "\">" + body);
        QString error;
        QString warning;
        EXPECT_EQ(gallery()->addFile(file, error, &warning), c.read) << c.ns;
        EXPECT_EQ(c.read ? warning : error, QString::fromUtf8(c.message)) << c.ns;
        EXPECT_EQ(gallery()->numObjs(), c.read ? 1 : 0) << c.ns;
    }
}

TEST_F(GalleryTest, RefusedFilesLeaveGalleryAndUndoListAsTheyWere)
{
    // The gallery must not be empty here, or a refusal that cleared it would go unnoticed.
    fillTexts(2);
    const GalleryState before = state();
    const int steps = undoSteps();
    const QByteArray ns = "<zrgx xmlns=\"https://www.ondivo.org/ZrgXML/5.2\">";
    writeXmlGallery(path(QStringLiteral("nogallery.zrgx")), ns + "<info/></zrgx>");
    // The first object is valid and only the second fails, so this also shows that nothing is
    // added from a partly readable file.
    writeXmlGallery(path(QStringLiteral("badobject.zrgx")),
                    ns + "<gallery><drawObj name=\"ok\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"/></drawObj>"
                         "<drawObj name=\"kaputt\"><text x=\"0\" y=\"0\"><content>ohne Schrift</content></text>"
                         "</drawObj></gallery></zrgx>");
    // Well-formed XML under the usual entry name but with another root element; it gets the same
    // message as a damaged archive.
    writeXmlGallery(path(QStringLiteral("noentry.zrgx")), "<other/>");
    QFile damaged(path(QStringLiteral("damaged.zrgx")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("PK\x03\x04 not really a zip archive");
    damaged.close();
    QFile legacy(path(QStringLiteral("wrong.zrg")));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    // The length is given because the data contains zero bytes, at which a plain string write
    // would stop: eight characters and two zeros make 10.
    legacy.write("zrd3-zrx\x00\x00", 10);
    legacy.close();
    QFile cut(path(QStringLiteral("cut.zrg")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("zrd3-zrg\x05", 9);   // five objects announced, none there
    // Closing flushes the buffered bytes, so the import below reads the complete file.
    cut.close();

    const struct {
        const char* file;
        QString message;
    } cases[] = {
        {"nogallery.zrgx", QStringLiteral("Fehler: 'gallery'-Knoten nicht gefunden.")},
        {"badobject.zrgx", QStringLiteral("Fehler beim Lesen des 'gallery'-Knotens.")},
        {"noentry.zrgx", QStringLiteral("Fehler beim Enpacken/Parsen der Galerie-Datei.")},
        {"damaged.zrgx", QStringLiteral("Fehler beim Enpacken/Parsen der Galerie-Datei.")},
        {"wrong.zrg", QStringLiteral("Fehler: Die Datei ist keine gültige Galerie-Datei.")},
        {"cut.zrg", QStringLiteral("Fehler: Die Datei ist keine gültige Galerie-Datei.")},
        {"missing.zrgx", QStringLiteral("Fehler beim Zugriff auf Galerie-Datei '%1'.").arg(path("missing.zrgx"))},
    };
    QSignalSpy changed(gallery(), &ZoreduvGallery::si_changed);
    // All cases run on the same score, so harm done by one refusal would also show in the cases
    // after it.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(gallery()->addFile(path(QString::fromLatin1(c.file)), error)) << c.file;
        EXPECT_EQ(error, c.message) << c.file;
        EXPECT_EQ(state(), before) << c.file;
        EXPECT_EQ(undoSteps(), steps) << c.file;
        // A refusal may come after reading has begun and still must not leave a change open.
        EXPECT_FALSE(score->changeOpen) << c.file;
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(score->embeddedFiles.isEmpty());

    QString error;
    // There are four formats, 0 to 3, so 4 is the first invalid type.
    EXPECT_FALSE(gallery()->saveAsFile(path(QStringLiteral("x.zrgx")), 4, error));
    EXPECT_EQ(error, QStringLiteral("Ungültiges Galerie-Format"));
    EXPECT_FALSE(gallery()->saveAsFile(path(QStringLiteral("nofolder/x.zrgx")), 0, error));
    EXPECT_EQ(error, QStringLiteral("Fehler beim Speichern der Galerie."));
    // The legacy type reports the path it could not open, whereas the XML types give a general
    // message.
    EXPECT_FALSE(gallery()->saveAsFile(path(QStringLiteral("nofolder/x.zrg")), 3, error));
    EXPECT_EQ(error, QStringLiteral("Fehler beim Zugriff auf Datei '%1'.").arg(path(QStringLiteral("nofolder/x.zrg"))));
}

TEST_F(GalleryTest, FormatListsReplaceWhatTheListsHeld)
{
    QStringList extensions = {"old"};
    QStringList descriptions = {"old", "older"};
    ZoreduvGallery::getFormats(extensions, descriptions);
    EXPECT_EQ(extensions, QStringList({"zrgx", "zrgx", "zrgx", "zrg"}));
    EXPECT_EQ(descriptions, QStringList({"Zovadav - Galerie (ZrgXML 5) (*.zrgx)", "Zovadav - Galerie (ZrgXML 4) (*.zrgx)",
                                         "Zovadav - Galerie (ZrgXML 3) (*.zrgx)", "Zovadav - Galerie (binär) (*.zrg)"}));
    // The lists are passed on still filled, so replacement is tested again. The short list has one
    // entry for all XML types; its index 1 is the legacy kind, which saveAsFile knows as type 3,
    // so its positions cannot serve as types.
    ZoreduvGallery::getFormatsShort(extensions, descriptions);
    EXPECT_EQ(extensions, QStringList({"zrgx", "zrg"}));
    EXPECT_EQ(descriptions, QStringList({"Zovadav-Galerie (*.zrgx)", "Ältere Zovadav-Galerie (*.zrg)"}));
}

// The number before the dot in the namespace is one less than the write mode: mode 6 gives 5.2,
// mode 5 gives 4.0 and mode 4 gives 3.0. Mode 3 writes no namespace at all.
TEST_F(GalleryTest, GalleryFileRootsNameTheirGeneration)
{
    score->galleryObjects.append(new CSimpleTextObj(nullptr, L"a"));
    const struct {
        int mode;
        const char* ns;
    } cases[] = {{6, "https://www.ondivo.org/ZrgXML/5.2"}, {5, "https://www.ondivo.org/ZrgXML/4.0"},
                 {4, "https://www.ondivo.org/ZrgXML/3.0"}, {3, nullptr}};
    for (const auto& c : cases) {
        setXmlWriteMode(c.mode);
        XmlNode root = XmlNode::createTopNode("zrgx");
        ZipIndex archive;
        EXPECT_EQ(score->WriteGalleryFile(root, &archive), 1);
        const char* ns = root.getAttribute("xmlns");
        // EXPECT_STREQ accepts null pointers and treats two of them as equal, which covers mode 3.
        EXPECT_STREQ(ns, c.ns) << c.mode;
        EXPECT_STREQ(root.child(0).name(), "info");
        EXPECT_STREQ(root.child(0).child(0).name(), "encodingSoftware");
        EXPECT_STREQ(root.child(1).name(), "gallery");
        EXPECT_EQ(root.child(1).childCount("drawObj"), 1) << c.mode;
    }
}

} // namespace gallerytest
