#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class Command;
class Score;
class VozOvudo;

// A score of the given systems in the compact text form, laid out once, with
// its kept XML tree written from the model.
std::unique_ptr<Score> scoreCommandTestScore(const QStringList& systemTexts);

// The kept tree as it stands, and the tree written anew from the model: a full dump of every voice.
struct ScoreCommandTestDump
{
    QByteArray kept;
    QByteArray model;
    bool operator==(const ScoreCommandTestDump& o) const { return kept == o.kept && model == o.model; }
    bool operator!=(const ScoreCommandTestDump& o) const { return !(*this == o); }
};

ScoreCommandTestDump scoreCommandTestDump(Score& score);

// Undoes the score's last step and expects the dump from before it, then redoes it and expects the dump
// from after it (kept tree and model compared apart, so a failure shows which one differs).
void scoreCommandTestUndoRedo(Score& score, const ScoreCommandTestDump& before, const ScoreCommandTestDump& after);

// Runs a command as an edit does: executed and recorded, the system laid out, the step closed.
bool scoreCommandTestRun(Score& score, Command* cmd, const QString& name);

VozOvudo* scoreCommandTestVoice(Score& score, int system = 0, int stave = 0, int voice = 0);
