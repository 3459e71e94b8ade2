/*
 * Draws small music pictures with Qt graphics items and builds two scenes from them: a staff
 * filled from a list of symbol commands, and a ring of fifths with a key in its middle. Both start
 * with five staff lines, and the middle line becomes the parent of the symbols, so their y is 0 on
 * that line and grows downwards. The dispatcher checks a command's length, then hands it to the
 * builder of its kind. The builders share one running x, which each moves past what it drew. Glyph
 * codes pass through one mapping step that also settles the font family.
 */
#include "items/passes/PreviewScenes.h"

#include "base/Clef.h"
#include "base/LibraryContext.h"
#include "base/MusicFontRegistry.h"
#include "base/ScoreStyleData.h"
#include "base/ZoreduvStyleRegistry.h"
#include "base/ZoreduvTools.h"
#include "fileformat/XmlValues.h"
#include "items/FifthsGraphicsScene.h"
#include "items/FifthsSegmentItem.h"
#include "layout/TLogFont.h"
#include "notes/NoteLib.h"
#include "view/GraphicsCharsItem.h"
#include "view/StaveItem.h"

#include <QBrush>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPen>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace previewscenes {

// Glyph codes of the library's music font.
constexpr int kHeadBreveWhole = 0xF0E3;
constexpr int kHeadHalf = 0xF0E4;
constexpr int kHeadFilled = 0xF0E5;
constexpr int kClefG = 0xF041;   // the forms follow two codes apart
constexpr int kOctaveMark = 0xF0FE;
// The character is the low byte of the code: 'S' is 0x53, so this is 0xF053. glyphText() keeps
// only that low byte and puts 0xF000 back, so codes written this way pass through it unchanged.
constexpr int kSharp = 0xF000 + 'S';
constexpr int kFlat = 0xF000 + 'Q';
constexpr int kNatural = 0xF000 + 'R';
constexpr int kCommonTime = 0xF000 + ':';
constexpr int kCutTime = 0xF000 + ';';

// Octave-mark offsets per clef form, in 1/128 of 3.5 staff spaces.
constexpr int kOctaveAbove[4] = {196, 112, 80, 128};
// An entry becomes a distance as value * 3.5 * a / 128: 114 with a staff space of 10 gives about
// 31.2 below the clef's own y. Both tables are indexed by the clef form, so addClef() must reject
// forms outside 0..3 first.
constexpr int kOctaveBelow[4] = {114, 108, 114, 108};

// The text items of the builders: left-aligned on their baseline, measured by their ink.
constexpr int kLeft = Qt::AlignLeft;

// Returns a reference in both cases, so callers need no null check: without a library instance
// they get one default-constructed style that lives until the program ends.
const ScoreStyleData& currentStyle()
{
    if (LibraryContext* impl = LibraryContext::instance())
        return impl->styles().currentStyle();
    static const ScoreStyleData defaults;
    return defaults;
}

// Whether the current style draws its symbols with a SMuFL font (the
// library's own families are drawn with its SMuFL font as well).
bool smuflMode()
{
    const ScoreStyleData& style = currentStyle();
    return style.SMuFL || MusicFontRegistry::isLibraryFamily(style.FontName);
}

// The text that draws the glyph codes in font, and the font that draws it.
QString glyphText(const QFont& font, const QString& codes, QFont& drawFont)
{
    // Set before anything else, so drawFont is usable even when no symbol is found and the family
    // stays as it was.
    drawFont = font;
    const bool smufl = currentStyle().SMuFL;
    QString symbols;
    symbols.reserve(codes.size());
    bool anySymbol = false;
    for (const QChar code : codes) {
        const ushort c = code.unicode();
        // Control characters stay as they are and do not count as symbols; text made only of them
        // keeps the caller's font family.
        if (c < 0x20) {
            symbols.append(code);
            continue;
        }
        // Plain characters and codes already in the 0xF000 range end up alike: 0x53 and 0xF053
        // both give 0xF053.
        symbols.append(QChar(ushort(0xF000 + (c & 0xFF))));
        anySymbol = true;
    }
    // One run in one family: the registry sends it to the SMuFL font as a whole when a symbol needs it.
    const MusicFontRegistry::SymbolRun run = MusicFontRegistry::symbolRun(font.family(), smufl, symbols);
    // The text and the family come from the same run and belong together: drawing run.text in the
    // old family could show other glyphs.
    if (anySymbol && !run.family.isEmpty())
        drawFont.setFamily(run.family);
    return run.text;
}

