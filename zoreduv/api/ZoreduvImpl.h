#pragma once

#include "api/Zoreduv.h"
#include "base/ZoreduvColors.h"
#include "fileformat/XmlNode.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <string>

class ClavAlteration;
class DezivudozInterface;
class FontMetrCache;
class FontRealMetrCache;
class FontTable;
class MusicFontRegistry;
class PaperSizes;
class QPrinter;
class QTranslator;
class RororizideraInterface;
class Score;
class ScoreStyleData;
class ScoreWizardModel;
class TLogFont;
class XpdfInterface;
class ZoreduvAbstractDoc;
class ZoreduvDoc;
class ZoreduvPdfDoc;
struct MIDMORPARAMS;
class ZoreduvInputState;
class QCursor;
namespace VezEdaviv {
class IconProvider;
class MultiDirIconProvider;
}
class QTextDocument;
class ZoreduvPluginLoader;
class ZoreduvPropsGeneral;
class ZoreduvQObjSite;
class ZoreduvStyleRegistry;
class ZoreduvView;

// The library-wide state behind every Zoreduv facade. Exactly one exists
// while at least one facade lives; library code that does not go through
// the facade reaches it through instance(). GUI thread only.
class ZOREDUV_EXPORT ZoreduvImpl
{
public:
    ZoreduvImpl(const QString& language, const QString& pluginsDir);
    ~ZoreduvImpl();

    ZoreduvImpl(const ZoreduvImpl&) = delete;
    ZoreduvImpl& operator=(const ZoreduvImpl&) = delete;

    static ZoreduvImpl* instance() { return s_instance; }

    // ---- identity and folders
    QString language() const { return m_language; }
    QString pluginsDir() const { return m_pluginsDir; }
    QString encodingSoftware() const { return m_encodingSoftware; }
    void setEncodingSoftware(const QString& software) { m_encodingSoftware = software; }
    QString specialDir(int dir) const;
    void setSpecialDir(int dir, const QString& path);
    static constexpr int specialDirCount = 6;
    const QProcessEnvironment& environment() const { return m_environment; }

    static bool isExtendedLogging() { return s_extendedLogging; }
    static void setExtendedLogging(bool on) { s_extendedLogging = on; }

    QString lastError() const { return m_lastError; }
    void setLastError(const QString& text) { m_lastError = text; }
    // What the last save could not keep, one short German description per
    // kind ("2 Zeichenobjekte an Noten"); empty after a save that kept
    // everything or a save whose format counts only a number.
    QStringList lastSaveLosses() const { return m_lastSaveLosses; }
    void setLastSaveLosses(const QStringList& losses) { m_lastSaveLosses = losses; }

    // ---- plug-ins
    void loadPlugin();
    XpdfInterface* xpdf() const;
    DezivudozInterface* dezivudoz() const;
    QString xpdfVersion() const;
    QString dezivudozVersion() const;
    // The Python bridge: its interface when the plug-in loaded and the Python
    // home (special folder 4) is empty (the runtime's own) or an existing
    // folder; else null, and scripting and the MusicXML export are refused.
    RororizideraInterface* rororizidera() const;
    // The Python runtime's version as the bridge reports it; empty without the plug-in.
    QString rororizideraVersion() const;

    // ---- styles
    ZoreduvStyleRegistry& styles() { return *m_styles; }
    const ZoreduvStyleRegistry& styles() const { return *m_styles; }
    QStringList fixedStyleNames() const;
    void getFixedStyle(unsigned index, ScoreStyleData* style) const;
    void getLegacyFixedStyle(unsigned index, ScoreStyleData* style) const;
    int legacyFixedStyleIndex(const ScoreStyleData& style) const;
    bool isFixedStyle(const ScoreStyleData& style) const;
    bool getLegacyStyle(const QString& name, ScoreStyleData* style, QVector<QRect>* boxes) const;
    void getStyle(const QString& name, ScoreStyleData* style, QVector<QRect>* boxes) const;
    void LoadStyle(int index);
    void getStyleByIndex(int index, ScoreStyleData* style, QVector<QRect>* boxes) const;
    int indexOfStyle(const ScoreStyleData& style) const;
    void loadStyleList();
    void initStyles();
    QStringList styleNames() const;
    const ZoreduvPropsGeneral& propsGeneral() const;
    void setPropsGeneral(const ZoreduvPropsGeneral& props);
    const QVector<QRect>& referenceGlyphBoxes() const;

