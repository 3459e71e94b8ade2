#pragma once

// The main of the benchmarks that lay out systems, build scenes or windows:
// an offscreen application with the debug log silenced (the layout and the
// arrangement write their begin and end lines and traces on it), other
// messages on stderr; and the best-of timing of their budget checks.

#include "BenchRecording.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace benchrec {

inline void quietOffscreenLog()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
}

inline int runQuietGuiBenchmarks(int argc, char** argv)
{
    quietOffscreenLog();
    QGuiApplication app(argc, argv);
    return runBenchmarks(argc, argv) ? 0 : 1;
}

// The same with widgets (views, scenes with widget items, windows).
inline int runQuietWidgetBenchmarks(int argc, char** argv)
{
    quietOffscreenLog();
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv) ? 0 : 1;
}

// The shortest of `runs` calls of run, in milliseconds.
template <class Fn>
double bestOfMs(int runs, Fn run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace benchrec
