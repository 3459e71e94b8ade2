#include "python/ZoreduvPyScoreModel.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/Interval.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/DrawObjList.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/MeterObj.h"
#include "model/ModelGeneration.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "python/ZoreduvPyModule.h"
#include "python/ZoreduvPyScoreReplace.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>
#include <QSvgGenerator>

#include <climits>

namespace zovadavscore {

namespace {

// The capsule kinds: one per kind of model object a script can hold.
const char* const kindScore = "zovadav.score";
const char* const kindSystem = "zovadav.system";
const char* const kindStave = "zovadav.staff";
const char* const kindVoice = "zovadav.voice";
const char* const kindNoteObj = "zovadav.noteObj";
const char* const kindHead = "zovadav.head";

PyObject* scoreModelInt(qint64 value)
{
    RororizideraInterface* py = pyBridge();
    return py ? py->pyIntFromLong(value) : nullptr;
}

PyObject* scoreModelText(const QString& text)
{
    RororizideraInterface* py = pyBridge();
    const QByteArray bytes = toScriptText(text);
    return py ? py->pyStringFromStringAndSize(bytes.constData(), bytes.size()) : nullptr;
}

// A handle of the current model generation; None for a null pointer.
PyObject* scoreModelHandle(const void* pointer, const char* kind)
{
    RororizideraInterface* py = pyBridge();
    return py ? py->pyCObjectFromVoidPtr(const_cast<void*>(pointer), kind, modelGeneration()) : nullptr;
}

bool scoreModelIsOpenScore(const void* pointer);

// The object of a handle; null for None, another kind, no handle at all, or
// a handle made before the last deletion of a model object. A score handle
// instead stays valid as long as its score is the active one or that of a
// document the library has open (saving, for one, makes and deletes objects
// of its own, which must not retire the score a script works on).
void* scoreModelPointer(PyObject* handle, const char* kind)
{
    RororizideraInterface* py = pyBridge();
    if (!py || !handle)
        return nullptr;
    qint64 generation = 0;
    void* pointer = py->pyCObjectAsVoidPtr(handle, kind, &generation);
    if (kind == kindScore)
        return scoreModelIsOpenScore(pointer) ? pointer : nullptr;
    return generation == modelGeneration() ? pointer : nullptr;
}

template <typename T>
T* scoreModelArg(PyObject* args, const char* kind)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    if (!py || !py->pyArgParseTuple(args, "O", &handle))
        return nullptr;
    return static_cast<T*>(scoreModelPointer(handle, kind));
}

template <typename T>
T* scoreModelArgIndex(PyObject* args, const char* kind, int& index)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    index = 0;
    if (!py || !py->pyArgParseTuple(args, "Oi", &handle, &index))
        return nullptr;
    return static_cast<T*>(scoreModelPointer(handle, kind));
}

// The parsed handle of kind and the object argument after it.
template <typename T>
T* scoreModelArgObject(PyObject* args, const char* kind, PyObject*& object)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    object = nullptr;
    if (!py || !py->pyArgParseTuple(args, "OO", &handle, &object))
        return nullptr;
    return static_cast<T*>(scoreModelPointer(handle, kind));
}

// A dictionary item that is an int within min .. max; false for a missing
// item, another type or a value outside the range.
bool scoreModelDictInt(PyObject* dict, const char* key, int min, int max, int& value)
{
    RororizideraInterface* py = pyBridge();
    PyObject* item = py ? py->pyDictGetItemString(dict, key) : nullptr;
    if (!item || !py->pyIntCheck(item))
        return false;
    const qint64 read = py->pyIntAsLong(item);
    if (read < min || read > max)
        return false;
    value = int(read);
    return true;
}

// Sets or clears the bits of a system's flag word.
void scoreModelSetFlag(System* system, quint32 bits, bool on)
{
    system->flags = on ? (system->flags | bits) : (system->flags & ~bits);
}

// The score whose tree holds a note object's element; null for an object
// outside a score.
Score* scoreModelScoreOf(const NoteObj* object)
{
    const Stave* stave = object && object->voice ? object->voice->stave : nullptr;
    return stave && stave->system ? stave->system->score : nullptr;
}

