// The simple text: its fields, layout, frame, placeholders, stored forms and
// property record. Its meaning and automatic placement are in
// CSimpleTextPlacement.cpp.
#include "drawobj/CSimpleTextObj.h"

#include "base/MusicFontRegistry.h"
#include "base/PyDict.h"
#include "base/SMuFLCodeTable.h"
#include "base/ZoreduvTools.h"
#include "basics/Rounding.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/links/TextItemLinks.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/CodePages.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/ScoreFont.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QCoreApplication>
#include <QFont>

#include <cmath>

namespace {

// Gives null as soon as the owner, its voice or the voice's stave is missing, so callers test just
// the result.
const CStaveLayout* simpleTextStaveLayout(const NoteObj* owner)
{
    const Stave* stave = (owner && owner->voice) ? owner->voice->stave : nullptr;
    return stave ? stave->Layout() : nullptr;
}

// A rectangle of scene units taken to the drawing grid of obj and back.
QRect simpleTextOnGrid(const DrawObj& obj, const QRectF& r)
{
    // Adding 0.5 before floor rounds halves upwards for negative values too: 2.5 becomes 3 and
    // -2.5 becomes -2.
    const QRect whole(int(std::floor(r.left() + 0.5)), int(std::floor(r.top() + 0.5)),
                      int(std::floor(r.width() + 0.5)), int(std::floor(r.height() + 0.5)));
    // Position and size make the round trip separately, so the result holds extents that the
    // drawing units can express and that UpdateFrame can convert back.
    return QRect(obj.ScaleValue(obj.UnscaleValue(whole.x())), obj.ScaleValue(obj.UnscaleValue(whole.y())),
                 obj.ScaleValue(obj.UnscaleValue(whole.width())), obj.ScaleValue(obj.UnscaleValue(whole.height())));
}

QString simpleTextFromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

} // namespace

// The frame object is created even for text that shows none, so the other methods can use it
// without a null check; framed decides whether it counts.
CSimpleTextObj::CSimpleTextObj(NoteObj* note, const wchar_t* initialText)
    : font(TLogFont::TextFont), text(simpleTextFromWide(initialText)), frame(new CRectEllipseObj(nullptr, 0))
{
    owner = note;
}

CSimpleTextObj::~CSimpleTextObj() = default;

QString CSimpleTextObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Einfach-Text");
}

// ---- fonts and symbols --------------------------------------------------------------------------

TLogFont CSimpleTextObj::ScaledLogFont() const
{
    // The font height is relative to a stave scale of 160: at a scale of 80 the text comes out at
    // half its height. The stored font stays as it is, since a copy is changed.
    TLogFont scaled = font.LogFont();
    scaled.height = mulDivRound(scaled.height, StaveScale(), 160);
    return scaled;
}

bool CSimpleTextObj::IsSymbolFont() const
{
    return font.CodePage(0) == SymbolCodePage;
}

// Empty text gives false whatever the face, as in UsesMusicFont, so a true result also promises a
// first character.
bool CSimpleTextObj::UsesSmuflFont() const
{
    const QString face = QString::fromStdWString(font.LogFont().face);
    return !text.isEmpty() && face.startsWith(QLatin1String("Bravura"), Qt::CaseInsensitive);
}

bool CSimpleTextObj::UsesMusicFont() const
{
    const QString face = QString::fromStdWString(font.LogFont().face);
    return !text.isEmpty()
           && (face.startsWith(QLatin1String("zovadav"), Qt::CaseInsensitive)
               || face.startsWith(QLatin1String("Bravura"), Qt::CaseInsensitive));
}

// Gives -1 for text outside the music fonts. With a Bravura face the first character is the code
// itself; otherwise its low byte is looked up, so 0xF06B is looked up as 0x6B, and an index
// without a table entry is returned unchanged.
int CSimpleTextObj::MusicSymbolCode() const
{
    if (!UsesMusicFont())
        return -1;
    // Reading position 0 is valid because UsesMusicFont has already ruled out empty text.
    const QChar first = text.at(0);
    if (UsesSmuflFont())
        return first.unicode();
    const int index = first.unicode() & 0xFF;
    const int code = SMuFLCodeTable::code(index);
    return code != 0 ? code : index;
}

