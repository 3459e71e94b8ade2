#pragma once

#include "zoreduv_global.h"
#include "edit/ZoreduvAbstractDoc.h"

#include <QList>
#include <QString>
#include <QVector>

class Clef;
class Key;
class Meter;
class QColor;
class Score;
class ScoreChord;
class ScoreDivisionParams;
class ScorePropsChordsTupletsMeta;
class ScorePropsFixedBarline;
class ScoreTempoRecord;
class TPos;
class TSelection;

// The exported editing interface of one score. Made and deleted by its score;
// valid exactly as long as the score.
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

    ~ZoreduvDoc() override;

    // The constraint word of the score; replaced without notification.
    EditConstraints editConstraints() const;
    void setEditConstraints(EditConstraints constraints);

    // The score's page count.
    int numPages() const override;

    // The score of a document; null for a null document.
    static Score* score(const ZoreduvDoc* doc) { return doc ? doc->m_score : nullptr; }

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