// A graphic object made from a script's dictionary: its "type" names the
// kind, the object reads the rest; null when the kind is unknown or the
// object refuses the dictionary.
DrawObj* scoreModelDrawObjFromDict(PyObject* dict)
{
    RororizideraInterface* py = pyBridge();
    if (!py || !py->pyDictCheck(dict))
        return nullptr;
    PyObject* type = py->pyDictGetItemString(dict, "type");
    if (!type || !py->pyStringCheck(type))
        return nullptr;
    DrawObj* made = CreateDrawObj(fromScriptText(py->pyStringAsString(type)));
    if (made && !made->ReadPyDict(dict)) {
        delete made;
        made = nullptr;
    }
    return made;
}

Score* scoreModelActiveScore()
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    ZoreduvView* view = impl ? impl->activeView() : nullptr;
    return view ? ZoreduvDoc::score(view->doc()) : nullptr;
}

// Compares pointers only: a score that is gone is never dereferenced.
bool scoreModelIsOpenScore(const void* pointer)
{
    if (!pointer)
        return false;
    if (pointer == scoreModelActiveScore())
        return true;
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    if (!impl)
        return false;
    for (ZoreduvAbstractDoc* abstract : impl->documents()) {
        const auto* doc = dynamic_cast<const ZoreduvDoc*>(abstract);
        if (doc && ZoreduvDoc::score(doc) == pointer)
            return true;
    }
    return false;
}

} // namespace

// ---- 15 _activeScore (): int 0 without an active score
PyObject* activeScore(PyObject*, PyObject*)
{
    Score* score = scoreModelActiveScore();
    return score ? scoreModelHandle(score, kindScore) : scoreModelInt(0);
}

// ---- 21 _Score_write (score, path, flag): a copy in the current score file
// format (flag non-zero) or the older stream format; the document keeps its
// path, kind and modified state, and the outcome stays in the library
PyObject* scoreWrite(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    const char* path = nullptr;
    int current = 0;
    if (!py || !py->pyArgParseTuple(args, "Osi", &handle, &path, &current))
        return scoreModelInt(0);
    Score* score = static_cast<Score*>(scoreModelPointer(handle, kindScore));
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    if (score && impl && score->zoreduvDoc) {
        const int kind = current ? Zoreduv::FileScoreXml : Zoreduv::FileStream;
        impl->saveDoc(score->zoreduvDoc, fromScriptText(path), kind, nullptr, true, false, -1, -1);
    }
    return scoreModelInt(0);
}

namespace {

// The score and path arguments of the two reading functions; null when they
// do not parse or the handle names no open score.
Score* scoreModelReadArgs(PyObject* args, QString& path)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    const char* text = nullptr;
    if (!py || !py->pyArgParseTuple(args, "Os", &handle, &text))
        return nullptr;
    path = fromScriptText(text);
    return static_cast<Score*>(scoreModelPointer(handle, kindScore));
}

// After the score's content was replaced: the undo history goes (its steps
// belong to the old content), and the document counts as changed until it
// is saved, since its file no longer holds what it shows.
void scoreModelForgetHistory(Score* score)
{
    score->FlushUndoRedo();
    score->undoList.savedPos = -1;
}

} // namespace

// ---- 22 _Score_read (score, path): the score's content replaced by the
// file's, laid out and shown; a file that cannot be read leaves the score as
// it was. Without a script undo step the history goes too: its steps belong
// to the content that was replaced
PyObject* scoreRead(PyObject*, PyObject* args)
{
    QString path;
    Score* score = scoreModelReadArgs(args, path);
    if (!score)
        return scoreModelInt(0);
    score->prepareDocChange(true, false);
    if (replaceScoreFromFile(*score, path)) {
        if (!score->pendingScoreCommand)
            scoreModelForgetHistory(score);
        score->finishDocChange(0, INT_MAX, 15, false);
    }
    return scoreModelInt(0);
}

// ---- 23 _Score_replaceUndoable (score, path): the score's content replaced
// by the file's and the whole undo history, the run's own step included,
// emptied; the run's end lays the score out and updates its views
PyObject* scoreReplaceUndoable(PyObject*, PyObject* args)
{
    QString path;
    Score* score = scoreModelReadArgs(args, path);
    if (score && replaceScoreFromFile(*score, path))
        scoreModelForgetHistory(score);
    return scoreModelInt(0);
}

// ---- 24 _Score_nSystems (score)
PyObject* scoreNSystems(PyObject*, PyObject* args)
{
    Score* score = scoreModelArg<Score>(args, kindScore);
    return scoreModelInt(score ? score->NSystems() : 0);
}