    // ---- documents
    // The open-document list holds every document created, opened or
    // imported below, in that order, until closeDoc. Failures answer null or
    // false and leave a German text in the last error.
    ZoreduvDoc* createEmptyDoc(const QString& name);
    ZoreduvDoc* createDocFromTemplate(const QString& path);
    ZoreduvDoc* openDoc(const QString& path, const QString& name);
    ZoreduvDoc* importMidiFile(const QString& path, const MIDMORPARAMS& params);
    ZoreduvPdfDoc* openPdfDoc(const QString& path);
    ZoreduvDoc* findDoc(const QString& path) const;
    void closeDoc(ZoreduvAbstractDoc* doc);
    // The one save operation behind saveDoc (first < 0: the whole score) and saveSystems.
    bool saveDoc(ZoreduvDoc* doc, const QString& path, int kind, int* lossCount, bool keepPath, bool noBackup,
                 int firstSystem, int lastSystem);
    bool saveSingle(ZoreduvDoc* doc, const QString& path, int kind, int* lossCount, bool noBackup);
    QString mkExtractSingleDefaultName(ZoreduvDoc* doc) const;
    bool isOpenDoc(const ZoreduvAbstractDoc* doc) const;
    const QVector<ZoreduvAbstractDoc*>& documents() const { return m_documents; }
    QList<ScoreStyleData> docStyles() const;
    // The resource path of the empty-score template of a language ("us" when
    // the language has none).
    static QString emptyTemplatePath(const QString& language);

    // ---- note input and host signals
    ZoreduvInputState& input() { return *m_input; }
    const ZoreduvInputState& input() const { return *m_input; }
    ZoreduvQObjSite* site() const { return m_site.get(); }
    void setKeyboardShift(int shift);
    void setKeyboardMessage(const QString& message);

    // ---- fonts and symbols
    const MusicFontRegistry& fonts() const { return *m_fonts; }
    // The one font table of the library: created before any font handle,
    // destroyed with the instance.
    FontTable& fontTable() const { return *m_fontTable; }
    // Text-extent caches of the view: the library's own copies of the
    // toolkit's caches (defined in the library, so that callers outside it
    // reach the library's instances, not their own).
    FontMetrCache& fontMetrCache() const;
    FontRealMetrCache& fontRealMetrCache() const;
    // The size of a one-line text (the cache's extent rectangle rounded
    // corner by corner); with a descriptor, the cache's variant for it. Of a
    // text of several lines (split at line feeds, empty lines kept) the width
    // of the widest line and the height of the tallest.
    QSize GetTextExtent(const QString& text, const QFont& font, const TLogFont* descriptor = nullptr) const;
    QSize GetTextExtentMultiLine(const QString& text, const QFont& font,
                                 const TLogFont* descriptor = nullptr) const;
    bool isMusicFontFamily(const QString& family) const;
    bool isSMuFLFont(const QString& name) const;
    // Makes every music symbol of the document agree with the font of its
    // run: in a music font, SMuFL code points and plain characters become the
    // library's symbol characters U+F000 + code; in any other font, symbol
    // characters become the SMuFL code point (a SMuFL font) or the plain
    // character. The whole correction is one undo step of the document; true
    // when anything changed.
    bool correctSymbolFlags(QTextDocument* document) const;
    QPoint symbolOffset(const ScoreStyleData& style, const QVector<QRect>& boxes, int glyph) const;

