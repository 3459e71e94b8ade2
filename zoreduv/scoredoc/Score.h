#pragma once

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "base/TTime.h"
#include "base/Tuplet.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/XmlNode.h"
#include "layout/CScoreLayout.h"
#include "layout/FontRef.h"
#include "scoredoc/CMapDocument.h"
#include "scoredoc/EmbeddedFile.h"
#include "scoredoc/FinishDocChangeCollector.h"
#include "scoredoc/VoiceExtractionTable.h"
#include "scoreedit/UndoRedoList.h"
#include "zoreduv_global.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <string>

class CmdScore;
class QMimeData;
class Command;
class DrawObj;
class DurationalObj;
class Interval;
class ItemBuildContext;
class ZrdXMLModel;
class NChord;
class NoteObj;
class Stave;
class System;
class TPos;
class TSelection;
class TransposeJob;
class VozOvudo;
class ZipIndex;
class ZoreduvDoc;
class ZoreduvGallery;
class ZoreduvLayout;
class ZoreduvView;

// The clef, key and meter in effect in one stave layout, kept during a sections paste for its
// last partial system (one record per paste, by stave-layout index).
struct ScoreSectionPasteSigns
{
    Clef clef;
    Key key;
    Meter meter;
};
using ScoreSectionPasteRecord = QMap<int, ScoreSectionPasteSigns>;

// The score document: systems, page objects, layout, gallery, undo list and the exported interfaces to them.
class ZOREDUV_EXPORT Score : public CMapDocument
{
public:
    // File kinds returned by FileKind().
    enum FileKindCode {
        KindUnknown = 0, KindEmpty = 1, KindOldBinary = 2, KindStreamR00 = 3, KindStreamR01 = 4, KindStreamVa = 5,
        KindScoreFile = 6, KindStreamVb = 7, KindMusicXml = 80, KindCompressedMusicXml = 81
    };
    // Change flags of Update().
    enum UpdateFlag { UpdateArrange = 1, UpdateBarNumbers = 8 };

    Score();

    // Virtual operations, in slot order.
    int Serialize(StreamArchive& ar) override;
    bool OnNewDocument() override;
    ~Score() override;
    virtual bool OnSaveDocument(const QString& path);
    virtual void DeleteContents(bool keepFirstSystem);
    virtual bool OnOpenDocument(const QString& path, const QString& name);

