#pragma once

#include <QMap>
#include <QString>

class Score;

// What a score holds, counted the way a user reads a score: systems, staves,
// bars and voices, and the objects by kind (note objects in the voices,
// drawing objects on notes and on the pages).
struct ScoreSummary
{
    int systems = 0;
    int staves = 0;
    int bars = 0;
    int voices = 0;
    QMap<QString, int> noteObjects;    // kind name -> count
    QMap<QString, int> drawObjects;    // kind name -> count, on notes
    QMap<QString, int> pageObjects;    // kind name -> count, on the pages

    static ScoreSummary of(const Score& score);
    // One "name: value" line per figure; the object kinds as "objects.KIND",
    // "drawObjects.KIND" and "pageObjects.KIND", in name order.
    QString text() const;
};

// The kind names the summary uses.
QString scoreSummaryNoteObjectKind(int type);
QString scoreSummaryDrawObjectKind(int type);
