#pragma once

#include "api/Zoreduv.h"
#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "base/ScoreNote.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "harmony/HarmonyInterpretation.h"
#include "scoreedit/ZoreduvAbstractDoc.h"
#include "zoreduv_global.h"

#include <QList>
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class QAbstractItemModel;
class QColor;
class QMimeData;
class QModelIndex;
class DrawObjProps;
class ScoreChangePlacementParams;
class Score;
class ScoreChord;
class ScoreDivisionParams;
class InsertStaveParams;
class InsertVoiceParams;
class ScorePropsAutoPlacement;
class ScorePropsBeam;
class ScorePropsChords;
class ScorePropsChordsFullRests;
class ScorePropsChordsTupletsMeta;
class ScorePropsEditOptions;
class ScorePropsInfo;
class ScorePropsLyrics;
class ScorePropsPageSetup;
class ScorePropsScore;
class ScorePropsStaccTenuto;
class ScorePropsStave;
class ScorePropsSys;
class ScorePropsVoice;
class ScorePropsFixedBarline;
class ScorePropsHarmony;
class ScoreTempoRecord;
class TPos;
class TSelection;
class ZoreduvGallery;
class ZoreduvLayout;
class ZoreduvView;
class ZoreduvVoiceExtractionTable;
class ZoreduvView;

// The exported editing interface of one score. Made and deleted by its score;
// valid exactly as long as the score. Every change runs the score's change
// protocol: test, si_docChanging, snapshot command, change, registration in
// the undo history, kept-tree update, closing of a named step, and the end of
// the change that reaches the views and si_docChanged.
class ZOREDUV_EXPORT ZoreduvDoc : public ZoreduvAbstractDoc
{
    Q_OBJECT

public:
    // Bits of the edit constraints.
    enum EditConstraint {
        SingleHeadChords = 1,           // chords keep one head
        ProtectLeadingSignatures = 2,   // the leading clef, key and meter stay; input goes after them
        HarmonicStaffNoNotes = 4,       // no note input on harmonic staves
        HarmonicStaffNoHarmonies = 8    // no harmony input on harmonic staves
    };
    Q_DECLARE_FLAGS(EditConstraints, EditConstraint)

    // The widths of a system that systemRect reports.
    enum systemRectType {
        SystemRectAvailable = 0,   // available on its page (page width less indents)
        SystemRectNatural = 1,     // natural width at the standard spacing
        SystemRectChosen = 2,      // natural width at the spacing finally chosen
        SystemRectDrawn = 3        // drawn width: the available one when justified, else the chosen one
    };

    ~ZoreduvDoc() override;

    // ---- undo interface
    bool doUndo(TSelection& sel);
    bool doRedo(TSelection& sel);
    void setUndoRedoIndex(int index, TSelection& sel);
    // Whether a step can be undone (redone); its name goes to name when given.
    bool undoState(QString* name) const;
    bool redoState(QString* name) const;
    int undoRedoIndex() const;
    QStringList undoRedoSteps() const;
    int undoRedoId() const;
    int numDeletesUndoCmds() const;
    int undoRedoTotalIndex() const;
    // Closes the open step under stepName; nothing when no step is open.
    void closeUndoCmd(const QString& stepName);
    // Merges the steps between two total indexes (end exclusive) into one.
    bool combineUndoRedoSteps(int first, int last, const QString& stepName);
    void flushRedo();
    void flushUndoRedo();

    // ---- document state
    bool modified() const;
    // Records an empty step under stepName ("Partitur als geändert kennzeichnen" when empty).
    void setModified(const QString& stepName);
    QString title() const;
    void setTitle(const QString& title);
    // The constraint word of the score; replaced without notification.
    EditConstraints editConstraints() const;
    void setEditConstraints(EditConstraints constraints);
    void setAsyncUpdateEnabled(bool on);
    bool isAsyncUpdateEnabled() const;
    void getLastUpdatePages(int& first, int& last) const;
    // The score's page count.
    int numPages() const override;
    ZoreduvLayout* layout() const;
    ZoreduvGallery* gallery() const;
    ZoreduvVoiceExtractionTable* voiceExtractionTable() const;
    Zoreduv::filetypezovadav fileType() const;
    QString zrdxVersion() const;
    bool isZrdxVersionNewer() const;
    bool isDuringAutoBackup() const;
    int autoPlacementVersion() const;
    bool isUsingAutoPlacement() const;
    bool isResolvingStaveCollisions() const;
    bool hasAutoLyrics() const;
    bool hasAutoObjs() const;
    bool isLarge() const;
    int maxVoicesPerStave() const;

