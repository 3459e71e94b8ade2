#pragma once

// The main of the score benchmarks that lay out systems: an offscreen GUI
// application with the debug log silenced (the layout and the arrangement
// write their begin and end lines and traces on it), other messages on stderr.

#include "BenchRecording.h"

#include <QGuiApplication>

#include <cstdio>

namespace benchrec {

inline int runQuietGuiBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);
    return runBenchmarks(argc, argv) ? 0 : 1;
}

} // namespace benchrec
