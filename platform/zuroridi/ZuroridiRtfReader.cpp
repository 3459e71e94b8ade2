/*
 * Turns RTF bytes into a QTextDocument in a single forward pass. parse walks the input and hands
 * controls to readControl, which passes control words on to handleWord; plain characters and
 * special symbols go through addText, which routes them by the current destination. Braces push
 * and pop a GroupState, so formatting and destination are scoped to their group, while the font
 * table, colour table and buffered text are shared by the whole run. Body text is gathered under
 * one character format and written through the cursor when the format changes or a paragraph ends.
 * Malformed or truncated input gives null instead of a partial document.
 */
#include "ZuroridiText.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <memory>
#include <vector>

namespace Zuroridi {

namespace rtfreader {

// Where the text of the current group goes. FontTable and ColourTable text is parsed for its
// semicolons, and Skip text is dropped.
enum class Destination { Text, FontTable, ColourTable, Skip };

// Character and paragraph state of one RTF group; a closing brace returns to
// the enclosing group's state.
struct GroupState {
    // A nested group starts as a copy of its parent, so everything inside a skipped group stays
    // skipped unless a control word changes the destination.
    Destination dest = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = -1; // -1: no size given
    int colour = -1;     // index into the colour table, -1 none
    int font = -1;       // number of the font table entry, -1 none
    int skipAfterUnicode = 1;
    Qt::Alignment align = Qt::AlignLeft;
};

struct FontEntry {
    int number = 0;
    QString name;
};

// Reads one document per instance: parse does not clear the fonts, colours or formatting state
// gathered by an earlier call.
class RtfParser {
public:
    explicit RtfParser(const QByteArray& bytes)
        : m_in(bytes)
        , m_codec(QTextCodec::codecForName("Windows-1252"))
    {
    }

    // The parsed document, or null for unreadable input.
    std::unique_ptr<QTextDocument> parse();

private:
    bool readControl();
    void handleWord(const QByteArray& word, bool hasParam, int param);
    void addText(const QString& text);
    void flush();
    void endParagraph();
    QTextCharFormat currentFormat() const;
    QString decodeByte(char byte) const;

