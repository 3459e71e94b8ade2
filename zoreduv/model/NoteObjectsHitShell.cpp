// Placeholder of the head and lyric rectangles of a chord until the hit-test
// issue builds them: every member reports "not built yet". The hit-test issue
// replaces this file.
#include "model/NChord.h"

#include "core/ZoreduvTools.h"

QRect NChord::HeadRect(int /*head*/) const
{
    Zoreduv_Tools_ERR("NChord::HeadRect - not built yet");
}

int NChord::HeadAt(const QPoint& /*scenePos*/) const
{
    Zoreduv_Tools_ERR("NChord::HeadAt - not built yet");
}

QRect NChord::LyricRect(int /*verse*/, int /*chars*/) const
{
    Zoreduv_Tools_ERR("NChord::LyricRect - not built yet");
}