// Maps the codes first and creates the item with the mapped text and font, so callers pass raw
// codes. The item belongs to parent; the returned pointer serves to measure it.
GraphicsCharsItem* addGlyphs(QGraphicsItem* parent, const QString& codes, double x, double y, const QFont& font,
                             const QColor& color)
{
    QFont drawFont;
    const QString text = glyphText(font, codes, drawFont);
    return new GraphicsCharsItem(text, x, y, drawFont, color, kLeft, parent, true);
}

GraphicsCharsItem* addGlyph(QGraphicsItem* parent, int code, double x, double y, const QFont& font,
                            const QColor& color)
{
    return addGlyphs(parent, QString(QChar(ushort(code))), x, y, font, color);
}

// Null counts as zero width, so a builder can advance x without checking whether it made an item.
double itemWidth(const QGraphicsItem* item)
{
    return item ? item->boundingRect().width() : 0.0;
}

// The minimum number of elements of a command of that kind.
int commandLength(int kind)
{
    switch (kind) {
    case 1: return 5;
    case 2:
    case 4: return 4;
    case 3:
    case 5: return 2;
    default: return 1;
    }
}

void addNote(const QList<QVariant>& command, QGraphicsItem* parent, double& x, double w, double a, const QFont& font,
             const QColor& color)
{
    // The at() calls here rely on addPreviewSymbol() having checked that a note has at least five
    // elements; QList::at() must not be called out of range.
    const int value = command.at(1).toInt();
    // Far outside the staff the ledger lines would never end: a position
    // beyond the range of a staff step stands at its end.
    const int line = qBound(-127, command.at(2).toInt(), 127);
    const int stemDir = command.at(3).toInt();
    const ScoreStyleData& style = currentStyle();
    // Head, stem and ledger lines start from the whole pixel, while x itself keeps its fraction
    // for the attachment and for the advance at the end.
    const int xi = int(x);
    // Value 0 and below takes entry 1, value 1 entry 2 and everything shorter entry 3, the same
    // split as the choice of the head glyph below.
    const int headWidth = style.HeadWidth[value <= 0 ? 1 : value == 1 ? 2 : 3];
    // Walks from the note towards the staff in steps of one space and stops inside positions
    // -5..5, which need no ledger line. A / 2 truncates towards zero, so a note in a space gets
    // the line on its staff side: position 9 draws lines at -4a and -3a, position 6 only at -3a.
    for (int A = line; std::abs(A) > 5; A += A > 0 ? -2 : 2) {
        new NotelineItem(xi - a / 2.0, xi + a / 2.0 + headWidth * a / 256.0, -(A / 2) * a, 1.5 * w, a, color,
                         parent);
    }
    const int code = value <= 0 ? kHeadBreveWhole : value == 1 ? kHeadHalf : kHeadFilled;
    const double headY = -line * a / 2.0;
    GraphicsCharsItem* head = addGlyph(parent, code, xi, headY, font, color);
    // Whole notes and longer have no stem.
    if (value > 0) {
        // An odd position lies in a space and takes a stem of 3 spaces, an even one lies on a line
        // and takes 3.5. In C++ an odd negative number has remainder -1, so the test must be
        // against 0, not 1.
        const double length = (line % 2 != 0) ? 3.0 * a : 3.5 * a;
        const int entry = value <= 1 ? 0 : 1;
        // headY is one end of the stem: a downward stem starts there, an upward one ends there.
        // The upward stem also subtracts w, so that its right edge, not its left, meets the
        // style's offset.
        QRectF stem;
        if (stemDir < 0)
            stem = QRectF(xi + std::trunc(style.xStemDown[entry] * a / 256.0), headY, w, length);
        else
            stem = QRectF(xi + std::trunc(style.xStemUp[entry] * a / 256.0) - w, headY - length, w, length);
        // The stem is a filled rectangle without a pen, because an outline would make it wider
        // than w.
        auto* stemItem = new QGraphicsRectItem(stem, parent);
        stemItem->setPen(Qt::NoPen);
        stemItem->setBrush(QBrush(color, Qt::SolidPattern));
    }
    // The marker is element 4, so mid(4) makes it element 0 of the attachment. This runs before x
    // advances, as the attachment's offsets count from the note's start.
    if (command.at(4).toInt() > 7)
        addPreviewAttachment(parent, x, a, font, command.mid(4));
    x += itemWidth(head) + a;
}

