#include "interact/MouseInputManager.h"

#include "view/ZoreduvViewImpl.h"

void MouseInputManager::refresh(int reason, const TSelection&)
{
    if (reason == 0)
        ++m_refresh0;
    else
        ++m_refresh1;
    m_view->resetViewportCursor();
}
