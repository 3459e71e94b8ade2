#pragma once

#include "zoreduv_global.h"
#include "edit/ZoreduvAbstractDoc.h"

#include <QList>
#include <QString>

class Score;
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
