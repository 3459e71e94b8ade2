#pragma once

#include "view/ZoreduvView.h"

class TSelection;
class ZoreduvViewImpl;

// The double-click and tool-tip services of the view that the items reach.
void itemContextDblClick(ZoreduvViewImpl* view, ZoreduvView::ClickContext kind, const TSelection& sel);
void itemContextToolTip(ZoreduvViewImpl* view, ZoreduvView::ClickContext kind, const TSelection& sel, QString& tip);
