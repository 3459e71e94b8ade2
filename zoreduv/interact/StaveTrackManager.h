#pragma once

class ZoreduvViewImpl;

// Dragging of stave distances. This form has no items; it counts how often
// the view asked it to apply the interaction flags.
class StaveTrackManager
{
public:
    explicit StaveTrackManager(ZoreduvViewImpl* view) : m_view(view) {}
    void applyInteractionFlags() { ++m_applyCount; }
    int applyCount() const { return m_applyCount; }
    bool isDragging() const { return false; }

private:
    ZoreduvViewImpl* m_view;   // not owned
    int m_applyCount = 0;
};