    // ---- the XML item model (do not keep the pointer across a change)
    QAbstractItemModel* getXMLModel();
    void lockXMLModel();
    void unlockXMLodel();
    void refreshXMLSubtree(const QModelIndex& index);

    // ---- queries (times in ticks, 1536 per whole note)
    int numSystems() const;
    int numBars() const;
    int numNoteObjs(const TPos& pos) const;
    int systemDuration(int system) const;
    int systemAbsTime0(int system) const;
    // The system holding an absolute time and the time inside it; a boundary belongs to the
    // earlier system with endInclusive, else to the later one.
    void absTimeToSysTime(int time, int& system, int& timeInSystem, bool endInclusive) const;
    // The system of bar barNo (counted from 1) and the bar's start in the first voice of the stave
    // of stave layout iLayout; -1 and time 0 when no system reaches the bar.
    int sysWithBarNo(int barNo, int iLayout, int& time) const;
    QVector<int> systemILayouts(int system) const;
    QRect systemRect(int system, systemRectType type) const;
    int staffY(const TPos& pos) const;
    int staffLineDist(const TPos& pos) const;
    QVector<ScoreNote> chordNotes(const TSelection& sel, bool excludePercussion, TPos* pos) const;
    QVector<int> chordPitches(const TSelection& sel, bool sounding, bool excludePercussion, TPos* pos) const;
    QVector<ScoreNote> systemNotes(int system, int ticks, bool excludePercussion, int iLayout, int voice) const;
    QVector<int> systemPitches(int system, int ticks, bool sounding, bool excludePercussion, int iLayout,
                               int voice) const;
    Clef curClef(const TPos& pos) const;
    Key curKey(const TPos& pos) const;
    Meter curMeter(const TPos& pos, bool* found) const;

    // The score of a document; null for a null document.
    static Score* score(const ZoreduvDoc* doc) { return doc ? doc->m_score : nullptr; }
    // Whether anybody is connected to si_systemOverUnderFlow (the score keeps its lists only then).
    bool hasOverUnderFlowReceiver() const;

    // Building a score from outside and dividing it into systems.
    // Inserts chord list i at positions[i] for every i and advances each position behind what went into its
    // voice; replace cuts each voice at its position first, closeWithBarline ends each list with a barline.
    void insertChordSequence(QVector<TPos>& positions, const QVector<QVector<ScoreChord>>& chords,
                             const ScorePropsChordsTupletsMeta& meta, const QVector<QColor>& colors,
                             const QString& stepName, bool replace, bool closeWithBarline);
    // Replaces every tempo mark of the score.
    void setTempoRecords(const QVector<ScoreTempoRecord>& records, const QString& stepName);
    // The explicit duration of a system in ticks, -1 for none; not undoable, no notification.
    void setExplSystemDuration(int system, int ticks);
    // The special page widths; re-lays out the score without recording an undo step.
    void setSpecialPageWidths(const QVector<int>& widths);
    bool canDivideScore(const TSelection& sel) const;
    // Leaves params as passed: the caller's values are the proposal.
    void getScoreDivisionParams(const TSelection& sel, ScoreDivisionParams& params) const;
    // Divides the score (or the systems of the selection) into systems anew.
    void divideScore(TSelection& sel, const ScoreDivisionParams& params, bool selectionOnly);

    // Signatures and fixed barlines at one moment of a system, across voices and staves.
    bool canInsertSignature(const TSelection& sel, bool& allStavesPossible) const;
    bool canInsertFixedBarline(const TSelection& sel, bool& allStavesPossible) const;
    // invisible and space are passed on to the score's signature insertion.
    void insertSignature(TSelection& sel, const Clef& clef, const Key& key, const Meter& meter, int invisible,
                         int space, bool allStaves);
    void insertFixedBarline(TSelection& sel, const ScorePropsFixedBarline& barline, bool allStaves);

