// Pasting from the clipboard: the dispatcher, notes into the cursor's voice,
// graphic objects onto the object at the cursor, and pictures of other programs.
// Clipboard data is outside input, our own formats too: a fragment is checked
// whole before the score changes, and a paste that fails leaves no trace.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvClipboard.h"
#include "drawobj/AnchorMode.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSvgObj.h"
#include "drawobj/DrawObj.h"
#include "layout/CStaveLayout.h"
#include "model/KeyObj.h"
#include "model/ScoreXmlContext.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/ScoreClipboardFragment.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/Command.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMimeData>

#include <climits>
#include <cstring>

#include <quazip/quazip.h>

namespace {

QString clipboardPasteText(const char* text)
{
    return QCoreApplication::translate("Score", text);
}

void clipboardPasteError(Score* score, const QString& text)
{
    score->lastError = text;
    if (LibraryContext* impl = LibraryContext::instance())
        impl->setLastError(text);
}

// The tonic's pitch class of a key code (fifths + 7).
int clipboardPasteTonic(const Key& key)
{
    return (7 * int(key.Code()) + 11) % 12;
}

bool clipboardPasteVoiceHasLyrics(const VozOvudo* voice)
{
    for (const NoteObj* obj : voice->objects) {
        if (obj->hasLyrics())
            return true;
    }
    return false;
}

// A selection of whole systems is replaced inside them: the deletion starts
// behind the leading clef, key and meter of the selection's first voice, so
// that the systems' content goes and the first of them stays with its
// signatures. Deleted whole, the system would take the place of the paste
// with it, and the paste would land in front of the next system's clef (or,
// behind the last system, in the system before).
// The same holds for a range over a whole voice of a system, which the
// deletion would take away with its stave or system.
void clipboardPasteKeepSystemStart(const ZoreduvDoc* doc, TSelection& sel)
{
    const int type = sel.Type(doc);
    const bool reverse = sel.IsReverse(doc);
    TPos& start = reverse ? sel.cursor : sel.anchor;
    if (start.object != 0)
        return;
    if (type == TSelection::TypeVoiceRange) {
        const TPos& end = reverse ? sel.anchor : sel.cursor;
        const VozOvudo* voice = ZoreduvDoc::score(doc)->VoiceAt(end);
        if (!voice || end.object < voice->NNoteObjs())
            return;
    } else if (type != TSelection::TypeSystem && type != TSelection::TypeSystems) {
        return;
    }
    start.object = start.GetSignEnd(doc);
    start.column = 0;
}

} // namespace

// ---- the fragment reader ---------------------------------------------------------------------

const char* const ClipboardFragment::DamagedText = "Die Daten in der Zwischenablage sind beschädigt.";

bool ClipboardFragment::Read(const QByteArray& data, const char* rootName)
{
    root = XmlNode();
    error.clear();
    const auto fail = [this](const char* text) {
        error = QCoreApplication::translate("Score", text);
        root = XmlNode();
        return false;
    };
    if (data.isEmpty() || data.size() > ScoreFileContainer::MaxEntryBytes)
        return fail(DamagedText);
    {
        // The directory as recorded: sizes per entry and in total, names and their number.
        QByteArray copy = data;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        if (!ScoreFileContainer::checkArchive(device, nullptr))
            return fail(DamagedText);
        device.seek(0);
        QuaZip zip(&device);
        if (!zip.open(QuaZip::mdUnzip))
            return fail(DamagedText);
        zip.setFileNameCodec("UTF-8");
        const QStringList names = zip.getFileNameList();
        zip.close();
        if (names.isEmpty() || names.size() > MaxEntries)
            return fail(DamagedText);
        for (const QString& name : names) {
            if (!ScoreFileContainer::isSafeEntryName(name))
                return fail(DamagedText);
        }
    }
    buffer.SetData(data);
    root = buffer.Read(context, rootName);
    if (root.isEmpty() || std::strcmp(root.name(), rootName) != 0)
        return fail(DamagedText);
    return true;
}