// ---- 25 _Score_nPages (score)
PyObject* scoreNPages(PyObject*, PyObject* args)
{
    Score* score = scoreModelArg<Score>(args, kindScore);
    return scoreModelInt(score && score->zoreduvDoc ? score->zoreduvDoc->numPages() : 0);
}

// ---- 26 _Score_title (score, flag): the file path; the flag changes nothing
PyObject* scoreTitle(PyObject*, PyObject* args)
{
    int flag = 0;
    Score* score = scoreModelArgIndex<Score>(args, kindScore, flag);
    return scoreModelText(score ? score->PathName() : QString());
}

// ---- 27 _Score_voiceList (score): the stave layouts' descriptions
PyObject* scoreVoiceList(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    Score* score = scoreModelArg<Score>(args, kindScore);
    const int count = score ? score->layout.NStaveLayouts() : 0;
    PyObject* result = py ? py->pyTupleNew(count) : nullptr;
    if (!result)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        const CStaveLayout* layout = score->layout.StaveLayout(i);
        py->pyTupleSetItemRaw(result, i, scoreModelText(layout ? QString::fromStdWString(layout->description)
                                                               : QString()));
    }
    return result;
}

// ---- 28 _Score_system (score, i)
PyObject* scoreSystem(PyObject*, PyObject* args)
{
    int index = 0;
    Score* score = scoreModelArgIndex<Score>(args, kindScore, index);
    // Index -1 would be the page-objects system, which scripts do not see.
    const bool inRange = score && index >= 0 && index < score->NSystems();
    return scoreModelHandle(inRange ? score->System(index) : nullptr, kindSystem);
}

// ---- 29 _Score_deleteTaggedGraphics (score, tag "high-low"): every graphic
// object of the score with that tag goes (and is deleted: nothing else keeps it)
PyObject* scoreDeleteTaggedGraphics(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    const char* tag = nullptr;
    if (!py || !py->pyArgParseTuple(args, "Os", &handle, &tag))
        return scoreModelInt(0);
    Score* score = static_cast<Score*>(scoreModelPointer(handle, kindScore));
    if (!score)
        return scoreModelInt(0);
    const QString wanted = fromScriptText(tag);
    for (int s = 0; s < score->NSystems(); ++s) {
        System* system = score->System(s);
        for (int st = 0; st < system->NStaves(); ++st) {
            Stave* stave = system->GetStave(st);
            for (int v = 0; v < stave->NVoices(); ++v) {
                VozOvudo* voice = stave->GetVoice(v);
                for (int o = 0; o < voice->NNoteObjs(); ++o) {
                    NoteObj* object = voice->GetNoteObj(o);
                    if (!object->IsMusical() || !object->DrawObjs())
                        continue;
                    bool removed = false;
                    for (int d = object->DrawObjs()->size() - 1; object->DrawObjs() && d >= 0; --d) {
                        DrawObj* drawObj = object->DrawObjs()->at(d);
                        if (drawObj->TagText() != wanted)
                            continue;
                        object->RemoveDrawObj(drawObj);
                        delete drawObj;
                        removed = true;
                    }
                    if (removed)
                        score->UpdateNoteObjNode(object, nullptr);
                }
            }
        }
    }
    return scoreModelInt(0);
}

// ---- 30 _Score_registerUndo (score, name): opens the run's undo step; the
// at sign alone empties the undo and redo history instead
PyObject* scoreRegisterUndo(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    const char* name = nullptr;
    if (!py || !py->pyArgParseTuple(args, "Os", &handle, &name))
        return scoreModelInt(0);
    Score* score = static_cast<Score*>(scoreModelPointer(handle, kindScore));
    if (!score)
        return scoreModelInt(0);
    if (qstrcmp(name, "@") == 0)
        score->FlushUndoRedo();
    else if (!score->pendingScoreCommand)   // the first name of a run stays
        score->RegisterUndo(fromScriptText(name));
    return scoreModelInt(0);
}