    // Files.
    // Kind code of a file (FileKindCode); name decides by its extension (path when empty).
    static int FileKind(const QString& path, const QString& name);
    bool LoadFile(const QString& path, const QString& name);
    // The zip branch of loading: reads the score file at path, recounts the
    // note ranges of a first-version file, rebuilds the kept tree when the
    // file is not of the current generation, and runs the completion steps.
    // 0 on success, -1 on failure.
    int ReadZippedScore(const QString& path);
    // The completion steps after any read: sizes, bar numbers, paper,
    // arrangement and synchronisation. Answers result, or -1 without systems.
    int CompleteLoading(int result);
    // Completion step of the music-font style: the style a "<style>" tag of the comment names
    // when the layout names none, a built-in style of the older formats taken afresh, the
    // library's current style when the layout still names none.
    void CompleteStyle();
    // The systems of a legacy stream: their count and records, inserted into the system list at
    // first; answers the count read (0 when the stream cannot hold that many).
    int ReadSystems(StreamArchive& ar, int first);
    bool ReadScoreFile(const QString& path);
    bool SaveScoreFile(const QString& path, int firstSystem, int lastSystem);
    bool SaveScoreFileInMode(const QString& path, int mode);
    bool WriteScoreFile(const QString& path);
    void SetEncodingSoftware();
    // The score XML at document level.
    bool CheckNamespace(XmlNode root, bool record);
    int ReadZRDX(XmlNode root, ZipIndex* archive, bool record);
    int ReadInfo(XmlNode info);
    int WriteZRDX(XmlNode root, ZipIndex* archive);
    int WriteInfo(XmlNode parent, int position);
    int WriteEditOptions(XmlNode parent, int position);
    void WriteBarCount(XmlNode parent, int position);
    // The gallery's objects and names from a gallery element, replacing the ones held; true when
    // an object could not be read (it is logged and left out, the others are read).
    bool ReadGalleryObjects(XmlNode gallery, ZipIndex* archive = nullptr);
    // Fills a gallery element: unnamed objects are named "G1", "G2" ... first; objects that the
    // write mode cannot hold are left out.
    void WriteGalleryObjects(XmlNode gallery, ZipIndex* archive);
    // True when the gallery has anything the current write mode stores.
    bool HasGalleryToWrite() const;
    // Fills the root element of a gallery file in the current write mode: from mode 4 on its
    // namespace, then "info" and "gallery" (present also without objects); embedded files go
    // to archive. The objects the mode cannot hold raise the lost-feature count. Returns 1.
    int WriteGalleryFile(XmlNode root, ZipIndex* archive);
    // The gallery files' namespace up to the version: "/ZrgXML/" on the score namespace's host.
    static QString GalleryNamespacePrefix();
    static int LostFeatureCount();
    // Before a write as file type 5 or 6: every voice moves the drawing
    // objects of its explicit barlines onto the neighbouring notes and counts
    // its note ranges in durational objects, as those forms do.
    void PrepareBarlineDrawObjs();
    // After reading one of those forms: every voice counts its note ranges in
    // musical objects again, explicit barlines included.
    void RecountDrawObjRanges();
    void AdjustZipIndex(DrawObj* obj, QVector<EmbeddedFile>& oldFiles, XmlNode node);
    void RebuildZipIndex();
    void ReleaseEmbeddedFile(DrawObj* obj);
    void ReleaseEmbeddedFiles(DrawObjList& list);
    void ReleaseEmbeddedFilesOfObj(NoteObj* obj);
    void ReleaseEmbeddedFilesOfVoice(VozOvudo* voice);
    void ReleaseEmbeddedFilesOfStave(Stave* stave);
    void ReleaseEmbeddedFilesOfSystem(int system);
    void ReleaseEmbeddedFilesOfSystems(int first, int last);
    void ReleaseAllEmbeddedFiles();

    // Systems.
    int NSystems() const { return systems.size(); }
    ::System* System(int index) const;
    bool InsertSystem(int index, ::System* system);
    ::System* RemoveSystem(int index);
    ::System* ReplaceSystem(int index, ::System* system);
    void Synchronize(int start);
    int UpdateSystemsFrom(int start, bool mode);
    void RelayoutSystem(int index);
    void RemoveEmptyVoices(bool keepVoices);
    void ResetEditOptions();
    bool SplitSystem(TPos& pos, bool quick);
    bool SplitOverfullSystem(int system);
    bool SplitSystemEvery(int system, int bars);
    bool RelinkSystems();
    // VozOvudo::CalcTimes on every voice of every system, in order.
    void CalcAllTimes();
    // Merges the system of pos into the one before it; pos keeps its musical place.
    bool JoinSystems(TPos& pos, bool noRelayout);
    void NoteSystemOverUnderFlow(int system, bool overflow);
    void MarkSystemChanged(int system, int flags);
    int NumBars() const;
    QString PathName() const { return pathName; }