    // The structure of systems. Staves come from the score's stave layouts; deleteStave deletes
    // voices (a stave goes with its last voice). The refusals leave their text in the library's
    // lastError().
    bool canInsertStaves(const TSelection& sel) const;
    void getInsertStaveParams(const TSelection& sel, InsertStaveParams& params) const;
    void insertStaves(TSelection& sel, const InsertStaveParams& params);
    bool canInsertVoices(const TSelection& sel) const;
    void getInsertVoiceParams(const TSelection& sel, InsertVoiceParams& params) const;
    void insertVoices(TSelection& sel, const InsertVoiceParams& params);
    bool canDeleteStave(const TSelection& sel) const;
    void deleteStave(TSelection& sel);
    bool canJoinSystem(const TSelection& sel) const;
    void joinSystem(TSelection& sel);
    bool canSplitSystem(const TSelection& sel) const;
    // cutsNotes (may be null) tells whether the split cuts through notes of other voices; with
    // testOnly nothing else happens.
    void splitSystem(TSelection& sel, bool* cutsNotes, bool testOnly);
    // Replaces the whole content by a score file as one undo step; an unreadable file changes
    // nothing and leaves its reason in the library's lastError().
    bool replaceContent(const QString& fileName, const QString& stepName);

    // Whole-score settings; the setter records bar numbers, format and (when it differs) layout in one step
    // ("Partiturformat" for an empty name).
    bool canScoreProps() const;
    void getScoreProps(ScorePropsScore& props) const;
    void setScoreProps(const ScorePropsScore& props, const QString& stepName);
    // Settings of the systems of a selection (not for a background selection); "Systemformat" for an empty name.
    bool canSysProps(const TSelection& sel) const;
    void getSysProps(const TSelection& sel, ScorePropsSys& props) const;
    void setSysProps(TSelection& sel, const ScorePropsSys& props, const QString& stepName);

    // Format of the staves and voices a selection touches.
    bool canStaveProps(const TSelection& sel) const;
    void getStaveProps(const TSelection& sel, ScorePropsStave& props) const;
    void setStaveProps(TSelection& sel, const ScorePropsStave& props);
    bool canVoiceProps(const TSelection& sel) const;
    void getVoiceProps(const TSelection& sel, ScorePropsVoice& props) const;
    void setVoiceProps(TSelection& sel, const ScorePropsVoice& props);

    // Page setup, score information, edit options and automatic placement. With direct a setter
    // records no undo step but still tells the views.
    bool canPageSetupProps() const;
    void getPageSetupProps(ScorePropsPageSetup& props) const;
    void setPageSetupProps(const ScorePropsPageSetup& props);
    bool canScorePropsInfo() const;
    void getScorePropsInfo(ScorePropsInfo& props) const;
    void setScorePropsInfo(const ScorePropsInfo& props, bool direct);
    bool canScorePropsEditOptions() const;
    void getScorePropsEditOptions(ScorePropsEditOptions& props) const;
    void setScorePropsEditOptions(const ScorePropsEditOptions& props, const QString& stepName, bool direct);
    bool canScorePropsAutoPlacement() const;
    void getScorePropsAutoPlacement(ScorePropsAutoPlacement& props) const;
    void setScorePropsAutoPlacement(const ScorePropsAutoPlacement& props, const QString& stepName, bool direct);

    // ---- note format, beams and staccato/tenuto of a selection (ZoreduvDocChordProps.cpp). A selected
    // head is read and changed on its own; the setters leave fields at their markers alone.
    bool canChordsProps(const TSelection& sel) const;
    void getChordsProps(const TSelection& sel, ScorePropsChords& props) const;
    // "Notenformat" for an empty step name.
    void setChordsProps(TSelection& sel, const ScorePropsChords& props, const QString& stepName);
    bool canBeamProps(const TSelection& sel) const;
    void getBeamProps(const TSelection& sel, ScorePropsBeam& props) const;
    void setBeamProps(TSelection& sel, const ScorePropsBeam& props);
    bool canStaccTenutoProps(const TSelection& sel) const;
    void getStaccTenutoProps(const TSelection& sel, ScorePropsStaccTenuto& props) const;
    // "Staccato / Tenuto" for an empty step name.
    void setStaccTenutoProps(TSelection& sel, const ScorePropsStaccTenuto& props, const QString& stepName);

