// A score holding one object of every built kind survives save, open and
// save with an identical score XML.
#include "../fileformat/ScoreZipSupport.h"
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "drawobj/ChordSymbolProducer.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

class AllKindsScoreFileTest : public XmlStateTest
{
};

// The second save is made from the reopened score, so whatever loading drops or alters shows up as
// a difference between the two score.xml entries. Objects are spread over eight chords and the
// page background, since some kinds need a note as owner and others belong to the page.
TEST_F(AllKindsScoreFileTest, EveryKindSurvivesSaveOpenAndSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4 e4 f4 g4 a4 b4 c'4")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    QVector<NoteObj*> chords;
    // The voice also holds the clef, so chords are picked out by kind and not by index.
    for (int i = 0; i < voice->NNoteObjs(); ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chords << voice->GetNoteObj(i);
    // A fatal assertion, because chords 0 to 7 are indexed below without further checks.
    ASSERT_GE(chords.size(), 8);
    // Owner and note range are set before the object is inserted. A range of 0 leaves the object
    // with the one its constructor gave it.
    auto attach = [](NoteObj* owner, DrawObj* obj, int range) {
        obj->SetOwner(owner);
        if (range > 0)
            obj->SetNoteRange(range);
        owner->InsertDrawObj(obj);
    };
    auto* text = new CSimpleTextObj(chords[0], L"dolce");
    // The frame gets a type and radius of its own, so the nested object's values go through the
    // file as well.
    text->framed = true;
    text->frame->type = CRectEllipseObj::TypeRoundRect;
    text->frame->radius = 8;
    attach(chords[0], text, 0);
    attach(chords[0], new CLineObj(chords[0]), 1);
    attach(chords[1], new CRectEllipseObj(chords[1], -1), 0);
    attach(chords[1], new CWavyLineObj(chords[1]), 1);
    attach(chords[2], new CSlurObj(chords[2]), 1);
    attach(chords[2], new CWedgeObj(chords[2], true), 1);
    attach(chords[3], new CBracketObj(chords[3]), 1);
    attach(chords[3], new CPolygonObj(chords[3], CPolygonObj::MinPoints), 0);
    auto* volta = new CVoltaObj(chords[4]);
    volta->lastNumber = 1;
    attach(chords[4], volta, 1);
    attach(chords[4], new COctaveClefObj(chords[4]), 1);
    attach(chords[5], new CTrillObj(chords[5]), 1);
    attach(chords[5], new CNotelinesObj(chords[5]), 0);
    auto* guitar = new CGuitarObj(chords[6]);
    guitar->SetStringsText(QStringLiteral("/3212/"));
    attach(chords[6], guitar, 0);
    ChordSymbolProducer producer;
    attach(chords[6], producer.createSymbol(QStringLiteral("G"), QStringLiteral("7"), QStringLiteral("B")), 0);
    // Roots 4 to 15 make twelve names, the same length as the two vectors passed beside them. The
    // third vector holds twelve null strings.
    QVector<QString> roots;
    for (int s = 4; s <= 15; ++s)
        roots << QString::fromLatin1(CTransposableObj::RootName(s));
    attach(chords[7], producer.createTranspSymbol(roots, QVector<QString>(12, QStringLiteral("m")),
                                                  QVector<QString>(12), 4),
           0);
    // One field is given RTF and the other HTML, so both source formats pass through the file and
    // can be told apart at the end.
    auto* field = new CTextObj(chords[7], 320);
    field->SetRtf("{\\rtf1 Da {\\b capo}\\par al fine}");
    attach(chords[7], field, 0);
    auto* pageField = new CTextObj(score->PageBackground(), 640);
    pageField->SetHtml("<p><i>Vorwort</i> zur Ausgabe</p>");
    attach(score->PageBackground(), pageField, 0);
    auto* title = new CSimpleTextObj(score->PageBackground(), L"Seite #");
    title->SetPageFilter(true, false, false);
    attach(score->PageBackground(), title, 0);
    // The objects were inserted directly and not by an edit command, so the score node is brought
    // up to date before saving.
    score->UpdateScoreNode(6);

    const QString first = dir.filePath(QStringLiteral("first.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(first, -1, -1)) << score->saveError.toStdString();
    // Only score.xml is compared, so differences elsewhere in the archive do not count.
    const QByteArray written = scorezip::entry(first, QStringLiteral("score.xml"));
    // Without this check two files that both lack a kind would still compare equal. The trailing
    // space keeps a name from matching a longer one that begins the same way; <group> is looked
    // for without attributes.
    for (const char* element : {"<text ", "<line ", "<ellipse ", "<wavyLine ", "<slur ", "<wedge ", "<bracket ",
                                "<polygon ", "<volta ", "<octaveClef ", "<trill ", "<notelines ", "<guitar ",
                                "<group>", "<transposable ", "<richText "})
        EXPECT_TRUE(written.contains(element)) << element;

    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(first, QString())) << reopened.lastError.toStdString();
    const QString second = dir.filePath(QStringLiteral("second.zrdx"));
    ASSERT_TRUE(reopened.SaveScoreFile(second, -1, -1)) << reopened.saveError.toStdString();
    EXPECT_EQ(scorezip::entry(second, QStringLiteral("score.xml")).toStdString(), written.toStdString());
    // The rich texts came back from their embedded files, in their source form.
    QStringList texts;
    // The cast skips embedded files whose owner is not a rich text field.
    for (const EmbeddedFile& entry : reopened.embeddedFiles)
        if (auto* rich = dynamic_cast<CTextObj*>(entry.owner))
            texts << rich->textFormat + QLatin1Char(':') + rich->Document()->toPlainText();
    // Sorted so that the order of the embedded files does not matter.
    texts.sort();
    // The prefix proves that each field kept its source format. Plain text drops bold and italics,
    // and the RTF \par becomes a line break.
    EXPECT_EQ(texts, QStringList({QStringLiteral("html:Vorwort zur Ausgabe"),
                                  QStringLiteral("rtf:Da capo\nal fine")}));
}
