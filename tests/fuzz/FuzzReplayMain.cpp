// Replays a fuzz target over files and folders of inputs without libFuzzer:
// the target's initialisation once, then every input in name order (a
// folder's files and those of its sub-folders, by their path below it). A
// fault the target finds aborts the program, so the run fails as a test.
//
// Inputs named after the argument "--accepted" are files known to be good
// (the test data of the reader): the target must accept each of them, not
// just survive it. A target that can say so defines
// ondivoFuzzLastInputAccepted(); naming such inputs for a target without it
// is an error.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Whether the target accepted the last input (read it as what it is, where a
// target may also refuse an input with a message); defined by the targets
// that can tell.
extern "C" bool ondivoFuzzLastInputAccepted() __attribute__((weak));

namespace {

struct ReplayInput
{
    QString path;
    QString shown;
    bool mustBeAccepted = false;
};

} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<ReplayInput> inputs;
    bool accepted = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--accepted")) {
            if (!ondivoFuzzLastInputAccepted) {
                std::fprintf(stderr, "this target cannot tell whether it accepted an input\n");
                return 2;
            }
            accepted = true;
            continue;
        }
        const QFileInfo info(arg);
        if (info.isDir()) {
            const QDir dir(info.absoluteFilePath());
            QStringList names;
            QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                names.append(dir.relativeFilePath(it.next()));
            std::sort(names.begin(), names.end());
            for (const QString& name : qAsConst(names))
                inputs.push_back({dir.filePath(name), name, accepted});
        } else if (info.isFile()) {
            inputs.push_back({arg, info.fileName(), accepted});
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 2;
    }
    int refused = 0;
    for (const ReplayInput& input : inputs) {
        QFile file(input.path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(input.path));
            return 2;
        }
        const QByteArray data = file.readAll();
        std::printf("%s (%d bytes)\n", qPrintable(input.shown), int(data.size()));
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
        if (input.mustBeAccepted && !ondivoFuzzLastInputAccepted()) {
            std::fprintf(stderr, "REFUSED: %s is a good input, and the target did not accept it\n",
                         qPrintable(input.path));
            ++refused;
        }
    }
    std::printf("%d inputs replayed\n", int(inputs.size()));
    if (refused > 0) {
        std::fprintf(stderr, "%d good inputs refused\n", refused);
        return 1;
    }
    return 0;
}
