// The older binary score format, read only: the entry, the bounded byte
// source and the header blocks (page, staff size, fonts, page texts, layout
// settings, stave layouts and their groups). Systems, graphic records,
// pictures and lyrics have files of their own.
#include "scoredoc/ScoreOlderBinary.h"
#include "scoredoc/ScoreOlderBinaryReader.h"

#include "base/LibraryContext.h"
#include "drawobj/CSimpleTextObj.h"
#include "fileformat/StreamArchive.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSize>

#include <algorithm>
#include <climits>
#include <cmath>

// ---- the byte source ------------------------------------------------------------------

OlderBinaryBytes::OlderBinaryBytes(const QByteArray& data, int begin, int end)
    : m_data(data), m_begin(begin), m_pos(begin), m_end(end)
{
}

// A refused request sets m_failed, and from then on each later request is refused too. Callers can
// therefore read a whole run of values and test failed() once at the end. A negative n also counts
// as a failure.
bool OlderBinaryBytes::need(qint64 n)
{
    if (m_failed || n < 0 || n > qint64(m_end - m_pos))
        m_failed = true;
    return !m_failed;
}

quint8 OlderBinaryBytes::u8()
{
    // A refused read yields 0 and leaves m_pos where it was, so a zero means nothing until
    // failed() has been tested.
    if (!need(1))
        return 0;
    return quint8(m_data.at(m_pos++));
}

// Low byte first: the bytes 34 12 (hex) give 0x1234. One check covers both bytes, so the position
// moves by two or not at all.
quint16 OlderBinaryBytes::u16()
{
    if (!need(2))
        return 0;
    const quint16 v = quint16(quint8(m_data.at(m_pos)) | quint8(m_data.at(m_pos + 1)) << 8);
    m_pos += 2;
    return v;
}

qint32 OlderBinaryBytes::i32()
{
    // Separate statements fix the order, low word before high word; inside one expression C++
    // would leave the order of the two calls open.
    const quint32 low = u16();
    const quint32 high = u16();
    return qint32(low | high << 16);
}

QByteArray OlderBinaryBytes::take(int n)
{
    if (!need(n))
        return QByteArray();
    const QByteArray bytes = m_data.mid(m_pos, n);
    m_pos += n;
    return bytes;
}

void OlderBinaryBytes::skip(int n)
{
    if (need(n))
        m_pos += n;
}

QByteArray OlderBinaryBytes::takeZeroTerminated()
{
    // The search runs through the whole buffer, so a zero at or behind m_end is refused below:
    // inside a window it belongs to a later record.
    const int zero = m_failed ? -1 : m_data.indexOf('\0', m_pos);
    if (zero < 0 || zero >= m_end) {
        m_failed = true;
        return QByteArray();
    }
    const QByteArray bytes = m_data.mid(m_pos, zero - m_pos);
    m_pos = zero + 1;
    return bytes;
}

// A text is stored as a 16-bit length n followed by n + 1 bytes, the last being the terminator.
// Length 3 thus takes 4 bytes and returns at most 3, fewer if a zero comes earlier.
QByteArray OlderBinaryBytes::text()
{
    const int n = i16();
    // A negative length is passed on as -1 so that take() fails; adding 1 to a length of -1 would
    // make it pass as an empty text.
    QByteArray bytes = take(n < 0 ? -1 : n + 1);
    bytes.chop(1);
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// Hands out the next n bytes as a source of their own and moves this one behind them at once. The
// caller may leave part of the window unread without disturbing what follows. If n bytes are not
// there, both sources are failed and the window is empty.
OlderBinaryBytes OlderBinaryBytes::window(int n)
{
    const int begin = m_pos;
    skip(n);
    OlderBinaryBytes part(m_data, begin, m_failed ? begin : begin + n);
    if (m_failed)
        part.fail();
    return part;
}

// Decodes with the system's local 8-bit encoding, so characters beyond ASCII can come out
// differently on another machine.
QString olderBinaryText(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes);
}

