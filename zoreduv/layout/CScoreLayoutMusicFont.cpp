// The music font of the score layout: the music-font block of the style
// element, the glyph boxes of the style's font and the accidental widths.
#include "layout/CScoreLayout.h"

#include "base/MusicFontRegistry.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"


#include <cstring>

namespace {

// Attributes of the children, in writing order, with their fields.
struct LayoutMusicFontField
{
    const char* name;
    // The accessor returns a pointer into the style it is given, so one table row serves both
    // lmfWrite and lmfRead and the two keep the same names and fields.
    int* (*field)(ScoreStyleData&);
};

int* lmfFirstNote(ScoreStyleData& s) { return &s.NoteSpaces[0]; }
int* lmfLeftBarline(ScoreStyleData& s) { return &s.NoteSpaces[1]; }
int* lmfRightBarline(ScoreStyleData& s) { return &s.NoteSpaces[2]; }
int* lmfHead0(ScoreStyleData& s) { return &s.HeadWidth[0]; }
int* lmfHead1(ScoreStyleData& s) { return &s.HeadWidth[1]; }
int* lmfHead2(ScoreStyleData& s) { return &s.HeadWidth[2]; }
// The name and the index part here: head4 is kept at index 3 of HeadWidth.
int* lmfHead4(ScoreStyleData& s) { return &s.HeadWidth[3]; }
int* lmfStem(ScoreStyleData& s) { return &s.LineWidth[0]; }
int* lmfNoteLine(ScoreStyleData& s) { return &s.LineWidth[1]; }
int* lmfBarline(ScoreStyleData& s) { return &s.LineWidth[2]; }
int* lmfLegerJut(ScoreStyleData& s) { return &s.LegerLineJutOut; }
int* lmfXDown2(ScoreStyleData& s) { return &s.xStemDown[0]; }
int* lmfXDown4(ScoreStyleData& s) { return &s.xStemDown[1]; }
int* lmfYDown2(ScoreStyleData& s) { return &s.yStemDown[0]; }
int* lmfYDown4(ScoreStyleData& s) { return &s.yStemDown[1]; }
int* lmfXUp2(ScoreStyleData& s) { return &s.xStemUp[0]; }
int* lmfXUp4(ScoreStyleData& s) { return &s.xStemUp[1]; }
int* lmfYUp2(ScoreStyleData& s) { return &s.yStemUp[0]; }
int* lmfYUp4(ScoreStyleData& s) { return &s.yStemUp[1]; }
int* lmfDx(ScoreStyleData& s) { return &s.Bracket[0]; }
int* lmfDy(ScoreStyleData& s) { return &s.Bracket[1]; }
int* lmfWidth(ScoreStyleData& s) { return &s.Bracket[2]; }

const LayoutMusicFontField lmfNoteSpaces[] = {
    {"firstNote", lmfFirstNote}, {"leftBarline", lmfLeftBarline}, {"rightBarline", lmfRightBarline}};
const LayoutMusicFontField lmfWidths[] = {
    {"head0", lmfHead0}, {"head1", lmfHead1}, {"head2", lmfHead2}, {"head4", lmfHead4},
    {"stem", lmfStem}, {"noteLine", lmfNoteLine}, {"barline", lmfBarline}, {"legerLineJut", lmfLegerJut}};
const LayoutMusicFontField lmfStemTouch[] = {
    {"xDown2", lmfXDown2}, {"xDown4", lmfXDown4}, {"yDown2", lmfYDown2}, {"yDown4", lmfYDown4},
    {"xUp2", lmfXUp2}, {"xUp4", lmfXUp4}, {"yUp2", lmfYUp2}, {"yUp4", lmfYUp4}};
const LayoutMusicFontField lmfBracket[] = {{"dx", lmfDx}, {"dy", lmfDy}, {"width", lmfWidth}};
const char* const lmfBracketPoints[14] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4",
                                          "x5", "y5", "x6", "y6", "x7", "y7"};

// N is deduced from the table, so a new row is picked up without touching a loop bound. The
// divisor has to match the one lmfRead gets for the same table.
template <size_t N>
void lmfWrite(XmlNode node, const LayoutMusicFontField (&fields)[N], const ScoreStyleData& style, int divisor)
{
    // The accessors take a mutable style; this function only reads through the pointers they
    // return.
    ScoreStyleData& s = const_cast<ScoreStyleData&>(style);
    for (const LayoutMusicFontField& f : fields)
        XmlAttr::addAttributeScaled(node, f.name, *f.field(s), divisor);
}

// A missing attribute keeps the field and logs its current value.
template <size_t N>
void lmfRead(XmlNode node, const LayoutMusicFontField (&fields)[N], ScoreStyleData& style, int divisor)
{
    for (const LayoutMusicFontField& f : fields) {
        // The present value, divided back to file units, is the fallback. The product is
        // truncated, not rounded: 1.99 at divisor 32 gives 63.68 and is stored as 63.
        int* field = f.field(style);
        *field = int(XmlAttr::getRequiredAttributeFloat(node, f.name, double(*field) / divisor) * divisor);
    }
}

} // namespace

