#pragma once

#include "zoreduv_global.h"

#include <QList>
#include <QString>

// The lyrics of a selection as one text (ZoreduvDoc::getLyricsProps and
// setLyricsProps).
class ZOREDUV_EXPORT ScorePropsLyrics
{
public:
    QString text;               // syllables as the distribution expects them, one verse a line
    int selStart = -1;          // character position of the selection's start in text, -1 none
    int selEnd = -1;            // character position of the selection's end, -1 none
    QList<int> verseLengths;    // per verse, the characters of its text that were placed on notes
    bool voiceScope = true;     // the text belongs to the cursor's voice only
    bool allVerses = false;     // (not voiceScope) all verses of the stave layout, one a line

    ScorePropsLyrics();
    ScorePropsLyrics(const ScorePropsLyrics& other);
    ScorePropsLyrics(ScorePropsLyrics&& other);
    ScorePropsLyrics& operator=(const ScorePropsLyrics& other);
    ScorePropsLyrics& operator=(ScorePropsLyrics&& other);
    ~ScorePropsLyrics();
};
