// Simple texts: the "text" element and its frame attributes, symbol-font
// characters, lost features of old write modes, the legacy record, the frame
// geometry, placeholders, the layout of several lines and the property record.
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "base/ZoreduvPropsGeneral.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/DrawObjList.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/TLogFont.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QBuffer>

#include <cmath>
#include <memory>

namespace simpletexttest {

// Writing also counts lost features, so some tests call this for the count alone and drop the
// text.
QByteArray textElement(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

// The text is returned even when reading failed, so a caller that cares has to pass `result`: 0
// means read, anything else refused.
std::unique_ptr<CSimpleTextObj> readText(const QByteArray& element, int* result = nullptr)
{
    std::unique_ptr<CSimpleTextObj> text(new CSimpleTextObj(nullptr, nullptr));
    const int r = text->ReadZRDX(XmlNode::parseString(element.constData()), nullptr);
    if (result)
        *result = r;
    return text;
}

// The font is copied, changed and set as a whole, so that size and style stay as they were. A
// character set of 2 makes it a symbol font, which changes how characters are stored.
void setFace(CSimpleTextObj& text, const wchar_t* face, int charSet = 0)
{
    TLogFont lf = text.font.LogFont();
    lf.SetFaceName(face);
    lf.charSet = quint8(charSet);
    text.font.Set(lf);
}

// The font element a default text writes, so that the cases stay readable.
QByteArray defaultFontElement()
{
    // The element is taken from a real default text and not spelled out, so the cases stay right
    // if the default font changes.
    CSimpleTextObj text(nullptr, nullptr);
    XmlNode parent = XmlNode::createTopNode("p");
    text.font.WriteZRDX(parent);
    return parent.child(0).toByteArray(false);
}

} // namespace simpletexttest

class SimpleTextObjTest : public XmlStateTest
{
};

TEST_F(SimpleTextObjTest, TheFactoryMakesSimpleTexts)
{
    std::unique_ptr<DrawObj> obj(CreateDrawObj(QStringLiteral("text")));
    ASSERT_NE(dynamic_cast<CSimpleTextObj*>(obj.get()), nullptr);
    EXPECT_EQ(obj->objType(), DrawObj::TypeSimpleText);
    EXPECT_EQ(obj->description(), QStringLiteral("Einfach-Text"));
    const auto* text = static_cast<CSimpleTextObj*>(obj.get());
    EXPECT_EQ(text->frameDistance, 16) << "a constructed text keeps half a stave space to its frame";
    EXPECT_FALSE(text->framed);
}

// The comparison is byte for byte, so the cases also fix the order of the attributes, the "\r\n"
// inside the content and the UTF-8 form of other letters.
TEST_F(SimpleTextObjTest, ElementsReadAndWriteBackIdentically)
{
    const QByteArray font = simpletexttest::defaultFontElement();
    struct Case {
        const char* attributes;
        const char* content;
        int align;
        bool framed;
        bool circle;
        int frameType;
        int frameDistance;
    };
    // Lengths count 32 to the unit: a frameDistance of 0.5 is 16 and 1 is 32. A circle is stored
    // as an ellipse with the `circle` flag set, and a rectangle with a radius becomes the rounded
    // type. A distance of 0 is written too and not left out.
    const Case cases[] = {
        {"x=\"1.5\" y=\"-2\"", "Allegro", CSimpleTextObj::AlignLeft, false, false, 0, 16},
        {"x=\"0\" y=\"0\" align=\"center\"", "Fl\xC3\xB6te", CSimpleTextObj::AlignCenter, false, false, 0, 16},
        {"x=\"0\" y=\"0\" align=\"right\" frame=\"circle\" frameDistance=\"0.5\"", "A", CSimpleTextObj::AlignRight,
         true, true, CRectEllipseObj::TypeEllipse, 16},
        {"x=\"0\" y=\"0\" frame=\"ellipse\" frameDistance=\"1\"", "B", 0, true, false, CRectEllipseObj::TypeEllipse, 32},
        {"x=\"0\" y=\"0\" frame=\"rectangle\" radius=\"0.25\" frameDistance=\"0\"", "C", 0, true, false,
         CRectEllipseObj::TypeRoundRect, 0},
        {"x=\"0\" y=\"0\" frame=\"rectangle\" frameDistance=\"0.5\"", "Zeile 1\r\nZeile 2", 0, true, false,
         CRectEllipseObj::TypeRect, 16},
    };
    for (const Case& c : cases) {
        const QByteArray element = QByteArray("<text ") + c.attributes + ">" + font + "<content>" + c.content
                                   + "</content></text>";
        SCOPED_TRACE(element.constData());
        // The start value of -1 is no valid outcome, so a 0 below has to come from the read
        // itself.
        int result = -1;
        auto text = simpletexttest::readText(element, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(text->align, c.align);
        EXPECT_EQ(text->framed, c.framed);
        EXPECT_EQ(text->circle, c.circle);
        // The last two columns count for framed texts only; in the unframed cases they are not
        // compared.
        if (c.framed) {
            EXPECT_EQ(text->frame->type, c.frameType);
            EXPECT_EQ(text->frameDistance, c.frameDistance);
        }
        EXPECT_EQ(text->text, QString::fromUtf8(c.content));
        const QByteArray written = simpletexttest::textElement(*text);
        // Reading the written element once more has to give the same bytes, which shows that
        // nothing drifts with repeated saving, such as a rounded position.
        EXPECT_EQ(simpletexttest::textElement(*simpletexttest::readText(written)), written);
        EXPECT_EQ(written, element);
    }
}

TEST_F(SimpleTextObjTest, ReadingFallsBackAndRefusesATextWithoutFont)
{
    const QByteArray font = simpletexttest::defaultFontElement();
    int result = -1;
    // Unknown words for alignment and frame are no errors: the result is 0 and the text falls back
    // to left-aligned and unframed. The position is still read, with 1 becoming 32.
    auto text = simpletexttest::readText("<text x=\"1\" y=\"1\" align=\"middle\" frame=\"hexagon\">" + font
                                             + "<content>x</content></text>",
                                         &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text->align, CSimpleTextObj::AlignLeft);
    EXPECT_FALSE(text->framed) << "an unknown frame leaves the text unframed";
    EXPECT_EQ(text->pos, QPoint(32, 32));

    auto circle = simpletexttest::readText("<text x=\"0\" y=\"0\" frame=\"circle\">" + font + "</text>", &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(circle->framed && circle->circle);
    // A constructed text has a distance of 16, so the 0 shows that reading a frame sets the
    // distance even when the attribute is missing.
    EXPECT_EQ(circle->frameDistance, 0) << "a frame without distance has none";
    EXPECT_TRUE(circle->text.isEmpty());

    // The returned text is dropped at once; only the result is of interest.
    simpletexttest::readText("<text x=\"0\" y=\"0\"><content>lost</content></text>", &result);
    EXPECT_EQ(result, 1) << "a text without font cannot be read";
}

TEST_F(SimpleTextObjTest, OldWriteModesLoseTheFrameAndCountIt)
{
    CSimpleTextObj text(nullptr, L"Solo");
    text.framed = true;
    text.frame->type = CRectEllipseObj::TypeEllipse;
    // The scope is put back to the default for this text, because another scope would be counted
    // as a second lost feature and the count below would not be 1.
    text.ResetScope();
    setXmlWriteMode(2);
    // The counter goes on adding up over several writes, so it is set to 0 before each one that is
    // checked.
    setLostFeatureCount(0);
    const QByteArray written = simpletexttest::textElement(text);
    EXPECT_FALSE(written.contains("frame")) << written.constData();
    EXPECT_EQ(lostFeatureCount(), 1);

    setXmlWriteMode(3);
    setLostFeatureCount(0);
    EXPECT_TRUE(simpletexttest::textElement(text).contains("frame=\"ellipse\""));
    EXPECT_EQ(lostFeatureCount(), 0);

    // A scope other than the text's default is lost as well.
    text.framed = false;
    // The frame is off at this point, so the one lost feature counted below can only be the scope.
    text.anchorMode.scope = AnchorMode::ScopeVoice;
    setXmlWriteMode(2);
    setLostFeatureCount(0);
    simpletexttest::textElement(text);
    EXPECT_EQ(lostFeatureCount(), 1);
}

TEST_F(SimpleTextObjTest, SymbolFontCharactersAreStoredAsTheirLowByte)
{
    CSimpleTextObj text(nullptr, nullptr);
    simpletexttest::setFace(text, L"Symbol", 2);
    // 0xF041 lies in the private range symbol fonts use. Writing keeps the low byte, 0x41, which
    // is "A"; reading adds 0xF000 again because the font element carries character set 2.
    text.text = QString(QChar(0xF041));
    const QByteArray written = simpletexttest::textElement(text);
    EXPECT_TRUE(written.contains("<content>A</content>")) << written.constData();
    auto back = simpletexttest::readText(written);
    EXPECT_EQ(back->text, QString(QChar(0xF041)));
}

TEST_F(SimpleTextObjTest, LegacyRecordKeepsTheTextAndResetsTheScope)
{
    CSimpleTextObj text(nullptr, L"cresc.");
    text.pos = QPoint(-40, 72);
    text.align = CSimpleTextObj::AlignRight;
    // The scope is set to something other than the default for "cresc.", so that the reset on
    // loading can be seen.
    text.anchorMode.scope = AnchorMode::ScopeSystem;
    QByteArray stream;
    {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        text.Serialize(ar);
    }
    CSimpleTextObj back(nullptr, nullptr);
    {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.text, QStringLiteral("cresc."));
    EXPECT_EQ(back.pos, QPoint(-40, 72));
    EXPECT_EQ(back.align, CSimpleTextObj::AlignRight);
    // The loaded scope is worked out from the text and not read from the record: "cresc." gives
    // the brace, as in the table of TextsRecogniseTheirMeaning.
    EXPECT_EQ(back.anchorMode.scope, AnchorMode::ScopeBrace) << "a dynamics text takes its default scope";
}

TEST_F(SimpleTextObjTest, CircleFrameIsSquaredAroundTheTextBox)
{
    struct Case {
        int boxWidth, boxHeight;   // drawing units
        bool circle;
        int distance;
        QPoint first, second;
    };
    // A circle widens the shorter side to the longer one. 100 x 40 lacks 60, so 30 go above and 30
    // below. 41 x 100 lacks 59, and the odd unit goes to the left: 30 there and 29 to the right.
    // Without the circle the distance of 16 is added on all four sides.
    const Case cases[] = {
        {100, 40, true, 0, QPoint(0, -40 - 30), QPoint(100, 0 + 30)},
        {41, 100, true, 0, QPoint(-30, -100), QPoint(41 + 29, 0)},
        {100, 40, false, 16, QPoint(-16, -40 - 16), QPoint(116, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxWidth << "x" << c.boxHeight);
        CSimpleTextObj text(nullptr, L"x");
        text.framed = true;
        text.circle = c.circle;
        text.frameDistance = c.distance;
        // Without owner one drawing unit is five scene units.
        text.boxRect = QRect(0, -c.boxHeight * 5, c.boxWidth * 5, c.boxHeight * 5);
        // The box set above is marked as measured, so that UpdateFrame works with it and the
        // expected numbers do not depend on a font.
        text.layoutValid = true;
        text.UpdateFrame();
        EXPECT_EQ(text.frame->point1, c.first);
        EXPECT_EQ(text.frame->point2, c.second);
    }
}

TEST_F(SimpleTextObjTest, PropertiesClampTheFrameDistanceAndTakeTheText)
{
    CSimpleTextObj text(nullptr, L"a");
    // The distance is held between 0 and 1000, and a value inside the range passes unchanged.
    for (const auto& c : {std::make_pair(5000, 1000), std::make_pair(-3, 0), std::make_pair(40, 40)}) {
        DrawObjProps props;
        text.getProps(props);
        props.text.frameDist = c.first;
        // The record uses "\n" alone, while the text keeps "\r\n". setProps and getProps convert
        // in opposite directions, so a text edited in the record must not contain "\r".
        props.text.text = QStringLiteral("Zeile 1\nZeile 2");
        // One number covers both flags: kind 2 turns on `framed` and `circle`, and getProps gives
        // 2 back for the two together.
        props.text.frame.kind = 2;
        text.setProps(props);
        EXPECT_EQ(text.frameDistance, c.second);
    }
    EXPECT_EQ(text.text, QStringLiteral("Zeile 1\r\nZeile 2"));
    EXPECT_TRUE(text.framed);
    EXPECT_TRUE(text.circle);
    DrawObjProps props;
    text.getProps(props);
    EXPECT_EQ(props.text.text, QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_EQ(props.text.frame.kind, 2);
}

TEST_F(SimpleTextObjTest, LinesAreMeasuredOneLineStepApart)
{
    CSimpleTextObj one(nullptr, L"A");
    // The empty line in the middle counts like any other, which makes three lines and two steps.
    CSimpleTextObj three(nullptr, L"A\r\n\r\nB");
    const QRect single = one.TextExtent(1);
    const QRect box = three.TextExtent(1);
    // A step of 0 would make the height check below compare the box with a single line, so it is
    // ruled out first.
    ASSERT_GT(three.lineStep, 0);
    EXPECT_FALSE(three.IsSingleLine());
    EXPECT_TRUE(one.IsSingleLine());
    // The third line starts two line steps below the first (on the drawing grid).
    EXPECT_NEAR(box.height(), single.height() + 2 * three.lineStep, 10);
    // The first line keeps its place however many follow; further lines extend the box downwards
    // only.
    EXPECT_EQ(box.top(), single.top());

    CSimpleTextObj centred(nullptr, L"kurz\r\nlange Zeile");
    centred.align = CSimpleTextObj::AlignCenter;
    const QRect c = centred.TextExtent(1);
    // With centred lines the reference point is at x = 0, so the left edge lies half the width to
    // its left.
    EXPECT_NEAR(c.left(), -c.width() / 2, 10) << "both lines centre on the reference point";
}

TEST_F(SimpleTextObjTest, PlaceholdersAreFilledWhenShown)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 bar c4 bar c4 bar c4 bar c4")}));
    ASSERT_TRUE(score);
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    NoteObj* firstChord = nullptr;
    NoteObj* fifthBar = nullptr;
    // Each bar holds one chord, so the last chord found stands in the fifth bar.
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        NoteObj* o = voice->GetNoteObj(i);
        if (o->IsChord()) {
            firstChord = firstChord ? firstChord : o;
            fifthBar = o;
        }
    }
    ASSERT_TRUE(fifthBar && firstChord && fifthBar != firstChord);
    // The numbering starts at 1, so the chord in the fifth bar gives 1 + 4 = 5.
    score->System(0)->firstBarNumber = 1;
    CSimpleTextObj bar(fifthBar, L"T. $(|)");
    EXPECT_EQ(bar.DisplayText(-1), QStringLiteral("T. 5"));
    CSimpleTextObj first(firstChord, L"$(|)\r\n");
    EXPECT_EQ(first.DisplayText(-1), QStringLiteral("1")) << "trailing line breaks are dropped";
    CSimpleTextObj unknown(firstChord, L"$(x) $(_)");
    // Four characters are compared, so this check covers the unknown placeholder alone, which has
    // to stay in the text as typed.
    EXPECT_EQ(unknown.DisplayText(-1).left(4), QStringLiteral("$(x)")) << "only the first placeholder counts";

    CSimpleTextObj page(score->PageBackground(), L"Seite #");
    // The page is counted from 0, so 2 is shown as 3. An argument of -1 stands for no page, and
    // the "#" then stays.
    EXPECT_EQ(page.DisplayText(2), QStringLiteral("Seite 3"));
    EXPECT_EQ(page.DisplayText(-1), QStringLiteral("Seite #"));
    // Placeholders are filled in for display only; the stored text has to keep them for the next
    // page or bar.
    EXPECT_EQ(page.text, QStringLiteral("Seite #"));
}

TEST_F(SimpleTextObjTest, MusicFontTextsGiveTheirSymbolCode)
{
    struct Case {
        const wchar_t* face;
        QChar character;
        int code;
        bool snaps;
    };
    // The face name is compared without regard to case, and "bravura text" counts as well as
    // "Bravura". For a music font the character's own code is the symbol code; any other font
    // gives -1, and such a text snaps to the page.
    const Case cases[] = {
        {L"Bravura", QChar(0xE4C0), 0xE4C0, false},
        {L"bravura text", QChar(0xE520), 0xE520, false},
        {L"Arial", QChar('p'), -1, true},
    };
    for (const Case& c : cases) {
        CSimpleTextObj text(nullptr, nullptr);
        simpletexttest::setFace(text, c.face);
        text.text = QString(c.character);
        EXPECT_EQ(text.MusicSymbolCode(), c.code);
        EXPECT_EQ(text.SnapsToPage(), c.snaps);
        EXPECT_EQ(text.SingleGlyph(), c.code);
    }
    CSimpleTextObj empty(nullptr, nullptr);
    simpletexttest::setFace(empty, L"Bravura");
    EXPECT_FALSE(empty.UsesMusicFont()) << "an empty text is no music-font text";
}

TEST_F(SimpleTextObjTest, TextsRecogniseTheirMeaning)
{
    struct Case {
        const char* text;
        int hint;
        int scope;
    };
    // Case and outer blanks do not matter for " coda ", but "Coda 2" is no longer a jump mark.
    // "dim" needs its full stop to count as dynamics. One or two characters that start with a
    // capital, as in "A", "B2" and "IV", give 13, as does an empty text; digits alone give 15. In
    // each row the scope goes with the hint: 6 and 13 with the system, 7 with the staff, 15 with
    // the voice, the rest with the brace.
    const Case cases[] = {
        {"cresc.", 4, AnchorMode::ScopeBrace},      {"Decresc", 4, AnchorMode::ScopeBrace},
        {"dim.", 4, AnchorMode::ScopeBrace},        {"diminuendo", 4, AnchorMode::ScopeBrace},
        {"dim", 14, AnchorMode::ScopeBrace},        {"D.C. al Fine", 6, AnchorMode::ScopeSystem},
        {"da capo", 6, AnchorMode::ScopeSystem},    {"Dal Segno", 6, AnchorMode::ScopeSystem},
        {"Fine", 6, AnchorMode::ScopeSystem},       {" coda ", 6, AnchorMode::ScopeSystem},
        {"Coda 2", 14, AnchorMode::ScopeBrace},     {"A", 13, AnchorMode::ScopeSystem},
        {"B2", 13, AnchorMode::ScopeSystem},        {"IV", 13, AnchorMode::ScopeSystem},
        {"iv", 14, AnchorMode::ScopeBrace},         {"ABC", 14, AnchorMode::ScopeBrace},
        {"", 13, AnchorMode::ScopeSystem},          {"12", 15, AnchorMode::ScopeVoice},
        {"12a", 14, AnchorMode::ScopeBrace},        {",", 7, AnchorMode::ScopeStaff},
        {"'", 7, AnchorMode::ScopeStaff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSimpleTextObj text(nullptr, nullptr);
        text.text = QString::fromUtf8(c.text);
        EXPECT_EQ(text.DefaultPlacementHint(), c.hint);
        EXPECT_EQ(text.DefaultScope(), c.scope);
        // A text in an ordinary font offers the same number of hints whatever it says; the table
        // below shows that a music symbol narrows them down.
        EXPECT_EQ(text.SupportedPlacementHints().size(), 11);
    }
    struct Symbol {
        int code;
        int hint;
        QVector<int> hints;
    };
    // A symbol allows only the hints that suit it, and its default is the first in the list. Where
    // there are two, as for 0xE610 and 0xE612, the user has a choice of two neighbouring hints.
    const Symbol symbols[] = {
        {0xE045, 6, {6}},     {0xE4CE, 7, {7}},   {0xE522, 4, {4}},    {0xE610, 0, {0, 1}},
        {0xE612, 2, {2, 3}},  {0xE650, 5, {5}},   {0xE4C0, 8, {8}},
    };
    for (const Symbol& s : symbols) {
        SCOPED_TRACE(s.code);
        CSimpleTextObj text(nullptr, nullptr);
        simpletexttest::setFace(text, L"Bravura");
        text.text = QString(QChar(s.code));
        EXPECT_EQ(text.DefaultPlacementHint(), s.hint);
        EXPECT_EQ(text.SupportedPlacementHints(), s.hints);
    }
}

TEST_F(SimpleTextObjTest, FermataTurnsToTheSideItStandsOn)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4")}));
    NoteObj* chord = nullptr;
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    for (int i = 0; i < voice->NNoteObjs() && !chord; ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chord = voice->GetNoteObj(i);
    ASSERT_NE(chord, nullptr);
    struct Case {
        QChar stored;
        int side;
        QChar expected;
        int result;
    };
    // In SMuFL 0xE4C0 is the fermata above and 0xE4C1 the one below. A side of -1 is below and 1
    // above. If the character does not fit the side it is exchanged and the call returns 2; the -1
    // in the second row means that the result is not checked.
    const Case cases[] = {
        {QChar(0xE4C0), -1, QChar(0xE4C1), 2},
        {QChar(0xE4C0), 1, QChar(0xE4C0), -1},
        {QChar(0xE4C1), 1, QChar(0xE4C0), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        auto* text = new CSimpleTextObj(chord, nullptr);
        simpletexttest::setFace(*text, L"Bravura");
        text->text = QString(c.stored);
        text->anchorMode.placement = AnchorMode::PlacementAuto;
        chord->InsertDrawObj(text);
        // AdjustToNotes takes the side by pointer, so it gets a copy and the table stays constant.
        int side = c.side;
        const int result = text->AdjustToNotes(2, &side);
        EXPECT_EQ(text->text, QString(c.expected));
        if (c.result >= 0)
            EXPECT_EQ(result, c.result);
        // The chord is emptied after each case, so that no fermata from an earlier case stands in
        // the way of the next. `text` must not be used after this.
        chord->DeleteDrawObjs();
    }
}

TEST_F(SimpleTextObjTest, BreathSignsAreTextsOfTheBreathMarkHint)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    DurationalObj* chord = nullptr;
    for (int i = 0; i < voice->NNoteObjs() && !chord; ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chord = static_cast<DurationalObj*>(voice->GetNoteObj(i));
    ASSERT_NE(chord, nullptr);
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        chord->InsertBreathSign(automatic);
        // Both rounds add to the same chord, and the sign just inserted is the last one. Index 0
        // would give the first round's sign again.
        auto* sign = dynamic_cast<CSimpleTextObj*>(chord->GetDrawObj(chord->NDrawObjs() - 1));
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->Owner(), chord);
        EXPECT_EQ(sign->text, QStringLiteral(","));
        // 64 is two stave spaces to the right, and -88 is 2.75 spaces up, since y grows downwards.
        // The start position is the same for both kinds of sign.
        EXPECT_EQ(sign->pos, QPoint(64, -88));
        // The hint is not stored by the insertion in a way the test relies on: 7 is also what the
        // plain text "," gives by itself.
        EXPECT_EQ(sign->EffectivePlacementHint(), 7);
        EXPECT_EQ(sign->IsAutoPlacement(), automatic);
        EXPECT_EQ(sign->rawAnchor, automatic ? 0 : 1) << "a manual breath sign waits at its raw anchor";
    }
}

namespace simpletexttest {

// A breath mark placed above the chord.
CSimpleTextObj* placedBreathMark(NoteObj* chord)
{
    // The mark is handed to the chord, so callers get a pointer they do not own. It is inserted
    // before AdjustToNotes, and automatic placement is set before that.
    auto* mark = new CSimpleTextObj(chord, L",");
    mark->anchorMode.placement = AnchorMode::PlacementAuto;
    chord->InsertDrawObj(mark);
    int side = 1;
    mark->AdjustToNotes(1, &side);
    return mark;
}

// The chord n (counted from 0) of the voice.
NoteObj* chordAt(VozOvudo* voice, int n)
{
    // The order of the conditions matters: n is counted down only for chords, so rests and clefs
    // are passed over. With n = 1 the first chord makes it 0 and the second is returned. Too few
    // chords give null.
    for (int i = 0; i < voice->NNoteObjs(); ++i)
        if (voice->GetNoteObj(i)->IsChord() && n-- == 0)
            return voice->GetNoteObj(i);
    return nullptr;
}

} // namespace simpletexttest

TEST_F(SimpleTextObjTest, BreathMarksStandInTheGapAfterTheirNote)
{
    // The limits: the owner's right edge, and the next head, the next column
    // of the system or the system's end; the expected left edge as the rule gives it.
    enum Right { NextHead, SystemEnd, HalfWayToNextColumn };
    struct Case {
        const char* music;
        int owner;   // chord index in the first voice
        Right right;
    };
    // The third case has a second voice of half notes. The quarter's successor column is the d2
    // there, a half note on, so the quarter fills only half of the way to it.
    const Case cases[] = {
        {"treble c4 d4 e4", 0, NextHead},
        {"treble c4 d4", 1, SystemEnd},
        {"treble c4 & c2 d2", 0, HalfWayToNextColumn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        std::unique_ptr<Score> score(scoretext::score({QString::fromLatin1(c.music)}));
        // The positions read below exist only after the score has been laid out; the check of
        // DxRight() further down guards this.
        score->Synchronize(0);
        System* system = score->System(0);
        Stave* stave = system->GetStave(0);
        NoteObj* owner = simpletexttest::chordAt(stave->GetVoice(0), c.owner);
        ASSERT_NE(owner, nullptr);
        CSimpleTextObj* mark = simpletexttest::placedBreathMark(owner);
        QRect rect;
        mark->BoundingRect(rect, nullptr);
        const int m = stave->LineDist();
        // All edges are brought to page coordinates, as BoundingRect gives them: the system's x,
        // then the note's position inside it, then the note's width to the right.
        const int l = system->x + owner->XPos() + owner->DxRight();
        ASSERT_GT(owner->DxRight(), 0) << "the score is laid out";
        int r = 0;
        if (c.right == NextHead) {
            r = system->x + simpletexttest::chordAt(stave->GetVoice(0), c.owner + 1)->XPos();
        } else if (c.right == SystemEnd) {
            r = system->x + system->_systemPositions.last().x;
        } else {
            // The second voice's d2 starts the next column, a half note after the quarter began.
            const int column = system->x + simpletexttest::chordAt(stave->GetVoice(1), 1)->XPos();
            ASSERT_GT(column, l);
            // Adding 0.5 before floor rounds to the nearest unit: a distance of 41 gives 20.5 +
            // 0.5 = 21.
            r = l + int(std::floor((column - l) * 0.5 + 0.5));
        }
        // In a wide gap the mark ends one line distance before r; in a gap narrower than its width
        // plus two line distances it is centred; it never starts before l. With a width of 20 and
        // m = 10, l = 100 and r = 200 give max(100, 170, 140) = 170, while r = 124 gives max(100,
        // 94, 102) = 102.
        const int left = qMax(l, qMax(r - rect.width() - m, (l + r) / 2 - rect.width() / 2));
        EXPECT_NEAR(rect.left(), left, mark->ScaleValue(1) + 1);
        EXPECT_GE(rect.left(), l - mark->ScaleValue(1)) << "never left of the owner's right edge";
        int top = 0, bottom = 0;
        ASSERT_TRUE(stave->GetLinesRange(top, bottom, true));
        // breathMarkDistY counts in quarters of the line distance: with m = 10 a value of 4 is 10
        // units. The mark's lower edge stands that far above the top line, so its height is taken
        // off as well.
        const int above = stave->y + system->y + top - m * score->layout.breathMarkDistY / 4 - rect.height();
        EXPECT_NEAR(rect.top(), above, mark->ScaleValue(1) + 1);
    }
}

TEST_F(SimpleTextObjTest, BreathMarksRiseToAHighNextNote)
{
    for (const bool lift : {true, false}) {
        SCOPED_TRACE(lift);
        std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 a''4")}));
        score->Synchronize(0);
        // The switch has to be set before the mark is placed, because placing it is what reads the
        // layout.
        score->layout.breathMarkLiftToNextNote = lift;
        System* system = score->System(0);
        Stave* stave = system->GetStave(0);
        NoteObj* owner = simpletexttest::chordAt(stave->GetVoice(0), 0);
        auto* next = static_cast<NChord*>(simpletexttest::chordAt(stave->GetVoice(0), 1));
        CSimpleTextObj* mark = simpletexttest::placedBreathMark(owner);
        QRect rect;
        mark->BoundingRect(rect, nullptr);
        const int m = stave->LineDist();
        int top = 0, bottom = 0;
        ASSERT_TRUE(stave->GetLinesRange(top, bottom, true));
        const int staveY = stave->y + system->y;
        const int usual = staveY + top - m * score->layout.breathMarkDistY / 4 - rect.height();
        // Staff steps are half line distances, hence the m / 2. The mark's upper edge goes half a
        // space above the highest head of the next chord.
        const int byTheNote = staveY + next->StaffStep(next->MaxExtent(), false) * m / 2 - m / 2;
        // If the next note were low, both settings could give the same place and the test would
        // show nothing.
        ASSERT_LT(byTheNote, usual) << "the next note stands above the mark's usual place";
        EXPECT_NEAR(rect.top(), lift ? byTheNote : usual, mark->ScaleValue(1) + 1);
    }
}

TEST_F(SimpleTextObjTest, BreathSignsFromTheMusicFontTakeItsCharacter)
{
    Zoreduv lib(QStringLiteral("de"));
    ZoreduvPropsGeneral props = lib.propsGeneral();
    int smuflStyle = -1;
    for (int i = 0; i < props.styles.count() && smuflStyle < 0; ++i)
        if (props.styles.data(i).SMuFL)
            smuflStyle = i;
    // Style 0 serves below as the case without SMuFL, so the style found here must not be 0; -1
    // would mean that there is none.
    ASSERT_GT(smuflStyle, 0) << "a SMuFL style besides the standard one";
    props.breathMarkMusicFont = true;
    props.breathMarkCode = 0x7E;   // the library's breath-mark glyph
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4")}));
    auto* chord = static_cast<DurationalObj*>(simpletexttest::chordAt(score->System(0)->GetStave(0)->GetVoice(0), 0));
    struct Case {
        int style;
        QChar stored;
        bool smufl;
    };
    const Case cases[] = {
        {0, QChar(0xF07E), false},          // the library's own font: its symbol code page
        {smuflStyle, QChar(0xE4CE), true},  // a SMuFL font: the glyph's SMuFL character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        props.styleID = c.style;
        // The style is put in force before the sign is inserted, since the insertion picks font
        // and character from the properties of that moment.
        lib.setPropsGeneral(props);
        chord->InsertBreathSign(true);
        auto* sign = dynamic_cast<CSimpleTextObj*>(chord->GetDrawObj(chord->NDrawObjs() - 1));
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->text, QString(c.stored));
        EXPECT_EQ(sign->UsesSmuflFont(), c.smufl);
        // 0xF07E is the code 0x7E in the symbol range and is translated to the SMuFL code, so
        // callers can ask for 0xE4CE whichever font is in use.
        EXPECT_EQ(sign->MusicSymbolCode(), 0xE4CE) << "either way the text is the breath mark";
        EXPECT_EQ(sign->DefaultPlacementHint(), 7);
    }
}

TEST_F(SimpleTextObjTest, TheLibrarysArpeggioGlyphStandsBetweenTheChordsOuterHeads)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble <c e g>4 <d f a>4 r4")}));
    score->Synchronize(0);
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    int heights[2] = {0, 0};
    for (int n = 0; n < 2; ++n) {
        auto* chord = static_cast<NChord*>(simpletexttest::chordAt(voice, n));
        ASSERT_NE(chord, nullptr);
        auto* sign = new CSimpleTextObj(chord, nullptr);
        simpletexttest::setFace(*sign, L"zovadav3", 2);
        sign->text = QString(QChar(0xF0AC));
        ASSERT_EQ(sign->MusicSymbolCode(), 0xAC);
        sign->anchorMode.placement = AnchorMode::PlacementAuto;
        chord->InsertDrawObj(sign);
        int side = 1;
        sign->AdjustToNotes(2, &side);
        const int top = chord->StaffStep(chord->MaxExtent(), false);
        const int bottom = chord->StaffStep(chord->MinExtent(), false);
        // A staff step is 16 units, and the glyph goes to the middle between the outer heads, 32
        // units lower. Steps of 2 and 6, for example, give 32 + (32 + 96) / 2 = 96.
        EXPECT_EQ(sign->pos.y(), 32 + (16 * top + 16 * bottom) / 2);
        heights[n] = sign->pos.y();
    }
    // y grows downwards, so a higher chord gives the smaller number. Both outer heads move by one
    // step, and so does their mean: 16.
    EXPECT_EQ(heights[1], heights[0] - 16) << "a chord one step higher lifts the glyph by half a space";
    NoteObj* rest = nullptr;
    for (int i = 0; i < voice->NNoteObjs() && !rest; ++i)
        if (voice->GetNoteObj(i)->Type() == NoteObj::TypeRest)
            rest = voice->GetNoteObj(i);
    ASSERT_NE(rest, nullptr);
    auto* sign = new CSimpleTextObj(rest, nullptr);
    simpletexttest::setFace(*sign, L"zovadav3", 2);
    sign->text = QString(QChar(0xF0AC));
    sign->anchorMode.placement = AnchorMode::PlacementAuto;
    rest->InsertDrawObj(sign);
    int side = 1;
    sign->AdjustToNotes(2, &side);
    // Without heads to stand between, only the fixed part of the formula is left.
    EXPECT_EQ(sign->pos.y(), 32) << "beside anything but a chord";
}

TEST_F(SimpleTextObjTest, ASecondDynamicsMarkKeepsClearOfTheFirst)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    NoteObj* chord = nullptr;
    for (int i = 0; i < voice->NNoteObjs() && !chord; ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chord = voice->GetNoteObj(i);
    ASSERT_NE(chord, nullptr);
    auto* first = new CSimpleTextObj(chord, L"cresc.");
    auto* second = new CSimpleTextObj(chord, L"dim.");
    for (CSimpleTextObj* t : {first, second}) {
        t->anchorMode.placement = AnchorMode::PlacementAuto;
        // Both marks start at the same point, five stave spaces below the origin, so they overlap
        // until the second is adjusted.
        t->pos = QPoint(0, 160);
        chord->InsertDrawObj(t);
    }
    int side = -1;
    first->AdjustToNotes(1, &side);
    // The first call had the variable by pointer and may have changed it, so the side is set to
    // below again.
    side = -1;
    // A result of at least 1 reports that the mark was moved.
    EXPECT_GE(second->AdjustToNotes(1, &side), 1);
    QRect a, b;
    first->BoundingRect(a, nullptr);
    second->BoundingRect(b, nullptr);
    // The gap is 12 drawing units on the page. The two checks below hold the second mark's left
    // edge to within one unit of that distance, so it is neither too close nor pushed further than
    // needed.
    const int gap = second->ScaleValue(12);
    EXPECT_GE(b.left(), a.left() + a.width() + gap - second->ScaleValue(1)) << "the second starts after the first";
    EXPECT_LE(b.left(), a.left() + a.width() + gap + second->ScaleValue(1));

    // Already clear: it stays.
    const QPoint kept = second->pos;
    side = -1;
    // A repeated call must not push the mark on by another gap, since the layout can run more than
    // once.
    second->AdjustToNotes(1, &side);
    EXPECT_EQ(second->pos, kept);
}
