/*
 * Turns a QTextDocument into RTF bytes in a single walk over its blocks and fragments. The body is
 * built first, because the font and colour lists grow as runs are met. Only then can the header,
 * which RTF wants in front, be written from the finished lists. Text and font names pass through
 * the same escaping, so the output stays plain ASCII.
 */
#include "ZuroridiText.h"

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QVector>

namespace Zuroridi {

namespace rtfwriter {

void appendEscapedText(QByteArray& out, const QString& text)
{
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            // The trailing space ends the control word and is swallowed by the reader; without it,
            // a following "le" would be read as part of the word.
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            // Other control characters carry no text.
        } else {
            // \uN takes a signed 16-bit number; '?' is the fallback for
            // readers without Unicode.
            const int signedUnit = u > 32767 ? static_cast<int>(u) - 65536 : static_cast<int>(u);
            out += "\\u" + QByteArray::number(signedUnit) + '?';
        }
    }
}

int indexOfFont(QStringList& fonts, const QString& family)
{
    int index = fonts.indexOf(family);
    if (index < 0) {
        fonts.append(family);
        index = fonts.size() - 1;
    }
    return index;
}

// Colour table entries start at 1: entry 0 is the automatic colour.
int indexOfColour(QVector<QColor>& colours, const QColor& colour)
{
    // Dropping alpha and rebuilding as RGB lets equal colours match even when they were specified
    // in another colour model.
    const QColor opaque(colour.red(), colour.green(), colour.blue());
    int index = colours.indexOf(opaque);
    if (index < 0) {
        colours.append(opaque);
        index = colours.size() - 1;
    }
    return index + 1;
}

} // namespace rtfwriter

QByteArray exportTextDocToRtf(const QTextDocument& document)
{
    QStringList fonts;
    QVector<QColor> colours;
    const QString defaultFamily = document.defaultFont().family();
    // Registered first so that it gets index 0, the font \deff0 names; runs without a family of
    // their own fall back on it.
    rtfwriter::indexOfFont(fonts, defaultFamily.isEmpty() ? QStringLiteral("Sans") : defaultFamily);

    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \pard resets the paragraph settings, so a centred paragraph doesn't pass its alignment
        // on to the next.
        body += "\\pard";
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            body += "\\qc";
        else if (align & Qt::AlignRight)
            body += "\\qr";
        else if (align & Qt::AlignJustify)
            body += "\\qj";
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            // The group and \plain make each run state its formatting from scratch.
            body += "{\\plain";
            const QString family = format.fontFamily();
            if (!family.isEmpty())
                body += "\\f" + QByteArray::number(rtfwriter::indexOfFont(fonts, family));
            // RTF counts in half-points: 10.5 pt becomes \fs21.
            if (format.fontPointSize() > 0)
                body += "\\fs" + QByteArray::number(qRound(format.fontPointSize() * 2));
            if (format.fontWeight() > QFont::Normal)
                body += "\\b";
            if (format.fontItalic())
                body += "\\i";
            if (format.fontUnderline())
                body += "\\ul";
            if (format.fontStrikeOut())
                body += "\\strike";
            if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
                body += "\\cf" + QByteArray::number(rtfwriter::indexOfColour(colours, format.foreground().color()));
            // Ends the last control word; otherwise \fs21 before the text "7" would read as
            // \fs217.
            body += ' ';
            rtfwriter::appendEscapedText(body, fragment.text());
            body += '}';
        }
        // Written between blocks only: three blocks give two \par.
        if (block.next().isValid())
            body += "\\par\n";
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + ' ';
        QString name = fonts[i];
        // A semicolon ends a font table entry, so it can't stay in the name.
        name.remove(QLatin1Char(';'));
        rtfwriter::appendEscapedText(out, name);
        out += ";}";
    }
    // The lone semicolon is the empty entry 0, which is why indexOfColour adds one.
    out += "}\n{\\colortbl;";
    for (const QColor& colour : colours)
        out += "\\red" + QByteArray::number(colour.red()) + "\\green" + QByteArray::number(colour.green()) + "\\blue"
            + QByteArray::number(colour.blue()) + ';';
    out += "}\n";
    out += body;
    out += "}\n";
    return out;
}

} // namespace Zuroridi
