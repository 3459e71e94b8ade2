/*
 * Holds a font as a key into a FontTable instead of as a descriptor of its own. Constructors take
 * a use of an entry with Add and the destructor returns it with Release, so these calls have to
 * stay balanced. Changes go through Set, which exchanges the key and does not edit the entry, so
 * other handles keep their font. The readers for XML, archive and dictionary put together a
 * TLogFont and end in Set; the writers start from LogFont.
 */
#include "layout/FontRef.h"

#include "base/LibraryContext.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/FontTable.h"
#include "layout/ScoreFont.h"
#include "layout/TLogFont.h"

#include <QApplication>
#include <QFont>
#include <QTextCodec>

#include <cstring>
#include <utility>

FontTable* FontRef::defaultTable()
{
    // Looked up at each call, but a handle keeps the table it was built with until it is assigned
    // to. Handles made before the library instance exists therefore stay with the fallback table.
    if (LibraryContext* impl = LibraryContext::instance())
        return &impl->fontTable();
    // Handles made without a library instance (tools, tests) share one table.
    static FontTable s_fallback;
    return &s_fallback;
}

FontRef::FontRef(int kind, FontTable* fontTable)
    : table(fontTable ? fontTable : defaultTable())
{
    key = table->Add(TLogFont(kind));
}

FontRef::FontRef(const FontRef& other)
    : table(other.table)
{
    // Copying the bare key would not be enough: each handle releases its key once, so each needs a
    // use of its own.
    key = table->Add(other.LogFont());
}

FontRef& FontRef::operator=(const FontRef& other)
{
    if (this == &other)
        return *this;
    // A key has meaning only in its own table, and the assignment may switch tables, so the old
    // pair is saved and released together.
    FontTable* oldTable = table;
    const quint16 oldKey = key;
    table = other.table;
    key = table->Add(other.LogFont());
    oldTable->Release(oldKey);
    return *this;
}

FontRef::~FontRef()
{
    table->Release(key);
}

void FontRef::Set(const TLogFont& descriptor)
{
    // An equal descriptor keeps the key, and with it the export index assigned to that key.
    if (table->Get(key) == descriptor)
        return;
    // Register first: the descriptor may be the entry that the release removes.
    const TLogFont copy = descriptor;
    table->Release(key);
    key = table->Add(copy);
}

const TLogFont& FontRef::LogFont() const
{
    // The reference leads into the table and may end with the next Set, so code that alters the
    // font works on a copy, as SetScoreFont and ReadDict do.
    return table->Get(key);
}

int FontRef::Color() const
{
    return int(LogFont().color);
}

int FontRef::CodePage(int fallback) const
{
    return codePageFromCharset(LogFont().charSet, fallback);
}

QFont FontRef::ToQFont() const
{
    return LogFont().ToQFont(true);
}

ScoreFont FontRef::ToScoreFont() const
{
    const TLogFont& d = LogFont();
    return ScoreFont(d.ToQFont(false), ScoreFont::colorFromRef(int(d.color)), table->UseCount(key));
}

void FontRef::SetScoreFont(const ScoreFont& font)
{
    TLogFont copy = LogFont();
    copy.SetScoreFont(font);
    Set(copy);
}

// ---- font element ---------------------------------------------------------

int FontRef::WriteZRDX(XmlNode parent) const
{
    // Attributes equal to the defaults of ReadZRDX are left out: width 0, weight 400, charSet 0,
    // pitchAndFamily 18 and black. A default changed on one side has to change on the other.
    const TLogFont& d = LogFont();
    XmlNode font = parent.addChild("font");
    font.addAttribute("face", QString::fromStdWString(d.face).toUtf8().constData());
    font.addAttribute("height", formatFixedPoint(d.height, 3).c_str());
    if (d.width != 0)
        font.addAttribute("width", formatFixedPoint(d.width, 3).c_str());
    if (d.weight != 400)
        XmlAttr::addAttributeInt(font, "weight", d.weight);
    if (d.italic)
        font.addAttribute("italic", "true");
    if (d.underline)
        font.addAttribute("underline", "true");
    if (d.strikeOut)
        font.addAttribute("strikeOut", "true");
    if (d.charSet != 0)
        XmlAttr::addAttributeInt(font, "charSet", d.charSet);
    if (d.pitchAndFamily != 18)
        XmlAttr::addAttributeInt(font, "pitchAndFamily", d.pitchAndFamily);
    if (!isBlackColor(int(d.color)))
        font.addAttribute("color", QString::fromStdWString(colorToHexString(int(d.color))).toLatin1().constData());
    return 1;
}

