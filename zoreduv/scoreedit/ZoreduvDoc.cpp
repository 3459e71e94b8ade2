// The document object of a score: its undo interface, its state and the
// score's XML item model. The read-only queries live in ZoreduvDocQueries.cpp.
#include "scoreedit/ZoreduvDoc.h"

#include "scoredoc/Score.h"
#include "scoredoc/VoiceExtractionTable.h"
#include "scoredoc/ZrdXMLModel.h"
#include "scoreedit/CmdEmpty.h"
#include "scoreedit/TSelection.h"

#include <QMetaMethod>

#include <climits>

// The score is stored without a null test, and the methods that forward to it dereference it
// directly, so it must be a valid score.
ZoreduvDoc::ZoreduvDoc(Score* score)
    : m_score(score)
{
}

ZoreduvDoc::~ZoreduvDoc() = default;

bool ZoreduvDoc::hasOverUnderFlowReceiver() const
{
    // Qt is asked at each call, so the answer follows later connects and disconnects.
    return isSignalConnected(QMetaMethod::fromSignal(&ZoreduvDoc::si_systemOverUnderFlow));
}

// ---- undo interface

bool ZoreduvDoc::doUndo(TSelection& sel)
{
    return m_score->Undo(sel);
}

bool ZoreduvDoc::doRedo(TSelection& sel)
{
    return m_score->Redo(sel);
}

void ZoreduvDoc::setUndoRedoIndex(int index, TSelection& sel)
{
    m_score->SetUndoRedoIndex(index, sel);
}

// The score's method fills a reference while name may be null, hence the local string. A given
// name is overwritten even when the answer is false.
bool ZoreduvDoc::undoState(QString* name) const
{
    QString text;
    const bool can = m_score->UndoName(text);
    if (name)
        *name = text;
    return can;
}

bool ZoreduvDoc::redoState(QString* name) const
{
    QString text;
    const bool can = m_score->RedoName(text);
    if (name)
        *name = text;
    return can;
}

int ZoreduvDoc::undoRedoIndex() const
{
    return m_score->UndoRedoIndex();
}

QStringList ZoreduvDoc::undoRedoSteps() const
{
    return m_score->UndoRedoSteps();
}

int ZoreduvDoc::undoRedoId() const
{
    return m_score->UndoRedoId();
}

// Reads the history's count of steps dropped at the front, not a number of deletions that could be
// undone.
int ZoreduvDoc::numDeletesUndoCmds() const
{
    return m_score->undoList.dropped;
}

int ZoreduvDoc::undoRedoTotalIndex() const
{
    return m_score->UndoRedoTotalIndex();
}

// Emits no si_undoRedoChanged itself, unlike the merge and flush methods below.
void ZoreduvDoc::closeUndoCmd(const QString& stepName)
{
    m_score->CloseUndoCmd(stepName, 0, -1, 0);
}

bool ZoreduvDoc::combineUndoRedoSteps(int first, int last, const QString& stepName)
{
    // A refused merge returns before the signal, so receivers are not told of a change that did
    // not happen.
    if (!m_score->CombineUndoRedoSteps(first, last, stepName))
        return false;
    emit si_undoRedoChanged();
    return true;
}

void ZoreduvDoc::flushRedo()
{
    // The signal comes after the flush, so a slot that asks redoState sees the new history. It is
    // emitted even if there was nothing to discard.
    m_score->FlushRedo();
    emit si_undoRedoChanged();
}

void ZoreduvDoc::flushUndoRedo()
{
    m_score->FlushUndoRedo();
    emit si_undoRedoChanged();
}

// ---- document state

bool ZoreduvDoc::modified() const
{
    return m_score->IsModified();
}

void ZoreduvDoc::setModified(const QString& stepName)
{
    m_score->prepareDocChange(true, false);
    // An UndoRedoList closes no step without a command, so CmdEmpty gives the step something to
    // hold. It has to be added before the step is closed.
    m_score->AddCommand(new CmdEmpty(m_score));
    m_score->CloseUndoCmd(stepName.isEmpty() ? tr("Partitur als geändert kennzeichnen") : stepName, 0, INT_MAX, 0);
}

