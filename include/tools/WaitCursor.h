#pragma once

#include <QtGlobal>

// Shows the wait cursor (the application's override cursor) from
// construction to restore() or destruction. Several stack their cursors.
class WaitCursor
{
public:
    // With processEvents, pending events are processed once so that the
    // cursor shows before a long operation starts.
    explicit WaitCursor(bool processEvents = false);
    ~WaitCursor() { restore(); }
    void restore();

private:
    Q_DISABLE_COPY(WaitCursor)
    bool m_active = true;
};
