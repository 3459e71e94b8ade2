#pragma once

#include "items/DrawObjItem.h"

class CSlurObj;

// The item of a free slur: its curve as a filled band, hit and highlighted on
// a thicker outline of the same curve.
class ZOREDUV_EXPORT SlurItem : public DrawObjItemS
{
public:
    SlurItem(CSlurObj* slur, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~SlurItem() override;

    void setChildColor(const QColor& color, bool visible) override;
    CSlurObj* slur() const { return m_slur; }

private:
    CSlurObj* m_slur;   // not owned
    double m_hitMargin = 10.0;
};