int CScoreLayout::WriteStyleFont(XmlNode styleNode) const
{
    styleNode.addAttribute("fontFace", style.FontName.toUtf8().constData());
    if (style.SMuFL)
        styleNode.addAttribute("SMuFL", "true");
    // noteSpaces goes out first because ReadStyleFont gives up when one of the other three
    // children comes before it.
    lmfWrite(styleNode.addChild("noteSpaces"), lmfNoteSpaces, style, 32);
    lmfWrite(styleNode.addChild("widths"), lmfWidths, style, 256);
    lmfWrite(styleNode.addChild("stemTouch"), lmfStemTouch, style, 256);
    XmlNode bracket = styleNode.addChild("bracketShape");
    lmfWrite(bracket, lmfBracket, style, 32);
    // Bracket[3] is a flag, not a length, so it stays out of the scaled lmfBracket table. The
    // point coordinates follow it in Bracket[4] to Bracket[17].
    bracket.addAttribute("hasEnds", style.Bracket[3] ? "true" : "false");
    for (int i = 0; i < 14; ++i)
        XmlAttr::addAttributeScaled(bracket, lmfBracketPoints[i], style.Bracket[4 + i], 32);
    return 1;
}

// Returns 0 after a full read, 1 without a fontFace attribute, which leaves the style as it was,
// and 2 when a child comes before noteSpaces.
int CScoreLayout::ReadStyleFont(XmlNode styleNode)
{
    const char* face = styleNode.getAttribute("fontFace");
    if (!face) {
        XmlAttr::reportLackingAttribute(styleNode, "fontFace", nullptr);
        return 1;
    }
    style.FontName = QString::fromUtf8(face);
    const char* smufl = styleNode.getAttribute("SMuFL");
    style.SMuFL = smufl && std::strcmp(smufl, "true") == 0;

    static const char* const kinds[4] = {"noteSpaces", "widths", "stemTouch", "bracketShape"};
    int counts[4] = {0, 0, 0, 0};
    for (XmlNode child = styleNode.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        const int kind = indexOfElementName(child, kinds, 4);
        // The same style element also holds slurShape and tieShape, which readStyle reads itself,
        // so names outside the table are passed over silently.
        if (kind < 0)
            continue;
        if (kind > 0 && counts[0] == 0) {
            xmlLog("predecessor of element <%s> lacking\n", child.name());
            return 2;
        }
        // A repeated element is only logged; it is still read below, so its values replace the
        // earlier ones.
        if (++counts[kind] > 1)
            xmlLog("warning: element <%s> occurred %d times, %d times allowed\n", child.name(), counts[kind], 1);
        switch (kind) {
        case 0: lmfRead(child, lmfNoteSpaces, style, 32); break;
        case 1: lmfRead(child, lmfWidths, style, 256); break;
        case 2: lmfRead(child, lmfStemTouch, style, 256); break;
        default: {
            lmfRead(child, lmfBracket, style, 32);
            const char* ends = child.getAttribute("hasEnds");
            // An absent hasEnds counts as true; a present one must be exactly "true".
            style.Bracket[3] = !ends || std::strcmp(ends, "true") == 0 ? 1 : 0;
            // Unlike the table fields, a lacking point coordinate becomes 0 and does not keep its
            // old value.
            for (int i = 0; i < 14; ++i)
                style.Bracket[4 + i] = int(XmlAttr::getRequiredAttributeFloat(child, lmfBracketPoints[i], 0.0) * 32);
            break;
        }
        }
    }
    UpdateGlyphBoxes();
    return 0;
}

// Must run after FontName or SMuFL changes, since AccidentalWidth works from the boxes stored
// here.
void CScoreLayout::UpdateGlyphBoxes()
{
    // One measurement for the layout, the library's current style and the
    // reference boxes: the music-font registry's, through its substitution.
    const QVector<QRect> boxes = MusicFontRegistry::measureGlyphBoxes(style.FontName, style.SMuFL);
    // value() yields an empty rectangle past the end, so a short vector still fills all 256
    // entries.
    for (int i = 0; i < 256; ++i)
        glyphBoxes[i] = boxes.value(i);
}

int CScoreLayout::AccidentalWidth(int accidental, bool rightEdge) const
{
    if (accidental == -4)
        return 0;
    if (legacyNoteSpacing)
        return 40;
    // Indexed by accidental + 4. The -1 for accidental -4 is never used as a slot, because that
    // case has returned 0 above.
    static const int accidentalSlots[8] = {-1, 80, 80, 81, 82, 83, 84, 84};   // accidentals -4 .. 3
    if (accidental < -4 || accidental > 3)
        return 8;
    auto measure = [this, rightEdge](int slot) {
        const QRect& box = glyphBoxes[slot];
        // QRect::right() is left + width - 1, so it includes the glyph's left offset: a box with
        // left 2 and width 40 gives 41, not 40.
        return rightEdge ? box.right() : box.width();
    };
    // The box is scaled down by 8 and a fixed 8 is added: a measure of 80 gives 18. Accidentals 3
    // and -3 add a second glyph's measure below, without another 8.
    int width = measure(accidentalSlots[accidental + 4]) / 8 + 8;
    if (accidental == 3)
        width += measure(83) / 8;
    else if (accidental == -3)
        width += measure(81) / 8;
    return width;
}
