/*
 * Deletes a run of objects from a voice after writing them to an XML fragment, and rebuilds them
 * from that fragment on undo. The deleted objects are destroyed, not held, so undo creates new
 * ones and pointers to the old ones do not survive. The voice is remembered by system, stave and
 * voice index and looked up for each run.
 */
#include "scoreedit/CmdDeleteNotes.h"

#include "base/LibraryContext.h"
#include "fileformat/XmlValues.h"
#include "layout/FontTable.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ZipIndex.h"
#include "scoreedit/TPos.h"

CmdDeleteNotes::CmdDeleteNotes(VozOvudo* voice, int first, int end)
    : m_score(voice && voice->stave && voice->stave->system ? voice->stave->system->score : nullptr)
    , m_system(voice && voice->stave && voice->stave->system ? voice->stave->system->FindIndex() : 0)
    , m_stave(voice && voice->stave ? voice->stave->FindIndex() : 0)
    , m_voice(voice ? voice->FindIndex() : 0)
    , m_first(first)
    , m_end(end)
{
}

VozOvudo* CmdDeleteNotes::voice() const
{
    return m_score ? m_score->VoiceAt(TPos(m_system, m_stave, m_voice, 0, 0, 0, 0)) : nullptr;
}

bool CmdDeleteNotes::Redo(TPos&, int*)
{
    VozOvudo* v = voice();
    // The end is exclusive, so it may equal the object count. An empty range passes and writes a
    // fragment without children, which undo then ignores.
    if (!v || m_first < 0 || m_end > v->NNoteObjs())
        return false;
    if (const LibraryContext* impl = LibraryContext::instance())
        impl->fontTable().ResetExportIndices();
    // Runs from the back so that the indexes still to come stay valid: for the range 2 to 5 it
    // removes 4, 3 and 2. Going forward, removing 2 would shift the others down and the next step
    // would skip one.
    for (int i = m_end - 1; i >= m_first; --i)
        m_score->RemoveNoteObjNode(TPos(m_system, m_stave, m_voice, i, 0, 0, 0));

    setXmlWriteMode(6);
    setCurrentXmlScore(m_score);
    ZipIndex context;
    XmlNode fragment = XmlNode::createTopNode("voiceFragment");
    // The objects are written in voice order and before the deletion below, as the fragment is all
    // that remains of them.
    for (int i = m_first; i < m_end; ++i)
        v->GetNoteObj(i)->WriteZRDX(fragment, &context, -1);
    setCurrentXmlScore(nullptr);
    m_buffer.Write(context, fragment);

    for (int i = m_end - 1; i >= m_first; --i) {
        // The embedded files are released while the object still exists, as it is what names them.
        m_score->ReleaseEmbeddedFilesOfObj(v->GetNoteObj(i));
        delete v->RemoveNoteObjs(i, 1);
    }
    if (m_end > m_first)
        m_score->MarkSystemChanged(m_system, 0);
    return true;
}

void CmdDeleteNotes::Undo(TPos&, int*)
{
    VozOvudo* v = voice();
    if (!v)
        return;
    ZipIndex context;
    const XmlNode fragment = m_buffer.Read(context, "voiceFragment");
    if (fragment.isEmpty() || fragment.childCount() == 0)
        return;
    setCurrentXmlScore(m_score);
    VozOvudo::ReadNoteObjects(v, fragment, &context, m_first, false);
    setCurrentXmlScore(nullptr);
    // Bounded by the voice's count as well, in case the fragment gave back fewer objects than were
    // removed.
    for (int i = m_first; i < m_end && i < v->NNoteObjs(); ++i)
        m_score->WriteNoteObjNode(v->GetNoteObj(i), nullptr);
    m_score->MarkSystemChanged(m_system, 0);
}
