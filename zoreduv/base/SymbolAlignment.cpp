/*
 * Computes how far a music-font glyph must move to sit like the reference glyph, and decides
 * whether a font is a SMuFL font. symbolOffset() checks its input, looks up the glyph's rule and
 * passes both boxes to offset(), which works out the shift. isSMuFLFont() asks the given styles
 * first and turns to the disk only when none carries the name, searching the folders that
 * metadataFolders() derives from the environment. No state is kept between calls.
 */
#include "base/SymbolAlignment.h"

#include "base/ScoreStyleContainer.h"
#include "base/ScoreStyleData.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>

#include <cmath>

// Indexed directly by glyph index; the number after each row is the index of its first entry.
const quint8 SymbolAlignment::ms_rules[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 16
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 32
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 48
    0, 8, 0, 7, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 64
    7, 7, 7, 7, 7, 0, 7, 7, 8, 8, 8, 0, 0, 0, 0, 0,   // 80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 96
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 112
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 128
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 144
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 160
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 176
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 7, 8, 7,   // 192
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 208
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 224
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 240
};

int SymbolAlignment::rule(int glyph)
{
    if (glyph < 0 || glyph > 255)
        return CentreOnCentre;
    return ms_rules[glyph];
}

QPoint SymbolAlignment::offset(const QRect& r, const QRect& s, int alignRule)
{
    switch (alignRule) {
    case BottomLeftCorner:
        return QPoint(r.left() - s.left(), r.bottom() - s.bottom());
    case BottomCentre: {
        // Bottom-centre points, each coordinate rounded half upwards.
        const int rx = int(std::floor((r.left() + r.right()) / 2.0 + 0.5));
        const int sx = int(std::floor((s.left() + s.right()) / 2.0 + 0.5));
        return QPoint(rx - sx, r.bottom() - s.bottom());
    }
    case BottomRightCorner:
        return QPoint(r.right() - s.right(), r.bottom() - s.bottom());
    case LeftEdge:
        return QPoint(r.left() - s.left(), 0);
    case HorizontalCentre:
        // Integer division truncates toward zero, unlike the rounding of BottomCentre: x ranges 0
        // to 9 and 0 to 4 give 4 - 2 = 2 here but 5 - 2 = 3 there.
        return QPoint((r.right() + r.left()) / 2 - (s.right() + s.left()) / 2, 0);
    case RightEdge:
        return QPoint(r.right() - s.right(), 0);
    default:
        return QPoint((r.left() + r.right()) / 2 - (s.left() + s.right()) / 2,
                      (r.top() + r.bottom()) / 2 - (s.top() + s.bottom()) / 2);
    }
}

QPoint SymbolAlignment::symbolOffset(const ScoreStyleData& style, const QVector<QRect>& styleBoxes,
                                     const QVector<QRect>& referenceBoxes, int glyph)
{
    // Comes before the table checks, so a style without SMuFL may be passed with empty box tables
    // and causes no warning.
    if (!style.SMuFL)
        return QPoint(0, 0);
    if (glyph < 0 || glyph > 255) {
        qWarning() << "SymbolAlignment::symbolOffset(): glyph index out of range:" << glyph;
        return QPoint(0, 0);
    }
    // Both tables are indexed by glyph below, so each needs 256 entries to cover the largest
    // index.
    if (styleBoxes.size() < 256 || referenceBoxes.size() < 256) {
        qWarning() << "SymbolAlignment::symbolOffset(): glyph box table incomplete";
        return QPoint(0, 0);
    }
    return offset(referenceBoxes.at(glyph), styleBoxes.at(glyph), rule(glyph));
}

// Folders are listed whether or not they exist, and an empty variable counts as unset. With
// HOME=/home/u and the other variables unset, the roots are /home/u/.local/share, /usr/local/share
// and /usr/share, in that order.
QStringList SymbolAlignment::metadataFolders(const QProcessEnvironment& env)
{
    QStringList roots;
    const QString common = env.value(QStringLiteral("COMMONPROGRAMFILES"));
    if (!common.isEmpty())
        roots << QDir::fromNativeSeparators(common);

    // The SMuFL folders of freedesktop systems: the user's data folder first.
    QString dataHome = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty() && !env.value(QStringLiteral("HOME")).isEmpty())
        dataHome = env.value(QStringLiteral("HOME")) + QStringLiteral("/.local/share");
    if (!dataHome.isEmpty())
        roots << dataHome;
    QString dataDirs = env.value(QStringLiteral("XDG_DATA_DIRS"));
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        roots << dir;

    QStringList folders;
    for (const QString& root : qAsConst(roots))
        folders << root + QStringLiteral("/SMuFL/Fonts");
    return folders;
}

bool SymbolAlignment::isSMuFLFont(const QString& name, const ScoreStyleContainer& managedStyles,
                                  const QList<ScoreStyleData>& documentStyles,
                                  const QProcessEnvironment& env)
{
    // The first style with the name settles the answer even when its flag is false; an installed
    // metadata file cannot overrule it.
    for (int i = 0; i < managedStyles.count(); ++i) {
        const ScoreStyleData& data = managedStyles.data(i);
        if (data.FontName.compare(name, Qt::CaseInsensitive) == 0)
            return data.SMuFL;
    }
    for (const ScoreStyleData& data : documentStyles) {
        if (data.FontName.compare(name, Qt::CaseInsensitive) == 0)
            return data.SMuFL;
    }
    // An empty name would turn the path below into "//.json", so the disk search is skipped. The
    // style lists have already been tried with it.
    if (name.isEmpty())
        return false;
    // Only tested, not read.
    const QString relative = QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".json");
    // A font named "Abc" is looked up as Abc/Abc.json in each folder, up to the first hit.
    for (const QString& folder : metadataFolders(env)) {
        if (QFileInfo::exists(folder + relative))
            return true;
    }
    return false;
}
