/*
 * Sets up, resets and tears down a score document, and tells a file's kind from its name and first
 * bytes. The constructor creates the helper objects and the page-object system, which live until
 * the destructor, while normal systems come and go through OnNewDocument and DeleteContents. Edits
 * end in CloseUndoCmd, which closes the undo step and reports the changed pages. After a change to
 * spacingAbs or spacingRel, UpdateSizeTable has to run, because sizeTable is derived from them.
 */
#include "scoredoc/Score.h"
#include "model/ModelGeneration.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "fileformat/StreamArchive.h"
#include "layout/ZoreduvGallery.h"
#include "layout/ZoreduvLayout.h"
#include "model/MeterObj.h"
#include "model/NoteObj.h"
#include "model/PageBackgroundObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/ScoreViewUpdates.h"
#include "scoredoc/ZrdXMLModel.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QFile>

Score::Score()
    : changeCollector(this, [this](int first, int last, int flags, bool undoRedo) {
          // The collector is a member of this score, so the captured pointer stays valid as long
          // as the callback exists.
          finishDocChangeNow(first, last, flags, undoRedo);
      }),
      layout(this, 1, 4),
      voiceExtraction(this)
{
    zoreduvDoc = new ZoreduvDoc(this);
    zoreduvLayout = new ZoreduvLayout(this);
    zoreduvGallery = new ZoreduvGallery(this);
    lastBackupTime = elapsedSecs();
    UpdateSizeTable();

    // This system stays outside the systems list. Its first voice starts with the page background,
    // which DeleteContents looks up at index 0.
    pageObjectsSystem = new ::System(this, ::System::KindPageObjects);
    Stave* stave = pageObjectsSystem->GetStave(0);
    stave->pageObjStave = true;
    stave->GetVoice(0)->InsertElem(new PageBackgroundObj, -1);

    if (const LibraryContext* impl = LibraryContext::instance())
        encodingSoftware = impl->encodingSoftware().toStdWString();
    clearing = false;
    undoList.SetMaxSteps(100);
}

Score::~Score()
{
    raiseModelGeneration();
    // No view may keep showing a deleted score.
    zoreduvDetachViews(this);
    undoList.FlushAll();
    // With the lock count at 0, releaseXmlModel deletes the model instead of detaching it; one
    // detached earlier is deleted separately below.
    xmlLockCount = 0;
    releaseXmlModel();
    if (detachedXmlModel) {
        delete detachedXmlModel;
        detachedXmlModel = nullptr;
    }
    // Runs while pageObjectsSystem still exists, because a full clearing also empties the page
    // background.
    Score::DeleteContents(false);
    delete pageObjectsSystem;
    pageObjectsSystem = nullptr;
    delete zoreduvDoc;
    zoreduvDoc = nullptr;
    delete zoreduvLayout;
    zoreduvLayout = nullptr;
    delete zoreduvGallery;
    zoreduvGallery = nullptr;
}

bool Score::OnNewDocument()
{
    if (!CMapDocument::OnNewDocument())
        return false;
    qDeleteAll(systems);
    systems.clear();
    systems.append(new ::System(this, ::System::KindNormal));

    VozOvudo* voice = systems.at(0)->GetStave(0)->GetVoice(0);
    voice->InsertElem(new MeterObj(Meter(4, 2)), 1);

    systems.at(0)->SynchVoices(false, false);
    ArrangeSystems(false);
    return true;
}

bool Score::OnSaveDocument(const QString& /*path*/)
{
    // Scores are saved by the score file writer.
    return false;
}

void Score::DeleteContents(bool keepFirstSystem)
{
    clearing = true;

    // These values repeat the field initialisers in Score.h, so a changed default has to be
    // changed in both places.
    firstPageNumber = 1;
    barNumbersAtSystems = false;
    barNumbersFrame = 0;
    barNumbersX = 2;
    barNumbersY = 7;
    barNumbersFont = FontRef();
    barIntervalOn = false;
    barNumbersFilled = false;
    barInterval = 5;
    barNumbersLineWidth = 1;
    barNumbersFillOpacity = 255;
    barNumbersLineColor = 0;
    barNumbersFillColor = 0x00FFFFFF;
    beamFlatteningFrom = 49;
    beamFlatteningTo = 29;
    beamFlatteningFromMax = 148;
    beamFlatteningToMax = 55;
    spacingRel = 75;
    spacingAbs = 16;
    useRealSize = true;
    useLyricsSize = true;

    const int keep = keepFirstSystem ? 1 : 0;
    // Each system leaves the list before it is deleted, so the list holds no dangling pointer
    // while the destructor runs.
    while (systems.size() > keep)
        delete systems.takeLast();

    if (keepFirstSystem && !systems.isEmpty()) {
        ::System* first = systems.at(0);
        first->flags &= ~quint32(::System::JustifiedFlag | ::System::JustifiedSingleFlag);
        for (int s = first->NStaves() - 1; s >= 0; --s) {
            Stave* stave = first->GetStave(s);
            for (int v = stave->NVoices() - 1; v >= 0; --v) {
                VozOvudo* voice = stave->GetVoice(v);
                int run = 0;
                // Counts the unbroken run of clefs, keys and meters at the start of the voice. For
                // clef, key, note, clef the run is 2, and the note and the second clef are
                // deleted.
                while (run < voice->objects.size()) {
                    const int type = voice->objects.at(run)->Type();
                    if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
                        break;
                    ++run;
                }
                while (voice->objects.size() > run)
                    delete voice->objects.takeLast();
            }
        }
    } else if (!keepFirstSystem && pageObjectsSystem) {
        // The background object itself stays, and with it the object that page-level drawing
        // objects hang on; just its drawing objects go.
        VozOvudo* pageVoice = pageObjectsSystem->GetStave(0)->GetVoice(0);
        if (NoteObj* background = pageVoice->GetNoteObj(0)) {
            background->DeleteDrawObjs();
        }
    }

    qDeleteAll(galleryObjects);
    galleryObjects.clear();
    galleryNames.clear();

    author.clear();
    comment.clear();
    encodingSoftware.clear();
    keywords.clear();

    clearing = false;
    RebuildZipIndex();
}

