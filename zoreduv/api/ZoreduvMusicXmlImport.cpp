// The MusicXML import of openDoc (kinds 80 and 81): the converter writes a
// score file into a private temporary folder, the normal reader reads it,
// and the score is then settled like a new document: paper, redundant
// signatures, continued copies of the marks over the file's system breaks,
// brackets, margins, justification with the splitting of overfull systems
// (a split-off system keeping the later voices its bars write),
// arrangement and the document's nodes.
#include "api/ZoreduvImpl.h"

#include "api/ZoreduvDocSteps.h"

#include "drawobj/MetronomeMarkRow.h"
#include "model/DurationalObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "model/VozOvudoDrawObjSteps.h"
#include "musicxml/M2M.h"
#include "musicxml/MusicXmlLossKinds.h"
#include "musicxml/MusicXmlImport.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreOverfullSplit.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "utility/SystemErrorText.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

namespace {

// In a file that breaks its systems itself but gives no bar widths, the
// percentage of its room a system's bars may take at their closest spacing
// and still be compressed into it: compressed further, heads, accidentals
// and dots of neighbouring notes run into each other.
constexpr int kMusicXmlCompressionLimit = 104;

// The import losses of the open scores read from MusicXML, with the path
// they were read from.
struct ZoreduvImportLossEntry {
    QString path;
    MusicXmlLosses losses;
};

QHash<const Score*, ZoreduvImportLossEntry>& zoreduvImportLossTable()
{
    static QHash<const Score*, ZoreduvImportLossEntry> table;
    return table;
}

// The staff of a system that continues a staff of the system before: the
// one of the same staff layout, counted among the staves of that layout.
Stave* musicXmlFollowingStave(const ::System* system, int index, const ::System* next)
{
    const Stave* stave = system->GetStave(index);
    int occurrence = 0;
    for (int t = 0; t < index; ++t)
        occurrence += system->GetStave(t)->layoutIndex == stave->layoutIndex ? 1 : 0;
    for (int t = 0; t < next->NStaves(); ++t) {
        Stave* candidate = next->GetStave(t);
        if (candidate->layoutIndex == stave->layoutIndex && occurrence-- == 0)
            return candidate;
    }
    return nullptr;
}

// A slur, wedge or other spanning mark that runs over one of the file's own
// system breaks gets on the next system's first note the continued copy
// that the library makes where it breaks a system itself, so that it is
// drawn on every system it spans.
void musicXmlContinueAcrossSystemBreaks(Score* score)
{
    for (int s = 0; s + 1 < score->NSystems(); ++s) {
        const ::System* system = score->System(s);
        const ::System* next = score->System(s + 1);
        for (int t = 0; t < system->NStaves(); ++t) {
            Stave* stave = system->GetStave(t);
            Stave* follower = musicXmlFollowingStave(system, t, next);
            if (!follower)
                continue;
            for (int v = 0; v < qMin(stave->NVoices(), follower->NVoices()); ++v) {
                VozOvudo* voice = stave->GetVoice(v);
                voiceContinueDrawObjsAcrossSplit(voice, voice->NNoteObjs(), follower->GetVoice(v));
            }
        }
    }
}

// A system split off a wider one keeps every voice of that system. A
// staff's later voice that none of the split system's bars writes holds
// only the hidden rests the converter fills a voice's bars with where the
// voice writes nothing (and the fillers of the split): it is taken out, so
// that the system holds the voices its bars use, as a system the file
// breaks itself does (the converter gives a voice only to the systems it is
// written in). A staff keeps its first voice; a voice with a note, a shown
// rest, a mark or a syllable in the system stays.
bool musicXmlVoiceUnwritten(const VozOvudo* voice)
{
    for (const NoteObj* obj : voice->objects) {
        if (obj->NDrawObjs() > 0 || obj->hasLyrics())
            return false;
        if (!obj->IsDurational() || obj->IsFiller())
            continue;
        if (!obj->IsRest() || !static_cast<const DurationalObj*>(obj)->IsInvisible())
            return false;
    }
    return true;
}

void musicXmlDropUnwrittenVoices(::System* system)
{
    for (int t = 0; t < system->NStaves(); ++t) {
        Stave* stave = system->GetStave(t);
        bool dropped = false;
        for (int v = stave->NVoices() - 1; v > 0; --v) {
            if (!musicXmlVoiceUnwritten(stave->GetVoice(v)))
                continue;
            delete stave->RemoveVoice(v);
            dropped = true;
        }
        // The stems of a voice alone on its staff are free again.
        if (dropped && stave->NVoices() == 1)
            stave->GetVoice(0)->stemDir = 0;
    }
}

} // namespace

void zoreduvKeepImportLosses(const Score* score, const MusicXmlLosses& losses)
{
    if (!score)
        return;
    if (losses.kinds.isEmpty())
        zoreduvImportLossTable().remove(score);
    else
        zoreduvImportLossTable().insert(score, { score->PathName(), losses });
}

MusicXmlLosses zoreduvImportLosses(const Score* score)
{
    const auto found = zoreduvImportLossTable().constFind(score);
    // A score saved under another name is no longer that file's reading.
    if (found == zoreduvImportLossTable().constEnd() || found->path != score->PathName())
        return MusicXmlLosses();
    return found->losses;
}

void zoreduvForgetImportLosses(const Score* score)
{
    zoreduvImportLossTable().remove(score);
}

