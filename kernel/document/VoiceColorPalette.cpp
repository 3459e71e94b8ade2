/*
 * Converts a fixed list of hex strings in a function-local static, which C++ initialises once even
 * when threads race, and hands out a reference to that vector.
 */
#include "document/VoiceColorPalette.h"

const QVector<QColor>& voiceColorPalette()
{
    static const QVector<QColor> palette = [] {
        const char* const names[] = { "#ff0000", "#cc6600", "#7030a0", "#0070c0", "#00b050",
                                      "#a8a800", "#c100a4", "#00dde1", "#9b9bff", "#a0a0a0",
                                      "#000000", "#00e500", "#d0d300", "#ff00ff" };
        QVector<QColor> colors;
        for (const char* name : names)
            colors.append(QColor(QLatin1String(name)));
        return colors;
    }();
    return palette;
}