    // Held by reference, so the byte array must outlive the parser.
    const QByteArray& m_in;
    int m_pos = 0;
    QTextCodec* m_codec;
    std::unique_ptr<QTextDocument> m_doc;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    GroupState m_state;
    // True between an opening brace and the group's first content; together with m_ignorableNext
    // it recognises groups that begin with \* and a control word.
    bool m_groupJustOpened = false;
    bool m_ignorableNext = false;
    int m_pendingSkip = 0;
    // Body text not yet in the document, all of it in m_pendingFormat.
    QString m_pending;
    QTextCharFormat m_pendingFormat;
    std::vector<FontEntry> m_fonts;
    // Kept outside GroupState because an entry's number and name arrive in separate calls, and its
    // end may be either a semicolon or a brace.
    FontEntry m_fontBeingRead;
    QVector<QColor> m_colours;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colourGiven = false;
};

QString RtfParser::decodeByte(char byte) const
{
    // codecForName returns null when Qt lacks the codec; Latin-1 then stands in. Decoding byte by
    // byte works because Windows-1252 is a single-byte encoding.
    if (m_codec)
        return m_codec->toUnicode(&byte, 1);
    return QString(QChar::fromLatin1(byte));
}

QTextCharFormat RtfParser::currentFormat() const
{
    QTextCharFormat format;
    format.setFontWeight(m_state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(m_state.italic);
    format.setFontUnderline(m_state.underline);
    format.setFontStrikeOut(m_state.strike);
    if (m_state.halfPoints > 0)
        format.setFontPointSize(m_state.halfPoints / 2.0);
    // The index comes straight from the file, so it is range-checked. An invalid QColor marks an
    // entry without components, and the text then keeps the default colour.
    if (m_state.colour >= 0 && m_state.colour < m_colours.size() && m_colours[m_state.colour].isValid())
        format.setForeground(m_colours[m_state.colour]);
    if (m_state.font >= 0) {
        for (const FontEntry& entry : m_fonts) {
            if (entry.number == m_state.font) {
                if (!entry.name.isEmpty())
                    format.setFontFamily(entry.name);
                break;
            }
        }
    }
    return format;
}

void RtfParser::flush()
{
    if (m_pending.isEmpty())
        return;
    m_cursor.insertText(m_pending, m_pendingFormat);
    m_pending.clear();
}

void RtfParser::endParagraph()
{
    // Buffered text has to go in before the new block is made, or it would land in the next
    // paragraph. The alignment is read here, at the end, so in "\qc Title\par\pard" the title is
    // still centred.
    flush();
    QTextBlockFormat block = m_cursor.blockFormat();
    block.setAlignment(m_state.align);
    m_cursor.setBlockFormat(block);
    m_cursor.insertBlock();
}

void RtfParser::addText(const QString& text)
{
    if (text.isEmpty())
        return;
    if (m_state.dest == Destination::FontTable) {
        for (QChar c : text) {
            if (c == QLatin1Char(';')) {
                // The semicolon ends an entry; resetting the buffer lets the next one start
                // without the old number and name.
                m_fontBeingRead.name = m_fontBeingRead.name.trimmed();
                m_fonts.push_back(m_fontBeingRead);
                m_fontBeingRead = FontEntry{};
            } else {
                m_fontBeingRead.name += c;
            }
        }
        return;
    }
    if (m_state.dest == Destination::ColourTable) {
        for (QChar c : text) {
            if (c == QLatin1Char(';')) {
                // The position in the list is the number \cf refers to, so empty entries must be
                // stored too. For ";\red255\green0\blue0;" index 0 is an invalid colour and index
                // 1 is red.
                m_colours.push_back(m_colourGiven ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colourGiven = false;
            }
        }
        return;
    }
    if (m_state.dest != Destination::Text)
        return;
    // Control characters other than the tab carry no text.
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t'))
            kept += c;
    if (kept.isEmpty())
        return;
    // Formatting words only change m_state; their effect is picked up here, when text arrives. A
    // switch such as "\b\b0" with no text between therefore causes no flush.
    const QTextCharFormat format = currentFormat();
    if (!m_pending.isEmpty() && format != m_pendingFormat)
        flush();
    m_pendingFormat = format;
    m_pending += kept;
}

// Destinations whose text is not part of the document.
bool isSkippedDestination(const QByteArray& word)
{
    static const char* const kSkipped[] = {"stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
        "headerf", "footerl", "footerr", "footerf", "footnote", "object", "fldinst", "filetbl", "listtable",
        "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
        "latentstyles", "datastore", "pn", "bkmkstart", "bkmkend", "field", "nonshppict", "shp"};
    for (const char* name : kSkipped)
        if (word == name)
            return true;
    return false;
}

void RtfParser::handleWord(const QByteArray& word, bool hasParam, int param)
{
    const bool firstInGroup = m_groupJustOpened;
    m_groupJustOpened = false;
    const bool ignorable = m_ignorableNext;
    m_ignorableNext = false;

    if (word == "fonttbl") {
        m_state.dest = Destination::FontTable;
        return;
    }
    if (word == "colortbl") {
        m_state.dest = Destination::ColourTable;
        return;
    }
    // An unknown word without \* is ignored and its group's text is kept; a \* at the start of the
    // group drops the group whatever the word is. The two tables are tested earlier, so they are
    // read even behind \*.
    if (isSkippedDestination(word) || (ignorable && firstInGroup)) {
        m_state.dest = Destination::Skip;
        return;
    }
    if (word == "fldrslt") {
        // The enclosing field group is in Skip; this brings back its displayed result while the
        // instruction part stays hidden.
        m_state.dest = Destination::Text;
        return;
    }
    if (m_state.dest == Destination::FontTable) {
        if (word == "f")
            m_fontBeingRead.number = hasParam ? param : 0;
        return;
    }
    if (m_state.dest == Destination::ColourTable) {
        // Clamped to the range QColor accepts, so \red300 becomes 255.
        const int value = qBound(0, hasParam ? param : 0, 255);
        if (word == "red") {
            m_red = value;
            m_colourGiven = true;
        } else if (word == "green") {
            m_green = value;
            m_colourGiven = true;
        } else if (word == "blue") {
            m_blue = value;
            m_colourGiven = true;
        }
        return;
    }
    // A toggle without a number switches on, as does any non-zero one: \b and \b1 are bold, \b0 is
    // not.
    const bool on = !hasParam || param != 0;
    if (word == "par" || word == "sect") {
        if (m_state.dest == Destination::Text)
            endParagraph();
    } else if (word == "pard") {
        m_state.align = Qt::AlignLeft;
    } else if (word == "plain") {
        m_state.bold = m_state.italic = m_state.underline = m_state.strike = false;
        m_state.halfPoints = -1;
        m_state.colour = -1;
        m_state.font = -1;
    } else if (word == "b") {
        m_state.bold = on;
    } else if (word == "i") {
        m_state.italic = on;
    } else if (word == "ul") {
        m_state.underline = on;
    } else if (word == "ulnone") {
        m_state.underline = false;
    } else if (word == "strike") {
        m_state.strike = on;
    } else if (word == "fs") {
        // Sizes are in half points, so \fs24 gives 12 pt. The cap of 3276 limits the font to 1638
        // pt.
        m_state.halfPoints = hasParam && param > 0 ? qMin(param, 3276) : -1;
    } else if (word == "cf") {
        m_state.colour = hasParam ? param : -1;
    } else if (word == "f") {
        m_state.font = hasParam ? param : -1;
    } else if (word == "ql") {
        m_state.align = Qt::AlignLeft;
    } else if (word == "qr") {
        m_state.align = Qt::AlignRight;
    } else if (word == "qc") {
        m_state.align = Qt::AlignHCenter;
    } else if (word == "qj") {
        m_state.align = Qt::AlignJustify;
    } else if (word == "uc") {
        m_state.skipAfterUnicode = hasParam ? qBound(0, param, 16) : 1;
    } else if (word == "u" && hasParam) {
        const int unit = param < 0 ? param + 65536 : param;
        if (unit >= 0 && unit <= 0xFFFF)
            addText(QString(QChar(static_cast<ushort>(unit))));
        // Set even if the value was out of range, since the fallback characters follow in either
        // case.
        m_pendingSkip = m_state.skipAfterUnicode;
    } else if (word == "tab") {
        addText(QStringLiteral("\t"));
    } else if (word == "line") {
        addText(QString(QChar(QChar::LineSeparator)));
    } else if (word == "emdash") {
        addText(QString(QChar(0x2014)));
    } else if (word == "endash") {
        addText(QString(QChar(0x2013)));
    } else if (word == "bullet") {
        addText(QString(QChar(0x2022)));
    } else if (word == "lquote") {
        addText(QString(QChar(0x2018)));
    } else if (word == "rquote") {
        addText(QString(QChar(0x2019)));
    } else if (word == "ldblquote") {
        addText(QString(QChar(0x201C)));
    } else if (word == "rdblquote") {
        addText(QString(QChar(0x201D)));
    }
}

// Reads one control after its backslash; false for malformed input.
bool RtfParser::readControl()
{
    if (m_pos >= m_in.size())
        return false;
    const char c = m_in[m_pos];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        ++m_pos;
        const bool firstInGroup = m_groupJustOpened;
        m_groupJustOpened = false;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // An escaped brace or backslash can itself be a fallback character, and then counts as
            // one.
            if (m_pendingSkip > 0)
                --m_pendingSkip;
            else
                addText(QString(QLatin1Char(c)));
            break;
        case '~':
            addText(QString(QChar(0x00A0)));
            break;
        case '_':
            addText(QString(QChar(0x2011)));
            break;
        case '-':
            break;
        case '*':
            m_ignorableNext = true;
            // The star does not use up the first position, so the word after it still counts as
            // first in its group.
            m_groupJustOpened = firstInGroup;
            break;
        case '\'': {
            // Two hex digits must remain; \'e9, for example, yields byte 0xE9, which is é in
            // Windows-1252.
            if (m_pos + 2 > m_in.size())
                return false;
            bool ok = false;
            const int value = m_in.mid(m_pos, 2).toInt(&ok, 16);
            if (!ok)
                return false;
            m_pos += 2;
            if (m_pendingSkip > 0)
                --m_pendingSkip;
            else
                addText(decodeByte(static_cast<char>(value)));
            break;
        }
        // A backslash before a line end acts like \par. With CR LF the CR is consumed here and
        // parse ignores the LF, so only one paragraph ends.
        case '\r':
        case '\n':
            if (m_state.dest == Destination::Text)
                endParagraph();
            break;
        default:
            break;
        }
        return true;
    }
    const int start = m_pos;
    while (m_pos < m_in.size() && m_pos - start < 32) {
        const char w = m_in[m_pos];
        if (!((w >= 'a' && w <= 'z') || (w >= 'A' && w <= 'Z')))
            break;
        ++m_pos;
    }
    const QByteArray word = m_in.mid(start, m_pos - start);
    bool hasParam = false;
    long long param = 0;
    bool negative = false;
    if (m_pos < m_in.size() && m_in[m_pos] == '-') {
        negative = true;
        ++m_pos;
    }
    int digits = 0;
    while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
        // Digits past the tenth are consumed but not added, which keeps the sum far inside long
        // long; the clamp below then makes the cast to int lossless.
        if (digits < 10)
            param = param * 10 + (m_in[m_pos] - '0');
        ++digits;
        ++m_pos;
    }
    if (digits > 0) {
        hasParam = true;
        param = qBound<long long>(-2147483647LL, negative ? -param : param, 2147483647LL);
    }
    if (m_pos < m_in.size() && m_in[m_pos] == ' ')
        ++m_pos; // the delimiting space belongs to the control
    // A \u's fallback characters are skipped; other controls count as one.
    if (m_pendingSkip > 0 && word != "u") {
        --m_pendingSkip;
        return true;
    }
    handleWord(word, hasParam, static_cast<int>(param));
    return true;
}

std::unique_ptr<QTextDocument> RtfParser::parse()
{
    int first = 0;
    while (first < m_in.size() && (m_in[first] == ' ' || m_in[first] == '\r' || m_in[first] == '\n'
                                   || m_in[first] == '\t'))
        ++first;
    if (!m_in.mid(first, 5).startsWith("{\\rtf"))
        return nullptr;
    m_doc = std::make_unique<QTextDocument>();
    m_cursor = QTextCursor(m_doc.get());
    // Starts at the opening brace itself, so that the loop pushes the outer group and its closing
    // brace can be recognised as the document's end.
    m_pos = first;
    bool closedOuter = false;
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos];
        if (closedOuter) {
            // Only white space and NUL padding may follow the document.
            if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0')
                return nullptr;
            ++m_pos;
            continue;
        }
        if (c == '{') {
            // Nesting depth is set by the input, so this bounds the growth of m_stack.
            if (static_cast<int>(m_stack.size()) >= kRtfMaxGroupDepth)
                return nullptr;
            m_stack.push_back(m_state);
            m_groupJustOpened = true;
            m_pendingSkip = 0;
            ++m_pos;
        } else if (c == '}') {
            if (m_stack.empty())
                return nullptr;
            // Catches a last font name that lacks its semicolon. After a normal entry such as
            // "{\f0 Arial;}" the buffer is already empty, so nothing is added twice.
            if (m_state.dest == Destination::FontTable && !m_fontBeingRead.name.trimmed().isEmpty()) {
                m_fontBeingRead.name = m_fontBeingRead.name.trimmed();
                m_fonts.push_back(m_fontBeingRead);
                m_fontBeingRead = FontEntry{};
            }
            if (m_stack.size() == 1) {
                // The document ends: its last paragraph keeps the alignment in force.
                flush();
                QTextBlockFormat block = m_cursor.blockFormat();
                block.setAlignment(m_state.align);
                m_cursor.setBlockFormat(block);
            }
            // Must come after the steps above, which need the destination and alignment of the
            // group being closed.
            m_state = m_stack.back();
            m_stack.pop_back();
            m_groupJustOpened = false;
            m_pendingSkip = 0;
            ++m_pos;
            if (m_stack.empty())
                closedOuter = true;
        } else if (c == '\\') {
            ++m_pos;
            if (!readControl())
                return nullptr;
        } else if (c == '\r' || c == '\n') {
            // Raw line breaks in the source are not text. m_groupJustOpened is left alone, so a
            // break between a brace and its first control does not matter.
            ++m_pos;
        } else {
            m_groupJustOpened = false;
            QString text;
            while (m_pos < m_in.size() && m_in[m_pos] != '{' && m_in[m_pos] != '}' && m_in[m_pos] != '\\'
                   && m_in[m_pos] != '\r' && m_in[m_pos] != '\n') {
                if (m_pendingSkip > 0)
                    --m_pendingSkip; // a \u's fallback character
                else
                    text += decodeByte(m_in[m_pos]);
                ++m_pos;
            }
            addText(text);
        }
    }
    // Input that ends inside a group counts as truncated; the partly filled document is freed with
    // the parser.
    if (!closedOuter)
        return nullptr;
    // The explicit move is needed because m_doc is a member, which a return statement would
    // otherwise try to copy.
    return std::move(m_doc);
}

} // namespace rtfreader

QTextDocument* createTextDocFromRtf(const QByteArray& rtf)
{
    rtfreader::RtfParser parser(rtf);
    // Ownership passes to the caller as a raw pointer, null if parsing failed.
    return parser.parse().release();
}

} // namespace Zuroridi