// ---- the reader -----------------------------------------------------------------------

OlderBinaryReader::OlderBinaryReader(Score& target, const QByteArray& data, int formatVersion)
    : score(target), in(data, 0, data.size()), version(formatVersion)
{
}

OlderBinaryReader::~OlderBinaryReader() = default;

// Keeps the first reason, since later failures are usually consequences of it. It also fails the
// byte source, so that reads after it yield zeros, and returns false so that callers can write
// "return failWith(...)".
bool OlderBinaryReader::failWith(const char* reason)
{
    if (why.isEmpty())
        why = QString::fromLatin1(reason);
    in.fail();
    return false;
}

bool OlderBinaryReader::read()
{
    // The library's default style; its reference glyph boxes are measured once the file is read whole
    // (the arrangement after reading lays everything out with them).
    score.layout.style = ScoreStyleData();
    // The order is that of the file, and later blocks build on earlier ones: the stave layouts use
    // the name font from the header, and texts among the graphics can use its text font.
    if (!readHeader() || !readStaveLayouts() || !readSystems() || !readPictures())
        return false;
    finish();
    score.layout.UpdateGlyphBoxes();
    return true;
}

// The 36 bytes are 4 skipped, 2 for the orientation, 22 skipped and 8 for the margins.
void OlderBinaryReader::readPage()
{
    OlderBinaryBytes page = in.window(36);
    page.skip(4);
    score.landscape = page.i16() == 2;
    page.skip(22);
    // top, bottom, left, right in millimetres; the page setup keeps left, top, right, bottom.
    const int top = page.i16();
    const int bottom = page.i16();
    const int left = page.i16();
    const int right = page.i16();
    // Millimetres become hundredths of a millimetre, 15 turning into 1500. Odd and even pages
    // receive the same margins.
    const int margins[4] = {left * 100, top * 100, right * 100, bottom * 100};
    std::copy(margins, margins + 4, score.marginsOdd);
    std::copy(margins, margins + 4, score.marginsEven);
}

// Converts to hundredths of a millimetre: a size of 500 gives 176, and the small line distance, by
// integer division, 117. A size of 0 or 1 rounds to 0, which readHeader() rejects because the
// distance is a divisor later.
void OlderBinaryReader::readStaffSize()
{
    const quint16 size = in.u16();   // 1/7200 inch
    CScoreLayout& layout = score.layout;
    layout.normalLineDist = int(std::lround(size * 2540.0 / 7200.0));
    layout.smallLineDist = layout.normalLineDist * 2 / 3;
    layout.pageObjLineDist = 180;
    layout.pageJustified = 0;
}

// Consumes 56 bytes whatever they hold. It does not report failure itself; the caller tests the
// source afterwards. A heightStep above 1 rounds the height to a multiple of that step.
TLogFont OlderBinaryReader::readFont(OlderBinaryBytes& from, int heightStep)
{
    TLogFont font;
    from.skip(2);
    from.skip(2);   // the record's own height: the size below decides
    font.width = from.i16();
    font.escapement = from.i16();
    font.orientation = from.i16();
    font.weight = from.i16();
    font.italic = from.u8();
    font.underline = from.u8();
    font.strikeOut = from.u8();
    font.charSet = from.u8();
    font.outPrecision = from.u8();
    font.clipPrecision = from.u8();
    font.quality = from.u8();
    font.pitchAndFamily = from.u8();
    QByteArray face = from.take(32);
    // A face name that fills all 32 bytes has no terminator and is used at full length.
    const int zero = face.indexOf('\0');
    if (zero >= 0)
        face.truncate(zero);
    font.SetFaceName(olderBinaryText(face).toStdWString());
    const int size = from.i16();
    from.skip(2);
    const int height = -144 * size;
    // Size 12 gives -1728; with a step of 1000 that becomes -2000, with a step of 1 it stays as it
    // is.
    font.height = heightStep > 1 ? int(std::lround(double(height) / heightStep)) * heightStep : height;
    return font;
}

