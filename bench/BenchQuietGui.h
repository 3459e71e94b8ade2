#pragma once

// The main of the benchmarks that lay out systems, build scenes or windows:
// an offscreen application with the debug log silenced (the layout and the
// arrangement write their begin and end lines and traces on it), other
// messages on stderr.

#include "BenchRecording.h"

#include <QApplication>
#include <QGuiApplication>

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

} // namespace benchrec