    // ---- display
    const ZoreduvColors& colors() const { return m_colors; }
    void setColors(const ZoreduvColors& colors);
    QIcon iconById(Zoreduv::ZoreduvIcon id) const;
    void setIcon(Zoreduv::ZoreduvIcon id, const QIcon& icon);
    // The library's icon of that name (resources under ":/zoreduv/icons"); a
    // null icon for an unknown name.
    QIcon iconByName(const QString& name) const;
    // The icon of a script: the icon of that name from the folder (size
    // variants, names compared ignoring case), monochrome with the library's
    // icons.
    QIcon scriptIcon(const QString& folder, const QString& name) const;
    VezEdaviv::MultiDirIconProvider& scriptIcons() const { return *m_scriptIcons; }
    // The four-way arrow ("arrow4", 32 x 32, hot spot in the middle): the
    // cursor while a selection end is dragged and of the selection markers.
    QCursor selectionCursor() const;
    // The cursor over notes while a multiple note selection is built or
    // changed ("multiSelAddDel", 36 x 50, hot spot (0, 30)).
    QCursor multiSelCursor() const;
    // The cursor of mouse note input: the icon "mouseInput" followed by the
    // suffix ("", "Add", "Move", "DelMove"), 36 x 50 with hot spot (0, 30).
    QCursor mouseInputCursor(const QString& suffix) const;
    // The anchor ("anchor", 32 x 32, hot spot at the top left): the cursor
    // while a graphic object's anchor is dragged to another note.
    QCursor anchorCursor() const;
    bool viewDrawing() const { return m_viewDrawing; }
    void setViewDrawing(bool on) { m_viewDrawing = on; }
    double cornerRadius() const { return m_cornerRadius; }
    // The corner radius of rounded selection and hover rectangles (scene units).
    double selectionCornerRadius() const { return m_cornerRadius; }
    // Whether staff lines fade on screen when they come close together
    // (printing and export switch it off while they run).
    bool staffLineFading() const { return m_staffLineFading; }
    void setStaffLineFading(bool on) { m_staffLineFading = on; }
    double screenScale() const { return m_screenScale; }
    int handleSize() const { return m_handleSize; }
    int handlePixelSize() const { return m_handlePixelSize; }
    int undoLimit() const { return m_undoLimit; }
    bool readWarnings() const { return m_readWarnings; }
    bool tempoDisplay() const { return m_tempoDisplay; }

    // ---- clipboard
    bool clipboardHasNotes() const;
    bool clipboardHasSections() const;
    bool clipboardHasDrawObjs() const;
    bool clipboardHasImage() const;
    bool clipboardSvgFormat(QString* format, QString* suffix) const;

    // ---- paper sizes
    static QSize PaperSize(int id, std::string* name = nullptr);
    static int PageSizeIdFromName(const std::string& name);
    void GetPrinterSizeOffset(QSize* paperSize, QPoint* printableOffset, QSize* resolution,
                              QPrinter* printer = nullptr);
    QSize GetPaperSize(std::string* name);

    static QString mimeTypeForFile(const QString& fileName);

    // ---- scripting
    // The view whose document scripts work on; kept as long as the view lives.
    void setActiveView(ZoreduvView* view);
    // The active view; null when none was set or the view is gone.
    ZoreduvView* activeView() const;
    // The running (or last) script's folder with its trailing "/"; relative
    // file names from scripts are resolved against it.
    QString scriptFolder() const { return m_scriptFolder; }
    void setScriptFolder(const QString& folder) { m_scriptFolder = folder; }
    // Runs a user script on the document of a view; false with the last
    // error set when it could not run or raised (the error text is then its
    // traceback).
    bool runPyScript(const QString& path, ZoreduvView* view);
    // Shows a script's help file (.html in the help dialog, .pdf and .chm
    // with the desktop's viewer); false with the last error set otherwise.
    bool showScriptHelpFile(const QString& path);