    // ---- clefs, keys, meters and fixed barlines of a selection (ZoreduvDocSignatureProps.cpp). partial
    // (may be null) tells that some stave of several voices has the object in only some of its voices.
    // The getters give 255 (clef), key byte 15 and a meter with its low 15 bits set for different values.
    bool canClefProps(const TSelection& sel, bool* partial) const;
    bool canKeyProps(const TSelection& sel, bool* partial) const;
    bool canMeterProps(const TSelection& sel, bool* partial) const;
    bool canFixedBarlineProps(const TSelection& sel, bool* partial) const;
    void getClefProps(const TSelection& sel, Clef& clef, int& invisible) const;
    void setClefProps(TSelection& sel, const Clef& clef, int invisible);
    void getKeyProps(const TSelection& sel, Key& key) const;
    void setKeyProps(TSelection& sel, const Key& key);
    void getMeterProps(const TSelection& sel, Meter& meter, int& invisible, int& space) const;
    void setMeterProps(TSelection& sel, const Meter& meter, int invisible, int space);
    void getFixedBarlineProps(const TSelection& sel, ScorePropsFixedBarline& props) const;
    void setFixedBarlineProps(const TSelection& sel, const ScorePropsFixedBarline& props);

    // Beam groups of chords as the beam settings show them; -2 and -1 are answers of beamMode only.
    enum BeamMode {
        BeamModeUnsuitable = -2,   // the selection allows no beam settings
        BeamModeDifferent = -1,    // the selected chords differ
        BeamModeAuto = 0,
        BeamModeConnect = 1,
        BeamModeSplit = 2,
        BeamModeSubgroup = 3
    };
    // The parameters of a transposition: two accidental choices, the signed number of semitones
    // (positive up, zero or negative down), the mode (2 leaves key signatures alone) and the key flag.
    struct TransParams
    {
        bool accidentalChoice1 = false;
        bool accidentalChoice2 = false;
        int semitones = 0;
        int mode = 0;
        bool keyFlag = false;
    };
    // ---- ties, beams, enharmonic spelling and transposition (ZoreduvDocTiesBeams.cpp,
    // ZoreduvDocTransposition.cpp). The refusals of canTranspose leave their text in the library's lastError().
    bool canTied(const TSelection& sel) const;
    void setTied(const TSelection& sel, bool tie);
    BeamMode beamMode(const TSelection& sel) const;
    bool canBeamMode(const TSelection& sel) const;
    bool canBeamModeSubgroup(const TSelection& sel) const;
    void setBeamMode(const TSelection& sel, BeamMode mode);
    // The text of a mode (also the step name of setBeamMode); empty for other values.
    static QString beamModeToString(BeamMode mode);
    bool canJoinBeamLeftRight(const TSelection& sel, bool right) const;
    void joinBeamLeftRight(const TSelection& sel, bool right);
    bool hasModifiedBeams() const;
    void resetModifiedBeams();
    bool hasNeighbourNotations() const;
    void resetNeighbourNotations();
    bool canChangeEnharmonic(const TSelection& sel) const;
    void changeEnharmonic(TSelection& sel);
    bool canStepEnharmonic(const TSelection& sel) const;
    void stepEnharmonic(TSelection& sel, int direction);
    bool canTranspose(const TSelection& sel) const;
    bool transpose(TSelection& sel, TransParams& params);

    // ---- lyrics as text and the flags of one syllable (ZoreduvDocLyricsProps.cpp). With direct the
    // setter records nothing and tells nobody: the caller closes its own step.
    bool canLyricsProps(const TSelection& sel) const;
    void getLyricsProps(const TSelection& sel, ScorePropsLyrics& props) const;
    void setLyricsProps(TSelection& sel, ScorePropsLyrics& props, bool direct);
    bool canLyricsSyllableProps(const TSelection& sel) const;
    void getLyricsSyllableProps(const TSelection& sel, bool& alignLeft, bool& noExtentControl, bool& extender,
                                bool& hyphen, bool& melisms) const;
    void setLyricsSyllableProps(const TSelection& sel, bool alignLeft, bool noExtentControl, bool extender,
                                bool hyphen, bool melisms);
    // Whether any voice the selection touches carries lyrics anywhere.
    bool canVoiceLyricsProps(const TSelection& sel) const;

    // What an object colour covers: the note objects' own colour, the line colour of graphic objects of
    // the listed types, the fill colour of graphic objects of the listed types.
    struct ColorParams
    {
        bool noteObjs = false;
        QVector<int> lineColorTypes;
        QVector<int> fillColorTypes;
    };
    // ---- object colours (ZoreduvDocObjectColors.cpp); "Farbe" for an empty step name.
    bool canObjColor(const TSelection& sel) const;
    // The common colour; invalid when there is none or the objects differ.
    QColor getObjColor(const TSelection& sel, const ColorParams& params);
    void setObjColor(TSelection& sel, const ColorParams& params, const QColor& color, const QString& stepName);

