// The template system's queries and its template text.
#include "layout/ZoreduvLayout.h"

#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdScoreLayout.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

ZoreduvLayout::ZoreduvLayout(Score* score)
    : m_score(score)
{
}

ZoreduvLayout::~ZoreduvLayout()
{
    // Set only when an edit begun by setContentStart was never finished.
    delete m_pending;
}

// Gives the score's own layout, not a copy, and changeable even from const methods: the edits
// write straight into it.
CScoreLayout& ZoreduvLayout::layout() const
{
    return m_score->layout;
}

// Writes the layout below a temporary parent node and returns only the layout element. The score
// is made the current one just for the writing, and the previous one is put back, since content()
// may be called while another score is current.
QByteArray ZoreduvLayout::content() const
{
    setXmlWriteMode(6);
    Score* const previous = currentXmlScore();
    setCurrentXmlScore(m_score);
    XmlNode top = XmlNode::createTopNode("layoutParent");
    layout().WriteZRDX(top, -1);
    setCurrentXmlScore(previous);
    return top.child("layout").toByteArray(true);
}

// The edits call this before they open a document change, so that an unusable text leaves neither
// a change nor an undo step. It parses without touching the layout; caller only names the edit in
// the log.
bool ZoreduvLayout::isUsableText(const QByteArray& text, const char* caller) const
{
    const XmlNode element = XmlNode::parseString(text, "layout");
    if (element.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ZoreduvLayout::%1 - the template text has no readable layout element; "
                                               "nothing changed").arg(QLatin1String(caller));
        return false;
    }
    const XmlNode staves = element.child("staves");
    if (staves.isEmpty() || staves.childCount("staffLayout") == 0) {
        qWarning().noquote() << QStringLiteral("ZoreduvLayout::%1 - the template text holds no staff layout; "
                                               "nothing changed").arg(QLatin1String(caller));
        return false;
    }
    return true;
}

// Expects a text that isUsableText has accepted, as it does not test the parsed element again. The
// current score is switched for the read and put back afterwards.
void ZoreduvLayout::readText(const QByteArray& text)
{
    setXmlWriteMode(6);
    const XmlNode element = XmlNode::parseString(text, "layout");
    Score* const previous = currentXmlScore();
    setCurrentXmlScore(m_score);
    layout().ReadZRDX(element, true);
    setCurrentXmlScore(previous);
}

int ZoreduvLayout::numStaves() const
{
    return layout().NStaveLayouts();
}

int ZoreduvLayout::numBrackets() const
{
    return layout().brackets.size();
}

void ZoreduvLayout::bracketRange(int bracket, int& from, int& to) const
{
    const LayoutBracket* b = layout().brackets.at(bracket);
    from = b->from;
    to = b->to;
}

bool ZoreduvLayout::bracketCurly(int bracket) const
{
    return layout().brackets.at(bracket)->curly;
}

bool ZoreduvLayout::bracketThin(int bracket) const
{
    return layout().brackets.at(bracket)->line;
}

QString ZoreduvLayout::staffDescr(int staff) const
{
    return QString::fromStdWString(layout().StaveLayout(staff)->description);
}

QStringList ZoreduvLayout::staffDescrs() const
{
    QStringList descrs;
    // Tested first because layout() goes through m_score.
    if (!m_score)
        return descrs;
    for (int i = 0; i < layout().NStaveLayouts(); ++i)
        descrs.append(staffDescr(i));
    return descrs;
}

QString ZoreduvLayout::staffName(int staff) const
{
    return QString::fromStdWString(layout().StaveLayout(staff)->name);
}

QString ZoreduvLayout::staffAbbrev(int staff) const
{
    return QString::fromStdWString(layout().StaveLayout(staff)->abbrev);
}

int ZoreduvLayout::staffTranspose(int staff) const
{
    return layout().StaveLayout(staff)->transpose;
}

int ZoreduvLayout::staffNumVoices(int staff) const
{
    const CStaveLayout* l = layout().StaveLayout(staff);
    int n = 1;
    // Finds the last used slot, so unused slots in between still count: a usage of 3, 0, 2, 0
    // gives 3 voices.
    for (int k = 0; k < CStaveLayout::NVoiceSlots; ++k) {
        if (l->voiceUsage[k] != 0)
            n = k + 1;
    }
    return n;
}

