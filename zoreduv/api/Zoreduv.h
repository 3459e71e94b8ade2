#pragma once

#include "zoreduv_global.h"

#include <QChar>
#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class ClavAlteration;
class QColor;
class QGraphicsScene;
class QIcon;
class QVariant;
class QObject;
class QTextDocument;
class ScoreStyleData;
class ScoreWizardModel;
class ZoreduvAbstractDoc;
class ZoreduvColors;
class ZoreduvDoc;
class ZoreduvImpl;
class ZoreduvPdfDoc;
class ZoreduvPropsGeneral;
class ZoreduvView;
struct MIDMORPARAMS;

// Entry point of the score library. The facade holds no data of its own:
// every instance forwards to the one library-wide implementation. The first
// instance of the process creates it, the last one destroys it. Create and
// destroy instances on the GUI thread only, after the QApplication exists.
class ZOREDUV_EXPORT Zoreduv
{
public:
    // The library's special folders.
    enum SpecialDir {
        SpecialDirUser = 0,          // the user's folder
        SpecialDirAppData = 1,       // writable application data
        SpecialDirConfigData = 2,    // configuration data below the user's folder
        SpecialDirBackups = 3,       // automatic backups
        SpecialDirPythonHome = 4,    // home of the Python installation
        SpecialDirScriptExtRoot = 5  // root of the Python extension scripts ("py-ext")
    };

    // Duration steps by halving; the keyboard handler also uses -1 (breve).
    enum STEP {
        STEP_BREVE = -1,
        STEP_WHOLE = 0,
        STEP_HALF = 1,
        STEP_QUARTER = 2,
        STEP_EIGHTH = 3,
        STEP_16TH = 4,
        STEP_32ND = 5,
        STEP_64TH = 6,
        STEP_128TH = 7,
        STEP_256TH = 8
    };

    // Where editing operations keep the voices in step with filler rests.
    enum FillerCondition {
        FillerOnInsert = 0x01,        // note insertion and pasting keep the other voices in step
        FillerOnInsertOwn = 0x02,     // note insertion
        FillerOnDelete = 0x04,        // deleting objects
        FillerOnNewVoice = 0x08,      // a new voice is filled with rests
        FillerOnDoubleHalf = 0x10     // doubling or halving note values
    };
    Q_DECLARE_FLAGS(FillerConditions, FillerCondition)

    // The two standard icons the library draws with.
    enum ZoreduvIcon {
        ZoreduvIconHandle = 0,     // handles of zoom-independent items
        ZoreduvIconCollision = 1   // collision marks
    };

    // File kinds: the result of the file-kind detection and a score's file type.
    enum filetypezovadav {
        FileUnreadable = 0,
        FileEmpty = 1,
        FileOldBinary = 2,            // older binary score format
        FileStreamEarly = 3,          // legacy binary stream, early revisions (3, 4)
        FileStreamEarly2 = 4,
        FileStream = 5,               // legacy binary stream, current revision
        FileScoreXml1 = 6,            // score format, XML version 1.0
        FileStreamLater = 7,          // legacy binary stream, later revision
        FileScoreXml2 = 8,            // score format, XML versions 2.0, 3.0, 4.0
        FileScoreXml3 = 9,
        FileScoreXml4 = 10,
        FileScoreXml = 11,            // the current score format; also a new document
        FileMusicXml = 80,
        FileCompressedMusicXml = 81,
        FileMidi = 82                 // an imported MIDI file
    };

    // Why the library asks the host to sound a chord.
    enum PlayChordReason {
        PlayChordOther = 0,
        PlayChordInput = 1,    // a chord was entered
        PlayChordRepeat = 2    // a chord was repeated
    };

    Zoreduv();
    explicit Zoreduv(const QString& language);
    Zoreduv(const QString& language, const QString& pluginsDir);
    Zoreduv(const Zoreduv& other);
    ~Zoreduv();

    // Assigning one facade to another changes nothing.
    Zoreduv& operator=(const Zoreduv& other);

