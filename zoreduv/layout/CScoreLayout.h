#pragma once

#include "base/ScoreStyleData.h"
#include "layout/FontRef.h"
#include "scoreedit/props/ScorePropsScoreSlurTie.h"
#include "zoreduv_global.h"

#include <QList>
#include <QRect>

#include <string>

class CStaveLayout;
class Score;
class StreamArchive;
struct LayoutBracket;
class XmlNode;

// The layout settings of a score: line distances, system distances, options, stave layouts and brackets.
class ZOREDUV_EXPORT CScoreLayout
{
public:
    // A stave refers to its stave layout by an 8-bit index.
    static constexpr int MaxStaveLayouts = 256;

    CScoreLayout(Score* owner, int staveCount, int staveDistance);
    CScoreLayout(const CScoreLayout&) = delete;
    CScoreLayout& operator=(const CScoreLayout&) = delete;
    ~CScoreLayout();

    // Stave layouts and brackets.
    int NStaveLayouts() const { return staveLayouts.size(); }
    CStaveLayout* StaveLayout(int index) const { return staveLayouts.at(index); }
    int ClearStaves();
    int FindStaveLayout(const std::wstring& description) const;
    void AppendStaveLayout(CStaveLayout* layout);
    void InsertStaveLayout(int index, CStaveLayout* layout);
    CStaveLayout* TakeStaveLayout(int index);
    void InsertStaves(int index, int count);
    void DeleteStaves(const QList<int>& indices);
    void SetBracket(int from, int to, int kind);
    // Whether the stave layouts a and b both lie inside one brace or square bracket: such staves
    // form a bracket group and may share cross-stave chords and rests.
    bool SharesBracketGroup(int a, int b) const;
    void NumberUnnamedStaves();
    void MakeDescriptionsUnique();
    int MaxGroupDistance(int first, int end) const;
    int SystemsTopDistance() const;
    int SystemsBetweenDistance() const;
    void SetNewDocBracketFlags();
    bool AnySuppressedVoices() const;
    bool IsNamedPair(int index) const;

    // Part modes and names.
    bool SingleFlag(int mode) const;
    void UpdateSingleFlag(int mode);
    void CalcNameWidths();
    // Maps a bracket's stave-layout range to positions among the shown
    // stave layouts; false when it covers none.
    bool MapBracketToVisible(int& from, int& to) const;

    // Music font.
    // Measures the 256 glyph boxes of the style's music font at pixel size 1024.
    void UpdateGlyphBoxes();
    // Width of an accidental (-4 none to 3 triple sharp) in 1/32 staff space.
    int AccidentalWidth(int accidental, bool rightEdge) const;
    // The music-font block of the layout's style element.
    int WriteStyleFont(XmlNode styleNode) const;
    int ReadStyleFont(XmlNode styleNode);

    // File forms.
    // The layout element: read whole, or in template mode only the staves,
    // brackets, instrument names and distances.
    int ReadZRDX(XmlNode layout, bool templateMode);
    int WriteZRDX(XmlNode parent, int position) const;
    int ReadAutoPlacement(XmlNode autoPlacement);
    // The layout part of the legacy stream, in the archive's direction. In its
    // oldest revision the block carries a beam-grouping byte and a tempo for
    // every system; reading keeps them for the systems (legacyBeamGrouping,
    // legacyTempo).
    void Serialize(StreamArchive& ar);
    // The preferred MIDI channels of the stave layouts' first sounds, as one
    // record of the stream's extension block: whether any is set; writing the
    // record with its tag (at most 255 stave layouts, answers their number);
    // reading it after its tag (answers the bytes consumed, the count byte included).
    bool HasPreferredChannels() const;
    int WriteChannelSection(StreamArchive& ar) const;
    int ReadChannelSection(StreamArchive& ar);
    static quint8 legacyBeamGrouping();
    static int legacyTempo();

    // Fields, in this order.
    ScoreStyleData style;
    QRect glyphBoxes[256];
    int autoPlacementVersion = 1;
    int breathMarkDistY = 2;
    bool breathMarkLiftToNextNote = true;
    int smallLineDist = 120;
    int smallLineDistSingle = 120;
    bool smallLineDistSingleSet = false;
    int normalLineDist = 180;
    int normalLineDistSingle = 180;
    bool normalLineDistSingleSet = false;
    int pageObjLineDist = 180;
    int systemsTop = 4;
    int systemsTopSingle = 4;
    bool systemsTopSingleSet = false;
    int systemsBetween = 0;
    int systemsBetweenSingle = 0;
    bool systemsBetweenSingleSet = false;
    quint8 instrumentNameAlign = 1;    // 0 left, 1 centre, 2 right
    quint8 pageJustified = 0;
    int melismDist = 10;
    bool maySkipHyphens = false;
    bool noModernKeyChange = false;
    bool modernBreve = true;
    bool systemSeparators = false;
    bool legacyOctaveSign = false;
    bool legacyNoteSpacing = false;
    bool lyricsExtenderNoWrap = false;
    bool noCollisionManagement = false;
    bool noStemShortening = false;
    ScorePropsScoreSlurTie slurTie;
    FontRef nameFont;
    int maxNameWidth = 0;
    int maxAbbrevWidth = 0;
    int descriptionWidth = 0;
    int unnamedCounter = 0;
    bool singlePart = false;
    QList<CStaveLayout*> staveLayouts;   // owned
    // The stave layouts' descriptions as the last read file gave them, before
    // they were made unique (empty when the layout was not read from a file):
    // the staves of that file name their layouts by these.
    std::vector<std::wstring> descriptionsAsRead;
    QList<LayoutBracket*> brackets;      // owned
    bool suppressBracketsSpanningOneStaff = false;
    bool suppressLineBracketsSpanningOneStaff = false;
    bool suppressCurlyBracketsSpanningOneStaff = true;
    bool suppressBracketsInOneStaffSystems = true;
    bool suppressBracketsInOneStaffSystemsSingle = true;
    Score* score = nullptr;              // not owned
    bool multiPartByAbbrev = true;
    bool multiPartByName = true;

private:
    // The five bracket-suppression flags and the breath-mark settings back to their defaults.
    void resetBracketFlags();
    void resetBreathMark();
    void readPages(XmlNode pages, bool first);
    void readDistances(XmlNode distances, bool templateMode);
    void readStyle(XmlNode styleNode);
    int readStaves(XmlNode staves, bool templateMode);
    void readBrackets(XmlNode brackets);

    // Calls f(Stave*) for every stave of every system of the score.
    template <typename F>
    void forEachStave(F f) const;
};
