#pragma once

#include "ScoreFileKinds.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

class Zoreduv;

// What a subcommand works with: the score library (set up by the program),
// its arguments after the subcommand's name, and the two output streams.
// Results go to out; every failure goes to err as one reason and the
// command answers 1.
struct ScoreCommandContext
{
    Zoreduv& library;
    QStringList args;
    QTextStream& out;
    QTextStream& err;
};

// One subcommand of the score tool: its name, the arguments it takes (for
// the usage text), one line of help and the function that runs it.
struct ScoreCommand
{
    const char* name;
    const char* arguments;
    const char* help;
    int (*run)(ScoreCommandContext& context);
};

// Every subcommand, in the order the usage text lists them.
const QVector<ScoreCommand>& scoreCommands();
const ScoreCommand* findScoreCommand(const QString& name);
QString scoreToolUsage();


// The subcommands.
int scoreCommandInfo(ScoreCommandContext& context);
int scoreCommandSave(ScoreCommandContext& context);
int scoreCommandOpenWindow(ScoreCommandContext& context);
int scoreCommandRender(ScoreCommandContext& context);
int scoreCommandPdf(ScoreCommandContext& context);