int Score::FileKind(const QString& path, const QString& name)
{
    // The name serves for the extension test alone; the bytes are read from path.
    const QString fileName = name.isEmpty() ? path : name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return KindUnknown;
    // Tested before the extension, so an empty ".xml" file counts as empty and not as MusicXML.
    if (file.size() == 0)
        return KindEmpty;
    if (fileName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".musicxml"), Qt::CaseInsensitive))
        return KindMusicXml;

    StreamArchive ar(&file, StreamArchive::MODE_LOAD);
    unsigned char head[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    ar.readRaw(head, 4);
    // Put together byte by byte, lowest first, so the value does not depend on the machine's byte
    // order.
    const quint32 v = quint32(head[0]) | quint32(head[1]) << 8 | quint32(head[2]) << 16 | quint32(head[3]) << 24;
    if (v == 0x74B3E289u || v == 0x74B3E28Au || v == 0x74B3E28Bu)
        return KindOldBinary;
    if (head[0] == 'z' && head[1] == 'r' && head[2] == 'd' && head[3] == '3') {
        ar.readRaw(head + 4, 4);
        const unsigned char* r = head + 4;
        if (r[0] == '/' && r[1] == 'r' && r[2] == '0' && r[3] == '0')
            return KindStreamR00;
        if (r[0] == '/' && r[1] == 'r' && r[2] == '0' && r[3] == '1')
            return KindStreamR01;
        if (r[0] == '-' && r[1] == 'v' && r[2] == ':') {
            // Any letter from 'b' upwards counts as the later form: "zrd3-v:c" gives KindStreamVb.
            if (r[3] == 'a')
                return KindStreamVa;
            if (r[3] >= 'b')
                return KindStreamVb;
        }
        return KindUnknown;
    }
    // The zip signature "PK" is 0x50 0x4B, hence 0x4B50 with the lowest byte first. The content is
    // not looked into, so a zip file with another extension stays unknown.
    if ((v & 0xFFFF) == 0x4B50) {
        if (fileName.endsWith(QLatin1String(".zrdx"), Qt::CaseInsensitive))
            return KindScoreFile;
        if (fileName.endsWith(QLatin1String(".mxl"), Qt::CaseInsensitive))
            return KindCompressedMusicXml;
    }
    return KindUnknown;
}

::System* Score::System(int index) const
{
    if (index == -1)
        return pageObjectsSystem;
    if (index >= 0 && index < systems.size())
        return systems.at(index);
    return nullptr;
}

void Score::Update(int flags)
{
    // Flags may be combined, and 9 asks for both steps; the arrangement then runs before the
    // numbering.
    if (flags & UpdateArrange)
        ArrangeSystems(true);
    if (flags & UpdateBarNumbers)
        ComputeBarNumbers();
}

void Score::AddView(ZoreduvView* view)
{
    if (!views.contains(view))
        views.append(view);
}

bool Score::CloseUndoCmd(const QString& stepName, int firstPage, int lastPage, int flags)
{
    // Without an open step nothing is reported and modified stays as it was, yet the call
    // succeeds.
    if (undoList.closed)
        return true;
    undoList.Close(stepName);
    // Has to follow Close, which can push old steps out of the history at the step limit.
    forgetDroppedScoreCommand();
    finishDocChange(firstPage, lastPage, flags, false);
    modified = true;
    return true;
}

bool Score::CombineUndoRedoSteps(int first, int last, const QString& stepName)
{
    return undoList.Combine(first, last, stepName);
}

QSize Score::CursorSize(bool wide) const
{
    // Four line distances are the height of a five-line staff.
    return QSize(wide ? 75 : 50, 4 * layout.normalLineDist);
}

void Score::UpdateSizeTable()
{
    // The limit is written back to the field, not just used for the calculation.
    if (spacingAbs > 32)
        spacingAbs = 32;
    // Works in thousandths to keep precision over the repeated rounding. Each step adds 9.05
    // percent, so eight steps nearly double the value: spacingAbs 0 gives a base of 480, and 16
    // gives 1919.
    int v = 480000;
    for (int i = 0; i < spacingAbs; ++i)
        v = mulDivRound(v, 10905, 10000);
    const int base = v / 1000;
    // Entry 0 lies one ratio step above the base, about 2559 for 1919 at 75 percent. It is
    // computed before the limit below, so a ratio above 100 still affects it.
    sizeTable[0] = mulDivRound(base, 100, spacingRel);
    if (spacingRel > 100)
        spacingRel = 100;
    int value = base;
    // Entry 1 is the base and each further entry is spacingRel percent of the one before: 1919,
    // 1439, 1079 and so on. The limit of 100 keeps the row from rising.
    for (int k = 1; k <= 8; ++k) {
        sizeTable[k] = value;
        value = mulDivRound(value, spacingRel, 100);
    }
}
