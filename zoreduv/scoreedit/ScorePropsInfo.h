#pragma once

#include "scoreedit/ScoreStructureParams.h"
#include "zoreduv_global.h"

#include <QList>
#include <QString>

// The score information with its statistics (ZoreduvDoc::getScorePropsInfo
// and setScorePropsInfo).

class ZOREDUV_EXPORT ScorePropsInfoStatistics
{
public:
    int nPages = 0;
    int nSystems = 0;
    int nStaves = 0;
    int nVoices = 0;
    int nRests = 0;
    int nChords = 0;
    int nNotes = 0;
    int nBarlines = 0;
    int nDrawObjs = 0;
    int nNoteObjs = 0;

    ScorePropsInfoStatistics() = default;
    ScorePropsInfoStatistics(const ScorePropsInfoStatistics& other) = default;
    ScorePropsInfoStatistics(ScorePropsInfoStatistics&& other) = default;
    ScorePropsInfoStatistics& operator=(const ScorePropsInfoStatistics& other) = default;
    ScorePropsInfoStatistics& operator=(ScorePropsInfoStatistics&& other) = default;
};

// The pitch range of every stave layout, in layout order.
class ZOREDUV_EXPORT ScorePropsInfoVoices
{
public:
    QList<VoiceRange> ranges;

    ScorePropsInfoVoices();
    ScorePropsInfoVoices(const ScorePropsInfoVoices& other);
    ScorePropsInfoVoices(ScorePropsInfoVoices&& other);
    ScorePropsInfoVoices& operator=(const ScorePropsInfoVoices& other);
    ScorePropsInfoVoices& operator=(ScorePropsInfoVoices&& other);
    ~ScorePropsInfoVoices();
};

class ZOREDUV_EXPORT ScorePropsInfo
{
public:
    QString author;
    QString text2;              // not stored by the score: read empty, ignored when written
    QString keywords;
    QString comment;
    QString encodingSoftware;   // the software that wrote the score; read only
    ScorePropsInfoStatistics statistics;
    ScorePropsInfoVoices voices;

    ScorePropsInfo();
    ScorePropsInfo(const ScorePropsInfo& other);
    ScorePropsInfo(ScorePropsInfo&& other);
    ScorePropsInfo& operator=(const ScorePropsInfo& other);
    ScorePropsInfo& operator=(ScorePropsInfo&& other);
    ~ScorePropsInfo();
};
