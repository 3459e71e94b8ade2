// Dragging of the previewed head and the edits on release are not built yet:
// a press on the preview starts a drag that shifts the previewed head, and the
// release only ends the drag and removes the preview, without changing the score.
#include "interact/MouseInputManager.h"

#include "core/Clef.h"
#include "model/ModelUtilities.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/ZoreduvViewImpl.h"

#include <QtGlobal>
#include <cstdlib>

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
    return false;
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
}
