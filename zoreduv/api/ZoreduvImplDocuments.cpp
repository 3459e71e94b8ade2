// The library's documents: creating an empty document or one from a template,
// opening score files, finding and closing open documents, the style of every
// open document. Saving lives in ZoreduvImplSave.cpp.
#include "api/ZoreduvImpl.h"

#include "api/ZoreduvDocSteps.h"
#include "base/ScoreStyleData.h"
#include "layout/CScoreLayout.h"
#include "layout/TLogFont.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreViewUpdates.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsAutoPlacement.h"

#include <QCoreApplication>
#include <QFile>

// Puts the language into the resource name, so "de" gives ":/zoreduv/templates/empty-de.zrdx" if
// that resource exists, and otherwise the "us" template. The fallback is returned without a check;
// if it were absent, openDoc would report the failure.
QString ZoreduvImpl::emptyTemplatePath(const QString& language)
{
    const QString pattern = QStringLiteral(":/zoreduv/templates/empty-%1.zrdx");
    const QString path = pattern.arg(language);
    return QFile::exists(path) ? path : pattern.arg(QStringLiteral("us"));
}

// Copies the placement values of a fresh property set, switched to its new-document state, into
// the score's layout. It writes only layout fields, so callers update the node afterwards:
// createEmptyDoc through UpdateScoreNode, importMidiFile through UpdateLayoutNode.
void ZoreduvImpl::setNewDocPlacement(Score* score)
{
    ScorePropsAutoPlacement autoPlacement;
    autoPlacement.setNewDoc();
    score->layout.autoPlacementVersion = autoPlacement.general.version;
    score->layout.breathMarkDistY = autoPlacement.breathmark.distY;
    score->layout.breathMarkLiftToNextNote = autoPlacement.breathmark.liftToNextNote;
    score->layout.SetNewDocBracketFlags();
}

// The detected kind, not the file suffix alone, picks the path: MusicXML is converted by the
// import, everything else is read by a new Score. Each failure returns null before the list is
// touched, so m_documents holds only documents that loaded.
ZoreduvDoc* ZoreduvImpl::openDoc(const QString& path, const QString& name)
{
    const int kind = Score::FileKind(path, name);
    if (kind == Zoreduv::FileUnreadable) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Datei konnte nicht geöffnet werden (nicht vorhanden oder ungültiges Format): %1")
                         .arg(path));
        return nullptr;
    }
    if (kind == Zoreduv::FileEmpty) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Datei ist leer: %1").arg(path));
        return nullptr;
    }

    Score* score = nullptr;
    if (kind == Zoreduv::FileMusicXml || kind == Zoreduv::FileCompressedMusicXml) {
        score = importMusicXML(path);
        if (!score)
            return nullptr;
        score->CountStaveLayoutUsage();
    } else {
        QString why;
        // Kinds the reader refuses, such as MIDI, end here with their own reason, before a Score
        // is allocated.
        if (!zoreduvReaderKnowsKind(kind, &why)) {
            setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Lesen von Datei %1: %2").arg(path, why));
            return nullptr;
        }
        score = new Score;
        if (!score->LoadFile(path, name)) {
            // The reason is stored in the score itself, so it must be copied before the delete.
            setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Lesen von Datei %1: %2").arg(path, score->lastError));
            delete score;
            return nullptr;
        }
    }
    m_documents.append(score->zoreduvDoc);
    return score->zoreduvDoc;
}

