#pragma once

class StaveSizeBarItem;

// Owner of stave-distance drag bars; told when one of its bars is destroyed.
class StaveSizeBarItemOwner
{
public:
    virtual void itemDestroyed(StaveSizeBarItem* item) = 0;
    virtual ~StaveSizeBarItemOwner() = default;
};
