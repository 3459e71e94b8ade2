// Dragging of the previewed head and the edits on release are not built yet:
// a press on the preview starts a drag that shifts the previewed head, and the
// release only ends the drag and removes the preview, without changing the score.
#include "interact/MouseInputManager.h"

#include "model/ModelUtilities.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/ZoreduvViewImpl.h"

#include <QtGlobal>

#include <cmath>

void MouseInputManager::startDrag()
{
    if (!hasInputItem())
        return;
    m_dragging = true;
    m_pressPos = pointerScenePos();
    m_dragSteps = 0;
    m_chromatic = false;
    m_dragAlteration = m_alteration;
    m_moved = false;
    updateCursor();
}

bool MouseInputManager::isDragging() const
{
    return hasInputItem() && m_dragging;
}

bool MouseInputManager::isHorizontalDrag() const
{
    if (!isDragging())
        return false;
    const double distance = std::fabs(m_pressPos.x() - pointerScenePos().x());
    const int lineDist = m_voice && m_voice->stave ? m_voice->stave->LineDist() : 180;
    const double limit = m_moved ? double(lineDist) * qMax(qAbs(m_dragSteps), 5) : double(lineDist);
    return distance > limit;
}

void MouseInputManager::finishDrag()
{
    if (!isDragging())
        return;
    updateInput(1, TSelection());
}

void MouseInputManager::targetPitch(int& pitch, int& alteration) const
{
    pitch = m_pitch;
    alteration = m_alteration;
    if (m_dragSteps == 0)
        return;
    if (!m_chromatic) {
        pitch = m_pitch + m_dragSteps;
    } else {
        const int midi = qBound(0, Clef::ChromaticAtLine(m_clef, m_key.Code(), m_pitch, m_alteration) + m_dragSteps, 127);
        int sign = m_dragAlteration;
        Clef::ChromaticToLine(midi, m_clef, m_key.Code(), pitch, sign);
        alteration = sign;
    }
    pitch = clampRelativeStep(pitch, m_clef, m_key);
}
