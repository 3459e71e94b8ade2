// Music symbols in rich text: each character is made to agree with the font
// of its run.
#include "api/ZoreduvImpl.h"

#include "base/SMuFLCodeTable.h"
#include "layout/TLogFont.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

namespace {

// One distinct font of the document with the two judgements that decide how its characters are
// rewritten.
struct SymbolFlagsFont
{
    QFont font;
    bool music = false;
    bool smufl = false;
};

// The character c becomes in a run of the given kind of font.
QChar symbolFlagsCorrected(QChar c, const SymbolFlagsFont& kind)
{
    // In a music font the result lies at 0xF020 to 0xF0FF, or below 32 for control codes: 'A'
    // (0x41) becomes 0xF041, and 0xF041 stays as it is, so a second run changes nothing.
    ushort code = c.unicode();
    if (kind.music) {
        // The gap at 0xF000 to 0xF0FF is deliberate, since those codes already have the target
        // form. A negative index leaves the code alone, and only its low byte then survives the
        // mask.
        if ((code >= 0xE000 && code <= 0xEFFF) || (code >= 0xF100 && code <= 0xF8FF)) {
            const int index = SMuFLCodeTable::SMuFLToOndIndex(c);
            if (index >= 0)
                code = ushort(index);
        }
        code &= 0xFF;
        if (code >= 32)
            code = ushort(0xF000 + code);
        return QChar(code);
    }
    // Outside a music font this range is undone: 0xF041 turns back into 'A', or into the table's
    // SMuFL character if the font is a SMuFL one.
    if (code >= 0xF000 && code <= 0xF0FF)
        return kind.smufl ? SMuFLCodeTable::ondToSMuFL(c) : QChar(ushort(code & 0xFF));
    return c;
}

} // namespace

bool ZoreduvImpl::correctSymbolFlags(QTextDocument* document) const
{
    if (!document)
        return false;
    QTextCursor all(document);
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const int first = all.selectionStart();
    const int last = all.selectionEnd();
    if (first == last)
        return false;

    // The distinct fonts of the text, each judged once.
    QVector<SymbolFlagsFont> fonts;
    QTextCursor probe(document);
    for (int pos = first; pos < last; ++pos) {
        probe.setPosition(pos);
        // The character is selected because charFormat() describes the one just before the
        // cursor's position.
        probe.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QFont font = probe.charFormat().font();
        bool known = false;
        for (const SymbolFlagsFont& f : qAsConst(fonts)) {
            if (f.font == font) {
                known = true;
                break;
            }
        }
        if (known)
            continue;
        TLogFont descriptor;
        descriptor.SetFromQFont(font);
        SymbolFlagsFont entry;
        entry.font = font;
        entry.music = descriptor.charSet == 2;
        entry.smufl = isSMuFLFont(QString::fromStdWString(descriptor.face));
        fonts.append(entry);
    }

    bool changed = false;
    QTextCursor cursor(document);
    for (int pos = first; pos < last; ++pos) {
        cursor.setPosition(pos);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QString selected = cursor.selectedText();
        // Paragraph breaks must be left out: in a music font 0x2029 would be masked to 0x29 and
        // become 0xF029, joining two paragraphs.
        if (selected.size() != 1 || selected.at(0) == QChar::ParagraphSeparator)
            continue;
        const QTextCharFormat format = cursor.charFormat();
        const QFont font = format.font();
        const SymbolFlagsFont* kind = nullptr;
        for (const SymbolFlagsFont& f : qAsConst(fonts)) {
            if (f.font == font) {
                // The pointer stays valid because the list of fonts no longer grows in this pass.
                kind = &f;
                break;
            }
        }
        if (!kind)
            continue;
        const QChar c = selected.at(0);
        const QChar corrected = symbolFlagsCorrected(c, *kind);
        if (corrected == c)
            continue;
        // The edit block opens at the first real change, so all replacements undo as one step and
        // an unchanged document gets none.
        if (!changed) {
            cursor.beginEditBlock();
            changed = true;
        }
        // One character replaces one, so the positions up to last still hold; passing the format
        // keeps the run's font.
        cursor.insertText(QString(corrected), format);
    }
    if (changed)
        cursor.endEditBlock();
    return changed;
}