Qt::Alignment CSimpleTextObj::QtAlignment() const
{
    // A value outside the three alignments counts as left.
    switch (align) {
    case AlignCenter: return Qt::AlignHCenter;
    case AlignRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// ---- display text and layout ----------------------------------------------------------------------

QString CSimpleTextObj::DisplayText(int page) const
{
    QString shown = text;
    const bool pageObject = IsPageObject();
    const Score* score = OwnerScore();
    // Pages count from 0 here: page 2 of a score whose first page number is 5 shows 7. A page of
    // -1 leaves the sign in place, which is what measuring without a known page does. Just the
    // first sign is replaced.
    if (pageObject && page != -1) {
        const int hash = shown.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            shown.replace(hash, 1, QString::number(page + (score ? score->firstPageNumber : 1)));
    }
    // A placeholder is exactly four characters, a dollar sign and one letter or sign in
    // parentheses, as in $(_). The size test comes first so that the reads at dollar + 1 and
    // dollar + 3 stay inside the text. Just the first dollar sign is looked at.
    const int dollar = shown.indexOf(QLatin1Char('$'));
    if (dollar >= 0 && dollar + 3 < shown.size() && shown.at(dollar + 1) == QLatin1Char('(')
        && shown.at(dollar + 3) == QLatin1Char(')')) {
        const QChar what = shown.at(dollar + 2);
        bool resolved = false;
        QString value;
        const CStaveLayout* layout = nullptr;
        if (!pageObject) {
            layout = simpleTextStaveLayout(owner);
            if (layout) {
                const std::wstring* field = nullptr;
                if (what == QLatin1Char('_'))
                    field = &layout->name;
                else if (what == QLatin1Char('.'))
                    field = &layout->abbrev;
                else if (what == QLatin1Char('-'))
                    field = &layout->pairName;
                else if (what == QLatin1Char(':'))
                    field = &layout->pairAbbrev;
                // An unknown sign leaves field null and so the placeholder unresolved, while a
                // known one with an empty name counts as resolved and disappears from the text.
                if (field) {
                    value = QString::fromStdWString(*field);
                    resolved = true;
                }
            }
            const Stave* stave = owner && owner->voice ? owner->voice->stave : nullptr;
            // The bar number is the system's first number plus the bar starts at or before the
            // owner. If BarStarts gives 4 and 9, the owner has index 6 and the first number is 1,
            // before is 1 and the text shows 2. An explicit barline as owner adds one more, so it
            // counts for the bar after it.
            if (what == QLatin1Char('|') && stave && stave->system) {
                QVector<int> starts;
                owner->voice->BarStarts(starts);
                const int index = owner->voice->INoteObj(owner);
                int before = 0;
                for (int s : starts)
                    before += s <= index ? 1 : 0;
                if (owner->Type() == NoteObj::TypeExplicitBarline)
                    ++before;
                value = QString::number(stave->system->firstBarNumber + before);
                resolved = true;
            }
        } else if (page != -1 && score) {
            // A page object has no stave of its own, so the first stave layout that is not marked
            // suppressSingle supplies the names.
            for (int i = 0; i < score->layout.NStaveLayouts(); ++i) {
                const CStaveLayout* candidate = score->layout.StaveLayout(i);
                if (!candidate->suppressSingle) {
                    layout = candidate;
                    break;
                }
            }
            if (layout && (what == QLatin1Char('_') || what == QLatin1Char('.'))) {
                const bool name = what == QLatin1Char('_');
                value = QString::fromStdWString(name ? layout->name : layout->abbrev);
                // A stave without its own name falls back to the name of its pair, and likewise
                // for the abbreviation.
                if (value.isEmpty())
                    value = QString::fromStdWString(name ? layout->pairName : layout->pairAbbrev);
                resolved = true;
            }
        }
        // In a single part with suppressed voices the name is reduced to the visible ones. A bar
        // number is left out of this because it is not a name.
        if (resolved && what != QLatin1Char('|') && layout && score && score->layout.singlePart
            && layout->HasSuppressedVoices())
            value = QString::fromStdWString(layout->VisibleVoicesName(value.toStdWString()));
        // Without a value the placeholder stays visible as typed; with one, its four characters
        // are replaced.
        if (resolved)
            shown.replace(dollar, 4, value);
    }
    // Trailing line breaks are dropped so that they add no empty lines to the measured height;
    // breaks inside the text stay.
    while (!shown.isEmpty() && (shown.endsWith(QLatin1Char('\r')) || shown.endsWith(QLatin1Char('\n'))))
        shown.chop(1);
    return shown;
}

bool CSimpleTextObj::IsSingleLine() const
{
    // The test runs on the display text, so "abc" followed by a line break is still a single line,
    // while a placeholder whose value holds a line break is not.
    return !DisplayText(-1).contains(QLatin1Char('\n'));
}

// Fills the cached rectangles and the line step for the given page, relative to the reference
// point and in scene units. The cache holds one result at a time, that of the last page measured,
// until something clears layoutValid.
void CSimpleTextObj::Measure(int page) const
{
    const TLogFont scaled = ScaledLogFont();
    QFont qfont = scaled.ToQFont(true);
    QString shown = DisplayText(page);
    const bool music = UsesMusicFont();
    if (music) {
        const QString face = QString::fromStdWString(scaled.face);
        const bool smufl = UsesSmuflFont();
        // A music font may be shown through another family and other character codes, so both the
        // family and the text are replaced before anything is measured.
        const MusicFontRegistry::SymbolRun run = MusicFontRegistry::symbolRun(face, smufl, shown);
        qfont.setFamily(run.family);
        shown = run.text;
    }
    FontMetrCache& metrics = FontMetrCache::instance();
    FontRealMetrCache& real = FontRealMetrCache::instance();
    lineStep = roundToInt(metrics.metrics(qfont).height);
    // The text holds CR LF; without the CR, splitting at LF gives clean lines.
    shown.remove(QLatin1Char('\r'));
    const QStringList lines = shown.split(QLatin1Char('\n'));
    QRectF ink, box;
    for (int i = 0; i < lines.size(); ++i) {
        // An empty line is measured as a space, so that it still has a height.
        const QString line = lines.at(i).isEmpty() ? QStringLiteral(" ") : lines.at(i);
        QRectF advance = metrics.boundingRect(line, qfont, scaled);
        const QRectF tight = real.boundingRect(line, qfont);
        if (align == AlignRight)
            advance.translate(-advance.width(), 0);
        else if (align == AlignCenter)
            advance.translate(-advance.width() / 2, 0);
        // For this one character the advance box is centred on the ink, which can lie off the
        // middle of the box.
        if (lines.at(i) == QString(QChar(0xF02E)))
            advance.translate(tight.center().x() - advance.center().x(), 0);
        // The ink rectangle takes its horizontal extent from the advance and just its vertical
        // extent from the real glyph shapes.
        QRectF inkLine(advance.left(), tight.top(), advance.width(), tight.height());
        // Extents below 1 are raised to 1, so no line enters the union as an empty rectangle.
        advance.setWidth(qMax(1.0, advance.width()));
        advance.setHeight(qMax(1.0, advance.height()));
        inkLine.setWidth(qMax(1.0, inkLine.width()));
        inkLine.setHeight(qMax(1.0, inkLine.height()));
        // Each line is measured as if it were the first and then moved down: with a line step of
        // 20, the third line moves by 40.
        advance.translate(0, i * lineStep);
        inkLine.translate(0, i * lineStep);
        ink = i == 0 ? inkLine : ink.united(inkLine);
        box = i == 0 ? advance : box.united(advance);
    }
    inkRect = simpleTextOnGrid(*this, ink);
    // For music fonts the ink rectangle also serves as the box, so the frame follows the symbol
    // and not the font's line height.
    boxRect = music ? inkRect : simpleTextOnGrid(*this, box);
    // This must be set before UpdateFrame, which calls Measure again while the layout is invalid;
    // the two would otherwise call each other without end.
    layoutValid = true;
    if (framed)
        const_cast<CSimpleTextObj*>(this)->UpdateFrame();
}

QRect CSimpleTextObj::TextExtent(int which) const
{
    // A valid layout is taken as it is, even if it was measured for a certain page; otherwise the
    // page placeholders are measured unresolved.
    if (!layoutValid)
        Measure(-1);
    return which == 1 ? boxRect : inkRect;
}

void CSimpleTextObj::UpdateFrame()
{
    if (!layoutValid)
        Measure(-1);
    frame->owner = owner;
    // The box is in scene units from the reference point, while the frame's corners are in drawing
    // units like pos, so position and size are both converted before frameDistance is added on
    // every side.
    QPoint first = pos + UnscaleFromStave(boxRect.topLeft());
    QPoint second = first + QPoint(UnscaleValue(boxRect.width()), UnscaleValue(boxRect.height()));
    first -= QPoint(frameDistance, frameDistance);
    second += QPoint(frameDistance, frameDistance);
    // A circle needs equal extents, so the shorter side grows to the longer one. For a width of 10
    // and a height of 15 the difference is 5: the right edge moves out by 2 and the left by 3,
    // giving 15 by 15. The odd unit goes to the first corner.
    if (circle) {
        const int w = second.x() - first.x();
        const int h = second.y() - first.y();
        const int diff = std::abs(w - h);
        const int half = diff / 2;
        const int nearPart = half + (diff % 2);
        if (w < h) {
            second.rx() += half;
            first.rx() -= nearPart;
        } else if (h < w) {
            second.ry() += half;
            first.ry() -= nearPart;
        }
    }
    frame->SetPos1(first);
    frame->SetPos2(second);
    // The frame takes its colour from the text, cut to the 24 colour bits.
    frame->color = font.Color() & 0xFFFFFF;
}

QPoint CSimpleTextObj::ScaledRefPoint() const
{
    return ScaleToStave(pos) + AnchorPoint(false);
}

QRect CSimpleTextObj::BoxRect() const
{
    // Measure also places the frame, so an invalid layout has to be measured before the frame is
    // asked for its bounds.
    if (framed) {
        if (!layoutValid)
            Measure(-1);
        QRect r;
        frame->BoundingRect(r, nullptr);
        return r;
    }
    return TextExtent(1).translated(ScaledRefPoint());
}

int CSimpleTextObj::GlyphMidHeight() const
{
    // Takes 0.13 of the font's pixel size, 13 for a size of 100, and rounds it through the drawing
    // units as Measure does with its rectangles.
    const int px = ScaledLogFont().ToQFont(true).pixelSize();
    return ScaleValue(UnscaleValue(roundToInt(0.13 * px)));
}

int CSimpleTextObj::TextMidHeight() const
{
    // The same calculation with 0.25 of the pixel size, 25 for a size of 100.
    const int px = ScaledLogFont().ToQFont(true).pixelSize();
    return ScaleValue(UnscaleValue(roundToInt(0.25 * px)));
}

// ---- geometry -----------------------------------------------------------------------------------------

bool CSimpleTextObj::SnapsToPage() const
{
    return !UsesMusicFont();
}

// Placeholders resolve through the owner, so another note can mean another text and the layout has
// to be measured again. The frame keeps its own owner pointer and must follow.
void CSimpleTextObj::SetOwner(NoteObj* note)
{
    owner = note;
    frame->owner = note;
    layoutValid = false;
}

void CSimpleTextObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    simpleTextObjCreateItem(this, context, offset);
}

TrackerItem* CSimpleTextObj::CreateTracker()
{
    // The layout is brought up to date first, so the tracker is built for a text with known
    // extents.
    if (!layoutValid)
        Measure(-1);
    return simpleTextObjCreateTracker(this);
}

bool CSimpleTextObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    return simpleTextObjApplyTracker(this, tracker, view);
}