namespace {

quint8 fontRefFlag(const char* value)
{
    // Only the exact word "true" sets a flag; an absent attribute, "1" or "True" gives 0.
    return value && std::strcmp(value, "true") == 0 ? 1 : 0;
}

} // namespace

int FontRef::ReadZRDX(XmlNode font)
{
    // Starts from a fresh text font, not from the present one, so absent attributes take defaults
    // and nothing old carries over. The handle itself stays unchanged until Set.
    TLogFont d(TLogFont::TextFont);
    const char* face = font.getAttribute("face");
    // Absent and empty differ: an absent face is reported and becomes Times New Roman, an empty
    // one stands for the family of the application font.
    if (!face) {
        XmlAttr::reportLackingAttribute(font, "face", "Times New Roman");
        d.SetFaceName(L"Times New Roman");
    } else if (*face == '\0') {
        d.SetFaceName(QApplication::font().family().toStdWString());
    } else {
        // Faces are written as UTF-8; a value that is no valid UTF-8 comes
        // from an older file in the document's code page.
        const QByteArray bytes(face);
        QTextCodec::ConverterState state;
        const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars == 0)
            d.SetFaceName(utf8.toStdWString());
        else
            d.SetFaceName(codePageToWString(face));
    }
    // Sizes in points, held in thousandths: beyond 10,000 points (3.5 m) a
    // size is no font and would leave int's range; the element is refused and
    // the font stays as it was.
    const double height = XmlAttr::getRequiredAttributeFloat(font, "height", 12.0);
    const double width = XmlAttr::getAttributeFloat(font, "width", 0.0);
    for (const auto& size : {std::make_pair("height", height), std::make_pair("width", width)}) {
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well.
        if (!(size.second >= -10000.0 && size.second <= 10000.0)) {
            xmlLog("Error: element <%s>: attribute \"%s\" value \"%g\" outside -10000 .. 10000\n", font.name(),
                   size.first, size.second);
            return 1;
        }
    }
    // 12.5 points become 12500.
    d.height = qint32(height * 1000.0);
    d.width = qint32(width * 1000.0);
    d.weight = XmlAttr::getAttributeInt(font, "weight", 400);
    d.italic = fontRefFlag(font.getAttribute("italic"));
    d.underline = fontRefFlag(font.getAttribute("underline"));
    d.strikeOut = fontRefFlag(font.getAttribute("strikeOut"));
    // The writer leaves out the set 0, so an absent set reads as 0 and every
    // font reads back as it was written.
    d.charSet = quint8(XmlAttr::getAttributeInt(font, "charSet", 0));
    d.pitchAndFamily = quint8(XmlAttr::getAttributeInt(font, "pitchAndFamily", 18));
    d.color = quint32(XmlAttr::getAttributeColor(font, "color", 0));
    Set(d);
    // Has to follow Set, which may have changed the key.
    table->AssignExportIndex(key);
    return 0;
}

// ---- legacy archive -------------------------------------------------------

void FontRef::Serialize(StreamArchive& ar)
{
    if (ar.isStoring()) {
        // A font's first occurrence is written as number 0 followed by its full description, later
        // ones only as export index plus 1. The shift is needed because index 0 is valid: that
        // font is written as 1.
        const int exportIndex = table->ExportIndex(key);
        quint32 number = 0;
        // The reading branch assigns an index at the matching point, after each full description,
        // so that both sides number the fonts alike.
        if (exportIndex < 0)
            table->AssignExportIndex(key);
        else
            number = quint32(exportIndex + 1);
        archiveWriteCompactUInt(number, ar);
        if (number != 0)
            return;
        const TLogFont& d = LogFont();
        char block[TLogFont::BlockSize];
        d.toBlock(block);
        ar.writeRaw(block, TLogFont::BlockSize);
        quint32 color = d.color;
        archiveWriteColor(color, ar);
        std::wstring face = QString::fromLatin1(d.faceName).toStdWString();
        archiveWriteString(face, ar, 65001);
        return;
    }

    quint32 number = 0;
    archiveReadCompactUInt(number, ar);
    if (number > 0) {
        // Number 1 looks up index 0. A number without an entry gives the default text font, and no
        // description follows it in the stream.
        const int at = table->FindExportIndex(int(number - 1));
        Set(at >= 0 ? table->Entry(at).descriptor : TLogFont(TLogFont::TextFont));
        return;
    }
    TLogFont d(TLogFont::TextFont);
    // Zeroed first, so bytes that readRaw leaves unfilled count as 0. Block, colour and face have
    // to be read in the order written; colour and face are set after fromBlock and so have the
    // last word.
    char block[TLogFont::BlockSize] = {};
    ar.readRaw(block, TLogFont::BlockSize);
    d.fromBlock(block);
    quint32 color = 0;
    archiveReadColor(color, ar);
    d.color = color;
    // The face was written as UTF-8; older streams may hold Latin-1 bytes.
    std::string bytes;
    archiveReadString(bytes, ar, 65001);
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.data(), int(bytes.size()), &state);
    // Latin-1 gives every byte a character, so this fallback cannot fail; ReadZRDX falls back to a
    // code page instead.
    d.SetFaceName((state.invalidChars == 0 ? utf8 : QString::fromLatin1(bytes.data(), int(bytes.size()))).toStdWString());
    Set(d);
    table->AssignExportIndex(key);
}

