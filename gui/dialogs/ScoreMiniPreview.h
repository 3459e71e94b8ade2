#pragma once

#include "view/ZoreduvView.h"

class ZoreduvDoc;

// The small page preview of a score: one column of pages on a grey ground,
// always zoomed to the page width, scrolled by the wheel or by dragging with
// the right mouse button. The export dialog shows its export score in one;
// the assistant view uses another.
class ScoreMiniPreview : public ZoreduvView
{
    Q_OBJECT
public:
    explicit ScoreMiniPreview(QWidget* parent = nullptr);
    ~ScoreMiniPreview() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The preview operations, shared by the export dialog and the assistant view.

// Shows doc in view: with resetScroll both scroll bars go to their minimum
// first; then the zoom fits the page width of the current column count.
void showInPreview(ZoreduvView* view, ZoreduvDoc* doc, bool resetScroll);
// Lays out and draws every page of the shown document; the page count (0
// without a document).
int forceAllPages(ZoreduvView* view);
// Sets the page-column count when it differs and zooms to page width again.
void setPreviewColumns(ZoreduvView* view, int columns);
// The look of the assistant view's preview: a green cursor shown, tool
// interaction only, a light ground and a visible page frame.
void setupAssistantView(ZoreduvView* view);