// A header or footer block: one page text, or three (left, centred, right) when
// the text holds two backslashes.
void OlderBinaryReader::readPageText(bool footer)
{
    const int n = in.i16();
    // An empty text ends the block right after its length: no position, font or flags follow, so
    // reading on would eat into the next block.
    if (n <= 0 || in.failed())
        return;
    QByteArray bytes = in.take(n + 1);
    bytes.chop(1);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const int yMillimetres = in.i16();
    const TLogFont font = readFont(in, 1);
    const int alignment = in.i8();
    const bool notOnFirstPage = in.i8() != 0;
    NoteObj* holder = score.PageBackground();
    // The test comes after the last field, so the block is consumed even when there is no
    // background to hold the text, and no object has been created yet if the data ran out.
    if (in.failed() || !holder)
        return;

    // The paper is chosen after reading; the library's default paper places the texts.
    QSize paper(score.paperWidth, score.paperHeight);
    if (paper.width() <= 0 || paper.height() <= 0) {
        LibraryContext* impl = LibraryContext::instance();
        // The paper size comes in tenths of a millimetre and is scaled to hundredths, the unit of
        // the margins. Only this fallback is turned for landscape; a size already set in the score
        // is used as it stands.
        const QSize tenths = impl ? impl->GetPaperSize(nullptr) : QSize(2100, 2970);
        paper = tenths.isValid() && !tenths.isEmpty() ? tenths * 10 : QSize(21000, 29700);
        if (score.landscape)
            paper.transpose();
    }
    const int contentWidth = paper.width() - score.marginsOdd[0] - score.marginsOdd[2];
    const int lineDist = score.layout.normalLineDist;
    // A header is measured down from the paper's upper edge, a footer up from its lower edge.
    const int y = footer ? paper.height() - yMillimetres * 100 : yMillimetres * 100;

    const QString text = olderBinaryText(bytes);
    QStringList parts;
    QVector<int> alignments;
    // With one backslash, or more than two, the text stays whole and takes the stored alignment,
    // limited to 0..2.
    if (text.count(QLatin1Char('\\')) == 2) {
        parts = text.split(QLatin1Char('\\'));
        alignments = {0, 1, 2};
    } else {
        parts = QStringList{text};
        alignments = {qBound(0, alignment, 2)};
    }
    for (int i = 0; i < parts.size(); ++i) {
        const int align = alignments.at(i);
        const int x = align == 0 ? 0 : (align == 1 ? contentWidth / 2 : contentWidth);
        auto* obj = new CSimpleTextObj(nullptr);
        obj->text = parts.at(i);
        obj->align = align;
        obj->font.Set(font);
        // Positions are relative to the upper left corner of the content area, in 1/32 of the line
        // distance. With a distance of 176, x = 9000 becomes 1636. A header 10 mm down under a 20
        // mm top margin gets y = -182, above the content.
        obj->pos = QPoint(int(std::lround(x * 32.0 / lineDist)),
                          int(std::lround((y - score.marginsOdd[1]) * 32.0 / lineDist)));
        obj->SetPageFilter(!notOnFirstPage, true, true);
        holder->InsertDrawObj(obj);
    }
}