// ---- script dictionary ----------------------------------------------------

namespace {

bool fontRefIsNumber(const QVariant& v)
{
    // Bool counts as a number, so true can set a flag to 1. Strings such as "12" are refused,
    // although QVariant could convert them.
    switch (v.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool fontRefIsInteger(const QVariant& v)
{
    // Used for the colour, whose value is a bit pattern and not a quantity; a Double is refused.
    return fontRefIsNumber(v) && v.userType() != QMetaType::Double;
}

} // namespace

QVariantMap FontRef::WriteDict() const
{
    const TLogFont& d = LogFont();
    QVariantMap dict;
    dict.insert(QStringLiteral("face"), QString::fromStdWString(d.face));
    // Thousandths go out as points: 12000 gives 12.0, which ReadDict multiplies back.
    dict.insert(QStringLiteral("height"), d.height / 1000.0);
    if (d.width != 0)
        dict.insert(QStringLiteral("width"), d.width / 1000.0);
    if (d.weight != 400)
        dict.insert(QStringLiteral("weight"), d.weight);
    if (d.italic)
        dict.insert(QStringLiteral("italic"), true);
    if (d.underline)
        dict.insert(QStringLiteral("underline"), true);
    if (d.strikeOut)
        dict.insert(QStringLiteral("strikeOut"), true);
    if (d.charSet != 0)
        dict.insert(QStringLiteral("charSet"), int(d.charSet));
    if (d.pitchAndFamily != 18)
        dict.insert(QStringLiteral("pitchAndFamily"), int(d.pitchAndFamily));
    // The wider type keeps large unsigned values positive: 0xFFFFFFFF would be -1 as an int.
    if (!isBlackColor(int(d.color)))
        dict.insert(QStringLiteral("color"), qint64(d.color));
    return dict;
}

bool FontRef::ReadDict(const QVariantMap& dict)
{
    // Starts from the present font, unlike ReadZRDX: a key that is absent or has an unsuitable
    // type leaves its field alone, so a dictionary may name just the changes.
    TLogFont d = LogFont();
    const QVariant face = dict.value(QStringLiteral("face"));
    if (face.userType() == QMetaType::QString)
        d.SetFaceName(face.toString().toStdWString());
    const QVariant height = dict.value(QStringLiteral("height"));
    if (fontRefIsNumber(height))
        d.height = qint32(height.toDouble() * 1000.0);
    const QVariant width = dict.value(QStringLiteral("width"));
    if (fontRefIsNumber(width))
        d.width = qint32(width.toDouble() * 1000.0);
    const QVariant weight = dict.value(QStringLiteral("weight"));
    if (fontRefIsNumber(weight))
        d.weight = qint32(weight.toLongLong());
    // The pointers lead into the local copy d, so all five byte fields share one loop.
    const struct {
        const char* name;
        quint8* field;
    } bytes[] = {{"italic", &d.italic}, {"underline", &d.underline}, {"strikeOut", &d.strikeOut},
                 {"charSet", &d.charSet}, {"pitchAndFamily", &d.pitchAndFamily}};
    for (const auto& b : bytes) {
        const QVariant v = dict.value(QLatin1String(b.name));
        // Only the low byte is kept: 300 becomes 44.
        if (fontRefIsNumber(v))
            *b.field = quint8(v.toLongLong() & 0xFF);
    }
    const QVariant color = dict.value(QStringLiteral("color"));
    if (fontRefIsInteger(color))
        d.color = quint32(color.toLongLong());
    // All changes reach the table in one exchange. The result is true even when no key was usable.
    Set(d);
    return true;
}