    // Pages.
    void ArrangeSystems(bool recalcStaves);
    void ComputeBarNumbers();
    // A pass over many systems holds the bar numbering: a system whose bar
    // count changes within the pass only marks the numbers stale, and the
    // last release numbers every system once.
    void HoldBarNumbers() { ++barNumberHold; }
    void ReleaseBarNumbers();
    // Called by a system whose bar count changed: numbers now or, while
    // held, at the release.
    void BarCountChanged();
    // Index of system in the system list; hint is where it is likely to stand.
    int IndexOfSystem(const ::System* system, int hint = -1) const;
    void UpdateSizeTable();
    bool FitMarginsToSystems();
    void GetPageSystems(int page, int& first, int& last) const;
    int SystemAtPoint(int page, const QPoint& point) const;
    // The page-objects system's first object (the page background); null when that voice is empty.
    NoteObj* PageBackground() const;
    // System, stave, voice and object under a page point (never "nothing": the nearest system counts).
    int PosAtPoint(int page, TPos& pos, const QPoint& point) const;
    NoteObj* NoteObjAtPoint(int page, const QPoint& point) const;
    // The neighbouring visible stave below (above), crossing into the next (previous) system.
    Stave* NextStave(const Stave* stave) const;
    Stave* PrevStave(const Stave* stave) const;
    // Builds every scene item of a page for the view of the context.
    void CreatePageItems(int page, ItemBuildContext& context);
    // The stave distance handles of a page, hidden unless the context shows distance bars.
    void CreateStaveSizeItems(int page, ItemBuildContext& context);
    QRect PageContentRect(int page, bool full) const;
    void SetLandscape(bool isLandscape, bool printerIfNoName, bool noRelayout);
    void setPaperNameFromSize(int width, int height);
    bool ApplyPreferredPaperSize();
    QSize CursorSize(bool wide) const;
    // The staff lines' thickness in 1/256 of the line distance (the layout style's second line width).
    int staffLineThickness() const { return layout.style.LineWidth[1]; }

    // Editing.
    bool DoCommand(Command* cmd);
    void AddCommand(Command* cmd);
    bool CloseUndoCmd(const QString& stepName, int firstPage, int lastPage, int flags);
    bool CombineUndoRedoSteps(int first, int last, const QString& stepName);
    bool Undo(TSelection& sel);
    bool Redo(TSelection& sel);
    bool SetUndoRedoIndex(int index, TSelection& sel);
    void FlushUndoRedo();
    void FlushRedo();
    bool UndoName(QString& name) const;
    bool RedoName(QString& name) const;
    int UndoRedoId() const;
    int UndoRedoIndex() const { return undoList.current; }
    QStringList UndoRedoSteps() const;
    bool UndoStepClosed() const;
    void RegisterUndo(const QString& name);
    void Update(int flags);
    void AddView(ZoreduvView* view);
    void RemoveView(ZoreduvView* view);
    QVector<ZoreduvView*> Views() const { return views; }
    NoteObj* GetNoteObj(const TPos& pos) const;
    void DoInsert(TPos& pos, NoteObj* obj, bool noCursorStep);
    void DoDelete(TPos& pos, bool noRelayout);
    bool EditFillers(TPos& pos, const TTime& value);
    bool ClearDurationAt(VozOvudo* voice, TPos& pos, TTime& remaining);
    bool InsertRestsForDuration(TPos& pos, const TTime& duration, TTime* start);
    // Whether every other voice of pos's system holds only filler rests over [start, start + duration);
    // with apply those fillers are taken out of the span, each through a command.
    bool ClearSpanInOtherVoices(const TPos& pos, const TTime& start, const TTime& duration, bool apply);
    bool InsertSignature(TPos& pos, const Clef& clef, const Key& key, const Meter& meter, int invisible, int space,
                         bool* changed);
    bool DeleteSelection(TSelection& sel, bool keepStepOpen, bool noVoiceCleanup);
    // Clamps pos to the score: the page-object layer to a page, else a visible stave and voice and
    // an object index inside the voice.
    void MakeValid(TPos& pos) const;
    bool DeleteSystems(TSelection& sel);
    // Cuts the time section of sel out of every voice of its system; fillers cut by its bounds are shortened.
    void DeleteSystemSection(TSelection& sel, bool noVoiceCleanup);
    bool DeleteVoice(const TPos& pos, bool withUndo);
    void ClearVoice(const TPos& pos);
    bool CanDeleteStaveLayouts(const QVector<int>& indices, QString* message) const;
    void DeleteStaveLayouts(const QVector<int>& indices);
    void CountStaveLayoutUsage();
    void AdjustDrawObjsToNotes(const TSelection& sel);
    void AdjustAutoSlurs();
    bool CanInsertNewDrawObj(const TSelection& sel) const;
    // Graphic-object insertion (ScoreInsertDrawObj.cpp). A copy of sel in reading order; the
    // object at its start that a new graphic object hangs on (null when none stands there);
    // the number of further musical objects the copy spans (0 on the page-object layer).
    TSelection DrawObjSelectionInOrder(const TSelection& sel) const;
    NoteObj* DrawObjAnchorAt(const TSelection& ordered) const;
    int DrawObjNoteRangeOf(const TSelection& ordered) const;
    // Attaches obj at the start of sel as one undo step (placement -1 keeps the object's mode,
    // 0 makes it manual, 1 automatic; stepName empty: "<description> einfügen") and selects it.
    // keepStepOpen leaves the step for the caller to close (a paste of several objects). False
    // when the anchor rule fails: then nothing changed and obj stays the caller's.
    bool insertDrawObj(TSelection& sel, DrawObj* obj, int placement, const QString& stepName, QString* warning,
                       bool keepStepOpen = false);
    int ToggleHead(TSelection sel, VozOvudo* voice, NChord* chord, int pitch, int page, bool noStepClose);
    bool ShiftChordPitch(TSelection sel, VozOvudo* voice, NChord* chord, bool chromatic, int steps);
    bool Transpose(TransposeJob& job, const QString& stepName);
    void SetTuplet(TSelection sel, const Tuplet& tuplet, const bool show[2]);
    // Sounds a chord through the library's si_playChord with its voice's sound (350 ms for a negative duration).
    void PlayChord(DurationalObj* chord, int durationMs, int value);
    // The two passes of a transposition over several voices: every voice is tested first, and only when all
    // can move are they changed. By interval when one is given, else by signed semitones with the mode flag.
    bool TransposeSection(const TSelection& sel, bool allVoices, const Interval* interval, int semitones,
                          bool modeFlag);
    bool TransposeSelection(const TSelection& sel, bool allVoices, const Interval* interval, int semitones,
                            bool modeFlag);
    // The index in voice that corresponds to pos (pos's own index in pos's voice; else by time and order).
    int IndexInVoiceAt(const VozOvudo* voice, const TPos& pos) const;
    int CursorMove(TPos& pos, int delta, int kind, bool toPageObjects);
    int CursorStep(TPos& pos, int delta, int kind);
    QPoint CursorPoint(const TPos& pos, int kind) const;
    void SetEditConstraints(int constraints) { editConstraints = constraints; }
    void SetSinglePartMode(bool on);
    void autoBackup();