// Fields appear or change width with the version, so each branch must consume exactly what that
// version stores. The page and the staff size come first because readPageText() needs the margins
// and divides by the line distance.
bool OlderBinaryReader::readHeader()
{
    readPage();
    readStaffSize();
    // A file that has already run out is left to the check at the end, which names the real cause
    // instead of a zero size.
    if (!in.failed() && score.layout.normalLineDist <= 0)
        return failWith("staff size 0");
    in.skip(2);
    textFont = readFont(in, 1);
    if (version >= 1)
        score.firstPageNumber = in.i16();
    if (version >= 2) {
        score.barNumbersAtSystems = true;
        score.barNumbersFrame = in.u8();
        score.barNumbersX = in.i8();
        score.barNumbersY = in.i8();
        score.barNumbersFont.Set(readFont(in, 1));
    }
    readPageText(false);
    readPageText(true);

    CScoreLayout& layout = score.layout;
    // Version 0 stores the two distances as 16-bit values and has no substitutes. Later versions
    // use single bytes with the substitute characters in between; a substitute of 0 leaves the
    // reader's preset in force.
    if (version == 0) {
        layout.systemsTop = in.i16();
        layout.systemsBetween = in.i16();
    } else {
        layout.systemsTop = in.u8();
        const quint8 space = in.u8();
        layout.systemsBetween = in.u8();
        const quint8 hyphen = in.u8();
        if (space != 0)
            spaceSubstitute = QChar::fromLatin1(char(space));
        if (hyphen != 0)
            hyphenSubstitute = QChar::fromLatin1(char(hyphen));
    }
    beamGrouping = in.u8();
    layout.nameFont.Set(readFont(in, 1));
    layout.instrumentNameAlign = in.u8();
    const int flags = in.i16();
    meterSymbols = (flags & 1) != 0;
    // This bit is stored the other way round: a set bit clears noModernKeyChange.
    layout.noModernKeyChange = (flags & 2) == 0;
    tempo = in.u16();
    return in.failed() ? failWith("file ends in its header") : true;
}

// Reads the sound tables before the stave layouts, which refer to them by index. The count is
// checked before anything is allocated for it.
bool OlderBinaryReader::readStaveLayouts()
{
    const int count = in.i16();
    if (in.failed())
        return failWith("file ends before its stave layouts");
    if (count < 1 || count > CScoreLayout::MaxStaveLayouts)
        return failWith("stave layout count outside 1..256");
    soundTableSize = version == 0 ? 9 : 16;
    instruments = in.take(soundTableSize);
    volumes = in.take(soundTableSize);
    if (in.failed())
        return failWith("file ends in its sound tables");
    // Clears the top bit of the first entry, so 0x81 becomes 1. The check above guarantees that
    // the entry exists.
    instruments[0] = char(quint8(instruments.at(0)) & 0x7F);

    CScoreLayout& layout = score.layout;
    // Brings the list to exactly count entries: the first existing layout is kept, surplus ones
    // are taken out and deleted here, and new ones are appended.
    if (layout.NStaveLayouts() == 0)
        layout.AppendStaveLayout(new CStaveLayout(4));
    while (layout.NStaveLayouts() > 1)
        delete layout.TakeStaveLayout(layout.NStaveLayouts() - 1);
    for (int i = 1; i < count; ++i)
        layout.AppendStaveLayout(new CStaveLayout(4));
    QVector<QByteArray> marks(count);
    for (int i = 0; i < count; ++i) {
        if (!readStaveLayout(i, marks[i]))
            return false;
    }
    // Groups reach across staves, so they are formed once the marks of all staves are known.
    formGroups(marks);
    layout.CalcNameWidths();
    return true;
}

// Fills a layout that already exists and hands its three group marks back to the caller. All
// fields are read before the check, so the marks are known to be complete when formGroups()
// indexes them.
bool OlderBinaryReader::readStaveLayout(int index, QByteArray& marks)
{
    CStaveLayout* stave = score.layout.StaveLayout(index);
    stave->top = in.i16();
    stave->bottom = in.i16();
    stave->defaultClef = Clef(quint8(in.u8()));
    const bool singleLine = in.i16() != 0;
    in.skip(2);
    const int sound0 = in.i16();
    const int sound1 = in.i16();
    stave->transpose = in.i16();
    marks = in.take(3);
    const QString description = olderBinaryText(in.text());
    const QString name = olderBinaryText(in.text());
    const QString abbrev = olderBinaryText(in.text());
    if (in.failed())
        return failWith("file ends in a stave layout");
    // Both indexes are stored in each version; version 0 goes by the first, later ones by the
    // second. The range check must precede the table accesses below.
    const int sound = version == 0 ? sound0 : sound1;
    if (sound < 0 || sound >= soundTableSize)
        return failWith("sound index past the sound tables");
    if (singleLine)
        stave->MakeSingleLine();
    StaveSound& first = stave->sounds.first();
    first.instr = quint8(instruments.at(sound));
    first.volume = quint8(volumes.at(sound));
    stave->description = description.toStdWString();
    // The first backslash separates the name from the pair name: "I\II" gives "I" and "II".
    // Without one the pair name is emptied. The abbreviation is split the same way.
    const int nameSplit = name.indexOf(QLatin1Char('\\'));
    stave->name = (nameSplit < 0 ? name : name.left(nameSplit)).toStdWString();
    stave->pairName = nameSplit < 0 ? std::wstring() : name.mid(nameSplit + 1).toStdWString();
    const int abbrevSplit = abbrev.indexOf(QLatin1Char('\\'));
    stave->abbrev = (abbrevSplit < 0 ? abbrev : abbrev.left(abbrevSplit)).toStdWString();
    stave->pairAbbrev = abbrevSplit < 0 ? std::wstring() : abbrev.mid(abbrevSplit + 1).toStdWString();
    return true;
}