QVector<int> ZoreduvLayout::staffVoiceCount(int staff) const
{
    const CStaveLayout* l = layout().StaveLayout(staff);
    const int n = staffNumVoices(staff);
    QVector<int> counts(n);
    // A gap between used voices stays as a 0, so the index remains the voice number.
    for (int k = 0; k < n; ++k)
        counts[k] = l->voiceUsage[k];
    return counts;
}

QVector<int> ZoreduvLayout::staffVolumes(int staff) const
{
    const CStaveLayout* l = layout().StaveLayout(staff);
    const int n = staffNumVoices(staff);
    // Without sounds, every voice gets the volume of a default StaveSound.
    QVector<int> volumes(n, StaveSound().volume);
    if (l->sounds.isEmpty())
        return volumes;
    for (int k = 0; k < n; ++k)
        volumes[k] = l->sounds.at(std::min(k, int(l->sounds.size()) - 1)).volume;
    return volumes;
}

int ZoreduvLayout::staffMeanVolume(int staff) const
{
    const QVector<int> volumes = staffVolumes(staff);
    int sum = 0;
    for (int v : volumes)
        sum += v;
    // The division drops the remainder: 90, 70 and 70 give 230 / 3 = 76.
    return volumes.isEmpty() ? 0 : sum / volumes.size();
}

int ZoreduvLayout::staffVisibleVoices(int staff) const
{
    const CStaveLayout* l = layout().StaveLayout(staff);
    if (l->suppressSingle)
        return 0;
    const int n = staffNumVoices(staff);
    int mask = 0;
    for (int k = 0; k < n; ++k) {
        // With 3 voices of which the second is suppressed, bits 0 and 2 are set, giving 5.
        if (!l->voiceSuppressed[k])
            mask |= 1 << k;
    }
    return mask;
}

int ZoreduvLayout::staffEffVisibleVoices(int staff) const
{
    if (isSinglePartMode())
        return staffVisibleVoices(staff);
    // Outside single-part mode the suppress flags have no effect and all voices count: 3 voices
    // give 7.
    return (1 << staffNumVoices(staff)) - 1;
}

bool ZoreduvLayout::isAllVoicesVisible() const
{
    for (int i = 0; i < numStaves(); ++i) {
        // A suppressed staff has mask 0 and so always fails here. The answer describes the stored
        // flags, whether or not single-part mode is on; without staves it is true.
        if (staffVisibleVoices(i) != (1 << staffNumVoices(i)) - 1)
            return false;
    }
    return true;
}

bool ZoreduvLayout::isStaffSuppressed(int staff) const
{
    return layout().StaveLayout(staff)->suppressSingle;
}

bool ZoreduvLayout::isStaffEffSuppressed(int staff) const
{
    return isSinglePartMode() && isStaffSuppressed(staff);
}

bool ZoreduvLayout::isStaffHarmonic(int staff) const
{
    // Unlike the other staff queries, this one accepts any index and answers false outside the
    // list.
    if (!m_score || staff < 0 || staff >= layout().NStaveLayouts())
        return false;
    return layout().StaveLayout(staff)->type == 1;
}

bool ZoreduvLayout::isSinglePartMode() const
{
    return layout().singlePart;
}

bool ZoreduvLayout::isSinglePartInstr() const
{
    return !layout().multiPartByName;
}

bool ZoreduvLayout::hasSmallStaves() const
{
    const QList<CStaveLayout*>& layouts = layout().staveLayouts;
    return std::any_of(layouts.begin(), layouts.end(), [](const CStaveLayout* l) { return l->small; });
}

int ZoreduvLayout::applyKeyMapIn(int staff, int pitch) const
{
    // The pitch is clamped to the map's range, so 130 reads entry 127 and -5 reads entry 0.
    return layout().StaveLayout(staff)->entryMap[qBound(0, pitch, 127)];
}

int ZoreduvLayout::applyKeyMapOut(int staff, int pitch) const
{
    return layout().StaveLayout(staff)->outputMap[qBound(0, pitch, 127)];
}
