// Writes the metafile samples of the converter tests into the given folder,
// as the seeds of the metafile fuzz target.
#include "MetafileSamples.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_metafile_seeds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const auto& sample : metafilesamples::seedSamples()) {
        QFile file(folder.filePath(sample.first));
        if (!file.open(QIODevice::WriteOnly) || file.write(sample.second) != sample.second.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
