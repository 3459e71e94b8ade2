#pragma once

#include "layout/FontRef.h"
#include "scoreedit/Command.h"
#include "zoreduv_global.h"

#include <QtGlobal>

class Score;

// Exchanges the score's bar-number settings with stored ones; its own inverse.
// The values start as the score's own; the creating operation sets the new ones.
class ZOREDUV_EXPORT CmdBarNumbers : public Command
{
public:
    explicit CmdBarNumbers(Score* score);

    bool Redo(TPos& cursor, int* flags) override;

    bool atSystems = false;
    quint8 frame = 0;
    qint8 x = 0;
    qint8 y = 0;
    FontRef font;
    bool intervalOn = false;
    bool filled = false;
    quint8 interval = 0;
    quint8 lineWidth = 0;      // tenths
    quint8 fillOpacity = 0;
    quint32 lineColor = 0;
    quint32 fillColor = 0;

private:
    Score* m_score;
};
