// New graphic objects in the score: the anchor rule, the objects by type with
// their presets (texts, music symbols, rich texts, hairpins, shapes, voltas,
// pictures) and the clone of an existing object, each through the score's
// insertion step.
#include "scoreedit/ZoreduvDoc.h"

#include "base/LibraryContext.h"
#include "base/SMuFLCodeTable.h"
#include "basics/Rounding.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSvgObj.h"
#include "drawobj/CTextObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/DrawObjList.h"
#include "drawobj/props/DrawObjProps.h"
#include "layout/TLogFont.h"
#include "model/NoteObj.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

#include <QStringList>

namespace {

// Placement hints of the presets.
enum ZdInsertHint {
    // These values go to SetPlacementHint as plain integers, and the simple texts and the rich
    // texts share them, so a title or tempo marking gets the same hint whichever kind of text
    // object carries it.
    zdInsertHintDynamics = 4,
    zdInsertHintJump = 6,
    zdInsertHintSystemTitle = 9,
    zdInsertHintMovementTitle = 10,
    zdInsertHintTempoMarking = 12,
    zdInsertHintRehearsalMark = 13,
    zdInsertHintPerformance = 14,
    zdInsertHintFingering = 15
};

struct ZdInsertTextPreset
{
    const char* name;
    const char* content;   // translated when translate is set
    bool translate;
    int height;
    int weight;
    bool italic;
    bool centred;
    bool framed;
    int hint;
};

// The first field of a row is compared with the caller's text character by character, so renaming
// a row silently turns that request into a plain default text. Rows with translate set carry
// QT_TRANSLATE_NOOP, which makes the literal visible to the translation tools, while the lookup
// itself happens when the object is created.
const ZdInsertTextPreset zdInsertTextPresets[] = {
    {"systemTitle", QT_TRANSLATE_NOOP("ZoreduvDoc", "Überschrift"), true, 20000, 700, false, true, false,
     zdInsertHintSystemTitle},
    {"movementTitle", QT_TRANSLATE_NOOP("ZoreduvDoc", "Titel"), true, 12000, 700, false, false, false,
     zdInsertHintMovementTitle},
    {"tempoMarking", "ritard.", false, 11000, 700, false, false, false, zdInsertHintTempoMarking},
    {"rehearsalMark", "A", false, 14000, 700, false, false, true, zdInsertHintRehearsalMark},
    {"performanceInstruction", "legato", false, 10000, 400, true, false, false, zdInsertHintPerformance},
    {"fingering", "1", false, 8000, 400, false, false, false, zdInsertHintFingering},
    {"dynamics", "cresc.", false, 10000, 400, true, false, false, zdInsertHintDynamics},
    {"jump", "da capo", false, 10000, 400, true, false, false, zdInsertHintJump},
};

// One offset part of a music symbol text; "AUTO" counts as 0 and leaves explicit alone.
int zdInsertSymbolOffset(const QString& part, bool& explicitPos)
{
    if (part == QLatin1String("AUTO"))
        return 0;
    // Anything but AUTO counts as a position, also "0" and text that toInt cannot read and turns
    // into 0. One such part is enough, so "SYMBOL|65|AUTO|0" is explicit in y and therefore
    // explicit as a whole.
    explicitPos = true;
    return part.toInt();
}

// The text is read in one of two ways: "SYMBOL|code|x|y" makes a music symbol, and anything else
// is looked up as a preset name. A name that matches no row keeps the translated default text and
// its font. The step name and the explicit flag are written for symbols alone, so presets leave
// the caller's values as they were.
CSimpleTextObj* zdInsertSimpleText(Score* score, NoteObj* anchor, bool onPageLayer, const QString& text,
                                   QString& stepName, bool& explicitPos)
{
    auto* obj = new CSimpleTextObj(anchor, nullptr);
    obj->text = ZoreduvDoc::tr("Text");
    const QStringList parts = text.split(QLatin1Char('|'));
    // Four parts are needed because indexes 1 to 3 are read below. A shorter text such as
    // "SYMBOL|65" falls through to the preset lookup, matches nothing and becomes a default text,
    // and parts beyond the fourth are ignored.
    if (parts.size() >= 4 && parts.at(0) == QLatin1String("SYMBOL")) {
        const int code = parts.at(1).toInt();
        const bool smufl = score->layout.style.SMuFL;
        // A SMuFL font takes the low byte through the conversion table, while another font gets
        // the code moved into the F000 range. For code 110, which is hex 6E, the first way
        // converts 6E and the second yields F06E, and a code that already arrives as F06E gives
        // the same two results.
        obj->text = smufl ? QString(SMuFLCodeTable::ondToSMuFL(QChar(code & 0xFF)))
                          : QString(QChar(ushort((code | 0xF000) & 0xFFFF)));
        const int x = zdInsertSymbolOffset(parts.at(2), explicitPos);
        const int y = zdInsertSymbolOffset(parts.at(3), explicitPos);
        QPoint pos(x, y);
        if (smufl) {
            QPoint d;
            // The correction applies to SMuFL fonts alone and needs the library context. Without a
            // context d stays at zero and the symbol keeps the position given in the text.
            if (const LibraryContext* impl = LibraryContext::instance()) {
                QVector<QRect> boxes(256);
                for (int i = 0; i < 256; ++i)
                    boxes[i] = score->layout.glyphBoxes[i];
                d = impl->symbolOffset(score->layout.style, boxes, code & 0xFF);
            }
            // Dividing by 8.0 and not by 8 keeps the fraction until the rounding. With x at 10 and
            // d.x() at 21 the quotient is 2.625, which rounds to 3 and gives 13, where an integer
            // division would give 12.
            pos = QPoint(x + roundHalfUp(d.x() / 8.0), y + roundHalfUp(d.y() / 8.0));
        }
        obj->pos = pos;
        TLogFont font(TLogFont::MusicFont, &score->layout.style);
        font.height = 18000;
        obj->font.Set(font);
        stepName = ZoreduvDoc::tr("Musiksymbol einfügen");
    } else {
        // Just the vertical position is chosen here, by whether the object hangs on the page layer
        // or in a voice, and x stays as the constructor set it. This holds for default texts too,
        // since it runs before the preset lookup.
        obj->pos = QPoint(obj->pos.x(), onPageLayer ? 0 : -128);
        for (const ZdInsertTextPreset& preset : zdInsertTextPresets) {
            if (text != QLatin1String(preset.name))
                continue;
            obj->text = preset.translate ? ZoreduvDoc::tr(preset.content) : QString::fromUtf8(preset.content);
            // Starting from the font the object already has keeps its face and its remaining
            // attributes, so a preset overrides just height, weight and italics.
            TLogFont font = obj->font.LogFont();
            font.height = preset.height;
            font.weight = preset.weight;
            font.italic = preset.italic ? 1 : 0;
            obj->font.Set(font);
            if (preset.centred)
                obj->align = CSimpleTextObj::AlignCenter;
            if (preset.framed)
                obj->framed = true;
            obj->SetPlacementHint(preset.hint);
            break;
        }
    }
    obj->ResetScope();
    return obj;
}

// The rich-text document as the editor writes it: one paragraph with zero margins.
QString zdInsertRichHtml(const QString& face, int points, int weight, bool centred, const QString& paragraph)
{
    QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=utf-8\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head>");
    html += QStringLiteral("<body style=\" font-family:'%1'; font-size:%2pt; font-weight:%3; font-style:normal;\">\n")
                .arg(face.toHtmlEscaped())
                .arg(points)
                .arg(weight);
    html += QStringLiteral("<p%1 style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
                           "-qt-block-indent:0; text-indent:0px;\">")
                .arg(centred ? QStringLiteral(" align=\"center\"") : QString());
    // The paragraph is ready markup, so the caller must have escaped any text in it. It is
    // appended and not passed through arg, which keeps a percent sign followed by a digit from
    // being taken for a placeholder.
    html += paragraph;
    html += QStringLiteral("</p></body></html>");
    return html;
}

// A character of the library's music font in the score's music font.
QString zdInsertMusicChar(bool smufl, ushort legacy)
{
    return smufl ? QString(SMuFLCodeTable::ondToSMuFL(QChar(legacy))) : QString(QChar(legacy));
}

// Three names have a rich-text document of their own. For any other name html stays empty, the
// object keeps the text and hint it was constructed with, and just the scope is reset. The hint of
// -1 does not reach the object, because each branch that fills html also sets a hint.
void zdInsertRichPreset(ZoreduvDoc* doc, CTextObj* obj, const QString& name)
{
    const QString face = ZoreduvDrawObj::defaultTextFont().family();
    bool smufl = false;
    // The family and the smufl flag come from the same call and belong together, since the flag
    // decides how the note and symbol characters below are encoded for that family. The family is
    // escaped here once because it goes straight into style attributes.
    const QString music = ZoreduvDrawObj::docMusicFont(doc, &smufl).family().toHtmlEscaped();
    QString html;
    int hint = -1;
    if (name == QLatin1String("systemTitle")) {
        // The body sets 9 points and weight 600, and the span raises the size to 20 points while
        // inheriting the weight. The two-argument form of arg replaces both placeholders in one
        // pass, so a percent sequence in the translated title is not expanded again.
        html = zdInsertRichHtml(face, 9, 600, true,
                                QStringLiteral("<span style=\" font-family:'%1'; font-size:20pt;\">%2</span>")
                                    .arg(face.toHtmlEscaped(), ZoreduvDoc::tr("Überschrift").toHtmlEscaped()));
        hint = zdInsertHintSystemTitle;
    } else if (name == QLatin1String("tempoMarking")) {
        html = zdInsertRichHtml(
            face, 11, 400, false,
            QStringLiteral("<span style=\" font-weight:600; color:#000000;\">Andante</span>"
                           "<span style=\" color:#000000;\"> </span>"
                           "<span style=\" font-family:'%1'; font-size:14pt;\">%2</span>"
                           "<span style=\" color:#000000;\"> = 100</span>")
                .arg(music, zdInsertMusicChar(smufl, 0xF0A2)));
        hint = zdInsertHintTempoMarking;
    } else if (name == QLatin1String("jump")) {
        html = zdInsertRichHtml(face, 12, 400, false,
                                QStringLiteral("<span style=\" font-size:10pt; font-style:italic;\">da capo al</span>"
                                               "<span style=\" font-size:10pt;\"> </span>"
                                               "<span style=\" font-family:'%1'; font-size:15pt;\">%2</span>")
                                    .arg(music, zdInsertMusicChar(smufl, 0xF06E)));
        hint = zdInsertHintJump;
    }
    if (!html.isEmpty()) {
        // The properties are read before they are written, so setProps gets the object's own
        // current values for everything except the text.
        DrawObjProps props;
        obj->getProps(props);
        props.text.text = html;
        props.text.textMixed = 0;
        obj->setProps(props);
        obj->SetPlacementHint(hint);
    }
    obj->ResetScope();
}

// Voltas: a second ending follows a first one that ends just before the anchor.
void zdInsertVoltaNumbers(const Score* score, const TSelection& ordered, CVoltaObj* volta)
{
    // The anchor of the ordered selection is the start of the new volta and its cursor the end,
    // which is why an unordered selection must not be passed in. Without a voice, or on the page
    // layer, the search is skipped and the volta becomes a first ending.
    const VozOvudo* voice = score->VoiceAt(ordered.anchor);
    const int start = ordered.anchor.object;
    bool firstEnding = false;
    if (voice && !ordered.anchor.IsBackgr()) {
        const NoteObj* startObj = start >= 0 && start < voice->objects.size() ? voice->objects.at(start) : nullptr;
        // A preceding volta may reach onto the barline at which the new one starts, so the kind of
        // the start object decides whether that overlap still counts as ending just before.
        const bool startIsBarline = startObj && startObj->Type() == NoteObj::TypeExplicitBarline;
        for (int i = 0; i < start && i < voice->objects.size(); ++i) {
            const NoteObj* obj = voice->objects.at(i);
            if (!obj->IsMusical() || !obj->DrawObjs())
                continue;
            for (const DrawObj* d : *obj->DrawObjs()) {
                if (d->objType() != DrawObj::TypeVolta)
                    continue;
                // The index of the last object the other volta covers. With start at 8, a volta on
                // object 4 with a range of 3 ends at 7 and counts, while a range of 4 ends at 8
                // and counts just when object 8 is an explicit barline.
                const int last = i + d->NoteRange();
                const bool counts = last == start - 1 || (last == start && startIsBarline);
                const auto* other = static_cast<const CVoltaObj*>(d);
                // The other volta must be numbered exactly 1 to 1. One that covers 1 to 2, or a
                // second ending, does not make the new volta a second ending.
                if (counts && other->firstNumber == 1 && other->lastNumber == 1)
                    firstEnding = true;
            }
        }
    }
    if (!firstEnding) {
        volta->firstNumber = volta->lastNumber = 1;
        volta->rightBent = true;
    } else {
        // A second ending gets its right end bent just when it reaches the end of the last system,
        // whereas a first ending is bent in all cases.
        volta->firstNumber = volta->lastNumber = 2;
        bool atEnd = false;
        if (voice && !ordered.cursor.IsBackgr()) {
            const int end = ordered.cursor.object;
            // A cursor index behind the last object has no object to ask, so the voice's end time
            // stands in for it. An object whose own time equals the end time is treated alike.
            const TTime time = end >= 0 && end < voice->objects.size() ? voice->objects.at(end)->time : voice->endTime;
            atEnd = time == voice->endTime && ordered.anchor.system == score->NSystems() - 1;
        }
        volta->rightBent = atEnd;
    }
    volta->anchorMode.vertAlign = 4;
    volta->anchorMode.minDistY = 10;
    volta->SetPos1(QPoint(volta->GetPos1().x(), -64));
}

// Builds the object without putting it into the score, so the caller owns the result and must
// delete it if the insertion fails. What text means depends on the type: a preset name or symbol
// code for texts, a variant for shapes and hairpins, and a word handed over with the bytes for
// pictures. Types outside the switch give null.
DrawObj* zdInsertCreate(ZoreduvDoc* doc, Score* score, int type, NoteObj* anchor, const TSelection& ordered,
                        int noteRange, const QString& text, const QByteArray& data, QString& stepName,
                        bool& explicitPos)
{
    const bool onPageLayer = ordered.anchor.IsBackgr();
    switch (type) {
    case DrawObj::TypeSimpleText:
        return zdInsertSimpleText(score, anchor, onPageLayer, text, stepName, explicitPos);
    case DrawObj::TypeRichText: {
        auto* obj = new CTextObj(anchor, text == QLatin1String("systemTitle") ? 1600 : 640);
        obj->SetPos1(QPoint(obj->GetPos1().x(), onPageLayer ? 0 : 128));
        zdInsertRichPreset(doc, obj, text);
        return obj;
    }
    case DrawObj::TypeRectEllipse:
        return new CRectEllipseObj(anchor, text == QLatin1String("RECT") ? 0 : -1);
    case DrawObj::TypePolygon:
        return new CPolygonObj(anchor, 3);
    case DrawObj::TypeWavyLine: {
        auto* obj = new CWavyLineObj(anchor);
        // Set when the selection spans no further objects, that is, when the note range computed
        // by the caller is 0.
        obj->fullWaves = noteRange == 0;
        return obj;
    }
    case DrawObj::TypeWedge:
        // Just the exact text CRESC gives false here, so an empty or unknown text produces the
        // same hairpin as any other word.
        return new CWedgeObj(anchor, text != QLatin1String("CRESC"));
    case DrawObj::TypeVolta: {
        auto* obj = new CVoltaObj(anchor);
        zdInsertVoltaNumbers(score, ordered, obj);
        return obj;
    }
    case DrawObj::TypeGuitar:
        return new CGuitarObj(anchor);
    case DrawObj::TypePixmap: {
        auto* obj = new CPixmapObj(anchor);
        // Lower case makes PNG and png lead to the same call. The SVG case below follows the same
        // rule.
        obj->SetImage(text.toLower(), data);
        return obj;
    }
    case DrawObj::TypeSvg: {
        auto* obj = new CSvgObj(anchor);
        obj->SetImage(text.toLower(), data);
        return obj;
    }
    // These types have no presets, so the factory needs just type and anchor, and text and data
    // are ignored.
    case DrawObj::TypeLine:
    case DrawObj::TypeSlur:
    case DrawObj::TypeNotelines:
    case DrawObj::TypeBracket:
    case DrawObj::TypeTrill:
    case DrawObj::TypeOctaveClef:
        return CreateDrawObjOfType(type, anchor);
    default:
        return nullptr;
    }
}

// The placement hint may change once the object hangs in the score; the kept tree follows it.
void zdInsertDeriveHint(Score* score, DrawObj* obj)
{
    // The old hint is remembered because UpdateAutoPlacementHint changes it in place. The
    // comparison spares the node update when nothing changed, and an object without an owner has
    // no node to refresh.
    const int before = obj->anchorMode.placementHint;
    obj->UpdateAutoPlacementHint(false);
    if (obj->anchorMode.placementHint != before && obj->Owner())
        score->UpdateNoteObjNode(obj->Owner(), nullptr);
}

} // namespace