void addClef(const QList<QVariant>& command, QGraphicsItem* parent, double& x, double a, const QFont& font,
             const QColor& color)
{
    // An unknown form draws nothing and leaves x where it was, so the next symbol takes its place.
    const int form = command.at(1).toInt();
    if (form < 0 || form > 3)
        return;
    const int line = command.at(2).toInt();
    const int octave = command.at(3).toInt();
    const double clefY = (line - 2) * a;
    GraphicsCharsItem* clef = addGlyph(parent, kClefG + 2 * form, x, clefY, font, color);
    // Octave 1, like any value other than 0 and 2, draws no mark. The mark is placed from the
    // clef's own y, so it follows a clef moved to another line.
    if (octave == 0 || octave == 2) {
        double markX = x + a / 2.0;
        if (form == 2)
            markX = octave == 2 ? x - a / 2.0 : x + a / 3.0;
        const double markY = octave == 0 ? clefY - kOctaveAbove[form] * 3.5 * a / 128.0
                                         : clefY + kOctaveBelow[form] * 3.5 * a / 128.0;
        addGlyph(parent, kOctaveMark, markX, markY, font, color);
    }
    x += itemWidth(clef) + a;
}

void addKeySignature(const QList<QVariant>& command, QGraphicsItem* parent, double& x, double a, const QFont& font,
                     const QColor& color)
{
    const int fifths = command.at(1).toInt();
    // 8 is the key without accidentals; other keys beyond seven have none either.
    if (fifths == 0 || fifths < -7 || fifths > 7)
        return;
    const bool naturals = command.size() > 2 && command.at(2).toBool();
    // Naturals replace only the glyph; the sign of fifths still chooses the positions, so they
    // stand where the sharps or flats would.
    const int code = naturals ? kNatural : fifths > 0 ? kSharp : kFlat;
    const Clef treble;
    const int n = std::abs(fifths);
    double xk = std::trunc(x);
    GraphicsCharsItem* last = nullptr;
    for (int k = 1; k <= n; ++k) {
        // Truncating at each step keeps every accidental on a whole pixel. With x 40 and a space
        // of 10, three sharps stand at 40, 50 and 60, and x ends at 70 plus the last glyph's
        // width.
        if (k > 1)
            xk = std::trunc(xk + a);
        // The sign of the argument tells sharps from flats, and its size is the accidental's place
        // in the signature, counted from 1. The result is used in half spaces upwards, hence the
        // minus and the division by 2.
        const double y = -treble.AccidentalY(fifths > 0 ? k : -k) * a / 2.0;
        last = addGlyph(parent, code, xk, y, font, color);
    }
    x = std::trunc(xk + a) + std::trunc(itemWidth(last));
}