// Three passes over the group marks: braces, square brackets, barline groups. A
// mark '1' or '2' opens a group that the next stave marked '7' or '8' closes.
void OlderBinaryReader::formGroups(const QVector<QByteArray>& marks)
{
    CScoreLayout& layout = score.layout;
    const int count = marks.size();
    for (int pass = 0; pass < 3; ++pass) {
        int i = 0;
        while (i < count) {
            const char open = marks.at(i).at(pass);
            if (open != '1' && open != '2') {
                ++i;
                continue;
            }
            // The search starts at the next stave, so a group spans at least two. Opening marks
            // met on the way are ignored, and an opening without a closing mark forms no group.
            int close = i + 1;
            while (close < count && marks.at(close).at(pass) != '7' && marks.at(close).at(pass) != '8')
                ++close;
            if (close >= count) {
                ++i;
                continue;
            }
            if (pass == 0) {
                layout.SetBracket(i, close, 2);
            } else if (pass == 1) {
                layout.SetBracket(i, close, 1);
            } else {
                // Each stave but the last gets both low bits, the last only bit 0: marks 1, 0, 7
                // give 3, 3, 1. The bits are added to those already set.
                for (int k = i; k <= close; ++k)
                    layout.StaveLayout(k)->barlineMode |= k < close ? 3 : 1;
            }
            // Continues behind the closed group, so groups of one pass do not overlap.
            i = close + 1;
        }
    }
}

void OlderBinaryReader::finish()
{
    score.beamFlatteningFrom = 0;
    score.beamFlatteningTo = 0;
    score.beamFlatteningFromMax = 34;
    score.beamFlatteningToMax = 34;
    for (int i = 0; i < score.layout.NStaveLayouts(); ++i) {
        CStaveLayout* stave = score.layout.StaveLayout(i);
        // A stave without a description gets its number counted from 1, "_1" for the first.
        if (stave->description.empty())
            stave->description = L"_" + std::to_wstring(i + 1);
    }
}

// ---- the entry ------------------------------------------------------------------------

int ReadOnd2(Score& score, StreamArchive& ar, int version)
{
    // The file is read once, whole; every value is then taken from memory within its bounds.
    QByteArray data;
    const qint64 left = ar.bytesLeft();
    // When nothing is left or the size does not fit an int, data stays empty and the first read in
    // the reader fails.
    if (left > 0 && left < qint64(INT_MAX)) {
        data.resize(int(left));
        // Cuts the buffer to what was really read; a negative result counts as nothing. Otherwise
        // the bounds would cover bytes that did not come from the file.
        data.resize(qMax(0, ar.readRaw(data.data(), int(left))));
    }
    OlderBinaryReader reader(score, data, version);
    if (reader.read())
        return 0;
    qDebug() << "Score::ReadOnd2(): damaged file:" << reader.why;
    ScoreFileContainer::showMessage(QCoreApplication::translate("Score", "invalid file"));
    return -1;
}
