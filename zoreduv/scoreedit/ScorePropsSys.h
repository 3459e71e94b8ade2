#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <climits>

// The settings of the systems of a selection as ZoreduvDoc::getSysProps fills
// them and ZoreduvDoc::setSysProps applies them. A yes/no or index field at -1
// and a number at its _NO_ value mean "different" when read and "leave
// unchanged" when written; an invalid colour likewise.

// Instrument names, beam grouping and tempo.
class ZOREDUV_EXPORT ScorePropsSysGeneral
{
public:
    static constexpr int _MIN_TEMPO = 10;
    static constexpr int _MAX_TEMPO = 720;
    static constexpr int _NO_TEMPO = INT_MIN;

    int instrNotation = -1;   // 0 long instrument names, 1 short names, 2 automatic
    int beamMode = -1;        // index into beamModes()
    int tempo = _NO_TEMPO;    // quarter notes per minute

    ScorePropsSysGeneral() = default;
    ScorePropsSysGeneral(const ScorePropsSysGeneral& other) = default;
    ScorePropsSysGeneral(ScorePropsSysGeneral&& other) = default;
    ScorePropsSysGeneral& operator=(const ScorePropsSysGeneral& other) = default;
    ScorePropsSysGeneral& operator=(ScorePropsSysGeneral&& other) = default;

    // The names of the beam groupings, from flags only (0) to whole-bar beams (4).
    static QStringList beamModes();
    // Translations in the context "ScorePropsSysGeneral"; both give the same.
    static QString tr(const char* sourceText, const char* disambiguation = nullptr, int n = -1);
    static QString trUtf8(const char* sourceText, const char* disambiguation = nullptr, int n = -1);
};

// One set of layout values of a system (for the full score or the single-part view).
class ZOREDUV_EXPORT ScorePropsSysIndentP
{
public:
    static constexpr int _MIN_INDENT = 0;
    static constexpr int _MAX_INDENT = 32767;
    static constexpr int _NO_INDENT = INT_MIN;

    int justified = -1;
    int pageBreak = -1;
    int leftIndentOn = -1;          // a left indent is set
    int isCoda = -1;                // the system is marked as a coda
    int leftIndent = _NO_INDENT;
    int rightIndent = _NO_INDENT;

    ScorePropsSysIndentP() = default;
    ScorePropsSysIndentP(const ScorePropsSysIndentP& other) = default;
    ScorePropsSysIndentP(ScorePropsSysIndentP&& other) = default;
    ScorePropsSysIndentP& operator=(const ScorePropsSysIndentP& other) = default;
    ScorePropsSysIndentP& operator=(ScorePropsSysIndentP&& other) = default;
};

class ZOREDUV_EXPORT ScorePropsSysIndent
{
public:
    ScorePropsSysIndentP normal;    // the full score
    ScorePropsSysIndentP single;    // the single-part view
    int singlePartInstr = 0;        // 1 for a single-part instrument layout; information only

    ScorePropsSysIndent() = default;
    ScorePropsSysIndent(const ScorePropsSysIndent& other) = default;
    ScorePropsSysIndent(ScorePropsSysIndent&& other) = default;
    ScorePropsSysIndent& operator=(const ScorePropsSysIndent& other) = default;
    ScorePropsSysIndent& operator=(ScorePropsSysIndent&& other) = default;
};

// The restart and offset of the bar count.
class ZOREDUV_EXPORT ScorePropsSysBarNum
{
public:
    static constexpr int _MIN_ADD_BAR_COUNT = -999;
    static constexpr int _MAX_ADD_BAR_COUNT = 999;
    static constexpr int _NO_ADD_BAR_COUNT = INT_MIN;

    int reset = -1;                           // bar counting restarts at this system
    int addBarCount = _NO_ADD_BAR_COUNT;      // added to the bar count

    ScorePropsSysBarNum() = default;
    ScorePropsSysBarNum(const ScorePropsSysBarNum& other) = default;
    ScorePropsSysBarNum(ScorePropsSysBarNum&& other) = default;
    ScorePropsSysBarNum& operator=(const ScorePropsSysBarNum& other) = default;
    ScorePropsSysBarNum& operator=(ScorePropsSysBarNum&& other) = default;
};

class ZOREDUV_EXPORT ScorePropsSys
{
public:
    ScorePropsSysGeneral general;
    ScorePropsSysIndent indent;
    QColor bracketColor;          // colour of the system's brackets
    ScorePropsSysBarNum barNum;

    ScorePropsSys() = default;
    ScorePropsSys(const ScorePropsSys& other) = default;
    ScorePropsSys(ScorePropsSys&& other) = default;
    ScorePropsSys& operator=(const ScorePropsSys& other) = default;
    ScorePropsSys& operator=(ScorePropsSys&& other) = default;
};