    // Lyrics.
    // A chord around pos in pos's voice that can carry a syllable (with withLyrics: one that already
    // carries lyrics): pos itself, then back to the voice's start, then forward to its end. pos
    // becomes its position; false (pos unchanged) when there is none.
    bool FindLyricsPos(TPos& pos, bool withLyrics) const;
    // The text of verse sel.verse of the voice of sel (its stave layout and voice index) across all
    // systems, with the selection's syllable as offsets into it.
    void GetLyricsVerse(QString& text, TSelection sel, int& selStart, int& selEnd) const;
    // All verses of that voice, one line each; offsets -1 when the selection lies outside the text.
    void GetLyricsAllVerses(QString& text, TSelection sel, int& selStart, int& selEnd) const;
    // Distributes text as syllables of verse sel.verse over the voice; consumed (may be null)
    // receives the number of characters taken.
    void SetLyricsVerse(const QString& text, int layoutIndex, int voiceIndex, int selStart, int selEnd,
                        TSelection& sel, int* consumed, bool keepCursor);
    // The same for all nine verses from a text with one line per verse; missing lines clear their verse.
    void SetLyricsAllVerses(const QString& text, int layoutIndex, int voiceIndex, int selStart, int selEnd,
                            TSelection& sel, QList<int>& consumedList, bool keepCursor);
    // Up and Down of the lyrics mode: the verse index, or with bySystem the next or previous system.
    // -1 when the lyrics mode has to end.
    int LyricsVerseStep(TPos& pos, int& charIndex, int& verse, int dir, bool bySystem, bool withLyrics);
    // Left and Right (unit 0 by character, 1 by syllable), Home and End (unit 2) of the lyrics mode.
    void LyricsCursorStep(TPos& pos, int& charIndex, int& verse, int dir, int unit, bool withLyrics);
    // The rectangle in which the lyrics caret is drawn.
    QRect LyricsCursorRect(const TPos& pos, int verse, int charIndex) const;

