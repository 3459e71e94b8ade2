// A new, empty score built from a template text.
#include "layout/ZoreduvLayout.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <algorithm>
#include <climits>

namespace {

// The entry of a per-staff vector, or fallback when it has none.
int zltEntry(const QVector<int>& values, int index, int fallback)
{
    // Only the upper bound is checked, so index must not be negative. A vector that is empty or
    // shorter than the number of staves is legal and leaves the remaining staves on the fallback.
    return index < values.size() ? values.at(index) : fallback;
}

// A system of the template's options without staves.
System* zltNewSystem(Score* score, const ScoreLayoutTemplateParams& params)
{
    auto* system = new System(score, System::KindNormal);
    // A new system already comes with a stave; it is taken out and freed here, so that the caller
    // can insert exactly one stave per stave layout.
    delete system->RemoveStave(0);
    // The old field is masked out first because OR alone cannot clear a bit. Only the low two bits
    // of the option are used and they land in bits 4 and 5, so 2 becomes 0x20.
    system->flags = (system->flags & ~quint32(System::InstrNotationMask)) | (quint32(params.instrNotation & 3) << 4);
    system->beamGrouping = quint8(params.beamGrouping);
    system->leftIndent = params.leftIndent;
    system->leftIndentSingle = params.leftIndent;
    system->rightIndent = params.rightIndent;
    system->rightIndentSingle = params.rightIndent;
    // Each option has an ordinary flag and a "single" twin; both are set or cleared together so
    // that the two never disagree in a new system.
    const quint32 justified = System::JustifiedFlag | System::JustifiedSingleFlag;
    const quint32 pageBreak = System::PageBreakFlag | System::PageBreakSingleFlag;
    system->flags = params.justified ? (system->flags | justified) : (system->flags & ~justified);
    system->flags = params.pageBreak ? (system->flags | pageBreak) : (system->flags & ~pageBreak);
    return system;
}

} // namespace

void ZoreduvLayout::createEmptyTemplate(const ScoreLayoutTemplateParams& params, const QByteArray& text)
{
    // A score without stave layouts would have systems without staves, which the
    // score format does not allow: such a text changes nothing.
    if (!isUsableText(text, "createEmptyTemplate"))
        return;
    // The early return above comes before prepareDocChange, so a rejected text leaves no document
    // change open.
    Score* const score = m_score;
    CScoreLayout& lay = layout();

    score->prepareDocChange(true, false);
    score->DeleteContents(false);
    lay.ClearStaves();
    lay.autoPlacementVersion = 2;
    lay.breathMarkDistY = 2;
    lay.breathMarkLiftToNextNote = true;

    // The text is read into the emptied layout before any option is applied, because the options
    // below replace or adjust what it set up. The stave count is valid only from here on.
    readText(text);
    lay.CalcNameWidths();
    const int n = lay.NStaveLayouts();

    // Paper: the score stores its size in the page's orientation.
    int& portraitWidth = score->landscape ? score->paperHeight : score->paperWidth;
    // Both references are bound by the orientation in force now, so they must be taken and written
    // before SetLandscape. In a landscape score a portrait size of 200 by 300 goes to paperHeight
    // 200 and paperWidth 300.
    int& portraitHeight = score->landscape ? score->paperWidth : score->paperHeight;
    if (params.paperSize.width() >= 0)
        portraitWidth = params.paperSize.width();
    if (params.paperSize.height() >= 0)
        portraitHeight = params.paperSize.height();
    score->setPaperNameFromSize(portraitWidth, portraitHeight);
    score->SetLandscape(params.landscape, false, true);

    for (int k = 0; k < 4; ++k) {
        score->marginsOdd[k] = params.margins[k];
        score->marginsEven[k] = params.margins[k];
    }
    score->allowCompression = params.allowCompression;
    // A negative option means "keep the present value", while 0 is a real setting; the distances
    // below follow the same rule.
    if (params.justifyMinPerc >= 0)
        score->justifyMinPerc = params.justifyMinPerc;
    if (params.systemsTop >= 0) {
        lay.systemsTop = params.systemsTop;
        lay.systemsTopSingle = params.systemsTop;
        lay.systemsTopSingleSet = false;
    }
    if (params.systemsBetween >= 0) {
        lay.systemsBetween = params.systemsBetween;
        lay.systemsBetweenSingle = params.systemsBetween;
        lay.systemsBetweenSingleSet = false;
    }
    // The deltas are relative to the distances already in the layout, and the sum stops at 0: a
    // top of 10 with a delta of -15 gives 0, not -5.
    for (int i = 0; i < n; ++i) {
        CStaveLayout* staff = lay.StaveLayout(i);
        if (i < params.staffTopDeltas.size())
            staff->top = std::max(0, staff->top + params.staffTopDeltas.at(i));
        if (i < params.staffBottomDeltas.size())
            staff->bottom = std::max(0, staff->bottom + params.staffBottomDeltas.at(i));
    }

    for (int s = 0; s < params.numSystems; ++s) {
        System* system = zltNewSystem(score, params);
        for (int i = 0; i < n; ++i) {
            // A key is stored as a small offset and a stave layout records six voices.
            Key key;
            // A staff without an entry gets a neutral key and one voice; an entry of 9 for the key
            // becomes 7, and 0 voices become 1.
            key.SetSignature(qBound(-7, zltEntry(params.keys, i, 0), 7));
            const int voiceCount = qBound(1, zltEntry(params.voices, i, 1), CStaveLayout::NVoiceSlots);
            auto* stave = new Stave(system);
            stave->layoutIndex = quint8(i);
            // The key is kept as the stave's default only when no signature objects are inserted;
            // the meter is kept as a default in both cases.
            if (!params.insertSignatures)
                stave->defaultKey = key;
            stave->defaultTime = params.meter;
            for (int v = 0; v < voiceCount; ++v) {
                auto* voice = new VozOvudo(stave);
                // With exactly two voices the first gets direction 1 and the second -1; any other
                // voice count leaves the voices' own default.
                if (voiceCount == 2)
                    voice->stemDir = v == 0 ? 1 : -1;
                // Each voice gets objects of its own, created in the order clef, key, meter. A
                // neutral key makes no object, and the meter appears in the first system only.
                if (params.insertSignatures) {
                    voice->InsertElem(new ClefObj(lay.StaveLayout(i)->defaultClef), -1);
                    if (!key.IsNeutral())
                        voice->InsertElem(new KeyObj(key), -1);
                    if (s == 0)
                        voice->InsertElem(new MeterObj(params.meter), -1);
                }
                stave->InsertVoice(-1, voice);
            }
            system->InsertStave(-1, stave);
        }
        // Positions are computed once all staves of the system are in, and before the score
        // receives the system.
        system->CalcStavePositions();
        score->InsertSystem(s, system);
    }

    score->UpdateSizeTable();
    score->ComputeBarNumbers();
    score->ArrangeSystems(true);
    score->Synchronize(0);
    score->UpdateScoreNode(6);
    score->finishDocChange(0, INT_MAX, 0xF, false);
    score->zoreduvDoc->flushUndoRedo();
}