    // Number of living facade instances (0 when the library is not set up).
    static int instanceCount() { return ms_nNumInst; }

    // ---- identity, folders, logging, versions
    // The name of the creating software that saved scores carry.
    QString encodingSoftware() const;
    void setEncodingSoftware(const QString& software);

    // One of the six special folders (no trailing slash); empty for an
    // unknown number, which setSpecialDir ignores.
    QString specialDir(int dir) const;
    void setSpecialDir(int dir, const QString& path);

    // The language and plug-in folder the library was created with.
    QString language() const;
    QString pluginsDir() const;

    // The library's trace flag (the argument is not used).
    bool isExtendedLogging(bool unused = false) const;
    void setExtendedLogging(bool on);

    static QString version();          // "9.1.12.0"
    static QString maxZrdxVersion();   // highest score-format version written
    static QString quazipVersion();
    // The version of the converter of rich text and vector pictures.
    static QString zuroridiVersion();
    // Versions of the outside plug-ins; empty when not loaded.
    QString xpdfVersion() const;
    QString dezivudozVersion() const;
    // The Python version that the Python bridge plug-in reports (shown in the
    // host's About box); empty when the plug-in is missing.
    QString rororizideraVersion() const;

    // Text of the last failure of an entry point.
    QString lastError() const;
    // The item model of a score-creation wizard over the wizard data file at
    // path, shown in language ("en" when the data does not offer it). The
    // library owns the model and deletes it on the next call; null, with the
    // last error set, when the file cannot be parsed.
    ScoreWizardModel* getInstrumentData(const QString& path, const QString& language);
    // MIME type of a file by its extension; empty when unknown.
    static QString mimeTypeForFile(const QString& fileName);

    // ---- scripting
    // Runs a Python script on the document of a view; false with the last
    // error set (the script's traceback when it raised).
    bool runPyScript(const QString& path, ZoreduvView* view);
    // Shows a script's help file (.html, .pdf, .chm).
    bool showScriptHelpFile(const QString& path);
    // Remembers the view whose document scripts work on.
    void setActiveView(ZoreduvView* view);
    // A script's title, description and icon, found without running it.
    void getScriptDescription(const QString& path, QString& title, QString& description, QIcon& icon) const;
    // The help file beside a script in the interface language; empty when none.
    QString getScriptHelpFile(const QString& path) const;

    // ---- documents
    // Every document handed out stays in the library's open-document list
    // until closeDoc (or until the library is destroyed). Failures answer
    // null or false and leave a text for lastError().
    ZoreduvDoc* createEmptyDoc(const QString& name);
    ZoreduvDoc* createDocFromTemplate(const QString& path);
    // name, when given, decides the kind by its extension in place of path.
    ZoreduvDoc* openDoc(const QString& path, const QString& name = QString());
    ZoreduvDoc* importMidiFile(const QString& path);
    ZoreduvDoc* importMidiFile(const QString& path, const MIDMORPARAMS& params);
    ZoreduvPdfDoc* openPdfDoc(const QString& path);
    // The first open score document whose file path equals path (with case).
    ZoreduvDoc* findDoc(const QString& path) const;
    // Nothing happens for a document the library does not know.
    void closeDoc(ZoreduvAbstractDoc* doc);
    // lossCount (may be null) receives how many objects the format could not hold.
    // After a MusicXML save, lastSaveLosses() describes them by kind.
    bool saveDoc(ZoreduvDoc* doc, const QString& path, filetypezovadav kind, int* lossCount = nullptr,
                 bool keepPath = false, bool noBackup = false);
    // saveDoc restricted to the systems first..last, always keeping the path.
    bool saveSystems(ZoreduvDoc* doc, const QString& path, int first, int last, filetypezovadav kind,
                     int* lossCount = nullptr, bool noBackup = false);
    // Saves the active single part of the document's voice extraction.
    bool saveSingle(ZoreduvDoc* doc, const QString& path, filetypezovadav kind, int* lossCount = nullptr,
                    bool noBackup = false);
    QString mkExtractSingleDefaultName(ZoreduvDoc* doc) const;
    // What the last save left out, one short German description per kind
    // ("2 Zeichenobjekte an Noten"), for the message after a MusicXML export;
    // empty when it kept everything and after saves in the score formats.
    QStringList lastSaveLosses() const;

