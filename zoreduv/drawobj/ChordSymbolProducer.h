#pragma once

#include "zoreduv_global.h"
#include "layout/TLogFont.h"

#include <QFont>
#include <QString>
#include <QVector>

class CGroupObj;
class CSimpleTextObj;
class CTransposableObj;

// Turns a chord name given as root, suffix and bass into a group of simple
// texts: the letters in a text font, every "#" and "b" as the sharp or flat
// of the library's music font. For a chord that follows transposition it
// builds one group per root and puts them into a transposable object.
class ZOREDUV_EXPORT ChordSymbolProducer
{
public:
    ChordSymbolProducer();

    // yOffset in stave spaces (positive above), size a scale factor, the
    // suffix size in percent of the root's. Rebuilds the fonts only when a value changed.
    void setup(double yOffset, double size, bool sansSerif, int suffixPercent);
    // A new unowned group the caller owns.
    CGroupObj* createSymbol(const QString& root, const QString& suffix, const QString& bass);
    // A new unowned transposable object of 21 or 12 variants; vectors of any
    // other length, of unequal lengths or a reference index outside them are
    // fatal errors (the callers check them first).
    CTransposableObj* createTranspSymbol(const QVector<QString>& roots, const QVector<QString>& suffixes,
                                         const QVector<QString>& basses, int referenceIndex);

    // How many times the fonts were built (setup calls that changed something).
    int setupCount() const { return m_setups; }

    double yOffset = 0.0;
    double size = 0.0;
    bool sansSerif = false;
    int suffixPercent = 0;

private:
    enum Font { RootText, SuffixText, SlashText, RootAccidental, SuffixAccidental, FontCount };
    void addText(const QString& text, double y, bool suffix);
    void addAccidental(bool sharp, double y, bool suffix);
    void addRun(const QString& text, double y, bool suffix);
    CSimpleTextObj* makeText(const QString& text, Font font, double x, double y);
    double textWidth(const QString& text, Font font) const;

    bool m_initialised = false;
    int m_setups = 0;
    double m_suffixFactor = 0.0;
    double m_rootY = 0.0, m_suffixY = 0.0, m_bassY = 0.0;
    double m_sharpLift = 0.0, m_flatLift = 0.0;
    TLogFont m_fonts[FontCount];
    QFont m_measure[FontCount];
    double m_advance = 0.0;
    QVector<CSimpleTextObj*> m_texts;
};