// ---- 31 _Score_exportGraphics (score, path, -, page, resolution, -, quality):
// one page as SVG or raster image, or the whole score as PDF, through the
// view that shows the score; a file is replaced only once the new one is whole
PyObject* scoreExportGraphics(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    const char* path = nullptr;
    int unused1 = 0, page = 0, dpi = 0, unused2 = 0, quality = 0;
    if (!py || !py->pyArgParseTuple(args, "Osiiiii", &handle, &path, &unused1, &page, &dpi, &unused2, &quality))
        return scoreModelInt(0);
    Score* score = static_cast<Score*>(scoreModelPointer(handle, kindScore));
    if (!score)
        return scoreModelInt(0);
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    ZoreduvView* view = impl ? impl->activeView() : nullptr;
    if (!view || ZoreduvDoc::score(view->doc()) != score)
        view = score->Views().isEmpty() ? nullptr : score->Views().first();
    if (!view)
        return scoreModelInt(0);

    const QString fileName = QString::fromUtf8(path);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool ok = false;
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("pdf")) {
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return scoreModelInt(0);
        if (suffix == QLatin1String("svg")) {
            QSvgGenerator generator;
            generator.setOutputDevice(&file);
            generator.setTitle(QCoreApplication::translate("Zoreduv_misc", "Zovadav Notensatz"));
            generator.setDescription(QCoreApplication::translate("Zoreduv_misc", "Seite %1").arg(page + 1));
            ok = view->saveSVG(&generator, page);
        } else {
            QPdfWriter writer(&file);
            ok = view->savePDF(&writer);
        }
        ok = ok && file.commit();
    } else {
        ok = view->saveImage(fileName, page, dpi, quality);
    }
    return scoreModelInt(ok ? 1 : 0);
}

// ---- 32 _Score_isUsingAutoPlacement (score)
PyObject* scoreIsUsingAutoPlacement(PyObject*, PyObject* args)
{
    Score* score = scoreModelArg<Score>(args, kindScore);
    return scoreModelInt(score && score->useAutoPlacement ? 1 : 0);
}

// ---- 33 _System_nStaves (system)
PyObject* systemNStaves(PyObject*, PyObject* args)
{
    System* system = scoreModelArg<System>(args, kindSystem);
    return scoreModelInt(system ? system->NStaves() : 0);
}

// ---- 34 _System_staff (system, i)
PyObject* systemStaff(PyObject*, PyObject* args)
{
    int index = 0;
    System* system = scoreModelArgIndex<System>(args, kindSystem, index);
    const bool inRange = system && index >= 0 && index < system->NStaves();
    return scoreModelHandle(inRange ? system->GetStave(index) : nullptr, kindStave);
}

// ---- 35 _System_staffIndexFromDescr (system, description): -1 when none
PyObject* systemStaffIndexFromDescr(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    const char* text = nullptr;
    if (!py || !py->pyArgParseTuple(args, "Os", &handle, &text))
        return scoreModelInt(-1);
    System* system = static_cast<System*>(scoreModelPointer(handle, kindSystem));
    if (!system)
        return scoreModelInt(-1);
    const std::wstring description = fromScriptText(text).toStdWString();
    for (int i = 0; i < system->NStaves(); ++i) {
        const CStaveLayout* layout = system->GetStave(i)->Layout();
        if (layout && layout->description == description)
            return scoreModelInt(i);
    }
    return scoreModelInt(-1);
}

// ---- 36 _System_getAttributes (system): the single-mode values only where
// they differ from their main value
PyObject* systemGetAttributes(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    System* system = scoreModelArg<System>(args, kindSystem);
    PyObject* dict = py ? py->pyDictNew() : nullptr;
    if (!dict || !system)
        return dict;
    const auto flag = [system](quint32 bit) { return (system->flags & bit) ? 1 : 0; };
    const auto put = [py, dict](const char* key, qint64 value) {
        py->pyDictSetItemString(dict, key, scoreModelInt(value));
    };
    put("tempo", static_cast<qint64>(system->Tempo(0)));
    put("beamGrouping", system->beamGrouping);
    put("pageBreak", flag(System::PageBreakFlag));
    if (flag(System::PageBreakSingleFlag) != flag(System::PageBreakFlag))
        put("pageBreakSingle", flag(System::PageBreakSingleFlag));
    put("leftIndent", system->leftIndent);
    if (system->leftIndentSingle != system->leftIndent)
        put("leftIndentSingle", system->leftIndentSingle);
    put("rightIndent", system->rightIndent);
    if (system->rightIndentSingle != system->rightIndent)
        put("rightIndentSingle", system->rightIndentSingle);
    put("bracketColor", system->bracketColor);
    put("justified", flag(System::JustifiedFlag));
    if (flag(System::JustifiedSingleFlag) != flag(System::JustifiedFlag))
        put("justifiedSingle", flag(System::JustifiedSingleFlag));
    put("instrNotation", (system->flags >> 4) & 3);
    return dict;
}