// Justification and splitting: every system is justified and synchronised
// once; a system whose content stays wider than its room is split, and only
// the systems the split made are justified and synchronised again before they
// are checked in turn. The systems behind them keep their layout, so the work
// grows with the number of systems, not with its square.
void ZoreduvImpl::justifyAndSplitSystems(Score* score, int compressionLimit)
{
    for (int s = 0; s < score->NSystems(); ++s)
        score->System(s)->flags |= ::System::JustifiedFlag;
    score->Synchronize(0);
    // Each split adds a system; a bound keeps a system that cannot be split
    // any further from looping.
    int splits = 0;
    const int maxSplits = 100000;
    int s = 0;
    while (s < score->NSystems()) {
        ::System* system = score->System(s);
        const bool fits =
            system->_systemPositions.isEmpty() || system->_systemPositions.last().x <= system->justifyWidth;
        const bool squeezed = compressionLimit > 0 && score->allowCompression
            && qint64(system->usedWidth) * 100 > qint64(system->justifyWidth) * compressionLimit;
        if (fits && !squeezed) {
            ++s;
            continue;
        }
        system->flags &= ~quint32(::System::JustifiedFlag);
        system->SynchVoices(false, false);
        const int before = score->NSystems();
        // Still too wide when compressed: split even where compressing would be tried first.
        splitOverfullSystem(*score, s, true);
        const int added = score->NSystems() - before;
        if (added <= 0 || splits++ >= maxSplits) {
            ++s;
            continue;
        }
        for (int k = s; k <= s + added; ++k)
            musicXmlDropUnwrittenVoices(score->System(k));
        score->HoldBarNumbers();
        bool moved = false;
        for (int k = s; k <= s + added; ++k) {
            score->synchPosition = k;
            score->System(k)->flags |= ::System::JustifiedFlag;
            moved = score->System(k)->SynchVoices(false, true);
        }
        // A system behind them is laid out again only when the last one moved its start.
        for (int k = s + added + 1; moved && k < score->NSystems(); ++k) {
            score->synchPosition = k;
            moved = score->System(k)->SynchVoices(false, true);
        }
        score->synchPosition = -1;
        score->ReleaseBarNumbers();
    }
}

Score* ZoreduvImpl::importMusicXML(const QString& path)
{
    Score* score = readMusicXML(path);
    if (!score)
        return nullptr;
    const int read = score->NSystems();
    // A file that breaks its systems itself but gives no bar widths (which
    // turn compression on already) may space its bars a little more tightly
    // than the score does: a system a little too wide is compressed into
    // its room, one much too wide is split.
    int compressionLimit = 0;
    if (read > 1 && !score->allowCompression) {
        score->allowCompression = true;
        compressionLimit = kMusicXmlCompressionLimit;
    }
    justifyAndSplitSystems(score, compressionLimit);
    finishMusicXMLImport(score);
    // A file that breaks its systems itself (more than one system read)
    // gives its systems and pages. Where a system is too wide for the page
    // at the library's spacing, it is split (the added systems are
    // counted); where a page's systems are too tall for the page, the
    // library begins a page the file does not (counted).
    if (read > 1) {
        int extraPages = 0;
        for (int page = 1; page < score->pageLastSystem.size(); ++page)
            extraPages += score->System(score->pageLastSystem.at(page - 1))->IsPageBreak() ? 0 : 1;
        MusicXmlLosses losses = zoreduvImportLosses(score);
        if (score->NSystems() > read)
            losses.add(musicXmlLossKey(MusicXmlLossKind::systemTooWide), score->NSystems() - read);
        if (extraPages > 0)
            losses.add(musicXmlLossKey(MusicXmlLossKind::pageTooFull), extraPages);
        zoreduvKeepImportLosses(score, losses);
    }
    return score;
}

Score* ZoreduvImpl::readMusicXML(const QString& path)
{
    const QSize paper = GetPaperSize(nullptr);
    // Every import writes into a folder of its own, removed when the import ends.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Importieren von %1:\n%2")
                         .arg(path, VezEdaviv::systemErrorText(folder.errorString())));
        return nullptr;
    }
    const QString outFolder = folder.path() + QLatin1Char('/');
    QString message;
    QVector<QPair<QString, int>> lost;
    if (MusicXMLImport_(path, outFolder, paper.width(), paper.height(), message, nullptr, &lost) != 0) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Importieren von %1:\n%2").arg(path, message));
        return nullptr;
    }
    const QString scoreFile = outFolder + M2M::outputName(path);
    Score* score = new Score;
    if (!score->LoadFile(scoreFile, QString())) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Lesen der roh importierten zovadav-Datei %1")
                         .arg(scoreFile));
        delete score;
        return nullptr;
    }
    score->pathName = path;
    score->fileType = path.endsWith(QLatin1String(".mxl")) ? Zoreduv::FileCompressedMusicXml : Zoreduv::FileMusicXml;
    MusicXmlLosses losses;
    for (const auto& entry : lost)
        losses.add(entry.first, entry.second);
    zoreduvKeepImportLosses(score, losses);
    score->ApplyPreferredPaperSize();
    for (int s = 0; s < score->NSystems(); ++s) {
        ::System* system = score->System(s);
        for (int t = 0; t < system->NStaves(); ++t) {
            Stave* stave = system->GetStave(t);
            for (int v = 0; v < stave->NVoices(); ++v)
                VozOvudo::RemoveRedundantSignatures(stave->GetVoice(v), nullptr, TPos(), nullptr);
        }
    }
    musicXmlContinueAcrossSystemBreaks(score);
    score->layout.SetNewDocBracketFlags();
    score->FitMarginsToSystems();
    return score;
}

void ZoreduvImpl::finishMusicXMLImport(Score* score)
{
    score->ArrangeSystems(false);
    TSelection all;
    all.SelectAll(score->zoreduvDoc, -1);
    score->AdjustDrawObjsToNotes(all);
    placeMetronomeMarksBesideWords(score);
    score->UpdateScoreNode(6);
    setNewDocPlacement(score);
    score->UpdateLayoutNode();
}