QString ZoreduvDoc::title() const
{
    return m_score->title;
}

// Writes the field directly: this records no undo step and emits no signal.
void ZoreduvDoc::setTitle(const QString& title)
{
    m_score->title = title;
}

ZoreduvDoc::EditConstraints ZoreduvDoc::editConstraints() const
{
    // The score keeps the constraints as a plain number: 5 reads as SingleHeadChords with
    // HarmonicStaffNoNotes (1 + 4).
    return EditConstraints(m_score->editConstraints);
}

void ZoreduvDoc::setEditConstraints(EditConstraints constraints)
{
    m_score->SetEditConstraints(int(constraints));
}

// Only stores the flag; the call itself starts no update.
void ZoreduvDoc::setAsyncUpdateEnabled(bool on)
{
    m_score->asyncUpdateEnabled = on;
}

bool ZoreduvDoc::isAsyncUpdateEnabled() const
{
    return m_score->asyncUpdateEnabled;
}

void ZoreduvDoc::getLastUpdatePages(int& first, int& last) const
{
    m_score->GetLastUpdatePages(first, last);
}

int ZoreduvDoc::numPages() const
{
    return m_score->pageCount;
}

// Returns the score's pointer as it stands; nothing is created on demand here.
ZoreduvLayout* ZoreduvDoc::layout() const
{
    return m_score->zoreduvLayout;
}

ZoreduvGallery* ZoreduvDoc::gallery() const
{
    return m_score->zoreduvGallery;
}

ZoreduvVoiceExtractionTable* ZoreduvDoc::voiceExtractionTable() const
{
    return m_score->voiceExtraction.wrapper;
}

Zoreduv::filetypezovadav ZoreduvDoc::fileType() const
{
    // An unchecked cast, so the score's file type numbers must agree with the values of the public
    // enum.
    return Zoreduv::filetypezovadav(m_score->fileType);
}

QString ZoreduvDoc::zrdxVersion() const
{
    return m_score->fileVersionText;
}

bool ZoreduvDoc::isZrdxVersionNewer() const
{
    return m_score->fileVersionNewer;
}

bool ZoreduvDoc::isDuringAutoBackup() const
{
    return m_score->autoBackupRunning;
}

// The version is kept apart from the flag behind isUsingAutoPlacement, so it does not tell whether
// automatic placement is on.
int ZoreduvDoc::autoPlacementVersion() const
{
    return m_score->layout.autoPlacementVersion;
}

bool ZoreduvDoc::isUsingAutoPlacement() const
{
    return m_score->useAutoPlacement;
}

bool ZoreduvDoc::isResolvingStaveCollisions() const
{
    return m_score->resolveStaveCollisions;
}

bool ZoreduvDoc::hasAutoLyrics() const
{
    return m_score->hasAutoLyrics();
}

bool ZoreduvDoc::hasAutoObjs() const
{
    return m_score->hasAutoObjs();
}

bool ZoreduvDoc::isLarge() const
{
    return m_score->isLarge();
}

int ZoreduvDoc::maxVoicesPerStave() const
{
    return m_score->maxVoicesPerStave();
}

// ---- the XML item model

QAbstractItemModel* ZoreduvDoc::getXMLModel()
{
    return m_score->getXMLModel();
}

void ZoreduvDoc::lockXMLModel()
{
    m_score->lockXMLModel();
}

void ZoreduvDoc::unlockXMLodel()
{
    m_score->unlockXMLModel();
}

// A QModelIndex may become invalid when its model changes, so pass one freshly taken from the
// current getXMLModel() result, not one stored earlier.
void ZoreduvDoc::refreshXMLSubtree(const QModelIndex& index)
{
    m_score->refreshXMLSubtree(index);
}