void CSimpleTextObj::BoundingRect(QRect& out, QObject*) const
{
    if (!layoutValid)
        Measure(-1);
    // With a frame the bounds are those of the frame; without one they are the ink, whereas
    // BoxRect gives the font's box in that case.
    if (framed) {
        frame->BoundingRect(out, nullptr);
        return;
    }
    out = inkRect.translated(ScaledRefPoint());
}

void CSimpleTextObj::MoveBy(const QPoint& sceneOffset)
{
    // The cached rectangles are relative to the reference point, so a move leaves them valid. The
    // frame has corners of its own and is moved along, which saves measuring again.
    pos = UnscaleFromStave(ScaleToStave(pos) + sceneOffset);
    if (framed)
        frame->MoveBy(sceneOffset);
}

void CSimpleTextObj::RestoreGeometry(const DrawObj& start)
{
    // A start object of another kind is ignored and leaves the position unchanged.
    const auto* s = dynamic_cast<const CSimpleTextObj*>(&start);
    if (!s)
        return;
    pos = s->pos;
    if (frame && s->frame)
        frame->RestoreGeometry(*s->frame);
}

void CSimpleTextObj::SetLineColor(const QColor& color)
{
    if (!color.isValid())
        return;
    TLogFont changed = font.LogFont();
    // The font keeps its colour with red in the lowest byte: red 0x12, green 0x34 and blue 0x56
    // give 0x563412. GetLineColor takes it apart in the same order.
    changed.color = quint32(color.red() | (color.green() << 8) | (color.blue() << 16));
    font.Set(changed);
}