void addTimeSignature(const QList<QVariant>& command, QGraphicsItem* parent, double& x, double a, const QFont& font,
                      const QColor& color)
{
    const int numerator = command.at(1).toInt();
    const int denominator = command.at(2).toInt();
    // A zero in either number draws nothing but still reserves three spaces, unlike an unknown
    // clef or an empty key, which leave x alone.
    if (numerator == 0 || denominator == 0) {
        x += 3.0 * a;
        return;
    }
    // Only the denominator picks the symbol: 4 gives common time, anything else cut time. It is a
    // single glyph on the middle line.
    if (command.at(3).toBool()) {
        GraphicsCharsItem* symbol = addGlyph(parent, denominator == 4 ? kCommonTime : kCutTime, x, 0.0, font, color);
        x += itemWidth(symbol) + a;
        return;
    }
    // Moves each decimal digit into the music font's range: 12 becomes 0xF031 0xF032.
    const auto digits = [](int number) {
        QString codes = QString::asprintf("%d", number);
        for (QChar& c : codes)
            c = QChar(ushort(0xF000 | c.unicode()));
        return codes;
    };
    const QString numCodes = digits(numerator);
    const QString denCodes = digits(denominator);
    // A SMuFL font's tall digits move apart from the middle line.
    const auto correction = [a](const QString& codes) {
        // Takes the raw codes, not the mapped text, because the reference boxes are looked up by
        // the low byte. Only the first digit is measured. A height of 2.5 spaces with a = 10 gives
        // a shift of 3; up to 2.1 there is none.
        LibraryContext* impl = LibraryContext::instance();
        if (!smuflMode() || !impl || codes.isEmpty())
            return 0.0;
        const double h = impl->referenceGlyphBoxes().value(codes.at(0).unicode() & 0xFF).height() / 256.0;
        return h > 2.1 ? (h - 1.9) * a / 2.0 : 0.0;
    };
    QFont numFont;
    QFont denFont;
    const QString numText = glyphText(font, numCodes, numFont);
    const QString denText = glyphText(font, denCodes, denFont);
    // Half widths centre both numbers on the wider one. Widths of 20 and 11 give 10 and 5, so m is
    // 10: the numerator starts at x, the denominator at x + 5, and x moves on by 20 + a.
    const int wn = textSize(numText, numFont).width() / 2;
    const int wd = textSize(denText, denFont).width() / 2;
    const int m = std::max(wn, wd);
    new GraphicsCharsItem(numText, x + m - wn, -a - correction(numCodes), numFont, color, kLeft, parent, true);
    new GraphicsCharsItem(denText, x + m - wd, a + correction(denCodes), denFont, color, kLeft, parent, true);
    x += 2 * m + a;
}

void addBarline(const QList<QVariant>& command, QGraphicsItem* parent, double& x, double w, double a,
                const QColor& color)
{
    // Any type other than 0 draws nothing and leaves x unchanged.
    if (command.at(1).toInt() != 0)
        return;
    // Reaches from the top line at -2a to the bottom line at +2a.
    auto* bar = new QGraphicsRectItem(x, -2.0 * a, w, 4.0 * a, parent);
    bar->setPen(Qt::NoPen);
    bar->setBrush(QBrush(color, Qt::SolidPattern));
    x += a;
}

} // namespace previewscenes

QGraphicsItem* addStaffLines(QGraphicsScene* scene, double x0, double x1, double y, double penWidth, double space,
                             const QColor& color)
{
    QGraphicsItem* middle = nullptr;
    // Runs from the bottom line to the top one: i = -2 gives y + 2 * space, i = 2 gives y - 2 *
    // space.
    for (int i = -2; i <= 2; ++i) {
        const double lineY = y - i * space;
        auto* line = new NotelineItem(x0, x1, lineY, penWidth, space, color, nullptr);
        line->setPos(x0, penWidth / 2.0 + lineY);
        scene->addItem(line);
        if (i == 0)
            middle = line;
    }
    return middle;
}

void addPreviewSymbol(QList<QVariant> command, QGraphicsItem* parent, double& x, double penWidth, double space,
                      const QFont& font, const QColor& color)
{
    // Must precede at(0), which needs at least one element.
    if (command.isEmpty())
        return;
    const int kind = command.at(0).toInt();
    // This one check is what lets the builders read their required elements without testing; a
    // builder that reads a further element needs a larger value in commandLength(). Unknown kinds
    // pass with length 1 and end in the default branch.
    if (command.size() < previewscenes::commandLength(kind))
        return;
    switch (kind) {
    case 1: previewscenes::addNote(command, parent, x, penWidth, space, font, color); break;
    case 2: previewscenes::addClef(command, parent, x, space, font, color); break;
    case 3: previewscenes::addKeySignature(command, parent, x, space, font, color); break;
    case 4: previewscenes::addTimeSignature(command, parent, x, space, font, color); break;
    case 5: previewscenes::addBarline(command, parent, x, penWidth, space, color); break;
    default: break;
    }
}

