/*
 * Sets a chord name as a row of text objects along a pen, m_advance, counted in stave spaces with
 * y growing downward. setup() derives the fonts and the three baselines; the constructor calls it
 * once, so a new producer is ready for use. createSymbol() resets the pen, runs root, suffix and
 * bass through addRun(), which splits letters from accidentals, and hands the collected texts to a
 * group. createTranspSymbol() repeats that per root and files the groups as variants of one
 * object.
 */
#include "drawobj/ChordSymbolProducer.h"

#include "base/ZoreduvTools.h"
#include "basics/Rounding.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "fontcache/FontMetrCache.h"

namespace {

// A stave space is 32 drawing units, so the default offset of 3.5 becomes 112.
int chordSymbolDrawingUnits(double staveSpaces)
{
    return roundToInt(staveSpaces * 32.0);
}

TLogFont chordSymbolFont(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    TLogFont descriptor;
    descriptor.SetFromQFont(font);
    return descriptor;
}

} // namespace

ChordSymbolProducer::ChordSymbolProducer()
{
    setup(3.5, 1.0, false, 70);
}

void ChordSymbolProducer::setup(double newYOffset, double newSize, bool newSansSerif, int newSuffixPercent)
{
    // m_initialised matters for a first call whose values equal the zeroed fields: without it the
    // fonts would never be built.
    if (m_initialised && newYOffset == yOffset && newSize == size && newSansSerif == sansSerif
        && newSuffixPercent == suffixPercent)
        return;
    yOffset = newYOffset;
    size = newSize;
    sansSerif = newSansSerif;
    suffixPercent = newSuffixPercent;
    m_suffixFactor = suffixPercent / 100.0;
    // With offset 3.5 and size 1 the root sits at -3.5, the suffix one size higher at -4.5 and the
    // bass one size lower at -2.5.
    m_rootY = -yOffset;
    m_suffixY = -yOffset - size;
    m_bassY = -yOffset + size;
    m_sharpLift = -0.8 * size;
    m_flatLift = -0.4 * size;
    const QString text = sansSerif ? QStringLiteral("Arial") : QStringLiteral("Times New Roman");
    const QString music = QStringLiteral("zovadav3");
    m_fonts[RootText] = chordSymbolFont(text, 10 * size);
    m_fonts[SuffixText] = chordSymbolFont(text, 10 * size * m_suffixFactor);
    m_fonts[SlashText] = chordSymbolFont(text, 18 * size);
    m_fonts[RootAccidental] = chordSymbolFont(music, 12 * size);
    m_fonts[SuffixAccidental] = chordSymbolFont(music, 12 * size * m_suffixFactor);
    // The measuring fonts must follow m_fonts, or the pen would step by the widths of the former
    // size.
    for (int i = 0; i < FontCount; ++i)
        m_measure[i] = m_fonts[i].ToQFont(true);
    m_initialised = true;
    ++m_setups;
}

double ChordSymbolProducer::textWidth(const QString& text, Font font) const
{
    return FontMetrCache::instance().boundingRect(text, m_measure[font], m_fonts[font]).width();
}

// Places a text without moving the pen; the caller advances m_advance. The object stays in m_texts
// until createSymbol() gives it to a group.
CSimpleTextObj* ChordSymbolProducer::makeText(const QString& text, Font font, double x, double y)
{
    auto* obj = new CSimpleTextObj(nullptr, nullptr);
    obj->text = text;
    obj->font.Set(m_fonts[font]);
    obj->InvalidateLayout();
    obj->pos = QPoint(chordSymbolDrawingUnits(x), chordSymbolDrawingUnits(y));
    m_texts.append(obj);
    return obj;
}

void ChordSymbolProducer::addText(const QString& text, double y, bool suffix)
{
    const Font font = suffix ? SuffixText : RootText;
    makeText(text, font, m_advance, y);
    m_advance += textWidth(text, font) / 160.0;
}

void ChordSymbolProducer::addAccidental(bool sharp, double y, bool suffix)
{
    const QChar glyph(ushort((sharp ? 'S' : 'Q') | 0xF000));
    double lift = sharp ? m_sharpLift : m_flatLift;
    // The gap shifts the glyph but is not added to the pen. At size 1 a root sharp stands 0.1 to
    // the right and 0.8 up; at 70 percent a suffix sharp stands 0.2 to the right and 0.56 up.
    double gap = 0.1 * size;
    if (suffix) {
        gap *= 2;
        lift *= m_suffixFactor;
    }
    makeText(QString(glyph), suffix ? SuffixAccidental : RootAccidental, m_advance + gap, y + lift);
    // The pen moves by the width of a letter "c", not by the glyph's.
    m_advance += textWidth(QStringLiteral("c"), suffix ? SuffixText : RootText) / 160.0;
}

void ChordSymbolProducer::addRun(const QString& text, double y, bool suffix)
{
    // "m7b5" gives the text "m7", a flat and the text "5". A lower-case b counts as a flat
    // wherever it stands, while a capital B stays a letter. An empty string adds nothing.
    int from = 0;
    while (from < text.size()) {
        int at = from;
        while (at < text.size() && text.at(at) != QLatin1Char('#') && text.at(at) != QLatin1Char('b'))
            ++at;
        if (at > from)
            addText(text.mid(from, at - from), y, suffix);
        if (at >= text.size())
            break;
        addAccidental(text.at(at) == QLatin1Char('#'), y, suffix);
        from = at + 1;
    }
}

CGroupObj* ChordSymbolProducer::createSymbol(const QString& root, const QString& suffix, const QString& bass)
{
    m_advance = 0.0;
    m_texts.clear();
    addRun(root, m_rootY, false);
    if (!suffix.isEmpty())
        addRun(suffix, m_suffixY, true);
    if (!bass.isEmpty()) {
        // The slash reaches back 0.4 of the size under the preceding text, and the pen then moves
        // a fixed 0.4 instead of the slash's measured width.
        makeText(QStringLiteral("/"), SlashText, m_advance - 0.4 * size, m_bassY);
        m_advance += 0.4 * size;
        addRun(bass, m_bassY, false);
    }
    auto* group = new CGroupObj(nullptr);
    for (CSimpleTextObj* text : qAsConst(m_texts))
        group->AddMember(text);
    m_texts.clear();
    return group;
}

CTransposableObj* ChordSymbolProducer::createTranspSymbol(const QVector<QString>& roots,
                                                          const QVector<QString>& suffixes,
                                                          const QVector<QString>& basses, int referenceIndex)
{
    const int n = roots.size();
    if (n != 21 && n != 12)
        Zoreduv_Tools_ERR(QStringLiteral("ChordSymbolProducer::createTranspSymbol - Invalid vector size"));
    if (suffixes.size() != n || basses.size() != n)
        Zoreduv_Tools_ERR(QStringLiteral("ChordSymbolProducer::createTranspSymbol - Inconsistent vector size"));
    if (referenceIndex < 0 || referenceIndex >= n)
        Zoreduv_Tools_ERR(QStringLiteral("ChordSymbolProducer::createTranspSymbol - Invalid ref note"));
    auto* obj = new CTransposableObj(nullptr);
    obj->twelve = n == 12;
    // Twelve variants fill slots 4 to 15, twenty-one fill slots 0 to 20. The index passed to
    // SetIndex() counts from CSlot, hence the subtraction.
    const int first = n == 12 ? 4 : 0;
    for (int i = 0; i < n; ++i)
        obj->SetVariant(first + i, createSymbol(roots.at(i), suffixes.at(i), basses.at(i)));
    obj->SetIndex(referenceIndex + first - CTransposableObj::CSlot);
    return obj;
}
