#pragma once

#include "layout/FontRef.h"
#include "scoreedit/Command.h"
#include "zoreduv_global.h"

#include <QVector>

class Score;
class VozOvudo;

// Exchanges a voice's lyrics settings, stem direction and verse fonts with
// stored ones; its own inverse. The values start as the voice's own; the
// creating operation sets the new ones.
class ZOREDUV_EXPORT CmdVoiceFormat : public Command
{
public:
    explicit CmdVoiceFormat(VozOvudo* voice);

    bool Redo(TPos& cursor, int* flags) override;

    int placement = 1;
    int yPlacement = 0;
    bool centerY = false;
    int firstLine = 10;   // half line distances
    int lineDist = 3;     // half line distances
    int stemDir = 0;
    QVector<FontRef> fonts;

private:
    Score* m_score;
    int m_system;
    int m_stave;
    int m_voice;
};
