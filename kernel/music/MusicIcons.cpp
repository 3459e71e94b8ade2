/*
 * Builds icon names from an alteration, a key signature or a note value, and the icon functions
 * pass these names to loadIncludeIcon; d is inserted into the name unchecked.
 */
#include "music/MusicIcons.h"

#include "tools/IncludeIcons.h"

QString musicAlterIconName(int a, bool white)
{
    // Only the sign of a counts, so a double flat gets the same name as a flat.
    QString name = a < 0 ? QStringLiteral("musicAlterFlat")
                         : a > 0 ? QStringLiteral("musicAlterSharp") : QStringLiteral("musicAlterNatural");
    if (white)
        name += QStringLiteral("White");
    return name;
}

QString musicKeyIconName(int fifths)
{
    if (fifths == 0)
        return QStringLiteral("musicKey0");
    if (fifths > 0)
        return QStringLiteral("musicKeySh%1").arg(fifths);
    // Widening before the negation keeps the smallest int from overflowing.
    return QStringLiteral("musicKeyFl%1").arg(-qint64(fifths));
}

QIcon musicAlterIcon(int a, bool white)
{
    return loadIncludeIcon(musicAlterIconName(a, white));
}

QIcon musicDotIcon()
{
    return loadIncludeIcon(QStringLiteral("musicDot"));
}

QIcon musicKeyIcon(int fifths)
{
    return loadIncludeIcon(musicKeyIconName(fifths));
}

QIcon musicNoteIcon(int d)
{
    return loadIncludeIcon(QStringLiteral("musicNote%1").arg(d));
}

QIcon musicRestIcon(int d)
{
    return loadIncludeIcon(QStringLiteral("musicRest%1").arg(d));
}

QIcon musicTripletIcon()
{
    return loadIncludeIcon(QStringLiteral("musicTriplet"));
}