    // Bookkeeping and editing queries.
    // The system holding bar number bar (counted over all systems) and the time of that bar's start
    // in the stave of layout staveLayoutIndex, in 1/1536 of a whole note; -1 (time 0) past the end.
    int SysWithBarNo(int bar, int staveLayoutIndex, int& time) const;
    // Empties an entry of the embedded-file index; it keeps its place.
    static void ClearEmbeddedEntry(EmbeddedFile& entry);

    // Section paste support: whether a section fragment fits the score, by stave layout names or
    // else by stave count (then the stave indices are corrected).
    bool CanPasteSectionFragment(XmlNode root, bool& allKnown, int& firstStave, int& lastStave) const;

    // The clipboard (ScoreClipboardCopy.cpp, ScoreClipboardPaste.cpp, ScoreSectionPaste.cpp).
    // The clipboard data a selection gives: its fragment under its format (the container), and for
    // one selected picture the picture too; null when the selection gives no fragment, with failed
    // set when the container could not be written. Copying never changes the score.
    QMimeData* clipboardData(const TSelection& sel, bool* failed);
    bool editCopy(const TSelection& sel);
    // The fragment writers; they answer the number of elements written under root.
    int copyNOTES(const TSelection& sel, XmlNode root, ZipIndex& context);
    int copyDrawObjs(const TSelection& sel, XmlNode root, ZipIndex& context);
    int copySections(const TSelection& forward, XmlNode root, ZipIndex& context);
    void copySectionStaves(int system, XmlNode root, const char* elementName, int firstStave, int firstVoice,
                           int lastStave, int lastVoice, const TTime& low, const TTime& high, ZipIndex& context);
    // The object a graphic object at pos hangs on (the page background for the page-object layer).
    NoteObj* clipboardAnchor(const TPos& pos) const;
    // The paste dispatcher over the clipboard's data, in the order notes, sections, graphic
    // objects, vector picture, raster picture; false when nothing could be pasted (the reason in
    // lastError). A refused paste changes nothing.
    bool editPaste(TSelection& sel, const QMimeData* data);
    // The pastes of one kind, on a fragment already read and checked (root and the archive its
    // objects load embedded files from); the picture is owned by the paste.
    bool pasteNOTES(TSelection& sel, XmlNode root, ZipIndex& context);
    bool pasteDrawObjs(TSelection& sel, XmlNode root, ZipIndex& context);
    bool pastePicture(TSelection& sel, DrawObj* picture, const QString& stepName);
    bool pasteSections(TSelection& sel, XmlNode root, ZipIndex& context);
    // One stave element of a sections fragment into system: at time (mode 0), at the end of the
    // voices (1) or behind the leading signatures (2). The inserted duration goes to duration.
    // record holds the signatures in effect per stave layout for the last partial system (one per paste).
    void pasteSectionStave(bool layoutMode, ::System* system, XmlNode root, XmlNode element, int& nextStave,
                           int mode, const TTime& time, ZipIndex& context, TTime& duration,
                           ScoreSectionPasteRecord& record);
    Stave* findStaveForFragment(bool layoutMode, ::System* system, XmlNode staveElement, int& nextStave,
                                bool& created);
    int iNoteObjForPaste(const TTime& time, int order, VozOvudo* voice, NoteObj** following, TTime* remainder);
    bool padOtherVoices(::System* system, XmlNode root, XmlNode staveElement, const TTime& time,
                        const TTime& duration);
    // Undoes and drops the commands of the open undo step (a failed paste after a deletion).
    void DiscardOpenStep();