bool ZoreduvDoc::canInsertNewDrawObj(const TSelection& sel) const
{
    return m_score->CanInsertNewDrawObj(sel);
}

// A clone may go wherever a new object may, and the source plays no part in this test.
bool ZoreduvDoc::canInsertDrawObjClone(const TSelection& sel) const
{
    return m_score->CanInsertNewDrawObj(sel);
}

// Returns the wrapper of the inserted object, or null when the type, the selection or the
// insertion step refuses. The warning is cleared first, so that after a refusal the caller does
// not read a text from an earlier call.
ZoreduvDrawObj* ZoreduvDoc::insertNewDrawObj(TSelection& sel, ZoreduvDrawObj::ObjType type, const QString& text,
                                             const QByteArray& data, QString* warning)
{
    if (warning)
        warning->clear();
    if (int(type) < DrawObj::TypeSimpleText || int(type) > DrawObj::TypeSvg || !canInsertNewDrawObj(sel))
        return nullptr;
    Score* score = m_score;
    // Anchor and note range are taken from an ordered copy, because the user may have selected
    // backwards. The caller's own selection stays unordered and is what the insertion step
    // receives and may change.
    const TSelection ordered = score->DrawObjSelectionInOrder(sel);
    NoteObj* anchor = score->DrawObjAnchorAt(ordered);
    const int noteRange = score->DrawObjNoteRangeOf(ordered);
    QString stepName;
    bool explicitPos = false;
    DrawObj* obj = zdInsertCreate(this, score, type, anchor, ordered, noteRange, text, data, stepName, explicitPos);
    if (!obj)
        return nullptr;
    // The range bits are cleared for all types, whatever the constructor put there, and written
    // again just for types that carry a range. The rest thus keep a range of 0.
    obj->flags = quint16(obj->flags & ~DrawObj::NoteRangeMask);
    if (obj->HasNoteRange())
        obj->SetNoteRange(noteRange);
    // The automatic setting of the score wins over offsets from the text, unless the object
    // insists on manual placement. With the setting off, "SYMBOL|65|10|20" gives -1 and
    // "SYMBOL|65|AUTO|AUTO" gives 0, and with it on both give 1 if the symbol does not insist.
    int request = 0;
    if (score->useAutoPlacement && !obj->KeepsManualPlacement())
        request = 1;
    else if (explicitPos)
        request = -1;
    // Until this call succeeds the object belongs to this function, so it is deleted on failure.
    // After success the score holds it, and it must not be deleted here.
    if (!score->insertDrawObj(sel, obj, request, stepName, warning)) {
        delete obj;
        return nullptr;
    }
    zdInsertDeriveHint(score, obj);
    return obj->Wrapper();
}