    // ---- note and rest input at the cursor, halving and doubling, deletion (ZoreduvDocNoteInput.cpp).
    // They read the library's input state (duration, dot state, alteration, octave) and move the cursor
    // on for continued input; each can-operation is the test of its twin.
    // A note from a MIDI pitch: a new chord, a head added to the cursor's chord (addToChord) or the
    // selected head replaced. playValue >= 0 sounds the result; noStep leaves the step open.
    void insertChromaticNote(TSelection& sel, int pitch, bool addToChord, bool writtenPitch, bool mappedPitch,
                             bool withOctave, int playValue, Zoreduv::PlayChordReason reason, bool noStep,
                             bool insertFlag);
    bool canInsertRest(const TSelection& sel) const;
    void insertRest(TSelection& sel, bool barRest);
    bool canInsertFullRest(const TSelection& sel) const;
    void insertFullRest(TSelection& sel, const ScorePropsChordsFullRests& params);
    // Leaves params as passed: the caller's values are the proposal.
    void getInsertFullRestParams(const TSelection& sel, ScorePropsChordsFullRests& params) const;
    bool canInsertBreathsign(const TSelection& sel) const;
    void insertBreathsign(TSelection& sel);
    bool canRepeatChord(const TSelection& sel) const;
    void repeatChord(TSelection& sel, bool tie, int playValue, Zoreduv::PlayChordReason reason);
    bool canMakeDoubleHalf(const TSelection& sel, bool halve) const;
    void makeDoubleHalf(TSelection& sel, bool halve);
    bool canDeleteSelection(const TSelection& sel) const;
    // With noStep the step stays open for the caller.
    bool deleteSelection(TSelection& sel, bool noStep);
    bool canDeleteNoteLeft(const TSelection& sel) const;
    void deleteNoteLeft(TSelection& sel);

    // ---- harmony symbols in voices and stave collisions (ZoreduvDocHarmonies.cpp,
    // ZoreduvDocStaveCollisions.cpp)
    bool canInsertHarmony(const TSelection& sel) const;
    // A range is deleted first as its own step; the new harmony shows an interpretation of the kind.
    void insertHarmony(TSelection& sel, VezEdaviv::HarmonyInterpretationType kind);
    bool canHarmonyProps(const TSelection& sel) const;
    // The first harmony's data (a copy) and text; the text is empty when the harmonies differ.
    void getHarmonyProps(const TSelection& sel, ScorePropsHarmony& props) const;
    // Every harmony reached gets its own copy of the record's data; null data leaves it as it
    // was. "Format Harmonie" / "Format Harmonien" for an empty step name.
    void setHarmonyProps(TSelection& sel, const ScorePropsHarmony& props, const QString& stepName);
    void setMultiHarmonyProps(const QVector<TPos>& positions, const QVector<ScorePropsHarmony>& props,
                              const QString& stepName);
    // A plain cursor on a stave whose collision with the stave below the view reports.
    bool canResolveStaveCollision(const TSelection& sel, ZoreduvView* view) const;
    // Raises the distance of the two staves step by step until the view reports the collision no
    // more (at most 30 steps, 15 seconds and a distance of 100); one step "Kollision auflösen".
    bool resolveStaveCollision(const TSelection& sel, ZoreduvView* view);
    // Every collision of a page, or of every page, one after another; false at the first failure.
    bool resolveStaveCollisions(int page, ZoreduvView* view);
    bool resolveStaveCollisions(ZoreduvView* view);

    // ---- the clipboard (ZoreduvDocClipboard.cpp). Copying never changes the score; a paste is one
    // undo step (with the deletion of the selection it replaces), and a refused or failed paste
    // changes nothing and leaves its reason in the library's lastError().
    enum PasteFormat { PasteFragment = 0, PasteRaster = 1, PasteVector = 2 };
    bool canEditCopy(const TSelection& sel) const;
    bool editCopy(const TSelection& sel);
    bool canEditCut(const TSelection& sel) const;
    bool editCut(TSelection& sel);
    // format (may be null) receives what would be pasted.
    bool canEditPaste(const TSelection& sel, PasteFormat* format) const;
    bool editPaste(TSelection& sel);
    // The same on given clipboard data instead of the system clipboard's.
    bool canPasteData(const TSelection& sel, const QMimeData* data, PasteFormat* format) const;
    bool pasteData(TSelection& sel, const QMimeData* data);