    // Auxiliary staves of the single-part view.
    void CollectSinglePartVoices(QVector<std::wstring>& digits, QVector<ushort>& voiceCounts) const;
    bool SinglePartSigns(int layoutIndex, int system, const QVector<std::wstring>& digits, Key& key,
                         Clef& clef) const;
    void InsertSinglePartStave(int system, QVector<std::wstring>& digits, QVector<ushort>& voiceCounts,
                               int& insertIndex);
    void RemoveSinglePartStaves();

    // Document change notification and the XML model.
    void prepareDocChange(bool dropModel, bool undoRedo);
    // The end of a change over pages firstPage..lastPage: deferred through the
    // change collector while asyncUpdateEnabled, else finished at once.
    void finishDocChange(int firstPage, int lastPage, int flags, bool fromHistory);
    void finishDocChangeNow(int firstPage, int lastPage, int flags, bool fromHistory);
    bool ReloadFromXmlTree(ZipIndex* archive);
    // Reads the score's content again from the kept tree after an edit of the item model at index;
    // false when the tree cannot be read (the content is then whatever the reader left).
    bool refreshXMLSubtree(const QModelIndex& index);
    // The host's lock of the item model: while the count is above 0 a starting change only
    // detaches the model from the tree; the last unlock deletes it.
    void unlockXMLModel();
    void lockXMLModel() { ++xmlLockCount; }
    bool isXMLModelLocked() const { return xmlLockCount > 0; }
    // The item model over the kept tree, made on demand (the tree is rebuilt first when it is
    // empty); null while a detached model still waits for the last unlock.
    ZrdXMLModel* getXMLModel();
    // Sets the history's saved mark to its present position: the document is unmodified.
    void MarkSaved() { undoList.MarkSaved(); }
    // Steps ever made up to the present position of the history (dropped steps included).
    int UndoRedoTotalIndex() const { return undoList.dropped + undoList.current; }
    // Whether the present position of the history differs from the saved mark.
    bool IsModified() const { return UndoRedoTotalIndex() != undoList.savedPos; }
    // The default file name of a single-part extraction, from the document title.
    QString SingleDefaultName() const;
    bool hasAutoLyrics() const;
    bool hasAutoObjs() const;
    bool isLarge() const;
    int maxVoicesPerStave() const;
    // The width available to a system on its page: the page's content width less the system's x
    // and right margin; 0 for an index outside the systems.
    int SystemAvailableWidth(int system) const;
    void ClearOverUnderflowLists();
    void GetLastUpdatePages(int& first, int& last) const;
    VozOvudo* VoiceAt(const TPos& pos) const;
    void UpdateScoreNode(int mode);
    void UpdateBarCountNode();
    void UpdateEditOptionsNode();
    void UpdateGalleryNode(ZipIndex* archive);
    void UpdateInfoNode();
    void UpdateLayoutNode();
    void UpdateNoteObjNode(NoteObj* obj, ZipIndex* archive);
    void UpdateNoteObjNodeAt(int system, int stave, int voice, int index, ZipIndex* archive);
    void UpdateStaveNode(int system, int stave);
    bool UpdateSystemsNode(int first, int last);
    void UpdateVoiceNode(int system, int stave, int voice);
    void UpdateLyricsSettingsNode(int system, int stave, int voice);
    void UpdatePageJustifiedNode(int page);
    XmlNode SystemNode(int system);
    XmlNode StaffNode(int system, int stave);
    XmlNode VoiceNode(int system, int stave, int voice);
    bool RemoveSystemNode(int system);
    // Elements of whole score parts put back into or taken out of the kept tree.
    bool InsertSystemNode(int system);
    void InsertStaffNode(int system, int stave);
    void DeleteStaffNode(int system, int stave);
    void InsertVoiceNode(int system, int stave, int voice);
    void DeleteVoiceNode(int system, int stave, int voice);
    void RewriteSystemNode(int system);
    void RemoveNoteObjNode(const TPos& pos);
    void WriteNoteObjNode(NoteObj* obj, ZipIndex* archive);