// ---- 37 _System_setAttributes (system, dictionary): keys in this order, so
// a single-mode value given with its main value wins; a value of another
// type or out of range changes nothing
PyObject* systemSetAttributes(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* dict = nullptr;
    System* system = scoreModelArgObject<System>(args, kindSystem, dict);
    if (!system || !py->pyDictCheck(dict))
        return scoreModelInt(0);
    int v = 0;
    if (scoreModelDictInt(dict, "tempo", 10, 720, v))
        system->SetTempo(float(v), 0);
    if (scoreModelDictInt(dict, "beamGrouping", 0, 4, v))
        system->beamGrouping = quint8(v);
    if (scoreModelDictInt(dict, "pageBreak", 0, 1, v))
        scoreModelSetFlag(system, System::PageBreakFlag | System::PageBreakSingleFlag, v != 0);
    if (scoreModelDictInt(dict, "pageBreakSingle", 0, 1, v))
        scoreModelSetFlag(system, System::PageBreakSingleFlag, v != 0);
    if (scoreModelDictInt(dict, "leftIndent", -1, 99, v))
        system->leftIndent = system->leftIndentSingle = v;
    if (scoreModelDictInt(dict, "leftIndentSingle", -1, 99, v))
        system->leftIndentSingle = v;
    if (scoreModelDictInt(dict, "rightIndent", -1, 99, v))
        system->rightIndent = system->rightIndentSingle = v;
    if (scoreModelDictInt(dict, "rightIndentSingle", -1, 99, v))
        system->rightIndentSingle = v;
    if (scoreModelDictInt(dict, "bracketColor", 0, 0xFFFFFF, v))
        system->bracketColor = quint32(v);
    if (scoreModelDictInt(dict, "justified", 0, 1, v))
        scoreModelSetFlag(system, System::JustifiedFlag | System::JustifiedSingleFlag, v != 0);
    if (scoreModelDictInt(dict, "justifiedSingle", 0, 1, v))
        scoreModelSetFlag(system, System::JustifiedSingleFlag, v != 0);
    if (scoreModelDictInt(dict, "instrNotation", 0, 1, v))
        system->flags = (system->flags & ~0x30u) | (quint32(v) << 4);
    if (system->score) {
        const int index = system->FindIndex();
        system->score->UpdateSystemsNode(index, index);
    }
    return scoreModelInt(0);
}

// ---- 38 _System_getBarCount (system): {"nAdd", "reset"}
PyObject* systemGetBarCount(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    System* system = scoreModelArg<System>(args, kindSystem);
    PyObject* dict = py ? py->pyDictNew() : nullptr;
    if (!dict)
        return nullptr;
    py->pyDictSetItemString(dict, "nAdd", scoreModelInt(system ? system->nAdd : 0));
    py->pyDictSetItemString(dict, "reset", scoreModelInt(system && system->reset ? 1 : 0));
    return dict;
}

// ---- 39 _System_setBarCount (system, dictionary): then every system is
// renumbered
PyObject* systemSetBarCount(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* dict = nullptr;
    System* system = scoreModelArgObject<System>(args, kindSystem, dict);
    if (!system || !py->pyDictCheck(dict))
        return scoreModelInt(0);
    int v = 0;
    if (scoreModelDictInt(dict, "nAdd", -999, 999, v))
        system->nAdd = v;
    if (scoreModelDictInt(dict, "reset", 0, 1, v))
        system->reset = v != 0;
    if (system->score) {
        system->score->ComputeBarNumbers();
        const int index = system->FindIndex();
        system->score->UpdateSystemsNode(index, index);
    }
    return scoreModelInt(0);
}

// ---- 40 _Staff_nVoices (stave)
PyObject* staffNVoices(PyObject*, PyObject* args)
{
    Stave* stave = scoreModelArg<Stave>(args, kindStave);
    return scoreModelInt(stave ? stave->NVoices() : 0);
}

// ---- 41 _Staff_voice (stave, i)
PyObject* staffVoice(PyObject*, PyObject* args)
{
    int index = 0;
    Stave* stave = scoreModelArgIndex<Stave>(args, kindStave, index);
    const bool inRange = stave && index >= 0 && index < stave->NVoices();
    return scoreModelHandle(inRange ? stave->GetVoice(index) : nullptr, kindVoice);
}