    // ---- score wizard
    // Parses a wizard data file (root element "scoreWizardData"), keeps its
    // tree and builds a new model over a copy of it for the language; the
    // previous model is deleted first. Null, with the last error naming the
    // file and the line, when the file cannot be parsed.
    ScoreWizardModel* getInstrumentData(const QString& path, const QString& language);
    // The tree of the last wizard data file read; empty after a failure.
    XmlNode wizardData() const { return m_wizardData; }

    // The steps of the MusicXML import of openDoc, callable one by one so
    // that each can be measured: the converted and read score with paper,
    // signatures, brackets and margins settled (null with the last error set),
    // the justification with the splitting of overfull systems, and the
    // arrangement with the document's nodes. compressionLimit: where the
    // score compresses its systems, the percentage of its room a system's
    // bars may take at their closest spacing and still be compressed into it
    // rather than split (0: any).
    Score* readMusicXML(const QString& path);
    static void justifyAndSplitSystems(Score* score, int compressionLimit = 0);
    static void finishMusicXMLImport(Score* score);

private:
    // Steps 1 and 2 of every save: the last error "Unbekannter Fehler", the
    // loss count 0; the document's score, or null when it is not open.
    Score* startSave(ZoreduvDoc* doc, int* lossCount);
    // Copies an existing file at path to "<complete base name>.bak" beside it.
    void makeBackup(const QString& path) const;
    Score* importMusicXML(const QString& path);
    // Automatic placement at the values for new documents and the
    // bracket-suppression reset, for created and imported documents.
    static void setNewDocPlacement(Score* score);
    // The kind-11 write of saveDoc and saveSingle; mode 0 writes the systems
    // first..last (first < 0: all), another mode the single part in that mode.
    bool saveCurrentKind(Score* score, const QString& path, int firstSystem, int lastSystem, int singleMode);
    // The older kinds 5, 6, 8, 9, 10 inside a whole-score snapshot; true on a
    // successful write, with the writer's loss count in lost.
    bool saveOlderKind(Score* score, const QString& path, int kind, int firstSystem, int lastSystem,
                       int singleMode, int* lost);

    void initSpecialDirs();
    void installTranslators();
    void removeTranslators();
    void initDisplay();
    QString oldSettingsFile() const;

    static ZoreduvImpl* s_instance;
    static bool s_extendedLogging;

    // Declared first: font handles may be released until the very end.
    std::unique_ptr<FontTable> m_fontTable;

    std::unique_ptr<ZoreduvQObjSite> m_site;
    QProcessEnvironment m_environment;
    QString m_language;
    QString m_pluginsDir;
    QString m_encodingSoftware;
    QStringList m_specialDirs;
    QString m_lastError;
    QStringList m_lastSaveLosses;
    QVector<ZoreduvAbstractDoc*> m_documents;   // owned through their scores (PDF documents directly)
    XmlNode m_wizardData;
    std::unique_ptr<ScoreWizardModel> m_wizardModel;

    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_translatorVezEdaviv;

    QVector<QIcon> m_icons;
    std::unique_ptr<VezEdaviv::IconProvider> m_iconProvider;
    std::unique_ptr<VezEdaviv::MultiDirIconProvider> m_scriptIcons;
    std::unique_ptr<MusicFontRegistry> m_fonts;
    std::unique_ptr<ZoreduvStyleRegistry> m_styles;
    std::unique_ptr<ZoreduvInputState> m_input;
    std::unique_ptr<ZoreduvPluginLoader> m_plugins;
    std::unique_ptr<PaperSizes> m_paperSizes;

    ZoreduvColors m_colors;
    bool m_viewDrawing = true;
    double m_cornerRadius = 40.0;
    bool m_staffLineFading = true;
    double m_screenScale = 96.0 / 2540.0;
    int m_handleSize = 90;
    int m_handlePixelSize = 4;
    int m_undoLimit = 100;
    bool m_readWarnings = false;
    bool m_tempoDisplay = true;

    QPointer<ZoreduvView> m_activeView;
    QString m_scriptFolder;
};
