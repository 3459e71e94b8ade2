#pragma once

#include <QWidget>

class QMenuBar;
class QTextStream;
class ZoreduvDoc;
class ZoreduvView;

// The score tool's window ("ondivo_score open [--edit] FILE"): a score view
// with pages shown under a bar that switches the page display, the zoom and
// the colour mode. With editing on, the view takes the mouse and keyboard
// edits of a score editor (notes, graphic objects and their anchors) and the
// window gets the editing menu and the input menu (the library's mouse note
// input, the stave-distance bars and the key chooser, whose chosen key is
// written out as a line "Tonart: N", N the number of sharps, negative for
// flats). The document stays the caller's; the view lets go of it when the
// window goes.
class ScoreWindow : public QWidget
{
public:
    ScoreWindow(ZoreduvDoc* doc, bool edit, QWidget* parent = nullptr);
    ~ScoreWindow() override;

    ZoreduvView* view() const { return m_view; }

    // Where the window writes its output lines (the standard output when none is set).
    void setOutput(QTextStream* out) { m_out = out; }
    // The key last chosen in the key chooser (0, C major, before the first choice).
    int chosenKey() const { return m_chosenKey; }

private:
    void addInputMenu(QMenuBar* bar);
    void chooseKey();
    void writeLine(const QString& line);

    ZoreduvView* m_view = nullptr;
    QTextStream* m_out = nullptr;
    int m_chosenKey = 0;
};