// ---- 42 _Staff_defMeter (stave): bar length in 1/1024 whole notes
PyObject* staffDefMeter(PyObject*, PyObject* args)
{
    Stave* stave = scoreModelArg<Stave>(args, kindStave);
    if (!stave)
        return scoreModelInt(0);
    const Meter& meter = stave->defaultTime;
    return scoreModelInt(meter.Numerator() * 1024 / meter.Denominator());
}

// ---- 43 _Staff_setColor (stave, colour 0x00BBGGRR)
PyObject* staffSetColor(PyObject*, PyObject* args)
{
    int color = 0;
    Stave* stave = scoreModelArgIndex<Stave>(args, kindStave, color);
    if (!stave)
        return scoreModelInt(0);
    stave->lineColor = quint32(color);
    System* system = stave->system;
    if (system && system->score)
        system->score->UpdateStaveNode(system->FindIndex(), stave->FindIndex());
    return scoreModelInt(0);
}

// ---- 44 _Staff_transpose (stave, steps, modification): every voice of the
// stave, up for positive steps; graphic objects follow their notes
PyObject* staffTranspose(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    int steps = 0, modification = 0;
    if (!py || !py->pyArgParseTuple(args, "Oii", &handle, &steps, &modification))
        return scoreModelInt(0);
    Stave* stave = static_cast<Stave*>(scoreModelPointer(handle, kindStave));
    if (!stave)
        return scoreModelInt(0);
    const Interval interval(qAbs(steps), modification, steps > 0);
    System* system = stave->system;
    for (int v = 0; v < stave->NVoices(); ++v) {
        VozOvudo* voice = stave->GetVoice(v);
        voice->Transpose(0, voice->NNoteObjs(), interval, false);
        for (int o = 0; o < voice->NNoteObjs(); ++o)
            voice->GetNoteObj(o)->AdjustDrawObjs();
        if (system)
            system->SynchVoices(false, false);
    }
    if (system && system->score)
        system->score->UpdateStaveNode(system->FindIndex(), stave->FindIndex());
    return scoreModelInt(0);
}

// ---- 45 _Voice_nNoteObjs (voice)
PyObject* voiceNNoteObjs(PyObject*, PyObject* args)
{
    VozOvudo* voice = scoreModelArg<VozOvudo>(args, kindVoice);
    return scoreModelInt(voice ? voice->NNoteObjs() : 0);
}

// ---- 46 _Voice_noteObj (voice, i)
PyObject* voiceNoteObj(PyObject*, PyObject* args)
{
    int index = 0;
    VozOvudo* voice = scoreModelArgIndex<VozOvudo>(args, kindVoice, index);
    return scoreModelHandle(voice ? voice->GetNoteObj(index) : nullptr, kindNoteObj);
}

// ---- 47 _NoteObj_nHeads (object): 0 for anything but a chord
PyObject* noteObjNHeads(PyObject*, PyObject* args)
{
    NoteObj* object = scoreModelArg<NoteObj>(args, kindNoteObj);
    return scoreModelInt(object && object->IsChord() ? static_cast<NChord*>(object)->NHeads() : 0);
}

// ---- 48 _NoteObj_head (chord, i): a head record, for the support file
PyObject* noteObjHead(PyObject*, PyObject* args)
{
    int index = 0;
    NoteObj* object = scoreModelArgIndex<NoteObj>(args, kindNoteObj, index);
    NChord* chord = object && object->IsChord() ? static_cast<NChord*>(object) : nullptr;
    const bool inRange = chord && index >= 0 && index < chord->NHeads();
    return scoreModelHandle(inRange ? &chord->heads[index] : nullptr, kindHead);
}

// ---- 49 _NoteObj_chromaticPitch (chord, i): MIDI pitch with the stave's transposition
PyObject* noteObjChromaticPitch(PyObject*, PyObject* args)
{
    int index = 0;
    NoteObj* object = scoreModelArgIndex<NoteObj>(args, kindNoteObj, index);
    NChord* chord = object && object->IsChord() ? static_cast<NChord*>(object) : nullptr;
    const bool inRange = chord && index >= 0 && index < chord->NHeads();
    return scoreModelInt(inRange ? chord->ChromaticPitch(index, true) : 0);
}