// Stave and voice counts of a sections fragment, checked against the score's limits.
bool ClipboardFragment::CheckSections(int staveLayouts)
{
    const auto voicesFit = [](XmlNode stave, const char* voiceName, const char* listName) {
        XmlNode list = listName ? stave.firstChild(listName) : stave;
        return list.childCount(voiceName) <= CStaveLayout::NVoiceSlots;
    };
    int systems = 0;
    for (XmlNode child = root.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        const char* name = child.name();
        if (std::strcmp(name, "staveFragment1") == 0 || std::strcmp(name, "staveFragment2") == 0) {
            if (!voicesFit(child, "voiceFragment", nullptr))
                return false;
        } else if (std::strcmp(name, "systems") == 0) {
            for (XmlNode system = child.firstChild("system"); !system.isEmpty();
                 system = system.nextSibling("system")) {
                if (++systems > MaxSystems)
                    return false;
                XmlNode staves = system.firstChild("staves");
                if (staves.childCount("staff") > qMax(staveLayouts, 1) * 4)
                    return false;
                for (XmlNode staff = staves.firstChild("staff"); !staff.isEmpty();
                     staff = staff.nextSibling("staff")) {
                    if (!voicesFit(staff, "voice", "voices"))
                        return false;
                }
            }
        }
    }
    return true;
}

// ---- the dispatcher ---------------------------------------------------------------------------

void Score::DiscardOpenStep()
{
    if (undoList.closed || undoList.current >= undoList.steps.size())
        return;
    UndoRedoStep* step = undoList.steps.takeAt(undoList.current);
    TPos cursor;
    int flags = 0;
    for (int i = step->commands.size() - 1; i >= 0; --i)
        step->commands.at(i)->Undo(cursor, &flags);
    delete step;
    undoList.closed = true;
    forgetDroppedScoreCommand();
    if (flags & Command::SystemsMoved)
        ArrangeSystems(true);
    UpdateSystemsFrom(qMax(0, changeMinSystem), false);
    UpdateSystemsNode(0, NSystems() - 1);
    finishDocChange(0, INT_MAX, flags, true);
}

bool Score::editPaste(TSelection& sel, const QMimeData* data)
{
    if (!data)
        return false;
    const ZoreduvDoc* doc = zoreduvDoc;
    // The first of our formats whose data is not empty wins.
    QString format;
    QByteArray bytes;
    const QString ours[] = {ZoreduvClipboard::notesFormat(), ZoreduvClipboard::sectionsFormat(),
                            ZoreduvClipboard::drawObjsFormat()};
    for (const QString& f : ours) {
        if (data->hasFormat(f) && !(bytes = data->data(f)).isEmpty()) {
            format = f;
            break;
        }
    }
    ClipboardFragment fragment;
    DrawObj* picture = nullptr;
    QString pictureStep;
    if (format == ZoreduvClipboard::notesFormat()) {
        if (!fragment.Read(bytes, "voiceFragment")) {
            clipboardPasteError(this, fragment.error);
            return false;
        }
    } else if (format == ZoreduvClipboard::sectionsFormat()) {
        if (!fragment.Read(bytes, "scoreFragment")) {
            clipboardPasteError(this, fragment.error);
            return false;
        }
        if (!fragment.CheckSections(layout.NStaveLayouts())) {
            clipboardPasteError(this, clipboardPasteText(ClipboardFragment::TooManyText));
            return false;
        }
        bool allKnown = true;
        int first = qMax(0, sel.StartPos().stave);
        int last = first;
        if (!CanPasteSectionFragment(fragment.root, allKnown, first, last)) {
            clipboardPasteError(this, clipboardPasteText(ClipboardFragment::TooManyText));
            return false;
        }
    } else if (format == ZoreduvClipboard::drawObjsFormat()) {
        if (!fragment.Read(bytes, "drawObjParent") || fragment.root.firstChild("drawObjs").isEmpty()) {
            clipboardPasteError(this, fragment.error.isEmpty() ? clipboardPasteText(ClipboardFragment::DamagedText)
                                                         : fragment.error);
            return false;
        }
    } else {
        QString svgFormat;
        QString suffix;
        const QStringList formats = data->formats();
        for (const char* f : {"image/svg+xml", "image/svg+xml-compressed"}) {
            if (formats.contains(QLatin1String(f)) && !data->data(QLatin1String(f)).isEmpty()) {
                svgFormat = QLatin1String(f);
                suffix = svgFormat.endsWith(QLatin1String("compressed")) ? QStringLiteral("svgz")
                                                                         : QStringLiteral("svg");
                break;
            }
        }
        if (!svgFormat.isEmpty()) {
            auto* svg = new CSvgObj;
            svg->SetImage(suffix, data->data(svgFormat));
            picture = svg;
            pictureStep = clipboardPasteText("Vektorgrafik aus Zwischenablage");
        } else if (data->hasImage()) {
            const QImage image = qvariant_cast<QImage>(data->imageData());
            QByteArray png;
            QBuffer device(&png);
            device.open(QIODevice::WriteOnly);
            if (image.isNull() || !image.save(&device, "PNG"))
                return false;
            auto* pixmap = new CPixmapObj;
            pixmap->SetImage(QStringLiteral("png"), png);
            picture = pixmap;
            pictureStep = clipboardPasteText("Rastergrafik aus Zwischenablage");
        } else {
            return false;
        }
    }

    // A selection is replaced: its deletion opens the step the paste closes.
    if (!sel.IsEmpty() && sel.contextKind == TSelection::ContextNone) {
        clipboardPasteKeepSystemStart(doc, sel);
        TSelection doomed = sel;
        DeleteSelection(doomed, true, false);
        sel.ResetToStart(doc);
        sel.MakeValid(doc);
    }
    bool done = false;
    if (picture)
        done = pastePicture(sel, picture, pictureStep);
    else if (format == ZoreduvClipboard::notesFormat())
        done = pasteNOTES(sel, fragment.root, fragment.context);
    else if (format == ZoreduvClipboard::sectionsFormat())
        done = pasteSections(sel, fragment.root, fragment.context);
    else
        done = pasteDrawObjs(sel, fragment.root, fragment.context);
    if (!done)
        DiscardOpenStep();
    return done;
}

