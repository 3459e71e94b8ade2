// Trill lines and stave-line pieces: their elements, legacy records, the
// stave-line box and where a trill ends before the next object.
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "drawobj/CTrillObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QBuffer>

#include <memory>

namespace trillnotelinestest {

// The object appends its element to a throwaway parent, and the first child of that parent is
// taken as text. Both sides of a comparison can then be exact bytes, attribute order included.
QByteArray written(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

} // namespace trillnotelinestest

class TrillNotelinesTest : public XmlStateTest
{
};

// Each element goes through the factory, ReadZRDX and back to text. Values equal to the default
// are dropped on writing, so tr="true" and lines="5" vanish, while tr="false", lines="1" and a
// colour stay.
TEST_F(TrillNotelinesTest, ElementsReadAndWriteBack)
{
    struct Case {
        const char* element;
        int type;
        const char* expected;   // null: written as read
    };
    const Case cases[] = {
        {"<trill x1=\"0\" x2=\"4\" y=\"-4\"/>", DrawObj::TypeTrill, nullptr},
        {"<trill x1=\"0.5\" x2=\"4\" y=\"-4\" color=\"FF0000\" tr=\"false\"/>", DrawObj::TypeTrill, nullptr},
        {"<trill x1=\"0\" x2=\"4\" y=\"-4\" tr=\"true\"/>", DrawObj::TypeTrill, "<trill x1=\"0\" x2=\"4\" y=\"-4\"/>"},
        {"<notelines x1=\"0\" x2=\"2\" y=\"-4\"/>", DrawObj::TypeNotelines, nullptr},
        {"<notelines x1=\"0\" x2=\"2\" y=\"-4\" lines=\"5\"/>", DrawObj::TypeNotelines,
         "<notelines x1=\"0\" x2=\"2\" y=\"-4\"/>"},
        {"<notelines x1=\"0\" x2=\"2\" y=\"-4\" lines=\"1\" color=\"00FF00\"/>", DrawObj::TypeNotelines, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const XmlNode element = XmlNode::parseString(c.element);
        std::unique_ptr<DrawObj> obj(CreateDrawObj(QString::fromUtf8(element.name())));
        // A failed ASSERT leaves the test, because the lines below dereference the object.
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->objType(), c.type);
        EXPECT_EQ(obj->ReadZRDX(element, nullptr), 0);
        EXPECT_EQ(trillnotelinestest::written(*obj), QByteArray(c.expected ? c.expected : c.element));
    }
}

// Stores both kinds in the binary record, loads each into a fresh object and compares the two
// through their XML text, so a field counts as kept when it shows up there.
TEST_F(TrillNotelinesTest, LegacyRecordsAndLostScope)
{
    CTrillObj trill;
    trill.x1 = -5;
    trill.x2 = 300;
    trill.y = -77;
    trill.tr = false;
    trill.anchorMode.scope = AnchorMode::ScopeStaff;
    CNotelinesObj lines;
    lines.lines.SetSingleLine();
    for (DrawObj* obj : {static_cast<DrawObj*>(&trill), static_cast<DrawObj*>(&lines)}) {
        QByteArray stream;
        {
            QBuffer buffer(&stream);
            buffer.open(QIODevice::WriteOnly);
            // The archive and its buffer end with this block, before the same bytes are opened for
            // loading.
            StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
            obj->Serialize(ar);
        }
        std::unique_ptr<DrawObj> back(CreateDrawObjOfType(obj->objType(), nullptr));
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        back->Serialize(ar);
        setXmlWriteMode(6);
        EXPECT_EQ(trillnotelinestest::written(*back), trillnotelinestest::written(*obj));
    }
    setXmlWriteMode(2);
    // The counter is set to zero first, so that the 1 expected below comes from this single write.
    // The text itself is thrown away.
    setLostFeatureCount(0);
    trillnotelinestest::written(trill);
    EXPECT_EQ(lostFeatureCount(), 1) << "a staff scope has no place in old files";
}

TEST_F(TrillNotelinesTest, ASingleLineIsTwoUnitsHighAndTheFiveLinesSpanTheStave)
{
    CNotelinesObj single;
    single.lines.SetSingleLine();
    QRect box;
    single.BoundingRect(box, nullptr);
    EXPECT_EQ(box.height(), 2);
    CNotelinesObj five;
    five.BoundingRect(box, nullptr);
    // Without owner a stave space is 160 scene units: four spaces between the outer lines.
    EXPECT_EQ(box.height(), 4 * 160);
    // One unit of x2 is a 32nd of a stave space: 160 / 32 = 5 scene units.
    EXPECT_EQ(box.width(), five.x2 * 5);
}

TEST_F(TrillNotelinesTest, ATrillEndsOneLineDistanceBeforeWhatFollows)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4 e4")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    // The voice also holds objects that are not chords, so indices into this list differ from
    // those in the voice: 0, 1 and 2 are c, d and e.
    QVector<NoteObj*> chords;
    for (int i = 0; i < voice->NNoteObjs(); ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chords << voice->GetNoteObj(i);
    ASSERT_EQ(chords.size(), 3);
    const int lineDist = score->System(0)->GetStave(0)->LineDist();
    // Distinct positions, as a formatting would give them.
    for (int i = 0; i < chords.size(); ++i)
        chords[i]->x = 1000 + 2000 * i;
    auto* trill = new CTrillObj(chords[0]);
    chords[0]->InsertDrawObj(trill);
    // Range 1 makes the trill cover c and d, which leaves e as the object it must stop before.
    trill->SetNoteRange(1);
    // A stray start value, to show that the adjustment puts x1 back to 0.
    trill->x1 = 77;
    EXPECT_EQ(trill->AdjustToNotes(1, nullptr), 1);
    EXPECT_EQ(trill->x1, 0);
    // x2 is measured from the last covered note, not from the owner. With d at x 3000 and e at x
    // 5000 that is 2000 scene units less one line distance, then converted to the trill's own
    // units.
    EXPECT_EQ(trill->x2, trill->UnscaleValue(chords[2]->XPos() - lineDist - chords[1]->XPos()));

    DrawObjProps props;
    // The record is filled from the trill first, so that setProps changes the sign and nothing
    // else.
    trill->getProps(props);
    EXPECT_EQ(props.wavy.trillSign, 1);
    props.wavy.trillSign = 0;
    trill->setProps(props);
    EXPECT_FALSE(trill->tr);
}