// ---- 50 _NoteObj_diatonicPitch (chord, i): (step, alteration) of a head
PyObject* noteObjDiatonicPitch(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    int index = 0;
    NoteObj* object = scoreModelArgIndex<NoteObj>(args, kindNoteObj, index);
    if (!py)
        return nullptr;
    NChord* chord = object && object->IsChord() ? static_cast<NChord*>(object) : nullptr;
    int step = 0, alter = 0;
    if (chord && index >= 0 && index < chord->NHeads())
        chord->heads[index].GetPitchInfo(chord->clef, chord->key, step, alter);
    return py->pyBuildValue("(ii)", step, alter);
}

// ---- 51 _NoteObj_curKey (object): fifths of the key in effect
PyObject* noteObjCurKey(PyObject*, PyObject* args)
{
    NoteObj* object = scoreModelArg<NoteObj>(args, kindNoteObj);
    return scoreModelInt(object ? object->key.Signature() : 0);
}

// ---- 52 _NoteObj_posX (object, shift flag): x in staff spaces
PyObject* noteObjPosX(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    int withShift = 0;
    NoteObj* object = scoreModelArgIndex<NoteObj>(args, kindNoteObj, withShift);
    if (!py)
        return nullptr;
    const Stave* stave = object && object->voice ? object->voice->stave : nullptr;
    const int lineDist = stave ? stave->LineDist() : 0;
    return py->pyFloatFromDouble(lineDist > 0 ? double(object->XPos(withShift != 0)) / lineDist : 0.0);
}

// ---- 53 _NoteObj_implBarline (object): int 0 when none is linked
PyObject* noteObjImplBarline(PyObject*, PyObject* args)
{
    NoteObj* object = scoreModelArg<NoteObj>(args, kindNoteObj);
    NoteObj* linked = object ? object->LinkedObj() : nullptr;
    return linked ? scoreModelHandle(linked, kindNoteObj) : scoreModelInt(0);
}

// ---- 54 _NoteObj_setColor (object, colour 0x00BBGGRR)
PyObject* noteObjSetColor(PyObject*, PyObject* args)
{
    int color = 0;
    NoteObj* object = scoreModelArgIndex<NoteObj>(args, kindNoteObj, color);
    if (!object)
        return scoreModelInt(0);
    object->color = quint32(color);
    Stave* stave = object->voice ? object->voice->stave : nullptr;
    Score* score = stave && stave->system ? stave->system->score : nullptr;
    if (score)
        score->UpdateNoteObjNode(object, nullptr);
    return scoreModelInt(0);
}

// ---- 55 _NoteObj_nDrawObjs (object)
PyObject* noteObjNDrawObjs(PyObject*, PyObject* args)
{
    NoteObj* object = scoreModelArg<NoteObj>(args, kindNoteObj);
    const bool carries = object && object->IsMusical() && object->DrawObjs();
    return scoreModelInt(carries ? object->DrawObjs()->size() : 0);
}

// ---- 56 _NoteObj_drawObj (object, i): the graphic object's dictionary; int
// 0 when there is none
PyObject* noteObjDrawObj(PyObject*, PyObject* args)
{
    int index = 0;
    NoteObj* object = scoreModelArgIndex<NoteObj>(args, kindNoteObj, index);
    const DrawObjList* list = object && object->IsMusical() ? object->DrawObjs() : nullptr;
    if (!list || index < 0 || index >= list->size())
        return scoreModelInt(0);
    PyObject* dict = list->at(index)->WritePyDict();
    return dict ? dict : scoreModelInt(0);
}

// ---- 57 _NoteObj_addDrawObj (object, dictionary)
PyObject* noteObjAddDrawObj(PyObject*, PyObject* args)
{
    PyObject* dict = nullptr;
    NoteObj* object = scoreModelArgObject<NoteObj>(args, kindNoteObj, dict);
    if (!object || !object->IsMusical())
        return scoreModelInt(0);
    if (DrawObj* made = scoreModelDrawObjFromDict(dict)) {
        object->InsertDrawObj(made);
        if (Score* score = scoreModelScoreOf(object))
            score->UpdateNoteObjNode(object, nullptr);
    }
    return scoreModelInt(0);
}