QColor CSimpleTextObj::GetLineColor() const
{
    const int c = font.Color();
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
}

DrawObj* CSimpleTextObj::Clone() const
{
    // The constructor gives the copy a frame of its own, so the two texts share none. A new field
    // of this class or of the frame has to be added to the lists below, or the copy silently keeps
    // its default.
    auto* copy = new CSimpleTextObj(owner, nullptr);
    // Like every other kind, the copy carries continued, drawNormal and noAdjust.
    copy->CopyCommon(*this);
    copy->text = text;
    copy->font = font;
    copy->align = align;
    copy->pos = pos;
    // The measured layout goes along with its flag, so a copy of a measured text needs no new
    // measuring.
    copy->layoutValid = layoutValid;
    copy->inkRect = inkRect;
    copy->boxRect = boxRect;
    copy->lineStep = lineStep;
    copy->framed = framed;
    copy->circle = circle;
    copy->frameDistance = frameDistance;
    copy->frame->CopyCommon(*frame);
    copy->frame->owner = owner;
    copy->frame->point1 = frame->point1;
    copy->frame->point2 = frame->point2;
    copy->frame->color = frame->color;
    copy->frame->fillColor = frame->fillColor;
    copy->frame->filled = frame->filled;
    copy->frame->radius = frame->radius;
    copy->frame->type = frame->type;
    copy->frame->lineWidth = frame->lineWidth;
    return copy;
}

