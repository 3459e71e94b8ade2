#pragma once

#include "edit/EditInputState.h"
#include "music/CFraction.h"

#include <QVector>

class IconManager;
class QCursor;
class QWidget;
class RecogView;

// Pieces the mouse gestures over the tone carpet and the harmony lane share.
namespace lanegesture {

// The note input of the edit manager now (the default without one).
EditInputState currentInput();

// The GUI's icon manager, or one of our own where no GUI runs.
IconManager* icons();

// The mouse position on host in its content: the x under the cursor plus
// the host's horizontal scroll position.
int contentX(QWidget* host);

// The raster positions of snaps from from to to, both ends included: the
// marks of the rhythm time scale.
QVector<CFraction> marksWithin(const QVector<CFraction>& snaps, CFraction from, CFraction to);

// What an insert gesture holds while it runs: the view's tone cursor track
// hidden, the insert cursor shown, the mouse grabbed by the host widget and
// the host scrolling by itself at its edges. GUI thread only.
class Hold
{
public:
    void take(RecogView* view, QWidget* host, const QCursor& cursor);
    // Gives back what take held; the tone cursor track is shown as it was
    // (trackVisible) when restoreTrack.
    void release(RecogView* view, QWidget* host, bool restoreTrack, bool trackVisible);

private:
    bool m_cursorPushed = false;
};

} // namespace lanegesture
