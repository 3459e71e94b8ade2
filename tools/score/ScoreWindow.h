#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenuBar;
class QTextStream;
class Zoreduv;
class ZoreduvDoc;
class ZoreduvView;

// The score tool's window ("ondivo_score open [--edit] FILE"): a score view
// with pages shown under a bar that switches the page display, the zoom and
// the colour mode. With editing on, the view takes the mouse and keyboard
// edits of a score editor (notes, graphic objects and their anchors, lyrics
// and the held-letter corrections), the keyboard focus starts on the view,
// and the window gets a file menu (saving as a score file, the MusicXML
// export), the editing menu (undo and redo among others) and the input menu
// (the library's mouse note input,
// the stave-distance bars and the key chooser, whose chosen key is written
// out as a line "Tonart: N", N the number of sharps, negative for flats).
// With editing on, the title marks an edited score ("*" after the name),
// and closing an edited score asks whether to save it (Speichern, Verwerfen,
// Abbrechen); "Speichern" saves as the menu entry does and the window stays
// when that fails.
// The document stays the caller's; the view lets go of it when the window
// goes.
class ScoreWindow : public QWidget
{
public:
    ScoreWindow(ZoreduvDoc* doc, bool edit, QWidget* parent = nullptr);
    ~ScoreWindow() override;

    ZoreduvView* view() const { return m_view; }

    // The file the document was opened from, and the library that saves it.
    // "Speichern" writes a score file (.zrdx) there; a file of another kind
    // (MusicXML, the older stream) is never written over: the first save
    // writes NAME.zrdx beside it (NAME-2.zrdx and so on when that exists),
    // and later saves go to that file. Without a file (or without editing)
    // the entry is off.
    void setSaveTarget(Zoreduv* library, const QString& path);
    // The window's title is the name of the file saved to, with the mark of
    // an edited score.
    // Where the next "Speichern" writes (before the first save of a file of
    // another kind: the name wanted beside it).
    QString saveTarget() const { return m_savePath; }
    // Saves; an open syllable or stave-name editor's text is stored first.
    // False with the reason shown in the window's notice line, which
    // otherwise names the file written.
    bool save();
    // Writes the document as MusicXML (.musicxml, .xml, .mxl) to path: the
    // explicit export, which leaves the save target and the document's
    // modified state alone. False with the reason in the notice line.
    bool exportMusicXml(const QString& path);
    // The file "Als MusicXML exportieren…" proposes: NAME.musicxml beside the
    // opened file, NAME-2.musicxml and so on when that exists.
    QString exportProposal() const;
    // The notice line under the view (empty without editing).
    QString notice() const;

    // Where the window writes its output lines (the standard output when none is set).
    void setOutput(QTextStream* out) { m_out = out; }
    // The key last chosen in the key chooser (0, C major, before the first choice).
    int chosenKey() const { return m_chosenKey; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addInputMenu(QMenuBar* bar);
    void followModified();
    // Whether the window may close: true unless the score is edited and the
    // question before closing is cancelled or its save fails.
    bool maySaveBeforeClosing();
    void chooseExportTarget();
    static QString freeBesideName(const QString& path);
    void chooseKey();
    void writeLine(const QString& line);

    ZoreduvDoc* m_doc = nullptr;
    ZoreduvView* m_view = nullptr;
    QLabel* m_notice = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_exportAction = nullptr;
    Zoreduv* m_library = nullptr;
    QString m_savePath;
    QString m_openedPath;
    bool m_besideOpened = false;
    QTextStream* m_out = nullptr;
    int m_chosenKey = 0;
    bool m_edit = false;
};
