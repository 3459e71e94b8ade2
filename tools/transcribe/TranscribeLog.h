#pragma once

#include <QString>

class QApplication;

// The transcriber's debug log. The analysis writes its diagnostics to the
// debug log as the program does; on the command line they stay off standard
// error unless asked for. Critical messages and fatal reports always reach
// standard error, and a fatal report ends the process at once with exit code
// 1: the message box it would show next cannot be seen or closed on the
// tool's offscreen platform.

// Takes over the debug log; until decideTranscribeLog() its lines are kept.
void installTranscribeLog();

// Ends the process with exit code 1 when a fatal report's box is about to be
// shown, its text on standard error (reports that log nothing, too).
void watchTranscribeFatalBoxes(QApplication& app);

// Sends the kept lines and every later one to standard error (verbose) and
// to logFile (appended; none when empty). False with error when the file
// cannot be opened.
bool decideTranscribeLog(bool verbose, const QString& logFile, QString& error);