// ---- stored forms ----------------------------------------------------------------------------------

void CSimpleTextObj::CountLostFeatures() const
{
    // Modes up to 2 write no frame, as WriteZRDX shows, so a framed text counts as one loss and a
    // scope other than the default as another.
    if (framed && xmlWriteMode() <= 2)
        addLostFeature();
    if (anchorMode.scope != DefaultScope() && xmlWriteMode() <= 2)
        addLostFeature();
}

QString CSimpleTextObj::FrameKindName() const
{
    // Both rectangle kinds share one name; the separate radius value tells a rounded one from a
    // plain one on reading.
    if (frame->type == CRectEllipseObj::TypeEllipse)
        return circle ? QStringLiteral("circle") : QStringLiteral("ellipse");
    return QStringLiteral("rectangle");
}

void CSimpleTextObj::ReadFrameKind(const QString& kind, int radiusValue)
{
    // An unknown name matches neither branch and leaves the frame settings as they were.
    if (kind == QLatin1String("ellipse") || kind == QLatin1String("circle")) {
        framed = true;
        frame->type = CRectEllipseObj::TypeEllipse;
        circle = kind == QLatin1String("circle");
    } else if (kind == QLatin1String("rectangle")) {
        framed = true;
        // The radius arrives in 1/32 units already cut to whole numbers: 0.5 gives 16 and rounded
        // corners, 0.02 gives 0 and a plain rectangle.
        if (radiusValue >= 1) {
            frame->type = CRectEllipseObj::TypeRoundRect;
            frame->radius = radiusValue;
        } else {
            frame->type = CRectEllipseObj::TypeRect;
            frame->radius = 0;
        }
    }
}

int CSimpleTextObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    layoutValid = false;
    pos = QPoint(int(XmlAttr::getRequiredAttributeFloat(element, "x", 0.0) * 32),
                 int(XmlAttr::getRequiredAttributeFloat(element, "y", 0.0) * 32));
    const char* alignText = element.getAttribute("align");
    align = alignText && qstrcmp(alignText, "center") == 0   ? AlignCenter
            : alignText && qstrcmp(alignText, "right") == 0 ? AlignRight
                                                             : AlignLeft;
    // Without a font element the reading stops with 1, before frame and content; a complete read
    // returns 0.
    XmlNode fontNode = element.child("font");
    if (fontNode.isEmpty())
        return 1;
    font.ReadZRDX(fontNode);
    // The font has to be read before this, because below mode 3 its code page decides how the
    // content is decoded. The previous code page is put back at the end.
    const int previous = setCodePage(xmlWriteMode() >= 3 ? int(CodePage::Utf8) : font.CodePage(currentCodePage()));
    const char* frameText = element.getAttribute("frame");
    if (frameText) {
        ReadFrameKind(QString::fromLatin1(frameText),
                      int(XmlAttr::getAttributeFloat(element, "radius", 0.0) * 32));
        // The frame is positioned through its own anchor mode, so it gets the same one as the
        // text.
        frame->anchorMode = anchorMode;
        frameDistance = int(XmlAttr::getAttributeFloat(element, "frameDistance", 0.0) * 32);
    }
    XmlNode content = element.child("content");
    const wchar_t* stored = content.isEmpty() ? nullptr : XmlAttr::getTextW(content);
    text = simpleTextFromWide(stored);
    // The XML reader hands line breaks over as LF; the text holds CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Reducing CR LF to LF first keeps an existing pair from turning into CR CR LF in this step.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (xmlWriteMode() < 3) {
        ResetScope();
    } else if (IsSymbolFont()) {
        // This depends on the font read above; WriteZRDX applies the opposite conversion before
        // storing.
        toSymbolFontChars(text);
    }
    setCodePage(previous);
    return 0;
}

bool CSimpleTextObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("text");
    XmlAttr::addAttributeScaled(e, "x", pos.x(), 32);
    XmlAttr::addAttributeScaled(e, "y", pos.y(), 32);
    if (align == AlignCenter)
        e.addAttribute("align", "center");
    else if (align == AlignRight)
        e.addAttribute("align", "right");
    font.WriteZRDX(e);
    // The same mode limit decides in CountLostFeatures whether the frame counts as lost, so the
    // two conditions have to change together.
    if (framed && xmlWriteMode() >= 3) {
        e.addAttribute("frame", FrameKindName().toLatin1().constData());
        if (frame->type == CRectEllipseObj::TypeRoundRect)
            XmlAttr::addAttributeScaled(e, "radius", frame->radius, 32);
        XmlAttr::addAttributeScaled(e, "frameDistance", frameDistance, 32);
    }
    const int previous =
        setCodePage(xmlWriteMode() >= 3 ? int(CodePage::Utf8) : font.CodePage(codePageForCharset(0)));
    // The conversion works on a copy, since writing must not change the text itself.
    QString stored = text;
    if (IsSymbolFont())
        fromSymbolFontChars(stored);
    XmlAttr::addTextW(e.addChild("content"), stored.toStdWString());
    if (xmlWriteMode() < 3)
        setCodePage(previous);
    CountLostFeatures();
    return true;
}