// ---- notes ------------------------------------------------------------------------------------

bool Score::pasteNOTES(TSelection& sel, XmlNode root, ZipIndex& context)
{
    sel.Reset();
    VozOvudo* target = VoiceAt(sel.cursor);
    if (!target || root.childCount() == 0)
        return false;
    // The fragment is read whole into a scratch voice on the target's stave before anything changes.
    VozOvudo scratch(target->stave, *target);
    if (VozOvudo::ReadNoteObjects(&scratch, root, &context, -1, !useAutoPlacement)) {
        clipboardPasteError(this, clipboardPasteText(ClipboardFragment::DamagedText));
        return false;
    }
    const int system = sel.cursor.system;
    sel.cursor.object = qBound(0, sel.cursor.object, target->NNoteObjs());
    sel.anchor = sel.cursor;
    prepareDocChange(true, false);
    auto* cmd = new CmdEditSystem(this, system, sel);
    AddCommand(cmd);

    // The fragment's clef and key are context only; its key is the second object's.
    Key fragmentKey(7);
    if (const NoteObj* second = scratch.GetNoteObj(1); second && second->Type() == NoteObj::TypeKey)
        fragmentKey = static_cast<const KeyObj*>(second)->keyValue;
    const int shift = clipboardPasteTonic(target->CurrentKey(sel.cursor.object)) - clipboardPasteTonic(fragmentKey);
    if (shift != 0) {
        for (int i = 2; i < scratch.NNoteObjs(); ++i)
            scratch.GetNoteObj(i)->Transpose(shift);
    }
    if (!clipboardPasteVoiceHasLyrics(target))
        target->placement = useAutoPlacement ? 0 : 1;

    int index = sel.cursor.object;
    target->PasteObjects(&index, sel.cursor.column, &scratch, qMin(2, scratch.NNoteObjs()), 0);
    sel.cursor.object = index;
    target->CalcTimes();
    VozOvudo::RemoveRedundantSignatures(target, this, sel.cursor, nullptr);
    MakeValid(sel.cursor);
    sel.anchor = sel.cursor;
    cmd->after = sel;

    target->CalcTimes();
    target->Prepare(true, false);
    System(system)->SynchVoices(false, false);
    UpdateSystemsFrom(system, false);
    MakeValid(sel.cursor);
    sel.anchor = sel.cursor;
    cmd->after = sel;
    UpdateSystemsNode(0, NSystems() - 1);
    CloseUndoCmd(clipboardPasteText("Noten etc. aus Zwischenablage einfügen"), 0, INT_MAX, 0);
    return true;
}