    // ---- graphic objects: insertion (ZoreduvDocDrawObjInsert.cpp). A graphic object hangs on the
    // page-object layer (no graphic object selected) or on the musical object at the start of a cursor
    // or of a range in one voice; both tests are that rule.
    bool canInsertNewDrawObj(const TSelection& sel) const;
    bool canInsertDrawObjClone(const TSelection& sel) const;
    // A new object of type 3 to 18 (null for any other type, nothing changed). text names a preset
    // ("systemTitle", "tempoMarking" ...), a music symbol "SYMBOL|code|x|y" (x and y integers or
    // "AUTO"), the hairpin ("CRESC") or shape ("RECT") kind or a picture's format (data its bytes).
    // warning (may be null) gets the text about anchors that exist only in a part extraction. The
    // selection then selects the new object.
    ZoreduvDrawObj* insertNewDrawObj(TSelection& sel, ZoreduvDrawObj::ObjType type, const QString& text,
                                     const QByteArray& data, QString* warning);
    // A clone of source; placement -1 follows the score's automatic placement, 0 not automatic,
    // any other value automatic.
    ZoreduvDrawObj* insertDrawObjClone(TSelection& sel, const ZoreduvDrawObj* source, int placement,
                                       const QString& stepName, QString* warning);

    // ---- graphic objects: grouping, mirroring, shifting and stacking (ZoreduvDocDrawObjArrange.cpp)
    bool canGroupDrawObj(const TSelection& sel) const;
    void groupDrawObj(TSelection& sel);
    bool canUngroupDrawObj(const TSelection& sel) const;
    void ungroupDrawObj(TSelection& sel);
    bool canMirrorDrawObjs(const TSelection& sel) const;
    void mirrorDrawObjs(TSelection& sel);
    bool canShiftDrawObjs(const TSelection& sel) const;
    // offset in graphic-object units, or in scene units with sceneUnits.
    void shiftDrawObjs(TSelection& sel, QSize offset, bool sceneUnits);
    bool canShiftDrawObjToPage(const TSelection& sel) const;
    // Moves the first selected object (on the cursor's anchor) inside the view's page.
    void shiftDrawObjToPage(TSelection& sel, ZoreduvView* view);
    void changeDrawObjLevels(TSelection& sel, ZoreduvDrawObj::Level level);

    // ---- graphic objects: placement and properties (ZoreduvDocDrawObjPlacement.cpp)
    // Switches every graphic object and the lyrics of every voice; withoutUndo records no step.
    void changePlacement(const ScoreChangePlacementParams& params, bool withoutUndo);
    bool canAdjustDrawObjsToNotes(const TSelection& sel) const;
    void adjustDrawObjsToNotes(TSelection& sel);
    // Without selected graphic objects the record stays as it was.
    void getDrawObjProps(const TSelection& sel, DrawObjProps& props) const;
    void setDrawObjProps(const TSelection& sel, DrawObjProps& props);

    // ---- transposable symbols (ZoreduvDocTranspObj.cpp)
    // From the first graphic objects of 12 or 21 consecutive objects of one voice, into the gallery.
    ZoreduvDrawObj* createTranspObj(const TSelection& sel);
    // Lays the variants of the transposable symbol at the cursor out on the objects that follow it.
    bool arrangeTranspObj(const TSelection& sel);

signals:
    // At the start of every change; true when it comes from the undo history.
    void si_docChanging(bool bUndoRedo = false);
    // At the end of every change that reached the views.
    void si_docChanged();
    void si_drawObjTracking();
    void si_systemOverUnderFlow(const QList<int>& iOverflowSystems, const QList<int>& iUnderflowSystems,
                                bool bUndoRedo);
    void si_staveCollisionResolveError(const TSelection& sel);
    void si_undoRedoChanged();
    void si_queryAutoBackupAllowed(const QString& path, bool& allowed);
    void si_autoBackupStarted(const QString& path);
    void si_autoBackupFinished(const QString& path, bool success);

protected:
    friend class Score;
    explicit ZoreduvDoc(Score* score);

private:
    Score* m_score;   // not owned
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZoreduvDoc::EditConstraints)
