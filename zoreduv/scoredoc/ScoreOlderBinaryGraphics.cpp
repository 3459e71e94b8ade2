// The older binary format's graphic records (slurs, brackets, wedges, stave-line
// pieces, voltas, trills, texts, lines, rectangles) and its pictures.
#include "scoredoc/ScoreOlderBinaryReader.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CMetafileObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWedgeObj.h"
#include "fileformat/CodePages.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "model/NChord.h"
#include "scoredoc/Score.h"

#include <QDebug>

#include <cstdlib>

namespace {

// The size of a picture record whose present flag is 0.
constexpr int kOlderBinaryPictureHead = 36;

// Local variables fix the reading order, x before y; as arguments of one constructor call the two
// reads could run in either order.
QPoint olderBinaryPoint(OlderBinaryBytes& in)
{
    const int x = in.i16();
    const int y = in.i16();
    return QPoint(x, y);
}

// x2, x1, y of the horizontal objects.
void olderBinaryRange(OlderBinaryBytes& in, CHorizontalRangeObj* obj)
{
    obj->x2 = in.i16();
    obj->x1 = in.i16();
    obj->y = in.i16();
}

} // namespace

// Reads one object's graphic records and appends them to pending. Returning false leaves the
// reason to the caller; records appended before the failure remain in pending, which owns them.
bool OlderBinaryReader::readGraphics(OlderBinaryBytes& obj, Pending& pending)
{
    obj.skip(3);
    const int count = obj.i8();
    if (obj.failed() || count < 0)
        return false;
    for (int g = 0; g < count; ++g) {
        const int type = obj.i8();
        const int span = obj.u8();
        if (obj.failed())
            return false;
        if (type < 0 || type > 9) {
            // Nothing tells the record's length: the next one is taken to follow type and span.
            qWarning("Score::ReadOnd2(): Grafikobjekt type falsch: %d", type);
            // The skipped record still counts towards count, so the loop ends after the stated
            // number of rounds.
            continue;
        }
        // The unique_ptr owns the object until it moves into pending, so a record cut short by the
        // end of the data is freed on return.
        std::unique_ptr<DrawObj> drawObj(readGraphic(obj, type));
        if (obj.failed() || !drawObj)
            return false;
        if (type == 2) {
            auto* wedge = static_cast<CWedgeObj*>(drawObj.get());
            // A wedge without a note range that runs leftwards is a decrescendo drawn from its other end.
            if (span == 0 && wedge->point2.x() < wedge->point1.x()) {
                wedge->SetDecrescendo(true);
                std::swap(wedge->point1, wedge->point2);
            }
        }
        drawObj->SetNoteRange(span & DrawObj::NoteRangeMask);
        pending.push_back(std::move(drawObj));
    }
    return true;
}

// Creates the object for one record and consumes the record's bytes behind type and span. The
// caller has limited type to 0..9 and takes ownership. A record cut short still yields an object
// for most types, so the caller must test obj.failed() as well as null.
DrawObj* OlderBinaryReader::readGraphic(OlderBinaryBytes& obj, int type)
{
    switch (type) {
    case 0: {
        auto* slur = new CSlurObj(nullptr);
        for (QPoint& p : slur->points)
            p = olderBinaryPoint(obj);
        return slur;
    }
    case 1: {
        auto* bracket = new CBracketObj(nullptr);
        bracket->point1 = olderBinaryPoint(obj);
        bracket->point2 = olderBinaryPoint(obj);
        const quint8 flags = obj.u8();
        // Bit 1 tells whether there is an orientation, bit 0 which one: flags 2 give 0, flags 3
        // give 1, and 0 or 1 give none.
        bracket->orientation = qint8((flags & 0x2) ? (flags & 0x1) : CBracketObj::OrientationNone);
        bracket->number = obj.u8();
        return bracket;
    }
    case 2: {
        auto* wedge = new CWedgeObj(nullptr, false);
        const QPoint p1 = olderBinaryPoint(obj);
        const QPoint p2 = olderBinaryPoint(obj);
        wedge->point1 = p1;
        // The wedge is kept horizontal at the height of the first point; the height difference
        // survives as its span. A difference of 20 gives 40, one of 70 would give 140 and is
        // limited to 127.
        wedge->point2 = QPoint(p2.x(), p1.y());
        wedge->SetSpan(qMin(127, 2 * std::abs(p1.y() - p2.y())));
        return wedge;
    }
    case 3: {
        auto* lines = new CNotelinesObj(nullptr);
        olderBinaryRange(obj, lines);
        return lines;
    }
    case 4: {
        auto* volta = new CVoltaObj(nullptr);
        olderBinaryRange(obj, volta);
        const quint8 flags = obj.u8();
        const int number = flags & 0xF;
        // Number 2 gives the range 2 to 2; number 0 gives first 1 and last 0.
        volta->firstNumber = number == 0 ? 1 : number;
        volta->lastNumber = number;
        // A set bit 0x10 means that the right end is not bent.
        volta->rightBent = (flags & 0x10) == 0;
        return volta;
    }
    case 5: {
        auto* trill = new CTrillObj(nullptr);
        olderBinaryRange(obj, trill);
        trill->tr = (obj.u8() & 0x1) == 0;
        return trill;
    }
    case 6:
        return readGraphicText(obj);
    case 7: {
        auto* line = new CLineObj(nullptr);
        line->point1 = olderBinaryPoint(obj);
        line->point2 = olderBinaryPoint(obj);
        line->lineWidth = obj.u8() & 0xF;
        // Type and span count among the 12 bytes: 2 + 8 for the points + 1 for the width leave one
        // byte to pass over.
        obj.skip(1);   // the record is 12 bytes long
        return line;
    }
    // Types 8 and 9 both arrive here and share one layout.
    default: {
        auto* rect = new CRectEllipseObj(nullptr, 0);
        rect->radius = 0;
        rect->point1 = olderBinaryPoint(obj);
        rect->point2 = olderBinaryPoint(obj);
        const quint8 style = obj.u8();
        obj.skip(1);   // the record is 12 bytes long
        rect->lineWidth = style & 0xF;
        // The upper four bits choose the fill, the lower four the line width: 0x21 is a white fill
        // with width 1. A fill above 2 counts as filled but keeps the colour the object was
        // constructed with.
        const int fill = style >> 4;
        rect->filled = fill != 0;
        if (fill == 1)
            rect->fillColor = 0x000000;
        else if (fill == 2)
            rect->fillColor = 0xFFFFFF;
        return rect;
    }
    }
}

