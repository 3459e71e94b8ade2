#pragma once

#include "base/ScoreStyleData.h"
#include "scoreedit/Command.h"
#include "zoreduv_global.h"

#include <QRect>
#include <QtGlobal>

class Score;

// Exchanges the score's format settings and its layout's style (with the
// glyph boxes measured for it) with stored ones; its own inverse. The values
// start as the score's own; the creating operation sets the new ones.
class ZOREDUV_EXPORT CmdScoreFormat : public Command
{
public:
    explicit CmdScoreFormat(Score* score);

    bool Redo(TPos& cursor, int* flags) override;

    // The layout's format bytes.
    quint8 pageJustified = 0;   // 0 none, 1 all but the last page, 2 all
    bool noModernKeyChange = false;
    bool modernBreve = true;
    bool systemSeparators = false;
    ScoreStyleData style;
    QRect glyphBoxes[256];
    // The score's format values.
    int beamFlatteningFrom = 0;
    int beamFlatteningTo = 0;
    int beamFlatteningFromMax = 0;
    int beamFlatteningToMax = 0;
    int spacingRel = 0;
    int spacingAbs = 0;
    int justifyMinPerc = 0;
    bool useRealSize = true;
    bool allowCompression = false;
    bool useLyricsSize = true;

private:
    Score* m_score;
};
