#pragma once

#include "base/Meter.h"
#include "scoreedit/Command.h"
#include "zoreduv_global.h"

#include <QtGlobal>

class Score;
class Stave;

// Exchanges a stave's extra distances, line colour and default meter with
// stored ones; its own inverse. The distances set are limited to -100 .. 100.
class ZOREDUV_EXPORT CmdStaveFormat : public Command
{
public:
    CmdStaveFormat(Stave* stave, int extraTop, int extraBottom, quint32 lineColor, const Meter& defaultMeter);

    bool Redo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    int m_system;
    int m_stave;
    int m_extraTop;
    int m_extraBottom;
    quint32 m_lineColor;
    Meter m_defaultMeter;
};