// A negative placement follows the score's setting, 0 asks for manual placement and a positive
// value for automatic. The source stays unchanged because all work is done on its clone.
ZoreduvDrawObj* ZoreduvDoc::insertDrawObjClone(TSelection& sel, const ZoreduvDrawObj* source, int placement,
                                               const QString& stepName, QString* warning)
{
    if (warning)
        warning->clear();
    if (!source || !source->drawObj() || !canInsertDrawObjClone(sel))
        return nullptr;
    Score* score = m_score;
    DrawObj* clone = source->drawObj()->Clone();
    if (!clone)
        return nullptr;
    const bool automatic = placement < 0 ? score->useAutoPlacement : placement != 0;
    // The request uses the same three values as for new objects. Under automatic placement a
    // manual clone that insists on its placement gives -1 and any other clone 1. Otherwise a clone
    // that is already manual gives -1 and one that is not gives 0.
    int request;
    if (automatic)
        request = clone->IsManualPlacement() && clone->KeepsManualPlacement() ? -1 : 1;
    else
        request = clone->IsManualPlacement() ? -1 : 0;
    if (!score->insertDrawObj(sel, clone, request, stepName, warning)) {
        delete clone;
        return nullptr;
    }
    zdInsertDeriveHint(score, clone);
    return clone->Wrapper();
}