bool CSimpleTextObj::ReadPyDict(PyObject* dict)
{
    layoutValid = false;
    ReadBasicDict(dict);
    pos = QPoint(DictGetScaled(dict, "x", 32, 0), DictGetScaled(dict, "y", 32, 0));
    const QString alignText = DictGetString(dict, "align", QString());
    if (alignText == QLatin1String("right"))
        align = AlignRight;
    else if (alignText == QLatin1String("center"))
        align = AlignCenter;
    const QString frameText = DictGetString(dict, "frame", QString());
    if (!frameText.isEmpty()) {
        ReadFrameKind(frameText, DictGetScaled(dict, "radius", 32, 0));
        frame->anchorMode = anchorMode;
        frameDistance = DictGetScaled(dict, "frameDistance", 32, 0);
    }
    // The font comes before the content because IsSymbolFont, asked below, depends on it.
    if (PyObject* fontDict = scriptDictSubDict(dict, "font"))
        font.ReadPyDict(fontDict);
    text = DictGetString(dict, "content", QString());
    if (IsSymbolFont())
        toSymbolFontChars(text);
    return true;
}

PyObject* CSimpleTextObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("text"));
    WriteBasicDict(dict);
    DictSetScaled(dict, "x", pos.x(), 32);
    DictSetScaled(dict, "y", pos.y(), 32);
    if (align == AlignCenter)
        DictSetString(dict, "align", QStringLiteral("center"));
    else if (align == AlignRight)
        DictSetString(dict, "align", QStringLiteral("right"));
    scriptDictSetSubDict(dict, "font", font.WritePyDict());
    // Unlike the XML form, the dictionary gets the frame in every write mode.
    if (framed) {
        DictSetString(dict, "frame", FrameKindName());
        if (frame->type == CRectEllipseObj::TypeRoundRect)
            DictSetScaled(dict, "radius", frame->radius, 32);
        DictSetScaled(dict, "frameDistance", frameDistance, 32);
    }
    QString stored = text;
    if (IsSymbolFont())
        fromSymbolFontChars(stored);
    DictSetString(dict, "content", stored);
    return dict;
}

void CSimpleTextObj::Serialize(StreamArchive& ar)
{
    // Storing and loading run through the same calls, so their order is the stream format and must
    // stay the same.
    SerializeCommon(ar);
    archiveCompactInt(pos.rx(), ar);
    archiveCompactInt(pos.ry(), ar);
    qint32 alignByte = align;
    archiveByte(alignByte, ar);
    font.Serialize(ar);
    // The code page may come from the font, so the font has to be archived before the string.
    const int codePage = xmlWriteMode() < 3 ? font.CodePage(currentCodePage()) : int(CodePage::Utf8);
    std::wstring wide = text.toStdWString();
    archiveString(wide, ar, codePage);
    if (ar.isStoring()) {
        CountLostFeatures();
    } else {
        // A loaded value outside 0 to 2 becomes left, so a stored 3 does not reach the field.
        align = qBound(0, int(alignByte), 2) == int(alignByte) ? int(alignByte) : AlignLeft;
        text = QString::fromStdWString(wide);
        layoutValid = false;
        owner = nullptr;
        // The text and its frame hold separate owner pointers, and both are cleared until SetOwner
        // sets them together.
        frame->owner = nullptr;
        ResetScope();
    }
}

// ---- property record -----------------------------------------------------------------------------

void CSimpleTextObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    DrawObjPropsText& g = props.text;
    if (framed) {
        // The frame fills a record of its own, from which its group is taken over, so its values
        // do not mix with those of the text.
        DrawObjProps frameProps;
        frame->getProps(frameProps);
        g.frame = frameProps.rectEllipse;
        // The frame knows just an ellipse; the circle flag is kept in the text, so the kind is
        // corrected here to 2 for a circle and 1 for an ellipse. A kind of -1 stands for no frame.
        if (frame->type == CRectEllipseObj::TypeEllipse)
            g.frame.kind = circle ? 2 : 1;
    } else {
        g.frame.kind = -1;
    }
    QString shown = text;
    // The record holds plain LF line breaks; setProps turns them back into CR LF.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    g.text = shown;
    const ScoreFont scoreFont = font.ToScoreFont();
    g.fontFamily = scoreFont.font.family();
    g.fontSize = scoreFont.font.pointSize();
    g.bold = scoreFont.font.weight() > 57 ? 1 : 0;
    g.italic = scoreFont.font.italic() ? 1 : 0;
    g.underline = scoreFont.font.underline() ? 1 : 0;
    g.strikeOut = scoreFont.font.strikeOut() ? 1 : 0;
    g.alignment = int(QtAlignment());
    g.frameDist = frameDistance;
    props.lineColor = GetLineColor();
}

