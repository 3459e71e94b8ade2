#pragma once

#include "harmony/HarmonyInterpretation.h"
#include "musictext/MusicMultiString.h"
#include "musictext/MusicText.h"

#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>

namespace harmonytest {

// Chord-tone arrays as note names, "C Eb G" (letters with "#"/"b" per
// semitone; an empty chord is the empty text).
inline QString spell(const VezEdaviv::ChordTones& tones)
{
    QStringList names;
    for (int i = 0; i < VezEdaviv::ChordTones::Size && tones.steps[i] >= 0; ++i) {
        QString name(QLatin1Char("CDEFGAB"[tones.steps[i]]));
        const int a = tones.alterations[i];
        name += QString(qAbs(a), a < 0 ? QLatin1Char('b') : QLatin1Char('#'));
        names << name;
    }
    return names.join(QLatin1Char(' '));
}

// A piece's text as written: glyph runs back as the characters they replace.
inline QString pieceText(const VezEdaviv::MusicText* piece)
{
    static const QChar replaced[3] = {QChar(0x266D), QChar(0x266F), QChar(0x0394)};
    QString text;
    for (int i = 0; i < piece->runs().size(); ++i)
        text += piece->glyphIndex().at(i) < 0 ? piece->runs().at(i) : QString(replaced[piece->glyphIndex().at(i)]);
    return text;
}

// A piece as "text@x,y" with its offset rounded to 0.01 pixel.
inline QString at(const QString& text, double x, double y)
{
    return QStringLiteral("%1@%2,%3").arg(text).arg(qRound(x * 100) / 100.0).arg(qRound(y * 100) / 100.0);
}

// The pieces of a symbol in the form of at().
inline QStringList pieces(const VezEdaviv::MusicMultiString& symbol)
{
    QStringList out;
    for (int i = 0; i < symbol.pieceCount(); ++i)
        out << at(pieceText(symbol.piece(i)), symbol.pieceOffset(i).x(), symbol.pieceOffset(i).y());
    return out;
}

// The harmony objects' font.
inline QFont symbolFont(int pixelSize = 400)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

// The bounds a text gets in a font, measured as the symbols measure it.
inline QRectF textBounds(const QFont& font, const QString& text)
{
    return VezEdaviv::MusicText(font, text).bounds();
}

inline QFont smallOf(const QFont& font)
{
    QFont small(font);
    small.setPixelSize(qMax(1, qRound(0.6 * font.pixelSize())));
    return small;
}

} // namespace harmonytest