// The low three bits of the font byte choose the font, bit 3 centres the text. Only choice 2
// stores a font record before the text, so the choice also decides where the text begins.
DrawObj* OlderBinaryReader::readGraphicText(OlderBinaryBytes& obj)
{
    const QPoint pos = olderBinaryPoint(obj);
    const quint8 fontByte = obj.u8();
    const int fontIndex = fontByte & 0x7;
    TLogFont font;
    int codePage = 0;
    if (fontIndex == 0) {
        font = TLogFont(TLogFont::MusicFont, &score.layout.style);
        font.height = 18000;
        codePage = CodePage::Symbol;
    } else if (fontIndex == 1) {
        // The text font from the header, so readHeader() must have run before.
        font = textFont;
    } else if (fontIndex == 2) {
        font = readFont(obj, 1000);
    } else {
        // An unknown choice keeps the default font, and the text is taken to follow the font byte
        // directly.
        qWarning("Score::ReadOnd2(): fontIndex falsch: %d", fontIndex);
    }
    // 0 stands for not chosen yet; apart from the music font, the character set of the font
    // decides how the bytes are decoded.
    if (codePage == 0)
        codePage = codePageForCharset(font.charSet);
    const QByteArray bytes = obj.takeZeroTerminated();
    // Tested before the object is created, so nothing has to be freed here.
    if (obj.failed())
        return nullptr;
    auto* text = new CSimpleTextObj(nullptr);
    text->pos = pos;
    text->align = (fontByte & 0x8) ? CSimpleTextObj::AlignCenter : CSimpleTextObj::AlignLeft;
    text->font.Set(font);
    text->text = decodeCodePage(codePage, bytes);
    return text;
}

bool OlderBinaryReader::readPictures()
{
    const int count = in.i16();
    if (in.failed())
        return failWith("file ends before its pictures");
    // Each picture takes at least 36 bytes, so 10 pictures need 360. The product is formed in 64
    // bits and bounds the loop before it starts.
    if (count < 0 || qint64(count) * kOlderBinaryPictureHead > in.left())
        return failWith("picture count negative or larger than the data");
    for (int p = 0; p < count; ++p) {
        // The present flag is the last two bytes of the 36; a record without a picture ends there.
        in.skip(kOlderBinaryPictureHead - 2);
        const int present = in.i16();
        if (in.failed())
            return failWith("file ends in a picture record");
        if (present == 0)
            continue;
        in.skip(8);   // mapping mode, extents: the picture keeps the metafile's own frame
        const qint32 length = in.i32();
        if (in.failed() || length < 0 || length > in.left())
            return failWith("picture length negative or larger than the data");
        // The bytes are consumed even when there is no anchor, so that the next record is read
        // from its proper start.
        const QByteArray bytes = in.take(length);
        // Without a chord in the score the pictures have no place.
        if (anchor)
            anchor->InsertDrawObj(new CMetafileObj(anchor, bytes));
    }
    return true;
}
