// The view's double-click and tool-tip services for context clicks are not
// built yet: until they are, the items get the answer of a view without a
// host: no signal, an empty tool tip.
#include "items/ViewContextSeams.h"

void itemContextDblClick(ZoreduvViewImpl*, ZoreduvView::ClickContext, const TSelection&)
{
}

void itemContextToolTip(ZoreduvViewImpl*, ZoreduvView::ClickContext, const TSelection&, QString& tip)
{
    tip.clear();
}