void CSimpleTextObj::setProps(const DrawObjProps& props)
{
    const DrawObjPropsText& g = props.text;
    // INT_MIN means the record says nothing about the frame. Otherwise a negative kind removes it,
    // and 2 sets the circle flag as well.
    if (g.frame.kind != INT_MIN) {
        circle = g.frame.kind == 2;
        framed = g.frame.kind >= 0;
        if (framed) {
            // The frame reads the rectEllipse group, so a copy of the record gets the text's frame
            // group in that place. The line colour is made invalid there because UpdateFrame gives
            // the frame its colour from the text.
            DrawObjProps frameProps(props);
            frameProps.rectEllipse = g.frame;
            frameProps.lineColor = QColor();
            frame->setProps(frameProps);
        }
    }
    DrawObj::setProps(props);
    // The tristate value leaves the distance alone, and others are limited to the permitted range.
    if (g.frameDist != DrawObjPropsText::_FRAMEDIST_TRISTATE)
        frameDistance = qBound(DrawObjPropsText::_MIN_FRAMEDIST, g.frameDist, DrawObjPropsText::_MAX_FRAMEDIST);
    ScoreFont scoreFont = font.ToScoreFont();
    // Starting from the current font and skipping values marked as mixed, such as an empty family
    // or -1, lets a record for several objects change just what was set.
    if (!g.fontFamily.isEmpty())
        scoreFont.font.setFamily(g.fontFamily);
    if (g.fontSize != DrawObjPropsText::_FONTSIZE_TRISTATE && g.fontSize > 0)
        scoreFont.font.setPointSize(g.fontSize);
    if (g.bold != -1)
        scoreFont.font.setWeight(g.bold ? QFont::Bold : QFont::Normal);
    if (g.italic != -1)
        scoreFont.font.setItalic(g.italic != 0);
    if (g.underline != -1)
        scoreFont.font.setUnderline(g.underline != 0);
    if (g.strikeOut != -1)
        scoreFont.font.setStrikeOut(g.strikeOut != 0);
    font.SetScoreFont(scoreFont);
    if (g.alignment != DrawObjPropsText::_ALIGN_TRISTATE)
        align = g.alignment == Qt::AlignRight ? AlignRight : g.alignment == Qt::AlignHCenter ? AlignCenter : AlignLeft;
    if (g.textMixed == 0) {
        // The record may have been copied: its text group is asked as part of this record.
        DrawObjPropsText own = g;
        // The group's parent has to be the record before htmlToText is called. The const_cast
        // serves that pointer alone.
        own.setParent(const_cast<DrawObjProps*>(&props));
        // If the record also covers rich text, its text group is HTML and is reduced to plain text
        // first.
        QString plain = props.containsType(TypeRichText) ? own.htmlToText() : g.text;
        // With every CR removed first, text with either kind of line break ends up with CR LF.
        plain.remove(QLatin1Char('\r'));
        plain.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        text = plain;
    }
    // The colour is part of the font, so it is set after SetScoreFont has changed that font.
    if (props.lineColor.isValid())
        SetLineColor(props.lineColor);
    // For a text anchored to a note the current placement hint is applied again after the changes
    // above.
    if (wrapper && wrapper->anchorType() == ZoreduvDrawObj::AnchorNote)
        SetPlacementHint(anchorMode.placementHint);
    // Text, font, alignment and frame distance may all have changed, so the next query measures
    // again and places the frame anew.
    layoutValid = false;
}