void addPreviewAttachment(QGraphicsItem* parent, double x, double space, const QFont& font,
                          const QList<QVariant>& attachment)
{
    // Five elements reach up to the text. Size and face are optional and are tested where they are
    // used.
    if (attachment.size() < 5)
        return;
    QString text = attachment.at(4).toString();
    if (text.isEmpty())
        return;
    const int a = int(space);
    // Offsets are in 1/32 of a staff space: 16 with a space of 10 moves the text 5 to the right.
    double px = x + attachment.at(1).toInt() * space / 32.0;
    double py = attachment.at(2).toInt() * space / 32.0;
    QFont itemFont = font;
    if (attachment.at(3).toBool()) {
        // Without a size of its own, the attachment keeps the caller's music font.
        if (attachment.size() > 6) {
            TLogFont descriptor(TLogFont::MusicFont);
            descriptor.SetHeight(mulDivRound(a, attachment.at(6).toInt() * 1000, 160));
            itemFont = descriptor.ToQFont(true);
        }
        LibraryContext* impl = LibraryContext::instance();
        // The offset is looked up by the first character, so this comes before the text is
        // converted below; text is known not to be empty here. Offsets are in 1/256 of a space.
        if (previewscenes::smuflMode() && impl) {
            const QPoint offset = impl->symbolOffset(impl->styles().currentStyle(),
                                                     impl->styles().currentGlyphBoxes(), text.at(0).unicode() & 0xFF);
            px += offset.x() * space / 256.0;
            py += offset.y() * space / 256.0;
        }
        toSymbolFontChars(text);
        QFont drawFont;
        text = previewscenes::glyphText(itemFont, text, drawFont);
        itemFont = drawFont;
    } else {
        // Plain text ignores the caller's font. It starts from a default text font, and face,
        // size, bold and italic replace its settings only when all four are present.
        TLogFont descriptor(TLogFont::TextFont);
        descriptor.SetHeight(mulDivRound(a, 28800, 254));
        if (attachment.size() > 8) {
            descriptor.SetFaceName(attachment.at(5).toString().toStdWString());
            descriptor.SetHeight(mulDivRound(a, attachment.at(6).toInt() * 1000, 160));
            descriptor.weight = attachment.at(7).toBool() ? 700 : 400;
            descriptor.italic = attachment.at(8).toBool() ? 1 : 0;
        }
        itemFont = descriptor.ToQFont(true);
    }
    new GraphicsCharsItem(text, px, py, itemFont, Qt::black, previewscenes::kLeft, parent, true);
}

QGraphicsScene* buildPreviewScene(const QList<QVariant>& commands)
{
    // Created without a parent, so nothing deletes it but its owner; deleting it deletes the staff
    // lines and, through the middle line, the symbols.
    auto* scene = new QGraphicsScene(nullptr);
    QGraphicsItem* middle = addStaffLines(scene, 0.0, 130.0, 0.0, 1.0, 10.0, Qt::black);
    TLogFont descriptor(TLogFont::MusicFont);
    descriptor.SetHeight(mulDivRound(10, 28800, 254));
    const QFont font = descriptor.ToQFont(true);
    // Passed by reference through all commands, so each symbol starts where the one before left
    // off.
    double x = 40.0;
    for (const QVariant& command : commands)
        addPreviewSymbol(command.toList(), middle, x, 1.0, 10.0, font, Qt::black);
    scene->setSceneRect(-10.0, -40.0, 150.0, 80.0);
    return scene;
}

