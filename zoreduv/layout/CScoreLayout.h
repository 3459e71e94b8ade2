#pragma once

#include "zoreduv_global.h"
#include "core/ScorePropsScoreSlurTie.h"
#include "layout/FontRef.h"
#include "core/ScoreStyleData.h"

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

    // Music font.
    void UpdateGlyphBoxes();
    int AccidentalWidth(int kind, bool rightEdge) const;

    // File forms.
    int ReadMVNX(XmlNode layout, bool templateMode);
    int WriteMVNX(XmlNode parent, int position) const;
    void Serialize(StreamArchive& ar);
    bool HasPreferredChannels() const;
    int WriteChannelSection(StreamArchive& ar) const;
    int ReadChannelSection(StreamArchive& ar);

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
    QList<LayoutBracket*> brackets;      // owned
    bool suppressBracketsSpanningOneStaff = false;
    bool suppressLineBracketsSpanningOneStaff = false;
    bool suppressCurlyBracketsSpanningOneStaff = true;
    bool suppressBracketsInOneStaffSystems = true;
    bool suppressBracketsInOneStaffSystemsSingle = true;
    Score* score = nullptr;              // not owned
    bool multiPartByAbbrev = true;
    bool multiPartByName = true;
};