    // Fields, in declaration order.
    bool asyncUpdateEnabled = false;
    FinishDocChangeCollector changeCollector;
    int changedFirstPage = 0;
    int changedLastPage = -1;
    QList<int> overflowSystems;
    QList<int> underflowSystems;
    bool changeFinished = false;
    bool changeOpen = false;
    UndoRedoList undoList;
    ZoreduvDoc* zoreduvDoc = nullptr;            // owned
    ZoreduvLayout* zoreduvLayout = nullptr;      // owned
    ZoreduvGallery* zoreduvGallery = nullptr;    // owned
    QVector<ZoreduvView*> views;                 // not owned
    int editConstraints = 0;
    double lastBackupTime = 0.0;
    bool modified = false;
    bool autoBackupRunning = false;
    int xmlLockCount = 0;
    XmlNode xmlTree;
    QVector<EmbeddedFile> embeddedFiles;
    CmdScore* pendingScoreCommand = nullptr;
    QString pendingScoreCommandName;
    CScoreLayout layout;
    std::wstring author;
    std::wstring keywords;
    std::wstring comment;
    std::wstring encodingSoftware;
    bool useAutoPlacement = false;
    bool resolveStaveCollisions = false;
    int beamFlatteningFrom = 49;
    int beamFlatteningTo = 29;
    int beamFlatteningFromMax = 148;
    int beamFlatteningToMax = 55;
    int spacingRel = 75;
    int spacingAbs = 16;
    bool useRealSize = true;
    bool allowCompression = false;
    bool useLyricsSize = true;
    int justifyMinPerc = 25;
    int sizeTable[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    DrawObjList galleryObjects;                  // owned objects
    QStringList galleryNames;
    VoiceExtractionTable voiceExtraction;
    QVector<::System*> systems;                  // owned
    ::System* pageObjectsSystem = nullptr;       // owned
    int fileType = 11;
    QString fileVersionText;
    bool fileVersionNewer = false;
    QVector<int> pageUsedHeight;
    QVector<int> pageLastSystem;
    int changeLastSystem = -1;
    int changeMinSystem = -1;
    int changeMaxSystem = -1;
    int changeState = 0;
    int changeFlags = 0;
    int changeExtra = 0;
    QString lastError;
    QString saveError;   // why the last score-file save failed, from the operating system where it said
    int barNumberHold = 0;
    bool barNumbersStale = false;
    int synchPosition = -1;   // index of the system a pass is synchronising, or -1
    int nextEmbeddedNumber = 0;
    int firstPageNumber = 1;
    bool barNumbersAtSystems = false;
    quint8 barNumbersFrame = 0;
    qint8 barNumbersX = 2;
    qint8 barNumbersY = 7;
    FontRef barNumbersFont;
    bool barIntervalOn = false;
    bool barNumbersFilled = false;
    quint8 barInterval = 5;
    quint8 barNumbersLineWidth = 1;
    quint8 barNumbersFillOpacity = 255;
    quint32 barNumbersLineColor = 0;
    quint32 barNumbersFillColor = 0x00FFFFFF;
    QString pathName;
    ZrdXMLModel* xmlModel = nullptr;             // owned
    // True while SaveScoreFileInMode runs.
    bool modeSaveRunning = false;
    bool clearing = false;
    // Set by the score's transposition while it works through a stave; while it is clear, a voice's
    // transposition ends its range at a key signature standing at the range end.
    bool isTransposing = false;

    // The document title (set by the host; not saved with the score).
    QString title;
    // The item model taken off the tree by a change while the lock count was above 0; deleted at
    // the last unlock.
    ZrdXMLModel* detachedXmlModel = nullptr;     // owned

private:
    // Opens a change (or joins the one open) and tells the document it is changing.
    void openChange();
    // Takes the item model off the score at the start of a change or a rebuild of the tree:
    // deleted at once, or detached and kept until the last unlock while the lock count is above 0.
    void releaseXmlModel();
    // Forgets the script's pending whole-score command when the history no longer holds it (its
    // step was discarded as redo branch or dropped by the step limit).
    void forgetDroppedScoreCommand();
};
