#pragma once

class StaveSizeSepItem;

// Owner of stave-distance drag separators; told when one of its separators is destroyed.
class StaveSizeSepItemOwner
{
public:
    virtual void itemDestroyed(StaveSizeSepItem* item) = 0;
    virtual ~StaveSizeSepItemOwner() = default;
};
