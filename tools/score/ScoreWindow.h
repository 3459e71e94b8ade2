#pragma once

#include <QWidget>

class ZoreduvDoc;
class ZoreduvView;

// The score tool's window ("ondivo_score open [--edit] FILE"): a score view
// with pages shown under a bar that switches the page display, the zoom and
// the colour mode. With editing on, the view takes the mouse and keyboard
// edits of a score editor (notes, graphic objects and their anchors) and the
// window gets the editing menu. The document stays the caller's; the view
// lets go of it when the window goes.
class ScoreWindow : public QWidget
{
public:
    ScoreWindow(ZoreduvDoc* doc, bool edit, QWidget* parent = nullptr);
    ~ScoreWindow() override;

    ZoreduvView* view() const { return m_view; }

private:
    ZoreduvView* m_view = nullptr;
};