FifthsGraphicsScene* buildKeyScene(QObject* site, int fifths, const QColor& background, bool showMnemonics,
                                   const QColor& textColor, const QColor& segmentColor, bool noButtons)
{
    auto* scene = new FifthsGraphicsScene(site);
    // A key outside the circle names no key and selects no segment.
    const bool inCircle = fifths >= -7 && fifths <= 7;

    // The translation serves as a switch: a translator answers KEY_SHORT or KEY_LONG. An
    // untranslated program gets the source text back and so uses long names.
    const bool shortNames =
        QCoreApplication::translate("System", "KEY_LONG",
                                    "Circle of fifths: Translate with KEY_LONG for long key names like 'Mi bémol' "
                                    "or with KEY_SHORT for short names like 'Mi b'")
        == QLatin1String("KEY_SHORT");

    TLogFont textDescriptor(TLogFont::TextFont);
    textDescriptor.SetFaceName(L"DejaVu Sans");
    textDescriptor.SetHeight(mulDivRound(3, 28800, 254));
    const QFont textFont = textDescriptor.ToQFont(true);
    LibraryContext* impl = LibraryContext::instance();
    const QSize letter = impl ? impl->GetTextExtent(QStringLiteral("B"), textFont)
                              : textSize(QStringLiteral("B"), textFont);
    TLogFont musicDescriptor(TLogFont::MusicFont);
    musicDescriptor.SetHeight(mulDivRound(7, 28800, 254));
    const QFont musicFont = musicDescriptor.ToQFont(true);

    // The ring, from 7 sharps to 7 flats.
    FifthsSegmentItem* selected = nullptr;
    for (int n = -7; n <= 7; ++n) {
        auto* segment = new FifthsSegmentItem(scene, n, textFont, segmentColor, 300.0, 120.0, letter, shortNames,
                                              nullptr);
        scene->addItem(segment);
        // The ring counts the other way round from fifths: two sharps, fifths 2, is the segment
        // with n = -2.
        if (inCircle && n == -fifths)
            selected = segment;
    }
    if (selected)
        selected->setSelected(true);

    // The key in the middle: its signature and its names.
    QGraphicsItem* middle = addStaffLines(scene, -40.0, 40.0, 0.0, 1.0, 7.0, textColor);
    double x = 10.0;
    // A key signature command without naturals. For 0 or a value outside the circle the builder
    // draws nothing, so only the staff remains.
    addPreviewSymbol(QList<QVariant>{3, fifths, false}, middle, x, 1.0, 7.0, musicFont, textColor);
    QString majorName;
    QString minorName;
    if (inCircle) {
        // Fills the static name lists, so it must come before they are read.
        VezEdaviv::NoteLib::init();
        // The lists run from 7 sharps to 7 flats: fifths 7 gives 0, 0 gives 7 and -7 gives 14.
        const int index = 7 - fifths;
        const QStringList& majors =
            shortNames ? VezEdaviv::NoteLib::m_keyNamesMajorShort : VezEdaviv::NoteLib::m_keyNamesMajor;
        const QStringList& minors =
            shortNames ? VezEdaviv::NoteLib::m_keyNamesMinorShort : VezEdaviv::NoteLib::m_keyNamesMinor;
        majorName = majors.value(index) + QCoreApplication::translate("System", "-Dur");
        minorName = minors.value(index) + QCoreApplication::translate("System", "-Moll");
    }
    // Text stands on its baseline, so it is moved down by a part of the letter height to look
    // centred on -40 and +40. Outside the circle both items are still added, with empty text.
    const double baseline = 0.3 * letter.height();
    scene->addItem(new GraphicsCharsItem(majorName, 0.0, baseline - 40.0, textFont, textColor, Qt::AlignHCenter,
                                         nullptr, false));
    scene->addItem(new GraphicsCharsItem(minorName, 0.0, baseline + 40.0, textFont, textColor, Qt::AlignHCenter,
                                         nullptr, false));

    scene->setBackgroundBrush(QBrush(background, Qt::SolidPattern));

    if (!noButtons) {
        // The macro only marks the strings for the translation tools; the lookup happens in the
        // loop. The & sets the shortcut key of the button.
        const struct {
            const char* text;
            double x;
            int direction;
        } buttons[] = {{QT_TRANSLATE_NOOP("System", "mehr &b"), -150.0, -1},
                       {QT_TRANSLATE_NOOP("System", "mehr &#"), 150.0, 1}};
        for (const auto& b : buttons) {
            auto* button = new QPushButton(QCoreApplication::translate("System", b.text));
            setWidgetBackground(button, background);
            // The scene takes the button over through its proxy, so neither is deleted here.
            QGraphicsProxyWidget* proxy = scene->addWidget(button);
            const QRectF box = proxy->boundingRect();
            // Centres the button on b.x with its lower edge at y = 150, whatever width the
            // translated text needs.
            proxy->setPos(b.x - box.width() / 2.0, 150.0 - box.height());
            scene->addStepButton(proxy, b.direction, showMnemonics);
        }
    }

    // Must come after the last item, buttons included, or those would lie outside the rectangle.
    // The margin is 3 percent of the width on all four sides: 12 for a width of 400.
    const QRectF items = scene->itemsBoundingRect();
    const double grow = 0.03 * items.width();
    scene->setSceneRect(items.adjusted(-grow, -grow, grow, grow));
    return scene;
}