// ---- 58 _NoteObj_deleteDrawObj (object, i): the object goes and is deleted
PyObject* noteObjDeleteDrawObj(PyObject*, PyObject* args)
{
    int index = 0;
    NoteObj* object = scoreModelArgIndex<NoteObj>(args, kindNoteObj, index);
    const DrawObjList* list = object && object->IsMusical() ? object->DrawObjs() : nullptr;
    if (!list || index < 0 || index >= list->size())
        return scoreModelInt(0);
    DrawObj* drawObj = list->at(index);
    object->RemoveDrawObj(drawObj);
    delete drawObj;
    if (Score* score = scoreModelScoreOf(object))
        score->UpdateNoteObjNode(object, nullptr);
    return scoreModelInt(0);
}

// ---- 59 _NoteObj_replaceDrawObj (object, i, dictionary): a refused
// dictionary leaves the old object in place
PyObject* noteObjReplaceDrawObj(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    PyObject* dict = nullptr;
    int index = 0;
    if (!py || !py->pyArgParseTuple(args, "OiO", &handle, &index, &dict))
        return scoreModelInt(0);
    NoteObj* object = static_cast<NoteObj*>(scoreModelPointer(handle, kindNoteObj));
    const DrawObjList* list = object && object->IsMusical() ? object->DrawObjs() : nullptr;
    if (!list || index < 0 || index >= list->size())
        return scoreModelInt(0);
    if (DrawObj* made = scoreModelDrawObjFromDict(dict)) {
        object->ReplaceDrawObj(index, made);
        if (Score* score = scoreModelScoreOf(object))
            score->UpdateNoteObjNode(object, nullptr);
    }
    return scoreModelInt(0);
}

// ---- 60 _NoteObj_textSize (object, dictionary of a "text"): (width, height)
// in staff spaces as the text would be drawn for the object; (0.0, 0.0)
// otherwise
PyObject* noteObjTextSize(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* dict = nullptr;
    NoteObj* object = scoreModelArgObject<NoteObj>(args, kindNoteObj, dict);
    if (!py)
        return nullptr;
    double width = 0.0, height = 0.0;
    PyObject* type = object && object->IsMusical() && py->pyDictCheck(dict) ? py->pyDictGetItemString(dict, "type")
                                                                           : nullptr;
    const Stave* stave = object && object->voice ? object->voice->stave : nullptr;
    const int lineDist = stave ? stave->LineDist() : 0;
    if (type && py->pyStringCheck(type) && qstrcmp(py->pyStringAsString(type), "text") == 0 && lineDist > 0) {
        DrawObj* text = CreateDrawObj(QStringLiteral("text"));
        auto* simple = dynamic_cast<CSimpleTextObj*>(text);
        if (simple && simple->ReadPyDict(dict)) {
            simple->SetOwner(object);
            const QRect extent = simple->TextExtent();
            width = double(extent.right() - extent.left()) / lineDist;
            height = double(extent.bottom() - extent.top()) / lineDist;
        }
        delete text;
    }
    return py->pyBuildValue("(dd)", width, height);
}

// ---- 61 _NoteObj_type (object): -1 for no object
PyObject* noteObjType(PyObject*, PyObject* args)
{
    NoteObj* object = scoreModelArg<NoteObj>(args, kindNoteObj);
    return scoreModelInt(object ? object->Type() : -1);
}

// ---- 62 _NoteObj_duration (object): (value, divisor x 16384, rest bars)
PyObject* noteObjDuration(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    NoteObj* object = scoreModelArg<NoteObj>(args, kindNoteObj);
    if (!py)
        return nullptr;
    int value = 0, divisor = 1, bars = 0;
    if (object && object->IsDurational()) {
        const TTime duration = object->Duration();
        value = duration.Value();
        divisor = duration.Divisor() * TTime::WHOLE;
        if (object->Type() == NoteObj::TypeRest)
            bars = static_cast<Rest*>(object)->NBars();
    } else if (object && object->Type() == NoteObj::TypeMeter) {
        const Meter& meter = static_cast<MeterObj*>(object)->meterValue;
        if (!meter.IsInfinite()) {
            value = meter.Numerator();
            divisor = meter.Denominator();
        }
    }
    return py->pyBuildValue("(iii)", value, divisor, bars);
}

// ---- 63 _NoteObj_time (object, units per whole note)
PyObject* noteObjTime(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    int units = 0;
    NoteObj* object = scoreModelArgIndex<NoteObj>(args, kindNoteObj, units);
    if (!py)
        return nullptr;
    return py->pyFloatFromDouble(object ? object->time.ToDouble(units) : 0.0);
}

} // namespace zovadavscore