    // ---- styles
    void initStyles();
    QStringList styleNames() const;
    // The style of every open score document, each value once, in list order.
    QList<ScoreStyleData> docStyles() const;
    ZoreduvPropsGeneral propsGeneral() const;
    void setPropsGeneral(const ZoreduvPropsGeneral& props);

    // ---- note input
    int curDuration(int level = 0) const;
    void setCurDuration(STEP step);
    int dotState() const;
    void setDotState(int kind);
    int curAlteration() const;
    void setCurAlteration(int alteration);
    int octaveShift() const;
    void setOctaveShift(int shift);
    int keyboardShift() const;
    QString keyboardMessage() const;
    bool chordMode() const;
    void setChordMode(bool on);
    bool mouseMode() const;
    void setMouseMode(bool on);
    bool tinkleMode() const;
    void setTinkleMode(bool on);
    bool durationScale() const;
    void setDurationScale(bool on);
    int noteScale() const;
    void setNoteScale(int scale);
    // The note-name keys (seven characters) of the six note scales.
    static QStringList noteScales();
    FillerConditions fillersActive() const;
    void setFillersActive(FillerConditions fillers);
    QList<Qt::KeyboardModifiers> allowedNoteModifiers() const;
    void setAllowedNoteModifiers(const QList<Qt::KeyboardModifiers>& modifiers);
    ClavAlteration clavAlteration() const;
    void setClavAlteration(const ClavAlteration& alteration);

    // Duration step of an integer note value: the number of halvings down
    // to 1 (1 gives 0, 4 gives 2, 128 gives 7), at most 8; 0 for n <= 1.
    static int intDurToStep(int n);
    // 2 to the power of the step, the step limited to 0 … 8.
    static int stepToIntDur(STEP step);

    // ---- host signals
    // The library's signal object, for connecting to its signals.
    QObject* qobj() const;
    void stopChord();
    void midiOutCmd(int cmd, int val1, int val2, int val3);

    // ---- services
    bool clipboardHasNotes() const;
    bool clipboardHasSections() const;
    ZoreduvColors colors() const;
    void setColors(const ZoreduvColors& colors);
    // Makes every music symbol character of a rich-text document agree with
    // the font of its run (the library's symbol characters in a music font,
    // SMuFL code points or plain characters in others); one undo step of the
    // document, true when anything changed.
    bool correctSymbolFlags(QTextDocument* document);
    // Map between the music font's symbol index and SMuFL code points.
    static int SMuFLToOndIndex(QChar c);
    static QChar ondToSMuFL(QChar c);
    // Replaces one of the two standard icons.
    void setIcon(ZoreduvIcon id, const QIcon& icon);

    // ---- scenes (the caller owns every scene returned)
    // The circle-of-fifths key chooser with the key fifths (-7..7, positive
    // for sharps) selected, black texts, blue highlights and the two step
    // buttons. Choices are reported through qobj(): si_keySceneFifthsSelected
    // and si_keySceneFifthsDoubleClicked.
    QGraphicsScene* getKeyScene(int fifths, QColor background, bool showMnemonics);
    QGraphicsScene* getKeyScene2(int fifths, QColor background, bool showMnemonics, QColor textColor,
                                 QColor segmentColor, bool noButtons);
    // A small music preview of symbol commands (see items/passes/PreviewScenes.h).
    QGraphicsScene* getPreviewScene(const QList<QVariant>& commands);

private:
    void attach(const QString& language, const QString& pluginsDir);

    static ZoreduvImpl* ms_pImpl;
    static int ms_nNumInst;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Zoreduv::FillerConditions)
Q_DECLARE_METATYPE(Zoreduv::PlayChordReason)