ZoreduvDoc* ZoreduvImpl::createEmptyDoc(const QString& name)
{
    ZoreduvDoc* doc = openDoc(emptyTemplatePath(m_language), QString());
    if (!doc)
        return nullptr;
    Score* score = ZoreduvDoc::score(doc);
    // From here on findDoc matches the new document by this name; nothing is written to disk yet.
    score->pathName = name;
    score->fileType = Zoreduv::FileScoreXml;

    // Instrument names and the lyrics of the first voice in the default text font.
    score->layout.nameFont.Set(TLogFont(TLogFont::TextFont));
    // The order of the tests matters: each count is checked before element 0 is fetched, so a
    // template without systems, staves or voices just keeps its fonts.
    if (score->NSystems() > 0 && score->System(0)->NStaves() > 0 && score->System(0)->GetStave(0)->NVoices() > 0) {
        VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
        for (FontRef& font : voice->fonts)
            font.Set(TLogFont(TLogFont::TextFont));
    }

    score->SetEncodingSoftware();
    score->useAutoPlacement = true;
    score->layout.slurTie.mayMoveTowardsHead = true;
    setNewDocPlacement(score);

    score->UpdateScoreNode(6);
    score->layout.CalcNameWidths();
    score->ArrangeSystems(true);
    score->Synchronize(0);
    return doc;
}

// Loads the template as an ordinary document, which also lists it as open, then strips its
// contents. The arranging and the stave count come after the deletion so that they work on the
// emptied score.
ZoreduvDoc* ZoreduvImpl::createDocFromTemplate(const QString& path)
{
    ZoreduvDoc* doc = openDoc(path, QString());
    if (!doc)
        return nullptr;
    Score* score = ZoreduvDoc::score(doc);
    score->DeleteContents(true);
    score->RebuildZipIndex();
    score->ArrangeSystems(true);
    score->Synchronize(0);
    score->CountStaveLayoutUsage();
    score->UpdateScoreNode(6);
    return doc;
}

// Compares the path as an exact string, so two spellings of one file do not match. PDF documents
// fail the cast and are skipped; among equal paths the one opened first wins.
ZoreduvDoc* ZoreduvImpl::findDoc(const QString& path) const
{
    for (ZoreduvAbstractDoc* abstractDoc : m_documents) {
        ZoreduvDoc* doc = qobject_cast<ZoreduvDoc*>(abstractDoc);
        if (doc && ZoreduvDoc::score(doc)->pathName == path)
            return doc;
    }
    return nullptr;
}

// Looks the pointer up without dereferencing it, which lets closeDoc and startSave turn away null
// or an already closed document.
bool ZoreduvImpl::isOpenDoc(const ZoreduvAbstractDoc* doc) const
{
    return doc && m_documents.contains(const_cast<ZoreduvAbstractDoc*>(doc));
}

void ZoreduvImpl::closeDoc(ZoreduvAbstractDoc* doc)
{
    if (!isOpenDoc(doc))
        return;
    // Listeners are told first, while the document, its score and its views still exist.
    emit doc->si_destroying();
    ZoreduvDoc* scoreDoc = qobject_cast<ZoreduvDoc*>(doc);
    if (!scoreDoc) {
        zoreduvClosePdfDoc(doc);
        m_documents.removeAll(doc);
        return;
    }
    Score* score = ZoreduvDoc::score(scoreDoc);
    // Views are detached and the list entry removed before the score goes, so neither is left
    // pointing at freed memory.
    zoreduvDetachViews(score);
    m_documents.removeAll(doc);
    zoreduvForgetImportLosses(score);
    delete score;
}

QString ZoreduvImpl::mkExtractSingleDefaultName(ZoreduvDoc* doc) const
{
    const Score* score = ZoreduvDoc::score(doc);
    return score ? score->SingleDefaultName() : QString();
}

// Gives each distinct style once, in order of first appearance: styles A, B, A yield A, B. A PDF
// document reaches ZoreduvDoc::score as null, so the loop relies on that call accepting null.
QList<ScoreStyleData> ZoreduvImpl::docStyles() const
{
    QList<ScoreStyleData> styles;
    for (ZoreduvAbstractDoc* abstractDoc : m_documents) {
        const Score* score = ZoreduvDoc::score(qobject_cast<ZoreduvDoc*>(abstractDoc));
        if (score && !styles.contains(score->layout.style))
            styles.append(score->layout.style);
    }
    return styles;
}