// ---- graphic objects and pictures ------------------------------------------------------------

namespace {

// The voice and index of the object a graphic object at pos hangs on.
VozOvudo* clipboardPasteAnchorVoice(Score& score, const TPos& pos, int& index)
{
    if (pos.IsBackgr()) {
        index = 0;
        ::System* layer = score.pageObjectsSystem;
        return layer && layer->NStaves() > 0 && layer->GetStave(0)->NVoices() > 0 ? layer->GetStave(0)->GetVoice(0)
                                                                                   : nullptr;
    }
    index = pos.object;
    return score.VoiceAt(pos);
}

// Placement of objects that arrive on an anchor: all manual on a page, manual and placed once
// in a score without automatic placement, else as they came.
void clipboardPastePlacement(const Score& score, DrawObj* obj, bool page)
{
    if (page) {
        obj->SetPlacement(AnchorMode::PlacementManual);
    } else if (!score.useAutoPlacement && !obj->IsManualPlacement()) {
        obj->SetPlacement(AnchorMode::PlacementManual);
        obj->rawAnchor = 1;
    }
}

} // namespace

bool Score::pasteDrawObjs(TSelection& sel, XmlNode root, ZipIndex& context)
{
    NoteObj* anchor = clipboardAnchor(sel.cursor);
    int index = 0;
    VozOvudo* voice = clipboardPasteAnchorVoice(*this, sel.cursor, index);
    if (!anchor || !voice)
        return false;
    const bool page = sel.cursor.IsBackgr();
    // Read whole first: a list that cannot be read changes nothing.
    DrawObjList incoming;
    ScoreXml::setPageObjectContext(page);
    const bool failed = incoming.ReadZRDX(root.firstChild("drawObjs"), &context, anchor, nullptr);
    ScoreXml::setPageObjectContext(false);
    if (failed || incoming.isEmpty() || incoming.size() > ClipboardFragment::MaxDrawObjs) {
        incoming.Clear(true);
        clipboardPasteError(this, clipboardPasteText(ClipboardFragment::DamagedText));
        return false;
    }
    prepareDocChange(true, false);
    auto* cmd = new CmdEditNoteObj(this, voice, anchor, index);
    AddCommand(cmd);
    if (!anchor->DrawObjs())
        anchor->CreateDrawObjList();
    const int n = anchor->NDrawObjs();
    for (DrawObj* obj : qAsConst(incoming)) {
        anchor->InsertDrawObj(obj);
        clipboardPastePlacement(*this, obj, page);
    }
    const TPos at = sel.cursor;
    sel.Reset();
    sel.lyricsMode = false;
    sel.drawObjs.clear();
    for (int i = n; i < anchor->NDrawObjs(); ++i)
        sel.drawObjs.append(SelDrawObjEntry{at, i});
    cmd->SetCursors(at, at);
    const QString name = incoming.size() == 1 ? incoming.first()->description() : clipboardPasteText("Grafikobjekte");
    if (!page && System(at.system))
        System(at.system)->SynchVoices(false, false);
    UpdateNoteObjNode(anchor, nullptr);
    CloseUndoCmd(name + clipboardPasteText(" aus Zwischenablage einfügen"), 0, INT_MAX, 0);
    return true;
}

bool Score::pastePicture(TSelection& sel, DrawObj* picture, const QString& stepName)
{
    if (sel.cursor.IsBackgr() || !clipboardAnchor(sel.cursor)) {
        delete picture;
        return false;
    }
    // Placed automatically when the score places automatically and the picture does not keep its place.
    const int placement = useAutoPlacement && !picture->KeepsManualPlacement() ? 1 : 0;
    sel.Reset();
    if (!insertDrawObj(sel, picture, placement, stepName, nullptr)) {
        delete picture;
        return false;
    }
    picture->UpdateAutoPlacementHint(false);
    return true;
}
