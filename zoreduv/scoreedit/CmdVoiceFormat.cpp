/*
 * Starts from the voice's own settings and exchanges them with the voice on each run, finding it
 * again by system, stave and voice index. The system's stave positions and voices are then brought
 * up to date.
 */
#include "scoreedit/CmdVoiceFormat.h"

#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <utility>

CmdVoiceFormat::CmdVoiceFormat(VozOvudo* voice)
    : m_score(voice && voice->stave && voice->stave->system ? voice->stave->system->score : nullptr)
    , m_system(voice && voice->stave && voice->stave->system ? voice->stave->system->FindIndex() : 0)
    , m_stave(voice && voice->stave ? voice->stave->FindIndex() : 0)
    , m_voice(voice ? voice->FindIndex() : 0)
{
    // For a null voice the fields keep their header defaults; the score is null as well, so Redo
    // returns false.
    if (!voice)
        return;
    placement = voice->placement;
    yPlacement = voice->yPlacement;
    centerY = voice->centerY;
    firstLine = voice->firstLine;
    lineDist = voice->lineDist;
    stemDir = voice->stemDir;
    fonts = voice->fonts;
}

bool CmdVoiceFormat::Redo(TPos&, int*)
{
    // Looked up anew each time, since a command that exchanges whole systems may have replaced the
    // voice object.
    VozOvudo* voice = m_score ? m_score->VoiceAt(TPos(m_system, m_stave, m_voice, 0, 0, 0, 0)) : nullptr;
    if (!voice)
        return false;
    std::swap(placement, voice->placement);
    std::swap(yPlacement, voice->yPlacement);
    std::swap(centerY, voice->centerY);
    const int line = voice->firstLine;
    // The cast narrows to eight bits, so only values from -128 to 127 arrive unchanged. The former
    // value waits in a local until the field has been used.
    voice->firstLine = qint8(firstLine);
    firstLine = line;
    const int dist = voice->lineDist;
    voice->lineDist = qint8(lineDist);
    lineDist = dist;
    // What the voice reported (0 while its direction is suppressed) is what undo sets back.
    const int dir = voice->StemDir(true);
    voice->stemDir = qint8(stemDir);
    stemDir = dir;
    std::swap(fonts, voice->fonts);
    m_score->UpdateVoiceNode(m_system, m_stave, m_voice);
    System* system = m_score->System(m_system);
    // Comes after the exchange, so that positions and voices are computed from the new settings.
    system->CalcStavePositions();
    system->SynchVoices(false, false);
    return true;
}
